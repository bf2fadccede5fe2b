#pragma once

#include <QSize>
#include <QString>

namespace tvx {

// Binds Qt, prepares the app and shows the root view in a main window; returns the exit code.
int ejecutarApp(int argc, char **argv, const QString &titulo, QSize tamano);

} // namespace tvx
