/*
 * Performs one HTTP/1.1 exchange on a socket of its own, sending the request at most once.
 * enviarSinReenvio starts an Intercambio and waits for `listo`; from then on socket signals and
 * timers drive it. Once connected it writes _salida, and what arrives gathers in _recibido until
 * _procesar moves it, parsed, into _cuerpo. Every ending passes through _terminar, where
 * _terminado makes the first outcome final. The flags set on the way (_conectada, _enviada,
 * _quizaLlego) decide how a failure is classified, so each must be set before anything that can
 * fail.
 */
#include "core/network/intercambio_http.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

// Bounds _recibido while the blank line that ends the head has not come; the body has its own
// limit, limiteCuerpo.
constexpr qsizetype limiteEncabezados = 64 * 1024;

// A value for a quoted Content-Disposition parameter; a picked file's name is outside input and
// must not be able to end the quote or the header line.
QByteArray parametroCitado(const QString &valor)
{
    // A file called a"b.png is sent as a%22b.png.
    QByteArray bytes = valor.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

// These answers end at the blank line after the head, whatever their headers say; waiting for a
// body would only end with a timeout or the close.
bool sinCuerpoPorEstado(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Drives one socket through connect, send and receive; `terminado` once, with either an answer
// or a failure.
class Intercambio : public QObject
{
    Q_OBJECT
public:
    Intercambio(const PeticionHttp &peticion, const TiemposEspera &tiempos)
        : _peticion(peticion), _tiempos(tiempos)
    {
        // Starting a timer that already runs restarts its count. That turns the receive limit into
        // a limit on silence, while _tTotal is started once and never extended.
        for (QTimer *t : {&_tConexion, &_tEnvio, &_tRecepcion, &_tTotal}) {
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
        }
        connect(&_tConexion, &QTimer::timeout, this,
                [this] { _fallar(TipoFallaHttp::tiempoConexion, u"Connection timed out"_s); });
        connect(&_tEnvio, &QTimer::timeout, this,
                [this] { _fallar(TipoFallaHttp::tiempoEnvio, u"Send timed out"_s); });
        connect(&_tRecepcion, &QTimer::timeout, this,
                [this] { _fallar(TipoFallaHttp::tiempoRecepcion, u"Answer timed out"_s); });
        // A server that trickles a byte now and then never leaves a silence to time out.
        connect(&_tTotal, &QTimer::timeout, this, [this] {
            // Set before _fallar, because _error copies the flag. The kind then names the phase
            // the deadline interrupted: connecting, sending or receiving.
            _porPlazoTotal = true;
            _fallar(!_conectada ? TipoFallaHttp::tiempoConexion
                    : !_enviada ? TipoFallaHttp::tiempoEnvio
                                : TipoFallaHttp::tiempoRecepcion,
                    u"Overall deadline reached"_s);
        });
        if (_peticion.cancelacion)
            connect(_peticion.cancelacion.get(), &Cancelacion::canceladaSenal, this,
                    [this] { _fallar(TipoFallaHttp::cancelado, u"Operation canceled"_s); });
    }

    void iniciar()
    {
        const QUrl &url = _peticion.url;
        const bool tls = url.scheme() == u"https"_s;
        if (!tls && url.scheme() != u"http"_s) {
            // No socket exists yet, which _terminar allows for; the caller still gets `listo`,
            // since it is queued.
            _fallar(TipoFallaHttp::errorConexion, u"Unsupported scheme"_s);
            return;
        }
        _armarSolicitud();
        if (tls) {
            auto *ssl = new QSslSocket(this);
            _socket = ssl;
            // With TLS the exchange counts as connected only after the handshake, not at the TCP
            // connection. So the connection timer covers the handshake too, and a failed handshake
            // is reported as a failure to connect.
            connect(ssl, &QSslSocket::encrypted, this, &Intercambio::_alConectar);
            // The errors are only noted, not ignored, so Qt goes on to fail the handshake and
            // _alFallarSocket uses the flag to tell a bad certificate from other handshake
            // failures.
            connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errores) {
                if (!errores.isEmpty())
                    _erroresCertificado = true;
            });
        } else {
            _socket = new QTcpSocket(this);
            connect(_socket, &QTcpSocket::connected, this, &Intercambio::_alConectar);
        }
        connect(_socket, &QTcpSocket::bytesWritten, this, &Intercambio::_alEscribir);
        connect(_socket, &QTcpSocket::readyRead, this, &Intercambio::_alLeer);
        connect(_socket, &QTcpSocket::errorOccurred, this, &Intercambio::_alFallarSocket);
        connect(_socket, &QTcpSocket::disconnected, this, &Intercambio::_alCerrar);
        // A limit that is not set leaves its timer stopped, so that phase has no limit of its own.
        if (_tiempos.conexion)
            _tConexion.start(*_tiempos.conexion);
        if (_tiempos.total)
            _tTotal.start(*_tiempos.total);
        const auto puerto = quint16(url.port(tls ? 443 : 80));
        if (tls)
            static_cast<QSslSocket *>(_socket)->connectToHostEncrypted(url.host(), puerto);
        else
            _socket->connectToHost(url.host(), puerto);
    }

    bool terminado() const { return _terminado; }
    const std::optional<ErrorHttp> &falla() const { return _falla; }
    // Moves the body out, so it can be taken once, after `listo` and only when falla() is empty.
    RespuestaHttp tomarRespuesta() { return {_status, std::move(_cuerpo)}; }

signals:
    void listo();

private:
    void _armarSolicitud()
    {
        const QUrl &url = _peticion.url;
        QByteArray destino =
            url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (destino.isEmpty() || destino.front() != '/')
            destino.prepend('/');
        QByteArray anfitrion = url.host(QUrl::FullyEncoded).toUtf8();
        // Only an IPv6 address has colons here, and it needs brackets to be told from the port:
        // ::1 with port 8080 becomes [::1]:8080.
        if (anfitrion.contains(':'))
            anfitrion = '[' + anfitrion + ']';
        if (url.port() != -1)
            anfitrion += ':' + QByteArray::number(url.port());

        QByteArray cuerpo = _peticion.cuerpo;
        QByteArray tipoMultipart;
        // When there are parts they replace `cuerpo`, and the type with their boundary replaces
        // the caller's Content-Type below.
        if (_peticion.partes)
            std::tie(cuerpo, tipoMultipart) = cuerpoMultipart(*_peticion.partes);

        // Asking the server to close after its answer fits the one exchange per socket, and gives
        // an end to answers that declare no length.
        QByteArray cabeza = _peticion.metodo + ' ' + destino + " HTTP/1.1\r\nHost: " + anfitrion +
                            "\r\nConnection: close\r\n";
        for (const auto &[nombre, valor] : _peticion.encabezados) {
            const QByteArray minusculas = nombre.toLower();
            // These headers are written here from the real URL and body; a second copy from the
            // caller could contradict them and make the server misjudge where the request ends.
            if (minusculas == "host" || minusculas == "connection" ||
                minusculas == "content-length" || minusculas == "transfer-encoding" ||
                (!tipoMultipart.isEmpty() && minusculas == "content-type"))
                continue;
            cabeza += nombre + ": " + valor + "\r\n";
        }
        if (!tipoMultipart.isEmpty())
            cabeza += "Content-Type: " + tipoMultipart + "\r\n";
        cabeza += "Content-Length: " + QByteArray::number(cuerpo.size()) + "\r\n\r\n";
        _salida = cabeza + cuerpo;
    }

    void _alConectar()
    {
        if (_terminado || _conectada)
            return;
        _conectada = true;
        _tConexion.stop();
        // With a send limit, the receive timer waits for _marcarEnviada. Without one, it also
        // watches over the upload, and _alEscribir restarts it at each advance.
        if (_tiempos.envio)
            _tEnvio.start(*_tiempos.envio);
        else if (_tiempos.recepcion)
            _tRecepcion.start(*_tiempos.recepcion);
        _socket->write(_salida);
    }

    void _alEscribir(qint64 bytes)
    {
        if (_terminado || bytes <= 0)
            return;
        // Once any byte has been handed on, the server may have acted on the request. Errors carry
        // this flag so that the caller can tell a request that surely did not leave from one that
        // perhaps did.
        _quizaLlego = true;
        _escritos += bytes;
        if (_escritos >= _salida.size()) {
            _marcarEnviada();
        } else if (!_tiempos.envio && _tiempos.recepcion) {
            _tRecepcion.start(*_tiempos.recepcion);
        }
    }

    void _marcarEnviada()
    {
        if (_enviada)
            return;
        // Reached both from the last write and from the first byte of an answer, whichever comes
        // first; the flag keeps the second call from restarting the timer. With _salida emptied,
        // any later bytesWritten also ends here and returns.
        _enviada = true;
        _salida.clear();
        _tEnvio.stop();
        if (_tiempos.recepcion)
            _tRecepcion.start(*_tiempos.recepcion);
    }

    void _alLeer()
    {
        if (_terminado)
            return;
        // An early answer (a refusal before the whole upload) still counts: the request left.
        _quizaLlego = true;
        _marcarEnviada();
        if (_tiempos.recepcion)
            _tRecepcion.start(*_tiempos.recepcion);
        _recibido += _socket->readAll();
        _procesar(false);
    }

    // Reads as much of the answer as has arrived; `alCierre` when the server closed.
    void _procesar(bool alCierre)
    {
        while (!_terminado) {
            if (!_cabezaLeida) {
                // The head may come in several pieces; until its end is found, the bytes stay in
                // _recibido and the next read tries again.
                const qsizetype fin = _recibido.indexOf("\r\n\r\n");
                if (fin < 0) {
                    if (_recibido.size() > limiteEncabezados)
                        _fallar(TipoFallaHttp::desconocido, u"Answer head too large"_s);
                    else if (alCierre)
                        _fallar(TipoFallaHttp::desconocido, u"Connection closed"_s);
                    return;
                }
                if (!_leerCabeza(_recibido.left(fin)))
                    return;
                _recibido.remove(0, fin + 4);
                if (_status >= 100 && _status < 200) {
                    _cabezaLeida = false; // an interim answer; the real one follows
                    continue;
                }
                if (sinCuerpoPorEstado(_status)) {
                    _completar();
                    return;
                }
            }
            if (_fragmentado) {
                if (!_leerFragmentos(alCierre))
                    return;
                continue;
            }
            // Bytes past the declared length are dropped: with a length of 5 and reads of 3 and 4
            // bytes, the 7 are cut to 5. A length of 0 completes at once, without waiting for more
            // data or for the close.
            if (_largo) {
                _tomar(_recibido);
                _recibido.clear();
                if (_terminado)
                    return;
                if (_cuerpo.size() >= *_largo) {
                    _cuerpo.truncate(qsizetype(*_largo));
                    _completar();
                } else if (alCierre) {
                    _fallar(TipoFallaHttp::desconocido, u"Connection closed"_s);
                }
                return;
            }
            // Neither a length nor chunks: the answer ends when the server closes.
            _tomar(_recibido);
            _recibido.clear();
            // Until the close, the data is only gathered; nothing in it can mark the end.
            if (alCierre && !_terminado)
                _completar();
            return;
        }
    }

    bool _leerCabeza(const QByteArray &cabeza)
    {
        const QList<QByteArray> lineas = cabeza.split('\n');
        // Lines are cut at the line feed, so each keeps its carriage return until trimmed()
        // removes it. "HTTP/1.1 200 OK" gives three pieces and the second is the status; any other
        // shape leaves `ok` false.
        const QList<QByteArray> estado = lineas.value(0).trimmed().split(' ');
        bool ok = false;
        _status = estado.size() >= 2 && estado[0].startsWith("HTTP/1.") ? estado[1].toInt(&ok) : 0;
        if (!ok || _status < 100 || _status > 999) {
            _fallar(TipoFallaHttp::desconocido, u"Malformed answer"_s);
            return false;
        }
        _cabezaLeida = true;
        // An interim answer may have left its own values here, and they must not frame the real
        // one.
        _largo.reset();
        _fragmentado = false;
        for (qsizetype i = 1; i < lineas.size(); ++i) {
            const QByteArray &linea = lineas[i];
            const qsizetype dosPuntos = linea.indexOf(':');
            if (dosPuntos <= 0)
                continue;
            const QByteArray nombre = linea.left(dosPuntos).trimmed().toLower();
            const QByteArray valor = linea.mid(dosPuntos + 1).trimmed();
            if (nombre == "transfer-encoding" && valor.toLower().contains("chunked")) {
                _fragmentado = true;
            } else if (nombre == "content-length") {
                bool numero = false;
                const qint64 largo = valor.toLongLong(&numero);
                if (!numero || largo < 0) {
                    _fallar(TipoFallaHttp::desconocido, u"Malformed answer"_s);
                    return false;
                }
                _largo = largo;
            }
        }
        // Chunked framing wins over a declared length, as HTTP requires when both are present.
        if (_fragmentado)
            _largo.reset();
        // Refuses an oversized answer before its body is read, and keeps the reserve below within
        // limiteCuerpo.
        if (_largo && *_largo > _peticion.limiteCuerpo) {
            _fallar(TipoFallaHttp::cuerpoExcesivo,
                    u"Answer body above %1 bytes"_s.arg(_peticion.limiteCuerpo));
            return false;
        }
        if (_largo)
            _cuerpo.reserve(qsizetype(*_largo));
        return true;
    }

    // Chunked body: false when more data is needed or the exchange ended.
    bool _leerFragmentos(bool alCierre)
    {
        while (!_terminado) {
            // Progress lives in members, so a read may stop at any byte. For
            // "5\r\nhello\r\n0\r\n\r\n", the size line sets _restanteFragmento to 5, "hello"
            // brings it to 0 and sets _finDeFragmento, the next two bytes are dropped, and the
            // size 0 completes the answer.
            if (_restanteFragmento > 0) {
                const qsizetype parte = std::min<qsizetype>(_restanteFragmento, _recibido.size());
                _tomar(_recibido.left(parte));
                _recibido.remove(0, parte);
                _restanteFragmento -= parte;
                if (_restanteFragmento > 0)
                    break;
                _finDeFragmento = true;
            }
            if (_finDeFragmento) {
                // The line break after a chunk can itself be split between two reads; both bytes
                // must be there before the next size is read.
                if (_recibido.size() < 2)
                    break;
                _recibido.remove(0, 2);
                _finDeFragmento = false;
            }
            const qsizetype finLinea = _recibido.indexOf("\r\n");
            if (finLinea < 0)
                break;
            bool ok = false;
            // Sizes are hexadecimal and may carry an extension after a semicolon: "1A;x=1" is 26
            // bytes.
            const QByteArray tamano = _recibido.left(finLinea).split(';').value(0).trimmed();
            const qint64 largo = tamano.toLongLong(&ok, 16);
            if (!ok || largo < 0) {
                _fallar(TipoFallaHttp::desconocido, u"Malformed chunked answer"_s);
                return false;
            }
            _recibido.remove(0, finLinea + 2);
            if (largo == 0) {
                _completar(); // trailers, if any, are not needed
                return false;
            }
            _restanteFragmento = largo;
        }
        // Without the final chunk of size 0 the body is incomplete, so a close here is a failure.
        if (alCierre && !_terminado)
            _fallar(TipoFallaHttp::desconocido, u"Connection closed"_s);
        return false;
    }

    void _tomar(const QByteArray &datos)
    {
        // Checked before appending, so _cuerpo never exceeds the limit even when no length was
        // declared or the chunks add up past it.
        if (_cuerpo.size() + datos.size() > _peticion.limiteCuerpo) {
            _fallar(TipoFallaHttp::cuerpoExcesivo,
                    u"Answer body above %1 bytes"_s.arg(_peticion.limiteCuerpo));
            return;
        }
        _cuerpo += datos;
    }

    void _alCerrar()
    {
        if (_terminado)
            return;
        // The last bytes may still be unread in the socket, and they can be the ones that complete
        // the answer.
        if (_socket->bytesAvailable() > 0)
            _recibido += _socket->readAll();
        // After part of the request has left, the close may be the normal end of an answer, so the
        // parser decides with `alCierre` set. Otherwise it is a connection failure.
        if (_conectada && (_quizaLlego || !_recibido.isEmpty())) {
            _procesar(true);
            return;
        }
        _fallar(TipoFallaHttp::errorConexion, u"Connection closed before the request was sent"_s);
    }

    void _alFallarSocket(QAbstractSocket::SocketError error)
    {
        if (_terminado)
            return;
        // Qt reports the server's close as an error, yet with "Connection: close" it is the
        // expected ending, so it is judged like any other close.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            _alCerrar();
            return;
        }
        const QString texto = _socket->errorString();
        if (!_conectada) {
            // Refused, unreachable or a failed handshake: no byte of the request left.
            _fallar(error == QAbstractSocket::SslHandshakeFailedError && _erroresCertificado
                        ? TipoFallaHttp::certificadoInvalido
                        : TipoFallaHttp::errorConexion,
                    texto);
            return;
        }
        if (_quizaLlego) {
            if (_socket->bytesAvailable() > 0)
                _recibido += _socket->readAll();
            if (_cabezaLeida && !_largo && !_fragmentado) {
                _procesar(true);
                return;
            }
        }
        // Once bytes have left, the result is unknown rather than a failure to connect, because
        // the server may have processed the request.
        _fallar(_quizaLlego ? TipoFallaHttp::desconocido : TipoFallaHttp::errorConexion, texto);
    }

    void _completar()
    {
        if (_terminado)
            return;
        // Any status outside 200 to 299 is a failure that carries the status and the body, so the
        // caller can read the server's explanation. That includes redirects, which are not
        // followed, and 304.
        if (_status < 200 || _status > 299) {
            ErrorHttp e = _error(TipoFallaHttp::respuestaError, u"HTTP %1"_s.arg(_status));
            e.statusCode = _status;
            e.cuerpoRespuesta = std::move(_cuerpo);
            _falla = std::move(e);
        }
        _terminar();
    }

    void _fallar(TipoFallaHttp tipo, const QString &mensaje)
    {
        // Timers, cancellation and socket errors can compete; the first one to arrive sets the
        // outcome and the rest are ignored.
        if (_terminado)
            return;
        _falla = _error(tipo, mensaje);
        _terminar();
    }

    ErrorHttp _error(TipoFallaHttp tipo, const QString &mensaje) const
    {
        ErrorHttp error;
        error.metodo = QString::fromLatin1(_peticion.metodo);
        error.ruta = _peticion.ruta;
        error.tipo = tipo;
        error.mensajeCliente = mensaje;
        error.quizaLlego = _quizaLlego;
        error.porPlazoTotal = _porPlazoTotal;
        return error;
    }

    void _terminar()
    {
        _terminado = true;
        for (QTimer *t : {&_tConexion, &_tEnvio, &_tRecepcion, &_tTotal})
            t->stop();
        if (_socket) {
            // Disconnected before the abort, because abort() can emit signals that would lead back
            // into these handlers.
            _socket->disconnect(this);
            _socket->abort();
        }
        if (_peticion.cancelacion)
            _peticion.cancelacion->disconnect(this);
        // Queued because iniciar can fail before the caller has begun to wait. It also keeps the
        // waiting coroutine, which owns this object, from resuming and destroying it while its own
        // methods are still on the stack.
        QMetaObject::invokeMethod(this, &Intercambio::listo, Qt::QueuedConnection);
    }

    PeticionHttp _peticion;
    TiemposEspera _tiempos;
    QTcpSocket *_socket = nullptr;
    QTimer _tConexion, _tEnvio, _tRecepcion, _tTotal;
    QByteArray _salida;
    qint64 _escritos = 0;
    // Raw bytes received and not yet parsed; what belongs to the body moves on to _cuerpo.
    QByteArray _recibido;
    QByteArray _cuerpo;
    int _status = 0;
    // The declared body length; empty when the answer is chunked or ends at the close.
    std::optional<qint64> _largo;
    bool _fragmentado = false;
    // Bytes of the current chunk still to come; _finDeFragmento then says that its closing line
    // break is pending.
    qint64 _restanteFragmento = 0;
    bool _finDeFragmento = false;
    bool _cabezaLeida = false;
    bool _conectada = false;
    bool _enviada = false;
    bool _quizaLlego = false;
    bool _porPlazoTotal = false;
    bool _erroresCertificado = false;
    bool _terminado = false;
    std::optional<ErrorHttp> _falla;
};

} // namespace

