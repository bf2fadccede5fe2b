#include "core/network/api_service.h"
#include "core/network/connection_status.h"
#include "core/services/auth_session.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Resultado
{
    std::optional<Json> valor;
    std::exception_ptr error;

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

Resultado ejecutar(QCoro::Task<Json> tarea)
{
    try {
        return {esperar(std::move(tarea)), nullptr};
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

} // namespace

Q_DECLARE_METATYPE(TipoErrorRed)

class TstApiService : public QObject
{
    Q_OBJECT
private slots:
    void enviaEncabezadosTokenYConsultaCodificada();
    void sinTokenNoEnviaAutorizacion();
    void traduceRespuestasDeError_data();
    void traduceRespuestasDeError();
};

void TstApiService::enviaEncabezadosTokenYConsultaCodificada()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    esperar(entorno.secretos().escribir(u"auth_token"_s, u"tok-1"_s));
    servidor.responder("*", Ruta::prefijo("/productos/"), Respuesta::json(Json{{"ok", 1}}));

    OpcionesSolicitud opciones;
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
    EntornoAislado entorno(servidor.url());
    servidor.responder("GET", "/auth/me", Respuesta::vacia(204));
    const Resultado r = ejecutar(ApiService::client().get(u"/auth/me"_s));
    QVERIFY(r.valor);
    QVERIFY(r.valor->is_null()); // an empty answer
    QVERIFY(!servidor.ultima().tieneEncabezado("Authorization"));
}

void TstApiService::traduceRespuestasDeError_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<TipoErrorRed>("tipo");
    QTest::addColumn<QString>("mensaje");

    const QString validacion =
        u"No se pudo completar la operación. Verifica los datos e intenta de nuevo."_s;
    const QString caido = u"El servidor no está disponible en este momento. Intenta más tarde."_s;
    const auto fila = [](const char *nombre, const char *ruta, int estado, const char *cuerpo,
                         TipoErrorRed tipo, const QString &mensaje) {
        QTest::newRow(nombre) << QString::fromUtf8(ruta) << estado << QByteArray(cuerpo) << tipo
                              << mensaje;
    };
    fila("500 con detail", "/ventas", 500, R"({"detail":"Traceback interno"})",
         TipoErrorRed::servidorCaido, caido);
    fila("503 sin cuerpo", "/ventas", 503, "", TipoErrorRed::servidorCaido, caido);
    fila("502 con detail", "/ventas", 502, R"({"detail":"El PAC rechazó el CFDI"})",
         TipoErrorRed::errorValidacion, u"El PAC rechazó el CFDI"_s);
    fila("502 sin cuerpo", "/ventas", 502, "", TipoErrorRed::errorValidacion,
         u"Un proveedor externo rechazó la operación. Intenta de nuevo."_s);
    fila("422 lista", "/ventas", 422,
         R"({"detail":[{"loc":["body","total"],"msg":"Campo requerido"},{"msg":"otro"}]})",
         TipoErrorRed::errorValidacion, u"Campo requerido"_s);
    fila("422 lista sin msg", "/ventas", 422, R"({"detail":[{"loc":[]}]})",
         TipoErrorRed::errorValidacion, validacion);
    fila("422 detail en blanco", "/ventas", 422, R"({"detail":"   "})",
         TipoErrorRed::errorValidacion, validacion);
    fila("400 detail sin recortar", "/ventas", 400, R"({"detail":" Stock insuficiente "})",
         TipoErrorRed::errorValidacion, u" Stock insuficiente "_s);
    fila("404 no JSON", "/ventas", 404, "<html>no</html>", TipoErrorRed::errorValidacion,
         validacion);
    fila("403 sin cuerpo", "/ventas", 403, "", TipoErrorRed::noAutorizado,
         u"No tienes permiso para realizar esta acción."_s);
    fila("403 con detail", "/ventas", 403, R"({"detail":"Solo administradores"})",
         TipoErrorRed::noAutorizado, u"Solo administradores"_s);
    fila("401 en el inicio de sesión", "/auth/login", 401, R"({"detail":"Credenciales inválidas"})",
         TipoErrorRed::errorValidacion, u"Credenciales inválidas"_s);
}

// An error answer is never re-sent, leaves the connection status alone and reaches the caller
// with the status and no technical detail.
void TstApiService::traduceRespuestasDeError()
{
    QFETCH(QString, ruta);
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(TipoErrorRed, tipo);
    QFETCH(QString, mensaje);

    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    esperar(entorno.secretos().escribir(u"auth_refresh_token"_s, u"r-1"_s));
    connectionStatus().marcarDesconectado();
    servidor.responder("POST", ruta, Respuesta::cruda(cuerpo, "application/json", estado));

    const Resultado r = ejecutar(ApiService::client().post(ruta, Json{{"a", 1}}));
    QVERIFY(r.error);
    const auto excepcion = networkExceptionDe(r.error);
    QVERIFY(excepcion);
    QCOMPARE(excepcion->tipo, tipo);
    QCOMPARE(excepcion->mensaje, mensaje);
    QCOMPARE(excepcion->statusCode, std::optional<int>(estado));
    QVERIFY(!excepcion->detalle);
    QCOMPARE(mensajeDeError(r.error), mensaje);
    QVERIFY(!esProblemaDeConexion(r.error));
    QCOMPARE(r.falla().statusCode, std::optional<int>(estado));
    QCOMPARE(servidor.total(), 1); // neither re-sent nor renewed
    QVERIFY(!connectionStatus().conectado());
}

QTEST_GUILESS_MAIN(TstApiService)
#include "tst_api_service.moc"
