// The shell's sections, and what a section's page is handed when the shell builds it. The numbers
// never change once given (18 stays unused): tests and renders name sections by them.
#pragma once

#include "core/navigation/rol.h"

#include <QString>

#include <functional>
#include <optional>

namespace tvx {

enum class Seccion : int {
    dashboard = 0,
    ventas = 1,
    cotizaciones = 2,
    compras = 3,
    cuentasPorCobrar = 4,
    cuentasPorPagar = 5,
    inventario = 6,
    clientes = 7,
    proveedores = 8,
    usuarios = 9,
    configuracion = 10,
    catalogo = 11,
    garantias = 12,
    entregas = 13,
    reportes = 14,
    devoluciones = 15,
    facturacion = 16,
    legal = 17,
    panelAdmin = 19,
    bitacoraAuditoria = 20,
    dispositivos = 21,
};

// Everything a section's page may need from the shell. The hooks are safe to call after the
// shell is gone (they then do nothing).
struct ContextoSeccion
{
    QString idEmpresa;
    QString nombreEmpresa;
    QString zonaHoraria; // the company's IANA zone
    std::optional<Rol> rol; // none while the stored user is unread or unreadable
    bool esSuperAdmin = false;
    bool esDispositivoPin = false; // this PC is paired for the PIN sign-in
    std::function<void(Seccion)> navegar;
    std::function<void()> cerrarSesion; // asks for confirmation first
};

} // namespace tvx
