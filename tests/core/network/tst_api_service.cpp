/*
 * Drives the HTTP client against a scripted fake server: headers, error translation, retries,
 * time-outs, cancellation, token renewal and upload bodies. A test starts a ServidorFalso, builds
 * an EntornoAislado on its address, in that order, scripts answers by method and path, and runs
 * requests through ejecutar; one test goes below the client, to enviarUnaVez. The checks then look
 * at both ends: what the caller got and what the server recorded. A failure is examined as the raw
 * ErrorHttp and as the NetworkException a page would show. Renewal tests store a session with
 * guardarSesion and script /auth/refrescar-token.
 */
#include "core/models/sesion_activa.h"
#include "core/network/api_service.h"
#include "core/network/auth_session.h"
#include "core/network/connection_status.h"
#include "core/network/dispositivo_session.h"
#include "core/network/resultado_escritura.h"
#include "core/network/transporte_http.h"
#include "core/network/user_session.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Outcome of one finished request. ejecutar fills exactly one side: valor on success, error on
// failure. An empty valor is not the same as a JSON null: a 204 gives a valor that holds null.
struct Resultado
{
    std::optional<Json> valor;
    std::exception_ptr error;

    // Recovers the typed error by rethrowing it. Call it only on a failed result, since rethrowing
    // a null exception_ptr is undefined; an exception of another type stops the whole run through
    // qFatal.
    const ErrorHttp &falla() const
    {
        try {
            std::rethrow_exception(error);
        } catch (const ErrorHttp &e) {
            return e;
        } catch (...) {
        }
        qFatal("la falla no es un ErrorHttp");
    }
};

