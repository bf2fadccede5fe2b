// Clicks and keystrokes the way a person's reach the app: through the X server (XTest) when the
// app draws to one, so that they queue behind whatever the window is busy with; posted straight
// to the widget on the offscreen platform, which has no server to go through.
#pragma once

#include <QString>

class QWidget;

namespace tvx::bench {

// Whether clicks and keys go through the X server.
bool entradaPorServidor();
// A left click at the middle of `widget`, which must be on screen.
void clicReal(QWidget *widget);
// `texto` typed into `destino`, which holds the keyboard focus (a click on it gives it).
void teclearReal(QWidget *destino, const QString &texto);

} // namespace tvx::bench
