// The invoice history with 20,000 invoices, each with its "conceptos": the answer decoded and
// counted and the first two pages of cards on screen, beside a bare JSON parse of the same bytes,
// and the resident memory the loaded list takes.
#include "core/widgets/pestanas_frescas.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/facturacion/facturacion_page.h"
#include "pages/facturacion/historial_facturas_tab.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QLabel>
#include <QTextStream>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Times the invoice history tab from request to painted cards over one synthetic list. The list is
// serialized once; those bytes are both what the fake server answers and what medirHistorial
// receives, so page and bare parse work on equal input. main registers the answers before it
// builds the page, then describes the tab to medirHistorial through the callbacks in
// PasosHistorial. These capture the page by reference, so it must outlive the measurement.
Json facturas(int n)
{
    const char *estados[] = {"timbrada", "timbrada", "cancelada", "error", "pendiente"};
    const char *productos[] = {"Balata delantera", "Filtro de aceite", "Bujía de iridio",
                               "Amortiguador trasero"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        Json conceptos = Json::array();
        // The bound is inclusive, giving 1 to 3 conceptos per invoice. Stepping the id by 3 keeps
        // them unique: i = 5 yields c15, c16 and c17, and i = 6 starts at c18.
        for (int j = 0; j <= i % 3; ++j)
            conceptos.push_back(Json{{"id_concepto", "c" + std::to_string(i * 3 + j)},
                                     {"id_producto", "p" + std::to_string(j)},
                                     {"clave_prod_serv", "25101500"},
                                     {"clave_unidad", "H87"},
                                     {"descripcion", productos[(i + j) % 4]},
                                     {"cantidad", 1 + j},
                                     {"valor_unitario", 129.31},
                                     {"importe", 129.31 * (1 + j)},
                                     {"descuento", 0},
                                     {"base_iva", 129.31 * (1 + j)},
                                     {"tasa_iva", 0.16},
                                     {"importe_iva", 20.69 * (1 + j)}});
        Json f{{"id_factura", "f" + std::to_string(i)},
               {"id_venta", "v" + std::to_string(i)},
               {"folio_venta_display", "V-" + std::to_string(1000 + i)},
               {"serie", "A"},
               {"folio", i + 1},
               {"rfc_receptor", "XAXX010101000"},
               {"razon_social_receptor", "Taller Mecánico Ruiz"},
               {"subtotal", 129.31},
               {"total_descuento", 0},
               {"total_iva", 20.69},
               {"total", 150.0},
               {"estado", estados[i % 5]},
               {"es_error_ambiguo", i % 5 == 3},
               {"fecha_creacion", "2024-05-01T16:30:00Z"},
               {"conceptos", conceptos}};
        // Matches the two "timbrada" slots of estados, so 8,000 of the 20,000 invoices carry the
        // key and the rest lack it altogether. Adding i to a 12-digit base keeps the last group at
        // 12 digits.
        if (i % 5 < 2)
            f["uuid_fiscal"] = "6F1E2A3B-8C4D-4E5F-9A0B-" + std::to_string(100000000000 + i);
        lista.push_back(std::move(f));
    }
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    const QByteArray bytes = serializarJson(facturas(n));
    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    // The "12" in both paths must equal the id given to the page below.
    servidor.responder("GET", "/facturacion/empresa/12", Respuesta::error(503, QStringLiteral("-")));
    servidor.responder("GET", "/facturacion/12", Respuesta::cruda(bytes, "application/json"));

    FacturacionPage pagina(QStringLiteral("12"));
    pagina.resize(1280, 900);
    pagina.show();
    app.processEvents();

    PasosHistorial pasos;
    pasos.abrir = [&] { pagina.pestanas()->mostrarPestana(2); };
    pasos.cargando = [&] {
        HistorialFacturasTab *h = pagina.historial();
        // The size test keeps this true until all n invoices are in, even when no request is under
        // way yet. With no tab it is false, and valida is false as well.
        return h && (h->cargando() || h->facturas().size() < n);
    };
    pasos.valida = [&] {
        HistorialFacturasTab *h = pagina.historial();
        // The text is fixed, so it must change together with n.
        return h && h->encabezado()->text() == QStringLiteral("20,000 factura(s)");
    };
    // Dereferences the tab unchecked, so it may run only once abrir has brought the tab into
    // being.
    pasos.paginacion = [&] { return pagina.historial()->paginacion(); };
    pasos.volver = [&] { pagina.pestanas()->mostrarPestana(1); };
    const std::optional<MedidaHistorial> medida = medirHistorial(bytes, n, pasos);
    // Without a valid measurement the run ends with code 1 and prints no figures.
    if (!medida)
        return 1;
    QTextStream out(stdout);
    informarHistorial(out, "facturas", n, bytes.size(),
                      "pedido, decodificación con conceptos, conteo y dos páginas de tarjetas",
                      *medida);
    return 0;
}