// Waits for the task and turns a throw into a value, so that a test can check the failure with
// ordinary macros instead of a try block around each request.
Resultado ejecutar(QCoro::Task<Json> tarea)
{
    try {
        return {esperar(std::move(tarea)), nullptr};
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

} // namespace

// QTest::addColumn accepts only types declared to Qt's meta-type system, and the data tables below
// have columns of this type.
Q_DECLARE_METATYPE(TipoErrorRed)

class TstApiService : public QObject
{
    Q_OBJECT
private slots:
    void enviaEncabezadosTokenYConsultaCodificada();
    void sinTokenNoEnviaAutorizacion();
    void traduceRespuestasDeError_data();
    void traduceRespuestasDeError();
    void certificadoNoVerificado();
    void reintentaSoloLoQueEsSeguro_data();
    void reintentaSoloLoQueEsSeguro();
    void esperaMedioSegundoYLuegoSegundoYMedio();
    void tiempoDeRecepcionPorSolicitud();
    void tiempoDeEnvioPorSolicitud();
    void conexionCortadaTrasEnviar();
    void cancelar_data();
    void cancelar();
    void renuevaUnaSolaVezParaVariasSolicitudes();
    void rutasExentasDeRenovacion_data();
    void rutasExentasDeRenovacion();
    void sinRefreshTokenCierraLaSesion();
    void reenvioConOtro401NoRenuevaDeNuevo();
    void renovacionColgadaNoDetieneLasSolicitudes_data();
    void renovacionColgadaNoDetieneLasSolicitudes();
    void reenvioTrasRenovarFallaPorSuCuenta_data();
    void reenvioTrasRenovarFallaPorSuCuenta();
    void respuestaQueGoteaTienePlazo();
    void cuerpoDemasiadoGrande();
    void multipartSeReconstruyeAlReenviar();
    void ningunSecretoEnMensajes();
};

void TstApiService::enviaEncabezadosTokenYConsultaCodificada()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    // Written straight into the secret store, under the key the client reads: "tok-1" here must
    // come out as "Bearer tok-1" in the header.
    esperar(entorno.secretos().escribir(u"auth_token"_s, u"tok-1"_s));
    servidor.responder("*", Ruta::prefijo("/productos/"), Respuesta::json(Json{{"ok", 1}}));

    OpcionesSolicitud opciones;
    // The first value holds "&" and "=". Sent raw it would split into a second parameter, so the
    // server must read it back as one whole value.
    opciones.consulta = {{u"texto"_s, u"balata & filtro=1"_s}, {u"dias"_s, u"30"_s}};
    const Resultado get =
        ejecutar(ApiService::client().get(u"/productos/"_s + segmento(u"emp/1 ñ?"_s), opciones));
    QVERIFY(get.valor);
    QCOMPARE(*get.valor, (Json{{"ok", 1}}));
    const Solicitud &s = servidor.ultima();
    QCOMPARE(s.ruta, u"/productos/emp%2F1%20%C3%B1%3F"_s);
    QCOMPARE(s.valorConsulta(u"texto"_s), u"balata & filtro=1"_s);
    QCOMPARE(s.valorConsulta(u"dias"_s), u"30"_s);
    QCOMPARE(s.encabezado("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(s.encabezado("Accept"), QByteArray("application/json"));
    // Named so the list of sessions can tell this PC's one from a browser's.
    const QByteArray agente = s.encabezado("User-Agent");
    QVERIFY2(agente.startsWith("Tovaral/") && agente.endsWith(")"), agente.constData());
    QCOMPARE(agente, agenteUsuario());
#if defined(Q_OS_LINUX)
    QCOMPARE(SesionActiva::etiquetaDispositivo(QString::fromUtf8(agente)), u"Linux"_s);
#elif defined(Q_OS_WIN)
    QCOMPARE(SesionActiva::etiquetaDispositivo(QString::fromUtf8(agente)), u"Windows"_s);
#endif

    // "z" comes before "a" on purpose: the body is compared byte for byte, so the keys must keep
    // the order they were written in and ñ must travel as UTF-8, not as an escape.
    const Json cuerpo = {{"z", 1}, {"a", "ñandú"}};
    const Resultado post = ejecutar(ApiService::client().post(u"/productos/9"_s, cuerpo));
    QVERIFY(post.valor);
    QCOMPARE(servidor.ultima().metodo, QByteArray("POST"));
    QCOMPARE(servidor.ultima().encabezado("Content-Type"), QByteArray("application/json"));
    QCOMPARE(servidor.ultima().cuerpo, QByteArray(R"({"z":1,"a":"ñandú"})"));
}

void TstApiService::sinTokenNoEnviaAutorizacion()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    // Nothing is written to the store of this environment, so the header must be missing
    // altogether, not present with an empty token.
    EntornoAislado entorno(servidor.url());
    servidor.responder("GET", "/auth/me", Respuesta::vacia(204));
    const Resultado r = ejecutar(ApiService::client().get(u"/auth/me"_s));
    QVERIFY(r.valor);
    QVERIFY(r.valor->is_null()); // an empty answer
    QVERIFY(!servidor.ultima().tieneEncabezado("Authorization"));
}

void TstApiService::traduceRespuestasDeError_data()
{
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<TipoErrorRed>("tipo");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("desenlace");    // a DesenlaceEscritura
    QTest::addColumn<bool>("delServidor"); // the status is the server's word

    // The expected texts are spelled out here, so a change of wording in the client makes the rows
    // fail until both are changed together.
    const QString validacion =
        u"No se pudo completar la operación. Verifica los datos e intenta de nuevo."_s;
    const QString caido = u"El servidor no está disponible en este momento. Intenta más tarde."_s;
    const QString proveedor = u"Un proveedor externo rechazó la operación. Intenta de nuevo."_s;
    const QString proxy = u"El proxy de la red rechazó la solicitud; no se envió nada al servidor. "
                          u"Revisa la configuración de red del equipo."_s;
    const QString tarde = u"No sabemos si se guardó… El servidor tardó demasiado en responder y el "
                          u"cambio pudo haberse aplicado. Revisa la información actualizada antes "
                          u"de repetirlo."_s;
    const QString intermediario =
        u"No sabemos si se guardó… Un proxy de la red respondió con un error en lugar del servidor "
        u"y el cambio pudo haberse aplicado. Revisa la información actualizada antes de "
        u"repetirlo."_s;
    // An answer written by a gateway: an HTML page with no JSON detail. For a write, that is the
    // difference between a refusal by the server and an outcome nobody knows.
    const QByteArray pagina = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    const auto rechazada = DesenlaceEscritura::rechazada;
    const auto desconocida = DesenlaceEscritura::desconocida;
    const auto desconocido = TipoErrorRed::resultadoDesconocido;
    // Adds one row. The outcome is stored as an int to match its column. delServidor is true
    // unless given; with false, the row expects the translated exception to carry no status code.
    const auto fila = [](const char *nombre, const char *metodo, const char *ruta, int estado,
                         const QByteArray &cuerpo, TipoErrorRed tipo, const QString &mensaje,
                         DesenlaceEscritura desenlace, bool delServidor = true) {
        QTest::newRow(nombre) << QByteArray(metodo) << QString::fromUtf8(ruta) << estado << cuerpo
                              << tipo << mensaje << int(desenlace) << delServidor;
    };
    // The detail of a 500 is never shown: "Traceback interno" must give way to the general text.
    fila("500 con detail", "POST", "/ventas", 500, R"({"detail":"Traceback interno"})",
         TipoErrorRed::servidorCaido, caido, rechazada);
    // The server's own 503 says it did not take the request; one without its detail may be a
    // gateway's, which may have passed the write on before it gave up.
    fila("503 con detail", "POST", "/ventas", 503, R"({"detail":"En mantenimiento"})",
         TipoErrorRed::servidorCaido, caido, rechazada);
    fila("503 sin cuerpo", "POST", "/ventas", 503, "", desconocido, intermediario, desconocida);
    // The same empty 503 as above, but a read changes nothing on the server, so there is no
    // doubtful outcome to warn about.
    fila("503 sin cuerpo a una lectura", "GET", "/ventas", 503, "", TipoErrorRed::servidorCaido,
         caido, rechazada);
    fila("502 con detail", "POST", "/ventas", 502, R"({"detail":"El PAC rechazó el CFDI"})",
         TipoErrorRed::errorValidacion, u"El PAC rechazó el CFDI"_s, rechazada);
    // A blank detail has nothing to show, so the general text replaces it, yet its presence still
    // marks the answer as the server's own: the write is refused, not unknown. With no body at
    // all, the next row, it is unknown.
    fila("502 con detail en blanco", "POST", "/ventas", 502, R"({"detail":" "})",
         TipoErrorRed::errorValidacion, proveedor, rechazada);
    fila("502 sin cuerpo", "POST", "/ventas", 502, "", desconocido, intermediario, desconocida);
    fila("502 de la pasarela", "PATCH", "/ventas/1", 502, pagina, desconocido, intermediario,
         desconocida);
    fila("502 sin cuerpo a una lectura", "GET", "/ventas", 502, "", TipoErrorRed::errorValidacion,
         proveedor, rechazada);
    fila("504 sin cuerpo", "POST", "/ventas", 504, "", desconocido, tarde, desconocida);
    // Unlike 502 and 503, a 504 stays unknown even with a detail: whoever wrote it only says that
    // time ran out, not that the change was left undone.
    fila("504 con detail", "DELETE", "/ventas/1", 504, R"({"detail":"Tiempo agotado"})",
         desconocido, tarde, desconocida);
    fila("504 a una lectura", "GET", "/ventas", 504, "", TipoErrorRed::servidorCaido, caido,
         rechazada);
    // The sign-in keeps nothing: losing its answer is a plain failure.
    fila("504 al iniciar sesión", "POST", "/auth/login", 504, "", TipoErrorRed::servidorCaido,
         caido, rechazada);
    // A proxy's refusal: the request went no further, and the status is none of the server's.
    fila("407 del proxy", "POST", "/ventas", 407, "", TipoErrorRed::errorValidacion, proxy,
         rechazada, false);
    fila("407 a una lectura", "GET", "/ventas", 407, "<html>auth</html>",
         TipoErrorRed::errorValidacion, proxy, rechazada, false);
    fila("403 sin cuerpo", "POST", "/ventas", 403, "", TipoErrorRed::noAutorizado, proxy, rechazada,
         false);
    fila("403 de un filtro", "GET", "/ventas", 403, "<html>Acceso bloqueado</html>",
         TipoErrorRed::noAutorizado, proxy, rechazada, false);
    fila("403 con detail", "POST", "/ventas", 403, R"({"detail":"Solo administradores"})",
         TipoErrorRed::noAutorizado, u"Solo administradores"_s, rechazada);
    // An empty detail still counts as the server's answer, so the status 403 is kept and the
    // permission text is shown. Without any detail, as in the two rows before the last, the
    // refusal is taken for the proxy's.
    fila("403 con detail en blanco", "POST", "/ventas", 403, R"({"detail":""})",
         TipoErrorRed::noAutorizado, u"No tienes permiso para realizar esta acción."_s, rechazada);
    // Of a list of errors only the first msg is shown: "Campo requerido" appears and "otro" is
    // dropped.
    fila("422 lista", "POST", "/ventas", 422,
         R"({"detail":[{"loc":["body","total"],"msg":"Campo requerido"},{"msg":"otro"}]})",
         TipoErrorRed::errorValidacion, u"Campo requerido"_s, rechazada);
    // When the first entry has no msg there is nothing readable to show, and the general
    // validation text is used.
    fila("422 lista sin msg", "POST", "/ventas", 422, R"({"detail":[{"loc":[]}]})",
         TipoErrorRed::errorValidacion, validacion, rechazada);
    fila("422 detail en blanco", "POST", "/ventas", 422, R"({"detail":"   "})",
         TipoErrorRed::errorValidacion, validacion, rechazada);
    // A text of spaces alone counts as blank, as in the row above, but a real text is passed on as
    // it came, outer spaces included.
    fila("400 detail sin recortar", "POST", "/ventas", 400, R"({"detail":" Stock insuficiente "})",
         TipoErrorRed::errorValidacion, u" Stock insuficiente "_s, rechazada);
    fila("404 no JSON", "POST", "/ventas", 404, "<html>no</html>", TipoErrorRed::errorValidacion,
         validacion, rechazada);
    // At sign-in a 401 means wrong credentials, not an expired token, so it is shown as a refusal
    // with the server's own text and starts no renewal.
    fila("401 en el inicio de sesión", "POST", "/auth/login", 401,
         R"({"detail":"Credenciales inválidas"})", TipoErrorRed::errorValidacion,
         u"Credenciales inválidas"_s, rechazada);
}

// An error answer is never re-sent, leaves the connection status alone and reaches the caller
// with no technical detail. A write a gateway answered for the server is an unknown outcome;
// everything else is the answer's refusal.
void TstApiService::traduceRespuestasDeError()
{
    QFETCH(QByteArray, metodo);
    QFETCH(QString, ruta);
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(TipoErrorRed, tipo);
    QFETCH(QString, mensaje);
    QFETCH(int, desenlace);
    QFETCH(bool, delServidor);

    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    // With a refresh token stored a renewal would be possible, so the single request counted at
    // the end proves that none was tried.
    esperar(entorno.secretos().escribir(u"auth_refresh_token"_s, u"r-1"_s));
    // Starting as disconnected makes the check at the end meaningful: an answer that touched the
    // status would turn it back to connected.
    connectionStatus().marcarDesconectado();
    // Each body goes out labelled application/json, the HTML pages too, so the label cannot tell
    // the server's answers from a gateway's; only the status and the body can.
    servidor.responder(metodo, ruta, Respuesta::cruda(cuerpo, "application/json", estado));

    ApiClient &cliente = ApiService::client();
    const Json datos{{"a", 1}};
    // GET and DELETE carry no body. A method not named here falls through to POST, so a row with a
    // new method needs its own branch.
    const Resultado r = ejecutar(metodo == "GET"      ? cliente.get(ruta)
                                 : metodo == "PATCH"  ? cliente.patch(ruta, datos)
                                 : metodo == "DELETE" ? cliente.del(ruta)
                                                      : cliente.post(ruta, datos));
    QVERIFY(r.error);
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    QCOMPARE(excepcion->tipo, tipo);
    QCOMPARE(excepcion->mensaje, mensaje);
    // The two views differ on purpose. For a 407 the raw error checked below keeps 407, while the
    // translated one has no status, because that number was not the server's word.
    QCOMPARE(excepcion->statusCode, delServidor ? std::optional<int>(estado) : std::nullopt);
    QVERIFY(!excepcion->detalle);
    QCOMPARE(mensajeDeError(r.error), mensaje);
    // An unknown outcome is the network's doing, not reported; a refusal is the page's to show.
    QCOMPARE(esProblemaDeConexion(r.error), tipo == TipoErrorRed::resultadoDesconocido);
    QCOMPARE(r.falla().statusCode, std::optional<int>(estado));
    const ResultadoEscritura resultado = ResultadoEscritura::de(r.error);
    QCOMPARE(int(resultado.desenlace), desenlace);
    QCOMPARE(resultado.mensaje, mensaje);
    QCOMPARE(servidor.total(), 1); // neither re-sent nor renewed
    QVERIFY(!connectionStatus().conectado());
}

// The server is up but its certificate cannot be verified. The failure is therefore told as a
// security matter: it is not a connection problem for the caller, and the connection status stays
// connected.
void TstApiService::certificadoNoVerificado()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciarTls());
    EntornoAislado entorno(servidor.url());
    servidor.responder("GET", "/auth/me", Respuesta::json(Json::object()));
    const Resultado r = ejecutar(ApiService::client().get(u"/auth/me"_s));
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    QCOMPARE(excepcion->tipo, TipoErrorRed::servidorCaido);
    QCOMPARE(excepcion->mensaje, u"No se pudo verificar la seguridad del servidor."_s);
    QVERIFY(!esProblemaDeConexion(r.error));
    QVERIFY(connectionStatus().conectado());
}

