// Every write the app makes, against a server that applies it and then never answers in time:
// it reaches the server exactly once and ends as an unknown outcome, never as a refusal.
#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/printing/impresion_service.h"
#include "core/services/cliente_service.h"
#include "core/services/cotizacion_service.h"
#include "core/services/cuentas_service.h"
#include "core/services/dispositivo_service.h"
#include "core/services/facturacion_service.h"
#include "core/services/inventario_service.h"
#include "core/services/producto_service.h"
#include "core/services/proveedor_service.h"
#include "core/services/usuario_service.h"
#include "core/services/venta_service.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "pages/compras/compras_service.h"
#include "pages/devoluciones/devoluciones_service.h"
#include "pages/entregas/entregas_service.h"
#include "pages/garantias/garantias_service.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QtTest>

#include <functional>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

template <typename T> QCoro::Task<> sinValorEscritura(QCoro::Task<T> tarea)
{
    co_await std::move(tarea);
}

// Alive for the whole test: a write's coroutine may use its service after a suspension.
struct Servicios
{
    VentaService ventas;
    DevolucionesService devoluciones;
    FacturacionService facturacion;
    CotizacionService cotizaciones;
    ComprasService compras;
    CxCService cxc;
    CxPService cxp;
    InventarioService inventario;
    ProductoService productos;
    ProveedorService proveedores;
    ClienteService clientes;
    UsuarioService usuarios;
    EntregasService entregas;
    GarantiasService garantias;
    CascosService cascos;
    DispositivoService dispositivos;
    ImpresionService tickets;
    // Named values for the lists the writes take.
    QList<DetalleDevolucionPayload> detallesDevolucion{{u"d-1"_s, 1}};
    QList<LineaCompraNueva> lineasCompra{{u"p-1"_s, 2, 10.0}};
    QList<LineaRecibida> lineasRecibidas{{u"d-1"_s, 1}};
    MapeoColumnas mapeo{{u"nombre"_s, 0}};
};

struct EscrituraDeLaApp
{
    const char *nombre;
    QByteArray metodo;
    std::function<QCoro::Task<>()> lanzar;
    // An upload waits minutes for its answer: no test outwaits that.
    bool esperaMinutos = false;
};

const QString e = u"emp-1"_s;

