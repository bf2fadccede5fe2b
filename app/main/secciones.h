// The one list of the shell's sections: number, label, icon, who may open it and how its page is
// built. Adding a section is a folder under pages/ plus one row in secciones.cpp.
#pragma once

#include "core/navigation/seccion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tvx {

using FabricaSeccion = std::function<QWidget *(const ContextoSeccion &)>;

struct EntradaSeccion
{
    Seccion seccion;
    QString etiqueta; // also the section's title in the top bar
    QString icono;    // a name of the app's icon set
    // The roles that may open it; empty when open to every role. The operator panel is the
    // super-admin's alone, whatever the role.
    QStringList roles;
    bool soloSuperAdmin = false;
    // Left empty while the section's page is not built: the table fills in the placeholder page.
    FabricaSeccion crear{};
    // The page shows something that depends on the role or on the PIN pairing, both read after
    // the shell is first drawn: the shell builds it again when they arrive. A page with a
    // writable "esDispositivoPin" property is told instead.
    bool dependeDelRol = false;
    bool dependeDelPin = false;
};

// Every section in number order, the operator panel included.
const QList<EntradaSeccion> &tablaSecciones();
// The entry of a section number, or null.
const EntradaSeccion *entradaSeccion(int numero);

// The account-security page the top bar opens over the shell.
QWidget *crearPaginaCuenta();

// A section limited to some roles is closed to a user whose role is unknown; a number without a
// row is open (it shows the dashboard).
bool tieneAccesoAPagina(int seccion, const std::optional<QString> &rol, bool esSuperAdmin);

// "Administrador", "Cajero", "Almacenista"; "Usuario" for any other role or none.
QString etiquetaRol(const std::optional<QString> &rol);

} // namespace tvx
