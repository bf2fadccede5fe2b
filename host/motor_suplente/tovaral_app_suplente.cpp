// tovaral_app.dll for the wine tests: no Qt build exists for Windows here, so this engine answers
// the host with a plain child window and writes every call to the trace (TVX_TRACE). It is
// scripted by the environment so that each run ends by itself:
//   TVX_STUB_DPI=n        the monitor's DPI (96 when unset)
//   TVX_STUB_NO_VIEW=1    the controller comes without a view
//   TVX_STUB_HANDLE=msg   the engine claims that message, answering 7
//   TVX_STUB_SCRIPT=...   steps run one per timer tick after the forced redraw, ';' between them:
//                         frame, send:WM_X, post:WM_X, reg:Name=dword
#include "tovaral_engine.h"

#include "../pruebas/traza_archivo.h"

#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

struct TovaralProject
{
    // Copied from the caller's buffer, like the arguments, so the project does not depend on the
    // host's strings staying alive.
    std::wstring assets;
    std::vector<std::string> argumentos;
};

struct TovaralPluginRegistrar
{
    std::string nombre;
};

// Lives inside the controller, so the engine pointer the host gets is valid until that controller
// is destroyed.
struct TovaralEngine
{
    // Serves one frame: it is emptied just before the call, and the host has to set it again for
    // another.
    TovaralFrameCallback alCuadro = nullptr;
    void *datos = nullptr;
    // Held by pointer: the vector may move its elements as it grows, while the registrar addresses
    // already handed out stay valid.
    std::vector<std::unique_ptr<TovaralPluginRegistrar>> registradores;
};

struct TovaralView
{
    HWND ventana = nullptr;
};

// Owns everything one run needs. The engine and view references given to the host are addresses of
// the members below, so nobody deletes them on their own.
struct TovaralViewController
{
    TovaralEngine motor;
    TovaralView vista;
    std::vector<std::string> pasos;
    std::size_t siguiente = 0;
};

