// What the host's entry point needs besides the window: a console, its arguments, UTF-8.
#pragma once

#include "plataforma.h"

#include <string>
#include <vector>

// Opens a console of the program's own and points the standard streams at it.
void OpenDebugConsole();

// The arguments after the program's path, as UTF-8.
std::vector<std::string> ReadCommandLineArguments();

// UTF-8 of at most the first 32,767 units; "" for no text or invalid UTF-16.
std::string WideToUtf8(const WCHAR *texto);

// The folder the program lies in; never the current one, where a planted folder could be found.
CadenaW CarpetaDelPrograma();
