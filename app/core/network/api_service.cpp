#include "core/network/api_service.h"

#include "core/network/auth_session.h"
#include "core/network/connection_status.h"
#include "core/network/transporte_http.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/utils/actividad.h"
#include "core/utils/json.h"
#include "core/utils/reportar_excepcion.h"

#include <algorithm>

#include <qcoro/qcorosignal.h>

#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tvx {

struct ApiClient::Solicitud
{
    QByteArray metodo;
    QString ruta;
    std::optional<Json> cuerpo;
    std::optional<QList<ParteMultipart>> partes;
    OpcionesSolicitud opciones;
    // Taken when the request is made: its retries and re-sends go to the same server.
    QUrl base = ApiService::urlBase();
};

Json decodificarCuerpo(const QByteArray &cuerpo)
{
    if (cuerpo.trimmed().isEmpty())
        return nullptr;
    Json valor = Json::parse(cuerpo.constBegin(), cuerpo.constEnd(), nullptr, false);
    if (valor.is_discarded())
        return Json(cuerpo.toStdString());
    return valor;
}

namespace {

struct Configuracion
{
    std::optional<QUrl> urlBase;
    std::function<void()> accionSesionExpirada;
    QString motivoCierre;
    int retenciones = 0;
    std::optional<QString> cierrePendiente; // its reason, while a hold keeps it waiting
    std::chrono::milliseconds conexion = 10s;
    std::chrono::milliseconds recepcion = 10s;
    std::chrono::milliseconds total = 60s;
};

Configuracion &configuracion()
{
    static Configuracion config;
    return config;
}

// How a renewal ended. Only a refusal ends the sign-in; a renewal that failed for any other
// reason (no answer, a server fault, a store that cannot be read) leaves it for the next try.
enum class Renovacion { hecha, rechazada, fallida };

struct ResultadoRenovacion
{
    Renovacion estado = Renovacion::fallida;
    std::optional<ErrorHttp> falla;    // the renewal's own failure, when it had an answer or none
    std::optional<QString> textoFalla; // what the person reads when the cause was not the network
};

// The renewal that is running; every request that meets a 401 meanwhile waits for it.
class RefrescoEnCurso : public QObject
{
    Q_OBJECT
public:
    void terminar(ResultadoRenovacion final)
    {
        resultado = std::move(final);
        emit listo();
    }
    ResultadoRenovacion resultado;
signals:
    void listo();
};

std::shared_ptr<RefrescoEnCurso> &refrescoEnCurso()
{
    static std::shared_ptr<RefrescoEnCurso> enCurso;
    return enCurso;
}

// Requests made before anyone is signed in, and the renewal itself: a 401 there is the answer.
bool renovacionExenta(const QString &ruta)
{
    for (const QString &exenta : {u"/auth/login"_s, u"/auth/registro"_s, u"/auth/verificar-2fa"_s,
                                  u"/dispositivos/pin-login"_s, u"/auth/refrescar-token"_s}) {
        if (ruta.contains(exenta))
            return true;
    }
    return ruta.contains(u"/dispositivos/"_s) && ruta.endsWith(u"/usuarios"_s);
}

bool esFallaDeConexion(TipoFallaHttp tipo)
{
    return tipo == TipoFallaHttp::tiempoConexion || tipo == TipoFallaHttp::tiempoEnvio ||
           tipo == TipoFallaHttp::tiempoRecepcion || tipo == TipoFallaHttp::errorConexion;
}

// The server's word that the refresh token is no good, as opposed to a renewal that failed.
bool esRechazoDeRenovacion(const ErrorHttp &error)
{
    return error.tipo == TipoFallaHttp::respuestaError && error.statusCode &&
           (*error.statusCode == 400 || *error.statusCode == 401 || *error.statusCode == 403);
}

QList<QPair<QByteArray, QByteArray>> encabezadosJson()
{
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
}

void ponerEncabezado(QList<QPair<QByteArray, QByteArray>> &encabezados, const QByteArray &nombre,
                     const QByteArray &valor)
{
    for (auto &[existente, actual] : encabezados) {
        if (existente.compare(nombre, Qt::CaseInsensitive) == 0) {
            actual = valor;
            return;
        }
    }
    encabezados.append({nombre, valor});
}

ResultadoRenovacion fallaLocalDeRenovacion()
{
    reportarExcepcionActual();
    return {Renovacion::fallida, std::nullopt, textoAlmacenSinLectura()};
}

// A fresh client for this one request, without the bearer token or retries; it has the shared
// client's connect and receive time-outs, so a renewal that hangs cannot hold every request
// that waits for it.
QCoro::Task<ResultadoRenovacion> renovarTokens()
{
    std::optional<QString> refreshToken;
    try {
        refreshToken = co_await AuthSession().leerRefreshToken();
    } catch (...) {
        co_return fallaLocalDeRenovacion();
    }
    if (!refreshToken || refreshToken->isEmpty())
        co_return ResultadoRenovacion{Renovacion::rechazada, std::nullopt, std::nullopt};

    std::optional<RespuestaHttp> respuesta;
    try {
        PeticionHttp peticion;
        peticion.metodo = "POST";
        peticion.ruta = u"/auth/refrescar-token"_s;
        peticion.url = construirUrl(ApiService::urlBase(), peticion.ruta);
        peticion.encabezados = encabezadosJson();
        Json cuerpo = Json::object();
        cuerpo["refresh_token"] = aStd(*refreshToken);
        peticion.cuerpo = serializarJson(cuerpo);
        const TiemposEspera tiempos{ApiService::tiempoConexionPorDefecto(), std::nullopt,
                                    ApiService::tiempoRecepcionPorDefecto(),
                                    ApiService::plazoTotalPorDefecto()};
        respuesta = co_await enviarUnaVez(std::move(peticion), tiempos);
    } catch (const ErrorHttp &error) {
        co_return ResultadoRenovacion{esRechazoDeRenovacion(error) ? Renovacion::rechazada
                                                                   : Renovacion::fallida,
                                      error, std::nullopt};
    }

    const Json valor = decodificarCuerpo(respuesta->cuerpo);
    const auto texto = [&valor](const char *clave) -> std::optional<QString> {
        if (!valor.is_object())
            return std::nullopt;
        const auto it = valor.find(clave);
        return it == valor.end() ? std::nullopt : formaTexto(*it);
    };
    const std::optional<QString> acceso = texto("access_token");
    const std::optional<QString> refresco = texto("refresh_token");
    if (!acceso || !refresco || acceso->isEmpty() || refresco->isEmpty()) {
        // Not a refusal: the server's fault, to be told to whoever keeps it.
        reportarExcepcion(std::make_exception_ptr(
            std::runtime_error("la renovación de la sesión respondió sin tokens")));
        co_return ResultadoRenovacion{Renovacion::fallida, std::nullopt, std::nullopt};
    }
    try {
        co_await AuthSession().actualizarTokens(*refresco, *acceso);
    } catch (...) {
        co_return fallaLocalDeRenovacion();
    }
    co_return ResultadoRenovacion{Renovacion::hecha, std::nullopt, std::nullopt};
}

QCoro::Task<ResultadoRenovacion> refrescarUnaVez()
{
    if (std::shared_ptr<RefrescoEnCurso> enCurso = refrescoEnCurso()) {
        co_await qCoro(enCurso.get(), &RefrescoEnCurso::listo);
        co_return enCurso->resultado;
    }
    auto nuevo = std::make_shared<RefrescoEnCurso>();
    refrescoEnCurso() = nuevo;
    ResultadoRenovacion resultado = co_await renovarTokens();
    refrescoEnCurso().reset();
    nuevo->terminar(resultado);
    co_return resultado;
}

// The request that met a 401 fails as one that never got through: the server refused it, so
// nothing it asked for was done, and the session stays for when the renewal can be reached.
ErrorHttp fallaSinRenovar(ErrorHttp falla, const ResultadoRenovacion &renovacion)
{
    falla.tipo = TipoFallaHttp::errorConexion;
    falla.statusCode.reset();
    falla.cuerpoRespuesta.clear();
    falla.quizaLlego = false; // its answer was the refusal
    falla.mensajeCliente = u"No se pudo renovar la sesión"_s;
    if (renovacion.falla)
        falla.mensajeCliente += u": "_s + renovacion.falla->mensajeCliente;
    // The person reads what happened to the renewal: a server fault is not a lost connection,
    // nor is a renewal that took too long.
    const bool propia =
        renovacion.falla && (renovacion.falla->tipo == TipoFallaHttp::respuestaError ||
                             renovacion.falla->tipo == TipoFallaHttp::tiempoConexion ||
                             renovacion.falla->tipo == TipoFallaHttp::tiempoEnvio ||
                             renovacion.falla->tipo == TipoFallaHttp::tiempoRecepcion);
    falla.causa = propia ? traducirFalla(*renovacion.falla) : traducirFalla(falla);
    if (renovacion.textoFalla)
        falla.causa->mensaje = *renovacion.textoFalla;
    return falla;
}

// Why the sign-in ended, in the person's words: the line, then the server's own reason when it
// gave one.
QString motivoDeCierre(const std::optional<ErrorHttp> &rechazo)
{
    QString motivo = textoSesionTerminada();
    if (rechazo)
        if (const std::optional<QString> delServidor = textoDelServidor(rechazo->cuerpoRespuesta))
            motivo += u' ' + *delServidor;
    return motivo;
}

void cerrarSesion(const QString &motivo)
{
    if (configuracion().retenciones > 0) {
        configuracion().cierrePendiente = motivo;
        return;
    }
    configuracion().motivoCierre = motivo;
    if (const std::function<void()> accion = configuracion().accionSesionExpirada)
        accion();
}

} // namespace

