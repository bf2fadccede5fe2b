// An in-memory stand-in for the Win32 calls the host makes, so the host's code builds and runs
// unchanged off Windows: windows, one thread's message queue, classes, a map for the current
// user's registry, DWM and console calls, the monitors the platform reports (asked of the
// engine) and the process's command line.
// Tests drive and read it through namespace suplente.
#pragma once

#include "tovaral_engine.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#define WINAPI
#define CALLBACK
#define APIENTRY

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;
using LSTATUS = LONG;
using ATOM = WORD;
using WCHAR = char16_t;
using PWSTR = WCHAR *;
using LPWSTR = WCHAR *;
using LPCWSTR = const WCHAR *;
using LPSTR = char *;
using LPCSTR = const char *;
using LPVOID = void *;
using LPCVOID = const void *;
using PVOID = void *;
using LPDWORD = DWORD *;
using LPBOOL = BOOL *;
using HLOCAL = void *;
using FARPROC = void (*)();

struct HWND__;
struct HINSTANCE__;
struct HMONITOR__;
struct HICON__;
struct HBRUSH__;
struct HMENU__;
struct HKEY__;
using HWND = HWND__ *;
using HINSTANCE = HINSTANCE__ *;
using HMODULE = HINSTANCE;
using HMONITOR = HMONITOR__ *;
using HICON = HICON__ *;
using HCURSOR = HICON;
using HBRUSH = HBRUSH__ *;
using HMENU = HMENU__ *;
using HKEY = HKEY__ *;

struct RECT
{
    LONG left, top, right, bottom;
};
struct POINT
{
    LONG x, y;
};
struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
struct WNDCLASSW
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
struct CREATESTRUCTW
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

#define TRUE 1
#define FALSE 0
#define S_OK 0
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_UNSUPPORTED_TYPE 1630L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_PARAMETER 87L

#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_FONTCHANGE 0x001D
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_DPICHANGED 0x02E0
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#define WM_USER 0x0400

#define WS_OVERLAPPED 0x00000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_VISIBLE 0x10000000L
#define WS_CHILD 0x40000000L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define GWLP_USERDATA (-21)
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWDEFAULT 10
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SIZE_RESTORED 0
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MAKEINTRESOURCEW(i)                                                                        \
    (reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define LOWORD(l) (static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xffff))
#define MAKELPARAM(l, h)                                                                           \
    (static_cast<LPARAM>(static_cast<DWORD>((static_cast<WORD>(l)) |                               \
                                            (static_cast<DWORD>(static_cast<WORD>(h)) << 16))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001)))
#define RRF_RT_REG_DWORD 0x00000010
#define REG_SZ 1
#define REG_DWORD 4
#define CP_UTF8 65001
#define WC_ERR_INVALID_CHARS 0x00000080
#define ATTACH_PARENT_PROCESS (static_cast<DWORD>(-1))
#define COINIT_APARTMENTTHREADED 0x2
#define MAX_PATH 260

HMODULE GetModuleHandleW(LPCWSTR nombre);
DWORD GetModuleFileNameW(HMODULE modulo, LPWSTR destino, DWORD tamano);
HMODULE LoadLibraryA(LPCSTR nombre);
FARPROC GetProcAddress(HMODULE modulo, LPCSTR nombre);
BOOL FreeLibrary(HMODULE modulo);
DWORD GetLastError();

BOOL AttachConsole(DWORD proceso);
BOOL AllocConsole();
BOOL IsDebuggerPresent();
int freopen_s(FILE **nuevo, const char *ruta, const char *modo, FILE *flujo);
int _dup2(int origen, int destino);
int _fileno(FILE *flujo);

HRESULT CoInitializeEx(LPVOID reservado, DWORD modelo);
void CoUninitialize();

LPWSTR GetCommandLineW();
LPWSTR *CommandLineToArgvW(LPCWSTR linea, int *cuenta);
HLOCAL LocalFree(HLOCAL memoria);
int WideCharToMultiByte(UINT pagina, DWORD banderas, const WCHAR *origen, int unidades,
                        LPSTR destino, int bytes, LPCSTR sustituto, LPBOOL usoSustituto);

ATOM RegisterClassW(const WNDCLASSW *clase);
BOOL UnregisterClassW(LPCWSTR nombre, HINSTANCE instancia);
HCURSOR LoadCursorW(HINSTANCE instancia, LPCWSTR nombre);
HICON LoadIconW(HINSTANCE instancia, LPCWSTR nombre);
HWND CreateWindowExW(DWORD estiloExt, LPCWSTR clase, LPCWSTR titulo, DWORD estilo, int x, int y,
                     int ancho, int alto, HWND padre, HMENU menu, HINSTANCE instancia,
                     LPVOID parametro);
