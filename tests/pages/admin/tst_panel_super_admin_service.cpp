// The operator's records: numbers must be JSON numbers (an integer takes the whole part of a
// decimal), the required instants fail the whole answer, and the error list asks only for
// unresolved errors.
#include "con_servidor.h"
#include "core/utils/json.h"
#include "esperar_tarea.h"
#include "pages/admin/superadmin_service.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;

namespace {

// Calls SuperAdminService against a fake server and checks how its answers are decoded or refused.
// Each test registers one body, calls the service and lets esperar either return the decoded value
// or throw ErrorDecodificacion. Data rows carry the odd JSON value together with its expected
// result, where -1 or a false "legible" selects the throwing branch. init and cleanup start and
// stop the server around every row, so the answer must be registered inside the test itself.
Json error(Json cambios = Json::object())
{
    Json e{{"id_error", 1},
           {"origen", "cliente_escritorio"},
           {"tipo_excepcion", "StateError"},
           {"ruta", "/ventas"},
           {"mensaje", "Bad state"},
           {"veces", 4},
           {"primera_vez", "2025-03-01T10:00:00"},
           {"ultima_vez", "2025-03-02T10:00:00Z"}};
    // Keys given in cambios overwrite the defaults, and a JSON null is stored as null. Removing a
    // key therefore needs the "<quitar>" mark, because a missing key and a null one are separate
    // cases.
    e.update(cambios);
    // Walks cambios and erases from e, so the iterator stays valid. The type is tested first,
    // since values may also be numbers or null.
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        if (it.value().is_string() && it.value() == "<quitar>")
            e.erase(it.key());
    return e;
}

} // namespace

