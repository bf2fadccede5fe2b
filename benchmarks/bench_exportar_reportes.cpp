// Writes a cash cut of 20,000 sales as CSV, XLSX and PDF and reports each beside a bare loop that
// joins the same texts, with the peak memory each writer reached (Linux: VmHWM, reset between
// writers). The bare loop is the floor: what any writer pays just to touch every text once.
#include "core/exportacion/csv.h"
#include "core/exportacion/reporte_exportador.h"
#include "core/printing/reporte_pdf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <functional>

using namespace tvx;

namespace {

constexpr int kVentas = 20000;
const QString kZona = QStringLiteral("America/Mexico_City");

// Builds the cut from the index, with clients, payment methods and product lines varied enough to
// fill each column of the reports.
CorteCaja corte()
{
    CorteCaja c;
    c.fecha = QDate(2024, 5, 31);
    c.ventasCount = kVentas;
    // Starts at zero because the loop adds each sale's total, which keeps the income equal to the
    // sum of the rows.
    c.ingresosTotal = 0;
    c.desgloseMetodoPago = {{QStringLiteral("efectivo"), 1000, 10, QStringLiteral("venta")},
                            {QStringLiteral("tarjeta"), 2000, 20, QStringLiteral("venta")}};
    for (int i = 0; i < kVentas; ++i) {
        VentaResumenCorte v;
        v.folioDisplay = QStringLiteral("A-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        // Sales are two seconds apart from 14:00 UTC. The last one falls 39,998 seconds later, at
        // 01:06:38 UTC on 1 June, which is still 19:06:38 on 31 May in Mexico City, so the whole
        // cut stays within one local day.
        v.hora = QDateTime(c.fecha, QTime(14, 0), Qt::UTC).addSecs(i * 2);
        // Every fourth sale has no client; textos() writes "Mostrador" for those.
        if (i % 4)
            v.nombreCliente = QStringLiteral("Taller Núñez %1").arg(i % 300);
        v.nombreUsuario = QStringLiteral("Ana López");
        v.total = 123.45 + i % 1000;
        v.estado = QStringLiteral("completada");
        v.metodosPago = i % 3 ? QStringList{QStringLiteral("efectivo")}
                              : QStringList{QStringLiteral("efectivo"), QStringLiteral("tarjeta")};
        v.productos = {{QStringLiteral("Balata delantera cerámica"), 2},
                       {QStringLiteral("Aceite 5W-30"), 1.5}};
        c.ingresosTotal += v.total;
        c.ventas.append(v);
    }
    return c;
}

// The texts of the sales rows, ready to join.
QList<QStringList> textos(const CorteCaja &c)
{
    QList<QStringList> filas;
    for (const VentaResumenCorte &v : c.ventas)
        filas.append({v.hora.toString(QStringLiteral("HH:mm")), v.folioDisplay,
                      ReporteExportador::_formatearProductos(v.productos),
                      v.nombreCliente.value_or(QStringLiteral("Mostrador")), v.nombreUsuario,
                      v.metodosPago.join(QStringLiteral(" + ")), v.estado,
                      ReporteExportador::textoMonto(v.total)});
    return filas;
}

// On Linux, writing 5 here lowers the process's peak resident size to its current size. Without
// this, a later writer would show the peak of an earlier, larger one. Where the file cannot be
// opened, nothing happens.
void reiniciarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Reads the peak since the last reset, in KiB. A line such as "VmHWM:   12345 kB" loses its
// six-character label, is trimmed and split at the space, leaving 12345. Returns -1 when the file
// or the line is absent.
qint64 picoKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : f.readAll().split('\n'))
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Blocks until the coroutine finishes, so it can be timed like an ordinary call. The task is moved
// because it cannot be copied.
template <typename T> T esperarTarea(QCoro::Task<T> tarea)
{
    return QCoro::waitFor(std::move(tarea));
}

struct Medida
{
    qint64 ms = 0;
    // The absolute peak during the work; the report subtracts the starting figure.
    qint64 picoKb = 0;
    // Whatever size the work returned; for the bare loop it is a count of QString characters
    // rather than bytes.
    qint64 bytes = 0;
};

// The peak is reset just before the clock starts. Braced initialisers are evaluated left to right,
// so the time is taken before /proc is read and that reading is not charged to the work.
Medida medir(const std::function<qint64()> &trabajo)
{
    reiniciarPico();
    QElapsedTimer reloj;
    reloj.start();
    const qint64 bytes = trabajo();
    return {reloj.elapsed(), picoKb(), bytes};
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const CorteCaja c = corte();
    // The texts are formatted before any clock runs, so the bare loop pays for joining alone.
    const QList<QStringList> filas = textos(c);
    const QString empresa = QStringLiteral("Refacciones Pérez");
    // Read with the cut and its texts already built, so their memory counts as part of the start.
    const qint64 base = picoKb();

    const Medida bare = medir([&] {
        QString todo;
        for (const QStringList &f : filas) {
            todo += f.join(QLatin1Char(','));
            todo += QStringLiteral("\r\n");
        }
        return qint64(todo.size());
    });
    // The time includes converting the text to Latin-1 as well as building it.
    const Medida csv = medir([&] {
        return qint64(codificarLatin1(ReporteExportador::corteCajaCsv(c, empresa, kZona)).size());
    });
    const Medida xlsx = medir(
        [&] { return qint64(ReporteExportador::corteCajaXlsx(c, empresa, kZona).size()); });
    const Medida pdf = medir([&] {
        return qint64(esperarTarea(ReportePdf::corteCajaPdf(c, empresa, kZona)).size());
    });

    QTextStream out(stdout);
    const auto linea = [&](const char *nombre, const Medida &m) {
        // The divisions are whole-number ones, so an unreadable peak of -1 prints as 0 MiB.
        out << nombre << ": " << m.ms << " ms, " << m.bytes / 1024 << " KiB out, peak "
            << m.picoKb / 1024 << " MiB (" << (m.picoKb - base) / 1024 << " MiB over the start)";
        // The bare loop is recognised by its address, so the lambda must take the measure by
        // reference. A bare time of 0 ms counts as 1 to avoid dividing by zero: 250 ms would then
        // print as 250x.
        if (&m != &bare)
            out << ", " << double(m.ms) / double(qMax<qint64>(bare.ms, 1)) << "x the bare loop";
        out << '\n';
    };
    out << kVentas << " sales; resident at start " << base / 1024 << " MiB\n";
    linea("bare join of the same texts", bare);
    linea("corteCajaCsv + Latin-1     ", csv);
    linea("corteCajaXlsx              ", xlsx);
    linea("corteCajaPdf               ", pdf);
    return 0;
}