BOOL DestroyWindow(HWND ventana);
LRESULT DefWindowProcW(HWND ventana, UINT mensaje, WPARAM w, LPARAM l);
LONG_PTR GetWindowLongPtrW(HWND ventana, int indice);
LONG_PTR SetWindowLongPtrW(HWND ventana, int indice, LONG_PTR valor);
BOOL GetClientRect(HWND ventana, RECT *rect);
BOOL GetWindowRect(HWND ventana, RECT *rect);
BOOL MoveWindow(HWND ventana, int x, int y, int ancho, int alto, BOOL repintar);
BOOL SetWindowPos(HWND ventana, HWND despuesDe, int x, int y, int ancho, int alto, UINT banderas);
HWND SetParent(HWND hijo, HWND padre);
HWND SetFocus(HWND ventana);
BOOL ShowWindow(HWND ventana, int modo);
BOOL IsWindowVisible(HWND ventana);
HMONITOR MonitorFromPoint(POINT punto, DWORD banderas);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO *info);

BOOL GetMessageW(MSG *mensaje, HWND ventana, UINT desde, UINT hasta);
BOOL TranslateMessage(const MSG *mensaje);
LRESULT DispatchMessageW(const MSG *mensaje);
BOOL PostMessageW(HWND ventana, UINT mensaje, WPARAM w, LPARAM l);
LRESULT SendMessageW(HWND ventana, UINT mensaje, WPARAM w, LPARAM l);
void PostQuitMessage(int codigo);

LSTATUS RegGetValueW(HKEY raiz, LPCWSTR subclave, LPCWSTR valor, DWORD banderas, LPDWORD tipo,
                     PVOID datos, LPDWORD bytes);
HRESULT DwmSetWindowAttribute(HWND ventana, DWORD atributo, LPCVOID valor, DWORD bytes);

namespace suplente {

struct Monitor
{
    RECT area;
    UINT dpi;
    RECT trabajo{}; // the area less the taskbar; empty: the whole area
};

struct LlamadaDwm
{
    HWND ventana;
    DWORD atributo;
    std::vector<BYTE> valor;
};

struct Consola
{
    bool hayPadre = false;    // AttachConsole succeeds
    bool depurador = false;   // IsDebuggerPresent
    bool puedeAbrir = true;   // AllocConsole succeeds
    bool puedeReabrir = true; // freopen_s on "CONOUT$" succeeds
    std::vector<std::string> llamadas;
};

struct EstadoVentana
{
    std::u16string clase;
    std::u16string titulo;
    DWORD estilo = 0;
    RECT rect{}; // on the screen for a top-level window, in the parent's client area for a child
    HWND padre = nullptr;
    bool visible = false;
    bool viva = false;
};

// Back to a fresh process: no windows, classes, messages or values; the monitors asked of the
// engine again at first need (one 1920x1080 monitor at 96 DPI when it reports none); command line
// "tovaral_frontend.exe".
void reiniciar();

// Monitors of the test's own instead of the engine's.
void ponerMonitores(const std::vector<Monitor> &monitores);

void ponerLineaDeComandos(std::u16string linea);
void fallarDivisionDeLinea(bool fallar);
// A command line that CommandLineToArgvW splits back into these UTF-8 arguments.
std::u16string lineaDesdeArgumentos(const std::vector<std::string> &argumentos);

void ponerValorDword(const std::u16string &clave, const std::u16string &nombre, DWORD valor);
void ponerValorTexto(const std::u16string &clave, const std::u16string &nombre,
                     const std::u16string &valor);
void quitarValores();

const std::vector<LlamadaDwm> &llamadasDwm();
Consola &consola();
int comInicializado(); // initialisations minus uninitialisations

void fallarCreacionDeVentanas(bool fallar);
void quitarEnableNonClientDpiScaling(bool quitar);
const std::vector<HWND> &ventanasConEscaladoNoCliente();

EstadoVentana estado(HWND ventana);
bool claseRegistrada(const std::u16string &nombre);
// Resource id and module of the icon a class was registered with.
std::uintptr_t iconoDeClase(const std::u16string &nombre);
HWND foco();
std::size_t mensajesPendientes();
int llamadasAGetMessage();

// Every step a test may want to order: class registration, creation, parenting, moves, showing,
// focus, destruction; engines and plug-ins under test add their own.
std::vector<std::string> &bitacora();

// Runs when a window is shown or hidden (the tests' way to act at the first frame).
void alMostrar(std::function<void(HWND, bool)> observador);

// Dispatches what is queued now without waiting for more; false when a quit was posted.
bool despacharPendientes();

} // namespace suplente