namespace {
// How the other end behaves: it takes the request and stays silent, refuses the connection, stays
// silent for the first request only, or closes the connection without an answer.
enum class Escenario { nuncaResponde, rechazada, lentaUnaVez, cortada };
}
Q_DECLARE_METATYPE(Escenario)

void TstApiService::reintentaSoloLoQueEsSeguro_data()
{
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<Escenario>("escenario");
    QTest::addColumn<int>("envios"); // as the server saw them; -1 when nothing reaches it
    QTest::addColumn<bool>("exito");
    QTest::addColumn<TipoErrorRed>("tipo");

    QTest::newRow("GET sin respuesta") << QByteArray("GET") << Escenario::nuncaResponde << 3
                                       << false << TipoErrorRed::tiempoAgotado;
    QTest::newRow("POST sin respuesta") << QByteArray("POST") << Escenario::nuncaResponde << 1
                                        << false << TipoErrorRed::resultadoDesconocido;
    QTest::newRow("DELETE sin respuesta") << QByteArray("DELETE") << Escenario::nuncaResponde << 1
                                          << false << TipoErrorRed::resultadoDesconocido;
    // Qt's HTTP layer would send these again by itself when the connection closes unanswered.
    for (const char *metodo : {"POST", "PUT", "PATCH", "DELETE"})
        QTest::addRow("%s cortada tras enviar", metodo)
            << QByteArray(metodo) << Escenario::cortada << 1 << false
            << TipoErrorRed::resultadoDesconocido;
    // The first send times out and the second is answered, hence 2. The error type only fills the
    // column: the test returns before it reads it when success is expected.
    QTest::newRow("GET lento una vez")
        << QByteArray("GET") << Escenario::lentaUnaVez << 2 << true << TipoErrorRed::desconocido;
    QTest::newRow("POST rechazado")
        << QByteArray("POST") << Escenario::rechazada << -1 << false << TipoErrorRed::sinConexion;
    QTest::newRow("GET rechazado")
        << QByteArray("GET") << Escenario::rechazada << -1 << false << TipoErrorRed::sinConexion;
}

