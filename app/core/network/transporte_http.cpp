#include "core/network/transporte_http.h"

#include "core/plataforma/memoria_libre.h"

#include <QHash>
#include <QNetworkProxyFactory>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

class Despertador : public QObject
{
    Q_OBJECT
signals:
    void listo();
};

// A whole answer head (interim answers and redirects included) is never larger than this.
constexpr qint64 limiteCabeza = 64 * 1024;

bool esMetodoSeguro(const QByteArray &metodo)
{
    return metodo == "GET" || metodo == "HEAD" || metodo == "OPTIONS";
}

// A value for a quoted Content-Disposition parameter; a picked file's name is outside input and
// must not be able to end the quote or the header line.
QByteArray parametroCitado(const QString &valor)
{
    QByteArray bytes = valor.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

bool valorDeEncabezadoValido(QByteArrayView texto)
{
    return std::none_of(texto.begin(), texto.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// The proxy the system names for this address, on systems that keep one outside the
// environment; libcurl reads http_proxy, https_proxy and no_proxy by itself.
QByteArray proxyDelSistema([[maybe_unused]] const QUrl &url)
{
#if defined(Q_OS_WIN)
    static QHash<QString, QByteArray> porEsquema; // asking the system may take a while
    const QString esquema = url.scheme();
    const auto it = porEsquema.constFind(esquema);
    if (it != porEsquema.constEnd())
        return *it;
    QByteArray proxy;
    const QList<QNetworkProxy> lista =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    for (const QNetworkProxy &p : lista) {
        if (p.type() == QNetworkProxy::HttpProxy) {
            proxy = "http://" + p.hostName().toUtf8() + ':' + QByteArray::number(p.port());
            break;
        }
    }
    porEsquema.insert(esquema, proxy);
    return proxy;
#else
    return {};
#endif
}

class Transferencia;

// The curl multi handle of this thread, driven by the event loop: curl names the sockets to
// watch and the next time-out, and is called back when either fires. Never blocks.
class MotorCurl : public QObject
{
public:
    static MotorCurl &deEsteHilo()
    {
        thread_local MotorCurl *motor = new MotorCurl; // lives as long as the process
        return *motor;
    }

    void agregar(CURL *easy) { curl_multi_add_handle(_multi, easy); }
    void quitar(CURL *easy) { curl_multi_remove_handle(_multi, easy); }

private:
    struct Vigia
    {
        QSocketNotifier *lectura = nullptr;
        QSocketNotifier *escritura = nullptr;
    };

    MotorCurl()
    {
        static std::once_flag iniciado;
        std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        _multi = curl_multi_init();
        curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &MotorCurl::_alSocket);
        curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &MotorCurl::_alPlazo);
        curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
        _reloj.setSingleShot(true);
        connect(&_reloj, &QTimer::timeout, this, [this] { _actuar(CURL_SOCKET_TIMEOUT, 0); });
    }

    static int _alSocket(CURL *, curl_socket_t socket, int que, void *motor, void *)
    {
        static_cast<MotorCurl *>(motor)->_vigilar(socket, que);
        return 0;
    }

    static int _alPlazo(CURLM *, long ms, void *motor)
    {
        QTimer &reloj = static_cast<MotorCurl *>(motor)->_reloj;
        if (ms < 0)
            reloj.stop();
        else
            reloj.start(int(ms)); // curl is called from the event loop, never from here
        return 0;
    }

    void _vigilar(curl_socket_t socket, int que)
    {
        Vigia &vigia = _vigias[socket];
        const auto ajustar = [this, socket](QSocketNotifier *&notificador,
                                            QSocketNotifier::Type tipo, bool quiere, int bandera) {
            if (quiere && !notificador) {
                notificador = new QSocketNotifier(qintptr(socket), tipo, this);
                connect(notificador, &QSocketNotifier::activated, this,
                        [this, socket, bandera] { _actuar(socket, bandera); });
            }
            if (!quiere && notificador) {
                // Possibly inside its own signal: disabled now, deleted later.
                notificador->setEnabled(false);
                notificador->deleteLater();
                notificador = nullptr;
            }
        };
        const bool fin = que == CURL_POLL_REMOVE;
        ajustar(vigia.lectura, QSocketNotifier::Read,
                !fin && (que == CURL_POLL_IN || que == CURL_POLL_INOUT), CURL_CSELECT_IN);
        ajustar(vigia.escritura, QSocketNotifier::Write,
                !fin && (que == CURL_POLL_OUT || que == CURL_POLL_INOUT), CURL_CSELECT_OUT);
        if (fin)
            _vigias.remove(socket);
    }

    void _actuar(curl_socket_t socket, int bandera);

    CURLM *_multi = nullptr;
    QTimer _reloj;
    QHash<curl_socket_t, Vigia> _vigias;
};

// One easy handle through connect, send and receive; `terminada` once, with either an answer
// or a failure. Our timers own the phases: libcurl's own time-outs are left unset.
class Transferencia : public QObject
{
    Q_OBJECT
public:
    Transferencia(PeticionHttp peticion, const TiemposEspera &tiempos)
        : _peticion(std::move(peticion)), _tiempos(tiempos),
          _limite(_peticion.limiteCuerpo.value_or(
              esMetodoSeguro(_peticion.metodo) ? limiteRespuestaLectura : limiteRespuestaEscritura))
    {
        for (QTimer *t : {&_tConexion, &_tEnvio, &_tRecepcion, &_tTotal}) {
            t->setSingleShot(true);
            t->setTimerType(Qt::PreciseTimer);
        }
        connect(&_tConexion, &QTimer::timeout, this,
                [this] { _abortar(TipoFallaHttp::tiempoConexion, u"Connection timed out"_s); });
        connect(&_tEnvio, &QTimer::timeout, this,
                [this] { _abortar(TipoFallaHttp::tiempoEnvio, u"Send timed out"_s); });
        connect(&_tRecepcion, &QTimer::timeout, this,
                [this] { _abortar(TipoFallaHttp::tiempoRecepcion, u"Answer timed out"_s); });
        // A server that trickles a byte now and then never leaves a silence to time out.
        connect(&_tTotal, &QTimer::timeout, this, [this] {
            _porPlazoTotal = true;
            _abortar(!_conectada ? TipoFallaHttp::tiempoConexion
                     : !_enviada ? TipoFallaHttp::tiempoEnvio
                                 : TipoFallaHttp::tiempoRecepcion,
                     u"Overall deadline reached"_s);
        });
        if (_peticion.cancelacion)
            connect(_peticion.cancelacion.get(), &Cancelacion::canceladaSenal, this,
                    [this] { _abortar(TipoFallaHttp::cancelado, u"Operation canceled"_s); });
        _tReanudar.setSingleShot(true);
        _tReanudar.setInterval(0);
        connect(&_tReanudar, &QTimer::timeout, this, [this] { _reanudar(); });
    }

    ~Transferencia() override
    {
        if (_easy) {
            if (_enCurso)
                MotorCurl::deEsteHilo().quitar(_easy);
            curl_easy_cleanup(_easy);
        }
        curl_slist_free_all(_encabezados);
    }

    void iniciar()
    {
        const QString esquema = _peticion.url.scheme();
        if (esquema != u"https"_s && esquema != u"http"_s) {
            _fallar(TipoFallaHttp::errorConexion, u"Unsupported scheme"_s);
            return;
        }
        if (!_armar()) {
            _fallar(TipoFallaHttp::desconocido, u"Invalid request header"_s);
            return;
        }
        if (_tiempos.conexion)
            _tConexion.start(*_tiempos.conexion);
        if (_tiempos.total)
            _tTotal.start(*_tiempos.total);
        if (_peticion.cancelacion && _peticion.cancelacion->cancelada()) {
            _fallar(TipoFallaHttp::cancelado, u"Operation canceled"_s);
            return;
        }
        _enCurso = true;
        MotorCurl::deEsteHilo().agregar(_easy);
    }

    bool terminada() const { return _terminada; }
    const std::optional<ErrorHttp> &falla() const { return _falla; }
    RespuestaHttp tomarRespuesta() { return {_status, std::move(_cuerpo), _cuerpoDescartado}; }

    // The multi handle is done with this transfer.
    void alTerminar(CURLcode resultado)
    {
        MotorCurl::deEsteHilo().quitar(_easy);
        _enCurso = false;
        if (_terminada)
            return;
        long status = 0;
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
        _status = int(status);
        const bool demasiado = _motivo == TipoFallaHttp::cuerpoExcesivo ||
                               (!_motivo && resultado == CURLE_FILESIZE_EXCEEDED);
        // An answer too long to read still has its status, which says what became of the request.
        if (demasiado && !esMetodoSeguro(_peticion.metodo) && _status >= 200 && _status <= 299) {
            _cuerpo.clear();
            _cuerpoDescartado = true;
            _terminar();
            return;
        }
        if (demasiado && _status >= 300 && _status <= 599) {
            ErrorHttp e = _error(TipoFallaHttp::respuestaError, u"HTTP %1"_s.arg(_status));
            e.statusCode = _status;
            _falla = std::move(e);
            _terminar();
            return;
        }
        if (_motivo) {
            _fallar(*_motivo, _mensajeMotivo);
            return;
        }
        long tamanoSolicitud = 0;
        curl_easy_getinfo(_easy, CURLINFO_REQUEST_SIZE, &tamanoSolicitud);
        if (tamanoSolicitud > 0 && _prerequisito)
            _quizaLlego = true;
        const QString texto =
            QString::fromUtf8(_errorCurl[0] ? _errorCurl : curl_easy_strerror(resultado));
        if (resultado == CURLE_OK) {
            if (_status >= 200 && _status <= 299) {
                _terminar();
                return;
            }
            ErrorHttp e = _error(TipoFallaHttp::respuestaError, u"HTTP %1"_s.arg(_status));
            e.statusCode = _status;
            e.cuerpoRespuesta = std::move(_cuerpo);
            _falla = std::move(e);
            _terminar();
            return;
        }
        if (!_prerequisito) {
            // A proxy that refuses the tunnel (its authentication, or its own rules) was told
            // where to go, never the request.
            long estadoProxy = 0;
            curl_easy_getinfo(_easy, CURLINFO_HTTP_CONNECTCODE, &estadoProxy);
            if (estadoProxy == 403 || estadoProxy == 407) {
                ErrorHttp e = _error(TipoFallaHttp::errorConexion, texto);
                e.quizaLlego = false;
                e.estadoProxy = int(estadoProxy);
                _falla = std::move(e);
                _terminar();
                return;
            }
        }
        switch (resultado) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            _quizaLlego = false; // refused during the handshake
            _fallar(TipoFallaHttp::certificadoInvalido, texto);
            return;
        case CURLE_FILESIZE_EXCEEDED:
            _fallar(TipoFallaHttp::cuerpoExcesivo, u"Answer body above %1 bytes"_s.arg(_limite));
            return;
        case CURLE_OPERATION_TIMEDOUT:
            _fallar(_conectada ? TipoFallaHttp::tiempoRecepcion : TipoFallaHttp::tiempoConexion,
                    texto);
            return;
        case CURLE_UNSUPPORTED_PROTOCOL: // a status line libcurl refuses
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            if (_quizaLlego) {
                _fallar(TipoFallaHttp::respuestaIlegible, texto);
                return;
            }
            _fallar(TipoFallaHttp::errorConexion, texto);
            return;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            _fallar(_quizaLlego ? TipoFallaHttp::conexionCortada : TipoFallaHttp::errorConexion,
                    texto);
            return;
        default:
            // Refused, unreachable, a failed handshake or tunnel, or a send that failed before
            // its first byte: the request never reached the server.
            _fallar(_quizaLlego ? TipoFallaHttp::desconocido : TipoFallaHttp::errorConexion, texto);
            return;
        }
    }

signals:
    void listo();

private:
    bool _armar()
    {
        _easy = curl_easy_init();
        if (!_easy)
            return false;
        CURL *e = _easy;
        curl_easy_setopt(e, CURLOPT_PRIVATE, this);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, _errorCurl);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        const QByteArray url = _peticion.url.toEncoded();
        curl_easy_setopt(e, CURLOPT_URL, url.constData());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_USERAGENT, agenteUsuario().constData());
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // whatever this libcurl can decode
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 64L * 1024);
        // Refused at once when the answer announces more; a longer one is cut as it arrives.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(_limite));
