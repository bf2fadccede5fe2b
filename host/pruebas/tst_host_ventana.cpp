// The main window and the start-up over the Win32 stand-in and a fake engine.
#include "host_window.h"
#include "motor_falso.h"

#include <doctest/doctest.h>

#include <algorithm>

// Declared here so that the tests can call the program's entry point as a plain function.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int);

namespace {

const std::u16string kClase = u"HOST_RUNNER_WIN32_WINDOW";
// The registry lookup compares key and value names exactly, case included, so this text must match
// the host's own letter for letter.
const std::u16string kTema = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Leaves one 2560x1600 monitor at the given DPI. No work area is given, and GetMonitorInfoW uses
// the whole monitor when the work area is empty. The reset must come first, since it would wipe
// the monitors too.
void reiniciarTodo(UINT dpi = 96)
{
    suplente::reiniciar();
    suplente::ponerMonitores({{RECT{0, 0, 2560, 1600}, dpi}});
    motor_falso::reiniciar();
}

EngineProject proyecto()
{
    return EngineProject(u"C:\\Tovaral\\data");
}

// Runs the engine's pending work and the messages it posts, as the loop would.
void correr()
{
    // Each round may post window messages, and handling those may give the engine new work. The
    // call after the loop takes what the last round posted even though it reported no more work.
    while (tovaral_process_events())
        suplente::despacharPendientes();
    suplente::despacharPendientes();
}

// Gives the index of the first log entry equal to the whole text, or -1. As -1 is below all
// indices, an order check fails when the later step never happened.
std::ptrdiff_t posicion(const std::string &paso)
{
    const auto &b = suplente::bitacora();
    const auto it = std::find(b.begin(), b.end(), paso);
    return it == b.end() ? -1 : it - b.begin();
}

// The view's window: opening the window leaves the keyboard focus on it.
HWND vistaAbierta()
{
    return suplente::foco();
}

} // namespace

