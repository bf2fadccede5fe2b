// The returns history with 20,000 returns: the answer decoded and the first two pages of cards
// on screen, beside a bare JSON parse of the same bytes, and the resident memory the loaded list
// takes.
#include "core/widgets/pestanas_frescas.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/devoluciones/devoluciones_page.h"
#include "pages/devoluciones/historial_tab.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QTextStream>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Builds n returns that cycle through four refund methods and one to three detail lines. The total
// goes as text and the line amounts as numbers, so both forms are decoded.
Json devoluciones(int n)
{
    const char *metodos[] = {"efectivo", "tarjeta", "transferencia", "nota_credito"};
    const char *productos[] = {"Balata delantera", "Filtro de aceite", "Bujía de iridio",
                               "Amortiguador trasero"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        Json detalles = Json::array();
        // Return i has i % 3 + 1 lines. Since j never exceeds 2, i * 3 + j gives ids that do not
        // repeat: return 4 has dd12 and dd13, return 5 starts at dd15.
        for (int j = 0; j <= i % 3; ++j)
            detalles.push_back(Json{{"id_detalle_devolucion", "dd" + std::to_string(i * 3 + j)},
                                    {"nombre_producto", productos[(i + j) % 4]},
                                    {"cantidad", 1 + j},
                                    {"monto", 150.5 * (1 + j)}});
        lista.push_back(Json{{"id_devolucion", "dv" + std::to_string(i)},
                             {"folio", "DEV-" + std::to_string(i)},
                             {"folio_venta", "V-" + std::to_string(1000 + i)},
                             {"nombre_usuario", "Ana Ruiz"},
                             {"motivo", "Pieza equivocada"},
                             {"monto_total", "301.00"},
                             {"metodo_reembolso", metodos[i % 4]},
                             {"fecha", "2024-05-01T16:30:00Z"},
                             {"detalles", detalles}});
    }
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    const QByteArray bytes = serializarJson(devoluciones(n));
    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    // The anchors limit this empty answer to exactly /ventas/12, so a longer path would not match
    // it.
    servidor.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(Json::array()));
    servidor.responder("GET", "/devoluciones/12", Respuesta::cruda(bytes, "application/json"));

    DevolucionesPage pagina(QStringLiteral("12"));
    pagina.resize(1280, 900);
    pagina.show();
    // Handles what showing the page queued before the history measurement begins.
    app.processEvents();

    // These steps capture the page by reference, so it has to outlive the call to
    // medirHistorial(). Tab 1 opens the history and tab 0 leaves it.
    PasosHistorial pasos;
    pasos.abrir = [&] { pagina.pestanas()->mostrarPestana(1); };
    // A null history counts as not loading. Once the tab exists, comparing its size with n keeps
    // the step true until all the returns have arrived, even if the loading flag is down.
    pasos.cargando = [&] {
        HistorialTab *h = pagina.historial();
        return h && (h->cargando() || h->devoluciones().size() < n);
    };
    // Has no null check, so it may be called only once the history tab exists.
    pasos.paginacion = [&] { return pagina.historial()->paginacion(); };
    pasos.volver = [&] { pagina.pestanas()->mostrarPestana(0); };
    const std::optional<MedidaHistorial> medida = medirHistorial(bytes, n, pasos);
    // An empty measure ends the run with code 1 before it is dereferenced for the report.
    if (!medida)
        return 1;
    QTextStream out(stdout);
    informarHistorial(out, "devoluciones", n, bytes.size(),
                      "pedido, decodificación y dos páginas de tarjetas", *medida);
    return 0;
}
