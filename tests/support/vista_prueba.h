// Whether a person can read a widget: inside its window and inside every scrolling box around
// it, and, for a wrapped label, given the height its text needs at its width.
#pragma once

class QLabel;
class QSize;
class QWidget;

namespace tvx::test {

// Before the application exists: the offscreen platform's one screen gets this size, in
// device-independent pixels (1024 by 544 is the work area of a 1280 by 720 screen at 125 % with
// a 40 px panel). Dialogs then size themselves against it as on that screen.
void usarPantallaDePrueba(const QSize &tamano);

// The whole widget shows: inside `ventana` and inside the viewport of every scroll area between.
bool aLaVistaEn(const QWidget *ventana, const QWidget *widget);
// The label shows all its lines: at least as tall as its text at its width, and in view.
bool textoEnteroEn(const QWidget *ventana, const QLabel *etiqueta);

} // namespace tvx::test