class TstPanelSuperAdminService : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, not just once per test function. A failure here
    // skips the row, while cleanup still runs.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    void empresas_data()
    {
        QTest::addColumn<QByteArray>("usuarios"); // the JSON value, or empty when absent
        QTest::addColumn<qint64>("esperado");     // -1: the list is unreadable
        // No key and null both count as zero users. Decimals lose their fraction without rounding,
        // so 3.9 gives 3, while text and booleans are refused even when they look like a number.
        QTest::newRow("sin clave") << QByteArray() << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("entero") << QByteArray("1234") << qint64(1234);
        QTest::newRow("decimal entero") << QByteArray("3.0") << qint64(3);
        QTest::newRow("decimal") << QByteArray("3.9") << qint64(3);
        QTest::newRow("texto") << QByteArray("\"5\"") << qint64(-1);
        QTest::newRow("booleano") << QByteArray("true") << qint64(-1);
    }

    void empresas()
    {
        QFETCH(QByteArray, usuarios);
        QFETCH(qint64, esperado);
        Json empresa{{"id_empresa", 7}, {"email_admin", nullptr}, {"ultimo_acceso", nullptr},
                     {"fecha_registro", "2024-05-01T12:00:00Z"}};
        // An empty value leaves the key out altogether, whereas the text "null" is parsed and
        // stored as a JSON null.
        if (!usuarios.isEmpty())
            empresa["numero_usuarios"] = parsearJson(usuarios);
        // The first entry has only a name and still decodes, which shows that the other fields may
        // be missing. It is also a good entry ahead of the bad one, so the throwing rows prove
        // that a single unreadable entry fails the whole list.
        _servidor->responder("GET", "/superadmin/empresas",
                             Respuesta::json(Json::array({Json{{"nombre", "Otra"}}, empresa})));
        SuperAdminService servicio;
        if (esperado < 0) {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(servicio.listarEmpresas()));
            return;
        }
        const QList<EmpresaSuperAdmin> lista = esperar(servicio.listarEmpresas());
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].nombre, QStringLiteral("Otra"));
        const EmpresaSuperAdmin &e = lista[1];
        QCOMPARE(e.numeroUsuarios, esperado);
        // The numeric id 7 arrives as text. A missing name becomes an empty string, while a null
        // e-mail or last access becomes an empty optional.
        QCOMPARE(e.idEmpresa, QStringLiteral("7"));
        QCOMPARE(e.nombre, QString());
        QVERIFY(!e.emailAdmin);
        QVERIFY(!e.ultimoAcceso);
        QCOMPARE(*e.fechaRegistro, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    }

    void errores_data()
    {
        QTest::addColumn<QByteArray>("cambios"); // a JSON object merged into a full error
        QTest::addColumn<qint64>("veces");       // -1: the list is unreadable
        QTest::newRow("completo") << QByteArray("{}") << qint64(4);
        // A missing or null count means 1 here, since a recorded error happened at least once, and
        // not 0 as for a company's users.
        QTest::newRow("sin veces") << QByteArray(R"({"veces":"<quitar>"})") << qint64(1);
        QTest::newRow("veces null") << QByteArray(R"({"veces":null})") << qint64(1);
        QTest::newRow("veces decimal") << QByteArray(R"({"veces":2.7})") << qint64(2);
        QTest::newRow("veces texto") << QByteArray(R"({"veces":"2"})") << qint64(-1);
        // Both instants are required: a missing one and one that is not a date each make the list
        // unreadable.
        QTest::newRow("sin ultima_vez") << QByteArray(R"({"ultima_vez":"<quitar>"})")
                                        << qint64(-1);
        QTest::newRow("primera_vez ilegible") << QByteArray(R"({"primera_vez":"ayer"})")
                                              << qint64(-1);
    }

    void errores()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(qint64, veces);
        _servidor->responder("GET", "/superadmin/errores",
                             Respuesta::json(Json::array({error(parsearJson(cambios))})));
        SuperAdminService servicio;
        if (veces < 0) {
            // There is no early return here, unlike in empresas, so the query check at the end
            // also covers the rows whose answer cannot be decoded.
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(servicio.listarErrores()));
        } else {
            const QList<RegistroErrorItem> lista = esperar(servicio.listarErrores());
            QCOMPARE(lista.size(), 1);
            QCOMPARE(lista[0].veces, veces);
            QCOMPARE(lista[0].idError, QStringLiteral("1"));
            QCOMPARE(lista[0].ruta, std::optional<QString>(QStringLiteral("/ventas")));
            // The date was sent without a zone and is read as UTC, not as the local time of the
            // machine.
            QCOMPARE(lista[0].primeraVez,
                     QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        }
        // Always only the unresolved ones.
        const Solicitud &s = _servidor->ultima();
        QCOMPARE(s.valorConsulta(QStringLiteral("solo_sin_resolver")),
                 std::optional<QString>(QStringLiteral("true")));
    }

    void respaldos_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("legible");
        QTest::addColumn<bool>("conUltimo");
        QTest::addColumn<bool>("conHoras");
        // An empty object and one full of nulls are both readable and mean that no backup has run.
        // In the unreadable rows the last two columns are never compared, because the test returns
        // first.
        QTest::newRow("nunca respaldado") << QByteArray("{}") << true << false << false;
        QTest::newRow("todo null")
            << QByteArray(R"({"ultimo_respaldo_exitoso":null,"horas_desde_ultimo_exitoso":null,)"
                          R"("ultimos_10":null})")
            << true << false << false;
        // Two runs with one oddity each: a size written as the decimal 2048.0, which must become
        // the integer 2048, and a success flag holding text, which must count as a failure without
        // making the answer unreadable.
        QTest::newRow("con respaldo")
            << QByteArray(R"({"ultimo_respaldo_exitoso":"2025-03-01T06:00:00Z",)"
                          R"("horas_desde_ultimo_exitoso":12.5,"ultimos_10":[)"
                          R"({"exitoso":true,"tamano_bytes":2048.0,"creado_en":"2025-03-01T06:00:00Z"},)"
                          R"({"exitoso":"si","detalle":"disco lleno","creado_en":"2025-02-28T06:00:00Z"}]})")
            << true << true << true;
        // The date of each run is required, so one run without it fails the whole backup state,
        // although the last success itself may be missing.
        QTest::newRow("corrida sin creado_en")
            << QByteArray(R"({"ultimos_10":[{"exitoso":true}]})") << false << false << false;
        QTest::newRow("horas como texto")
            << QByteArray(R"({"horas_desde_ultimo_exitoso":"12"})") << false << false << false;
        QTest::newRow("tamaño como texto")
            << QByteArray(R"({"ultimos_10":[{"tamano_bytes":"1","creado_en":"2025-03-01"}]})")
            << false << false << false;
        QTest::newRow("no es un objeto") << QByteArray("[]") << false << false << false;
    }

    void respaldos()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, legible);
        QFETCH(bool, conUltimo);
        QFETCH(bool, conHoras);
        _servidor->responder("GET", "/superadmin/respaldos",
                             Respuesta::json(parsearJson(respuesta)));
        SuperAdminService servicio;
        if (!legible) {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                     esperar(servicio.obtenerEstadoRespaldos()));
            return;
        }
        const EstadoRespaldos estado = esperar(servicio.obtenerEstadoRespaldos());
        QCOMPARE(estado.ultimoRespaldoExitoso.has_value(), conUltimo);
        QCOMPARE(estado.horasDesdeUltimoExitoso.has_value(), conHoras);
        // Just one row has a last backup, and the figures below belong to it. Another row with a
        // date would need its own expected values here.
        if (conUltimo) {
            QCOMPARE(*estado.horasDesdeUltimoExitoso, 12.5);
            QCOMPARE(estado.ultimos10.size(), 2);
            QCOMPARE(estado.ultimos10[0].tamanoBytes, std::optional<qint64>(2048));
            QVERIFY(estado.ultimos10[0].exitoso);
            QVERIFY(!estado.ultimos10[1].exitoso); // only the JSON true counts
            QCOMPARE(estado.ultimos10[1].detalle,
                     std::optional<QString>(QStringLiteral("disco lleno")));
        }
    }

private:
    // Shared by all the tests and used through -> only between init and cleanup, while the server
    // is running.
    ConServidor _servidor;
};

TOVARAL_PRUEBA(TstPanelSuperAdminService)
#include "tst_panel_super_admin_service.moc"
