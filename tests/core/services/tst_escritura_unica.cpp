// Every write the app makes, against a server that applies it and then never answers in time:
// it reaches the server exactly once and ends as an unknown outcome, never as a refusal. The
// sign-in steps and the import previews keep nothing, so theirs is a plain failure. The table
// is checked against the sources: a service function that writes has a row.
#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/printing/impresion_service.h"
#include "core/services/auth_service.h"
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
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "fuentes_app.h"
#include "pages/compras/compras_service.h"
#include "pages/devoluciones/devoluciones_service.h"
#include "pages/entregas/entregas_service.h"
#include "pages/garantias/garantias_service.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <functional>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Awaits a write and drops its value, so that writes returning different types all fit the one
// std::function signature of the table. It catches nothing: an exception from the write leaves
// through the returned task, and resultadoDe later reads the outcome from that.
template <typename T> QCoro::Task<> sinValorEscritura(QCoro::Task<T> tarea)
{
    // The task is taken by value and lives in this coroutine's frame, so it stays alive while the
    // write is suspended. It has to be moved because a QCoro task can't be copied.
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
    AuthService auth;
    // Named values for the lists the writes take.
    QList<DetalleDevolucionPayload> detallesDevolucion{{u"d-1"_s, 1}};
    // One line shared by the purchase row and the purchase order row. It sits in this struct, and
    // not in the lambdas, so that it lives as long as the services do.
    QList<LineaCompraNueva> lineasCompra{{u"p-1"_s, 2, 10.0}};
    QList<LineaRecibida> lineasRecibidas{{u"d-1"_s, 1}};
    // The same mapping serves the three import rows: opening balances, products and clients.
    MapeoColumnas mapeo{{u"nombre"_s, 0}};
};

// One row of the table. The coverage test reads only funcion; the data function reads nombre and
// esperaMinutos; the write test uses lanzar and compares metodo and esperado with what happened.
// The last two fields have defaults, so a plain row gives only the first four values.
struct EscrituraDeLaApp
{
    // Goes into the data row's tag, followed by the way the server fails, as in "venta, responde
    // tarde". Two rows with the same name would give tags that can't be told apart.
    const char *nombre;
    // Compared with the method the fake server recorded, so a row that launches the wrong call is
    // likely to show here.
    QByteArray metodo;
    // The function whose body sends it, as the sources name it ("VentaService::cancelarVenta").
    const char *funcion;
    // Nothing is sent until this is called, which is why the table can be built without a server.
    // The lambda holds a reference to the Servicios it was built with, so that object must outlive
    // both this function and the task it returns.
    std::function<QCoro::Task<>()> lanzar;
    // An upload waits minutes for its answer: no test outwaits that.
    bool esperaMinutos = false;
    // A request that keeps nothing fails plainly; sign-out swallows its failure.
    DesenlaceEscritura esperado = DesenlaceEscritura::desconocida;
};

// These two give a readable name to the bare bool in a row. A row that sets its expected outcome
// has to write segundos even though it equals the default, because the values are given by
// position and the outcome comes after it.
constexpr bool minutos = true;
constexpr bool segundos = false;

// The company id the rows pass. It has namespace scope, so the lambdas use it without capturing
// it.
const QString e = u"emp-1"_s;