QList<EscrituraDeLaApp> escriturasDeLaApp(Servicios &s)
{
    return {
        {"venta", "POST",
         [&s] {
             Json venta = Json::object();
             venta["id_venta_local"] = "local-1";
             return sinValorEscritura(s.ventas.crearVentaDesdePayload(venta));
         }},
        {"cancelación de venta", "PUT",
         [&s] { return sinValorEscritura(s.ventas.cancelarVenta(u"v-1"_s, u"error"_s)); }},
        {"devolución", "POST",
         [&s] {
             return sinValorEscritura(
                 s.devoluciones.crear(s.detallesDevolucion, e, u"v-1"_s, u"efectivo"_s, u"x"_s));
         }},
        {"factura", "POST", [&s] { return sinValorEscritura(s.facturacion.generar(e, u"v-1"_s)); }},
        {"cancelación de factura", "POST",
         [&s] { return sinValorEscritura(s.facturacion.cancelar(u"f-1"_s, u"02"_s)); }},
        {"configuración fiscal", "PUT",
         [&s] {
             return sinValorEscritura(
                 s.facturacion.actualizarConfigEmpresa(e, CambiosConfigFiscal{}));
         }},
        {"cotización", "POST",
         [&s] {
             return sinValorEscritura(
                 s.cotizaciones.crearCotizacion(Json::array(), std::nullopt, e, std::nullopt));
         }},
        {"conversión de cotización", "POST",
         [&s] {
             return sinValorEscritura(
                 s.cotizaciones.convertirCotizacion(u"c-1"_s, Json::array(), Json::array()));
         }},
        {"compra", "POST",
         [&s] {
             return sinValorEscritura(s.compras.registrarCompra(
                 e, std::nullopt, std::nullopt, std::nullopt, false, 0, s.lineasCompra));
         }},
        {"orden de compra", "POST",
         [&s] {
             return sinValorEscritura(
                 s.compras.crearOrden(e, u"prov-1"_s, std::nullopt, s.lineasCompra));
         }},
        {"recepción de orden", "PUT",
         [&s] { return sinValorEscritura(s.compras.recibirOrden(u"o-1"_s, s.lineasRecibidas)); }},
        {"abono de cliente", "POST",
         [&s] {
             return sinValorEscritura(
                 s.cxc.registrarAbono(u"cxc-1"_s, u"u-1"_s, u"efectivo"_s, std::nullopt, 50.0));
         }},
        {"pago a proveedor", "POST",
         [&s] {
             return sinValorEscritura(
                 s.cxp.registrarPago(u"cxp-1"_s, u"u-1"_s, u"efectivo"_s, std::nullopt, 50.0));
         }},
        {"cuenta por cobrar", "POST",
         [&s] {
             return sinValorEscritura(
                 s.cxc.crearCuentaCobrar(e, u"cli-1"_s, u"saldo"_s, 100.0, 30, std::nullopt));
         }},
        {"ajuste de inventario", "POST",
         [&s] {
             return sinValorEscritura(s.inventario.registrarAjuste(e, u"p-1"_s, u"conteo"_s, 5));
         }},
        {"producto", "POST",
         [&s] {
             DatosProducto datos;
             datos.nombre = u"Balata"_s;
             return sinValorEscritura(s.productos.crearProducto(e, datos, 3));
         }},
        {"baja de producto", "DELETE",
         [&s] { return sinValorEscritura(s.productos.eliminarProducto(u"p-1"_s)); }},
        {"proveedor", "POST",
         [&s] {
             DatosProveedor datos;
             datos.nombre = u"Refacciones del Norte"_s;
             return sinValorEscritura(s.proveedores.crearProveedor(e, datos));
         }},
        {"cliente", "POST",
         [&s] {
             DatosCliente datos;
             datos.nombre = u"Taller Gómez"_s;
             return sinValorEscritura(s.clientes.crearCliente(e, datos, false));
         }},
        {"usuario", "POST",
         [&s] {
             return sinValorEscritura(s.usuarios.crearUsuario(
                 u"a@b.mx"_s, e, u"Ana"_s, u"secreto-1"_s, std::nullopt, u"cajero"_s));
         }},
        {"PIN de usuario", "POST",
         [&s] { return sinValorEscritura(s.usuarios.establecerPin(u"u-1"_s, u"1234"_s)); }},
        {"cambios de usuario", "PUT",
         [&s] {
             CambiosUsuario cambios;
             cambios.activo = false;
             return sinValorEscritura(s.usuarios.actualizarUsuario(u"u-1"_s, cambios));
         }},
        {"baja de usuario", "DELETE",
         [&s] { return sinValorEscritura(s.usuarios.eliminarUsuario(u"u-1"_s)); }},
        {"entrega", "POST",
         [&s] {
             NuevaEntrega nueva;
             nueva.idEmpresa = e;
             nueva.idVenta = u"v-1"_s;
             return sinValorEscritura(s.entregas.crear(nueva));
         }},
        {"cobro de entrega", "PUT",
         [&s] {
             return sinValorEscritura(s.entregas.confirmarCobro(u"en-1"_s, u"efectivo"_s, 10.0));
         }},
        {"garantía", "POST",
         [&s] {
             DatosNuevoRma datos;
             datos.idEmpresa = e;
             datos.idProducto = u"p-1"_s;
             datos.motivo = u"falla"_s;
             return sinValorEscritura(s.garantias.crear(datos));
         }},
        {"casco", "POST",
         [&s] { return sinValorEscritura(s.cascos.cobrar(e, u"p-1"_s, u"v-1"_s, 150.0)); }},
        {"dispositivo", "POST",
         [&s] { return sinValorEscritura(s.dispositivos.emparejar(u"Caja 1"_s)); }},
        {"revocación de dispositivo", "POST",
         [&s] { return sinValorEscritura(s.dispositivos.revocar(u"dis-1"_s)); }},
        {"importación", "POST",
         [&s] {
             return sinValorEscritura(s.productos.importarProductos(
                 e, QByteArray("nombre\nBalata\n"), u"productos.csv"_s, s.mapeo, nullptr));
         },
         true},
        {"recibo por correo", "POST",
         [&s] {
             return sinValorEscritura(
                 s.tickets.enviarReciboEmail(u"a@b.mx"_s, u"A-1"_s, e, QByteArray("%PDF-1.4")));
         }},
    };
}

} // namespace

class TstEscrituraUnica : public QObject
{
    Q_OBJECT
private slots:
    void unaVezYResultadoDesconocido_data();
    void unaVezYResultadoDesconocido();
};

void TstEscrituraUnica::unaVezYResultadoDesconocido_data()
{
    QTest::addColumn<int>("indice");
    QTest::addColumn<ServidorFalso::Entrega>("entrega");
    Servicios servicios;
    const QList<EscrituraDeLaApp> escrituras = escriturasDeLaApp(servicios);
    for (int i = 0; i < escrituras.size(); ++i) {
        QTest::addRow("%s, cierra sin responder", escrituras[i].nombre)
            << i << ServidorFalso::Entrega::aplicarYCerrar;
        if (!escrituras[i].esperaMinutos)
            QTest::addRow("%s, responde tarde", escrituras[i].nombre)
                << i << ServidorFalso::Entrega::aplicarYResponderTarde;
    }
}

void TstEscrituraUnica::unaVezYResultadoDesconocido()
{
    QFETCH(int, indice);
    QFETCH(ServidorFalso::Entrega, entrega);
    Servicios servicios;
    const EscrituraDeLaApp escritura = escriturasDeLaApp(servicios).at(indice);

    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    esperar(entorno.secretos().escribir(u"auth_token"_s, u"tok"_s));
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
    servidor.fijarRespuestaPorDefecto(Respuesta::json(Json::object()));
    servidor.fijarEntrega(entrega, 1500ms);

    const ResultadoEscritura resultado = esperar(resultadoDe(escritura.lanzar()));

    QCOMPARE(servidor.total(), 1);
    QCOMPARE(servidor.ultima().metodo, escritura.metodo);
    QCOMPARE(resultado.desenlace, DesenlaceEscritura::desconocida);
    QVERIFY2(resultado.mensaje.startsWith(u"No sabemos si se guardó"_s),
             qPrintable(resultado.mensaje));
    QVERIFY(esProblemaDeConexion(resultado.falla)); // not reported as a fault of the app
}

TOVARAL_PRUEBA(TstEscrituraUnica)

#include "tst_escritura_unica.moc"