// A time-out is re-sent only for a GET; a request that never reached the server is re-sent
// whatever its method; three attempts at most; the status notifies once.
void TstApiService::reintentaSoloLoQueEsSeguro()
{
    QFETCH(QByteArray, metodo);
    QFETCH(Escenario, escenario);
    QFETCH(int, envios);
    QFETCH(bool, exito);
    QFETCH(TipoErrorRed, tipo);

    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    // In the refused case the client is pointed at another address and the fake server sees
    // nothing, which is why those rows carry -1 instead of a count.
    EntornoAislado entorno(escenario == Escenario::rechazada ? ServidorFalso::urlRechazada()
                                                             : servidor.url());
    // The second value is the receive time-out. A GET that is never answered thus takes about 2.9
    // s: three waits of 300 ms plus pauses of 500 and 1,500 ms.
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
    // A queued answer is used up before the standing one set just below, so the first request
    // meets silence and the second gets the JSON.
    if (escenario == Escenario::lentaUnaVez)
        servidor.encolar(metodo, "/ventas", Respuesta::nuncaResponde());
    servidor.responder(metodo, "/ventas",
                       escenario == Escenario::nuncaResponde ? Respuesta::nuncaResponde()
                       : escenario == Escenario::cortada     ? Respuesta::cierraConexion()
                                                             : Respuesta::json(Json{{"ok", true}}));
    QSignalSpy cambios(&connectionStatus(), &ConnectionStatus::cambiado);

    // Witness of the retries' pauses (500 ms and 1,500 ms): a refused request that is tried
    // three times ends after it has fired. A precise timer, a little short of their sum.
    bool pausasCumplidas = false;
    QTimer::singleShot(1800ms, Qt::PreciseTimer, this, [&] { pausasCumplidas = true; });
    ApiClient &cliente = ApiService::client();
    const Json cuerpo{{"total", 10}};
    const Resultado r = ejecutar(metodo == "GET"     ? cliente.get(u"/ventas"_s)
                                 : metodo == "POST"  ? cliente.post(u"/ventas"_s, cuerpo)
                                 : metodo == "PUT"   ? cliente.put(u"/ventas"_s, cuerpo)
                                 : metodo == "PATCH" ? cliente.patch(u"/ventas"_s, cuerpo)
                                                     : cliente.del(u"/ventas"_s));
    if (envios >= 0)
        QCOMPARE(servidor.total(), envios);
    // A retry that succeeds must leave no trace. The silent first attempt may not have announced a
    // disconnection, so no change of status at all is counted.
    if (exito) {
        QVERIFY(r.valor);
        QVERIFY(connectionStatus().conectado());
        QCOMPARE(cambios.count(), 0);
        return;
    }
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    QCOMPARE(excepcion->tipo, tipo);
    QVERIFY(esProblemaDeConexion(r.error));
    if (tipo == TipoErrorRed::resultadoDesconocido) {
        // Sent and unanswered: it may have been applied, so it is neither re-sent nor a refusal.
        QVERIFY(r.falla().quizaLlego);
        // Unanswered in time says the server took too long; a cut connection says so.
        QCOMPARE(excepcion->mensaje,
                 mensajeResultadoDesconocido(escenario == Escenario::nuncaResponde));
        QCOMPARE(ResultadoEscritura::de(r.error).desenlace, DesenlaceEscritura::desconocida);
        return;
    }
    QVERIFY(!connectionStatus().conectado());
    QCOMPARE(cambios.count(), 1);
    if (tipo == TipoErrorRed::tiempoAgotado) {
        // Told apart by our own timers: the server took the request and fell silent.
        QCOMPARE(r.falla().tipo, TipoFallaHttp::tiempoRecepcion);
        QCOMPARE(excepcion->mensaje,
                 u"El servidor está tardando en responder. Intenta de nuevo."_s);
        QVERIFY(!excepcion->detalle);
    } else {
        QCOMPARE(excepcion->mensaje, u"No se pudo conectar con el servidor. Verifica que el "
                                     u"servidor esté encendido e intenta de nuevo."_s);
        // The refused connection comes with a technical detail, unlike the time-out above. The
        // message shown to the person stays free of it.
        QVERIFY(excepcion->detalle && !excepcion->detalle->isEmpty());
        QVERIFY(pausasCumplidas); // three attempts: 500 ms and 1,500 ms between them
    }
}

void TstApiService::esperaMedioSegundoYLuegoSegundoYMedio()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    const auto recepcion = 200ms;
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, recepcion);
    // Each gap is the receive time-out plus the pause. At every arrival a precise timer is set
    // to the shortest gap allowed before the next one; the next arrival must find it fired (only
    // that order is checked, which a busy machine cannot turn around). The receive timer is a
    // coarse one and may fire up to 5 % early.
    const auto minimo = recepcion * 95 / 100;
    const QList<std::chrono::milliseconds> pausas{500ms, 1500ms};
    QList<bool> testigos; // one per gap: had its timer fired when the next request arrived?
    // Each gap gets a flag of its own, shared with its timer. A timer that fires late then marks
    // only its own gap, not the next one, and the flag lives as long as the timer's function does.
    auto cumplido = std::make_shared<bool>(false);
    qsizetype llegadas = 0;
    // The first arrival has no gap behind it and records nothing; it becomes number 1 and sets a
    // timer with pausas[0]. The second records one witness and sets the next timer. The third
    // records the last witness and sets none, since pausas has two entries.
    servidor.responderCon("GET", "/ventas", [&](const Solicitud &) {
        if (llegadas++ > 0)
            testigos.append(*cumplido);
        if (llegadas <= pausas.size()) {
            cumplido = std::make_shared<bool>(false);
            QTimer::singleShot(minimo + pausas[llegadas - 1], Qt::PreciseTimer, this,
                               [cumplido] { *cumplido = true; });
        }
        return Respuesta::nuncaResponde();
    });
    const Resultado r = ejecutar(ApiService::client().get(u"/ventas"_s));
    QVERIFY(r.error);
    QCOMPARE(servidor.cuenta("/ventas"), 3);
    QCOMPARE(testigos, (QList<bool>{true, true}));
}

void TstApiService::tiempoDeRecepcionPorSolicitud()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    // The default gives up after 200 ms and the answer takes 1,000 ms, so the request can succeed
    // only if its own 120 s replace the default. If they were ignored, the POST would fail.
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 200ms);
    servidor.responder("POST", "/importar",
                       Respuesta::json(Json{{"creados", 3}}).conDemora(1000ms));
    OpcionesSolicitud opciones;
    opciones.tiempoEnvio = 120s;
    opciones.tiempoRecepcion = 120s;
    const Resultado r = ejecutar(ApiService::client().post(u"/importar"_s, Json{}, opciones));
    QVERIFY(r.valor);
    QCOMPARE(servidor.total(), 1);
}

void TstApiService::tiempoDeEnvioPorSolicitud()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("POST", "/importar", Respuesta::json(Json::object()));
    OpcionesSolicitud opciones;
    opciones.tiempoEnvio = 1ms; // no upload of this size fits in it
    // 20 MiB, that is 20,971,520 bytes, in a single file part. The size is what keeps the upload
    // from ending before the 1 ms limit.
    const QList<ParteMultipart> partes = {
        {u"archivo"_s, QByteArray(20 * 1024 * 1024, 'x'), u"productos.csv"_s, u"text/csv"_s}};
    const Resultado r =
        ejecutar(ApiService::client().postMultipart(u"/importar"_s, partes, opciones));
    QVERIFY(r.error);
    QCOMPARE(r.falla().tipo, TipoFallaHttp::tiempoEnvio);
    // Whether some bytes left before the limit depends on the machine, so both translations are
    // accepted. What must hold is that they agree: unknown outcome if the request may have
    // arrived, plain time-out if not.
    QCOMPARE(networkExceptionDe(r.error)->tipo, r.falla().quizaLlego
                                                    ? TipoErrorRed::resultadoDesconocido
                                                    : TipoErrorRed::tiempoAgotado);
    QCOMPARE(servidor.cuenta("/importar"), 0); // never wholly sent, and not sent again
}

