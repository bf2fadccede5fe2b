// The dashboard's figures over 20,000 decoded products: counts, stock total, value, health,
// coverage, alerts and the critical list in one go, beside a bare loop that only sums the stocks,
// and the resident memory the decoded list adds. Goal: the figures within one frame (16 ms), since
// the page works them out again at every rebuild.
#include "core/models/cliente.h"
#include "core/models/producto.h"
#include "core/models/proveedor.h"
#include "core/models/usuario.h"
#include "medidas_bench.h"
#include "pages/dashboard/cifras_dashboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace tvx;
using namespace tvx::bench;

namespace {

Json catalogo(int n)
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
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = 20000;
    const Json json = catalogo(n);
    const qint64 antes = memoriaResidenteKb();
    const QList<Producto> productos = parsearProductos(json);
    const qint64 despues = memoriaResidenteKb();
    const QList<Cliente> clientes(300);
    const QList<Proveedor> proveedores(40);
    const std::optional<QList<Usuario>> usuarios = QList<Usuario>(6);

    QList<double> cifras;
    QList<double> desnudo;
    qint64 control = 0;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 41; ++ronda) {
        reloj.restart();
        const CifrasDashboard c = calcularCifras(productos, clientes, proveedores, usuarios);
        cifras.append(milisegundos(reloj));
        control += c.stockBajoTotal + c.productosCriticos.size();

        reloj.restart();
        qint64 suma = 0;
        for (const Producto &p : productos)
            suma += p.stockActual;
        desnudo.append(milisegundos(reloj));
        control += suma;
    }
    const CifrasDashboard c = calcularCifras(productos, clientes, proveedores, usuarios);
    const double mCifras = mediana(cifras);
    const double mDesnudo = mediana(desnudo);
    QTextStream out(stdout);
    out << "productos: " << productos.size() << " (" << c.stockBajoTotal << " con stock bajo)\n"
        << "cifras y lista crítica: mediana " << mCifras << " ms\n"
        << "bucle desnudo que suma el stock: mediana " << mDesnudo << " ms\n"
        << "razón: " << (mDesnudo > 0 ? mCifras / mDesnudo : 0) << "x\n"
        << "memoria residente de la lista decodificada: "
        << textoMiB(crecimientoKb(antes, despues))
        << " MiB\n"
        << "(control " << control << ")\n";
    return 0;
}
