// Which shell sections a role may open. The numbers are the shell's section numbers, shared with
// the help table, the dashboard's navigate callback and the first-steps card.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tvx {

inline constexpr int kSeccionDashboard = 0;
inline constexpr int kSeccionVentas = 1;
inline constexpr int kSeccionCompras = 3;
inline constexpr int kSeccionInventario = 6;
inline constexpr int kSeccionClientes = 7;
inline constexpr int kSeccionUsuarios = 9;
inline constexpr int kSeccionCatalogo = 11;
inline constexpr int kSeccionReportes = 14;
inline constexpr int kSeccionFacturacion = 16;
inline constexpr int kSeccionPanelAdmin = 19;

// One entry of the shell's section list; the label is also the section's title.
struct SeccionShell
{
    int numero;
    QString etiqueta;
    QString icono; // a name of the app's icon set
};

// Every section in number order (18 has none), the operator panel included.
const QList<SeccionShell> &seccionesShell();
// The entry of a section number, or none.
const SeccionShell *seccionShell(int numero);

// Section 19 is the operator's whatever the role; a section limited to some roles is closed to a
// user whose role is unknown; every other number is open.
bool tieneAccesoAPagina(int seccion, const std::optional<QString> &rol, bool esSuperAdmin);

// "Administrador", "Cajero", "Almacenista"; "Usuario" for any other role or none.
QString etiquetaRol(const std::optional<QString> &rol);

} // namespace tvx
