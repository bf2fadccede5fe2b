/*
 * Creates a native window for a Win32Window object and routes its messages to that object's
 * virtual methods. Open passes `this` to CreateWindowExW, WindowProcedure stores it in the
 * window's user data at WM_NCCREATE, and later messages find the object there and reach
 * HandleMessage. Both Close and WM_DESTROY call OnClosed, and Open begins with Close, so overrides
 * must bear repeated calls and calls with no window open. One window class serves all the objects,
 * and ventanasVivas decides when it is unregistered. This shared state has no lock, so the objects
 * belong on one thread.
 */
#include "win32_window.h"

#include "tovaral_engine.h"

#include <algorithm>

namespace {

constexpr const WCHAR *kClaseVentana = TVX_W("HOST_RUNNER_WIN32_WINDOW");
constexpr int kIconoPrograma = 101;
// The immersive dark mode attribute of the desktop window manager.
constexpr DWORD kAtributoModoOscuro = 20;
constexpr const WCHAR *kClaveTema =
    TVX_W("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");

// Counts Win32Window objects, open or not, from constructor to destructor. At 0 the window class
// is unregistered.
int ventanasVivas = 0;

using EnableNonClientDpiScalingFn = BOOL(WINAPI *)(HWND);

// Whether the window class is registered; made on first use, shared by every window object.
class RegistroDeClase
{
public:
    static RegistroDeClase &Instancia()
    {
        static RegistroDeClase registro;
        return registro;
    }

    const WCHAR *Clase(WNDPROC procedimiento)
    {
        // Once the class is registered, the procedure passed by later calls is ignored, so callers
        // must all pass the same one.
        if (!registrada_) {
            WNDCLASSW clase{};
            clase.style = CS_HREDRAW | CS_VREDRAW;
            clase.lpfnWndProc = procedimiento;
            clase.cbClsExtra = 0;
            clase.cbWndExtra = 0;
            clase.hInstance = GetModuleHandleW(nullptr);
            clase.hIcon = LoadIconW(clase.hInstance, MAKEINTRESOURCEW(kIconoPrograma));
            clase.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // With no brush Windows does not erase the background; the attached content fills the
            // client area instead.
            clase.hbrBackground = nullptr;
            clase.lpszMenuName = nullptr;
            clase.lpszClassName = kClaseVentana;
            RegisterClassW(&clase);
            registrada_ = true;
        }
        return kClaseVentana;
    }

    void Quitar()
    {
        UnregisterClassW(kClaseVentana, nullptr);
        registrada_ = false;
    }

private:
    bool registrada_ = false;
};

// Looks the function up at run time, so the program still starts on a Windows whose user32 lacks
// it; there the call is skipped.
void EscalarNoCliente(HWND ventana)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    auto *funcion = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (funcion)
        funcion(ventana);
    FreeLibrary(user32);
}

// Cuts the fraction off: 10 at a scale of 1.25 gives 12.
int Escalar(unsigned int valor, double escala)
{
    return static_cast<int>(valor * escala);
}

} // namespace

Win32Window::Win32Window()
{
    ++ventanasVivas;
}

Win32Window::~Win32Window()
{
    // The count drops before Close so that the last object's Close sees 0 and unregisters the
    // class. Virtual calls made from here stop at this class, so a derived class has to do its own
    // closing work in its own destructor.
    --ventanasVivas;
    Close();
}