RetencionCierreSesion::RetencionCierreSesion()
{
    ++configuracion().retenciones;
}

RetencionCierreSesion::~RetencionCierreSesion()
{
    if (--configuracion().retenciones > 0)
        return;
    if (const std::optional<QString> motivo = std::exchange(configuracion().cierrePendiente, {}))
        cerrarSesion(*motivo);
}

void Cancelacion::cancelar()
{
    if (_cancelada)
        return;
    _cancelada = true;
    emit canceladaSenal();
}

QCoro::Task<Json> ApiClient::_json(std::shared_ptr<const Solicitud> solicitud)
{
    const QByteArray cuerpo = co_await _intento(std::move(solicitud), 0, false);
    co_return decodificarCuerpo(cuerpo);
}

QCoro::Task<Json> ApiClient::get(const QString &ruta, OpcionesSolicitud opciones)
{
    return _json(std::make_shared<Solicitud>(
        Solicitud{"GET", ruta, std::nullopt, std::nullopt, std::move(opciones)}));
}

QCoro::Task<QByteArray> ApiClient::getCuerpo(const QString &ruta, OpcionesSolicitud opciones)
{
    return _intento(std::make_shared<Solicitud>(
                        Solicitud{"GET", ruta, std::nullopt, std::nullopt, std::move(opciones)}),
                    0, false);
}

