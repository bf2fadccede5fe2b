// Reads back the version block and the manifest of a program: sonda.exe <program.exe>
#include "traza_archivo.h"

#include <cstdio>
#include <vector>

namespace {

// One key and value per line, which is why values must not contain line breaks.
void Imprimir(const char *clave, const std::string &valor)
{
    std::printf("%s=%s\n", clave, valor.c_str());
}

} // namespace

// The exit code tells how far it got: 2 without a path, 3 without a readable version block, 4 when
// the program cannot be loaded for its resources. A missing string or manifest is no failure; its
// line is simply left out.
int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    const wchar_t *ruta = argv[1];
    DWORD ignorado = 0;
    const DWORD tamano = GetFileVersionInfoSizeW(ruta, &ignorado);
    if (tamano == 0)
        return 3;
    // VerQueryValueW gives pointers into this buffer, so it must outlive every value read below.
    std::vector<BYTE> bloque(tamano);
    if (!GetFileVersionInfoW(ruta, 0, tamano, bloque.data()))
        return 3;

    VS_FIXEDFILEINFO *fijo = nullptr;
    UINT largo = 0;
    if (VerQueryValueW(bloque.data(), L"\\", reinterpret_cast<void **>(&fijo), &largo) && fijo) {
        char texto[64];
        // Each 32-bit half holds two numbers, the high word first: 0x00010002 and 0x00030004 print
        // as 1.2.3.4.
        std::snprintf(texto, sizeof texto, "%u.%u.%u.%u", unsigned(HIWORD(fijo->dwFileVersionMS)),
                      unsigned(LOWORD(fijo->dwFileVersionMS)),
                      unsigned(HIWORD(fijo->dwFileVersionLS)),
                      unsigned(LOWORD(fijo->dwFileVersionLS)));
        Imprimir("FixedFileVersion", texto);
        std::snprintf(
            texto, sizeof texto, "%u.%u.%u.%u", unsigned(HIWORD(fijo->dwProductVersionMS)),
            unsigned(LOWORD(fijo->dwProductVersionMS)), unsigned(HIWORD(fijo->dwProductVersionLS)),
            unsigned(LOWORD(fijo->dwProductVersionLS)));
        Imprimir("FixedProductVersion", texto);
    }
    // The layout of one entry in the translation list, two 16-bit words. Only the first entry is
    // printed.
    struct Traduccion
    {
        WORD idioma;
        WORD pagina;
    } *traduccion = nullptr;
    if (VerQueryValueW(bloque.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void **>(&traduccion), &largo) &&
        traduccion) {
        char texto[16];
        // Words 0x0409 and 0x04e4 print as 040904e4, the form used to name a string table, so the
        // result can be compared with the one queried below.
        std::snprintf(texto, sizeof texto, "%04x%04x", traduccion->idioma, traduccion->pagina);
        Imprimir("Translation", texto);
    }
    for (const wchar_t *clave : {L"FileDescription", L"FileVersion", L"InternalName",
                                 L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        wchar_t *valor = nullptr;
        // The table is fixed, not taken from the translation read above; strings stored under any
        // other are not printed.
        const std::wstring consulta = std::wstring(L"\\StringFileInfo\\040904e4\\") + clave;
        if (VerQueryValueW(bloque.data(), consulta.c_str(), reinterpret_cast<void **>(&valor),
                           &largo) &&
            valor)
            Imprimir(Utf8DeAncho(clave).c_str(), Utf8DeAncho(valor));
    }

    // Loaded as data only: the program's code does not run and its imports are not resolved.
    HMODULE modulo =
        LoadLibraryExW(ruta, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!modulo)
        return 4;
    HRSRC recurso = FindResourceW(modulo, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (recurso) {
        const DWORD bytes = SizeofResource(modulo, recurso);
        const char *texto = static_cast<const char *>(LockResource(LoadResource(modulo, recurso)));
        // Resource data has no terminating zero, so the length has to come from SizeofResource.
        std::string manifiesto(texto, bytes);
        // Each break character becomes a space, keeping the manifest on one output line; a CR LF
        // pair leaves two spaces.
        for (char &c : manifiesto)
            if (c == '\r' || c == '\n')
                c = ' ';
        Imprimir("Manifest", manifiesto);
    }
    FreeLibrary(modulo);
    return 0;
}
