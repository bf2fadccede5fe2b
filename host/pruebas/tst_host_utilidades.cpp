// The host's arguments and UTF-8 conversion: over the stand-in here, over Windows' own calls
// under wine. Under wine the program must be started as: tst_host_utilidades uno "dos tres" ñ
#include "utils.h"

#include <doctest/doctest.h>

namespace {

CadenaW repetir(std::size_t veces, WCHAR unidad)
{
    // CadenaW(n, c) needs round brackets: braces would make a string of the two values instead of
    // n copies of c.
    return CadenaW(veces, unidad);
}

} // namespace

TEST_CASE("UTF-16 to UTF-8")
{
    struct Caso
    {
        const char *nombre;
        CadenaW texto;
        std::string esperado;
    };
    // A high surrogate with no low one after it has no UTF-8 form. The table expects the whole
    // text to give an empty string, not just the bad unit to be dropped.
    const CadenaW surrogadoSolo{WCHAR('a'), WCHAR(0xD800), WCHAR('b')};
    // The two halves join as 0x10000 + (0x3D << 10) + 0x297 = 0x1F697, whose four UTF-8 bytes are
    // F0 9F 9A 97.
    const CadenaW par{WCHAR(0xD83D), WCHAR(0xDE97)};
    const std::vector<Caso> casos{
        {"ascii", TVX_W("uno"), "uno"},
        {"accents", TVX_W("ñandú"), "ñandú"},
        {"pair", par, "\xF0\x9F\x9A\x97"},
        {"empty", CadenaW(), ""},
        {"lone surrogate", surrogadoSolo, ""},
        {"cut to 32767 units", repetir(40000, WCHAR('x')), std::string(32767, 'x')},
    };
    for (const Caso &caso : casos) {
        CAPTURE(caso.nombre);
        CHECK(WideToUtf8(caso.texto.c_str()) == caso.esperado);
    }
    CHECK(WideToUtf8(nullptr).empty());
}

#if defined(_WIN32)

TEST_CASE("the process's own arguments arrive as given")
{
    CHECK(ReadCommandLineArguments() == std::vector<std::string>{"uno", "dos tres", "ñ"});
}

#else

TEST_CASE("arguments after the program's path, split by the shell's rules")
{
    struct Caso
    {
        const char16_t *linea;
        std::vector<std::string> esperado;
    };
    // In the fourth line two backslashes before a quote give one backslash and open a quoted part,
    // \" gives a plain quote, and "" inside quotes gives one quote. In the last line the lone
    // surrogate empties its own argument only; z still arrives.
    const std::vector<Caso> casos{
        {u"prog.exe uno \"dos tres\" ñ", {"uno", "dos tres", "ñ"}},
        {u"\"C:\\Archivos de programa\\prog.exe\"", {}},
        {u"prog.exe", {}},
        {u"prog.exe a\\\\\"b c\" \\\"d \"e\"\"f\"", {"a\\b c", "\"d", "e\"f"}},
        {u"prog.exe x\xD800y z", {"", "z"}},
    };
    for (const Caso &caso : casos) {
        CAPTURE(
            std::string(caso.linea, caso.linea + std::char_traits<char16_t>::length(caso.linea)));
        // The reset comes first because it replaces the whole state, the command line included.
        suplente::reiniciar();
        suplente::ponerLineaDeComandos(caso.linea);
        CHECK(ReadCommandLineArguments() == caso.esperado);
    }

    // A line that cannot be split gives no arguments.
    suplente::reiniciar();
    suplente::ponerLineaDeComandos(u"prog.exe uno");
    suplente::fallarDivisionDeLinea(true);
    CHECK(ReadCommandLineArguments().empty());
}

TEST_CASE("a command line made from arguments splits back into them")
{
    const std::vector<std::string> argumentos{
        "/ruta/prog", "", "con espacio", "comilla\"dentro", "barra\\", "\\\\\"", "ñ"};
    suplente::reiniciar();
    suplente::ponerLineaDeComandos(suplente::lineaDesdeArgumentos(argumentos));
    // The first argument is the program's path, which the host leaves out.
    CHECK(ReadCommandLineArguments() ==
          std::vector<std::string>(argumentos.begin() + 1, argumentos.end()));
}

#endif
