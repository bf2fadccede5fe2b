/*
 * Passes a registry read and a window attribute on to Windows, then writes to the trace what was
 * asked and the value involved. The caller gets the system's own result, so tracing does not alter
 * what the host decides. The two names are undefined first because a header that redirects them
 * may be forced in, and each wrapper would then call itself.
 */
#include "traza_archivo.h"

#include <dwmapi.h>

// This file calls the real ones.
#undef RegGetValueW
#undef DwmSetWindowAttribute

LSTATUS TrazarRegGetValueW(HKEY clave, LPCWSTR subclave, LPCWSTR valor, DWORD banderas,
                           LPDWORD tipo, PVOID datos, LPDWORD bytes)
{
    const LSTATUS resultado = RegGetValueW(clave, subclave, valor, banderas, tipo, datos, bytes);
    std::string dato = "null";
    // Only a successful read of exactly four bytes is shown as a number; a failure, a missing
    // buffer or another size is traced as null.
    if (resultado == ERROR_SUCCESS && datos && bytes && *bytes == sizeof(DWORD))
        dato = std::to_string(*static_cast<const DWORD *>(datos));
    EscribirTraza("{\"ev\":\"reg\",\"valor\":" + Json(Utf8DeAncho(valor)) +
                  ",\"rc\":" + std::to_string(resultado) + ",\"dato\":" + dato + "}");
    return resultado;
}

HRESULT TrazarDwmSetWindowAttribute(HWND ventana, DWORD atributo, LPCVOID valor, DWORD bytes)
{
    const HRESULT resultado = DwmSetWindowAttribute(ventana, atributo, valor, bytes);
    // Reads the value as a number only when its size is that of a DWORD; otherwise the trace has
    // null and the byte count.
    const std::string dato =
        bytes == sizeof(DWORD) ? std::to_string(*static_cast<const DWORD *>(valor)) : "null";
    EscribirTraza("{\"ev\":\"dwm\",\"atributo\":" + std::to_string(atributo) +
                  ",\"valor\":" + dato + ",\"bytes\":" + std::to_string(bytes) + "}");
    return resultado;
}
