// Queues 1,000 sales through the offline queue and reports, beside it, a bare SQLite insert loop
// with the same durability (WAL, synchronous=FULL) writing the same texts. Every write of both is
// on disk when it returns, so the time is mostly the disk's sync; the queue should stay close.
// The two sides alternate, which side goes first changing each round, so that a busy moment of
// a shared disk falls on both; the figure is the median of the per-round ratios. A last line
// runs the bare loop with synchronous=OFF: the part of the time that is not the disk's sync.
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "medidas_bench.h"
#include "venta_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <limits>

using namespace tvx;

namespace {

constexpr int kVentas = 1000;
constexpr int kRondas = 11;

qint64 colaVentas(const QList<VentaPendiente> &ventas)
{
    QTemporaryDir dir;
    CajaClaveValor::establecerCarpetaParaPruebas(dir.path());
    ColaVentasService::inicializar();
    QElapsedTimer reloj;
    reloj.start();
    for (const VentaPendiente &v : ventas)
        ColaVentasService::encolar(v);
    const qint64 ns = reloj.nsecsElapsed();
    if (ColaVentasService::cantidadPendientes() != ventas.size())
        qFatal("faltan ventas en la cola");
    ColaVentasService::cerrar();
    return ns;
}

qint64 sqliteSolo(const QList<QPair<QString, QString>> &filas, bool sincronia = true)
{
    QTemporaryDir dir;
    qint64 ns = 0;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("b"));
        bd.setDatabaseName(dir.filePath(QStringLiteral("bare.sqlite")));
        bd.open();
        QSqlQuery q(bd);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(sincronia ? QStringLiteral("PRAGMA synchronous=FULL")
                         : QStringLiteral("PRAGMA synchronous=OFF"));
        q.exec(QStringLiteral(
            "CREATE TABLE caja (clave TEXT PRIMARY KEY NOT NULL, valor TEXT NOT NULL)"));
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO caja (clave, valor) VALUES (?, ?)"));
        QElapsedTimer reloj;
        reloj.start();
        for (const auto &[clave, valor] : filas) {
            q.bindValue(0, clave);
            q.bindValue(1, valor);
            if (!q.exec())
                qFatal("insert failed");
        }
        ns = reloj.nsecsElapsed();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
    return ns;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<VentaPendiente> ventas;
    QList<QPair<QString, QString>> filas;
    for (int n = 0; n < kVentas; ++n) {
        ventas.append(bench::ventaBench(n, 1, true));
        filas.append({ventas.last().idVentaLocal,
                      QString::fromUtf8(serializarJson(ventas.last().toJson()))});
    }
    QList<double> colas;
    QList<double> solos;
    QList<double> razones;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        qint64 cola = 0;
        qint64 solo = 0;
        if (ronda % 2 == 0) {
            cola = colaVentas(ventas);
            solo = sqliteSolo(filas);
        } else {
            solo = sqliteSolo(filas);
            cola = colaVentas(ventas);
        }
        colas.append(double(cola) / 1e6);
        solos.append(double(solo) / 1e6);
        razones.append(double(cola) / double(std::max<qint64>(1, solo)));
    }
    QList<double> sinSincronia;
    for (int ronda = 0; ronda < 3; ++ronda)
        sinSincronia.append(double(sqliteSolo(filas, false)) / 1e6);

    const double cola = bench::mediana(colas);
    const double solo = bench::mediana(solos);
    const double libre = bench::mediana(sinSincronia);
    QTextStream out(stdout);
    out << "ColaVentasService::encolar x" << kVentas << ": median " << cola << " ms ("
        << cola * 1000 / kVentas << " us per sale)\n"
        << "bare SQLite insert loop x" << kVentas << ":    median " << solo << " ms ("
        << solo * 1000 / kVentas << " us per row)\n"
        << "ratio: median " << bench::mediana(razones) << " of " << kRondas
        << " alternating rounds (min " << *std::min_element(razones.cbegin(), razones.cend())
        << ", max " << *std::max_element(razones.cbegin(), razones.cend()) << ")\n"
        << "bare SQLite loop with synchronous=OFF: median " << libre << " ms ("
        << libre * 1000 / kVentas << " us per row; the rest is the disk's sync)\n";
    return 0;
}
