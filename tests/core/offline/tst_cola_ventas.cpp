/*
 * Checks the queue of pending sales through its static calls and through the raw entries of its
 * file. Each test starts in an empty folder with the queue already open, and cleanup closes it
 * before the folder is let go. A sale enters with encolar, stays listed while it waits or after it
 * has been marked as failed, and leaves with marcarSincronizada. The helpers that touch raw
 * entries close the queue, open its file as a plain box and start the queue again, so calling one
 * is also a restart.
 */
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"

#include "ventas_de_prueba.h"
#include "registro_pruebas.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tvx;
using tvx::test::ventaDePrueba;

namespace {

// Keeps the order of the list, so comparing the result checks which sales are there and their
// order at once.
QStringList ids(const QList<VentaPendiente> &ventas)
{
    QStringList resultado;
    for (const VentaPendiente &v : ventas)
        resultado << v.idVentaLocal;
    return resultado;
}

// Runs SQL on the queue's file through a connection of its own, as another program would.
void sqlAparte(const QString &sql)
{
    const QString nombre = QStringLiteral("prueba_aparte");
    {
        // The queue stays open on the same file meanwhile. The block ends the connection and its
        // query before removeDatabase, which needs them gone.
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        bd.setDatabaseName(CajaClaveValor::rutaDe(ColaVentasService::nombreCaja()));
        QVERIFY(bd.open());
        QSqlQuery consulta(bd);
        QVERIFY2(consulta.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(nombre);
}

} // namespace

class TstColaVentas : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;

    // The raw entry, read with the queue closed.
    std::optional<QByteArray> entrada(const QString &clave)
    {
        // Closing first means the value comes from the file and not from anything the queue holds
        // in memory. An absent key gives an empty optional.
        ColaVentasService::cerrar();
        std::optional<QByteArray> valor;
        {
            CajaClaveValor caja(ColaVentasService::nombreCaja(), Durabilidad::completa);
            valor = caja.leer(clave);
        }
        // Leaves the queue open as init did, so a test can go on using it after the call.
        ColaVentasService::inicializar();
        return valor;
    }

    // Goes round encolar, so a test can store bytes that the queue would not write itself.
    void escribirCrudo(const QString &clave, const QByteArray &valor)
    {
        ColaVentasService::cerrar();
        {
            CajaClaveValor caja(ColaVentasService::nombreCaja(), Durabilidad::completa);
            caja.escribir(clave, valor);
        }
        ColaVentasService::inicializar();
    }

private slots:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        // The folder has to be set before inicializar, which opens the file inside it.
        CajaClaveValor::establecerCarpetaParaPruebas(_dir->path());
        ColaVentasService::inicializar();
    }
    void cleanup()
    {
        ColaVentasService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
    }

    void registroGuardadoEnSuOrden()
    {
        VentaPendiente venta =
            ventaDePrueba(QStringLiteral("6f1c0e9a-1b7e-4c55-9d0b-3c2f4a5e6d7f"));
        // The 42 milliseconds check the padding: they must be written as ".042", in local time and
        // with no offset after them.
        venta.creadoEn = QDateTime(QDate(2025, 3, 1), QTime(10, 5, 7, 42), Qt::LocalTime);
        ColaVentasService::encolar(venta);

        // Compared byte for byte, which also fixes the order of the fields and that an absent
        // error is written as null instead of left out. Comparing parsed values would miss both.
        const QByteArray esperado =
            "{\"idVentaLocal\":\"6f1c0e9a-1b7e-4c55-9d0b-3c2f4a5e6d7f\",\"payload\":" +
            serializarJson(venta.payload) +
            ",\"creadoEn\":\"2025-03-01T10:05:07.042\",\"estado\":\"pendiente\","
            "\"ultimoError\":null}";
        QCOMPARE(entrada(venta.idVentaLocal), esperado);

        // The call to entrada restarted the queue, so this sale has been decoded from the file.
        const QList<VentaPendiente> listadas = ColaVentasService::obtenerPendientes();
        QCOMPARE(listadas.size(), 1);
        QCOMPARE(listadas[0].idVentaLocal, venta.idVentaLocal);
        QCOMPARE(serializarJson(listadas[0].payload), serializarJson(venta.payload));
        QCOMPARE(listadas[0].creadoEn, venta.creadoEn);
        QCOMPARE(listadas[0].estado, QStringLiteral("pendiente"));
        QVERIFY(!listadas[0].ultimoError);
    }