namespace {

constexpr const wchar_t *kClaseVista = L"TVX_VISTA_SUPLENTE";
constexpr UINT_PTR kTemporizador = 1;
// The window procedure gets no controller pointer and finds it here. It stays null when there is
// no view and becomes null again on destruction; only the latest controller with a view is driven
// by the timer.
TovaralViewController *activo = nullptr;

// A variable that is unset and one that is empty both come back as an empty string.
std::string Entorno(const char *nombre)
{
    const char *valor = std::getenv(nombre);
    return valor ? valor : "";
}

// Both directions use this table: the script turns names into numbers, and the trace turns numbers
// into names. A message must be listed here to be sent by name, traced or claimed.
const std::map<std::string, UINT> &Mensajes()
{
    static const std::map<std::string, UINT> mensajes{
        {"WM_SIZE", WM_SIZE},
        {"WM_ACTIVATE", WM_ACTIVATE},
        {"WM_CLOSE", WM_CLOSE},
        {"WM_DESTROY", WM_DESTROY},
        {"WM_FONTCHANGE", WM_FONTCHANGE},
        {"WM_DPICHANGED", WM_DPICHANGED},
        {"WM_DWMCOLORIZATIONCOLORCHANGED", WM_DWMCOLORIZATIONCOLORCHANGED},
    };
    return mensajes;
}

// Searches the table by value; an empty result tells the caller that the message is not one of
// those traced.
std::string NombreDe(UINT mensaje)
{
    for (const auto &[nombre, valor] : Mensajes())
        if (valor == mensaje)
            return nombre;
    return {};
}

std::string Rect(const RECT &r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "]";
}

// Climbs from the view to the top-level window that holds it at this moment, so the answer follows
// the view when it is given a new parent.
HWND Raiz(const TovaralViewController &c)
{
    return c.vista.ventana ? GetAncestor(c.vista.ventana, GA_ROOT) : nullptr;
}

// Returns a piece of JSON that starts with a comma, to be put after the first member of an open
// object. The rectangles begin at zero, so a call that fails shows as [0,0,0,0]. "ventana" is in
// screen coordinates; the other two start at their own 0,0.
std::string Estado(const TovaralViewController &c)
{
    const HWND raiz = Raiz(c);
    RECT ventana{};
    RECT cliente{};
    RECT vista{};
    GetWindowRect(raiz, &ventana);
    GetClientRect(raiz, &cliente);
    GetClientRect(c.vista.ventana, &vista);
    return ",\"visible\":" + std::string(IsWindowVisible(raiz) ? "true" : "false") +
           ",\"ventana\":" + Rect(ventana) + ",\"cliente\":" + Rect(cliente) +
           ",\"vista\":" + Rect(vista);
}

// Each tick takes one step, and the tick after the last one stops the timer. With
// "frame;post:WM_CLOSE", tick one draws the frame, tick two posts the message and, if the view
// still exists, tick three kills the timer.
void PasoSiguiente(TovaralViewController &c)
{
    if (c.siguiente >= c.pasos.size()) {
        KillTimer(c.vista.ventana, kTemporizador);
        return;
    }
    // Copied, and the index moved on, before the step runs: a message sent below runs the host's
    // code at once, which may destroy the controller, and the trace line after it still needs the
    // text.
    const std::string paso = c.pasos[c.siguiente++];
    const HWND raiz = Raiz(c);
    if (paso == "frame") {
        // The slot is cleared before the call, so a callback that asks for a further frame from
        // within does not have its request wiped.
        if (const TovaralFrameCallback llamada = std::exchange(c.motor.alCuadro, nullptr))
            llamada(c.motor.datos);
        // Taken after the callback, so "visible" tells whether the window is showing once the
        // first frame has been handled.
        EscribirTraza("{\"ev\":\"cuadro\"" + Estado(c) + "}");
    } else if (paso.rfind("send:", 0) == 0 || paso.rfind("post:", 0) == 0) {
        // Both prefixes are five characters long: "send:WM_CLOSE" leaves "WM_CLOSE". A name that
        // is not in the table becomes message 0, WM_NULL.
        const auto it = Mensajes().find(paso.substr(5));
        const UINT mensaje = it == Mensajes().end() ? 0 : it->second;
        if (paso[0] == 's') {
            // Sending waits for the window procedure and yields its result; posting only queues
            // the message for the loop, so that branch has no result to trace.
            const LRESULT resultado = SendMessageW(raiz, mensaje, 0, 0);
            EscribirTraza("{\"ev\":\"enviado\",\"msg\":" + Json(paso.substr(5)) +
                          ",\"resultado\":" + std::to_string(resultado) + "}");
        } else {
            PostMessageW(raiz, mensaje, 0, 0);
            EscribirTraza("{\"ev\":\"publicado\",\"msg\":" + Json(paso.substr(5)) + "}");
        }
    } else if (paso.rfind("reg:", 0) == 0) {
        // For "reg:X=1" the sign is at position 5, so the name is the one character from position
        // 4 and the value is 1. Values are decimal, and std::stoul throws when no number is there.
        const auto igual = paso.find('=');
        const std::string nombre = paso.substr(4, igual - 4);
        const DWORD valor = static_cast<DWORD>(std::stoul(paso.substr(igual + 1)));
        // Widened character by character, which is right for ASCII names only.
        const std::wstring nombreAncho(nombre.begin(), nombre.end());
        const LSTATUS rc = RegSetKeyValueW(
            HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            nombreAncho.c_str(), REG_DWORD, &valor, sizeof(valor));
        EscribirTraza("{\"ev\":\"registro\",\"nombre\":" + Json(nombre) + ",\"valor\":" +
                      std::to_string(valor) + ",\"rc\":" + std::to_string(rc) + "}");
    }
}

// Runs on the thread that owns the view, so the script's steps take turns with the host's messages
// in the same loop.
LRESULT CALLBACK ProcedimientoVista(HWND ventana, UINT mensaje, WPARAM w, LPARAM l)
{
    switch (mensaje) {
    case WM_TIMER:
        if (activo && w == kTemporizador)
            PasoSiguiente(*activo);
        return 0;
    case WM_SIZE:
        EscribirTraza("{\"ev\":\"vista_tam\",\"ancho\":" + std::to_string(LOWORD(l)) +
                      ",\"alto\":" + std::to_string(HIWORD(l)) + "}");
        return 0;
    case WM_SETFOCUS:
        EscribirTraza("{\"ev\":\"foco\"}");
        return 0;
    default:
        return DefWindowProcW(ventana, mensaje, w, l);
    }
}

// Splits the script at ';' and drops empty pieces: "frame;;post:WM_CLOSE" gives two steps. Without
// a script there is still one step, "frame", so the host's frame callback gets its turn.
std::vector<std::string> Pasos()
{
    std::vector<std::string> pasos;
    std::stringstream guion(Entorno("TVX_STUB_SCRIPT").empty() ? std::string("frame")
                                                               : Entorno("TVX_STUB_SCRIPT"));
    for (std::string paso; std::getline(guion, paso, ';');)
        if (!paso.empty())
            pasos.push_back(paso);
    return pasos;
}

} // namespace