QCoro::Task<Json> ApiClient::post(const QString &ruta)
{
    return post(ruta, std::nullopt);
}

QCoro::Task<Json> ApiClient::put(const QString &ruta)
{
    return put(ruta, std::nullopt);
}

QCoro::Task<Json> ApiClient::patch(const QString &ruta)
{
    return patch(ruta, std::nullopt);
}

QCoro::Task<Json> ApiClient::del(const QString &ruta)
{
    return del(ruta, std::nullopt);
}

QCoro::Task<Json> ApiClient::post(const QString &ruta, std::optional<Json> cuerpo,
                                  OpcionesSolicitud opciones)
{
    return _json(std::make_shared<Solicitud>(
        Solicitud{"POST", ruta, std::move(cuerpo), std::nullopt, std::move(opciones)}));
}

QCoro::Task<Json> ApiClient::put(const QString &ruta, std::optional<Json> cuerpo,
                                 OpcionesSolicitud opciones)
{
    return _json(std::make_shared<Solicitud>(
        Solicitud{"PUT", ruta, std::move(cuerpo), std::nullopt, std::move(opciones)}));
}

QCoro::Task<Json> ApiClient::patch(const QString &ruta, std::optional<Json> cuerpo,
                                   OpcionesSolicitud opciones)
{
    return _json(std::make_shared<Solicitud>(
        Solicitud{"PATCH", ruta, std::move(cuerpo), std::nullopt, std::move(opciones)}));
}