// Builds the whole table afresh, bound to the given services. The order must be the same on every
// call, because the data function stores only a row's index and the test looks it up in a second
// table. A new row names the function that contains the client call, which may not be the method
// it launches: apartarCotizacion is listed under CotizacionService::_cambiarEstado.
QList<EscrituraDeLaApp> escriturasDeLaApp(Servicios &s)
{
    // The plain failure expected of the sign-in steps and the previews. It doesn't mean that the
    // request stayed in the app: the test still requires that the server received one.
    const auto noEnviada = DesenlaceEscritura::noEnviada;
    return {
        {"venta", "POST", "VentaService::crearVentaDesdePayload",
         [&s] {
             Json venta = Json::object();
             // The payload is the smallest that will do, since the server gives every path the
             // same default answer and the test looks only at the method, the count and the
             // outcome.
             venta["id_venta_local"] = "local-1";
             return sinValorEscritura(s.ventas.crearVentaDesdePayload(venta));
         }},
        {"cancelación de venta", "PUT", "VentaService::cancelarVenta",
         [&s] { return sinValorEscritura(s.ventas.cancelarVenta(u"v-1"_s, u"error"_s)); }},
        {"devolución", "POST", "DevolucionesService::crear",
         [&s] {
             return sinValorEscritura(
                 s.devoluciones.crear(s.detallesDevolucion, e, u"v-1"_s, u"efectivo"_s, u"x"_s));
         }},
        {"factura", "POST", "FacturacionService::generar",
         [&s] { return sinValorEscritura(s.facturacion.generar(e, u"v-1"_s)); }},
        {"cancelación de factura", "POST", "FacturacionService::cancelar",
         [&s] { return sinValorEscritura(s.facturacion.cancelar(u"f-1"_s, u"02"_s)); }},
        {"verificación de cancelación", "PUT", "FacturacionService::verificarCancelacion",
         [&s] { return sinValorEscritura(s.facturacion.verificarCancelacion(u"f-1"_s)); }},
        {"factura no timbrada", "PUT", "FacturacionService::confirmarNoTimbrada",
         [&s] { return sinValorEscritura(s.facturacion.confirmarNoTimbrada(u"f-1"_s)); }},
        {"configuración fiscal", "PUT", "FacturacionService::actualizarConfigEmpresa",
         [&s] {
             // A default set of changes is enough, because the row is about delivery and not about
             // the content of the body.
             return sinValorEscritura(
                 s.facturacion.actualizarConfigEmpresa(e, CambiosConfigFiscal{}));
         }},
        {"datos fiscales de cliente", "PUT", "FacturacionService::actualizarConfigCliente",
         [&s] {
             // Only the last value is given; the other three are left out as nullopt.
             return sinValorEscritura(s.facturacion.actualizarConfigCliente(
                 u"cli-1"_s, std::nullopt, std::nullopt, std::nullopt, u"G03"_s));
         }},
        {"datos fiscales de producto", "PUT", "FacturacionService::actualizarConfigProducto",
         [&s] {
             return sinValorEscritura(
                 s.facturacion.actualizarConfigProducto(u"25172504"_s, u"H87"_s, u"p-1"_s, false));
         }},
        {"cotización", "POST", "CotizacionService::crearCotizacion",
         [&s] {
             return sinValorEscritura(
                 s.cotizaciones.crearCotizacion(Json::array(), std::nullopt, e, std::nullopt));
         }},
        {"apartado de cotización", "POST", "CotizacionService::_cambiarEstado",
         [&s] { return sinValorEscritura(s.cotizaciones.apartarCotizacion(u"c-1"_s)); }},
        {"conversión de cotización", "POST", "CotizacionService::convertirCotizacion",
         [&s] {
             return sinValorEscritura(
                 s.cotizaciones.convertirCotizacion(u"c-1"_s, Json::array(), Json::array()));
         }},
        {"compra", "POST", "ComprasService::registrarCompra",
         [&s] {
             return sinValorEscritura(s.compras.registrarCompra(
                 e, std::nullopt, std::nullopt, std::nullopt, false, 0, s.lineasCompra));
         }},
        {"orden de compra", "POST", "ComprasService::crearOrden",
         [&s] {
             return sinValorEscritura(
                 s.compras.crearOrden(e, u"prov-1"_s, std::nullopt, s.lineasCompra));
         }},
        {"recepción de orden", "PUT", "ComprasService::recibirOrden",
         [&s] { return sinValorEscritura(s.compras.recibirOrden(u"o-1"_s, s.lineasRecibidas)); }},
        {"cancelación de orden", "PUT", "ComprasService::cancelarOrden",
         [&s] { return sinValorEscritura(s.compras.cancelarOrden(u"o-1"_s)); }},
        {"abono de cliente", "POST", "ServicioCuentas::registrarPagoCuenta",
         [&s] {
             // registrarAbono and the supplier row's registrarPago both send through
             // ServicioCuentas::registrarPagoCuenta, so the two rows name the same function. The
             // coverage test compares sets, so the repeated name does no harm, and each public
             // method still gets its own run.
             return sinValorEscritura(
                 s.cxc.registrarAbono(u"cxc-1"_s, u"u-1"_s, u"efectivo"_s, std::nullopt, 50.0));
         }},
        {"pago a proveedor", "POST", "ServicioCuentas::registrarPagoCuenta",
         [&s] {
             return sinValorEscritura(
                 s.cxp.registrarPago(u"cxp-1"_s, u"u-1"_s, u"efectivo"_s, std::nullopt, 50.0));
         }},
        {"cuenta por cobrar", "POST", "ServicioCuentas::crearCuenta",
         [&s] {
             // As with the payments, the receivable and the payable have a row each but share one
             // sending function, ServicioCuentas::crearCuenta.
             return sinValorEscritura(
                 s.cxc.crearCuentaCobrar(e, u"cli-1"_s, u"saldo"_s, 100.0, 30, std::nullopt));
         }},
        {"cuenta por pagar", "POST", "ServicioCuentas::crearCuenta",
         [&s] {
             return sinValorEscritura(
                 s.cxp.crearCuentaPagar(e, u"prov-1"_s, u"saldo"_s, 100.0, 30, std::nullopt));
         }},
        {"vista previa de saldos", "POST", "ServicioCuentas::previsualizarImportacionSaldos",
         [&s] {
             // The file is a header and one data row. A preview is an upload, so it is marked
             // minutos, and it stores nothing, so a lost answer leaves the user nothing to check
             // and the outcome is a plain failure.
             return sinValorEscritura(
                 s.cxc.previsualizarImportacionSaldos(e, QByteArray("a\n1\n"), u"s.csv"_s));
         },
         minutos, noEnviada},
        {"importación de saldos", "POST", "ServicioCuentas::importarSaldosIniciales",
         [&s] {
             // The same bytes as the preview, but this one stores them. It therefore keeps the
             // default outcome, unknown, and sets only the long wait.
             return sinValorEscritura(s.cxc.importarSaldosIniciales(e, QByteArray("a\n1\n"),
                                                                    u"s.csv"_s, s.mapeo, nullptr));
         },
         minutos},
        {"ajuste de inventario", "POST", "InventarioService::registrarAjuste",
         [&s] {
             return sinValorEscritura(s.inventario.registrarAjuste(e, u"p-1"_s, u"conteo"_s, 5));
         }},
        {"producto", "POST", "ProductoService::crearProducto",
         [&s] {
             DatosProducto datos;
             datos.nombre = u"Balata"_s;
             return sinValorEscritura(s.productos.crearProducto(e, datos, 3));
         }},
        {"cambios de producto", "PUT", "ProductoService::actualizarProducto",
         [&s] {
             DatosProducto datos;
             datos.nombre = u"Balata"_s;
             return sinValorEscritura(s.productos.actualizarProducto(u"p-1"_s, datos));
         }},
        {"baja de producto", "DELETE", "ProductoService::eliminarProducto",
         [&s] { return sinValorEscritura(s.productos.eliminarProducto(u"p-1"_s)); }},
        {"vista previa de productos", "POST", "ProductoService::previsualizarImportacionProductos",
         [&s] {
             return sinValorEscritura(s.productos.previsualizarImportacionProductos(
                 e, QByteArray("nombre\nBalata\n"), u"productos.csv"_s));
         },
         minutos, noEnviada},
        {"importación", "POST", "ProductoService::importarProductos",
         [&s] {
             // Marked minutos like its preview, but with the unknown outcome: the products may
             // already be stored when the connection is cut.
             return sinValorEscritura(s.productos.importarProductos(
                 e, QByteArray("nombre\nBalata\n"), u"productos.csv"_s, s.mapeo, nullptr));
         },
         minutos},
        {"proveedor", "POST", "ProveedorService::crearProveedor",
         [&s] {
             DatosProveedor datos;
             datos.nombre = u"Refacciones del Norte"_s;
             return sinValorEscritura(s.proveedores.crearProveedor(e, datos));
         }},
        {"cambios de proveedor", "PUT", "ProveedorService::actualizarProveedor",
         [&s] {
             DatosProveedor datos;
             datos.nombre = u"Refacciones del Norte"_s;
             return sinValorEscritura(s.proveedores.actualizarProveedor(u"prov-1"_s, datos));
         }},
        {"baja de proveedor", "DELETE", "ProveedorService::eliminarProveedor",
         [&s] { return sinValorEscritura(s.proveedores.eliminarProveedor(u"prov-1"_s)); }},
        {"cliente", "POST", "ClienteService::crearCliente",
         [&s] {
             DatosCliente datos;
             datos.nombre = u"Taller Gómez"_s;
             return sinValorEscritura(s.clientes.crearCliente(e, datos, false));
         }},
        {"cambios de cliente", "PUT", "ClienteService::actualizarCliente",
         [&s] {
             DatosCliente datos;
             datos.nombre = u"Taller Gómez"_s;
             return sinValorEscritura(s.clientes.actualizarCliente(u"cli-1"_s, datos, false));
         }},
        {"baja de cliente", "DELETE", "ClienteService::eliminarCliente",
         [&s] { return sinValorEscritura(s.clientes.eliminarCliente(u"cli-1"_s)); }},
        {"vista previa de clientes", "POST", "ClienteService::previsualizarImportacionClientes",
         [&s] {
             return sinValorEscritura(s.clientes.previsualizarImportacionClientes(
                 e, QByteArray("nombre\nAna\n"), u"c.csv"_s));
         },
         minutos, noEnviada},
        {"importación de clientes", "POST", "ClienteService::importarClientes",
         [&s] {
             return sinValorEscritura(s.clientes.importarClientes(e, QByteArray("nombre\nAna\n"),
                                                                  u"c.csv"_s, s.mapeo, nullptr));
         },
         minutos},
        {"usuario", "POST", "UsuarioService::crearUsuario",
         [&s] {
             return sinValorEscritura(s.usuarios.crearUsuario(
                 u"a@b.mx"_s, e, u"Ana"_s, u"secreto-1"_s, std::nullopt, u"cajero"_s));
         }},
        {"PIN de usuario", "POST", "UsuarioService::establecerPin",
         [&s] { return sinValorEscritura(s.usuarios.establecerPin(u"u-1"_s, u"1234"_s)); }},
        {"PIN quitado", "POST", "UsuarioService::quitarPin",
         [&s] { return sinValorEscritura(s.usuarios.quitarPin(u"u-1"_s)); }},
        {"contraseña nueva", "POST", "UsuarioService::resetearPassword",
         [&s] { return sinValorEscritura(s.usuarios.resetearPassword(u"u-1"_s, u"secreto-2"_s)); }},
        {"cambios de usuario", "PUT", "UsuarioService::actualizarUsuario",
         [&s] {
             // One changed field is enough to have something to send.
             CambiosUsuario cambios;
             cambios.activo = false;
             return sinValorEscritura(s.usuarios.actualizarUsuario(u"u-1"_s, cambios));
         }},
        {"baja de usuario", "DELETE", "UsuarioService::eliminarUsuario",
         [&s] { return sinValorEscritura(s.usuarios.eliminarUsuario(u"u-1"_s)); }},
        {"entrega", "POST", "EntregasService::crear",
         [&s] {
             NuevaEntrega nueva;
             nueva.idEmpresa = e;
             nueva.idVenta = u"v-1"_s;
             return sinValorEscritura(s.entregas.crear(nueva));
         }},
        {"repartidor de entrega", "PUT", "EntregasService::asignarRepartidor",
         [&s] {
             return sinValorEscritura(
                 s.entregas.asignarRepartidor(u"en-1"_s, u"u-1"_s, std::nullopt));
         }},
        {"entrega en camino", "PUT", "ponerEstado",
         [&s] { return sinValorEscritura(s.entregas.marcarEnCamino(u"en-1"_s)); }},
        {"cobro de entrega", "PUT", "EntregasService::confirmarCobro",
         [&s] {
             return sinValorEscritura(s.entregas.confirmarCobro(u"en-1"_s, u"efectivo"_s, 10.0));
         }},
        {"garantía", "POST", "GarantiasService::crear",
         [&s] {
             DatosNuevoRma datos;
             datos.idEmpresa = e;
             datos.idProducto = u"p-1"_s;
             datos.motivo = u"falla"_s;
             return sinValorEscritura(s.garantias.crear(datos));
         }},
        {"garantía en revisión", "PUT", "GarantiasService::pasarARevision",
         [&s] { return sinValorEscritura(s.garantias.pasarARevision(u"r-1"_s)); }},
        {"garantía al proveedor", "PUT", "GarantiasService::enviarAProveedor",
         [&s] { return sinValorEscritura(s.garantias.enviarAProveedor(u"r-1"_s)); }},
        {"dictamen de garantía", "PUT", "GarantiasService::emitirDictamen",
         [&s] { return sinValorEscritura(s.garantias.emitirDictamen(u"r-1"_s, true, u"ok"_s)); }},
        {"resolución de garantía", "POST", "GarantiasService::resolver",
         [&s] {
             return sinValorEscritura(
                 s.garantias.resolver(u"r-1"_s, u"reemplazo"_s, std::nullopt, std::nullopt));
         }},
        {"cancelación de garantía", "PUT", "GarantiasService::cancelar",
         [&s] { return sinValorEscritura(s.garantias.cancelar(u"r-1"_s)); }},
        {"casco", "POST", "CascosService::cobrar",
         [&s] { return sinValorEscritura(s.cascos.cobrar(e, u"p-1"_s, u"v-1"_s, 150.0)); }},
        {"casco devuelto", "PUT", "CascosService::devolver",
         [&s] { return sinValorEscritura(s.cascos.devolver(u"k-1"_s)); }},
        {"casco perdido", "PUT", "CascosService::marcarPerdido",
         [&s] { return sinValorEscritura(s.cascos.marcarPerdido(u"k-1"_s)); }},
        {"configuración de casco", "PUT", "CascosService::actualizarConfig",
         [&s] { return sinValorEscritura(s.cascos.actualizarConfig(u"p-1"_s, true, 150.0)); }},
        {"dispositivo", "POST", "DispositivoService::emparejar",
         [&s] { return sinValorEscritura(s.dispositivos.emparejar(u"Caja 1"_s)); }},
        {"revocación de dispositivo", "POST", "DispositivoService::revocar",
         [&s] { return sinValorEscritura(s.dispositivos.revocar(u"dis-1"_s)); }},
        {"inicio con PIN", "POST", "DispositivoService::pinLogin",
         [&s] {
             // A sign-in step that lives outside AuthService. It is expected to fail plainly, as
             // the password sign-in and the second factor are.
             return sinValorEscritura(
                 s.dispositivos.pinLogin(u"dis-1"_s, u"u-1"_s, u"1234"_s, u"secreto"_s));
         },
         segundos, noEnviada},
        {"recibo por correo", "POST", "ImpresionService::enviarReciboEmail",
         [&s] {
             // Just the opening bytes of a PDF stand for the attachment, as nothing here reads it.
             return sinValorEscritura(
                 s.tickets.enviarReciboEmail(u"a@b.mx"_s, u"A-1"_s, e, QByteArray("%PDF-1.4")));
         }},
        {"inicio de sesión", "POST", "AuthService::login",
         [&s] { return sinValorEscritura(s.auth.login(u"a@b.mx"_s, u"secreto-1"_s)); }, segundos,
         noEnviada},
        {"segundo factor", "POST", "AuthService::verificar2FA",
         [&s] { return sinValorEscritura(s.auth.verificar2FA(u"reto"_s, u"123456"_s)); }, segundos,
         noEnviada},
        {"código de segundo factor reenviado", "POST", "AuthService::reenviarCodigo2FAEmail",
         [&s] { return sinValorEscritura(s.auth.reenviarCodigo2FAEmail(u"reto"_s)); }},
        {"recuperación de contraseña", "POST", "AuthService::solicitarRecuperacion",
         [&s] { return sinValorEscritura(s.auth.solicitarRecuperacion(u"a@b.mx"_s)); }},
        {"registro", "POST", "AuthService::registro",
         [&s] {
             return sinValorEscritura(s.auth.registro(u"Refaccionaria"_s, std::nullopt, u"Ana"_s,
                                                      u"a@b.mx"_s, u"secreto-1"_s, true));
         }},
        {"aceptación de textos legales", "POST", "AuthService::aceptarLegal",
         [&s] { return sinValorEscritura(s.auth.aceptarLegal()); }},
        {"verificación de correo", "POST", "AuthService::verificarEmail",
         [&s] { return sinValorEscritura(s.auth.verificarEmail(u"123456"_s)); }},
        {"código de correo reenviado", "POST", "AuthService::reenviarVerificacionEmail",
         [&s] { return sinValorEscritura(s.auth.reenviarVerificacionEmail()); }},
        {"activación de 2FA", "POST", "AuthService::iniciar2FA",
         [&s] { return sinValorEscritura(s.auth.iniciar2FA()); }},
        {"confirmación de 2FA", "POST", "AuthService::confirmar2FA",
         [&s] { return sinValorEscritura(s.auth.confirmar2FA(u"123456"_s, u"ABC"_s)); }},
        {"activación de 2FA por correo", "POST", "AuthService::iniciarActivacion2FAEmail",
         [&s] { return sinValorEscritura(s.auth.iniciarActivacion2FAEmail()); }},
        {"confirmación de 2FA por correo", "POST", "AuthService::confirmarActivacion2FAEmail",
         [&s] { return sinValorEscritura(s.auth.confirmarActivacion2FAEmail(u"123456"_s)); }},
        {"desactivación de 2FA", "POST", "AuthService::desactivar2FA",
         [&s] { return sinValorEscritura(s.auth.desactivar2FA(u"secreto-1"_s)); }},
        {"cambio de PIN", "POST", "AuthService::cambiarPin",
         [&s] { return sinValorEscritura(s.auth.cambiarPin(u"secreto-1"_s, u"123456"_s)); }},
        {"cierre de otra sesión", "DELETE", "AuthService::cerrarSesion",
         [&s] { return sinValorEscritura(s.auth.cerrarSesion(u"t-1"_s)); }},
        {"salida", "POST", "AuthService::logout",
         [&s] { return sinValorEscritura(s.auth.logout(u"r-1"_s)); }, segundos,
         DesenlaceEscritura::hecha},
    };
}

