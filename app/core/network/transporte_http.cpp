#include "core/network/transporte_http.h"

#include "core/network/intercambio_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

class Despertador : public QObject
{
    Q_OBJECT
signals:
    void listo();
};

struct BorrarDespues
{
    void operator()(QObject *objeto) const { objeto->deleteLater(); }
};

QNetworkReply *lanzar(QNetworkAccessManager &red, const QNetworkRequest &solicitud,
                      const PeticionHttp &peticion)
{
    if (peticion.metodo == "GET")
        return red.get(solicitud);
    if (peticion.cuerpo.isEmpty()) {
        // Without a body to upload Qt reports when the request went out (requestSent); with
        // an empty one it reports nothing at all.
        QNetworkRequest sinCuerpo = solicitud;
        sinCuerpo.setRawHeader("Content-Length", "0");
        return red.sendCustomRequest(sinCuerpo, peticion.metodo);
    }
    return red.sendCustomRequest(solicitud, peticion.metodo, peticion.cuerpo);
}

// Appends at most one slice of what has arrived: first touches of fresh memory are what a
// large copy costs, and a slice of them stays well under a frame.
void tomarTrozo(QNetworkReply &reply, QByteArray &leido)
{
    constexpr qint64 rebanada = 1024 * 1024;
    const qint64 cuanto = std::min(reply.bytesAvailable(), rebanada);
    const qsizetype antes = leido.size();
    leido.resize(antes + qsizetype(cuanto));
    const qint64 copiados = reply.read(leido.data() + antes, cuanto);
    leido.resize(antes + qsizetype(std::max<qint64>(0, copiados)));
}

bool esMetodoSeguro(const QByteArray &metodo)
{
    return metodo == "GET" || metodo == "HEAD" || metodo == "OPTIONS";
}

