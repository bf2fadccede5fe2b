#include "main/secciones.h"

#include "core/widgets/pagina_no_disponible.h"
#include "pages/admin/panel_super_admin_page.h"
#include "pages/auditoria/bitacora_auditoria_page.h"
#include "pages/clientes/clientes_page.h"
#include "pages/compras/compras_page.h"
#include "pages/configuracion/configuracion_page.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"
#include "pages/cuenta/seguridad_cuenta_page.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/devoluciones/devoluciones_page.h"
#include "pages/facturacion/facturacion_page.h"
#include "pages/inventario/inventario_page.h"
#include "pages/dispositivos/dispositivos_page.h"
#include "pages/garantias/garantias_page.h"
#include "pages/legal/legal_page.h"
#include "pages/productos/productos_page.h"
#include "pages/proveedores/proveedores_page.h"
#include "pages/reportes/reportes_page.h"
#include "pages/usuarios/usuarios_page.h"
#include "pages/ventas/ventas_page.h"

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

const QString kAdministrador = u"administrador"_s;
const QString kCajero = u"cajero"_s;
const QString kAlmacenista = u"almacenista"_s;

// Rows whose page takes the company's id and name and nothing else.
template <class Pagina>
QWidget *conEmpresa(const ContextoSeccion &c)
{
    return new Pagina(c.idEmpresa, c.nombreEmpresa);
}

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
        if (!entrada.crear) {
            entrada.crear = [titulo = entrada.etiqueta](const ContextoSeccion &) -> QWidget * {
                return new PaginaNoDisponible(titulo);
            };
        }
    }
    return tabla;
}

} // namespace

const QList<EntradaSeccion> &tablaSecciones()
{
    const QStringList todos;
    const QStringList caja{kAdministrador, kCajero};
    const QStringList almacen{kAdministrador, kAlmacenista};
    const QStringList admin{kAdministrador};
    // clang-format off
    static const QList<EntradaSeccion> tabla = conPendientes({
        {Seccion::dashboard, u"Dashboard"_s, u"dashboard"_s, todos, false,
         [](const ContextoSeccion &c) -> QWidget * {
             return new DashboardPage(
                 c.idEmpresa, c.nombreEmpresa,
                 [navegar = c.navegar](int numero) { if (navegar) navegar(Seccion(numero)); },
                 c.cerrarSesion, c.esDispositivoPin);
         }},
        {Seccion::ventas, u"Ventas"_s, u"point_of_sale"_s, caja, false, conEmpresa<VentasPage>},
        {Seccion::cotizaciones, u"Cotizaciones"_s, u"description"_s, caja, false,
         conEmpresa<CotizacionesPage>},
        {Seccion::compras, u"Compras"_s, u"receipt_long"_s, almacen, false,
         conIdEmpresa<ComprasPage>},
        {Seccion::cuentasPorCobrar, u"Cuentas por cobrar"_s, u"account_balance_wallet"_s, admin,
         false, conIdEmpresa<CuentasPorCobrarPage>},
        {Seccion::cuentasPorPagar, u"Cuentas por pagar"_s, u"payments"_s, admin, false,
         conIdEmpresa<CuentasPorPagarPage>},
        {Seccion::inventario, u"Inventario"_s, u"inventory_2"_s, todos, false,
         conIdEmpresa<InventarioPage>},
        {Seccion::clientes, u"Clientes"_s, u"people"_s, todos, false, conEmpresa<ClientesPage>},
        {Seccion::proveedores, u"Proveedores"_s, u"local_shipping"_s, almacen, false,
         conEmpresa<ProveedoresPage>},
        {Seccion::usuarios, u"Usuarios"_s, u"badge"_s, admin, false, conEmpresa<UsuariosPage>},
        {Seccion::configuracion, u"Configuración"_s, u"settings"_s, todos, false,
         [](const ContextoSeccion &c) -> QWidget * {
             return new ConfiguracionPage(c.nombreEmpresa, c.cerrarSesion, c.esDispositivoPin);
         }, false, true},
        {Seccion::catalogo, u"Catálogo"_s, u"category"_s, todos, false,
         [](const ContextoSeccion &c) -> QWidget * {
             // Every role browses the catalog; only these two edit it.
             return new ProductosPage(c.idEmpresa, c.nombreEmpresa,
                                      c.rol == kAdministrador || c.rol == kAlmacenista);
         }, true},
        {Seccion::garantias, u"Garantías"_s, u"verified_user"_s, caja, false,
         conEmpresa<GarantiasPage>},
        {Seccion::entregas, u"Entregas"_s, u"local_shipping"_s, caja},
        {Seccion::reportes, u"Reportes"_s, u"bar_chart"_s, admin, false,
         [](const ContextoSeccion &c) -> QWidget * {
             return new ReportesPage(c.idEmpresa, c.nombreEmpresa, c.zonaHoraria);
         }},
        {Seccion::devoluciones, u"Devoluciones"_s, u"assignment_return"_s, caja, false,
         conIdEmpresa<DevolucionesPage>},
        {Seccion::facturacion, u"Facturación"_s, u"receipt_long"_s, todos, false,
         conIdEmpresa<FacturacionPage>},
        {Seccion::legal, u"Legal"_s, u"shield"_s, todos, false,
         [](const ContextoSeccion &) -> QWidget * { return new LegalPage(); }},
        {Seccion::panelAdmin, u"Panel de administración"_s, u"admin_panel_settings"_s, todos, true,
         [](const ContextoSeccion &c) -> QWidget * { return new PanelSuperAdminPage(c.esSuperAdmin); }},
        {Seccion::bitacoraAuditoria, u"Bitácora de auditoría"_s, u"history"_s, admin, false,
         conIdEmpresa<BitacoraAuditoriaPage>},
        {Seccion::dispositivos, u"Dispositivos"_s, u"point_of_sale"_s, admin, false,
         conEmpresa<DispositivosPage>},
    });
    // clang-format on
    return tabla;
}

QWidget *crearPaginaCuenta()
{
    return new SeguridadCuentaPage();
}

const EntradaSeccion *entradaSeccion(int numero)
{
    for (const EntradaSeccion &entrada : tablaSecciones()) {
        if (int(entrada.seccion) == numero)
            return &entrada;
    }
    return nullptr;
}

bool tieneAccesoAPagina(int seccion, const std::optional<QString> &rol, bool esSuperAdmin)
{
    const EntradaSeccion *entrada = entradaSeccion(seccion);
    if (!entrada)
        return true;
    if (entrada->soloSuperAdmin)
        return esSuperAdmin;
    if (entrada->roles.isEmpty())
        return true;
    return rol && entrada->roles.contains(*rol);
}

QString etiquetaRol(const std::optional<QString> &rol)
{
    if (rol == kAdministrador)
        return u"Administrador"_s;
    if (rol == kCajero)
        return u"Cajero"_s;
    if (rol == kAlmacenista)
        return u"Almacenista"_s;
    return u"Usuario"_s;
}

} // namespace tvx