// A server that takes the request and drops the connection: a read lost with its connection is
// a connection problem (shown, not reported), yet not re-sent, and the server is not taken for
// gone.
void TstApiService::conexionCortadaTrasEnviar()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("GET", "/ventas", Respuesta::cierraConexion());
    const Resultado r = ejecutar(ApiService::client().get(u"/ventas"_s));
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    QCOMPARE(r.falla().tipo, TipoFallaHttp::conexionCortada);
    // For a POST the same cut is resultadoDesconocido, as the retry table shows. A lost read
    // leaves nothing to doubt on the server, so the ordinary connection error is enough.
    QCOMPARE(excepcion->tipo, TipoErrorRed::sinConexion);
    QCOMPARE(excepcion->mensaje, u"No se pudo conectar con el servidor. Verifica que el servidor "
                                 u"esté encendido e intenta de nuevo."_s);
    QVERIFY(excepcion->detalle);
    QVERIFY(esProblemaDeConexion(r.error));
    QVERIFY(connectionStatus().conectado());
    QCOMPARE(servidor.total(), 1);
}

void TstApiService::cancelar_data()
{
    QTest::addColumn<QString>("momento");
    // The rows name the stage at which the cancel must find the request. The scripts in the test
    // are chosen so that each stage is still going on when it comes.
    QTest::newRow("esperando la respuesta") << u"respuesta"_s;
    QTest::newRow("entre reintentos") << u"reintentos"_s;
    QTest::newRow("durante la renovación") << u"renovacion"_s;
}

// A cancel ends the request wherever it is, and only the request: the sign-in stays.
void TstApiService::cancelar()
{
    QFETCH(QString, momento);
    const bool rechazada = momento == u"reintentos"_s;
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(rechazada ? ServidorFalso::urlRechazada() : servidor.url());
    esperar(entorno.secretos().escribir(u"auth_token"_s, u"viejo"_s));
    esperar(entorno.secretos().escribir(u"auth_refresh_token"_s, u"r-1"_s));
    int expiradas = 0;
    ApiService::establecerAccionSesionExpirada([&] { ++expiradas; });
    // The 401 sends the client into a renewal whose answer takes 600 ms, long enough for the
    // cancel to arrive in the middle of it.
    if (momento == u"renovacion"_s) {
        servidor.responder("GET", "/ventas", Respuesta::error(401, u"Token expirado"_s));
        servidor.responder(
            "POST", "/auth/refrescar-token",
            Respuesta::json(Json{{"access_token", "nuevo"}, {"refresh_token", "r-2"}})
                .conDemora(600ms));
    } else {
        servidor.responder("GET", "/ventas", Respuesta::nuncaResponde());
    }
    OpcionesSolicitud opciones;
    opciones.cancelacion = std::make_shared<Cancelacion>();
    // At 200 ms a silent GET is still waiting, a promptly refused one is in its first pause of 500
    // ms, and a renewal of 600 ms has not been answered. The Cancelacion is the timer's context
    // object, so the timer cannot fire on one already destroyed.
    QTimer::singleShot(200ms, opciones.cancelacion.get(), &Cancelacion::cancelar);
    const Resultado r = ejecutar(ApiService::client().get(u"/ventas"_s, opciones));
    // Ended by the cancel, not by a time-out (that would be another error) nor by an answer:
    // the request itself was never answered, and no retry follows the renewal.
    QVERIFY(opciones.cancelacion->cancelada());
    // In the renewal case the 401 is the one answer counted; a second would mean that the request
    // was sent again after the cancel. In the other cases nothing was ever answered.
    QCOMPARE(servidor.respondidas("/ventas"), momento == u"renovacion"_s ? 1 : 0);
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    QCOMPARE(excepcion->tipo, TipoErrorRed::desconocido);
    QCOMPARE(excepcion->mensaje, u"La operación se canceló."_s);
    QVERIFY(!esProblemaDeConexion(r.error));
    QCOMPARE(expiradas, 0);
    // Only the presence of a token is checked, not which one: a cancelled request must not sign
    // anyone out.
    QVERIFY(esperar(AuthSession().leerToken()));
    // The refused case never reaches the fake server, and its failures may have changed the
    // connection status, so neither check applies to it.
    if (!rechazada) {
        QCOMPARE(servidor.cuenta("/ventas"), 1);
        QVERIFY(connectionStatus().conectado());
    }
}

namespace {

// Builds an endpoint that accepts a single token and answers 401 to any other, or to none. The
// tests store "viejo" and the renewal hands out "nuevo", so the same script refuses the first send
// and accepts the re-send. The token is captured by value because the responder outlives this
// call.
Respondedor protegidoPor(const QByteArray &tokenValido)
{
    return [tokenValido](const Solicitud &s) {
        if (s.encabezado("Authorization") == "Bearer " + tokenValido)
            return Respuesta::json(Json{{"ruta", s.ruta.toStdString()}});
        return Respuesta::error(401, u"Token expirado"_s);
    };
}

// Stores a complete sign-in: tokens, user and paired device, so that a test can see which of them
// survive when the session ends. The environment is not used here; asking for it obliges the
// caller to have built one before anything is saved.
void guardarSesion(EntornoAislado &entorno, const QString &token, const QString &refresh)
{
    AuthSession::Datos datos;
    datos.idEmpresa = u"3"_s;
    datos.idUsuario = u"7"_s;
    datos.token = token;
    datos.refreshToken = refresh;
    esperar(AuthSession().guardar(datos));
    esperar(UserSession().guardar(u"7"_s, u"Ana"_s));
    esperar(DispositivoSession().guardar({u"d-1"_s, u"Caja 1"_s, u"secreto-d"_s}));
    Q_UNUSED(entorno);
}

// Collects the results in the order of the list, not in the order they finish. QCoro tasks start
// running when they are created, so awaiting them one by one does not put the requests in a queue.
// Each has its own try, so one failure does not lose the rest. Both containers must outlive the
// returned task.
QCoro::Task<> juntas(std::vector<QCoro::Task<Json>> *tareas, QList<Resultado> *resultados)
{
    for (auto &tarea : *tareas) {
        try {
            Json valor =
                co_await std::move(tarea); // not inside a braced list: GCC 12 miscompiles it
            resultados->append({std::move(valor), nullptr});
        } catch (...) {
            resultados->append({std::nullopt, std::current_exception()});
        }
    }
}

} // namespace

