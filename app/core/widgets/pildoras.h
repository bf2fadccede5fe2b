// Chips, pills and a titled field: the small pieces lists and forms are made of.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tvx {

// A choice chip: a checkable pill, filled while chosen.
QPushButton *crearChipEleccion(const QString &texto, bool elegido, QWidget *padre = nullptr);
// A small tinted pill with a text, e.g. the chosen level beside "Carrito".
QLabel *crearPildora(const QString &texto, QWidget *padre = nullptr);
// A title over a line edit, as the counter's fields and dialogs show them.
QWidget *crearCampoEtiquetado(const QString &etiqueta, QLineEdit *campo, QWidget *padre = nullptr);

} // namespace tvx