#if defined(Q_OS_WIN)
        curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
        const QByteArray proxy = proxyDelSistema(_peticion.url);
        if (!proxy.isEmpty())
            curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());

        const bool seguro = esMetodoSeguro(_peticion.metodo);
        if (seguro) {
            // Reads may share connections and follow a redirect, never to a plainer scheme.
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                             _peticion.url.scheme() == u"https"_s ? "https" : "http,https");
        } else {
            // libcurl sends a request again by itself only on a reused connection that turns
            // out closed, after a redirect, or for a second round of authentication: a fresh
            // connection that is closed afterwards, no redirects and no credentials rule out all
            // three.
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        }

        QByteArray tipoMultipart;
        if (_peticion.partes)
            std::tie(_salida, tipoMultipart) = cuerpoMultipart(*_peticion.partes);
        else
            _salida = _peticion.cuerpo;
        if (_peticion.metodo == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else {
            // The body is sent as it stands, an empty one with "Content-Length: 0".
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(_salida.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, _salida.constData());
            if (_peticion.metodo != "POST")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, _peticion.metodo.constData());
        }

        const auto agregar = [this](const QByteArray &linea) {
            _encabezados = curl_slist_append(_encabezados, linea.constData());
        };
        bool validos = valorDeEncabezadoValido(_peticion.metodo);
        for (const auto &[nombre, valor] : _peticion.encabezados) {
            if (nombre.isEmpty() || nombre.contains(':') || !valorDeEncabezadoValido(nombre) ||
                !valorDeEncabezadoValido(valor))
                validos = false;
            const QByteArray minusculas = nombre.toLower();
            if (minusculas == "host" || minusculas == "connection" ||
                minusculas == "content-length" || minusculas == "transfer-encoding" ||
                minusculas == "user-agent" ||
                (!tipoMultipart.isEmpty() && minusculas == "content-type"))
                continue;
            // "Name;" is how libcurl is told to send a header with an empty value.
            agregar(valor.isEmpty() ? QByteArray(nombre + ';') : QByteArray(nombre + ": " + valor));
        }
        if (!tipoMultipart.isEmpty())
            agregar("Content-Type: " + tipoMultipart);
        if (!seguro) {
            agregar("Connection: close");
            agregar("Expect:"); // no waiting for a 100 Continue, nor a retry after a 417
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, _encabezados);

        // Called once the connection is up, a proxy's tunnel and TLS included, right before the
        // request goes out: what a proxy is told before it is not the request.
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transferencia::_alConectarCb);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transferencia::_alEncabezadoCb);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transferencia::_alDatosCb);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
        // Only here does libcurl tell what went out, byte by byte.
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Transferencia::_alDepurarCb);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        return validos;
    }

    static int _alConectarCb(void *yo, char *, char *, int, int)
    {
        auto *t = static_cast<Transferencia *>(yo);
        t->_prerequisito = true;
        t->_alConectar();
        return CURL_PREREQFUNC_OK;
    }

    static size_t _alEncabezadoCb(char *datos, size_t, size_t largo, void *yo)
    {
        return static_cast<Transferencia *>(yo)->_alEncabezado(
                   QByteArrayView(datos, qsizetype(largo)))
                   ? largo
                   : 0;
    }

    static size_t _alDatosCb(char *datos, size_t, size_t largo, void *yo)
    {
        auto *t = static_cast<Transferencia *>(yo);
        if (t->_pausarTurno())
            return CURL_WRITEFUNC_PAUSE; // the same bytes come back once it resumes
        return t->_alDatos(QByteArrayView(datos, qsizetype(largo))) ? largo : 0;
    }

    // A large answer is taken a slice per turn of the event loop: libcurl would otherwise read
    // several megabytes in one go, and the first touches of that much fresh memory stall the
    // interface. The next slice waits for a timer, so other timers and input go in between.
    bool _pausarTurno()
    {
        constexpr qint64 rebanada = 1024 * 1024;
        if (_motivo || _tomadoEsteTurno < rebanada)
            return false;
        if (!_tReanudar.isActive())
            _tReanudar.start();
        return true;
    }

    void _reanudar()
    {
        if (_terminada || !_enCurso)
            return;
        _tomadoEsteTurno = 0;
        // The bytes held back by the pause go to the reader now. When it refuses them (over the
        // limit, or the reader stopped) libcurl reports it here and leaves the transfer hanging.
        const CURLcode resultado = curl_easy_pause(_easy, CURLPAUSE_CONT);
        if (resultado != CURLE_OK && !_terminada)
            alTerminar(resultado);
    }

    static int _alDepurarCb(CURL *, curl_infotype tipo, char *, size_t largo, void *yo)
    {
        if ((tipo == CURLINFO_HEADER_OUT || tipo == CURLINFO_DATA_OUT) && largo > 0)
            static_cast<Transferencia *>(yo)->_alSalir(tipo == CURLINFO_DATA_OUT, qint64(largo));
        return 0;
    }

    void _alConectar()
    {
        if (_conectada)
            return;
        _conectada = true;
        _tConexion.stop();
        if (_tiempos.envio)
            _tEnvio.start(*_tiempos.envio);
        else if (_tiempos.recepcion)
            _tRecepcion.start(*_tiempos.recepcion);
    }

    void _alSalir(bool esCuerpo, qint64 bytes)
    {
        if (!_prerequisito)
            return; // the CONNECT of a proxy's tunnel
        _alConectar();
        _quizaLlego = true;
        if (esCuerpo)
            _cuerpoSalido += bytes;
        if (_cuerpoSalido >= _salida.size())
            _marcarEnviada();
        else if (!_tiempos.envio && _tiempos.recepcion)
            _tRecepcion.start(*_tiempos.recepcion);
    }

    void _marcarEnviada()
    {
        if (_enviada)
            return;
        _enviada = true;
        _tEnvio.stop();
        if (_tiempos.recepcion)
            _tRecepcion.start(*_tiempos.recepcion);
    }

    void _alRecibir()
    {
        if (!_prerequisito)
            return; // a proxy's answer to its tunnel
        // An early answer (a refusal before the whole upload) still counts: the request left.
        _quizaLlego = true;
        _marcarEnviada();
        if (_tiempos.recepcion)
            _tRecepcion.start(*_tiempos.recepcion); // silence is measured from the last data
    }

    // libcurl reads the head; these are the few things it lets through that we refuse: an
    // answer whose length is ambiguous, a folded line, a head without end.
    bool _alEncabezado(QByteArrayView linea)
    {
        if (_motivo)
            return false;
        _alRecibir();
        _bytesCabeza += linea.size();
        if (_bytesCabeza > limiteCabeza)
            return _rehusar(u"Answer head too large"_s);
        if (linea.startsWith("HTTP/")) {
            // Asked for HTTP/1.1: an answer in another version is not one we asked for.
            if (!linea.startsWith("HTTP/1.1 ") && !linea.startsWith("HTTP/1.0 "))
                return _rehusar(u"Malformed answer"_s);
            _largoAnunciado.reset();
            _fragmentada = false;
            return true;
        }
        if (linea.startsWith(' ') || linea.startsWith('\t'))
            return _rehusar(u"Folded header line in the answer"_s);
        const qsizetype dosPuntos = linea.indexOf(':');
        if (dosPuntos <= 0)
            return true; // the blank line that ends the head
        const QByteArray nombre = linea.first(dosPuntos).trimmed().toByteArray().toLower();
        const QByteArray valor = linea.sliced(dosPuntos + 1).trimmed().toByteArray();
        if (nombre == "content-length") {
            bool numero = false;
            const qint64 largo = valor.toLongLong(&numero);
            if (!numero || largo < 0 || (_largoAnunciado && *_largoAnunciado != largo))
                return _rehusar(u"Ambiguous answer length"_s);
            _largoAnunciado = largo;
        } else if (nombre == "transfer-encoding") {
            _fragmentada = true;
        }
        if (_fragmentada && _largoAnunciado)
            return _rehusar(u"Ambiguous answer length"_s);
        return true;
    }

    bool _alDatos(QByteArrayView datos)
    {
        if (_motivo)
            return false;
        _alRecibir();
        _recibidos += datos.size();
        _tomadoEsteTurno += datos.size();
        if (_recibidos > _limite) {
            _motivo = TipoFallaHttp::cuerpoExcesivo;
            _mensajeMotivo = u"Answer body above %1 bytes"_s.arg(_limite);
            return false;
        }
        long status = 0;
        curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
        if (_peticion.sumidero && status >= 200 && status <= 299) {
            _enSumidero = true;
            const bool sigue = _peticion.sumidero(datos);
            _enSumidero = false;
            return sigue ? !_motivo
                         : _rehusar(u"Answer refused by its reader"_s, TipoFallaHttp::desconocido);
        }
        if (_cuerpo.isEmpty() && _largoAnunciado && *_largoAnunciado <= _limite)
            _cuerpo.reserve(qsizetype(*_largoAnunciado));
        _cuerpo.append(datos);
        return true;
    }

    // An answer we will not read: the server's (or, before the tunnel is up, the proxy's, which
    // the request never passed).
    bool _rehusar(const QString &mensaje, std::optional<TipoFallaHttp> tipo = std::nullopt)
    {
        if (!_motivo) {
            _motivo = tipo.value_or(_prerequisito ? TipoFallaHttp::respuestaIlegible
                                                  : TipoFallaHttp::errorConexion);
            _mensajeMotivo = mensaje;
        }
        return false;
    }

    // From our own timers and the cancel. A reader that cancels from inside the sink is inside
    // a libcurl callback, where the transfer can only be stopped by what the callback returns.
    void _abortar(TipoFallaHttp motivo, const QString &mensaje)
    {
        if (_terminada)
            return;
        if (_enSumidero) {
            if (!_motivo) {
                _motivo = motivo;
                _mensajeMotivo = mensaje;
            }
            return;
        }
        _fallar(motivo, mensaje);
    }

    void _fallar(TipoFallaHttp tipo, const QString &mensaje)
    {
        if (_terminada)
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
        _terminada = true;
        for (QTimer *t : {&_tConexion, &_tEnvio, &_tRecepcion, &_tTotal, &_tReanudar})
            t->stop();
        if (_enCurso) {
            MotorCurl::deEsteHilo().quitar(_easy);
            _enCurso = false;
        }
        if (_peticion.cancelacion)
            _peticion.cancelacion->disconnect(this);
        QMetaObject::invokeMethod(this, &Transferencia::listo, Qt::QueuedConnection);
    }

    PeticionHttp _peticion;
    TiemposEspera _tiempos;
    qint64 _limite;
    CURL *_easy = nullptr;
    curl_slist *_encabezados = nullptr;
    char _errorCurl[CURL_ERROR_SIZE] = {};
    QTimer _tConexion, _tEnvio, _tRecepcion, _tTotal, _tReanudar;
    qint64 _tomadoEsteTurno = 0;
    QByteArray _salida;
    qint64 _cuerpoSalido = 0;
    QByteArray _cuerpo;
    qint64 _recibidos = 0;
    qint64 _bytesCabeza = 0;
    std::optional<qint64> _largoAnunciado;
    bool _fragmentada = false;
    int _status = 0;
    // Set inside a callback, which can only stop the transfer by returning a short count.
    std::optional<TipoFallaHttp> _motivo;
    QString _mensajeMotivo;
    bool _enCurso = false;
    bool _enSumidero = false;
    bool _conectada = false;
    bool _enviada = false;
    bool _quizaLlego = false;
    // The connection (a proxy's tunnel included) is up and the request may start to leave.
    bool _prerequisito = false;
    // A write's 2xx whose body went over the limit: done, its answer dropped.
    bool _cuerpoDescartado = false;
    bool _porPlazoTotal = false;
    bool _terminada = false;
    std::optional<ErrorHttp> _falla;
};