TEST_CASE("the window is made hidden at the scaled place and shown at the first frame")
{
    struct Caso
    {
        UINT dpi;
        RECT esperado;
    };
    // Position and size are scaled by dpi / 96 and the fraction is cut. At 120 DPI, 10 becomes 12
    // (from 12.5) and 1280x720 becomes 1600x900, so the window spans 12,12 to 1612,912. At 144
    // DPI, 10 becomes 15 and the size 1920x1080.
    for (const Caso &caso : {Caso{96, {10, 10, 1290, 730}}, Caso{120, {12, 12, 1612, 912}},
                             Caso{144, {15, 15, 1935, 1095}}}) {
        CAPTURE(caso.dpi);
        reiniciarTodo(caso.dpi);
        HostWindow ventana(proyecto());
        REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        const HWND vista = vistaAbierta();
        // The view must be a child of the main window, or moving and showing the window would not
        // reach it.
        CHECK(suplente::estado(vista).padre == ventana.GetHandle());
        const auto estado = suplente::estado(ventana.GetHandle());
        CHECK(estado.rect.left == caso.esperado.left);
        CHECK(estado.rect.top == caso.esperado.top);
        CHECK(estado.rect.right == caso.esperado.right);
        CHECK(estado.rect.bottom == caso.esperado.bottom);
        CHECK(estado.titulo == u"Tovaral");
        // The exact comparison also proves that WS_VISIBLE was not among the creation flags.
        CHECK(estado.estilo == static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
        CHECK_FALSE(estado.visible);

        // The view gets the client area, is drawn while hidden and shows with the first frame.
        const RECT cliente = ventana.ContentRect();
        // The engine is given the size inside the frame: at 96 DPI a 1280x720 window leaves 1280 -
        // 16 = 1264 by 720 - 39 = 681.
        CHECK(motor_falso::registro().ancho == cliente.right);
        CHECK(motor_falso::registro().alto == cliente.bottom);
        CHECK(cliente.right < caso.esperado.right - caso.esperado.left);
        CHECK_FALSE(motor_falso::registro().visibleAlRedibujar);
        CHECK_FALSE(IsWindowVisible(ventana.GetHandle()));
        // The first frame comes out of the engine's pending work, so the window must still be
        // hidden before this call and shown after it.
        correr();
        CHECK(IsWindowVisible(ventana.GetHandle()));
        CHECK(IsWindowVisible(vista));
        // This check comes first because the order check below would also pass if the window's own
        // step were absent and gave -1.
        CHECK(posicion("ShowWindow HOST_RUNNER_WIN32_WINDOW 1") >= 0);
        // The view shows with its window, not as it is made (a page shown for a moment would
        // take its one first show there).
        CHECK(posicion("vista show 1") > posicion("ShowWindow HOST_RUNNER_WIN32_WINDOW 1"));
    }
}

TEST_CASE("the window opens inside the work area, maximised when the screen is not larger")
{
    struct Caso
    {
        const char *nombre;
        RECT pantalla;
        RECT trabajo;
        UINT dpi;
        RECT esperado;
        bool maximizada;
    };
    // The panel takes 40 of the 720 rows. The window asks for 1280x720, so this screen is not
    // larger than it and the window is maximised, with the work area as its rectangle.
    const RECT laptop{0, 0, 1280, 720};
    const RECT trabajoLaptop{0, 0, 1280, 680};
    // On the 1366x768 screen the width fits (10 + 1280 = 1290), but 10 + 720 = 730 passes the work
    // area's 728, so the window moves up to 8 and keeps its size. At 125 % on 1920x1080, 12 + 900
    // = 912 fits and nothing moves.
    for (const Caso &caso : {
             Caso{"1280x720 at 100 %", laptop, trabajoLaptop, 96, trabajoLaptop, true},
             Caso{"1280x720 at 125 %", laptop, trabajoLaptop, 120, trabajoLaptop, true},
             Caso{"1366x768 at 100 %",
                  {0, 0, 1366, 768},
                  {0, 0, 1366, 728},
                  96,
                  {10, 8, 1290, 728},
                  false},
             Caso{"1920x1080 at 125 %",
                  {0, 0, 1920, 1080},
                  {0, 0, 1920, 1040},
                  120,
                  {12, 12, 1612, 912},
                  false},
         }) {
        CAPTURE(caso.nombre);
        suplente::reiniciar();
        suplente::ponerMonitores({{caso.pantalla, caso.dpi, caso.trabajo}});
        motor_falso::reiniciar();
        HostWindow ventana(proyecto());
        REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        const auto estado = suplente::estado(ventana.GetHandle());
        CHECK(estado.rect.left == caso.esperado.left);
        CHECK(estado.rect.top == caso.esperado.top);
        CHECK(estado.rect.right == caso.esperado.right);
        CHECK(estado.rect.bottom == caso.esperado.bottom);
        correr();
        CHECK(IsWindowVisible(ventana.GetHandle()));
        // The number logged is the mode given to ShowWindow: 3 maximises and 1 shows the window at
        // its normal size.
        const std::string mostrar =
            std::string("ShowWindow HOST_RUNNER_WIN32_WINDOW ") + (caso.maximizada ? "3" : "1");
        CHECK(posicion(mostrar) >= 0);
    }
}

TEST_CASE("off Windows the monitors are the screens the engine reports, and the rule applies")
{
    struct Caso
    {
        const char *nombre;
        std::vector<TovaralScreen> pantallas;
        RECT esperado;
        bool maximizada;
    };
    // The first four numbers are the screen, the next four its work area, and the last its DPI.
    const TovaralScreen laptop{0, 0, 1280, 720, 0, 0, 1280, 680, 96};
    TovaralScreen laptop125 = laptop;
    laptop125.dpi = 120;
    const TovaralScreen escritorio{0, 0, 1920, 1080, 0, 0, 1920, 1040, 96};
    TovaralScreen escritorio125 = escritorio;
    escritorio125.dpi = 120;
    for (const Caso &caso : {
             Caso{"1280x720, 40 px panel, 100 %", {laptop}, {0, 0, 1280, 680}, true},
             Caso{"1280x720, 40 px panel, 125 %", {laptop125}, {0, 0, 1280, 680}, true},
             Caso{"1920x1080 at 100 %", {escritorio}, {10, 10, 1290, 730}, false},
             Caso{"1920x1080 at 125 %", {escritorio125}, {12, 12, 1612, 912}, false},
             Caso{"a second screen: the primary one, first, holds the origin",
                  {laptop, TovaralScreen{1280, 0, 3200, 1080, 1280, 0, 3200, 1040, 96}},
                  {0, 0, 1280, 680},
                  true},
             Caso{"none reported: a 1920x1080 screen", {}, {10, 10, 1290, 730}, false},
         }) {
        CAPTURE(caso.nombre);
        suplente::reiniciar();
        // No monitors are set after the reset, so the Win32 side has to ask the engine for its
        // screens at the first monitor call.
        motor_falso::reiniciar();
        motor_falso::ajustes().pantallas = caso.pantallas;
        HostWindow ventana(proyecto());
        REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        // The answer is kept, so opening the window asks only once however many monitor calls it
        // makes.
        CHECK(motor_falso::registro().consultasDePantallas == 1);
        const RECT rect = suplente::estado(ventana.GetHandle()).rect;
        CHECK(rect.left == caso.esperado.left);
        CHECK(rect.top == caso.esperado.top);
        CHECK(rect.right == caso.esperado.right);
        CHECK(rect.bottom == caso.esperado.bottom);
        // Inside the work area, and the view with it: maximised too when the window is.
        const RECT trabajo =
            caso.pantallas.empty()
                ? RECT{0, 0, 1920, 1080}
                : RECT{caso.pantallas[0].work_left, caso.pantallas[0].work_top,
                       caso.pantallas[0].work_right, caso.pantallas[0].work_bottom};
        CHECK(rect.left >= trabajo.left);
        CHECK(rect.top >= trabajo.top);
        CHECK(rect.right <= trabajo.right);
        CHECK(rect.bottom <= trabajo.bottom);
        correr();
        CHECK(IsWindowVisible(ventana.GetHandle()));
        // The view itself has no maximised state. It gets 2 when the window at the top of its
        // parent chain was shown maximised, and 1 when that one is shown normally.
        CHECK(motor_falso::registro().estadoVista == (caso.maximizada ? 2 : 1));
    }
}

TEST_CASE("the class is registered with the program's icon and enables non-client DPI scaling")
{
    // The inner block ends the window object before the class is looked for again: the class is
    // unregistered by the object's destruction, not by closing the window.
    reiniciarTodo();
    {
        HostWindow ventana(proyecto());
        REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        CHECK(suplente::claseRegistrada(kClase));
        // LoadIconW hands back the resource id as the handle when it is asked with the program's
        // own module, so this checks both the id and the module.
        CHECK(suplente::iconoDeClase(kClase) == 101);
        CHECK(suplente::ventanasConEscaladoNoCliente() == std::vector<HWND>{ventana.GetHandle()});
    }
    CHECK_FALSE(suplente::claseRegistrada(kClase));

    // Older systems lack the call: the step is skipped.
    reiniciarTodo();
    // GetProcAddress now gives null for this function, and opening must still succeed.
    suplente::quitarEnableNonClientDpiScaling(true);
    HostWindow ventana(proyecto());
    CHECK(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
    CHECK(suplente::ventanasConEscaladoNoCliente().empty());
}

TEST_CASE("the title bar follows the app theme value")
{
    struct Caso
    {
        const char *nombre;
        std::function<void()> preparar;
        std::vector<BYTE> esperado; // empty: no call
    };
    // The registry value says whether apps are light, while the attribute says whether the title
    // bar is dark, so 0 becomes 1 and 1 becomes 0. The four bytes are a little-endian BOOL. An
    // absent value or one of another type leaves the title bar alone.
    const std::vector<Caso> casos{
        {"dark", [] { suplente::ponerValorDword(kTema, u"AppsUseLightTheme", 0); }, {1, 0, 0, 0}},
        {"light", [] { suplente::ponerValorDword(kTema, u"AppsUseLightTheme", 1); }, {0, 0, 0, 0}},
        {"missing", [] {}, {}},
        {"text", [] { suplente::ponerValorTexto(kTema, u"AppsUseLightTheme", u"0"); }, {}},
    };
    for (const Caso &caso : casos) {
        CAPTURE(caso.nombre);
        reiniciarTodo();
        caso.preparar();
        HostWindow ventana(proyecto());
        REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        const auto &llamadas = suplente::llamadasDwm();
        if (caso.esperado.empty()) {
            CHECK(llamadas.empty());
            continue;
        }
        // Exactly one call: the theme is applied once while the window opens.
        REQUIRE(llamadas.size() == 1);
        CHECK(llamadas[0].ventana == ventana.GetHandle());
        CHECK(llamadas[0].atributo == 20);
        CHECK(llamadas[0].valor == caso.esperado);
    }

    // A change of the system's setting reaches the title bar with the colorization message.
    reiniciarTodo();
    suplente::ponerValorDword(kTema, u"AppsUseLightTheme", 0);
    HostWindow ventana(proyecto());
    REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
    // Changing the value calls nothing by itself; the window reads it again only when the message
    // below arrives. The two calls counted afterwards are the one from opening and this one.
    suplente::ponerValorDword(kTema, u"AppsUseLightTheme", 1);
    CHECK(SendMessageW(ventana.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0) == 0);
    REQUIRE(suplente::llamadasDwm().size() == 2);
    CHECK(suplente::llamadasDwm()[1].valor == std::vector<BYTE>{0, 0, 0, 0});
}

// doctest runs the test from its top for each subcase, so every subcase gets a freshly opened
// window and none sees another's changes.
TEST_CASE("messages reach the engine first; the window keeps its view sized and focused")
{
    reiniciarTodo();
    HostWindow ventana(proyecto());
    REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
    const HWND hwnd = ventana.GetHandle();
    const HWND vista = vistaAbierta();

    SUBCASE("a resize fills the client area with the view")
    {
        MoveWindow(hwnd, 10, 10, 1000, 600, TRUE);
        const RECT cliente = ventana.ContentRect();
        const auto estado = suplente::estado(vista);
        CHECK(estado.rect.right == cliente.right);
        CHECK(estado.rect.bottom == cliente.bottom);
        // The view is placed in screen coordinates: 10 + 8 = 18 and 10 + 31 = 41 for the frame,
        // with a size of 1000 - 16 = 984 by 600 - 39 = 561.
        CHECK(suplente::bitacora().back() == "vista place 18,41 984x561");
    }
    SUBCASE("a size message the engine claims gives its answer and leaves the view")
    {
        // The fake engine now claims WM_SIZE and answers 7. That answer must come back unchanged,
        // and the window must not go on to its own handling.
        motor_falso::ajustes().reclamar = WM_SIZE;
        const auto antes = suplente::estado(vista).rect;
        CHECK(SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400)) == 7);
        // A real change of size sends WM_SIZE once more. The message is claimed again, so the view
        // keeps its old width although the window is now 800 wide.
        MoveWindow(hwnd, 0, 0, 800, 600, TRUE);
        CHECK(suplente::estado(vista).rect.right == antes.right);
        CHECK(motor_falso::registro().mensajes.back() == WM_SIZE);
    }
    SUBCASE("activation focuses the view")
    {
        SetFocus(nullptr);
        CHECK(SendMessageW(hwnd, WM_ACTIVATE, 1, 0) == 0);
        CHECK(suplente::foco() == vista);
        CHECK(suplente::bitacora().back() == "vista focus");
    }
    SUBCASE("a DPI change takes the suggested rectangle")
    {
        // The suggestion is given as corners: 2020 - 100 = 1920 and 1130 - 50 = 1080 are the size
        // expected below. The new size then sends WM_SIZE, which is how the view comes to fill the
        // client area.
        RECT sugerido{100, 50, 2020, 1130};
        CHECK(SendMessageW(hwnd, WM_DPICHANGED, 0, reinterpret_cast<LPARAM>(&sugerido)) == 0);
        CHECK(posicion("SetWindowPos HOST_RUNNER_WIN32_WINDOW 100,50 1920x1080 flags " +
                       std::to_string(SWP_NOZORDER | SWP_NOACTIVATE)) >= 0);
        CHECK(suplente::estado(vista).rect.right == ventana.ContentRect().right);
    }
    SUBCASE("an installed font makes the engine reload the system fonts")
    {
        CHECK(SendMessageW(hwnd, WM_FONTCHANGE, 0, 0) == 0);
        CHECK(motor_falso::registro().recargasDeFuentes == 1);
        // The engine sees the message as well; reloading the fonts does not replace passing it on.
        CHECK(motor_falso::registro().mensajes.back() == WM_FONTCHANGE);
    }
}

