/*
 * Plays the part of Win32 that the host uses, so that the host runs on a system without it and
 * tests can steer and inspect it. All state lives in one Estado reached through e(): the API
 * functions read and change it, and the functions in suplente set it up and read it back. A handle
 * is looked up with buscar; messages go straight to the window's procedure through enviar, or wait
 * in the queue until GetMessageW or despacharPendientes takes them. Moving, showing or
 * re-parenting a window ends in actualizarNativas, which carries the change to the engine's native
 * views. Nothing is locked, so calls must come from one thread.
 */
#include "suplente/win32_suplente.h"

#include "plataforma.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

// Frame of a captioned window, so that a client area is smaller than its window as on Windows.
constexpr LONG kBorde = 8;
// Together with the border this takes 16 units of width and 39 of height from a captioned window.
constexpr LONG kTitulo = 31;

// Adds to the state that tests can read what only the API functions need. An entry stays in the
// map after the window is destroyed, with viva false.
struct Ventana : suplente::EstadoVentana
{
    // Records only how the window was last shown. Maximising does not change rect, so whoever
    // shows the window must have placed it already.
    bool maximizada = false;
    WNDPROC procedimiento = nullptr;
    LONG_PTR datos = 0;
    // Belongs to the engine and is null for windows that hold no view. DestroyWindow clears it
    // because the engine may be gone first.
    TovaralNativeWindow *nativa = nullptr;
};

// The class name inside datos points into nombre of the same entry, so an entry must not be copied
// or moved elsewhere. std::map keeps its entries in place.
struct Clase
{
    WNDCLASSW datos;
    std::u16string nombre;
};

// tipo says which of the two other members counts: dword for REG_DWORD, texto for REG_SZ.
struct Valor
{
    DWORD tipo;
    DWORD dword;
    std::u16string texto;
};

// The defaults here are what a test starts from. reiniciar assigns a new Estado, so a field added
// with a default is reset without further code.
struct Estado
{
    std::map<std::uintptr_t, Ventana> ventanas;
    // Handles rise by 0x10 and are not reused until the next reset, so an old handle cannot come
    // to mean a newer window.
    std::uintptr_t siguiente = 0x100;
    std::map<std::u16string, Clase> clases;
    std::deque<MSG> cola;
    // Quitting is a flag and not a queued message, so that it is delivered only once the queue is
    // empty.
    bool salir = false;
    int codigoSalida = 0;
    int llamadasGetMessage = 0;
    HWND foco = nullptr;
    // Asked of the engine at first need unless a test set them.
    std::vector<TovaralScreen> pantallas;
    bool conPantallas = false;
    std::u16string linea;
    bool fallarDivision = false;
    std::map<std::pair<std::u16string, std::u16string>, Valor> registro;
    std::vector<suplente::LlamadaDwm> dwm;
    suplente::Consola consola;
    int com = 0;
    bool fallarCreacion = false;
    bool sinEscaladoNoCliente = false;
    std::vector<HWND> escaladoNoCliente;
    std::vector<std::string> bitacora;
    std::function<void(HWND, bool)> alMostrar;
    DWORD ultimoError = 0;
};

Estado nuevoEstado()
{
    Estado estado;
    estado.linea = u"tovaral_frontend.exe";
    return estado;
}

// The state is built at the first call, so it is ready even for code that runs before main.
Estado &e()
{
    static Estado estado = nuevoEstado();
    return estado;
}

HMODULE moduloPrograma()
{
    // Module handles are only compared, never read through. They just have to be non-null and
    // different from each other.
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
}

HMODULE moduloUser32()
{
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x7000000));
}

// A destroyed window counts as unknown, like a handle that never existed. The pointer stays good
// while other windows are added, because map entries do not move, but not after reiniciar.
Ventana *buscar(HWND hwnd)
{
    auto it = e().ventanas.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it != e().ventanas.end() && it->second.viva ? &it->second : nullptr;
}

// For the log only: each unit outside ASCII becomes one question mark, so a surrogate pair gives
// two. The real conversion is in WideCharToMultiByte.
std::string utf8(const std::u16string &texto)
{
    std::string salida;
    for (char16_t c : texto)
        salida.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return salida;
}

std::string nombre(HWND hwnd)
{
    const Ventana *v = buscar(hwnd);
    return v ? utf8(v->clase) : std::string("?");
}

void anotar(const std::string &paso)
{
    e().bitacora.push_back(paso);
}

// The offset from a window's corner to its client area, which is zero for windows without a
// caption such as the views.
POINT origenCliente(const Ventana &v)
{
    return (v.estilo & WS_CAPTION) ? POINT{kBorde, kTitulo} : POINT{0, 0};
}

RECT rectCliente(const Ventana &v)
{
    const POINT o = origenCliente(v);
    // Both sides lose the border, while the height loses the title bar and the bottom border:
    // 1000x600 gives 984x561. A window smaller than its frame gives 0, not a negative size.
    const LONG ancho = v.rect.right - v.rect.left - ((v.estilo & WS_CAPTION) ? 2 * kBorde : 0);
    const LONG alto = v.rect.bottom - v.rect.top - ((v.estilo & WS_CAPTION) ? o.y + kBorde : 0);
    return RECT{0, 0, std::max<LONG>(ancho, 0), std::max<LONG>(alto, 0)};
}