void MotorCurl::_actuar(curl_socket_t socket, int bandera)
{
    int enCurso = 0;
    curl_multi_socket_action(_multi, socket, bandera, &enCurso);
    int quedan = 0;
    while (CURLMsg *mensaje = curl_multi_info_read(_multi, &quedan)) {
        if (mensaje->msg != CURLMSG_DONE)
            continue;
        Transferencia *transferencia = nullptr;
        curl_easy_getinfo(mensaje->easy_handle, CURLINFO_PRIVATE, &transferencia);
        if (transferencia)
            transferencia->alTerminar(mensaje->data.result);
    }
}

} // namespace

QUrl construirUrl(const QUrl &base, const QString &ruta,
                  const QList<QPair<QString, QString>> &consulta)
{
    QByteArray texto =
        base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    // The path's segments arrive encoded (segmento); anything else that would break it is
    // encoded here, keeping '%' so those escapes survive.
    static const QByteArray permitidos = "/%!$&'()*+,;=:@-._~";
    for (const char c : ruta.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            permitidos.contains(c))
            texto += c;
        else
            texto += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    }
    if (!consulta.isEmpty()) {
        texto += '?';
        bool primero = true;
        for (const auto &[clave, valor] : consulta) {
            if (!primero)
                texto += '&';
            primero = false;
            texto += QUrl::toPercentEncoding(clave) + '=' + QUrl::toPercentEncoding(valor);
        }
    }
    return QUrl::fromEncoded(texto, QUrl::StrictMode);
}