void TstApiService::renuevaUnaSolaVezParaVariasSolicitudes()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    guardarSesion(entorno, u"viejo"_s, u"r-1"_s);
    servidor.responderCon("*", Ruta::prefijo("/datos/"), protegidoPor("nuevo"));
    // The 300 ms delay keeps the renewal open while the 401s of the other requests come in. They
    // must join it instead of starting another, because the stored r-1 is sent only once.
    servidor.responder("POST", "/auth/refrescar-token",
                       Respuesta::json(Json{{"access_token", "nuevo"}, {"refresh_token", "r-2"}})
                           .conDemora(300ms));
    int expiradas = 0;
    ApiService::establecerAccionSesionExpirada([&] { ++expiradas; });

    // All three are created before any is awaited, so they are under way together with the old
    // token.
    std::vector<QCoro::Task<Json>> tareas;
    tareas.push_back(ApiService::client().get(u"/datos/a"_s));
    tareas.push_back(ApiService::client().post(u"/datos/b"_s, Json{{"x", 1}}));
    tareas.push_back(ApiService::client().get(u"/datos/c"_s));
    QList<Resultado> resultados;
    esperar(juntas(&tareas, &resultados));

    for (const Resultado &r : resultados)
        QVERIFY(r.valor);
    QCOMPARE(servidor.cuenta("/auth/refrescar-token"), 1);
    const Solicitud renovacion = servidor.solicitudesA("/auth/refrescar-token").first();
    // The renewal identifies itself with the refresh token in its body alone. The access token,
    // already refused, is not sent along.
    QCOMPARE(*renovacion.json, (Json{{"refresh_token", "r-1"}}));
    QVERIFY(!renovacion.tieneEncabezado("Authorization"));
    // Each path is seen twice, first with the old token and then with the new one: six requests
    // and one renewal in all.
    for (const char *ruta : {"/datos/a", "/datos/b", "/datos/c"}) {
        const QList<Solicitud> envios = servidor.solicitudesA(ruta);
        QCOMPARE(envios.size(), 2);
        QCOMPARE(envios[0].encabezado("Authorization"), QByteArray("Bearer viejo"));
        QCOMPARE(envios[1].encabezado("Authorization"), QByteArray("Bearer nuevo"));
    }
    // A POST may be sent again here, unlike after a time-out, because a 401 says that it was not
    // carried out. Its body must be the same the second time.
    QCOMPARE(servidor.solicitudesA("/datos/b")[1].cuerpo, QByteArray(R"({"x":1})"));
    // Both tokens are replaced in the store. Keeping r-1 would make the next renewal use a token
    // that the server has already exchanged.
    QCOMPARE(esperar(AuthSession().leerToken()), u"nuevo"_s);
    QCOMPARE(esperar(AuthSession().leerRefreshToken()), u"r-2"_s);
    QCOMPARE(expiradas, 0);
}

void TstApiService::rutasExentasDeRenovacion_data()
{
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<bool>("renueva");
    QTest::newRow("login") << QByteArray("POST") << u"/auth/login"_s << false;
    QTest::newRow("registro") << QByteArray("POST") << u"/auth/registro"_s << false;
    QTest::newRow("2fa") << QByteArray("POST") << u"/auth/verificar-2fa"_s << false;
    QTest::newRow("pin") << QByteArray("POST") << u"/dispositivos/pin-login"_s << false;
    QTest::newRow("usuarios del dispositivo")
        << QByteArray("GET") << u"/dispositivos/7/usuarios"_s << false;
    // Same prefix as the row above, other result: the list of users is exempt and the revocation
    // is not, so an exemption must match more than /dispositivos/7/.
    QTest::newRow("revocar dispositivo")
        << QByteArray("POST") << u"/dispositivos/7/revocar"_s << true;
    QTest::newRow("perfil") << QByteArray("GET") << u"/auth/me"_s << true;
}

void TstApiService::rutasExentasDeRenovacion()
{
    QFETCH(QByteArray, metodo);
    QFETCH(QString, ruta);
    QFETCH(bool, renueva);
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    guardarSesion(entorno, u"viejo"_s, u"r-1"_s);
    servidor.responderCon(metodo, ruta, protegidoPor("nuevo"));
    servidor.responder("POST", "/auth/refrescar-token",
                       Respuesta::json(Json{{"access_token", "nuevo"}, {"refresh_token", "r-2"}}));

    const Resultado r = ejecutar(metodo == "GET" ? ApiService::client().get(ruta)
                                                 : ApiService::client().post(ruta, Json{}));
    QCOMPARE(servidor.cuenta("/auth/refrescar-token"), renueva ? 1 : 0);
    // The endpoint refuses "viejo" each time, so a value can come only from a renewal followed by
    // a re-send. Success and renewal therefore go together.
    QCOMPARE(bool(r.valor), renueva);
    if (!renueva) {
        const auto excepcion = networkExceptionDe(r.error);
        QVERIFY(excepcion);
        // On an exempt path the 401 is an ordinary refusal: the page shows the server's text and
        // the stored session is left as it was.
        QCOMPARE(excepcion->tipo, TipoErrorRed::errorValidacion);
        QCOMPARE(excepcion->mensaje, u"Token expirado"_s);
        QCOMPARE(esperar(AuthSession().leerToken()), u"viejo"_s); // nothing cleared
    }
}

void TstApiService::sinRefreshTokenCierraLaSesion()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    guardarSesion(entorno, u"viejo"_s, QString());
    // Removes the entry itself, so that the test starts with no refresh token at all, however
    // guardar treats an empty one.
    esperar(entorno.secretos().borrar(u"auth_refresh_token"_s));
    servidor.responderCon("GET", "/ventas", protegidoPor("nuevo"));
    int expiradas = 0;
    ApiService::establecerAccionSesionExpirada([&] { ++expiradas; });

    const Resultado r = ejecutar(ApiService::client().get(u"/ventas"_s));
    QVERIFY(r.error);
    QCOMPARE(servidor.cuenta("/auth/refrescar-token"), 0);
    QCOMPARE(expiradas, 1);
    // An ended session yields no NetworkException. The expiry action, called once, deals with it;
    // the raw error keeps its 401 and anyone who asks for a text gets the general one.
    QVERIFY(!networkExceptionDe(r.error));
    QCOMPARE(r.falla().statusCode, std::optional<int>(401));
    QCOMPARE(mensajeDeError(r.error), mensajeErrorGeneral());
    QVERIFY(!esperar(AuthSession().cargar()));
    QVERIFY(esperar(DispositivoSession().cargar())); // the pairing stays
    QVERIFY(esperar(UserSession().cargar()));
}

// The endpoint answers 401 whatever the token. The path is: send, 401, renew, send again, 401, end
// of session; that gives two sends and one renewal. Without the limit of one renewal per request,
// this would go round without end.
void TstApiService::reenvioConOtro401NoRenuevaDeNuevo()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    guardarSesion(entorno, u"viejo"_s, u"r-1"_s);
    servidor.responder("GET", "/ventas", Respuesta::error(401, u"Token expirado"_s));
    servidor.responder("POST", "/auth/refrescar-token",
                       Respuesta::json(Json{{"access_token", "nuevo"}, {"refresh_token", "r-2"}}));
    int expiradas = 0;
    ApiService::establecerAccionSesionExpirada([&] { ++expiradas; });

    const Resultado r = ejecutar(ApiService::client().get(u"/ventas"_s));
    QVERIFY(r.error);
    QVERIFY(!networkExceptionDe(r.error));
    QCOMPARE(servidor.cuenta("/auth/refrescar-token"), 1);
    QCOMPARE(servidor.cuenta("/ventas"), 2);
    QCOMPARE(expiradas, 1);
    QVERIFY(!esperar(AuthSession().leerToken()));
}

