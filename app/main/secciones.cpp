/*
 * Keeps one table that describes the shell's sections: label, icon, permitted roles, page factory
 * and help text. The functions after it find a row by its Seccion and answer from it, so the
 * access rule, the role badges and the help dialog draw on the same data. Pages are not made with
 * the table; a row only holds a factory, which receives a ContextoSeccion when a page is wanted.
 * The same role limits also stand in nav_permisos.cpp, keyed by number and role text, and an edit
 * to one table does not reach the other.
 */
#include "main/secciones.h"

#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/pagina_no_disponible.h"
#include "pages/admin/panel_super_admin_page.h"
#include "pages/auditoria/bitacora_auditoria_page.h"
#include "pages/clientes/clientes_page.h"
#include "pages/compras/compras_page.h"
#include "pages/configuracion/configuracion_page.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cuenta/seguridad_cuenta_page.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/devoluciones/devoluciones_page.h"
#include "pages/dispositivos/dispositivos_page.h"
#include "pages/entregas/entregas_page.h"
#include "pages/facturacion/facturacion_page.h"
#include "pages/garantias/garantias_page.h"
#include "pages/inventario/inventario_page.h"
#include "pages/legal/legal_page.h"
#include "pages/productos/productos_page.h"
#include "pages/proveedores/proveedores_page.h"
#include "pages/reportes/reportes_page.h"
#include "pages/usuarios/usuarios_page.h"
#include "pages/ventas/ventas_page.h"

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Rows whose page takes the company's id and name and nothing else.
template <class Pagina>
QWidget *conEmpresa(const ContextoSeccion &c)
{
    // No parent is passed, so whoever runs the factory receives a page that nobody owns yet and
    // has to place or delete it. The template is instantiated for each page type named in the
    // table, which checks at compile time that Pagina can be built from these two values.
    return new Pagina(c.idEmpresa, c.nombreEmpresa);
}

// For pages that need the company's id but not its name. The row stores the function itself, so
// .crear = conIdEmpresa<ComprasPage> builds nothing until the section's page is asked for.
template <class Pagina>
QWidget *conIdEmpresa(const ContextoSeccion &c)
{
    return new Pagina(c.idEmpresa);
}

// A row without a factory is a section not built yet: it shows the one placeholder page, titled
// with its label.
QList<EntradaSeccion> conPendientes(QList<EntradaSeccion> tabla)
{
    for (EntradaSeccion &entrada : tabla) {
        // Rows that bring a factory are left alone, and after the loop each row has one, so a
        // caller can run crear without testing it first.
        if (!entrada.crear) {
            // The init-capture copies the label into the lambda, so the factory does not depend on
            // the row staying at the same address while the list is handed on to the static table.
            entrada.crear = [titulo = entrada.etiqueta](const ContextoSeccion &) -> QWidget * {
                return new PaginaNoDisponible(titulo);
            };
        }
    }
    return tabla;
}

} // namespace

