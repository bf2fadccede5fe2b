// The dashboard's stock figures at 100,000 products, from the catalog's answer as it arrives: the
// answer read in runs on the pool and summed as it is read (what the page does on its worker),
// then the figures and the critical list, and once more the figures alone (each rebuild does it).
// The fair bare minimum beside it: the same answer parsed whole and decoded into a list, then the
// same figures. Goals: the load not slower than the bare minimum, at most 100 MiB above the start
// at its peak (nothing of the catalogue is kept), the figures again within one frame (16 ms).
// Usage: bench_dashboard_cifras [products]
#include "core/models/cliente.h"
#include "core/models/producto.h"
#include "core/models/proveedor.h"
#include "core/models/usuario.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"
#include "medidas_bench.h"
#include "pages/dashboard/cifras_dashboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::bench;

namespace {

QByteArray catalogo(int n)
{
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        Json p = Json::object();
        p["id_producto"] = "prod-" + std::to_string(i);
        p["nombre"] = "Balata delantera cerámica " + std::to_string(i);
        p["sku"] = "SKU" + std::to_string(i);
        p["marca"] = "Brembo";
        p["categoria"] = "Frenos";
        p["precio_compra"] = 99.9;
        p["precio_venta"] = 150.25 + i % 700;
        // About one in eight low, some at zero or below, many ties.
        p["stock_actual"] = i % 8 == 0 ? (i / 8) % 9 - 3 : 6 + i % 90;
        p["stock_minimo"] = 5;
        p["es_kit"] = false;
        lista.push_back(p);
    }
    return QByteArray::fromStdString(lista.dump());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QByteArray cuerpo = catalogo(n);
    const QList<Cliente> clientes(300);
    const QList<Proveedor> proveedores(40);
    const std::optional<QList<Usuario>> usuarios = QList<Usuario>(6);
    auto resumir = [](const Json &trozo) { return resumirStock(leerLista<Producto>(trozo)); };
    auto unir = [](ResumenStock &total, const ResumenStock &siguiente) { total.unir(siguiente); };

    // The page's path first, so that its peak is its own.
    const qint64 antes = memoriaResidenteKb();
    reiniciarPico();
    QList<double> carga;
    QList<double> desnudo;
    CifrasDashboard c;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        const ResumenStock stock = resumirListaDeCuerpo<ResumenStock>(cuerpo, resumir, unir);
        c = calcularCifras(stock, clientes, proveedores, usuarios);
        carga.append(milisegundos(reloj));
    }
    const qint64 pico = crecimientoKb(antes, memoriaPicoKb());

    CifrasDashboard d;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        const QList<Producto> productos = leerLista<Producto>(decodificarCuerpo(cuerpo));
        d = calcularCifras(productos, clientes, proveedores, usuarios);
        desnudo.append(milisegundos(reloj));
    }

    const ResumenStock stock = resumirListaDeCuerpo<ResumenStock>(cuerpo, resumir, unir);
    QList<double> cifras;
    for (int ronda = 0; ronda < 41; ++ronda) {
        reloj.restart();
        const CifrasDashboard e = calcularCifras(stock, clientes, proveedores, usuarios);
        cifras.append(milisegundos(reloj));
        Q_UNUSED(e);
    }

    const bool iguales = c.stockTotal == d.stockTotal && c.stockBajoTotal == d.stockBajoTotal &&
                         c.productosCriticos.size() == d.productosCriticos.size();
    QTextStream out(stdout);
    out << "productos: " << c.productosTotal << " (" << c.stockBajoTotal
        << " con stock bajo), respuesta " << cuerpo.size() / (1024 * 1024) << " MiB\n"
        << "respuesta a cifras, leída en corridas: mediana " << mediana(carga) << " ms\n"
        << "mínimo desnudo (árbol entero, lista decodificada, cifras): mediana " << mediana(desnudo)
        << " ms\n"
        << "las mismas cifras por los dos caminos: " << (iguales ? "sí" : "NO") << "\n";
    out.flush();
    Veredictos veredictos;
    veredictos.anotar(u"tablero: respuesta a cifras / mínimo"_s, mediana(carga) / mediana(desnudo),
                      1.0, u"veces"_s);
    veredictos.anotar(u"tablero: pico sobre el inicio"_s, pico / 1024.0, 100, u"MiB"_s);
    veredictos.anotar(u"tablero: cifras otra vez"_s, percentil95(cifras), 16, u"ms p95"_s);
    veredictos.anotar(u"tablero: cifras iguales"_s, iguales ? 1 : 0, 1, QString(), true);
    return veredictos.codigo();
}
