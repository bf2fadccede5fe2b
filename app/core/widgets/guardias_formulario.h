#pragma once

class QApplication;
class QDialog;
class QWidget;

namespace tvx {

// Installs, once for the whole app, what keeps forms from changing by themselves and dialogs
// within the screen:
// - a mouse wheel over a drop-down, spin box or slider that lacks the keyboard focus scrolls the
//   form around it and leaves the value alone;
// - a dialog opens no taller or wider than the available screen, grows with its content up to
//   that size, and stays inside the screen.
void instalarGuardiasFormulario(QApplication &aplicacion);

// The largest outer size a dialog over `contexto` may take: its screen's available area less
// the window frame.
int altoMaximoDialogo(const QWidget *contexto);
// QWidget::adjustSize for a dialog: its content's size, up to the whole available screen
// (adjustSize stops at two thirds of it).
void ajustarAlContenido(QDialog *dialogo);
int anchoMaximoDialogo(const QWidget *contexto);

} // namespace tvx
