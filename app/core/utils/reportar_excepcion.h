#pragma once

#include <QString>

#include <exception>

namespace tvx {

// Hands a caught failure to the server's error report without waiting; never throws.
void reportarExcepcion(const std::exception_ptr &error);
// The same for the exception being handled (call it from inside a catch block).
void reportarExcepcionActual();
// The message and the run-time type's readable name of a failure.
QString mensajeDeExcepcion(const std::exception_ptr &error);
QString tipoDeExcepcion(const std::exception_ptr &error);

} // namespace tvx