// The function around each write call in the app's sources ("Clase::metodo" without template
// arguments, or a free function's name): the last line at the left margin before the call that
// opens a definition.
QSet<QString> funcionesQueEscriben()
{
    // A write is recognised by its spelling: client() or cliente(), then post, put, patch, del or
    // postMultipart. The \s* around the dot lets the call be split over lines. A service has to
    // write its calls in this form to be counted; a read through get is left out on purpose of the
    // pattern.
    static const QRegularExpression llamada(
        uR"((?:client|cliente)\(\)\s*\.\s*(?:post|put|patch|del|postMultipart)\s*\()"_s);
    // Matches a definition that starts at the left margin: an optional return type, then the name,
    // captured with its qualifiers, then the opening bracket. The rest of the line may not hold a
    // semicolon, which rules out one-line declarations and statements. From "QCoro::Task<Json>
    // VentaService::cancelarVenta(QString id," it captures "VentaService::cancelarVenta". Indented
    // lines can't match, because the first character must belong to a word.
    static const QRegularExpression definicion(
        uR"(^(?:[A-Za-z_][^;{}()\n]*?[\s*&])?((?:\w+(?:<\w+>)?::)*\w+)\s*\([^;\n]*$)"_s,
        QRegularExpression::MultilineOption);
    // Turns a name such as "ServicioCuentas<T>::crearCuenta" into "ServicioCuentas::crearCuenta",
    // the form the table uses.
    static const QRegularExpression argumentosDePlantilla(uR"(<\w+>)"_s);
    QSet<QString> funciones;
    for (const FuenteApp &fuente : fuentesDeLaApp()) {
        // Only .cpp files are scanned, so a write placed in a header would not be counted. The
        // client's own source is skipped, since the table lists the services that use it.
        if (!fuente.ruta.endsWith(u".cpp"_s) || fuente.ruta == u"core/network/api_service.cpp"_s)
            continue;
        auto llamadas = llamada.globalMatch(fuente.texto);
        while (llamadas.hasNext()) {
            const qsizetype donde = llamadas.next().capturedStart();
            // Stays as "?" when no definition comes before the call. The coverage test then lists
            // "?" among the writes without a row, so such a call isn't lost silently.
            QString funcion = u"?"_s;
            // The text is cut at the call, so later definitions can't be taken for its owner. The
            // loop below overwrites the name at each match, which leaves the nearest definition
            // above the call.
            auto definiciones = definicion.globalMatch(fuente.texto.left(donde));
            while (definiciones.hasNext())
                funcion = definiciones.next().captured(1);
            // remove changes the string in place and returns it. A function with several write
            // calls goes into the set once.
            funciones.insert(funcion.remove(argumentosDePlantilla));
        }
    }
    return funciones;
}

} // namespace

