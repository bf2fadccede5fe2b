/*
 * Gives the host's start-up a console, its arguments and its folder through Win32 calls.
 * ReadCommandLineArguments sends each argument through WideToUtf8, which measures the result first
 * and converts second. The functions that return a value report failure as an empty one, so
 * callers get no error code.
 */
#include "utils.h"

#include "tovaral_engine.h"

#include <cstdio>
#include <ios>

#if defined(_WIN32)
#include <io.h>
#endif

namespace {
constexpr int kMaxUnidades = 32767;
}

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE *flujo = nullptr;
    if (freopen_s(&flujo, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&flujo, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    tovaral_engine_resync_output_streams();
}

std::vector<std::string> ReadCommandLineArguments()
{
    int cuenta = 0;
    WCHAR **argumentos = CommandLineToArgvW(GetCommandLineW(), &cuenta);
    if (!argumentos)
        return {};
    std::vector<std::string> salida;
    // Starts at 1 to skip the program's path. An argument that cannot be converted stays in the
    // list as "", so the later ones keep their places.
    for (int i = 1; i < cuenta; ++i)
        salida.push_back(WideToUtf8(argumentos[i]));
    LocalFree(argumentos);
    return salida;
}

std::string WideToUtf8(const WCHAR *texto)
{
    if (!texto)
        return {};
    int unidades = 0;
    while (unidades < kMaxUnidades && texto[unidades] != 0)
        ++unidades;
    if (unidades == 0)
        return {};
    // The length is passed explicitly, so no terminator is counted: "ñ" is 1 unit and gives 2
    // bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, texto, unidades, nullptr,
                                          0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string salida(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, texto, unidades, salida.data(), bytes,
                            nullptr, nullptr) == 0)
        return {};
    return salida;
}

CadenaW CarpetaDelPrograma()
{
    CadenaW ruta(MAX_PATH, WCHAR(0));
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, ruta.data(), static_cast<DWORD>(ruta.size()));
        if (n == 0)
            return {};
        // A path that does not fit returns the buffer size itself: 300 units against 260 give 260,
        // the buffer doubles to 520, and the next call returns 300.
        if (n < ruta.size()) {
            ruta.resize(n);
            break;
        }
        ruta.resize(ruta.size() * 2);
    }
    const auto corte = ruta.find_last_of(kSeparadorRuta);
    return corte == CadenaW::npos ? CadenaW() : ruta.substr(0, corte);
}
