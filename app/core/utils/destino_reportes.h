// Where the failures caught in this layer are reported. The sender lives higher up (it needs the
// network); it installs itself here when the library loads. Without one, reports are dropped.
#pragma once

#include <QString>

namespace tvx {

using EnviarReporte = void (*)(const QString &mensaje, const QString &tipoExcepcion);

void establecerDestinoReportes(EnviarReporte enviar);
// Never throws, never waits.
void enviarReporte(const QString &mensaje, const QString &tipoExcepcion);

} // namespace tvx
