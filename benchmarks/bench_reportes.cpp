// The reports page: a cash cut of 5,000 sales requested, decoded and shown, beside a bare JSON
// parse of the same bytes, with the resident memory it takes; and the income chart painted for
// 365 days.
#include "core/utils/json.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/reportes/corte_caja_tab.h"
#include "pages/reportes/grafica_barras.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Builds the reply the fake server serves. Customer names are null for one sale in three (i = 0,
// 3, 6...), so both the named and the unnamed case are decoded. The two products of a sale are
// neighbours in the list: sale 3 gets the fourth and, wrapping around, the first.
Json corte(int n)
{
    const char *productos[] = {"Balata delantera", "Filtro de aceite", "Bujía de iridio",
                               "Amortiguador trasero"};
    Json ventas = Json::array();
    for (int i = 0; i < n; ++i)
        ventas.push_back(Json{
            {"folio_display", "V-" + std::to_string(1000 + i)},
            {"hora", "2024-05-31T18:05:00Z"},
            {"nombre_cliente", i % 3 ? Json("Taller Mecánico Ruiz") : Json()},
            {"nombre_usuario", "Ana Ruiz"},
            {"total", 150.5 + i},
            {"estado", "completada"},
            {"metodos_pago", Json::array({"efectivo", "tarjeta"})},
            {"productos", Json::array({Json{{"nombre_producto", productos[i % 4]}, {"cantidad", 2}},
                                       Json{{"nombre_producto", productos[(i + 1) % 4]},
                                            {"cantidad", 1.5}}})}});
    // The totals are fixed figures, not sums over ventas; only ventas_count and the payment line's
    // cantidad follow n.
    return Json{{"fecha", "2024-05-31"},
                {"ventas_count", n},
                {"ingresos_total", 1e6},
                {"efectivo_esperado", 5e5},
                {"desglose_metodo_pago",
                 Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 5e5}, {"cantidad", n}}})},
                {"ventas", ventas}};
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 5000;
    // Serialized once, before any clock runs, so the server and the bare parse below work from
    // identical bytes.
    const QByteArray bytes = serializarJson(corte(n));
    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    // The id in this anchored path has to match the one given to CorteCajaTab below, or the tab's
    // request finds no answer here.
    servidor.responder("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                       Respuesta::cruda(bytes, "application/json"));

    QList<double> carga, parseo;
    qint64 memoria = -1;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        // Read before the tab exists, so the difference covers the widget as well as its decoded
        // data.
        const qint64 antes = memoriaResidenteKb();
        reloj.restart();
        auto *tab = new CorteCajaTab(QStringLiteral("12"), QStringLiteral("Refacciones"),
                                     QStringLiteral("America/Mexico_City"));
        tab->resize(1000, 900);
        tab->show();
        // Loading may not have begun on the first pass, so the loop also waits for a cut to exist.
        // Each pass handles events for 5 ms at most, and the whole wait is bounded at 120 s.
        while ((tab->cargando() || !tab->corte()) && reloj.elapsed() < 120000)
            app.processEvents(QEventLoop::AllEvents, 5);
        // One more turn of the event loop, inside the timed span, for the work the arrival of the
        // data left queued.
        app.processEvents();
        carga.append(milisegundos(reloj));
        // Only the first round counts: later ones can reuse memory the process already holds and
        // would show less growth.
        if (ronda == 0)
            memoria = memoriaResidenteKb() - antes;
        // The tab has no parent, so it is deleted by hand, before the clock restarts for the bare
        // parse.
        delete tab;
        app.processEvents();

        reloj.restart();
        const Json parseado = parsearJson(bytes);
        parseo.append(milisegundos(reloj));
        if (parseado.at("ventas").size() != size_t(n))
            return 1;
    }

    QList<UtilidadDia> dias;
    // Incomes vary between 500 and 4,499 so the bars differ in height: day 108 gives 500 + 3996 =
    // 4496, and day 109 wraps to 500 + 33 = 533.
    for (int i = 0; i < 365; ++i)
        dias.append(UtilidadDia{QDate(2024, 1, 1).addDays(i), 500.0 + (i * 37) % 4000, 0, 1});
    GraficaBarras grafica(dias);
    grafica.resize(1200, GraficaBarras::altoFila);
    QImage imagen(grafica.size(), QImage::Format_ARGB32_Premultiplied);
    QList<double> pintura;
    for (int ronda = 0; ronda < 20; ++ronda) {
        reloj.restart();
        // Paints straight into the image, so no window has to be shown and no screen refresh
        // enters the time.
        grafica.render(&imagen);
        pintura.append(milisegundos(reloj));
    }

    QTextStream out(stdout);
    out << "corte de caja: " << n << " ventas (" << bytes.size() / 1024 << " KiB)\n"
        << "pedido, decodificación y corte en pantalla: mediana " << mediana(carga) << " ms\n"
        << "solo el análisis JSON de los mismos bytes: mediana " << mediana(parseo) << " ms\n"
        << "memoria residente del corte en pantalla (primera vez): "
        << textoMiB(memoria)
        << " MiB\n"
        << "gráfica de 365 días pintada: mediana " << mediana(pintura) << " ms\n";
    return 0;
}
