#pragma once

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

// The badges that say whom a section is meant for.
QList<InsigniaRol> insigniasDeRoles(const QStringList &roles);

// A rounded pill: bold small text in the colour, filled with it at 15 % and outlined at 40 %.
class EtiquetaInsignia : public QLabel
{
    Q_OBJECT
public:
    EtiquetaInsignia(const QString &texto, QRgb color, QWidget *padre = nullptr);
};

// Opens the help of a shell section over `pagina` and returns at once (null, and nothing shown,
// for a number without help). The dialog deletes itself when closed.
QDialog *mostrarAyudaSeccion(QWidget *pagina, int seccion);

} // namespace tvx