QCoro::Task<bool> esperarSalvoCancelacion(std::chrono::milliseconds duracion,
                                          std::shared_ptr<Cancelacion> cancelacion)
{
    if (cancelacion && cancelacion->cancelada())
        co_return false;
    QTimer temporizador;
    temporizador.setSingleShot(true);
    temporizador.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    Despertador despertador;
    QObject::connect(&temporizador, &QTimer::timeout, &despertador, &Despertador::listo);
    if (cancelacion)
        QObject::connect(cancelacion.get(), &Cancelacion::canceladaSenal, &despertador,
                         &Despertador::listo);
    temporizador.start(duracion);
    co_await qCoro(&despertador, &Despertador::listo);
    co_return !(cancelacion && cancelacion->cancelada());
}

QByteArray agenteUsuario()
{
    static const QByteArray agente = []() -> QByteArray {
        // The words the session labels look for, whatever the distribution or release is called.
        const QString nucleo = QSysInfo::kernelType();
        QString sistema = nucleo;
        if (nucleo == u"winnt"_s)
            sistema = u"Windows"_s;
        else if (nucleo == u"linux"_s)
            sistema = u"Linux"_s;
        else if (nucleo == u"darwin"_s)
            sistema = u"Mac OS X"_s;
        return QByteArray("Tovaral/" TOVARAL_VERSION " (") + sistema.toUtf8() + ')';
    }();
    return agente;
}