QCoro::Task<Json> ApiClient::del(const QString &ruta, std::optional<Json> cuerpo,
                                 OpcionesSolicitud opciones)
{
    return _json(std::make_shared<Solicitud>(
        Solicitud{"DELETE", ruta, std::move(cuerpo), std::nullopt, std::move(opciones)}));
}

QCoro::Task<Json> ApiClient::postMultipart(const QString &ruta, QList<ParteMultipart> partes,
                                           OpcionesSolicitud opciones)
{
    return _json(std::make_shared<Solicitud>(
        Solicitud{"POST", ruta, std::nullopt, std::move(partes), std::move(opciones)}));
}

namespace {

quint64 &escriturasEnviadasAhora()
{
    static quint64 cuantas = 0;
    return cuantas;
}

bool pedidoCancelado(const OpcionesSolicitud &opciones)
{
    return opciones.cancelacion && opciones.cancelacion->cancelada();
}

void comoCancelada(ErrorHttp &falla)
{
    falla.tipo = TipoFallaHttp::cancelado;
    falla.statusCode.reset();
    falla.cuerpoRespuesta.clear();
    falla.mensajeCliente = u"Operation canceled"_s;
}

// The request as it leaves: the JSON headers, the bearer token when one is stored, the caller's
// own headers over them, and the body. `entregado` turns true once a reader took any of a 2xx
// body.
QCoro::Task<PeticionHttp> armarPeticion(std::shared_ptr<const ApiClient::Solicitud> solicitud,
                                        std::shared_ptr<bool> entregado)
{
    const OpcionesSolicitud &opciones = solicitud->opciones;
    PeticionHttp peticion;
    peticion.metodo = solicitud->metodo;
    peticion.ruta = solicitud->ruta;
    peticion.url = construirUrl(solicitud->base, solicitud->ruta, opciones.consulta);
    peticion.encabezados = encabezadosJson();
    if (solicitud->partes)
        peticion.encabezados.removeFirst(); // the multipart body names its own type
    std::optional<QString> token;
    try {
        token = co_await AuthSession().leerToken();
    } catch (const ErrorAlmacenSecretos &) {
        // Sent without it: should the server want it, the renewal meets the store and says so.
        token.reset();
    }
    if (token && !token->isEmpty())
        ponerEncabezado(peticion.encabezados, "Authorization", "Bearer " + token->toUtf8());
    for (const auto &[nombre, valor] : opciones.encabezados)
        ponerEncabezado(peticion.encabezados, nombre, valor);
    if (solicitud->cuerpo)
        peticion.cuerpo = serializarJson(*solicitud->cuerpo);
    peticion.partes = solicitud->partes;
    peticion.cancelacion = opciones.cancelacion;
    peticion.limiteCuerpo = opciones.limiteRespuesta;
    if (opciones.sumidero)
        peticion.sumidero = [entregado, sumidero = opciones.sumidero](QByteArrayView datos) {
            *entregado = true;
            return sumidero(datos);
        };
    co_return peticion;
}

// The phases' time-outs, the caller's or the shared ones, and what is left of the deadline.
TiemposEspera tiemposDe(const OpcionesSolicitud &opciones, const QDeadlineTimer &plazo)
{
    return {opciones.tiempoConexion.value_or(configuracion().conexion), opciones.tiempoEnvio,
            opciones.tiempoRecepcion.value_or(configuracion().recepcion),
            std::chrono::ceil<std::chrono::milliseconds>(
                std::max(plazo.remainingTimeAsDuration(), 1ns))};
}

// The one send of this attempt. A 2xx is done; a write's answer too large to keep is read by
// the write sites as an unreadable 2xx.
QCoro::Task<QByteArray> enviarYLeer(PeticionHttp peticion, TiemposEspera tiempos)
{
    if (peticion.metodo != "GET")
        ++escriturasEnviadasAhora();
    const RespuestaHttp respuesta = co_await enviarUnaVez(std::move(peticion), tiempos);
    connectionStatus().marcarConectado();
    if (respuesta.cuerpoDescartado)
        throw ErrorDecodificacion(u"respuesta"_s, u"más grande de lo que se lee"_s);
    co_return respuesta.cuerpo;
}

// A 401 that the silent renewal may answer: not on the sign-in's own requests.
bool pideRenovacion(const ErrorHttp &falla, const QString &ruta)
{
    return falla.tipo == TipoFallaHttp::respuestaError && falla.statusCode == 401 &&
           !renovacionExenta(ruta);
}

// A GET may be sent again after a connection failure; any other method only when it surely
// never left. Never one the deadline cut, nor one whose answer a reader began to take.
bool reintentable(const ErrorHttp &falla, const QByteArray &metodo, bool entregado)
{
    const bool nuncaSalio = !falla.quizaLlego && (falla.tipo == TipoFallaHttp::errorConexion ||
                                                  falla.tipo == TipoFallaHttp::tiempoConexion);
    return !falla.porPlazoTotal && !entregado &&
           (metodo == "GET" ? esFallaDeConexion(falla.tipo) : nuncaSalio);
}

// What the caller hears: the first attempt's failure, translated; a request the caller gave up
// on meanwhile is cancelled.
ErrorHttp fallaDelPedido(ErrorHttp falla, const OpcionesSolicitud &opciones)
{
    if (esFallaDeConexion(falla.tipo))
        connectionStatus().marcarDesconectado();
    if (pedidoCancelado(opciones))
        comoCancelada(falla);
    falla.causa = traducirFalla(falla);
    return falla;
}

// The sign-in cannot be renewed: back to the e-mail sign-in, pairing kept. A store that keeps
// the tokens reports it; the sign-in ends all the same. The request fails as the 401 it got.
QCoro::Task<ErrorHttp> terminarSesion(ErrorHttp falla, std::optional<ErrorHttp> rechazo)
{
    co_await AuthSession().borrar();
    cerrarSesion(motivoDeCierre(rechazo));
    falla.causa.reset();
    falla.sesionTerminada = true;
    co_return falla;
}

} // namespace