bool Win32Window::Open(const CadenaW &title, const Point &origin, const Size &size)
{
    // An object holds one window at a time, so opening again destroys the former one first.
    Close();
    const WCHAR *clase = RegistroDeClase::Instancia().Clase(WindowProcedure);

    const POINT punto{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(punto, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is Windows' 100 %: 144 DPI gives 1.5, and a request for 1280 by 720 becomes 1920 by
    // 1080. The monitor is chosen with the unscaled origin because the scale depends on the
    // monitor.
    const double escala = tovaral_engine_get_dpi_for_monitor(monitor) / 96.0;

    int x = Escalar(origin.x, escala);
    int y = Escalar(origin.y, escala);
    int ancho = Escalar(size.width, escala);
    int alto = Escalar(size.height, escala);
    // The window opens inside the screen's work area: on a screen no larger than the window it
    // fills that area, maximised; on a larger one it moves in from the edges it would cross.
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    maximizada_ = false;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT &trabajo = info.rcWork;
        const int anchoTrabajo = trabajo.right - trabajo.left;
        const int altoTrabajo = trabajo.bottom - trabajo.top;
        // One dimension is enough: 1920 by 1080 on a work area of 1920 by 1040 takes this branch.
        if (ancho >= anchoTrabajo || alto >= altoTrabajo) {
            maximizada_ = true;
            x = trabajo.left;
            y = trabajo.top;
            ancho = anchoTrabajo;
            alto = altoTrabajo;
        } else {
            // std::clamp needs a low bound no higher than the high one, which holds here because
            // the window is smaller than the area both ways. With an area from 0 to 1920 and a
            // width of 1280, x ends between 0 and 640.
            x = std::clamp(x, static_cast<int>(trabajo.left),
                           static_cast<int>(trabajo.right) - ancho);
            y = std::clamp(y, static_cast<int>(trabajo.top),
                           static_cast<int>(trabajo.bottom) - alto);
        }
    }

    // The result is used only locally: WM_NCCREATE has already set window_handle_ by the time this
    // returns.
    HWND ventana = CreateWindowExW(0, clase, title.c_str(), WS_OVERLAPPEDWINDOW, x, y, ancho, alto,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!ventana)
        return false;
    ApplyTitleBarTheme(ventana);
    return OnOpened();
}

void Win32Window::Close()
{
    // The hook runs first, while the window and its content still exist.
    OnClosed();
    if (window_handle_) {
        // Sends WM_DESTROY before it returns, so HandleMessage runs inside this call; with
        // quit_when_closed_ set, that also posts the quit message.
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (ventanasVivas == 0)
        RegistroDeClase::Instancia().Quitar();
}

RECT Win32Window::ContentRect() const
{
    RECT rect{};
    GetClientRect(window_handle_, &rect);
    return rect;
}

void Win32Window::AttachContent(HWND content)
{
    child_content_ = content;
    SetParent(content, window_handle_);
    const RECT marco = ContentRect();
    MoveWindow(content, marco.left, marco.top, marco.right - marco.left, marco.bottom - marco.top,
               TRUE);
    SetFocus(child_content_);
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed)
{
    quit_when_closed_ = quit_when_closed;
}

void Win32Window::Reveal()
{
    // maximizada_ holds what Open decided, not the window's present state, so a later Reveal
    // applies that decision again.
    ShowWindow(window_handle_, maximizada_ ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void Win32Window::ApplyTitleBarTheme(HWND window)
{
    DWORD claro = 0;
    DWORD bytes = sizeof(claro);
    const LSTATUS resultado =
        RegGetValueW(HKEY_CURRENT_USER, kClaveTema, TVX_W("AppsUseLightTheme"), RRF_RT_REG_DWORD,
                     nullptr, &claro, &bytes);
    // Without the value, or with one that is not a DWORD, the title bar keeps its present look.
    if (resultado != ERROR_SUCCESS)
        return;
    const BOOL oscuro = claro == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kAtributoModoOscuro, &oscuro, sizeof(oscuro));
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The window can also be destroyed without Close, for instance by its close button;
        // clearing the handle keeps a later Close from destroying it again.
        window_handle_ = nullptr;
        OnClosed();
        if (ventanasVivas == 0)
            RegistroDeClase::Instancia().Quitar();
        if (quit_when_closed_)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // Sizes can arrive during creation, before AttachContent has given the window any content.
        if (child_content_) {
            const RECT marco = ContentRect();
            MoveWindow(child_content_, marco.left, marco.top, marco.right - marco.left,
                       marco.bottom - marco.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (child_content_)
            SetFocus(child_content_);
        return 0;
    case WM_DPICHANGED: {
        // Windows suggests a rectangle suited to the new DPI. When applying it changes the size, a
        // WM_SIZE follows and fits the content.
        const auto *sugerido = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, sugerido->left, sugerido->top,
                     sugerido->right - sugerido->left, sugerido->bottom - sugerido->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window_handle_, message, wparam, lparam);
    }
}

bool Win32Window::OnOpened()
{
    return true;
}

void Win32Window::OnClosed() {}

Win32Window *Win32Window::ObjetoDe(HWND window)
{
    return reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto *creacion = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *objeto = static_cast<Win32Window *>(creacion->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(objeto));
        EscalarNoCliente(window);
        // Set this early because CreateWindowExW sends more messages, WM_CREATE among them, before
        // it returns, and their handlers use the handle.
        objeto->window_handle_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Windows sends WM_GETMINMAXINFO before WM_NCCREATE, when no object is stored yet; such
    // messages get the default handling.
    if (Win32Window *objeto = ObjetoDe(window))
        return objeto->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}
