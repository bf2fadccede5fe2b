// A queued sale must survive the app being killed at any moment: each round starts a child that
// queues sales, kills it at a random moment and checks that every sale it reported is intact.
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"

#include "registro_pruebas.h"
#include "ventas_de_prueba.h"

#include <QDir>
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

QByteArray contenidoDe(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

bool escribirEn(const QString &ruta, const QByteArray &bytes)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(bytes) == bytes.size();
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

    // The queue's move into the new folder killed at any moment: the next start finds every
    // sale in one whole queue, and nothing the move left half done.
    void mudanzaSobreviveAlKill()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ayudante =
            QCoreApplication::applicationDirPath() + QStringLiteral("/ayudante_cola");
        const QString nombre = ColaVentasService::nombreCaja();
        // A queue of some size with its log, as a crash leaves it in the older folder.
        QStringList ids;
        QByteArray modelo;
        QByteArray modeloDiario;
        {
            CajaClaveValor::establecerCarpetaParaPruebas(dir.filePath(QStringLiteral("modelo")));
            CajaClaveValor caja(nombre, Durabilidad::normal);
            for (int i = 0; i < 400; ++i) {
                ids << QStringLiteral("m-%1").arg(i, 4, 10, QLatin1Char('0'));
                caja.escribir(ids.last(), serializarJson(test::ventaDePrueba(ids.last()).toJson()) +
                                              QByteArray(4000, ' '));
            }
            modelo = contenidoDe(CajaClaveValor::rutaDe(nombre));
            modeloDiario = contenidoDe(CajaClaveValor::rutaDe(nombre) + QStringLiteral("-wal"));
        }
        QVERIFY(!modeloDiario.isEmpty());
        CajaClaveValor::establecerCarpetaParaPruebas({});

        const quint32 semilla = QRandomGenerator::global()->generate();
        qInfo() << "semilla" << semilla;
        QRandomGenerator azar(semilla);
        int cortadas = 0;
        long long duracion = 0;
        for (int ronda = 0; ronda < 24; ++ronda) {
            const QString anterior = dir.filePath(QStringLiteral("anterior%1").arg(ronda));
            const QString nueva = dir.filePath(QStringLiteral("nueva%1").arg(ronda));
            QVERIFY(QDir().mkpath(anterior));
            const QString viejo = QDir(anterior).filePath(nombre + QStringLiteral(".sqlite"));
            QVERIFY(escribirEn(viejo, modelo));
            QVERIFY(escribirEn(viejo + QStringLiteral("-wal"), modeloDiario));

            QProcess hijo;
            hijo.start(ayudante, {QStringLiteral("mudar"), anterior, nueva});
            QVERIFY2(hijo.waitForStarted(30000), qPrintable(hijo.errorString()));
            QByteArray salida;
            QVERIFY(QTest::qWaitFor(
                [&] { return (salida += hijo.readAllStandardOutput()).contains("listo"); }, 30000));
            if (ronda == 0) {
                // Once whole, to learn how long a move takes here.
                QVERIFY(hijo.state() == QProcess::NotRunning || hijo.waitForFinished(30000));
                salida += hijo.readAllStandardOutput();
                const qsizetype hecho = salida.indexOf("hecho ");
                QVERIFY(hecho >= 0);
                duracion = std::max(salida.mid(hecho + 6).trimmed().toLongLong(), 2LL);
            } else {
                QTest::qWait(int(azar.bounded(duracion + 1))); // a random crash moment, on purpose
                hijo.kill();
                // It may have ended by itself already.
                QVERIFY(hijo.state() == QProcess::NotRunning || hijo.waitForFinished(30000));
            }
            salida += hijo.readAllStandardOutput();
            QVERIFY(!salida.contains("fallida"));
            if (!salida.contains("hecho"))
                ++cortadas;

            // The next start: the move is finished or done again, and the queue opens whole.
            CajaClaveValor::establecerCarpetaParaPruebas(nueva, anterior);
            const MudanzaCajas mudanza = CajaClaveValor::mudar({nombre}, anterior);
            QVERIFY2(mudanza.fallida.isEmpty(), qPrintable(mudanza.motivo));
            QCOMPARE(mudanza.conservadas, QStringList());
            QCOMPARE(QDir(anterior).entryList(QDir::Files), QStringList());
            QCOMPARE(QDir(nueva).entryList({QStringLiteral("*.mudando*")}, QDir::Files),
                     QStringList());
            ColaVentasService::inicializar();
            QVERIFY(ColaVentasService::tomarAviso().isEmpty());
            QStringList leidas;
            for (const VentaPendiente &venta : ColaVentasService::obtenerPendientes())
                leidas << venta.idVentaLocal;
            QCOMPARE(leidas, ids);
            ColaVentasService::cerrar();
        }
        qInfo() << cortadas << "mudanzas cortadas de 23; una entera tardó" << duracion << "ms";
        // Some kills must have landed during the move, not only after it.
        QVERIFY(cortadas >= 3);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstColaVentasCaidas)
#include "tst_cola_ventas_caidas.moc"