bool esErrorDeRed(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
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

QCoro::Task<RespuestaHttp> enviarUnaVez(QNetworkAccessManager &red, PeticionHttp peticion,
                                        TiemposEspera tiempos)
{
    bool porPlazoTotal = false;
    auto falla = [&peticion, &porPlazoTotal](TipoFallaHttp tipo, const QString &mensaje) {
        ErrorHttp error;
        error.quizaLlego = tipo != TipoFallaHttp::errorConexion &&
                           tipo != TipoFallaHttp::tiempoConexion &&
                           tipo != TipoFallaHttp::certificadoInvalido;
        error.porPlazoTotal = porPlazoTotal;
        error.metodo = QString::fromLatin1(peticion.metodo);
        error.ruta = peticion.ruta;
        error.tipo = tipo;
        error.mensajeCliente = mensaje;
        return error;
    };
    if (peticion.cancelacion && peticion.cancelacion->cancelada())
        throw falla(TipoFallaHttp::cancelado, u"Operation canceled"_s);
    if (!esMetodoSeguro(peticion.metodo)) {
        RespuestaHttp respuesta = co_await enviarSinReenvio(std::move(peticion), tiempos);
        co_return respuesta;
    }

    QNetworkRequest solicitud(peticion.url);
    solicitud.setRawHeader("User-Agent", agenteUsuario());
    for (const auto &[nombre, valor] : peticion.encabezados)
        solicitud.setRawHeader(nombre, valor);
    std::unique_ptr<QNetworkReply, BorrarDespues> respuesta(lanzar(red, solicitud, peticion));
    QNetworkReply *reply = respuesta.get();

    // Who aborted the reply, when we did: Qt reports every abort as OperationCanceledError.
    std::optional<TipoFallaHttp> motivoAborto;
    bool conectada = false;
    bool enviada = false;
    bool erroresCertificado = false;
    QTimer tConexion, tEnvio, tRecepcion, tTotal, tToma;
    for (QTimer *t : {&tConexion, &tEnvio, &tRecepcion, &tTotal, &tToma})
        t->setSingleShot(true);
    // The next slice of a large answer waits for a timer, not a posted call: posted calls run
    // back to back in one pass, so other timers and input would wait for the whole answer.
    tToma.setInterval(0);
    QByteArray leido;
    // Receiver of every connection below; declared last, so it goes first and cuts them all
    // before the flags and timers they touch.
    QObject contexto;

    auto abortarPor = [&](TipoFallaHttp motivo) {
        if (motivoAborto || reply->isFinished())
            return;
        motivoAborto = motivo;
        reply->abort();
    };
    auto alConectar = [&] {
        if (conectada)
            return;
        conectada = true;
        tConexion.stop();
        if (tiempos.envio)
            tEnvio.start(*tiempos.envio);
        else if (tiempos.recepcion)
            tRecepcion.start(*tiempos.recepcion);
    };
    auto alEnviar = [&] {
        alConectar();
        if (enviada)
            return;
        enviada = true;
        tEnvio.stop();
        if (tiempos.recepcion)
            tRecepcion.start(*tiempos.recepcion);
    };
    auto alRecibir = [&] {
        alEnviar();
        if (tiempos.recepcion)
            tRecepcion.start(*tiempos.recepcion); // silence is measured from the last data
    };

    QObject::connect(&tConexion, &QTimer::timeout, &contexto,
                     [&] { abortarPor(TipoFallaHttp::tiempoConexion); });
    QObject::connect(&tEnvio, &QTimer::timeout, &contexto,
                     [&] { abortarPor(TipoFallaHttp::tiempoEnvio); });
    QObject::connect(&tRecepcion, &QTimer::timeout, &contexto,
                     [&] { abortarPor(TipoFallaHttp::tiempoRecepcion); });
    // A server that trickles a byte now and then never leaves a silence to time out.
    QObject::connect(&tTotal, &QTimer::timeout, &contexto, [&] {
        porPlazoTotal = true;
        abortarPor(!conectada ? TipoFallaHttp::tiempoConexion
                   : !enviada ? TipoFallaHttp::tiempoEnvio
                              : TipoFallaHttp::tiempoRecepcion);
    });
    const qint64 limite = peticion.limiteCuerpo;
    const auto vigilarTamano = [&](qint64 recibidos, qint64 total) {
        if (recibidos > limite || total > limite)
            abortarPor(TipoFallaHttp::cuerpoExcesivo);
    };
    if (peticion.cancelacion)
        QObject::connect(peticion.cancelacion.get(), &Cancelacion::canceladaSenal, &contexto,
                         [&] { abortarPor(TipoFallaHttp::cancelado); });
    QObject::connect(reply, &QNetworkReply::encrypted, &contexto, alConectar);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &contexto,
                     [&](qint64 enviados, qint64 total) {
                         if (enviados <= 0)
                             return;
                         alConectar();
                         if (total > 0 && enviados >= total)
                             alEnviar();
                         else if (!enviada && !tiempos.envio && tiempos.recepcion)
                             tRecepcion.start(*tiempos.recepcion);
                     });
    // Emitted once something went out: the whole request when there is no body, else only
    // the start of the upload, whose end shows in uploadProgress.
    const bool hayCuerpo = !peticion.cuerpo.isEmpty();
    QObject::connect(reply, &QNetworkReply::requestSent, &contexto, [&, hayCuerpo] {
        if (hayCuerpo)
            alConectar();
        else
            alEnviar();
    });
    // Qt also emits some of these while it winds up a failed reply: only real answer data counts.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &contexto, [&] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            alRecibir();
        vigilarTamano(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // The answer is taken as it arrives, a slice at a time with the event loop turning between
    // slices: copying a large one out in one piece would stall the interface meanwhile.
    QObject::connect(&tToma, &QTimer::timeout, &contexto, [&] {
        if (reply->bytesAvailable() <= 0 || motivoAborto)
            return;
        if (leido.size() + reply->bytesAvailable() > limite) {
            abortarPor(TipoFallaHttp::cuerpoExcesivo);
            return;
        }
        if (leido.isEmpty()) {
            const qint64 anunciado = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (anunciado > 0 && anunciado <= limite)
                leido.reserve(qsizetype(anunciado));
        }
        tomarTrozo(*reply, leido);
        if (reply->bytesAvailable() > 0)
            tToma.start();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &contexto, [&] {
        alRecibir();
        // Data comes in many posted events handled in one pass; copying in each would add up.
        if (!tToma.isActive())
            tToma.start();
    });
    // Only the last answer of a redirection is the reply's.
    QObject::connect(reply, &QNetworkReply::redirected, &contexto, [&] { leido.clear(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &contexto,
                     [&](qint64 recibidos, qint64 total) {
                         if (recibidos > 0)
                             alRecibir();
                         vigilarTamano(recibidos, total);
                     });
    QObject::connect(reply, &QNetworkReply::sslErrors, &contexto,
                     [&](const QList<QSslError> &errores) {
                         if (!errores.isEmpty())
                             erroresCertificado = true;
                     });
    if (tiempos.conexion)
        tConexion.start(*tiempos.conexion);
    if (tiempos.total)
        tTotal.start(*tiempos.total);
    if (peticion.cancelacion && peticion.cancelacion->cancelada())
        abortarPor(TipoFallaHttp::cancelado);

    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);

    const QVariant atributoStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError) {
        const TipoFallaHttp motivo = motivoAborto.value_or(TipoFallaHttp::cancelado);
        ErrorHttp e = falla(motivo, motivo == TipoFallaHttp::cuerpoExcesivo
                                        ? u"Answer body above %1 bytes"_s.arg(limite)
                                        : reply->errorString());
        throw e;
    }
    if (atributoStatus.isValid() && atributoStatus.toInt() > 0) {
        const int status = atributoStatus.toInt();
        const bool exito = status >= 200 && status <= 299;
        // An answer may arrive whole before any progress is reported.
        if (leido.size() + reply->bytesAvailable() > limite)
            throw falla(TipoFallaHttp::cuerpoExcesivo, u"Answer body above %1 bytes"_s.arg(limite));
        while (reply->bytesAvailable() > 0) {
            tomarTrozo(*reply, leido);
            if (reply->bytesAvailable() > 0) {
                auto turno = esperarSalvoCancelacion(std::chrono::milliseconds(0), nullptr);
                co_await std::move(turno);
            }
        }
        if (exito && error == QNetworkReply::NoError)
            co_return RespuestaHttp{status, std::move(leido)};
        if (!exito) {
            ErrorHttp e = falla(TipoFallaHttp::respuestaError, reply->errorString());
            e.statusCode = status;
            e.cuerpoRespuesta = std::move(leido);
            throw e;
        }
        // A success whose body broke off on the way.
        throw falla(TipoFallaHttp::desconocido, reply->errorString());
    }
    TipoFallaHttp tipo = TipoFallaHttp::desconocido;
    if (error == QNetworkReply::SslHandshakeFailedError && erroresCertificado)
        tipo = TipoFallaHttp::certificadoInvalido;
    else if (error == QNetworkReply::TimeoutError || error == QNetworkReply::ProxyTimeoutError)
        tipo = conectada ? TipoFallaHttp::tiempoRecepcion : TipoFallaHttp::tiempoConexion;
    else if (esErrorDeRed(error) && error != QNetworkReply::SslHandshakeFailedError && !enviada)
        tipo = TipoFallaHttp::errorConexion; // the request never reached the server
    throw falla(tipo, reply->errorString());
}

} // namespace tvx

#include "transporte_http.moc"