    void ordenReemplazoYEstados()
    {
        // Queued as c, a, b and listed below as a, b, c: the list does not follow the order of the
        // calls.
        for (const char *id : {"c", "a", "b"})
            ColaVentasService::encolar(ventaDePrueba(QString::fromLatin1(id)));
        // Queuing an id again replaces its sale: the count stays at 3 and the amount becomes 999.
        ColaVentasService::encolar(ventaDePrueba(QStringLiteral("a"), 999.0));
        QCOMPARE(ColaVentasService::cantidadPendientes(), 3);
        QCOMPARE(ids(ColaVentasService::obtenerPendientes()),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(ColaVentasService::obtenerPendientes()[0].payload["pagos"][0]["monto"], 999.0);
        QVERIFY(ColaVentasService::obtenerConError().isEmpty());

        const QString motivo = QStringLiteral("POST /ventas\nError: Stock insuficiente");
        // The line break in the reason has to survive being stored as JSON. Marking an unknown id
        // neither throws nor adds an entry, and a failed sale still counts as pending, so the
        // count is still 3.
        ColaVentasService::marcarError(QStringLiteral("b"), motivo);
        ColaVentasService::marcarError(QStringLiteral("no-existe"), motivo);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 3);
        const QList<VentaPendiente> conError = ColaVentasService::obtenerConError();
        QCOMPARE(ids(conError), QStringList{QStringLiteral("b")});
        QCOMPARE(conError[0].estado, QStringLiteral("error"));
        QCOMPARE(conError[0].ultimoError, motivo);
        // Marking it failed keeps the payload exactly as it was queued.
        QCOMPARE(serializarJson(conError[0].payload),
                 serializarJson(test::payloadDePrueba(QStringLiteral("b"))));

        // This takes the sale out of the queue altogether, and an unknown id is passed over in
        // silence. The failed "b" stays listed beside "c".
        ColaVentasService::marcarSincronizada(QStringLiteral("a"));
        ColaVentasService::marcarSincronizada(QStringLiteral("no-existe"));
        QCOMPARE(ids(ColaVentasService::obtenerPendientes()),
                 (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(ColaVentasService::cantidadPendientes(), 2);
    }

    // Each row is a raw record, whether it can be read, and the state it should then show. A state
    // that is missing or null reads as "pendiente"; a wrong type in a field is not replaced by a
    // default but makes the whole record unreadable.
    void lecturaDeRegistros_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<bool>("legible");
        QTest::addColumn<QString>("estado");
        const QByteArray p = "\"payload\":{\"id_venta_local\":\"x\"}";
        QTest::newRow("sin estado") << QByteArray("{\"idVentaLocal\":\"x\"," + p +
                                                  ",\"creadoEn\":\"2025-03-01T10:00:00.000\"}")
                                    << true << QStringLiteral("pendiente");
        // Six digits of fraction are accepted and cut to milliseconds: ".123456" is expected back
        // as 123.
        QTest::newRow("estado null")
            << QByteArray("{\"idVentaLocal\":\"x\"," + p +
                          ",\"creadoEn\":\"2025-03-01T10:00:00.123456\",\"estado\":null}")
            << true << QStringLiteral("pendiente");
        QTest::newRow("error") << QByteArray("{\"idVentaLocal\":\"x\"," + p +
                                             ",\"creadoEn\":\"2025-03-01T10:00:00\","
                                             "\"estado\":\"error\",\"ultimoError\":\"x\"}")
                               << true << QStringLiteral("error");
        QTest::newRow("payload lista")
            << QByteArray("{\"idVentaLocal\":\"x\",\"payload\":[],\"creadoEn\":\"2025-03-01\"}")
            << false << QString();
        QTest::newRow("fecha ilegible")
            << QByteArray("{\"idVentaLocal\":\"x\"," + p + ",\"creadoEn\":\"ayer\"}") << false
            << QString();
        // A number is refused where text belongs; it is not turned into "7".
        QTest::newRow("id numerico")
            << QByteArray("{\"idVentaLocal\":7," + p + ",\"creadoEn\":\"2025-03-01T10:00:00\"}")
            << false << QString();
        // The error may be missing, null or text, but a value of another type spoils the record
        // even though the field is optional.
        QTest::newRow("ultimoError numerico")
            << QByteArray("{\"idVentaLocal\":\"x\"," + p +
                          ",\"creadoEn\":\"2025-03-01T10:00:00\",\"ultimoError\":5}")
            << false << QString();
        QTest::newRow("no es JSON") << QByteArray("{\"idVentaLocal\":") << false << QString();
    }
    // Qt Test runs this once for each row above, with init and cleanup around each run.
    void lecturaDeRegistros()
    {
        QFETCH(QByteArray, valor);
        QFETCH(bool, legible);
        QFETCH(QString, estado);
        ColaVentasService::encolar(ventaDePrueba(QStringLiteral("a")));
        ColaVentasService::encolar(ventaDePrueba(QStringLiteral("c")));
        // Stored under "b" although the record calls itself "x". The key puts it between two good
        // sales, so the test sees whether a bad record stops the reading of those after it.
        escribirCrudo(QStringLiteral("b"), valor);

        const QList<VentaPendiente> ventas = ColaVentasService::obtenerPendientes();
        // The count covers stored entries, readable or not: with a bad record it is still 3 while
        // the list has 2.
        QCOMPARE(ColaVentasService::cantidadPendientes(), 3);
        if (legible) {
            QCOMPARE(ventas.size(), 3);
            QCOMPARE(ventas[1].estado, estado);
            // The expected milliseconds come from the row itself: 123 for the one with a fraction
            // of ".123456", 0 for the others.
            QCOMPARE(ventas[1].creadoEn,
                     QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, valor.contains(".123") ? 123 : 0),
                               Qt::LocalTime));
        } else {
            // One unreadable record holds back nobody and is left exactly as it was.
            QCOMPARE(ids(ventas), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
            // Reads the entry from the file after the listing has passed over it, so a listing
            // that deleted or rewrote it would fail here.
            QCOMPARE(entrada(QStringLiteral("b")), valor);
        }
    }