// Builds the table on the first call and returns the same list on later ones; the language runs
// that initialisation once even if threads arrive together. Since the list is const, its rows stay
// at fixed addresses and pointers to them may be kept. Designated initialisers must follow the
// order in which the struct declares its fields, so a new row has to keep seccion, etiqueta,
// icono, roles, crear and ayuda in that sequence.
const QList<EntradaSeccion> &tablaSecciones()
{
    // These three lists are read only while the static table is being filled, although they are
    // made again on each call. This one keeps an almacenista out of Ventas, Cotizaciones,
    // Garantías, Entregas and Devoluciones.
    const QList<Rol> caja{Rol::administrador, Rol::cajero};
    // Used by Compras and Proveedores. Inventario does not use it and has no role list, so a
    // cajero may open that page too.
    const QList<Rol> almacen{Rol::administrador, Rol::almacenista};
    // Cuentas por cobrar, Cuentas por pagar, Usuarios, Reportes, Bitácora de auditoría and
    // Dispositivos take this list, so both a cajero and an almacenista are refused there.
    const QList<Rol> admin{Rol::administrador};
    // clang-format off
    static const QList<EntradaSeccion> tabla = conPendientes({
        {.seccion = Seccion::dashboard, .etiqueta = u"Dashboard"_s, .icono = Icono::dashboard,
         .crear = [](const ContextoSeccion &c) -> QWidget * {
             // The dashboard needs more than the company's id and name, hence a lambda in place of
             // conEmpresa. It is the one page given navegar, the callback through which it sends
             // the user on to another section.
             return new DashboardPage(c.idEmpresa, c.nombreEmpresa, c.navegar, c.cerrarSesion,
                                      c.esDispositivoPin);
         },
         .ayuda = {
             u"Es la primera pantalla que ves al entrar. Te da un resumen rápido de cómo va tu negocio hoy, sin tener que ir sección por sección."_s,
             {
                 u"Revisa las ventas del día y compáralas con días anteriores."_s,
                 u"Si aparece un aviso naranja de stock bajo arriba de todo, tócalo para ir directo a revisar esos productos."_s,
                 u"Mira la lista de productos con poco stock antes de que se agoten."_s,
                 u"Si eres nuevo, usa la tarjeta Primeros pasos para saber qué configurar primero."_s,
                 u"Toca cualquier tarjeta del resumen para ir directo a esa sección."_s,
             }}},
        {.seccion = Seccion::ventas, .etiqueta = u"Ventas"_s, .icono = Icono::puntoDeVenta, .roles = caja,
         .crear = conEmpresa<VentasPage>,
         .ayuda = {
             u"El punto de venta, conocido como POS, es donde se cobra. Es el corazón del sistema, ya que de aquí sale el ticket, se descuenta el inventario y se registra el ingreso."_s,
             {
                 u"Busca el producto por nombre, o escaneando o escribiendo su código."_s,
                 u"Tócalo para agregarlo al carrito. Ajusta la cantidad si hace falta."_s,
                 u"Elige el cliente si la venta es a crédito o si necesitas factura, ya que es opcional para una venta de contado."_s,
                 u"Selecciona la forma de pago y confirma para generar el ticket."_s,
                 u"Después de cobrar, usa la opción Enviar por correo junto al mensaje de venta exitosa, si el cliente quiere su recibo en PDF además del impreso o en vez de este."_s,
             }}},
        {.seccion = Seccion::cotizaciones, .etiqueta = u"Cotizaciones"_s, .icono = Icono::documento, .roles = caja,
         .crear = conEmpresa<CotizacionesPage>,
         .ayuda = {
             u"Son presupuestos para un cliente que todavía no decide comprar. No mueven inventario ni dinero, solo quedan registrados para retomarlos más adelante."_s,
             {
                 u"Arma la lista de productos y precios como en una venta normal."_s,
                 u"Asígnala a un cliente para poder encontrarla después."_s,
                 u"Cuando el cliente acepte, conviértela en una venta real desde aquí mismo."_s,
             }}},
        {.seccion = Seccion::compras, .etiqueta = u"Compras"_s, .icono = Icono::recibo, .roles = almacen,
         .crear = conIdEmpresa<ComprasPage>,
         .ayuda = {
             u"Registra lo que le compras a tus proveedores. Al confirmar una compra recibida, el stock de esos productos sube automáticamente."_s,
             {
                 u"Elige el proveedor y agrega los productos que estás comprando."_s,
                 u"Captura el costo real de esta compra, ya que puede variar entre proveedores."_s,
                 u"Marca la compra como recibida cuando la mercancía ya esté en tu almacén, ya que eso es lo que actualiza el inventario."_s,
             }}},
        {.seccion = Seccion::cuentasPorCobrar, .etiqueta = u"Cuentas por cobrar"_s, .icono = Icono::cartera, .roles = admin,
         .crear = conIdEmpresa<CuentasPorCobrarPage>,
         .ayuda = {
             u"El dinero que tus clientes te deben por ventas a crédito. Te ayuda a no perder de vista quién debe, cuánto y desde cuándo."_s,
             {
                 u"Consulta el saldo pendiente de cada cliente con crédito."_s,
                 u"Registra un abono cuando el cliente pague, parcial o total."_s,
                 u"Revisa qué cuentas llevan más tiempo sin pagarse para dar seguimiento primero a esas."_s,
             }}},
        {.seccion = Seccion::cuentasPorPagar, .etiqueta = u"Cuentas por pagar"_s, .icono = Icono::pagos, .roles = admin,
         .crear = conIdEmpresa<CuentasPorPagarPage>,
         .ayuda = {
             u"El dinero que tú le debes a tus proveedores por compras a crédito. Es el espejo de Cuentas por cobrar, pero del otro lado del mostrador."_s,
             {
                 u"Consulta cuánto le debes a cada proveedor y desde cuándo."_s,
                 u"Registra un pago cuando le abones a un proveedor."_s,
                 u"Úsalo para planear qué pagos son más urgentes antes de que se venza el plazo acordado."_s,
             }}},
        {.seccion = Seccion::inventario, .etiqueta = u"Inventario"_s, .icono = Icono::caja,
         .crear = conIdEmpresa<InventarioPage>,
         .ayuda = {
             u"Muestra las existencias reales de cada producto y el historial completo de qué movió ese número, con fecha, hora, quién lo hizo y por qué."_s,
             {
                 u"Consulta cuánto stock tienes de cualquier producto en cualquier momento."_s,
                 u"En la pestaña Movimientos, revisa cada entrada, salida o ajuste con su fecha y hora exactas. Ahí quedan registradas las ventas, compras, devoluciones, garantías y cancelaciones, cada una con su referencia."_s,
                 u"Filtra por producto o por tipo de movimiento para entender rápido por qué cambió una cantidad específica."_s,
                 u"Si un conteo físico no coincide con lo que el sistema cree que hay, usa la opción Registrar ajuste para corregir el stock con el conteo real y un motivo. Queda igual de rastreado que cualquier otro movimiento."_s,
             }}},
        {.seccion = Seccion::clientes, .etiqueta = u"Clientes"_s, .icono = Icono::personas,
         .crear = conEmpresa<ClientesPage>,
         .ayuda = {
             u"Es tu directorio de clientes, útil para ventas a crédito, cotizaciones y facturación. No es obligatorio tener uno registrado para vender de contado."_s,
             {
                 u"Busca a un cliente existente por nombre."_s,
                 u"Da de alta uno nuevo con sus datos básicos, y con sus datos fiscales si vas a facturarle."_s,
                 u"Asígnale un nivel de precio especial si ese cliente tiene condiciones distintas al resto."_s,
             }}},
        {.seccion = Seccion::proveedores, .etiqueta = u"Proveedores"_s, .icono = Icono::camion, .roles = almacen,
         .crear = conEmpresa<ProveedoresPage>,
         .ayuda = {
             u"Es tu directorio de proveedores, es decir, a quién le compras la mercancía que después vendes."_s,
             {
                 u"Da de alta un proveedor con sus datos de contacto."_s,
                 u"Consúltalo al registrar una nueva compra."_s,
                 u"Mantén sus datos actualizados para no perder tiempo cuando necesites contactarlo."_s,
             }}},
        {.seccion = Seccion::usuarios, .etiqueta = u"Usuarios"_s, .icono = Icono::gafete, .roles = admin,
         .crear = conEmpresa<UsuariosPage>,
         .ayuda = {
             u"Da de alta a las personas de tu equipo, como cajeros y almacenistas, con su propio acceso. Cada quien debe tener su propio usuario, nunca compartiendo el tuyo."_s,
             {
                 u"Crea un usuario nuevo con su correo y asígnale un rol, cajero o almacenista."_s,
                 u"Desactiva temporalmente a alguien que ya no debería entrar, sin borrar su historial."_s,
                 u"Cambia el rol de alguien si cambió de puesto dentro del negocio."_s,
                 u"Si alguien olvidó su contraseña, resetéasela desde aquí con el icono de candado. No hace falta conocer la anterior."_s,
                 u"A un cajero o almacenista también puedes ponerle un PIN de 6 dígitos, con el icono de PIN, para el acceso rápido en caja. Solo funciona desde un equipo ya autorizado en Dispositivos y nunca está disponible para un administrador."_s,
                 u"Cada alta, baja, cambio de rol, reseteo de contraseña y PIN configurado queda registrado en Bitácora de auditoría, con quién lo hizo y cuándo."_s,
             }}},
        {.seccion = Seccion::configuracion, .etiqueta = u"Configuración"_s, .icono = Icono::engrane,
         .crear = [](const ContextoSeccion &c) -> QWidget * {
             // This page takes no company id. The PIN flag is handed over when the page is built,
             // and the row declares that dependency with dependeDelPin. The catalog row does the
             // same with dependeDelRol, because its factory turns the role into a single yes or no
             // for editing: administrador and almacenista give true, cajero gives false.
             return new ConfiguracionPage(c.nombreEmpresa, c.cerrarSesion, c.esDispositivoPin);
         },
         .dependeDelPin = true,
         .ayuda = {
             u"Son ajustes que viven en este dispositivo y no en el servidor, como la impresora de tickets. Por eso cada caja o equipo debe configurar la suya."_s,
             {
                 u"Captura la IP y el puerto de tu impresora de tickets."_s,
                 u"Haz una impresión de prueba para confirmar que quedó bien conectada."_s,
                 u"Repite esta configuración en cada dispositivo nuevo que uses para vender, ya que no se comparte automáticamente entre equipos."_s,
             }}},
        {.seccion = Seccion::catalogo, .etiqueta = u"Catálogo"_s, .icono = Icono::categoria,
         .crear = [](const ContextoSeccion &c) -> QWidget * {
             // Every role browses the catalog; only these two edit it.
             return new ProductosPage(c.idEmpresa, c.nombreEmpresa,
                                      c.rol == Rol::administrador || c.rol == Rol::almacenista);
         },
         .dependeDelRol = true,
         .ayuda = {
             u"Reúne todos los productos que vendes, con su nombre, precio, stock y demás datos. Es la base de todo el sistema, ya que sin productos registrados aquí no hay nada que vender."_s,
             {
                 u"Busca un producto existente por nombre o código."_s,
                 u"Agrega uno nuevo con su precio de compra, precio de venta y stock inicial."_s,
                 u"Edita el precio o los datos de un producto cuando cambien."_s,
             }}},
        {.seccion = Seccion::garantias, .etiqueta = u"Garantías"_s, .icono = Icono::usuarioVerificado, .roles = caja,
         .crear = conEmpresa<GarantiasPage>,
         .ayuda = {
             u"Da seguimiento a productos vendidos que un cliente regresa por una falla, mientras siguen dentro del periodo de garantía."_s,
             {
                 u"Registra una garantía ligada a la venta original."_s,
                 u"Actualiza su estado conforme avanza, entre recibida, en revisión y resuelta."_s,
                 u"Consulta el historial completo de garantías de un cliente o producto."_s,
             }}},
        {.seccion = Seccion::entregas, .etiqueta = u"Entregas"_s, .icono = Icono::camion, .roles = caja,
         .crear = conIdEmpresa<EntregasPage>,
         .ayuda = {
             u"Es para ventas que no se entregan de inmediato en el mostrador. Deja registro de cuándo y a quién se le entregó la mercancía."_s,
             {
                 u"Marca una venta como pendiente de entrega si el cliente se la va a llevar después."_s,
                 u"Regístrala como entregada cuando el cliente la recoja."_s,
                 u"Consulta qué entregas siguen pendientes en cualquier momento."_s,
             }}},
        {.seccion = Seccion::reportes, .etiqueta = u"Reportes"_s, .icono = Icono::graficaBarras, .roles = admin,
         .crear = [](const ContextoSeccion &c) -> QWidget * {
             // The one factory that passes the time zone, a third argument that conEmpresa has no
             // place for.
             return new ReportesPage(c.idEmpresa, c.nombreEmpresa, c.zonaHoraria);
         },
         .ayuda = {
             u"Es la vista financiera del negocio, con ventas, utilidad y tendencias a lo largo del tiempo. Es información sensible, por eso es solo para el administrador."_s,
             {
                 u"Elige un rango de fechas para ver ventas y utilidad de ese periodo."_s,
                 u"Compara distintos periodos para identificar tendencias."_s,
                 u"Usa estos números para decidir qué productos conviene promover o reabastecer."_s,
                 u"Toca el ícono de exportar, junto al selector de fecha, para sacar el corte de caja o el reporte de utilidad en CSV, Excel o PDF. Es útil para tu contador o para trámites ante el SAT."_s,
             }}},
        {.seccion = Seccion::devoluciones, .etiqueta = u"Devoluciones"_s, .icono = Icono::devolucion, .roles = caja,
         .crear = conIdEmpresa<DevolucionesPage>,
         .ayuda = {
             u"Cuando un cliente regresa un producto, sin que sea un caso de garantía, esto revierte esa parte de la venta y regresa el producto al inventario."_s,
             {
                 u"Busca la venta original."_s,
                 u"Elige qué productos se devuelven y la cantidad."_s,
                 u"Confirma la devolución. El stock se actualiza automáticamente, sin necesidad de ajustarlo aparte."_s,
             }}},
        {.seccion = Seccion::facturacion, .etiqueta = u"Facturación"_s, .icono = Icono::recibo,
         .crear = conIdEmpresa<FacturacionPage>,
         .ayuda = {
             u"Es la emisión de CFDI, la factura electrónica, para las ventas que lo requieran. Solo es obligatorio si tu negocio factura ante el SAT."_s,
             {
                 u"Elige la venta que necesitas facturar y confirma los datos fiscales del cliente."_s,
                 u"Genera el CFDI, el cual se timbra directamente con tu proveedor autorizado, conocido como PAC."_s,
                 u"La configuración de tus credenciales del PAC y tus datos fiscales de la empresa es solo para el administrador."_s,
             }}},
        {.seccion = Seccion::legal, .etiqueta = u"Legal"_s, .icono = Icono::escudo,
         .crear = [](const ContextoSeccion &) -> QWidget * { return new LegalPage(); },
         .ayuda = {
             u"El Aviso de Privacidad y los Términos de Servicio que aceptaste al registrar tu cuenta. Aquí puedes volver a leerlos cuando quieras."_s,
             {
                 u"Consulta el aviso de privacidad para saber cómo se manejan los datos de tu negocio."_s,
                 u"Revisa los términos de servicio del sistema."_s,
             }}},
        {.seccion = Seccion::panelAdmin, .etiqueta = u"Panel de administración"_s, .icono = Icono::panelAdmin, .soloSuperAdmin = true,
         .crear = [](const ContextoSeccion &c) -> QWidget * {
             // This row has no roles, which alone would mean open to all; soloSuperAdmin is what
             // closes it. An administrador without the super-admin flag is therefore refused. The
             // page also receives the flag itself as an argument.
             return new PanelSuperAdminPage(c.esSuperAdmin);
         },
         .ayuda = {
             u"Esta sección está separada de los tres roles normales, ya que es exclusiva para el dueño de la plataforma, quien opera Tovaral como negocio."_s,
             {
                 u"Verifica que los respaldos automáticos y el monitoreo de errores sigan corriendo con normalidad."_s,
             }}},
        {.seccion = Seccion::bitacoraAuditoria, .etiqueta = u"Bitácora de auditoría"_s, .icono = Icono::historial, .roles = admin,
         .crear = conIdEmpresa<BitacoraAuditoriaPage>,
         .ayuda = {
             u"Es el registro de quién hizo qué y cuándo en las acciones sensibles del negocio, como cambios de precio manual, cancelación de ventas, y altas, bajas o cambios de rol de tu equipo. No registra absolutamente todo lo que pasa en el sistema, solo lo que necesitarías poder revisar después si algo sale mal."_s,
             {
                 u"Revisa el listado para ver la acción, quién la hizo y cuándo, de más reciente a más antigua."_s,
                 u"Úsala para aclarar dudas como quién cambió un precio, o quién canceló una venta y por qué."_s,
                 u"Solo un administrador puede consultarla, de modo que nadie más ve estas acciones de otras personas del equipo."_s,
             }}},
        {.seccion = Seccion::dispositivos, .etiqueta = u"Dispositivos"_s, .icono = Icono::puntoDeVenta, .roles = admin,
         .crear = conEmpresa<DispositivosPage>,
         .ayuda = {
             u"Aquí autorizas qué computadoras, tabletas o cajas pueden usarse para el acceso rápido por PIN, de modo que un cajero o almacenista pueda entrar tecleando solo 6 dígitos, en vez de su correo y contraseña completos, cada vez que cambia el turno. Un administrador nunca puede entrar por PIN. Esa cuenta siempre necesita su contraseña completa y verificación en dos pasos, porque tiene acceso a reportes financieros y configuración sensible."_s,
             {
                 u"Emparejar un dispositivo se hace una vez, parado frente al equipo que va a ser la caja, con tu sesión de administrador ya abierta."_s,
                 u"Al emparejar, el sistema te muestra un código secreto una sola vez. Guárdalo en ese mismo equipo, hay un botón para hacerlo automáticamente, porque de lo contrario el emparejamiento no sirve de nada."_s,
                 u"El PIN de cada cajero o almacenista se configura aparte, en Usuarios. Un dispositivo emparejado sin ningún PIN configurado no deja entrar a nadie."_s,
                 u"Si un equipo se pierde, se vende, o simplemente ya no debería usarse como caja, revócalo aquí. Esto corta el acceso por PIN desde ese equipo al instante, sin afectar a los demás."_s,
                 u"Es seguro porque un PIN filtrado, por ejemplo si alguien lo vio de reojo, no sirve en ningún otro lugar. Solo funciona desde un dispositivo que tú ya autorizaste aquí, así que hacen falta las dos cosas juntas."_s,
             }}},
    });
    // clang-format on
    return tabla;
}