// The last two paths are ignored, and a null assets path is kept as an empty one.
TovaralProjectRef tovaral_project_create(const TovaralChar16 *assets_path, const TovaralChar16 *,
                                         const TovaralChar16 *)
{
    return new TovaralProject{assets_path ? assets_path : L"", {}};
}

// Replaces any earlier list; count must match the number of strings in the array.
void tovaral_project_set_entrypoint_arguments(TovaralProjectRef project, int count,
                                              const char *const *arguments)
{
    project->argumentos.assign(arguments, arguments + count);
}

void tovaral_project_destroy(TovaralProjectRef project)
{
    delete project;
}

// Reads the project while creating and keeps no pointer to it. The trace line is written before
// the view is considered, so a run without a view records it as well.
TovaralViewControllerRef tovaral_view_controller_create(int width, int height,
                                                        TovaralProjectRef project)
{
    std::string argumentos = "[";
    // The comma goes before each argument but the first, so two arguments give ["a","b" and the
    // closing bracket is added with the line below.
    for (std::size_t i = 0; i < project->argumentos.size(); ++i)
        argumentos += (i ? "," : "") + Json(project->argumentos[i]);
    EscribirTraza("{\"ev\":\"crear\",\"ancho\":" + std::to_string(width) +
                  ",\"alto\":" + std::to_string(height) + ",\"argumentos\":" + argumentos +
                  "],\"assets\":" + Json(Utf8DeAncho(project->assets.c_str())) + "}");
    auto *controlador = new TovaralViewController;
    controlador->pasos = Pasos();
    // The controller is real and must still be destroyed; only its window is missing, which makes
    // get_view answer null.
    if (Entorno("TVX_STUB_NO_VIEW") == "1")
        return controlador;

    // The class belongs to this DLL, where its window procedure lives, so the name here has to
    // match the file the library is built as.
    const HINSTANCE instancia = GetModuleHandleW(L"tovaral_app.dll");
    WNDCLASSW clase{};
    clase.lpfnWndProc = ProcedimientoVista;
    clase.hInstance = instancia;
    clase.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    clase.lpszClassName = kClaseVista;
    RegisterClassW(&clase);
    // A child window needs a parent at birth. The message-only parent keeps it off the screen
    // until it is moved under a visible window.
    controlador->vista.ventana =
        CreateWindowExW(0, kClaseVista, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                        HWND_MESSAGE, nullptr, instancia, nullptr);
    activo = controlador;
    return controlador;
}

