// Small pieces shared by the account security page and its dialogs.
#pragma once

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace tvx {

// A red line for a failed request, hidden until it has a message.
QLabel *crearTextoError(QWidget *padre, const QString &nombre);
// Shows the message, or hides the line when there is none.
void mostrarTextoError(QLabel *etiqueta, const std::optional<QString> &mensaje);
// Grey explanatory text at the given pixel size.
QLabel *crearTextoGris(const QString &texto, QWidget *padre, int tamanoPx = 13);
// A filled button in dark red, for actions that cannot be undone.
QPushButton *crearBotonPeligro(const QString &texto, QWidget *padre);

} // namespace tvx
