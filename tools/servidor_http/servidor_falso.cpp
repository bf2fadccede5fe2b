/*
 * Runs an HTTP and web socket server on the loopback address for tests, answering from scripts.
 * Escucha accepts sockets, plain or TLS, and a Conexion per socket cuts whole requests out of the
 * stream, records them, asks _respuestaPara for the scripted answer and writes it in contestar. An
 * upgrade request on the notifications route leaves that path: its socket is handed, still unread,
 * to a QWebSocketServer that never listens by itself. Scripts, the record and the delivery mode
 * live in ServidorFalso, are shared by all connections and survive a restart. Everything is driven
 * by the event loop, so a test must let it run, for example through the esperar methods, for
 * requests to be served.
 */
#include "servidor_falso.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <exception>
#include <utility>

namespace tvx::test {

namespace {

// The one path where procesar treats an upgrade request as a web socket; tokensWebSocket filters
// the record by it too.
const QString rutaNotificaciones = QStringLiteral("/ws/notificaciones");
// Bounds what a client may send without the blank line that ends the headers; past it, procesar
// aborts the connection.
constexpr qsizetype maximoEncabezados = 64 * 1024;

// The text is informative and clients go by the number, so codes not listed, such as the 413 of
// the body limit, go out as "Status".
QByteArray frase(int estado)
{
    switch (estado) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// HTTP gives these statuses no body. contestar then leaves out both Content-Length and any body
// the script set, since stray bytes would be read as the start of the next answer.
bool sinCuerpo(int estado)
{
    return estado < 200 || estado == 204 || estado == 304;
}

// The value of one parameter of a header such as Content-Type or Content-Disposition.
std::optional<QByteArray> parametro(const QByteArray &encabezado, const QByteArray &nombre)
{
    const QList<QByteArray> trozos = encabezado.split(';');
    // Piece 0 is the header's own value, such as "form-data", so the parameters start at 1.
    for (qsizetype i = 1; i < trozos.size(); ++i) {
        const QByteArray trozo = trozos[i].trimmed();
        const qsizetype igual = trozo.indexOf('=');
        // Only the header's side is lowercased, so callers must pass the name in lower case.
        if (igual < 0 || trozo.left(igual).trimmed().toLower() != nombre)
            continue;
        QByteArray valor = trozo.mid(igual + 1).trimmed();
        // Quotes go only as a pair: name="foto" gives foto. The size check keeps a single quote
        // character from counting as both ends.
        if (valor.size() >= 2 && valor.startsWith('"') && valor.endsWith('"'))
            valor = valor.mid(1, valor.size() - 2);
        return valor;
    }
    // Distinct from an empty value, which lets leerPartes tell a part without a filename from one
    // with filename="".
    return std::nullopt;
}

Encabezados leerEncabezados(const QByteArray &bloque)
{
    Encabezados resultado;
    for (const QByteArray &linea : bloque.split('\n')) {
        const QByteArray limpia = linea.endsWith('\r') ? linea.chopped(1) : linea;
        const qsizetype dosPuntos = limpia.indexOf(':');
        if (dosPuntos > 0)
            resultado.append(
                {limpia.left(dosPuntos).trimmed(), limpia.mid(dosPuntos + 1).trimmed()});
    }
    return resultado;
}

// The first match wins. Absent and empty both come back empty; tieneEncabezado tells them apart.
QByteArray buscar(const Encabezados &encabezados, const QByteArray &nombre)
{
    for (const auto &[clave, valor] : encabezados)
        if (clave.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

// Walks from delimiter to delimiter. With frontera X and the body "--X\r\nA:
// b\r\n\r\nhola\r\n--X--", the part starts at 5 and the next delimiter's line break is at 17; the
// blank line is at 4 within that block, so the data is "hola". pos then becomes 19, the delimiter
// is stepped over and "--" ends the loop.
QList<ParteRecibida> leerPartes(const QByteArray &cuerpo, const QByteArray &frontera)
{
    QList<ParteRecibida> partes;
    const QByteArray delimitador = "--" + frontera;
    qsizetype pos = cuerpo.indexOf(delimitador);
    while (pos >= 0) {
        pos += delimitador.size();
        if (cuerpo.mid(pos, 2) == "--")
            break; // closing delimiter
        if (cuerpo.mid(pos, 2) == "\r\n")
            pos += 2;
        // The line break before a delimiter belongs to the delimiter, so searching for both
        // together keeps it out of the part's data. A part with no delimiter after it is dropped.
        const qsizetype siguiente = cuerpo.indexOf(QByteArray("\r\n" + delimitador), pos);
        if (siguiente < 0)
            break;
        const QByteArray bloque = cuerpo.mid(pos, siguiente - pos);
        const qsizetype finEncabezados = bloque.indexOf("\r\n\r\n");
        const Encabezados encabezados =
            leerEncabezados(finEncabezados < 0 ? bloque : bloque.left(finEncabezados));
        const QByteArray disposicion = buscar(encabezados, "Content-Disposition");
        ParteRecibida parte;
        parte.nombre = QString::fromUtf8(parametro(disposicion, "name").value_or(QByteArray()));
        if (const auto archivo = parametro(disposicion, "filename"))
            parte.nombreArchivo = QString::fromUtf8(*archivo);
        parte.tipoContenido = buscar(encabezados, "Content-Type");
        parte.datos = finEncabezados < 0 ? QByteArray() : bloque.mid(finEncabezados + 4);
        partes.append(parte);
        // Skips just the line break, leaving pos on the delimiter that the top of the loop steps
        // over.
        pos = siguiente + 2;
    }
    return partes;
}

// Both members stay null when the certificate could not be made; _iniciar checks for that before
// it listens.
struct Identidad
{
    QSslCertificate certificado;
    QSslKey clave;
};

// Made once per process with the openssl tool; nothing of it is kept on disk.
const Identidad &identidadTls()
{
    // A local static is initialized once, so a failure is remembered as well and openssl is not
    // run again. The temporary folder goes when the lambda returns, which is why both files are
    // read into memory before that.
    static const Identidad identidad = [] {
        Identidad resultado;
        QTemporaryDir carpeta;
        if (!carpeta.isValid())
            return resultado;
        const QString clave = carpeta.filePath(QStringLiteral("clave.pem"));
        const QString certificado = carpeta.filePath(QStringLiteral("certificado.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), clave, QStringLiteral("-out"), certificado,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // Blocks the calling thread for up to a minute. A missing openssl program also ends here,
        // since waitForFinished returns false when the process never started.
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            qWarning("openssl could not make the test certificate: %s",
                     openssl.readAllStandardError().constData());
            return resultado;
        }
        QFile archivoClave(clave);
        QFile archivoCertificado(certificado);
        if (!archivoClave.open(QIODevice::ReadOnly) ||
            !archivoCertificado.open(QIODevice::ReadOnly))
            return resultado;
        // The algorithm must agree with the "-newkey ec" argument above, or the key would not
        // load.
        resultado.clave = QSslKey(archivoClave.readAll(), QSsl::Ec);
        resultado.certificado = QSslCertificate(archivoCertificado.readAll());
        return resultado;
    }();
    return identidad;
}

} // namespace

// ---- Ruta -----------------------------------------------------------------------------------

Ruta::Ruta(Tipo tipo, const QString &texto) : _tipo(tipo), _texto(texto)
{
    // Compiled once here, because coincide runs for every script checked against a request.
    if (tipo == Tipo::regex)
        _regex = QRegularExpression(texto);
}

Ruta Ruta::prefijo(const QString &inicio)
{
    return Ruta(Tipo::prefijo, inicio);
}

Ruta Ruta::regex(const QString &patron)
{
    return Ruta(Tipo::regex, patron);
}

// Compares the path alone, without the query. The regex is not anchored: "/productos" also matches
// "/api/productos/3" unless the pattern has its own ^ and $.
bool Ruta::coincide(const QString &ruta) const
{
    switch (_tipo) {
    case Tipo::exacta:
        return ruta == _texto;
    case Tipo::prefijo:
        return ruta.startsWith(_texto);
    case Tipo::regex:
        return _regex.match(ruta).hasMatch();
    }
    return false;
}

// ---- Solicitud ------------------------------------------------------------------------------

QByteArray Solicitud::encabezado(const QByteArray &nombre) const
{
    return buscar(encabezados, nombre);
}

bool Solicitud::tieneEncabezado(const QByteArray &nombre) const
{
    for (const auto &par : encabezados)
        if (par.first.compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first value wins when a key repeats. A key present without a value gives an empty string, an
// absent one nullopt.
std::optional<QString> Solicitud::valorConsulta(const QString &clave) const
{
    for (const auto &[nombre, valor] : consulta)
        if (nombre == clave)
            return valor;
    return std::nullopt;
}

// The pointer leads into this request's own list, so it is good only while the Solicitud lives and
// its parts do not change.
const ParteRecibida *Solicitud::parte(const QString &nombre) const
{
    for (const ParteRecibida &p : partes)
        if (p.nombre == nombre)
            return &p;
    return nullptr;
}

// ---- Respuesta ------------------------------------------------------------------------------

Respuesta Respuesta::json(const Json &cuerpo, int estado)
{
    return cruda(serializarJson(cuerpo), "application/json", estado);
}

// An empty tipoContenido leaves the Content-Type header out altogether, for clients that must cope
// without it.
Respuesta Respuesta::cruda(const QByteArray &cuerpo, const QByteArray &tipoContenido, int estado)
{
    Respuesta r;
    r.estado = estado;
    r.cuerpo = cuerpo;
    if (!tipoContenido.isEmpty())
        r.encabezados.append({"Content-Type", tipoContenido});
    return r;
}

// For a status that may have a body, contestar still sends "Content-Length: 0", so the client
// knows the answer is complete.
Respuesta Respuesta::vacia(int estado)
{
    Respuesta r;
    r.estado = estado;
    return r;
}

// The connection stays busy and open; it ends when the client hangs up or detener is called.
Respuesta Respuesta::nuncaResponde()
{
    Respuesta r;
    r.modo = Modo::nuncaResponder;
    return r;
}

Respuesta Respuesta::cierraConexion()
{
    Respuesta r;
    r.modo = Modo::cerrarSinResponder;
    return r;
}

// demora serves here as the interval between drips, not as a wait before the first byte, because
// contestar handles this mode before it looks at delays. A later conDemora therefore changes the
// interval.
Respuesta Respuesta::gotea(std::chrono::milliseconds cada)
{
    Respuesta r;
    r.modo = Modo::gotear;
    r.demora = cada;
    return r;
}

Respuesta Respuesta::enPartes(const QByteArray &cuerpo, qsizetype corte,
                              std::shared_ptr<Compuerta> compuerta, const QByteArray &tipoContenido)
{
    Respuesta r = cruda(cuerpo, tipoContenido);
    r.modo = Modo::enPartes;
    // Out of range cuts are pulled in: 500 on a 20 byte body becomes 20, so all of it goes before
    // the gate, and a negative one becomes 0, so only the headers do. contestar slices at this
    // point without checking again.
    r.corte = std::clamp<qsizetype>(corte, 0, cuerpo.size());
    r.compuerta = std::move(compuerta);
    return r;
}

Respuesta Respuesta::abreWebSocket()
{
    Respuesta r;
    r.modo = Modo::aceptarWebSocket;
    return r;
}

Respuesta Respuesta::error(int estado, const QString &detalle)
{
    return json(Json{{"detail", aStd(detalle)}}, estado);
}

// Replaces an earlier delay rather than adding to it; returns the same object so calls can be
// chained.
Respuesta &Respuesta::conDemora(std::chrono::milliseconds espera)
{
    demora = espera;
    return *this;
}

// Appends without looking for the name, so setting Content-Type on an answer that has one sends
// the header twice.
Respuesta &Respuesta::conEncabezado(const QByteArray &nombre, const QByteArray &valor)
{
    encabezados.append({nombre, valor});
    return *this;
}

// ---- the listener and one connection --------------------------------------------------------

class ServidorFalso::Escucha : public QTcpServer
{
public:
    explicit Escucha(bool tls) : _tls(tls) {}

protected:
    // Takes the place of the default handling so that TLS sockets can be made. Sockets must go
    // through addPendingConnection, or nextPendingConnection in _iniciar would never return them.
    void incomingConnection(qintptr descriptor) override
    {
        if (!_tls) {
            // The listener is a temporary parent; Conexion adopts the socket when it is built.
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            addPendingConnection(socket);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Already made by now: _iniciar asks for it before creating a TLS listener, so no
        // handshake waits for openssl.
        const Identidad &identidad = identidadTls();
        socket->setLocalCertificate(identidad.certificado);
        socket->setPrivateKey(identidad.clave);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // A client that refuses the certificate drops the connection; nothing else to do.
        socket->startServerEncryption();
        // Queued before the handshake ends. Conexion needs no special case, since readyRead
        // announces decrypted bytes.
        addPendingConnection(socket);
    }

private:
    bool _tls;
};

// One client connection, serving one request at a time. _ocupada is set when a request is taken
// and cleared once its answer is written, so requests sent back to back wait in the socket's
// buffer and are answered in order. The modes that never finish an answer leave it set on purpose.
class ServidorFalso::Conexion : public QObject
{
public:
    Conexion(ServidorFalso *servidor, QTcpSocket *socket) : _servidor(servidor), _socket(socket)
    {
        // Ownership moves here, so deleting the Conexion also deletes its socket.
        _socket->setParent(this);
        connect(_socket, &QTcpSocket::readyRead, this, &Conexion::procesar);
        connect(_socket, &QTcpSocket::disconnected, this, &Conexion::terminar);
    }

    QTcpSocket *socket() const { return _socket; }

    void cerrar()
    {
        // Must come before abort, which emits disconnected: terminar would otherwise run and
        // schedule a second deletion of an object that detener deletes itself.
        _socket->disconnect(this);
        _socket->abort();
    }

private:
    void terminar()
    {
        // Leaves the list first so detener cannot delete it again. The deletion is deferred
        // because this runs inside a signal of the socket it owns; pending timers and gates stop
        // with it.
        _servidor->_conexiones.removeOne(this);
        deleteLater();
    }

    // Takes whole requests out of the socket, one at a time; the next waits for the answer.
    void procesar()
    {
        // The state is checked on every turn because answering can close the socket.
        while (!_ocupada && _socket->state() == QAbstractSocket::ConnectedState) {
            // Throws away an oversized body as it arrives. With 5000 bytes to drop and 1200
            // received, 3800 remain and the next readyRead continues; the 413 goes out when the
            // count reaches 0.
            if (_porDescartar > 0) {
                _porDescartar -= _socket->skip(qMin(_porDescartar, _socket->bytesAvailable()));
                if (_porDescartar > 0)
                    return;
                _ocupada = true;
                contestar(Respuesta::error(
                    413, QStringLiteral("El cuerpo de la solicitud es demasiado grande")));
                continue;
            }
            if (_socket->bytesAvailable() < _esperados)
                return; // a large body still arriving: no need to look again yet
            // Peeked, not read: an incomplete request has to be parsed again from its first byte,
            // and an upgrade request must reach the web socket server whole.
            const QByteArray datos = _socket->peek(_socket->bytesAvailable());
            const qsizetype finEncabezados = datos.indexOf("\r\n\r\n");
            if (finEncabezados < 0) {
                if (datos.size() > maximoEncabezados)
                    _socket->abort();
                return;
            }
            const qsizetype finLinea = datos.indexOf("\r\n");
            const QList<QByteArray> lineaInicial = datos.left(finLinea).split(' ');
            const Encabezados encabezados =
                leerEncabezados(datos.mid(finLinea + 2, finEncabezados - finLinea - 2));
            // Without the header, buscar gives an empty value that converts to 0, meaning no body.
            const qsizetype largo = buscar(encabezados, "Content-Length").toLongLong();
            // The 4 is the blank line's "\r\n\r\n". Headers ending at 120 with a body of 30 make a
            // request of 154 bytes.
            const qsizetype consumido = finEncabezados + 4 + largo;
            // The first line has to be method, target and version, separated by single spaces.
            if (lineaInicial.size() != 3 || largo < 0) {
                _socket->abort();
                return;
            }
            // Restarted on every pass that finds complete headers, so for a body that came in
            // pieces the time counts from the pass that saw all of it.
            _reloj.start();
            // Kept in members because the answer may be written long after this method returned,
            // and respuestaEnviada reports them then.
            _metodo = lineaInicial[0];
            const qsizetype finRuta = lineaInicial[1].indexOf('?');
            _ruta =
                QString::fromUtf8(finRuta < 0 ? lineaInicial[1] : lineaInicial[1].left(finRuta));
            _consulta = finRuta < 0 ? QByteArray() : lineaInicial[1].mid(finRuta + 1);
            // A negative limit means none, and a body of exactly the limit passes. Content-Length
            // alone decides, before the body has arrived.
            if (_servidor->_limiteCuerpo >= 0 && largo > _servidor->_limiteCuerpo) {
                // Read to its end, so the client gets the answer instead of a reset.
                Solicitud solicitud;
                solicitud.metodo = _metodo;
                solicitud.ruta = _ruta;
                solicitud.encabezados = encabezados;
                // Recorded without body or query. No script is asked, so queued answers are not
                // used up by it.
                _servidor->_anotar(solicitud);
                emit _servidor->solicitudRecibida(_metodo, _ruta);
                _socket->skip(finEncabezados + 4);
                // Greater than 0 here, since it exceeded a limit that is not negative; the next
                // turn of the loop starts dropping.
                _porDescartar = largo;
                _esperados = 0;
                continue;
            }
            if (datos.size() < consumido) {
                // Spares copying and parsing the whole buffer on each readyRead while a large body
                // comes in.
                _esperados = consumido;
                return;
            }
            _esperados = 0;

            Solicitud solicitud;
            solicitud.metodo = lineaInicial[0];
            const QByteArray destino = lineaInicial[1];
            const qsizetype interrogacion = destino.indexOf('?');
            solicitud.ruta =
                QString::fromUtf8(interrogacion < 0 ? destino : destino.left(interrogacion));
            if (interrogacion >= 0) {
                solicitud.consultaCruda = destino.mid(interrogacion + 1);
                // Names and values are percent-decoded, so "%20" becomes a space, but "+" stays a
                // plus sign. consultaCruda keeps the text as it was sent.
                solicitud.consulta = QUrlQuery(QString::fromUtf8(solicitud.consultaCruda))
                                         .queryItems(QUrl::FullyDecoded);
            }
            solicitud.encabezados = encabezados;
            solicitud.cuerpo = datos.mid(finEncabezados + 4, largo);
            const QByteArray tipo = solicitud.encabezado("Content-Type");
            if (!solicitud.cuerpo.isEmpty()) {
                // Tried on any body, whatever its Content-Type. The last argument turns exceptions
                // off: text that is not JSON gives a discarded value and the json member is left
                // unset.
                Json json =
                    Json::parse(solicitud.cuerpo.cbegin(), solicitud.cuerpo.cend(), nullptr, false);
                if (!json.is_discarded())
                    solicitud.json = std::move(json);
            }
            if (tipo.toLower().startsWith("multipart/"))
                if (const auto frontera = parametro(tipo, "boundary"))
                    solicitud.partes = leerPartes(solicitud.cuerpo, *frontera);

            // HTTP/1.0 clients expect the close; later versions keep the connection unless they
            // ask otherwise.
            _cerrarAlFinal = lineaInicial[2] == "HTTP/1.0" ||
                             solicitud.encabezado("Connection").toLower() == "close";
            const bool pideWebSocket = solicitud.metodo == "GET" &&
                                       solicitud.ruta == rutaNotificaciones &&
                                       solicitud.encabezado("Upgrade").toLower() == "websocket";

            // Recorded before the script runs, so a callback that looks at the record already
            // finds its own request there.
            _servidor->_anotar(solicitud);
            // Held for later: its script has not run, so the reads do not show it yet.
            const bool aplazada =
                solicitud.metodo != "GET" && _servidor->_entrega == Entrega::aplicarDespues;
            if (aplazada)
                _servidor->_aplazadas.append(solicitud);
            // A deferred write does not reach its script: the client sees the connection close,
            // and queued answers stay for aplicarAplazadas.
            std::optional<Respuesta> respuesta = aplazada
                                                     ? std::optional(Respuesta::cierraConexion())
                                                     : _servidor->_respuestaPara(solicitud);
            // An upgrade with no script is accepted. To refuse it, script any other answer, such
            // as an error 401, for that route.
            if (pideWebSocket &&
                (!respuesta || respuesta->modo == Respuesta::Modo::aceptarWebSocket)) {
                // The web socket server reads the upgrade request itself, so it stays unread.
                _socket->disconnect(this);
                // Leaves the list, unparents the socket and clears the pointer, so that neither
                // detener nor the deferred deletion destroys a socket that now belongs to the web
                // socket server.
                _servidor->_conexiones.removeOne(this);
                _socket->setParent(nullptr);
                QTcpSocket *socket = _socket;
                _socket = nullptr;
                deleteLater();
                _servidor->_aceptarWebSocket(socket);
                emit _servidor->solicitudRecibida(_metodo, _ruta);
                // The web socket server writes the 101 itself; it is reported here so that the
                // upgrade counts as answered. The members are still valid because deleteLater
                // waits for the event loop.
                emit _servidor->respuestaEnviada(_metodo, _ruta, 101, _reloj.elapsed(), _consulta);
                return;
            }
            // A refused upgrade ends the connection, as web servers do.
            _cerrarAlFinal = _cerrarAlFinal || pideWebSocket;
            // Removes exactly this request; bytes after it are the start of the next one.
            _socket->read(consumido);
            _ocupada = true;
            emit _servidor->solicitudRecibida(_metodo, _ruta);
            // The script's answer goes first, then the default one, then a 404.
            Respuesta entregada = respuesta ? *respuesta
                                            : _servidor->_porDefecto.value_or(Respuesta::error(
                                                  404, QStringLiteral("not scripted")));
            // Delivery modes alter writes only. The script has already run by now, so its effects
            // stand even though the client sees a closed connection or a late answer.
            const bool escritura = _metodo != "GET";
            if (escritura && _servidor->_entrega == Entrega::aplicarYCerrar)
                entregada = Respuesta::cierraConexion();
            else if (escritura && _servidor->_entrega == Entrega::aplicarYResponderTarde)
                entregada.conDemora(entregada.demora + _servidor->_demoraEntrega);
            contestar(entregada);
        }
    }

    // Writes one answer or arranges for it to be written later. The order of the checks matters:
    // the modes that never finish come before the delay, and the delay before the modes that do
    // finish, so a close or a chunked answer can be delayed too.
    void contestar(const Respuesta &respuesta)
    {
        // Reached when such an answer is scripted for a request that asked for no upgrade.
        if (respuesta.modo == Respuesta::Modo::aceptarWebSocket) {
            contestar(Respuesta::error(400, QStringLiteral("Se esperaba una conexión web socket")));
            return;
        }
        if (respuesta.modo == Respuesta::Modo::nuncaResponder)
            return; // stays busy until the client gives up
        // Opens a JSON array and then adds spaces, which are valid there, so the client keeps
        // receiving data but can never complete the document. respuestaEnviada is not emitted for
        // it.
        if (respuesta.modo == Respuesta::Modo::gotear) {
            // Delimited by the close that never comes: no length the client could refuse.
            _socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[");
            auto *goteo = new QTimer(this); // goes with the connection
            connect(goteo, &QTimer::timeout, this, [this] { _socket->write(" "); });
            goteo->start(respuesta.demora);
            return; // stays busy until the client gives up
        }
        // Calls itself again later with a copy whose delay is zero, so the second call passes this
        // check. Having this object as context cancels the timer if the connection goes first.
        if (respuesta.demora.count() > 0) {
            Respuesta inmediata = respuesta;
            inmediata.demora = {};
            QTimer::singleShot(respuesta.demora, Qt::PreciseTimer, this,
                               [this, inmediata] { contestar(inmediata); });
            return;
        }
        if (respuesta.modo == Respuesta::Modo::cerrarSinResponder) {
            // Status 0 tells listeners that the connection was closed without an answer;
            // respondidas counts it all the same.
            emit _servidor->respuestaEnviada(_metodo, _ruta, 0, _reloj.elapsed(), _consulta);
            _socket->disconnectFromHost();
            return;
        }
        // Sent chunked, so the client learns the end from the last chunk. A body of 10 bytes cut
        // at 4 goes out as a chunk of 4, then, once the gate opens, a chunk of 6 and the closing
        // "0".
        if (respuesta.modo == Respuesta::Modo::enPartes) {
            QByteArray cabeza = "HTTP/1.1 " + QByteArray::number(respuesta.estado) + ' ' +
                                frase(respuesta.estado) + "\r\n";
            for (const auto &[nombre, valor] : respuesta.encabezados)
                cabeza += nombre + ": " + valor + "\r\n";
            cabeza += "Transfer-Encoding: chunked\r\n\r\n";
            // Sizes are hexadecimal: 26 bytes are announced as "1a". An empty piece must yield
            // nothing, because a chunk of size 0 would end the body early.
            auto trozo = [](QByteArrayView datos) {
                if (datos.isEmpty())
                    return QByteArray();
                return QByteArray(QByteArray::number(datos.size(), 16) + "\r\n" +
                                  datos.toByteArray() + "\r\n");
            };
            _socket->write(cabeza + trozo(QByteArrayView(respuesta.cuerpo).first(respuesta.corte)));
            const QByteArray resto =
                trozo(QByteArrayView(respuesta.cuerpo).sliced(respuesta.corte)) + "0\r\n\r\n";
            // Holds its own copies, since the respuesta reference may be gone when the gate opens.
            auto terminar = [this, resto, estado = respuesta.estado] {
                _socket->write(resto);
                emit _servidor->respuestaEnviada(_metodo, _ruta, estado, _reloj.elapsed(),
                                                 _consulta);
                _ocupada = false;
                QMetaObject::invokeMethod(this, &Conexion::procesar, Qt::QueuedConnection);
            };
            // With no gate, or one already open, waiting for the signal would hang. The single
            // shot keeps a second opening from writing the rest again. The connection takes no
            // share of the gate, so its owner must keep it alive until it opens.
            if (!respuesta.compuerta || respuesta.compuerta->estaAbierta())
                terminar();
            else
                connect(respuesta.compuerta.get(), &Compuerta::abierta, this, terminar,
                        Qt::SingleShotConnection);
            return;
        }
        QByteArray salida = "HTTP/1.1 " + QByteArray::number(respuesta.estado) + ' ' +
                            frase(respuesta.estado) + "\r\n";
        for (const auto &[nombre, valor] : respuesta.encabezados)
            salida += nombre + ": " + valor + "\r\n";
        if (!sinCuerpo(respuesta.estado))
            salida += "Content-Length: " + QByteArray::number(respuesta.cuerpo.size()) + "\r\n";
        if (_cerrarAlFinal)
            salida += "Connection: close\r\n";
        salida += "\r\n";
        _socket->write(salida);
        // Apart: the socket keeps a large body as it is instead of copying it twice.
        if (!sinCuerpo(respuesta.estado) && !respuesta.cuerpo.isEmpty())
            _socket->write(respuesta.cuerpo);
        // Means that the answer was handed to the socket, not that the client has read it.
        emit _servidor->respuestaEnviada(_metodo, _ruta, respuesta.estado, _reloj.elapsed(),
                                         _consulta);
        if (_cerrarAlFinal) {
            // Closes after the pending bytes are written. The connection stays busy, so no further
            // request is taken from it.
            _socket->disconnectFromHost();
            return;
        }
        // Cleared before procesar is queued, which would otherwise return at once. When the answer
        // came from a timer no loop is running to pick up the next request, and bytes already
        // buffered bring no new readyRead.
        _ocupada = false;
        // A request that arrived while this one waited is in the buffer already.
        QMetaObject::invokeMethod(this, &Conexion::procesar, Qt::QueuedConnection);
    }

    ServidorFalso *_servidor;
    // Owned as a child, until a web socket upgrade gives it away and leaves this null.
    QTcpSocket *_socket;
    bool _ocupada = false;
    bool _cerrarAlFinal = false;
    // Total bytes, headers included, that the current request needs before it is parsed again; 0
    // when unknown.
    qint64 _esperados = 0;
    // Bytes of a refused body still to be dropped; while above 0, arriving data is not parsed as a
    // request.
    qint64 _porDescartar = 0;
    QElapsedTimer _reloj;
    QByteArray _metodo;
    QString _ruta;
    QByteArray _consulta;
};

// ---- ServidorFalso --------------------------------------------------------------------------

ServidorFalso::ServidorFalso(QObject *parent) : QObject(parent)
{
    // Listens to its own signal, so every path in Conexion that emits it feeds the record behind
    // respondidas.
    connect(this, &ServidorFalso::respuestaEnviada, this,
            [this](const QByteArray &metodo, const QString &ruta) {
                if (_guardarRegistro)
                    _respondidas.append({metodo, ruta});
            });
}

ServidorFalso::~ServidorFalso()
{
    detener();
}

bool ServidorFalso::iniciar(quint16 puerto)
{
    return _iniciar(false, puerto);
}

bool ServidorFalso::iniciarTls(quint16 puerto)
{
    return _iniciar(true, puerto);
}

// Stops whatever was running first, so a failure leaves the server stopped, not on its former
// port. With port 0 the system picks one, which puerto() then reports.
bool ServidorFalso::_iniciar(bool tls, quint16 puerto)
{
    detener();
    // The first TLS start in the process runs openssl here.
    if (tls && identidadTls().certificado.isNull())
        return false;
    _tls = tls;
    _escucha = std::make_unique<Escucha>(tls);
    connect(_escucha.get(), &QTcpServer::newConnection, this, [this] {
        // Drains the queue, because one signal may stand for several waiting connections.
        while (QTcpSocket *socket = _escucha->nextPendingConnection())
            _conexiones.append(new Conexion(this, socket));
    });
    if (!_escucha->listen(QHostAddress::LocalHost, puerto)) {
        qWarning("fake server could not listen: %s", qPrintable(_escucha->errorString()));
        _escucha.reset();
        return false;
    }
    // Non-secure even under TLS: Escucha has done the encryption by the time a socket is handed
    // over.
    _servidorWs = std::make_unique<QWebSocketServer>(QStringLiteral("servidor-falso"),
                                                     QWebSocketServer::NonSecureMode);
    connect(_servidorWs.get(), &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *ws = _servidorWs->nextPendingConnection()) {
            // Taken from the web socket server, so that detener decides when they are destroyed.
            ws->setParent(this);
            _webSockets.append(ws);
        }
    });
    return true;
}

// Drops clients abruptly and frees the port. Connections are deleted at once, not later, so it
// must not be called from a responder or from a slot that a Conexion is calling into.
void ServidorFalso::detener()
{
    // The list is emptied before anything is destroyed, so code reached meanwhile finds no
    // pointers to deleted connections.
    const QList<Conexion *> conexiones = std::exchange(_conexiones, {});
    for (Conexion *conexion : conexiones) {
        conexion->cerrar();
        delete conexion;
    }
    const QList<QPointer<QWebSocket>> webSockets = std::exchange(_webSockets, {});
    for (const QPointer<QWebSocket> &ws : webSockets) {
        // The QPointer is null if the web socket was destroyed elsewhere.
        if (ws) {
            ws->abort();
            delete ws.data();
        }
    }
    _servidorWs.reset();
    if (_escucha)
        _escucha->close();
    _escucha.reset();
}

bool ServidorFalso::escuchando() const
{
    return _escucha && _escucha->isListening();
}

quint16 ServidorFalso::puerto() const
{
    return _escucha ? _escucha->serverPort() : 0;
}

// Uses the scheme of the last start; while stopped, the port is 0.
QUrl ServidorFalso::url(const QString &ruta) const
{
    QUrl resultado;
    resultado.setScheme(_tls ? QStringLiteral("https") : QStringLiteral("http"));
    resultado.setHost(QStringLiteral("127.0.0.1"));
    resultado.setPort(puerto());
    resultado.setPath(ruta, QUrl::TolerantMode); // "%2F" stays encoded
    return resultado;
}

QUrl ServidorFalso::urlWs(const QString &ruta) const
{
    QUrl resultado = url(ruta);
    resultado.setScheme(_tls ? QStringLiteral("wss") : QStringLiteral("ws"));
    return resultado;
}

// Lets a client trust the server in a test. May run openssl if nothing has yet; null when that
// failed.
QSslCertificate ServidorFalso::certificado()
{
    return identidadTls().certificado;
}

// An address where connecting is refused: the port is bound to learn a free number and then closed
// again.
QUrl ServidorFalso::urlRechazada()
{
    // The system hands out ephemeral ports at random, so the one just released stays free.
    QTcpServer escucha;
    escucha.listen(QHostAddress::LocalHost, 0);
    const quint16 puerto = escucha.serverPort();
    escucha.close();
    QUrl resultado;
    resultado.setScheme(QStringLiteral("http"));
    resultado.setHost(QStringLiteral("127.0.0.1"));
    resultado.setPort(puerto);
    return resultado;
}

// Finds or creates the script for this exact method and route. The reference is good until the
// list changes, so callers use it at once.
ServidorFalso::Guion &ServidorFalso::_guion(const QByteArray &metodo, const Ruta &ruta)
{
    // Scripting a route again makes it the most recent one.
    for (qsizetype i = 0; i < _guiones.size(); ++i) {
        if (_guiones[i].metodo == metodo && _guiones[i].ruta == ruta) {
            // Moves the script with its queue and lasting answer intact. After scripting A, B and
            // A again the order is B, A, and _respuestaPara, searching from the end, tries A
            // first.
            _guiones.append(_guiones.takeAt(i));
            return _guiones.last();
        }
    }
    _guiones.append(Guion{metodo, ruta, {}, {}});
    return _guiones.last();
}

void ServidorFalso::responder(const QByteArray &metodo, const Ruta &ruta,
                              const Respuesta &respuesta)
{
    // Replaces the lasting answer but not the queue, which is still served first.
    _guion(metodo, ruta).duradero = [respuesta](const Solicitud &) { return respuesta; };
}

void ServidorFalso::responderCon(const QByteArray &metodo, const Ruta &ruta,
                                 Respondedor respondedor)
{
    _guion(metodo, ruta).duradero = std::move(respondedor);
}

// Each queued answer is used once, in order. With a 503 queued and a lasting 200, the first
// request gets 503 and the following ones 200.
void ServidorFalso::encolar(const QByteArray &metodo, const Ruta &ruta, const Respuesta &respuesta)
{
    _guion(metodo, ruta).cola.append(respuesta);
}

void ServidorFalso::encolar(const QByteArray &metodo, const Ruta &ruta, QList<Respuesta> respuestas)
{
    _guion(metodo, ruta).cola.append(std::move(respuestas));
}

// The default answer, the delivery mode and the record stay.
void ServidorFalso::olvidarGuiones()
{
    _guiones.clear();
}

// The delay matters only to aplicarYResponderTarde, where it is added to the answer's own.
void ServidorFalso::fijarEntrega(Entrega entrega, std::chrono::milliseconds demora)
{
    _entrega = entrega;
    _demoraEntrega = demora;
}

// Runs the scripts of the held writes in order of arrival and returns how many there were. Each
// one uses up a queued answer as a normal request would.
int ServidorFalso::aplicarAplazadas()
{
    const QList<Solicitud> aplazadas = std::exchange(_aplazadas, {});
    for (const Solicitud &solicitud : aplazadas)
        _respuestaPara(solicitud); // the client gave up on it: its answer goes nowhere
    return int(aplazadas.size());
}

void ServidorFalso::fijarRespuestaPorDefecto(const Respuesta &respuesta)
{
    _porDefecto = respuesta;
}

// Negative removes the limit; 0 refuses any request with a body.
void ServidorFalso::fijarLimiteCuerpo(qint64 bytes)
{
    _limiteCuerpo = bytes;
}

// With the record turned off, the methods that count, list or wait for requests find nothing new.
void ServidorFalso::_anotar(const Solicitud &solicitud)
{
    if (_guardarRegistro)
        _registro.append(solicitud);
}

// Searches from the newest script to the oldest, "*" standing for any method. A script whose queue
// has run out and has no lasting answer is passed over, so an older, broader one can reply.
std::optional<Respuesta> ServidorFalso::_respuestaPara(const Solicitud &solicitud)
{
    for (qsizetype i = _guiones.size() - 1; i >= 0; --i) {
        Guion &guion = _guiones[i];
        if ((guion.metodo != "*" && guion.metodo != solicitud.metodo) ||
            !guion.ruta.coincide(solicitud.ruta))
            continue;
        if (!guion.cola.isEmpty())
            return guion.cola.takeFirst();
        if (!guion.duradero)
            continue;
        // A copy: the callback may script the server again.
        const Respondedor respondedor = guion.duradero;
        // An exception leaving here would escape into Qt's event handling, so it becomes a 500
        // with its message as the detail.
        try {
            return respondedor(solicitud);
        } catch (const std::exception &e) {
            return Respuesta::error(500, QString::fromUtf8(e.what()));
        }
    }
    // Left to the caller, which accepts an unscripted upgrade but gives other requests the default
    // answer.
    return std::nullopt;
}

QList<Solicitud> ServidorFalso::solicitudesA(const Ruta &ruta, const QByteArray &metodo) const
{
    QList<Solicitud> resultado;
    for (const Solicitud &s : _registro)
        if ((metodo == "*" || s.metodo == metodo) && ruta.coincide(s.ruta))
            resultado.append(s);
    return resultado;
}

int ServidorFalso::cuenta(const Ruta &ruta, const QByteArray &metodo) const
{
    return int(solicitudesA(ruta, metodo).size());
}

// Needs at least one recorded request. The reference holds until the record changes, so copy it
// before letting the event loop run.
const Solicitud &ServidorFalso::ultima() const
{
    Q_ASSERT(!_registro.isEmpty());
    return _registro.last();
}

// Runs the event loop while waiting, which is what lets a server in the same thread receive
// anything. n counts the whole record, not just requests since the call; false means time ran out.
bool ServidorFalso::esperarSolicitudes(int n, std::chrono::milliseconds espera)
{
    return QTest::qWaitFor([&] { return _registro.size() >= n; }, int(espera.count()));
}

// Includes upgrades and connections closed without an answer, but not answers that never finish.
int ServidorFalso::respondidas(const Ruta &ruta, const QByteArray &metodo) const
{
    int n = 0;
    for (const auto &[m, r] : _respondidas)
        if ((metodo == "*" || m == metodo) && ruta.coincide(r))
            ++n;
    return n;
}

// Waits for a total of n since recording began, so add the current count to wait for new ones.
bool ServidorFalso::esperarRespuestas(const Ruta &ruta, int n, const QByteArray &metodo,
                                      std::chrono::milliseconds espera)
{
    return QTest::qWaitFor([&] { return respondidas(ruta, metodo) >= n; }, int(espera.count()));
}

// The server takes ownership, reads the upgrade request from the socket's buffer and emits
// newConnection, where _iniciar stores the finished web socket.
void ServidorFalso::_aceptarWebSocket(QTcpSocket *socket)
{
    _servidorWs->handleConnection(socket);
}

// Closed web sockets remain in the list, so each one's state is checked and the result can go
// down.
int ServidorFalso::webSocketsAbiertos() const
{
    int abiertos = 0;
    for (const QPointer<QWebSocket> &ws : _webSockets)
        if (ws && ws->state() == QAbstractSocket::ConnectedState)
            ++abiertos;
    return abiertos;
}

bool ServidorFalso::esperarWebSockets(int n, std::chrono::milliseconds espera)
{
    return QTest::qWaitFor([&] { return webSocketsAbiertos() >= n; }, int(espera.count()));
}

// One entry per recorded upgrade attempt, refused ones included; a missing token gives an empty
// string, so positions still match the attempts.
QStringList ServidorFalso::tokensWebSocket() const
{
    QStringList tokens;
    for (const Solicitud &s : _registro)
        if (s.ruta == rutaNotificaciones && s.tieneEncabezado("Upgrade"))
            tokens.append(s.valorConsulta(QStringLiteral("token")).value_or(QString()));
    return tokens;
}

// Goes to the web sockets open right now and is not kept for later ones, so wait with
// esperarWebSockets first.
void ServidorFalso::enviarTexto(const QString &texto)
{
    for (const QPointer<QWebSocket> &ws : _webSockets)
        if (ws && ws->state() == QAbstractSocket::ConnectedState)
            ws->sendTextMessage(texto);
}

void ServidorFalso::enviarJson(const Json &valor)
{
    enviarTexto(QString::fromUtf8(serializarJson(valor)));
}

void ServidorFalso::enviarBinario(const QByteArray &datos)
{
    for (const QPointer<QWebSocket> &ws : _webSockets)
        if (ws && ws->state() == QAbstractSocket::ConnectedState)
            ws->sendBinaryMessage(datos);
}

// Closes with a code and reason the client can read, unlike detener, which just cuts the
// connection.
void ServidorFalso::cerrarWebSockets(QWebSocketProtocol::CloseCode codigo, const QString &motivo)
{
    for (const QPointer<QWebSocket> &ws : _webSockets)
        if (ws && ws->state() == QAbstractSocket::ConnectedState)
            ws->close(codigo, motivo);
}

} // namespace tvx::test