QCoro::Task<QByteArray> ApiClient::_intento(std::shared_ptr<const Solicitud> solicitud,
                                            int intentos, bool sinRenovar, QDeadlineTimer plazo)
{
    const actividad::EnCurso enCurso;
    // Bytes a reader has taken cannot be taken back: such a request is not sent again.
    auto entregado = std::make_shared<bool>(false);
    PeticionHttp peticion = co_await armarPeticion(solicitud, entregado);
    // The overall deadline runs from the first attempt and covers the retries.
    if (plazo.isForever())
        plazo.setRemainingTime(solicitud->opciones.tiempoTotal.value_or(configuracion().total));
    const TiemposEspera tiempos = tiemposDe(solicitud->opciones, plazo);

    std::optional<ErrorHttp> falla;
    try {
        co_return co_await enviarYLeer(std::move(peticion), tiempos);
    } catch (const ErrorHttp &error) {
        falla = error;
    }
    if (!sinRenovar && pideRenovacion(*falla, solicitud->ruta))
        co_return co_await _renovarYReenviar(solicitud, intentos, plazo, std::move(*falla));
    co_return co_await _reintentarOFallar(solicitud, intentos, sinRenovar, plazo, *entregado,
                                          std::move(*falla));
}

QCoro::Task<QByteArray> ApiClient::_renovarYReenviar(std::shared_ptr<const Solicitud> solicitud,
                                                     int intentos, QDeadlineTimer plazo,
                                                     ErrorHttp falla)
{
    const ResultadoRenovacion renovacion = co_await refrescarUnaVez();
    if (renovacion.estado == Renovacion::fallida) {
        if (renovacion.falla && esFallaDeConexion(renovacion.falla->tipo))
            connectionStatus().marcarDesconectado();
        throw fallaSinRenovar(falla, renovacion);
    }
    if (renovacion.estado == Renovacion::hecha) {
        std::optional<QByteArray> respuesta;
        std::exception_ptr fallaReenvio;
        bool reenvioSinSesion = false;
        try {
            respuesta = co_await _intento(solicitud, intentos, true, plazo);
        } catch (const ErrorHttp &error) {
            fallaReenvio = std::current_exception();
            reenvioSinSesion =
                error.tipo == TipoFallaHttp::respuestaError && error.statusCode == 401;
        } catch (...) {
            fallaReenvio = std::current_exception();
        }
        if (respuesta) {
            connectionStatus().marcarConectado();
            co_return std::move(*respuesta);
        }
        if (pedidoCancelado(solicitud->opciones)) {
            // The caller gave up meanwhile: that ends the request, not the sign-in.
            comoCancelada(falla);
            falla.causa = traducirFalla(falla);
            throw falla;
        }
        // The sign-in was renewed: a re-sent request that fails for its own reasons (a 500, a
        // refusal, no answer) is that failure, not an expired sign-in.
        if (!reenvioSinSesion && fallaReenvio)
            std::rethrow_exception(fallaReenvio);
    }
    std::optional<ErrorHttp> rechazo;
    if (renovacion.estado == Renovacion::rechazada)
        rechazo = renovacion.falla;
    const ErrorHttp terminada = co_await terminarSesion(std::move(falla), std::move(rechazo));
    throw terminada;
}