QPair<QByteArray, QByteArray> cuerpoMultipart(const QList<ParteMultipart> &partes)
{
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
            tipo.replace('\r', ' ').replace('\n', ' ');
            cuerpo += "Content-Type: " + tipo + "\r\n";
        }
        cuerpo += "\r\n" + parte.datos + "\r\n";
    }
    cuerpo += "--" + frontera + "--\r\n";
    return {cuerpo, "multipart/form-data; boundary=" + frontera};
}

QCoro::Task<RespuestaHttp> enviarUnaVez(PeticionHttp peticion, TiemposEspera tiempos)
{
    if (peticion.cancelacion && peticion.cancelacion->cancelada()) {
        ErrorHttp error;
        error.metodo = QString::fromLatin1(peticion.metodo);
        error.ruta = peticion.ruta;
        error.tipo = TipoFallaHttp::cancelado;
        error.mensajeCliente = u"Operation canceled"_s;
        throw error;
    }
    // A trim holds the allocator's locks, and whoever waits for this answer allocates as it
    // comes: under load a trim during a page's request held the window for 100 ms.
    const SinRecortesMientras sinRecortes;
    Transferencia transferencia(std::move(peticion), tiempos);
    transferencia.iniciar();
    // `listo` is always posted, so it cannot pass before this wait starts.
    co_await qCoro(&transferencia, &Transferencia::listo);
    if (transferencia.falla())
        throw *transferencia.falla();
    co_return transferencia.tomarRespuesta();
}

} // namespace tvx

#include "transporte_http.moc"