QPair<QByteArray, QByteArray> cuerpoMultipart(const QList<ParteMultipart> &partes)
{
    // The boundary must not occur inside any part. The data is not searched for it: 128 random
    // bits make a match practically impossible.
    const QByteArray frontera = "tovaral-" +
                                QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                                QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray cuerpo;
    for (const ParteMultipart &parte : partes) {
        cuerpo += "--" + frontera + "\r\nContent-Disposition: form-data; name=\"" +
                  parametroCitado(parte.nombre) + '"';
        if (parte.nombreArchivo)
            cuerpo += "; filename=\"" + parametroCitado(*parte.nombreArchivo) + '"';
        cuerpo += "\r\n";
        if (!parte.tipoContenido.isEmpty()) {
            QByteArray tipo = parte.tipoContenido.toUtf8();
            // A line break in the type would end the header line early, so it becomes a space.
            tipo.replace('\r', ' ').replace('\n', ' ');
            cuerpo += "Content-Type: " + tipo + "\r\n";
        }
        cuerpo += "\r\n" + parte.datos + "\r\n";
    }
    // The two trailing hyphens mark the end of the whole body; they are written even when there
    // are no parts.
    cuerpo += "--" + frontera + "--\r\n";
    return {cuerpo, "multipart/form-data; boundary=" + frontera};
}

QCoro::Task<RespuestaHttp> enviarSinReenvio(PeticionHttp peticion, TiemposEspera tiempos)
{
    // An Intercambio only listens for the cancel signal, so a cancellation made before it existed
    // has to be checked here, before a connection is opened.
    if (peticion.cancelacion && peticion.cancelacion->cancelada()) {
        ErrorHttp error;
        error.metodo = QString::fromLatin1(peticion.metodo);
        error.ruta = peticion.ruta;
        error.tipo = TipoFallaHttp::cancelado;
        error.mensajeCliente = u"Operation canceled"_s;
        throw error;
    }
    Intercambio intercambio(peticion, tiempos);
    intercambio.iniciar();
    // `listo` is always posted, so it cannot pass before this wait starts.
    co_await qCoro(&intercambio, &Intercambio::listo);
    if (intercambio.falla())
        throw *intercambio.falla();
    co_return intercambio.tomarRespuesta();
}

} // namespace tvx

#include "intercambio_http.moc"
