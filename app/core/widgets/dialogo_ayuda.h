#pragma once

#include "core/data/contenido_ayuda.h"
#include "core/navigation/rol.h"
#include "core/widgets/iconos.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace tvx {

struct InsigniaRol
{
    QString texto;
    QRgb color;
};

// The badges that say whom a section is meant for: its roles (none: every role), or the platform's
// operator alone.
QList<InsigniaRol> insigniasDeRoles(const QList<Rol> &roles, bool soloSuperAdmin);

// A rounded pill: bold small text in the colour, filled with it at 15 % and outlined at 40 %.
class EtiquetaInsignia : public QLabel
{
    Q_OBJECT
public:
    EtiquetaInsignia(const QString &texto, QRgb color, QWidget *padre = nullptr);
};

// Opens the help of a shell section over `pagina` and returns at once. The dialog deletes itself
// when closed.
QDialog *mostrarAyudaSeccion(QWidget *pagina, const QString &titulo, Icono icono,
                             const QList<InsigniaRol> &insignias, const ContenidoAyuda &ayuda);

} // namespace tvx
