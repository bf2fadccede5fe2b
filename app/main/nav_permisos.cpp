/*
 * Answers which shell sections exist and who may open them, from two constant tables keyed by
 * section number. Each table is a function-local static, filled on first use and then handed out
 * by const reference, so a pointer to one of its entries stays good until the program ends. Access
 * depends on the role as text, except for the operator panel, which only the super-admin flag
 * opens.
 */
#include "main/nav_permisos.h"

#include <QHash>
#include <QStringList>

namespace tvx {

namespace {

const QString kAdministrador = QStringLiteral("administrador");
const QString kCajero = QStringLiteral("cajero");
const QString kAlmacenista = QStringLiteral("almacenista");

// Sections limited to some roles; any number not listed here is open to all.
const QHash<int, QStringList> &rolesPermitidos()
{
    // One matching role is enough: 3 opens for administrador or almacenista, and cajero is
    // refused.
    static const QHash<int, QStringList> tabla{
        {1, {kAdministrador, kCajero}},
        {2, {kAdministrador, kCajero}},
        {3, {kAdministrador, kAlmacenista}},
        {4, {kAdministrador}},
        {5, {kAdministrador}},
        {8, {kAdministrador, kAlmacenista}},
        {9, {kAdministrador}},
        {12, {kAdministrador, kCajero}},
        {13, {kAdministrador, kCajero}},
        {14, {kAdministrador}},
        {15, {kAdministrador, kCajero}},
        {20, {kAdministrador}},
        {21, {kAdministrador}},
    };
    return tabla;
}

} // namespace

const QList<SeccionShell> &seccionesShell()
{
    static const QList<SeccionShell> secciones{
        {0, QStringLiteral("Dashboard"), QStringLiteral("dashboard")},
        {1, QStringLiteral("Ventas"), QStringLiteral("point_of_sale")},
        {2, QStringLiteral("Cotizaciones"), QStringLiteral("description")},
        {3, QStringLiteral("Compras"), QStringLiteral("receipt_long")},
        {4, QStringLiteral("Cuentas por cobrar"), QStringLiteral("account_balance_wallet")},
        {5, QStringLiteral("Cuentas por pagar"), QStringLiteral("payments")},
        {6, QStringLiteral("Inventario"), QStringLiteral("inventory_2")},
        {7, QStringLiteral("Clientes"), QStringLiteral("people")},
        {8, QStringLiteral("Proveedores"), QStringLiteral("local_shipping")},
        {9, QStringLiteral("Usuarios"), QStringLiteral("badge")},
        {10, QStringLiteral("Configuración"), QStringLiteral("settings")},
        {11, QStringLiteral("Catálogo"), QStringLiteral("category")},
        {12, QStringLiteral("Garantías"), QStringLiteral("verified_user")},
        {13, QStringLiteral("Entregas"), QStringLiteral("local_shipping")},
        {14, QStringLiteral("Reportes"), QStringLiteral("bar_chart")},
        {15, QStringLiteral("Devoluciones"), QStringLiteral("assignment_return")},
        {16, QStringLiteral("Facturación"), QStringLiteral("receipt_long")},
        {17, QStringLiteral("Legal"), QStringLiteral("shield")},
        {19, QStringLiteral("Panel de administración"), QStringLiteral("admin_panel_settings")},
        {20, QStringLiteral("Bitácora de auditoría"), QStringLiteral("history")},
        {21, QStringLiteral("Dispositivos"), QStringLiteral("point_of_sale")},
    };
    return secciones;
}

const SeccionShell *seccionShell(int numero)
{
    // Searched by number because position and number part after 17: 19 sits at index 18, so taking
    // index 19 would give section 20. The loop variable is a reference, since the address returned
    // must be that of the entry in the table.
    for (const SeccionShell &seccion : seccionesShell()) {
        if (seccion.numero == numero)
            return &seccion;
    }
    return nullptr;
}

bool tieneAccesoAPagina(int seccion, const std::optional<QString> &rol, bool esSuperAdmin)
{
    // Decided before the lookup, as 19 has no row in the role table and would otherwise count as
    // open to all.
    if (seccion == kSeccionPanelAdmin)
        return esSuperAdmin;
    const auto limitada = rolesPermitidos().constFind(seccion);
    if (limitada == rolesPermitidos().constEnd())
        return true;
    // An empty role must leave here, because the next step dereferences it.
    if (!rol)
        return false;
    return limitada->contains(*rol);
}

QString etiquetaRol(const std::optional<QString> &rol)
{
    // An empty optional equals no string, so it falls through to the last return without a test of
    // its own. The match is exact, so a role written with a capital letter also ends there.
    if (rol == kAdministrador)
        return QStringLiteral("Administrador");
    if (rol == kCajero)
        return QStringLiteral("Cajero");
    if (rol == kAlmacenista)
        return QStringLiteral("Almacenista");
    return QStringLiteral("Usuario");
}

} // namespace tvx