void TstApiService::renovacionColgadaNoDetieneLasSolicitudes_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("cierraSesion");
    // What the person reads is what happened to the renewal.
    QTest::addColumn<TipoErrorRed>("tipo");
    const auto sinConexion = TipoErrorRed::sinConexion;
    const auto caido = TipoErrorRed::servidorCaido;
    QTest::newRow("colgada") << u"colgada"_s << false << TipoErrorRed::tiempoAgotado;
    QTest::newRow("conexion cortada") << u"cortada"_s << false << sinConexion;
    QTest::newRow("500") << u"500"_s << false << caido;
    QTest::newRow("503") << u"503"_s << false << caido;
    // The renewal is answered with success but without a refresh_token. An incomplete pair counts
    // as a failed renewal, and the old tokens are kept.
    QTest::newRow("sin tokens") << u"sinTokens"_s << false << sinConexion;
    QTest::newRow("almacen ilegible") << u"almacen"_s << false << sinConexion;
    // In the rows that end the session the error type only fills the column; the test returns
    // before it compares it.
    QTest::newRow("400") << u"400"_s << true << sinConexion;
    QTest::newRow("401") << u"401"_s << true << sinConexion;
    QTest::newRow("403") << u"403"_s << true << sinConexion;
}

// Only the server's refusal of the refresh token ends the sign-in; a renewal that hangs, breaks
// or cannot read the store fails the request as one that did not get through, once.
void TstApiService::renovacionColgadaNoDetieneLasSolicitudes()
{
    QFETCH(QString, caso);
    QFETCH(bool, cierraSesion);
    QFETCH(TipoErrorRed, tipo);
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
    guardarSesion(entorno, u"viejo"_s, u"r-1"_s);
    servidor.responderCon("GET", "/ventas", protegidoPor("nuevo"));
    // toInt gives 0 for a case that is a word, so only the numeric cases reach the branch that
    // builds an error answer.
    const int estado = caso.toInt();
    // The default serves the hung case. The store case has it too, but must fail before it ever
    // asks for a renewal.
    Respuesta renovacion = Respuesta::nuncaResponde();
    if (caso == u"cortada"_s)
        renovacion = Respuesta::cierraConexion();
    else if (caso == u"sinTokens"_s)
        renovacion = Respuesta::json(Json{{"access_token", "nuevo"}});
    else if (estado)
        renovacion = Respuesta::error(estado, u"no"_s);
    servidor.responder("POST", "/auth/refrescar-token", renovacion);
    // Switched on only after the session has been saved. The request cannot present "nuevo" in any
    // case, so it gets its 401 and the renewal then fails on reading the store. It is switched off
    // after the request so that the checks can read the tokens.
    if (caso == u"almacen"_s)
        entorno.secretos().establecerFallaAlLeer(true);
    int expiradas = 0;
    ApiService::establecerAccionSesionExpirada([&] { ++expiradas; });

    const Resultado r = ejecutar(ApiService::client().get(u"/ventas"_s));
    entorno.secretos().establecerFallaAlLeer(false);
    QVERIFY(r.error);
    QCOMPARE(servidor.cuenta("/ventas"), 1);
    // How many times the renewal was asked for is left open; what matters is that it was tried,
    // except when the store could not be read.
    QCOMPARE(servidor.cuenta("/auth/refrescar-token") > 0, caso != u"almacen"_s);
    QCOMPARE(expiradas, cierraSesion ? 1 : 0);
    // These are the refusals by the server, 400, 401 and 403: the tokens are cleared and no
    // translated error is left for the page.
    if (cierraSesion) {
        QVERIFY(!networkExceptionDe(r.error));
        QVERIFY(!esperar(AuthSession().leerToken()));
        // The sign-in page says why: the line, then the server's own reason.
        QCOMPARE(ApiService::motivoSesionExpirada(), textoSesionTerminada() + u" no"_s);
        return;
    }
    // A renewal that merely failed says nothing against the tokens. Both stay in the store, so a
    // later request can try again.
    QCOMPARE(esperar(AuthSession().leerToken()), u"viejo"_s);
    QCOMPARE(esperar(AuthSession().leerRefreshToken()), u"r-1"_s);
    QVERIFY(esperar(AuthSession().cargar()));
    QVERIFY(!r.falla().statusCode); // not the server's refusal of the request
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    if (caso == u"almacen"_s) {
        QCOMPARE(excepcion->mensaje, textoAlmacenSinLectura());
    } else {
        QCOMPARE(excepcion->tipo, tipo);
        // The hung and broken renewals count as connection problems; a server that answered 500 or
        // 503 was reached, so those do not.
        QCOMPARE(esProblemaDeConexion(r.error), tipo != TipoErrorRed::servidorCaido);
        if (tipo == TipoErrorRed::servidorCaido)
            QCOMPARE(excepcion->mensaje,
                     u"El servidor no está disponible en este momento. Intenta más tarde."_s);
    }
    // Refused by the server with a 401: nothing it asked for was done.
    QVERIFY(!r.falla().quizaLlego);
}

void TstApiService::multipartSeReconstruyeAlReenviar()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    guardarSesion(entorno, u"viejo"_s, u"r-1"_s);
    servidor.responderCon("POST", "/impresion/enviar", protegidoPor("nuevo"));
    servidor.responder("POST", "/auth/refrescar-token",
                       Respuesta::json(Json{{"access_token", "nuevo"}, {"refresh_token", "r-2"}}));
    const QByteArray pdf("%PDF-1.4 contenido");
    // The first part is a plain field, with no file name or type. The second has quotation marks
    // in its file name, which must not break the part's header: both parts have to be readable at
    // the other end.
    const QList<ParteMultipart> partes = {
        {u"correo"_s, "cliente@ejemplo.mx", std::nullopt, QString()},
        {u"archivo"_s, pdf, u"ticket \"1\".pdf"_s, u"application/pdf"_s},
    };
    const Resultado r =
        ejecutar(ApiService::client().postMultipart(u"/impresion/enviar"_s, partes));
    QVERIFY(r.valor);
    const QList<Solicitud> envios = servidor.solicitudesA("/impresion/enviar");
    QCOMPARE(envios.size(), 2);
    // Both sends are checked, the refused one and the repeated one. A body already read to its end
    // by the first send would arrive empty or cut in the second.
    for (const Solicitud &s : envios) {
        QVERIFY(s.encabezado("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(s.partes.size(), 2);
        QCOMPARE(s.parte(u"correo"_s)->datos, QByteArray("cliente@ejemplo.mx"));
        QCOMPARE(s.parte(u"archivo"_s)->datos, pdf);
        QCOMPARE(s.parte(u"archivo"_s)->tipoContenido, QByteArray("application/pdf"));
    }
}

// Tokens, passwords and the device secret never reach the console nor an error's text.
void TstApiService::ningunSecretoEnMensajes()
{
    // A Qt message handler is a plain function pointer, so the lambda cannot capture anything and
    // the list has to be static. Being static, it keeps its contents between runs and is cleared
    // first.
    static QStringList mensajes;
    mensajes.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { mensajes.append(m); });
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    guardarSesion(entorno, u"tok-secreto"_s, u"refresh-secreto"_s);
    // The first request gets a 401 and the renewal it starts is refused as well, so the refresh
    // token also passes through a failing request while the messages are being collected.
    servidor.responder("POST", "/auth/refrescar-token", Respuesta::error(401, u"no"_s));
    servidor.responder("POST", "/auth/cambiar-pin", Respuesta::error(401, u"no"_s));
    servidor.responder("GET", "/dispositivos/d-1/usuarios", Respuesta::error(500, u"x"_s));
    ApiService::establecerAccionSesionExpirada([] {});

    OpcionesSolicitud conSecreto;
    // The device secret travels as a header given by the caller, not taken from the store, so it
    // is one more route by which it could end up in a message.
    conSecreto.encabezados = {{"X-Device-Secret", "secreto-d"}};
    const Resultado a = ejecutar(
        ApiService::client().post(u"/auth/cambiar-pin"_s, Json{{"password_actual", "clave-secreta"},
                                                               {"pin_nuevo", "pin-secreto"}}));
    const Resultado b =
        ejecutar(ApiService::client().get(u"/dispositivos/d-1/usuarios"_s, conSecreto));
    qInstallMessageHandler(anterior);

    QStringList textos = mensajes;
    for (const Resultado *r : {&a, &b}) {
        QVERIFY(r->error);
        // The raw error's own text is checked, not the friendly translation, as it is the one
        // closest to the request.
        textos.append(QString::fromUtf8(r->falla().what()));
    }
    for (const QString &texto : std::as_const(textos)) {
        for (const char *secreto :
             {"tok-secreto", "refresh-secreto", "clave-secreta", "pin-secreto", "secreto-d"})
            QVERIFY2(!texto.contains(QLatin1String(secreto)), qPrintable(texto));
    }
}