// Where a window's client area starts on the screen.
POINT clienteEnPantalla(const Ventana &v)
{
    // A child's rectangle is relative to its parent's client area, so the parents' offsets add up
    // on the way to the top. A view at 0,0 in a window at 10,10 starts at 18,41.
    POINT p{v.rect.left, v.rect.top};
    if (const Ventana *padre = buscar(v.padre)) {
        const POINT base = clienteEnPantalla(*padre);
        p.x += base.x;
        p.y += base.y;
    }
    const POINT o = origenCliente(v);
    return POINT{p.x + o.x, p.y + o.y};
}

// The window's own flag is not enough: hiding a parent hides its children while their flags stay
// set, and they reappear with it.
bool visibleDeVerdad(const Ventana &v)
{
    if (!v.visible)
        return false;
    // A child window shows only inside a shown parent; without one it shows nowhere.
    if (!v.padre)
        return !(v.estilo & WS_CHILD);
    const Ventana *padre = buscar(v.padre);
    // A parent that has been destroyed counts as not shown.
    return padre && visibleDeVerdad(*padre);
}

// The climb ends at the first window whose parent is null or no longer alive.
const Ventana &raizDe(const Ventana &v)
{
    const Ventana *padre = buscar(v.padre);
    return padre ? raizDe(*padre) : v;
}

// Keeps the engine's views where their child windows are; a view in a maximised window is shown
// maximised, so the system's own window fills the work area as the host's does.
void actualizarNativas()
{
    // Every living view is told its place and state again on each change, even if its own did not
    // change, so the callbacks get repeated equal values.
    for (auto &[id, v] : e().ventanas) {
        if (!v.viva || !v.nativa)
            continue;
        const POINT p = clienteEnPantalla(v);
        // The place is given before the visibility, so a view does not appear first at its old
        // position. Either callback may be null.
        if (v.nativa->place)
            v.nativa->place(v.nativa->context, p.x, p.y, v.rect.right - v.rect.left,
                            v.rect.bottom - v.rect.top);
        if (v.nativa->show)
            v.nativa->show(v.nativa->context, !visibleDeVerdad(v)    ? 0
                                              : raizDe(v).maximizada ? 2
                                                                     : 1);
    }
}

// The screens the platform reports, through the engine; one 1920x1080 screen at 96 DPI when it
// reports none.
std::vector<TovaralScreen> &pantallas()
{
    if (!e().conPantallas) {
        // Eight slots are offered first. The engine answers with the full count, so 10 screens
        // make the list grow to 10 and a second call fill it.
        std::vector<TovaralScreen> lista(8);
        int cuantas = tovaral_engine_get_screens(lista.data(), static_cast<int>(lista.size()));
        if (cuantas > static_cast<int>(lista.size())) {
            lista.resize(static_cast<std::size_t>(cuantas));
            cuantas = tovaral_engine_get_screens(lista.data(), cuantas);
        }
        // Guards against a negative count and against a second answer larger than the list, and
        // drops the slots that were not filled.
        lista.resize(
            static_cast<std::size_t>(std::clamp(cuantas, 0, static_cast<int>(lista.size()))));
        if (lista.empty())
            lista.push_back(TovaralScreen{0, 0, 1920, 1080, 0, 0, 1920, 1080, 96});
        e().pantallas = std::move(lista);
        // From here on the list is kept as it is, which keeps the monitor handles stable until a
        // test sets monitors or resets.
        e().conPantallas = true;
    }
    return e().pantallas;
}

// A monitor is the screen the engine reported, as the engine reads it back.
HMONITOR manejadorDe(const TovaralScreen &pantalla)
{
    // The handle is the element's own address, so it must point into the stored list and not into
    // a copy.
    return reinterpret_cast<HMONITOR>(const_cast<TovaralScreen *>(&pantalla));
}

const TovaralScreen *pantallaDe(HMONITOR monitor)
{
    // The handle is compared with each known address and never read through, so an old or foreign
    // one gives null.
    for (const TovaralScreen &p : pantallas())
        if (manejadorDe(p) == monitor)
            return &p;
    return nullptr;
}

// Runs the window's procedure at once and gives its answer. A window that is gone or has no
// procedure, as the views have none, answers 0. The procedure may destroy the window, so v must
// not be used after the call.
LRESULT enviar(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l)
{
    Ventana *v = buscar(hwnd);
    if (!v || !v->procedimiento)
        return 0;
    return v->procedimiento(hwnd, mensaje, w, l);
}

