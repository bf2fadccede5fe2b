// Forced into the traced host's sources: the registry read and the title-bar attribute go through
// wrappers that also write them to the trace.
#pragma once

#include <windows.h>

#include <dwmapi.h>

LSTATUS TrazarRegGetValueW(HKEY clave, LPCWSTR subclave, LPCWSTR valor, DWORD banderas,
                           LPDWORD tipo, PVOID datos, LPDWORD bytes);
HRESULT TrazarDwmSetWindowAttribute(HWND ventana, DWORD atributo, LPCVOID valor, DWORD bytes);

#define RegGetValueW TrazarRegGetValueW
#define DwmSetWindowAttribute TrazarDwmSetWindowAttribute