// The first test compares the table with the sources and needs no server. The second runs each row
// against a fake server, once or twice according to how long the row waits. Qt Test pairs it with
// the slot of the same name ending in _data.
class TstEscrituraUnica : public QObject
{
    Q_OBJECT
private slots:
    void cadaEscrituraTieneFila();
    void unaVezYResultadoDesconocido_data();
    void unaVezYResultadoDesconocido();
};

// A service that gains a write without a row here fails; so does a row whose function no longer
// writes.
void TstEscrituraUnica::cadaEscrituraTieneFila()
{
    const QSet<QString> enLasFuentes = funcionesQueEscriben();
    // With no sources found the set would be empty and every row would be reported as left over.
    // This check fails first, with a message that points at the real cause.
    QVERIFY2(enLasFuentes.size() > 40, "no se encontraron las fuentes de la app");
    // Needed only to build the table; no row is launched in this test.
    Servicios servicios;
    QSet<QString> enLaTabla;
    for (const EscrituraDeLaApp &escritura : escriturasDeLaApp(servicios))
        enLaTabla.insert(QString::fromLatin1(escritura.funcion));
    // The difference is taken both ways: sources minus table gives writes nobody tests, table
    // minus sources gives rows whose function was renamed, removed or no longer writes.
    QStringList sinFila = (enLasFuentes - enLaTabla).values();
    QStringList sobrantes = (enLaTabla - enLasFuentes).values();
    // A QSet has no fixed order, so both lists are sorted to keep the failure message the same
    // from run to run.
    sinFila.sort();
    sobrantes.sort();
    QVERIFY2(sinFila.isEmpty(), qPrintable(u"escrituras sin fila: "_s + sinFila.join(u", "_s)));
    QVERIFY2(sobrantes.isEmpty(), qPrintable(u"filas sin escritura: "_s + sobrantes.join(u", "_s)));
}

