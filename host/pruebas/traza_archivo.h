// Appends one JSON line to the file named by TVX_TRACE (Windows test programs only).
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Opens in append mode and closes for every line, so the host and its DLLs can write to the same
// file in turn and earlier lines remain if the process ends abruptly. Without TVX_TRACE nothing is
// written.
inline void EscribirTraza(const std::string &linea)
{
    const wchar_t *ruta = _wgetenv(L"TVX_TRACE");
    if (!ruta || !*ruta)
        return;
    if (FILE *archivo = _wfopen(ruta, L"ab")) {
        std::fputs((linea + "\n").c_str(), archivo);
        std::fclose(archivo);
    }
}

inline std::string Utf8DeAncho(const wchar_t *texto)
{
    if (!texto || !*texto)
        return {};
    // A length of -1 makes the count include the terminating zero: "é" needs 3 bytes, and the last
    // is cut off below. If the conversion fails, the one-byte minimum leaves an empty string after
    // that cut.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, texto, -1, nullptr, 0, nullptr, nullptr);
    std::string salida(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, texto, -1, salida.data(), bytes, nullptr, nullptr);
    salida.resize(salida.size() - 1);
    return salida;
}

// A JSON string literal.
inline std::string Json(const std::string &texto)
{
    std::string salida = "\"";
    for (char c : texto) {
        if (c == '"' || c == '\\')
            salida += '\\';
        salida += c;
    }
    return salida + "\"";
}
