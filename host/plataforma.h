// The Win32 calls of the host: the system's own on Windows, our in-memory stand-in elsewhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <dwmapi.h>
#include <shellapi.h>
#define TVX_W(texto) L##texto
#else
#include "suplente/win32_suplente.h"
#define TVX_W(texto) u##texto
#endif

#include <string>

using CadenaW = std::basic_string<WCHAR>;

// Separates folders in the paths the host builds.
#if defined(_WIN32)
inline constexpr WCHAR kSeparadorRuta = L'\\';
#else
inline constexpr WCHAR kSeparadorRuta = u'/';
#endif

// The view's window as the platform knows it: an HWND on Windows; elsewhere the stand-in wraps
// the engine's window interface in a child window of its own.
#if defined(_WIN32)
inline HWND VentanaDeVista(void *nativa)
{
    return static_cast<HWND>(nativa);
}
#else
HWND VentanaDeVista(void *nativa);
#endif