void TstEscrituraUnica::unaVezYResultadoDesconocido_data()
{
    // The column holds an index and not the row itself, because a row's lambda refers to the
    // Servicios below, which is gone once this function returns.
    QTest::addColumn<int>("indice");
    QTest::addColumn<ServidorFalso::Entrega>("entrega");
    Servicios servicios;
    const QList<EscrituraDeLaApp> escrituras = escriturasDeLaApp(servicios);
    // An ordinary write gives two data rows with the same index. The first, "venta, cierra sin
    // responder", and the second, "venta, responde tarde", both carry 0.
    for (int i = 0; i < escrituras.size(); ++i) {
        QTest::addRow("%s, cierra sin responder", escrituras[i].nombre)
            << i << ServidorFalso::Entrega::aplicarYCerrar;
        // A row marked minutos gets only the cut connection, which ends the wait at once.
        if (!escrituras[i].esperaMinutos)
            QTest::addRow("%s, responde tarde", escrituras[i].nombre)
                << i << ServidorFalso::Entrega::aplicarYResponderTarde;
    }
}

void TstEscrituraUnica::unaVezYResultadoDesconocido()
{
    QFETCH(int, indice);
    QFETCH(ServidorFalso::Entrega, entrega);
    // Declared first so that it is destroyed last: the row's lambda and the write's coroutine both
    // refer to it.
    Servicios servicios;
    // The table is rebuilt on this test's own services, and the index finds the same row because
    // the order doesn't change between calls.
    const EscrituraDeLaApp escritura = escriturasDeLaApp(servicios).at(indice);

    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    // The environment takes the server's address, so the server must have started before this
    // line.
    EntornoAislado entorno(servidor.url());
    // Stored before the launch, and after the isolated environment exists, because the token goes
    // into that environment's secrets.
    esperar(entorno.secretos().escribir(u"auth_token"_s, u"tok"_s));
    // The late case rests on these numbers: the server holds its answer for 1500 ms, so the 300 ms
    // wait runs out first. Raising it above the server's delay would let the answer arrive in
    // time, and the outcome would no longer be unknown.
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
    // An empty object for any path, so that no row needs a route of its own.
    servidor.fijarRespuestaPorDefecto(Respuesta::json(Json::object()));
    servidor.fijarEntrega(entrega, 1500ms);

    // resultadoDe turns the way the write ended into a value, so a failure can be compared here
    // and doesn't escape as an exception. Waiting for it also means that the checks below see a
    // finished write.
    const ResultadoEscritura resultado = esperar(resultadoDe(escritura.lanzar()));

    // Two would mean that the write was sent again after the lost answer, which could store a sale
    // or a payment twice. Zero would mean that it never left, and the outcome below would prove
    // nothing.
    QCOMPARE(servidor.total(), 1);
    QCOMPARE(servidor.ultima().metodo, escritura.metodo);
    QCOMPARE(resultado.desenlace, escritura.esperado);
    // The plain failures and the sign-out stop here. For them it is enough that the message
    // doesn't tell the user to wonder whether something was saved.
    if (escritura.esperado != DesenlaceEscritura::desconocida) {
        QVERIFY(!resultado.mensaje.startsWith(u"No sabemos"_s)); // nothing to check afterwards
        return;
    }
    QVERIFY(esProblemaDeConexion(resultado.falla)); // not reported as a fault of the app
    // Each says what happened: the server took too long, or the connection was cut.
    const QString queOcurrio = entrega == ServidorFalso::Entrega::aplicarYResponderTarde
                                   ? u"El servidor tardó demasiado en responder"_s
                                   : u"La conexión se cortó"_s;
    // Only the start is compared, so the message may go on with advice. For a cut connection it
    // must begin "No sabemos si se guardó… La conexión se cortó". The ellipsis is a single
    // character, not three dots.
    QVERIFY2(resultado.mensaje.startsWith(u"No sabemos si se guardó… "_s + queOcurrio),
             qPrintable(resultado.mensaje));
}

// The class is declared in a .cpp file with Q_OBJECT, so the .moc include at the end has to stay
// for its meta-object code to be built.
TOVARAL_PRUEBA(TstEscrituraUnica)

#include "tst_escritura_unica.moc"
