// The one list of the shell's sections: number, label, icon, who may open it, how its page is
// built and its help. Adding a section is a folder under pages/ plus one row in secciones.cpp.
#pragma once

#include "core/data/contenido_ayuda.h"
#include "core/navigation/rol.h"
#include "core/navigation/seccion.h"
#include "core/widgets/iconos.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace tvx {

using FabricaSeccion = std::function<QWidget *(const ContextoSeccion &)>;

struct EntradaSeccion
{
    Seccion seccion;
    QString etiqueta; // also the section's title in the top bar
    Icono icono;
    // The roles that may open it; empty when open to every role. The operator panel is the
    // super-admin's alone, whatever the role.
    QList<Rol> roles{};
    bool soloSuperAdmin = false;
    // Left empty while the section's page is not built: the table fills in the placeholder page.
    FabricaSeccion crear{};
    // The page shows something that depends on the role or on the PIN pairing, both read after
    // the shell is first drawn: the shell builds it again when they arrive. A page with a
    // writable "esDispositivoPin" property is told instead.
    bool dependeDelRol = false;
    bool dependeDelPin = false;
    // The top bar's help for the section; its title, icon and roles are the row's.
    ContenidoAyuda ayuda{};
};

// Every section in number order, the operator panel included.
const QList<EntradaSeccion> &tablaSecciones();
// The entry of a section, or null for a number without a row.
const EntradaSeccion *entradaSeccion(Seccion seccion);

// The account-security page the top bar opens over the shell.
QWidget *crearPaginaCuenta();

// A section limited to some roles is closed to a user whose role is unknown; a number without a
// row is open (it shows the dashboard).
bool tieneAccesoAPagina(Seccion seccion, std::optional<Rol> rol, bool esSuperAdmin);

// "Administrador", "Cajero", "Almacenista"; "Usuario" for any other role or none.
QString etiquetaRol(std::optional<Rol> rol);

// Opens the help of a section over `pagina` (null, and nothing shown, for a number without a
// row). The dialog deletes itself when closed.
QDialog *mostrarAyudaSeccion(QWidget *pagina, Seccion seccion);

} // namespace tvx
