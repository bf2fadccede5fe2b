#include "host_window.h"
#include "utils.h"

// The Windows GUI entry point. Its arguments go unused: the command line is read again and the
// window shows itself at the engine's first frame.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // A program started from a console writes to it; under a debugger it gets one of its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(CarpetaDelPrograma() + kSeparadorRuta + TVX_W("data"));
    project.SetEntrypointArguments(ReadCommandLineArguments());

    HostWindow window(project);
    const Point origin{10, 10};
    const Size size{1280, 720};
    if (!window.Open(TVX_W("Tovaral"), origin, size))
        return 1;
    window.SetQuitWhenClosed(true);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    CoUninitialize();
    return 0;
}