    void cerradaEscribirFallaLeerVacio()
    {
        ColaVentasService::encolar(ventaDePrueba(QStringLiteral("a")));
        ColaVentasService::cerrar();
        QVERIFY(ColaVentasService::obtenerPendientes().isEmpty());
        QVERIFY(ColaVentasService::obtenerConError().isEmpty());
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        // Reading a closed queue gives nothing, but writing throws, so a caller cannot take a sale
        // for queued when it was not stored.
        QVERIFY_THROWS_EXCEPTION(ErrorCaja,
                                 ColaVentasService::encolar(ventaDePrueba(QStringLiteral("b"))));
        // The id "a" is in the file, so the error comes from the queue being closed; for an
        // unknown id an open queue stays silent.
        QVERIFY_THROWS_EXCEPTION(ErrorCaja,
                                 ColaVentasService::marcarError(QStringLiteral("a"), {}));
        QVERIFY_THROWS_EXCEPTION(ErrorCaja,
                                 ColaVentasService::marcarSincronizada(QStringLiteral("a")));
        ColaVentasService::inicializar();
        // Opened again, the queue holds just what it had: the refused "b" left no trace and "a"
        // was not removed.
        QCOMPARE(ids(ColaVentasService::obtenerPendientes()), QStringList{QStringLiteral("a")});
    }

    void escrituraQueNoSePuedeHacerFalla()
    {
        // Queued while the table still exists, so that marcarSincronizada has a real sale to
        // remove later.
        ColaVentasService::encolar(ventaDePrueba(QStringLiteral("a")));
        // The file broken underneath the open box: the write cannot land anywhere.
        sqlAparte(QStringLiteral("DROP TABLE caja"));
        QVERIFY_THROWS_EXCEPTION(ErrorCaja,
                                 ColaVentasService::encolar(ventaDePrueba(QStringLiteral("b"))));
        // Removing fails as loudly as adding: a sale that could not be taken out must not be
        // reported as done.
        QVERIFY_THROWS_EXCEPTION(ErrorCaja,
                                 ColaVentasService::marcarSincronizada(QStringLiteral("a")));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstColaVentas)
#include "tst_cola_ventas.moc"
