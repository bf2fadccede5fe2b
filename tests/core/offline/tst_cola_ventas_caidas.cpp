// A queued sale must survive the app being killed at any moment: each round starts a child that
// queues sales, kills it at a random moment and checks that every sale it reported is intact.
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"

#include "ventas_de_prueba.h"
#include "registro_pruebas.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tvx;

namespace {

QString integridad(const QString &ruta)
{
    const QString nombre = QStringLiteral("revision_integridad");
    QString resultado;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        bd.setDatabaseName(ruta);
        if (!bd.open())
            return QStringLiteral("no abre");
        QSqlQuery consulta(bd);
        if (consulta.exec(QStringLiteral("PRAGMA integrity_check")) && consulta.next())
            resultado = consulta.value(0).toString();
    }
    QSqlDatabase::removeDatabase(nombre);
    return resultado;
}

} // namespace

class TstColaVentasCaidas : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ColaVentasService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
    }

    void ventasReportadasSobrevivenAlKill()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CajaClaveValor::establecerCarpetaParaPruebas(dir.path());
        const QString ayudante =
            QCoreApplication::applicationDirPath() + QStringLiteral("/ayudante_cola");
        QVERIFY(QFile::exists(ayudante));

        const quint32 semilla = QRandomGenerator::global()->generate();
        qInfo() << "semilla" << semilla;
        QRandomGenerator azar(semilla);

        // Each reported sale with its payload's exact text.
        QHash<QString, QByteArray> reportadas;
        int rondasConVentas = 0;
        for (int ronda = 0; ronda < 50; ++ronda) {
            QProcess hijo;
            hijo.start(ayudante,
                       {dir.path(), QStringLiteral("r%1").arg(ronda, 2, 10, QLatin1Char('0'))});
            QVERIFY2(hijo.waitForStarted(30000), qPrintable(hijo.errorString()));
            QByteArray salida;
            const auto lineasLeidas = [&] {
                salida += hijo.readAllStandardOutput();
                return salida.count('\n');
            };
            if (ronda % 5 == 0) {
                // Now and then while the box is still being opened (and recovered).
                QTest::qWait(int(azar.bounded(15))); // the crash moment varies: time on purpose
            } else {
                // "listo" and a few sales, then a moment that falls anywhere in the next write.
                const int meta = 1 + int(azar.bounded(1, 12));
                QVERIFY(QTest::qWaitFor([&] { return lineasLeidas() >= meta; }, 30000));
                QTest::qWait(int(azar.bounded(4))); // a random crash moment, on purpose
            }
            hijo.kill();
            QVERIFY(hijo.waitForFinished(30000));
            QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);
            lineasLeidas();

            // Only whole lines: a line cut by the kill was not reported.
            QList<QByteArray> lineas = salida.split('\n');
            lineas.removeLast();
            int nuevas = 0;
            for (const QByteArray &linea : std::as_const(lineas))
                if (linea != "listo") {
                    const QString id = QString::fromUtf8(linea);
                    reportadas.insert(id, serializarJson(test::payloadDePrueba(id)));
                    ++nuevas;
                }
            if (nuevas > 0)
                ++rondasConVentas;

            QCOMPARE(integridad(CajaClaveValor::rutaDe(ColaVentasService::nombreCaja())),
                     QStringLiteral("ok"));
            // Opened as the queue opens it; compared as text, so that the check stays cheap
            // while the box grows.
            QList<QPair<QString, QByteArray>> entradas;
            try {
                CajaClaveValor caja(ColaVentasService::nombreCaja(), Durabilidad::completa);
                entradas = caja.entradas();
            } catch (const ErrorCaja &e) {
                QFAIL(e.what());
            }
            QHash<QString, QByteArray> guardadas;
            for (const auto &[clave, valor] : std::as_const(entradas)) {
                guardadas.insert(clave, valor);
                if (!reportadas.contains(clave)) {
                    // The sale being written at the kill: absent or whole, never half written.
                    const VentaPendiente venta = VentaPendiente::fromJson(parsearJson(valor));
                    QCOMPARE(serializarJson(venta.payload),
                             serializarJson(test::payloadDePrueba(clave)));
                }
            }
            for (auto it = reportadas.cbegin(); it != reportadas.cend(); ++it) {
                QVERIFY2(guardadas.contains(it.key()), qPrintable(it.key()));
                QCOMPARE(test::textoPayload(guardadas.value(it.key())), it.value());
            }
        }
        // The kills must have landed while sales were being written, not only before.
        QVERIFY(rondasConVentas >= 40);
        qInfo() << reportadas.size() << "ventas reportadas en" << rondasConVentas << "rondas";
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstColaVentasCaidas)
#include "tst_cola_ventas_caidas.moc"