// The account page stands outside the table: with no row there, entradaSeccion cannot find it, and
// no role rule or help entry applies to it. It also needs nothing from ContextoSeccion. The caller
// takes over the new page, which is given no parent.
QWidget *crearPaginaCuenta()
{
    return new SeguridadCuentaPage();
}

// Walks the table from the top, so with two rows for one section the first would win. The result
// points into the static table: it stays valid for the rest of the run and must not be deleted.
// Nullptr means that no row carries that section, and the functions below test for it before
// reading a field.
const EntradaSeccion *entradaSeccion(Seccion seccion)
{
    // entrada has to be a reference. With a copy, the address returned below would belong to a
    // loop variable that is gone once the function ends.
    for (const EntradaSeccion &entrada : tablaSecciones()) {
        if (entrada.seccion == seccion)
            return &entrada;
    }
    return nullptr;
}

// Applies the rule of the section's row in a fixed order: super-admin flag, empty role list, then
// the user's role. A cajero gets true for Ventas, whose list is administrador and cajero, and
// false for Compras, whose list is administrador and almacenista. Clientes gives true even with no
// role. The super-admin flag replaces no role: with the flag set and rol empty, Ventas is still
// refused.
bool tieneAccesoAPagina(Seccion seccion, std::optional<Rol> rol, bool esSuperAdmin)
{
    const EntradaSeccion *entrada = entradaSeccion(seccion);
    // Without a row there is no limit to apply, so the answer is the same as for a row with no
    // roles. The test also keeps the lines below from reading through a null pointer.
    if (!entrada)
        return true;
    // Must stay ahead of the empty-list test, which would let the operator panel through. The role
    // plays no part in this answer.
    if (entrada->soloSuperAdmin)
        return esSuperAdmin;
    // An empty list means no limit rather than nobody, so leaving .roles out of an ordinary row
    // opens its section to users with or without a role.
    if (entrada->roles.isEmpty())
        return true;
    // The left side is tested first, so *rol is read only when a role is present; an empty one
    // gives false. Rol::otro stands in none of the three lists and is refused here as well.
    return rol && entrada->roles.contains(*rol);
}

QString etiquetaRol(std::optional<Rol> rol)
{
    // value_or gives a plain Rol, so the call goes to the overload for that type, an exact match,
    // and not back to this function, which would need a conversion to optional. A missing role
    // thus gets the same label as Rol::otro.
    return etiquetaRol(rol.value_or(Rol::otro));
}

// Takes the title, icon and text of the help from the section's row and returns the dialog made by
// the general function of the same name. With no row it opens nothing and returns nullptr, so the
// caller must check before using the result.
QDialog *mostrarAyudaSeccion(QWidget *pagina, Seccion seccion)
{
    const EntradaSeccion *entrada = entradaSeccion(seccion);
    if (!entrada)
        return nullptr;
    // Five arguments select the general overload, so this is no recursion. The badges are computed
    // from roles and soloSuperAdmin, the same two fields that tieneAccesoAPagina reads, so they
    // follow the access rule when a row is edited.
    return mostrarAyudaSeccion(pagina, entrada->etiqueta, entrada->icono,
                               insigniasDeRoles(entrada->roles, entrada->soloSuperAdmin),
                               entrada->ayuda);
}

} // namespace tvx