TEST_CASE("closing destroys the controller and ends the loop; the class goes with the object")
{
    reiniciarTodo();
    {
        HostWindow ventana(proyecto());
        REQUIRE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        // Without this, closing the window would not ask the message loop to end.
        ventana.SetQuitWhenClosed(true);
        PostMessageW(ventana.GetHandle(), WM_CLOSE, 0, 0);
        // WM_CLOSE destroys the window while the queue is being emptied, and the false result
        // means that quitting was asked for meanwhile.
        CHECK_FALSE(suplente::despacharPendientes());
        CHECK(motor_falso::registro().destruidos == 1);
        CHECK(posicion("PostQuitMessage 0") > posicion("controlador destruido"));
        // The object drops its handle when the window goes, so its destructor does not destroy the
        // window a second time.
        CHECK(ventana.GetHandle() == nullptr);
        CHECK(suplente::claseRegistrada(kClase));
    }
    CHECK_FALSE(suplente::claseRegistrada(kClase));
    // Still one: the object's end must not destroy the controller again after the window's end
    // already did.
    CHECK(motor_falso::registro().destruidos == 1);
}

TEST_CASE("a window that cannot be made or gets no view fails to open")
{
    reiniciarTodo();
    // Only windows with a class fail, which here is the main one. The host must stop before it
    // makes a controller.
    suplente::fallarCreacionDeVentanas(true);
    {
        HostWindow ventana(proyecto());
        CHECK_FALSE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        CHECK(motor_falso::registro().creados == 0);
    }
    // Case 0 has no controller at all and case 1 has a controller without a view. Both must fail
    // before any plug-in is registered.
    for (int caso = 0; caso < 2; ++caso) {
        CAPTURE(caso);
        reiniciarTodo();
        (caso == 0 ? motor_falso::ajustes().sinControlador : motor_falso::ajustes().sinVista) =
            true;
        HostWindow ventana(proyecto());
        CHECK_FALSE(ventana.Open(u"Tovaral", Point{10, 10}, Size{1280, 720}));
        CHECK(posicion("registrador tovaral_audio") == -1);
        // The hidden window stays until the object goes.
        CHECK(ventana.GetHandle() != nullptr);
        CHECK_FALSE(IsWindowVisible(ventana.GetHandle()));
    }
}

