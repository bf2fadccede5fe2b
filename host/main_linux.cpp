// Off Windows the same host runs over the stand-in, with the command line this process got.
#include "plataforma.h"

#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int);

int main(int argc, char **argv)
{
    suplente::ponerLineaDeComandos(
        suplente::lineaDesdeArgumentos(std::vector<std::string>(argv, argv + argc)));
    return wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT);
}