void cambiarRect(HWND hwnd, RECT nuevo)
{
    Ventana *v = buscar(hwnd);
    if (!v)
        return;
    // WM_SIZE is sent only when the width or height changes; a plain move must not make the host
    // lay out its view again.
    const bool otroTamano = nuevo.right - nuevo.left != v->rect.right - v->rect.left ||
                            nuevo.bottom - nuevo.top != v->rect.bottom - v->rect.top;
    // The rectangle and the views are updated before the message goes out, so a handler that asks
    // for the client area gets the new size. The message comes last because the handler may
    // destroy the window.
    v->rect = nuevo;
    actualizarNativas();
    if (otroTamano) {
        const RECT c = rectCliente(*v);
        enviar(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    }
}

// Called by the engine when its native view is closed. The host listens on its main window, so the
// request has to climb to the top of the parent chain.
void cerrarDesdeVista(void *contexto)
{
    HWND hijo = static_cast<HWND>(contexto);
    const Ventana *v = buscar(hijo);
    if (!v)
        return;
    HWND raiz = hijo;
    while (const Ventana *actual = buscar(raiz)) {
        if (!actual->padre)
            break;
        raiz = actual->padre;
    }
    anotar("vista cerrada");
    // The message is posted so that this callback returns to the engine before the window and the
    // controller are destroyed.
    PostMessageW(raiz, WM_CLOSE, 0, 0);
}

// Handed out by GetProcAddress; it only records the window for ventanasConEscaladoNoCliente.
BOOL WINAPI EnableNonClientDpiScalingSuplente(HWND hwnd)
{
    e().escaladoNoCliente.push_back(hwnd);
    return TRUE;
}

// Counts up to the terminating zero, which is not included.
int unidadesDe(const WCHAR *texto)
{
    int n = 0;
    while (texto[n] != 0)
        ++n;
    return n;
}

// The caller must pass a valid code point that is not a surrogate. U+00F1 takes the second branch:
// 0xC0 | 3 = C3 and 0x80 | 0x31 = B1.
void agregarUtf8(std::string &salida, char32_t c)
{
    if (c < 0x80) {
        salida.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        salida.push_back(static_cast<char>(0xC0 | (c >> 6)));
        salida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        salida.push_back(static_cast<char>(0xE0 | (c >> 12)));
        salida.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        salida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        salida.push_back(static_cast<char>(0xF0 | (c >> 18)));
        salida.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        salida.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        salida.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u16string utf16(const std::string &texto)
{
    std::u16string salida;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto b = static_cast<unsigned char>(texto[i]);
        // The leading bits give the length of the sequence: 110 means two bytes, 1110 three and
        // 11110 four. Anything else, such as a stray continuation byte, gives 0 and counts as
        // invalid.
        const int largo = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
        char32_t c = largo == 1   ? b
                     : largo == 2 ? (b & 0x1F)
                     : largo == 3 ? (b & 0x0F)
                                  : (b & 0x07);
        // The length is checked before the following bytes are read, so a sequence cut off at the
        // end of the text is never read past it.
        bool valido = largo > 0 && i + largo <= texto.size();
        for (int k = 1; valido && k < largo; ++k) {
            const auto s = static_cast<unsigned char>(texto[i + k]);
            valido = (s & 0xC0) == 0x80;
            c = (c << 6) | (s & 0x3F);
        }
        if (!valido) {
            // One bad byte gives one replacement character and reading resumes at the very next
            // byte, so the valid text after it is kept.
            salida.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // For U+1F697 the rest is 0xF697: its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x297, give DE97.
            c -= 0x10000;
            salida.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            salida.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            salida.push_back(static_cast<char16_t>(c));
        }
        i += largo;
    }
    return salida;
}

} // namespace

// Wraps the engine's native view in a child window that the host can treat like any other. It has
// no class and so no procedure. Although created visible, it shows nowhere until SetParent puts it
// into a shown window.
HWND VentanaDeVista(void *nativa)
{
    auto *interfaz = static_cast<TovaralNativeWindow *>(nativa);
    if (!interfaz)
        return nullptr;
    const HWND hijo = CreateWindowExW(0, nullptr, u"vista", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                      nullptr, nullptr, moduloPrograma(), nullptr);
    // Cannot be null: a window without a class skips both the class lookup and the failure switch
    // in CreateWindowExW.
    Ventana *v = buscar(hijo);
    v->nativa = interfaz;
    interfaz->on_close = cerrarDesdeVista;
    // cerrarDesdeVista takes its context for this window's handle.
    interfaz->host_context = hijo;
    actualizarNativas();
    return hijo;
}

HMODULE GetModuleHandleW(LPCWSTR nombre)
{
    // Only the program's own module is known, which is asked for with a null name.
    return nombre ? nullptr : moduloPrograma();
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR destino, DWORD tamano)
{
    char ruta[4096];
    // readlink writes no terminating zero, so the text is built from the length it returns.
    const ssize_t n = readlink("/proc/self/exe", ruta, sizeof ruta - 1);
    if (n <= 0 || tamano == 0)
        return 0;
    const std::u16string texto = utf16(std::string(ruta, static_cast<std::size_t>(n)));
    // As on Windows, a buffer that is too small gets a cut and terminated path and the result
    // equals the buffer's size, which tells the caller to retry with a larger one. A path of
    // exactly tamano units is too long, since the zero needs a place.
    if (texto.size() >= tamano) {
        std::copy_n(texto.begin(), tamano - 1, destino);
        destino[tamano - 1] = 0;
        e().ultimoError = ERROR_INSUFFICIENT_BUFFER;
        return tamano;
    }
    std::copy(texto.begin(), texto.end(), destino);
    destino[texto.size()] = 0;
    return static_cast<DWORD>(texto.size());
}

HMODULE LoadLibraryA(LPCSTR nombre)
{
    // Only this exact spelling is known; other libraries are reported as not found.
    return std::strcmp(nombre, "User32.dll") == 0 ? moduloUser32() : nullptr;
}

FARPROC GetProcAddress(HMODULE modulo, LPCSTR nombre)
{
    // With the switch set the function seems absent, as on an older Windows.
    if (modulo == moduloUser32() && !e().sinEscaladoNoCliente &&
        std::strcmp(nombre, "EnableNonClientDpiScaling") == 0)
        return reinterpret_cast<FARPROC>(&EnableNonClientDpiScalingSuplente);
    return nullptr;
}

BOOL FreeLibrary(HMODULE)
{
    return TRUE;
}

DWORD GetLastError()
{
    // Success does not clear the value, so it means something only right after a call that failed.
    return e().ultimoError;
}

BOOL AttachConsole(DWORD)
{
    e().consola.llamadas.push_back("AttachConsole");
    return e().consola.hayPadre;
}

BOOL AllocConsole()
{
    e().consola.llamadas.push_back("AllocConsole");
    return e().consola.puedeAbrir;
}

BOOL IsDebuggerPresent()
{
    return e().consola.depurador;
}

int freopen_s(FILE **nuevo, const char *ruta, const char *, FILE *flujo)
{
    // The test's own streams stay where they are: only the request is kept.
    e().consola.llamadas.push_back(std::string("freopen ") + ruta +
                                   (flujo == stdout ? " stdout" : " stderr"));
    if (nuevo)
        *nuevo = e().consola.puedeReabrir ? flujo : nullptr;
    return e().consola.puedeReabrir ? 0 : 1;
}

int _dup2(int origen, int destino)
{
    // Only logged; doing it would redirect the test program's own output.
    e().consola.llamadas.push_back("dup2 " + std::to_string(origen) + " " +
                                   std::to_string(destino));
    return 0;
}

int _fileno(FILE *flujo)
{
    return flujo == stdout ? 1 : flujo == stderr ? 2 : flujo == stdin ? 0 : -1;
}

HRESULT CoInitializeEx(LPVOID, DWORD modelo)
{
    anotar("CoInitializeEx " + std::to_string(modelo));
    // A balance rather than a flag, so a second start without its end would leave it above zero.
    ++e().com;
    return S_OK;
}

void CoUninitialize()
{
    anotar("CoUninitialize");
    --e().com;
}

LPWSTR GetCommandLineW()
{
    // The pointer leads into the stored line, so it is valid only until the line is set again or
    // the state is reset.
    return e().linea.data();
}

LPWSTR *CommandLineToArgvW(LPCWSTR linea, int *cuenta)
{
    if (e().fallarDivision || !cuenta) {
        e().ultimoError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    // The shell's rules: the program's path ends at the first blank or at the closing quote;
    // after it, 2n backslashes before a quote give n and the quote opens or closes a part,
    // 2n+1 give n and a literal quote, "" inside quotes gives a quote.
    std::vector<std::u16string> partes;
    const std::u16string texto = linea ? std::u16string(linea) : std::u16string();
    std::size_t i = 0;
    std::u16string actual;
    // Backslashes are plain characters in the program's path, so "C:\Archivos de
    // programa\prog.exe" keeps them, and a quote cannot be escaped there.
    if (i < texto.size() && texto[i] == u'"') {
        ++i;
        while (i < texto.size() && texto[i] != u'"')
            actual.push_back(texto[i++]);
        if (i < texto.size())
            ++i;
    } else {
        while (i < texto.size() && texto[i] != u' ' && texto[i] != u'\t')
            actual.push_back(texto[i++]);
    }
    partes.push_back(actual);
    while (true) {
        while (i < texto.size() && (texto[i] == u' ' || texto[i] == u'\t'))
            ++i;
        if (i >= texto.size())
            break;
        actual.clear();
        bool comillas = false;
        // Blanks end the argument only outside quotes. A quote missing at the end lets the
        // argument run to the end of the line.
        while (i < texto.size() && (comillas || (texto[i] != u' ' && texto[i] != u'\t'))) {
            if (texto[i] == u'\\') {
                std::size_t barras = 0;
                while (i < texto.size() && texto[i] == u'\\') {
                    ++barras;
                    ++i;
                }
                // The run of backslashes is special only in front of a quote. Otherwise all of
                // them are kept, as in a plain path.
                if (i < texto.size() && texto[i] == u'"') {
                    actual.append(barras / 2, u'\\');
                    // An odd count uses up the quote here. With an even count the quote is left
                    // for the next round, which opens or closes the quoted part.
                    if (barras % 2 == 1) {
                        actual.push_back(u'"');
                        ++i;
                    }
                } else {
                    actual.append(barras, u'\\');
                }
            } else if (texto[i] == u'"') {
                // The quoted part stays open after the doubled quote, so "e""f" is one argument,
                // e"f.
                if (comillas && i + 1 < texto.size() && texto[i + 1] == u'"') {
                    actual.push_back(u'"');
                    i += 2;
                } else {
                    comillas = !comillas;
                    ++i;
                }
            } else {
                actual.push_back(texto[i++]);
            }
        }
        // Pushed even when empty, since a pair of quotes with nothing between them is an empty
        // argument.
        partes.push_back(actual);
    }
    // One block as on Windows: the pointers, then the texts; LocalFree releases it.
    std::size_t unidades = 0;
    for (const auto &p : partes)
        unidades += p.size() + 1;
    // One pointer more than there are arguments, for the null that ends the list. The pointers
    // come first because they need the stricter alignment, which malloc gives to the start of the
    // block.
    const std::size_t bytes = (partes.size() + 1) * sizeof(LPWSTR) + unidades * sizeof(WCHAR);
    auto *bloque = static_cast<char *>(std::malloc(bytes));
    auto **punteros = reinterpret_cast<LPWSTR *>(bloque);
    auto *textos = reinterpret_cast<WCHAR *>(bloque + (partes.size() + 1) * sizeof(LPWSTR));
    for (std::size_t k = 0; k < partes.size(); ++k) {
        punteros[k] = textos;
        std::copy(partes[k].begin(), partes[k].end(), textos);
        textos[partes[k].size()] = 0;
        // Moves on past the text and its zero, to where the next text starts.
        textos += partes[k].size() + 1;
    }
    punteros[partes.size()] = nullptr;
    *cuenta = static_cast<int>(partes.size());
    return punteros;
}

HLOCAL LocalFree(HLOCAL memoria)
{
    // Must be the partner of the malloc in CommandLineToArgvW. A null pointer is accepted and does
    // nothing.
    std::free(memoria);
    return nullptr;
}

int WideCharToMultiByte(UINT pagina, DWORD banderas, const WCHAR *origen, int unidades,
                        LPSTR destino, int bytes, LPCSTR, LPBOOL)
{
    // A count of 0 is an error here, not an empty text, so a caller has to deal with empty text
    // before calling.
    if (pagina != CP_UTF8 || !origen || unidades == 0 || bytes < 0) {
        e().ultimoError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    // A negative count means a terminated text, and the zero is converted too: "uno" then gives 4
    // bytes, while an explicit count of 3 gives 3 and no zero.
    const int n = unidades < 0 ? unidadesDe(origen) + 1 : unidades;
    std::string salida;
    for (int i = 0; i < n; ++i) {
        char32_t c = origen[i];
        // Both halves must lie within the given units, so a pair cut in two by the count is
        // treated as a lone surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && origen[i + 1] >= 0xDC00 &&
            origen[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (origen[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // With this flag one bad unit fails the whole conversion. Without it the unit becomes
            // U+FFFD and the rest is converted.
            if (banderas & WC_ERR_INVALID_CHARS) {
                e().ultimoError = ERROR_NO_UNICODE_TRANSLATION;
                return 0;
            }
            c = 0xFFFD;
        }
        agregarUtf8(salida, c);
    }
    // With no room offered, only the number of bytes needed is returned, so that the caller can
    // allocate them and call again.
    if (bytes == 0)
        return static_cast<int>(salida.size());
    if (static_cast<int>(salida.size()) > bytes) {
        // Nothing is written when the room is too small, so the buffer never ends up with part of
        // a character.
        e().ultimoError = ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    std::memcpy(destino, salida.data(), salida.size());
    return static_cast<int>(salida.size());
}

ATOM RegisterClassW(const WNDCLASSW *clase)
{
    const std::u16string nombreClase = clase->lpszClassName;
    // A name that is already registered is refused and the first registration stays as it was.
    if (e().clases.count(nombreClase))
        return 0;
    Clase &nueva = e().clases[nombreClase];
    nueva.datos = *clase;
    nueva.nombre = nombreClase;
    // The caller's string may not outlive the call, so the stored structure is pointed at the
    // entry's own copy of the name.
    nueva.datos.lpszClassName = nueva.nombre.c_str();
    anotar("RegisterClass " + utf8(nombreClase));
    // The count includes the new class, so it is at least 1 and cannot be taken for the 0 that
    // means failure.
    return static_cast<ATOM>(e().clases.size());
}

BOOL UnregisterClassW(LPCWSTR nombreClase, HINSTANCE)
{
    // Logged before the lookup, so even an attempt with an unknown name leaves a trace.
    anotar("UnregisterClass " + utf8(nombreClase));
    return e().clases.erase(nombreClase) ? TRUE : FALSE;
}

HCURSOR LoadCursorW(HINSTANCE instancia, LPCWSTR recurso)
{
    // The system's cursors are asked for with a null instance; the resource id itself serves as
    // the handle.
    return instancia ? nullptr : reinterpret_cast<HCURSOR>(const_cast<LPWSTR>(recurso));
}

HICON LoadIconW(HINSTANCE instancia, LPCWSTR recurso)
{
    // The module and the id, so that a test can tell which icon a class got.
    return instancia == moduloPrograma() ? reinterpret_cast<HICON>(const_cast<LPWSTR>(recurso))
                                         : nullptr;
}

HWND CreateWindowExW(DWORD, LPCWSTR clase, LPCWSTR titulo, DWORD estilo, int x, int y, int ancho,
                     int alto, HWND padre, HMENU, HINSTANCE instancia, LPVOID parametro)
{
    WNDPROC procedimiento = nullptr;
    // Windows without a class are the engine's views. They pass over the failure switch, so a test
    // that sets it makes only the host's own windows fail.
    if (clase) {
        auto it = e().clases.find(clase);
        if (it == e().clases.end() || e().fallarCreacion)
            return nullptr;
        procedimiento = it->second.datos.lpfnWndProc;
    }
    const HWND hwnd = reinterpret_cast<HWND>(e().siguiente);
    e().siguiente += 0x10;
    // The window must be stored and alive before the first message, because enviar and every call
    // made by the procedure look it up.
    Ventana &v = e().ventanas[reinterpret_cast<std::uintptr_t>(hwnd)];
    v.clase = clase ? clase : u"vista";
    v.titulo = titulo ? titulo : u"";
    v.estilo = estilo;
    v.rect = RECT{x, y, x + ancho, y + alto};
    v.padre = padre;
    v.procedimiento = procedimiento;
    v.viva = true;
    anotar("CreateWindow " + utf8(v.clase));
    // The members follow the order of CREATESTRUCTW, in which the height comes before the width
    // and y before x.
    CREATESTRUCTW creacion{
        parametro, instancia, nullptr, padre, alto, ancho, y, x, static_cast<LONG>(estilo),
        titulo,    clase,     0};
    // WM_NCCREATE comes first and carries the caller's parameter, so the procedure can tie its
    // object to the handle. An answer of 0 refuses the window, and WM_CREATE is then never sent.
    if (procedimiento && !enviar(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&creacion))) {
        buscar(hwnd)->viva = false;
        return nullptr;
    }
    enviar(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creacion));
    // Set only after both messages, so the procedure still sees the window as hidden. The observer
    // set with alMostrar is not called for it.
    if (estilo & WS_VISIBLE)
        buscar(hwnd)->visible = true;
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    if (!buscar(hwnd))
        return FALSE;
    anotar("DestroyWindow " + nombre(hwnd));
    // The order is that of Windows: WM_DESTROY while the children still exist, then the children,
    // then WM_NCDESTROY as the window's last message.
    enviar(hwnd, WM_DESTROY, 0, 0);
    // The children are collected first, because destroying one runs code that may create or
    // destroy windows. Any that the WM_DESTROY handler already destroyed are no longer found here.
    std::vector<HWND> hijos;
    for (auto &[id, v] : e().ventanas)
        if (v.viva && v.padre == hwnd)
            hijos.push_back(reinterpret_cast<HWND>(id));
    for (HWND hijo : hijos)
        DestroyWindow(hijo);
    enviar(hwnd, WM_NCDESTROY, 0, 0);
    // Looked up again because the procedures called above may have finished off the window
    // already.
    if (Ventana *v = buscar(hwnd)) {
        // The view's interface belongs to an engine that may be gone by now.
        v->nativa = nullptr;
        // The entry remains, so messages still queued for this handle find no living window and
        // are dropped by enviar.
        v->viva = false;
    }
    if (e().foco == hwnd)
        e().foco = nullptr;
    return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT mensaje, WPARAM, LPARAM)
{
    switch (mensaje) {
    // The default answer must not be 0, or every window whose procedure passes this message on
    // would fail to be created.
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        // This is what ends a window that is closed without its own handling; WM_DESTROY then
        // reaches its procedure from inside this call.
        DestroyWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int indice)
{
    const Ventana *v = buscar(hwnd);
    // Only the user data slot exists. Other indices read as 0, which is also what a window has
    // before its first SetWindowLongPtrW.
    return v && indice == GWLP_USERDATA ? v->datos : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int indice, LONG_PTR valor)
{
    Ventana *v = buscar(hwnd);
    if (!v || indice != GWLP_USERDATA)
        return 0;
    return std::exchange(v->datos, valor);
}

BOOL GetClientRect(HWND hwnd, RECT *rect)
{
    const Ventana *v = buscar(hwnd);
    if (!v)
        return FALSE;
    *rect = rectCliente(*v);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT *rect)
{
    const Ventana *v = buscar(hwnd);
    if (!v)
        return FALSE;
    *rect = v->rect;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int ancho, int alto, BOOL repintar)
{
    if (!buscar(hwnd))
        return FALSE;
    anotar("MoveWindow " + nombre(hwnd) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
           std::to_string(ancho) + "x" + std::to_string(alto) + (repintar ? " repaint" : ""));
    // The move is logged before it is carried out, so the steps it causes in the views come after
    // it in the log.
    cambiarRect(hwnd, RECT{x, y, x + ancho, y + alto});
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int ancho, int alto, UINT banderas)
{
    if (!buscar(hwnd))
        return FALSE;
    // The flags are only logged: position and size are applied whatever they say.
    anotar("SetWindowPos " + nombre(hwnd) + " " + std::to_string(x) + "," + std::to_string(y) +
           " " + std::to_string(ancho) + "x" + std::to_string(alto) + " flags " +
           std::to_string(banderas));
    cambiarRect(hwnd, RECT{x, y, x + ancho, y + alto});
    return TRUE;
}

HWND SetParent(HWND hijo, HWND padre)
{
    Ventana *v = buscar(hijo);
    if (!v)
        return nullptr;
    anotar("SetParent " + nombre(hijo) + " " + nombre(padre));
    // The old parent is returned, which is null for a view that was not attached yet. From now on
    // the view's rectangle is read as relative to the new parent.
    const HWND antes = std::exchange(v->padre, padre);
    // Attaching can change both the place and the visibility of the view, so the engine hears of
    // it at once.
    actualizarNativas();
    return antes;
}

HWND SetFocus(HWND hwnd)
{
    Ventana *v = buscar(hwnd);
    if (!v)
        return nullptr;
    anotar("SetFocus " + nombre(hwnd));
    // The focus is recorded before the engine's callback runs, so code called from there already
    // sees the new focus.
    const HWND antes = std::exchange(e().foco, hwnd);
    if (v->nativa && v->nativa->focus)
        v->nativa->focus(v->nativa->context);
    return antes;
}

BOOL ShowWindow(HWND hwnd, int modo)
{
    Ventana *v = buscar(hwnd);
    if (!v)
        return FALSE;
    anotar("ShowWindow " + nombre(hwnd) + " " + std::to_string(modo));
    // The result tells whether the window was visible before, as on Windows, and not whether the
    // call succeeded.
    const bool antes = std::exchange(v->visible, modo != SW_HIDE);
    // Hiding keeps the last value; each showing sets it anew from its mode.
    if (modo != SW_HIDE)
        v->maximizada = modo == SW_SHOWMAXIMIZED;
    actualizarNativas();
    // Called last, when the state and the views are up to date, so the observer can post messages
    // or look at the window.
    if (e().alMostrar)
        e().alMostrar(hwnd, modo != SW_HIDE);
    return antes ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    const Ventana *v = buscar(hwnd);
    return v && visibleDeVerdad(*v) ? TRUE : FALSE;
}

// Gives the screen that holds the point, or else the nearest one by squared distance. The list
// must not be empty.
HMONITOR MonitorFromPoint(POINT punto, DWORD)
{
    const auto &lista = pantallas();
    std::size_t mejor = 0;
    long long menor = LLONG_MAX;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const TovaralScreen &a = lista[i];
        // The right and bottom edges are outside the screen. With screens 0 to 1280 and 1280 to
        // 3200, x = 1280 is at distance 1 from the first and 0 from the second, so the second
        // wins.
        const long long dx = punto.x < a.left     ? a.left - punto.x
                             : punto.x >= a.right ? punto.x - a.right + 1
                                                  : 0;
        const long long dy = punto.y < a.top       ? a.top - punto.y
                             : punto.y >= a.bottom ? punto.y - a.bottom + 1
                                                   : 0;
        // The strict comparison leaves a tie with the screen listed first.
        if (dx * dx + dy * dy < menor) {
            menor = dx * dx + dy * dy;
            mejor = i;
        }
    }
    return manejadorDe(lista[mejor]);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO *info)
{
    const TovaralScreen *p = pantallaDe(monitor);
    // As with the real call, cbSize must be filled in beforehand or the call fails.
    if (!info || info->cbSize != sizeof(MONITORINFO) || !p)
        return FALSE;
    info->rcMonitor = RECT{p->left, p->top, p->right, p->bottom};
    // A work area that is empty or inverted counts as not given, and the whole screen is used.
    const bool sinTrabajo = p->work_right <= p->work_left || p->work_bottom <= p->work_top;
    info->rcWork = sinTrabajo ? info->rcMonitor
                              : RECT{p->work_left, p->work_top, p->work_right, p->work_bottom};
    // The first screen in the list is the primary one.
    info->dwFlags = p == &pantallas().front() ? 1 : 0;
    return TRUE;
}

BOOL GetMessageW(MSG *mensaje, HWND, UINT, UINT)
{
    ++e().llamadasGetMessage;
    while (true) {
        // Queued messages go out before the quit request, so what was posted earlier is still
        // handled.
        if (!e().cola.empty()) {
            *mensaje = e().cola.front();
            e().cola.pop_front();
            return TRUE;
        }
        if (e().salir) {
            // Cleared on delivery, so that a later message loop does not end at once. The exit
            // code travels in wParam.
            e().salir = false;
            *mensaje = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(e().codigoSalida), 0, 0, {0, 0}};
            return FALSE;
        }
        // Nothing of ours is waiting: the engine waits for its own events, which may post here.
        if (!tovaral_process_events())
            return -1;
    }
}

BOOL TranslateMessage(const MSG *)
{
    return FALSE;
}

LRESULT DispatchMessageW(const MSG *mensaje)
{
    // The window may have been destroyed since the message was queued; enviar then answers 0.
    return enviar(mensaje->hwnd, mensaje->message, mensaje->wParam, mensaje->lParam);
}

BOOL PostMessageW(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l)
{
    // Posting to a window that is gone fails at once and queues nothing.
    if (!buscar(hwnd))
        return FALSE;
    e().cola.push_back(MSG{hwnd, mensaje, w, l, 0, {0, 0}});
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l)
{
    return enviar(hwnd, mensaje, w, l);
}

void PostQuitMessage(int codigo)
{
    anotar("PostQuitMessage " + std::to_string(codigo));
    // Only asks for the end: GetMessageW reports it after the queue is empty.
    e().salir = true;
    e().codigoSalida = codigo;
}

LSTATUS RegGetValueW(HKEY raiz, LPCWSTR subclave, LPCWSTR valor, DWORD banderas, LPDWORD tipo,
                     PVOID datos, LPDWORD bytes)
{
    if (raiz != HKEY_CURRENT_USER)
        return ERROR_FILE_NOT_FOUND;
    // Found only when the key and the value name both match exactly.
    auto it = e().registro.find({subclave, valor});
    if (it == e().registro.end())
        return ERROR_FILE_NOT_FOUND;
    // The value is there but cannot be given as a number: either it is a text, or the caller did
    // not ask for a DWORD.
    if (it->second.tipo != REG_DWORD || !(banderas & RRF_RT_REG_DWORD))
        return ERROR_UNSUPPORTED_TYPE;
    if (tipo)
        *tipo = REG_DWORD;
    // A buffer that is too small is left untouched and the size needed is reported. Each of the
    // three output pointers may be null.
    if (bytes && *bytes < sizeof(DWORD)) {
        *bytes = sizeof(DWORD);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    if (datos)
        std::memcpy(datos, &it->second.dword, sizeof(DWORD));
    if (bytes)
        *bytes = sizeof(DWORD);
    return ERROR_SUCCESS;
}

HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD atributo, LPCVOID valor, DWORD bytes)
{
    const auto *inicio = static_cast<const BYTE *>(valor);
    // The bytes are copied, because the caller's variable may be gone by the time a test looks at
    // them.
    e().dwm.push_back({hwnd, atributo, std::vector<BYTE>(inicio, inicio + bytes)});
    return S_OK;
}

namespace suplente {

void reiniciar()
{
    // Replaces everything at once: windows vanish without WM_DESTROY, queued messages are dropped,
    // and window pointers and monitor handles from before must not be used again.
    e() = nuevoEstado();
}

void ponerMonitores(const std::vector<Monitor> &monitores)
{
    e().pantallas.clear();
    for (const Monitor &m : monitores)
        e().pantallas.push_back(TovaralScreen{m.area.left, m.area.top, m.area.right, m.area.bottom,
                                              m.trabajo.left, m.trabajo.top, m.trabajo.right,
                                              m.trabajo.bottom, m.dpi});
    // Marks the list as known, so pantallas() does not ask the engine and overwrite it.
    e().conPantallas = true;
}

void ponerLineaDeComandos(std::u16string linea)
{
    e().linea = std::move(linea);
}

void fallarDivisionDeLinea(bool fallar)
{
    e().fallarDivision = fallar;
}

// The reverse of CommandLineToArgvW, for arguments in UTF-8.
std::u16string lineaDesdeArgumentos(const std::vector<std::string> &argumentos)
{
    std::u16string linea;
    for (std::size_t k = 0; k < argumentos.size(); ++k) {
        const std::u16string arg = utf16(argumentos[k]);
        if (k > 0)
            linea.push_back(u' ');
        // The program's path is only put in quotes, because the splitting rules know no escapes
        // there. It must not contain a quote itself.
        if (k == 0) {
            linea += u'"' + arg + u'"';
            continue;
        }
        // Each argument is quoted, needed or not, so that empty ones and those with blanks
        // survive.
        linea.push_back(u'"');
        std::size_t barras = 0;
        for (char16_t c : arg) {
            if (c == u'\\') {
                // Backslashes are held back until it is known what follows them, as only that
                // decides whether they must be doubled.
                ++barras;
            } else if (c == u'"') {
                // Two backslashes and a quote become five backslashes and the quote, which split
                // back into two backslashes and a plain quote.
                linea.append(2 * barras + 1, u'\\');
                barras = 0;
            } else {
                linea.append(barras, u'\\');
                barras = 0;
            }
            if (c != u'\\')
                linea.push_back(c);
        }
        // The closing quote comes right after these, so they are doubled: an argument ending in
        // one backslash is written with two, and the quote still closes.
        linea.append(2 * barras, u'\\');
        linea.push_back(u'"');
    }
    return linea;
}

void ponerValorDword(const std::u16string &clave, const std::u16string &nombreValor, DWORD valor)
{
    e().registro[{clave, nombreValor}] = Valor{REG_DWORD, valor, {}};
}

void ponerValorTexto(const std::u16string &clave, const std::u16string &nombreValor,
                     const std::u16string &valor)
{
    e().registro[{clave, nombreValor}] = Valor{REG_SZ, 0, valor};
}

void quitarValores()
{
    e().registro.clear();
}

const std::vector<LlamadaDwm> &llamadasDwm()
{
    return e().dwm;
}

Consola &consola()
{
    return e().consola;
}

int comInicializado()
{
    return e().com;
}

void fallarCreacionDeVentanas(bool fallar)
{
    e().fallarCreacion = fallar;
}

void quitarEnableNonClientDpiScaling(bool quitar)
{
    e().sinEscaladoNoCliente = quitar;
}

const std::vector<HWND> &ventanasConEscaladoNoCliente()
{
    return e().escaladoNoCliente;
}

EstadoVentana estado(HWND ventana)
{
    const Ventana *v = buscar(ventana);
    // Gives a copy without the private members. A window that is gone or unknown gives the default
    // state, so its fields say nothing about the last one it had.
    return v ? static_cast<EstadoVentana>(*v) : EstadoVentana{};
}

bool claseRegistrada(const std::u16string &nombreClase)
{
    return e().clases.count(nombreClase) > 0;
}

std::uintptr_t iconoDeClase(const std::u16string &nombreClase)
{
    auto it = e().clases.find(nombreClase);
    // A class without an icon and a name that is not registered both give 0.
    return it == e().clases.end() ? 0 : reinterpret_cast<std::uintptr_t>(it->second.datos.hIcon);
}

HWND foco()
{
    return e().foco;
}

std::size_t mensajesPendientes()
{
    // A pending quit request is not counted, as it is not in the queue.
    return e().cola.size();
}

int llamadasAGetMessage()
{
    return e().llamadasGetMessage;
}

// Not const, so that the fake engine's steps can go into the same log and their order against the
// Win32 calls can be checked.
std::vector<std::string> &bitacora()
{
    return e().bitacora;
}

void alMostrar(std::function<void(HWND, bool)> observador)
{
    e().alMostrar = std::move(observador);
}

bool despacharPendientes()
{
    while (!e().cola.empty()) {
        // Copied and removed before it is handled, because the handler may post more messages or
        // take some itself. What it posts is handled in this same loop.
        const MSG m = e().cola.front();
        e().cola.pop_front();
        DispatchMessageW(&m);
    }
    // False means that PostQuitMessage was called. The request stays pending, so GetMessageW can
    // still deliver it.
    return !e().salir;
}

} // namespace suplente