TEST_CASE("start-up runs the window to its close and exits 0")
{
    reiniciarTodo(144);
    suplente::ponerLineaDeComandos(suplente::lineaDesdeArgumentos(
        {"C:\\Tovaral\\tovaral_frontend.exe", "uno", "dos tres", "ñ"}));
    // Close the window as soon as it shows, as a person would.
    suplente::alMostrar([](HWND ventana, bool visible) {
        // The close is posted, not sent, so ShowWindow returns first and the message is handled by
        // the real loop in wWinMain. The hiding calls are ignored.
        if (visible)
            PostMessageW(ventana, WM_CLOSE, 0, 0);
    });

    // The exit code travels from PostQuitMessage(0) through the WM_QUIT message that ends the
    // loop.
    CHECK(wWinMain(nullptr, nullptr, nullptr, 0) == 0);

    const auto &r = motor_falso::registro();
    CHECK(r.argumentos == std::vector<std::string>{"uno", "dos tres", "ñ"});
    CHECK(r.creados == 1);
    CHECK(r.destruidos == 1);
    // The count rises with each CoInitializeEx and falls with each CoUninitialize, so 0 means that
    // they are balanced.
    CHECK(suplente::comInicializado() == 0);
    // Index 0 means that nothing was logged before it, not even the window class being registered.
    CHECK(posicion("CoInitializeEx 2") == 0);
    CHECK_FALSE(suplente::claseRegistrada(kClase));
    // Assets lie under the folder of the program itself.
    CHECK(r.assets.find(u"/data/") != std::u16string::npos);
    // The path must be absolute, so that the assets are found whatever the working directory is.
    CHECK(r.assets.rfind(u"/", 0) == 0);

    // The plug-ins in their order, each through its own registrar, before the view is attached.
    const std::vector<std::string> orden{"registrador tovaral_audio",
                                         "plugin tovaral_audio",
                                         "registrador tovaral_impresion",
                                         "plugin tovaral_impresion",
                                         "registrador tovaral_compartir",
                                         "plugin tovaral_compartir",
                                         "registrador tovaral_enlaces",
                                         "plugin tovaral_enlaces",
                                         "SetParent vista HOST_RUNNER_WIN32_WINDOW",
                                         "SetFocus vista",
                                         "ShowWindow HOST_RUNNER_WIN32_WINDOW 1",
                                         "DestroyWindow HOST_RUNNER_WIN32_WINDOW",
                                         "controlador destruido",
                                         "PostQuitMessage 0",
                                         "CoUninitialize",
                                         "UnregisterClass HOST_RUNNER_WIN32_WINDOW"};
    // Starting at -1 with a strict comparison makes an absent first step fail too, since posicion
    // gives -1 for it. Each step found then becomes the lower bound for the next one.
    std::ptrdiff_t anterior = -1;
    for (const auto &paso : orden) {
        CAPTURE(paso);
        const auto aqui = posicion(paso);
        CHECK(aqui > anterior);
        anterior = aqui;
    }
}