// Forgets the controller before its window goes, so no timer tick can reach it during or after the
// deletion. The window may be gone already, since Windows destroys children together with their
// parent; hence the IsWindow test.
void tovaral_view_controller_destroy(TovaralViewControllerRef controller)
{
    EscribirTraza("{\"ev\":\"destruir\"}");
    if (activo == controller)
        activo = nullptr;
    if (controller->vista.ventana && IsWindow(controller->vista.ventana))
        DestroyWindow(controller->vista.ventana);
    delete controller;
}

TovaralEngineRef tovaral_view_controller_get_engine(TovaralViewControllerRef controller)
{
    return controller ? &controller->motor : nullptr;
}

TovaralViewRef tovaral_view_controller_get_view(TovaralViewControllerRef controller)
{
    return controller && controller->vista.ventana ? &controller->vista : nullptr;
}

// Writes the state before any frame has been drawn, then starts the script: the first step comes
// about 50 ms later, from the message loop and not from within this call.
void tovaral_view_controller_force_redraw(TovaralViewControllerRef controller)
{
    EscribirTraza("{\"ev\":\"redibujar\"" + Estado(*controller) + "}");
    SetTimer(controller->vista.ventana, kTemporizador, 50, nullptr);
}

// Traces the listed messages and claims at most the one named in TVX_STUB_HANDLE. The result is
// written only when 1 is returned; on 0 it keeps the caller's value and the host goes on with the
// message.
int tovaral_view_controller_handle_top_level_message(TovaralViewControllerRef, void *,
                                                     uint32_t message, uintptr_t, intptr_t,
                                                     intptr_t *result)
{
    const std::string nombre = NombreDe(message);
    if (nombre.empty())
        return 0;
    EscribirTraza("{\"ev\":\"mensaje\",\"msg\":" + Json(nombre) + "}");
    if (Entorno("TVX_STUB_HANDLE") != nombre)
        return 0;
    EscribirTraza("{\"ev\":\"reclamado\",\"msg\":" + Json(nombre) + "}");
    *result = 7;
    return 1;
}

void *tovaral_view_get_native_window(TovaralViewRef view)
{
    return view->ventana;
}

// The monitor is not looked at: each one gets the same answer, 96 or the number in TVX_STUB_DPI,
// so 144 there stands for a scale of 150 %.
unsigned int tovaral_engine_get_dpi_for_monitor(void *)
{
    const std::string dpi = Entorno("TVX_STUB_DPI");
    const unsigned int valor = dpi.empty() ? 96u : static_cast<unsigned int>(std::stoul(dpi));
    EscribirTraza("{\"ev\":\"dpi\",\"valor\":" + std::to_string(valor) + "}");
    return valor;
}

void tovaral_engine_reload_system_fonts(TovaralEngineRef)
{
    EscribirTraza("{\"ev\":\"fuentes\"}");
}

// There is one slot, so a second call before the frame replaces the first callback and its data.
void tovaral_engine_set_next_frame_callback(TovaralEngineRef engine, TovaralFrameCallback callback,
                                            void *user_data)
{
    engine->alCuadro = callback;
    engine->datos = user_data;
}

void tovaral_engine_resync_output_streams(void)
{
    EscribirTraza("{\"ev\":\"resincronizar\"}");
}

// Every call adds a registrar, even for a name seen before. The engine owns it, and the pointer
// ends with the controller.
TovaralPluginRegistrarRef tovaral_engine_get_plugin_registrar(TovaralEngineRef engine,
                                                              const char *plugin_name)
{
    EscribirTraza("{\"ev\":\"registrador\",\"nombre\":" + Json(plugin_name) + "}");
    engine->registradores.push_back(
        std::make_unique<TovaralPluginRegistrar>(TovaralPluginRegistrar{plugin_name}));
    return engine->registradores.back().get();
}

// The name comes from the plug-in itself, so this line after "registrador" shows that its library
// was really loaded and called.
void tovaral_plugin_registrar_record(TovaralPluginRegistrarRef, const char *plugin_name)
{
    EscribirTraza("{\"ev\":\"plugin\",\"nombre\":" + Json(plugin_name) + "}");
}