QCoro::Task<QByteArray> ApiClient::_reintentarOFallar(std::shared_ptr<const Solicitud> solicitud,
                                                      int intentos, bool sinRenovar,
                                                      QDeadlineTimer plazo, bool entregado,
                                                      ErrorHttp falla)
{
    const OpcionesSolicitud &opciones = solicitud->opciones;
    const std::chrono::milliseconds pausa = intentos == 0 ? 500ms : 1500ms;
    if (reintentable(falla, solicitud->metodo, entregado) && intentos < 2 &&
        plazo.remainingTimeAsDuration() > pausa) {
        if (co_await esperarSalvoCancelacion(pausa, opciones.cancelacion)) {
            std::optional<QByteArray> respuesta;
            try {
                respuesta = co_await _intento(solicitud, intentos + 1, sinRenovar, plazo);
            } catch (const ErrorHttp &) {
                respuesta.reset(); // the caller hears of the first attempt's failure
            }
            if (respuesta) {
                connectionStatus().marcarConectado();
                co_return std::move(*respuesta);
            }
        }
    }
    throw fallaDelPedido(std::move(falla), opciones);
}

QString segmento(const QString &valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

QString segmento(qint64 valor)
{
    return QString::number(valor);
}

ApiClient &ApiService::client()
{
    static ApiClient *cliente = new ApiClient; // lives until the process ends
    return *cliente;
}

QUrl ApiService::urlBase()
{
    if (configuracion().urlBase)
        return *configuracion().urlBase;
    return QUrl(QStringLiteral(TOVARAL_API_BASE_URL));
}

void ApiService::establecerUrlBaseParaPruebas(const QUrl &url)
{
    configuracion().urlBase = url;
}

void ApiService::establecerAccionSesionExpirada(std::function<void()> accion)
{
    configuracion().accionSesionExpirada = std::move(accion);
}

QString ApiService::motivoSesionExpirada()
{
    return configuracion().motivoCierre;
}

std::chrono::milliseconds ApiService::tiempoConexionPorDefecto()
{
    return configuracion().conexion;
}

std::chrono::milliseconds ApiService::tiempoRecepcionPorDefecto()
{
    return configuracion().recepcion;
}

quint64 ApiService::escriturasEnviadas()
{
    return escriturasEnviadasAhora();
}

std::chrono::milliseconds ApiService::plazoTotalPorDefecto()
{
    return configuracion().total;
}

void ApiService::establecerPlazoTotalParaPruebas(std::chrono::milliseconds plazo)
{
    configuracion().total = plazo;
}

void ApiService::establecerTiemposPorDefectoParaPruebas(std::chrono::milliseconds conexion,
                                                        std::chrono::milliseconds recepcion)
{
    configuracion().conexion = conexion;
    configuracion().recepcion = recepcion;
}

} // namespace tvx

#include "api_service.moc"