TEST_CASE("start-up without a view exits 1 without a message loop")
{
    reiniciarTodo();
    motor_falso::ajustes().sinVista = true;
    CHECK(wWinMain(nullptr, nullptr, nullptr, 0) == 1);
    // With no window to run, waiting for messages would never end, so the loop must not be entered
    // even once.
    CHECK(suplente::llamadasAGetMessage() == 0);
    CHECK(posicion("CoUninitialize") == -1);
    CHECK_FALSE(suplente::claseRegistrada(kClase));
}

TEST_CASE("the console: the parent's when there is one, a new one only under a debugger")
{
    struct Caso
    {
        // In order: a parent console exists, a debugger is attached, and reopening a stream works.
        bool padre, depurador, reabre;
        std::vector<std::string> llamadas;
    };
    // With a parent console nothing more is done, and without one a new console is opened only
    // under a debugger. When reopening fails, descriptor 1 is copied over each stream's
    // descriptor, which gives dup2 1 1 for stdout and dup2 1 2 for stderr.
    const std::vector<Caso> casos{
        {true, true, true, {"AttachConsole"}},
        {false, false, true, {"AttachConsole"}},
        {false,
         true,
         true,
         {"AttachConsole", "AllocConsole", "freopen CONOUT$ stdout", "freopen CONOUT$ stderr"}},
        {false,
         true,
         false,
         {"AttachConsole", "AllocConsole", "freopen CONOUT$ stdout", "dup2 1 1",
          "freopen CONOUT$ stderr", "dup2 1 2"}},
    };
    for (const Caso &caso : casos) {
        CAPTURE(caso.padre);
        CAPTURE(caso.depurador);
        CAPTURE(caso.reabre);
        reiniciarTodo();
        suplente::consola().hayPadre = caso.padre;
        suplente::consola().depurador = caso.depurador;
        suplente::consola().puedeReabrir = caso.reabre;
        // Having no view ends wWinMain early, after the console has been set up and without a
        // message loop.
        motor_falso::ajustes().sinVista = true;
        wWinMain(nullptr, nullptr, nullptr, 0);
        CHECK(suplente::consola().llamadas == caso.llamadas);
        // The engine's output is synchronised again only after a new console was opened. That is
        // the case with more than two calls, as AttachConsole and AllocConsole alone reopen
        // nothing.
        CHECK(motor_falso::registro().resincronizaciones == (caso.llamadas.size() > 2 ? 1 : 0));
    }

    // No console can be had: nothing is reopened.
    reiniciarTodo();
    suplente::consola().depurador = true;
    suplente::consola().puedeAbrir = false;
    motor_falso::ajustes().sinVista = true;
    wWinMain(nullptr, nullptr, nullptr, 0);
    CHECK(suplente::consola().llamadas ==
          std::vector<std::string>{"AttachConsole", "AllocConsole"});
}