// Once the sign-in is renewed, what happens to the re-sent request is its own business: a 500
// or a refusal is shown as such and the cashier stays signed in.
void TstApiService::reenvioTrasRenovarFallaPorSuCuenta_data()
{
    QTest::addColumn<int>("estado"); // 0: the connection is cut, no answer
    QTest::addColumn<TipoErrorRed>("tipo");
    QTest::newRow("500") << 500 << TipoErrorRed::servidorCaido;
    QTest::newRow("422") << 422 << TipoErrorRed::errorValidacion;
    // The cut falls on the re-sent POST, not on the one refused with 401, so the change may have
    // been applied and its outcome is unknown.
    QTest::newRow("sin respuesta") << 0 << TipoErrorRed::resultadoDesconocido;
}

void TstApiService::reenvioTrasRenovarFallaPorSuCuenta()
{
    QFETCH(int, estado);
    QFETCH(TipoErrorRed, tipo);
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    guardarSesion(entorno, u"viejo"_s, u"r-1"_s);
    // Queued, so it answers the first POST only: 401, renewal, then the row's answer for the
    // re-send. A standing 401 would end the session instead.
    servidor.encolar("POST", "/ventas", Respuesta::error(401, u"Token expirado"_s));
    servidor.responder("POST", "/ventas",
                       estado ? Respuesta::error(estado, u"Stock insuficiente"_s)
                              : Respuesta::cierraConexion());
    servidor.responder("POST", "/auth/refrescar-token",
                       Respuesta::json(Json{{"access_token", "nuevo"}, {"refresh_token", "r-2"}}));
    int expiradas = 0;
    ApiService::establecerAccionSesionExpirada([&] { ++expiradas; });

    const Resultado r = ejecutar(ApiService::client().post(u"/ventas"_s, Json::object()));
    QVERIFY(r.error);
    QCOMPARE(expiradas, 0);
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    QCOMPARE(excepcion->tipo, tipo);
    QCOMPARE(r.falla().statusCode, estado ? std::optional(estado) : std::nullopt);
    // The renewal holds even though the request failed afterwards, so the next one starts with the
    // new token.
    QCOMPARE(esperar(AuthSession().leerToken()), u"nuevo"_s);
    QCOMPARE(servidor.cuenta("/auth/refrescar-token"), 1);
}

// One byte every 100 ms never leaves a silence of 300 ms: only the overall deadline ends it.
void TstApiService::respuestaQueGoteaTienePlazo()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
    ApiService::establecerPlazoTotalParaPruebas(1500ms);
    servidor.responder("POST", "/auth/login", Respuesta::gotea(100ms));

    const Resultado r = ejecutar(ApiService::client().post(u"/auth/login"_s, Json::object()));
    QVERIFY(r.error);
    // This flag tells the overall deadline from a silence, because both are reported with the type
    // checked on the next line.
    QVERIFY(r.falla().porPlazoTotal);
    QCOMPARE(r.falla().tipo, TipoFallaHttp::tiempoRecepcion);
    // A timed-out POST is normally an unknown outcome. The sign-in is the exception, as it leaves
    // nothing saved that would have to be looked up before trying again.
    QCOMPARE(networkExceptionDe(r.error)->tipo, TipoErrorRed::tiempoAgotado);
    QCOMPARE(servidor.cuenta("/auth/login"), 1); // a POST that timed out is not sent again

    // A request may ask for a longer deadline, as uploads do.
    servidor.responder("GET", "/lento", Respuesta::json(Json::array()).conDemora(2000ms));
    // The answer takes 2,000 ms. With the receive time-out raised to 5 s, only the overall
    // deadline of 1,500 ms set above could stop it, so success shows that the request's own 10 s
    // took its place.
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 5s);
    OpcionesSolicitud opciones;
    opciones.tiempoTotal = 10s;
    QVERIFY(ejecutar(ApiService::client().get(u"/lento"_s, opciones)).valor);
}

void TstApiService::cuerpoDemasiadoGrande()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    // 3 MiB against the limit of 1 MiB set below; the other body, of 1 KiB, shows that the limit
    // lets ordinary answers through.
    servidor.responder("GET", "/grande", Respuesta::cruda(QByteArray(3 * 1024 * 1024, 'x')));
    servidor.responder("GET", "/chico", Respuesta::cruda(QByteArray(1024, 'x')));
    // Sends one request directly with enviarUnaVez, because the limit is set on the PeticionHttp
    // itself, and returns its exception, or null if there was none. The bodies are not JSON, which
    // does not matter at this level.
    const auto pedir = [&](const char *ruta) -> std::exception_ptr {
        PeticionHttp peticion;
        peticion.metodo = "GET";
        peticion.ruta = QString::fromLatin1(ruta);
        peticion.url = construirUrl(servidor.url(), peticion.ruta);
        peticion.limiteCuerpo = 1024 * 1024;
        try {
            esperar(enviarUnaVez(std::move(peticion), TiemposEspera{5s, {}, 5s, 10s}));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    QVERIFY(!pedir("/chico"));
    const std::exception_ptr falla = pedir("/grande");
    QVERIFY(falla);
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorHttp &e) {
        QCOMPARE(e.tipo, TipoFallaHttp::cuerpoExcesivo);
        // The request did not go through the client, so the translation is called by hand to check
        // what a page would be told.
        const NetworkException traducida = traducirFalla(e);
        QCOMPARE(traducida.tipo, TipoErrorRed::servidorCaido);
        QVERIFY(traducida.mensaje.contains(u"demasiado grande"_s));
    }
}

TOVARAL_PRUEBA_SIN_GUI(TstApiService)
#include "tst_api_service.moc"
