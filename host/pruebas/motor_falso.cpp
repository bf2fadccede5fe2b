#include "motor_falso.h"

#include "tovaral_engine.h"

#include <deque>
#include <utility>

struct TovaralProject
{
    std::u16string assets;
    std::vector<std::string> argumentos;
};

// Carries nothing: the calls tell plug-ins apart by name, so one registrar inside the engine
// serves them all.
struct TovaralPluginRegistrar
{
};

struct TovaralEngine
{
    TovaralFrameCallback alCuadro = nullptr;
    void *datos = nullptr;
    TovaralPluginRegistrar registrador;
};

struct TovaralView
{
    TovaralNativeWindow nativa{};
    // Set through the window interface's show function and read when a redraw is forced.
    bool visible = false;
};

struct TovaralViewController
{
    TovaralEngine motor;
    TovaralView vista;
};

namespace {

struct Estado
{
    motor_falso::Ajustes ajustes;
    motor_falso::Registro registro;
    std::deque<std::function<void()>> tareas;
};

// Built at first use and never moved, so references taken from ajustes() and registro() still hold
// after a reset, which assigns over the same object.
Estado &e()
{
    static Estado estado;
    return estado;
}

// Logged as, for example, "vista place 0,0 1280x720".
void colocar(void *, int x, int y, int ancho, int alto)
{
    suplente::bitacora().push_back("vista place " + std::to_string(x) + "," + std::to_string(y) +
                                   " " + std::to_string(ancho) + "x" + std::to_string(alto));
}

// Any state other than 0 counts as visible. Only a change is logged: 1, 1, 2 leaves "vista show 1"
// and "vista show 2", and hiding at the very start leaves nothing because the record begins at 0.
void mostrar(void *contexto, int estado)
{
    static_cast<TovaralView *>(contexto)->visible = estado != 0;
    if (e().registro.estadoVista != estado)
        suplente::bitacora().push_back("vista show " + std::to_string(estado));
    e().registro.estadoVista = estado;
}

void enfocar(void *)
{
    suplente::bitacora().push_back("vista focus");
}

} // namespace

namespace motor_falso {

Ajustes &ajustes()
{
    return e().ajustes;
}

const Registro &registro()
{
    return e().registro;
}

void reiniciar()
{
    e() = Estado();
}

void publicar(std::function<void()> tarea)
{
    e().tareas.push_back(std::move(tarea));
}

} // namespace motor_falso

// The assets path must not be null, as it goes straight into a string.
TovaralProjectRef tovaral_project_create(const TovaralChar16 *assets, const TovaralChar16 *,
                                         const TovaralChar16 *)
{
    return new TovaralProject{assets, {}};
}

void tovaral_project_set_entrypoint_arguments(TovaralProjectRef project, int count,
                                              const char *const *arguments)
{
    project->argumentos.assign(arguments, arguments + count);
}

void tovaral_project_destroy(TovaralProjectRef project)
{
    delete project;
}

TovaralViewControllerRef tovaral_view_controller_create(int width, int height,
                                                        TovaralProjectRef project)
{
    // The request is recorded before a refusal, so a test can read the size and arguments even
    // when it gets no controller; the created count leaves refusals out.
    auto &r = e().registro;
    r.ancho = width;
    r.alto = height;
    r.argumentos = project->argumentos;
    r.assets = project->assets;
    if (e().ajustes.sinControlador)
        return nullptr;
    ++r.creados;
    auto *controlador = new TovaralViewController;
    // The view's own address is the context that the show function casts back. It stays right
    // because the controller is allocated once and never copied.
    controlador->vista.nativa =
        TovaralNativeWindow{&controlador->vista, colocar, mostrar, enfocar, nullptr, nullptr};
    return controlador;
}

void tovaral_view_controller_destroy(TovaralViewControllerRef controller)
{
    ++e().registro.destruidos;
    suplente::bitacora().push_back("controlador destruido");
    delete controller;
}

TovaralEngineRef tovaral_view_controller_get_engine(TovaralViewControllerRef controller)
{
    return controller ? &controller->motor : nullptr;
}

TovaralViewRef tovaral_view_controller_get_view(TovaralViewControllerRef controller)
{
    return controller && !e().ajustes.sinVista ? &controller->vista : nullptr;
}

// Notes whether the view was visible at this moment. The record starts as true, so a false there
// proves that a redraw was asked for while the view was hidden.
void tovaral_view_controller_force_redraw(TovaralViewControllerRef controller)
{
    e().registro.visibleAlRedibujar = controller->vista.visible;
    if (!e().ajustes.cuadroAlRedibujar)
        return;
    TovaralEngine *motor = &controller->motor;
    // The callback is looked up when the task runs, so one set after the redraw is still called.
    // Emptying the slot first lets it set another.
    motor_falso::publicar([motor] {
        if (const TovaralFrameCallback llamada = std::exchange(motor->alCuadro, nullptr))
            llamada(motor->datos);
    });
}

// Records each message, claimed or not; the result is written only for the one named in the
// settings.
int tovaral_view_controller_handle_top_level_message(TovaralViewControllerRef, void *,
                                                     uint32_t message, uintptr_t, intptr_t,
                                                     intptr_t *result)
{
    e().registro.mensajes.push_back(message);
    if (message != e().ajustes.reclamar)
        return 0;
    *result = 7;
    return 1;
}

void *tovaral_view_get_native_window(TovaralViewRef view)
{
    return &view->nativa;
}

// A monitor handle must be the address of a TovaralScreen here, since the DPI is read straight
// from it.
unsigned int tovaral_engine_get_dpi_for_monitor(void *monitor)
{
    return static_cast<const TovaralScreen *>(monitor)->dpi;
}

void tovaral_engine_reload_system_fonts(TovaralEngineRef)
{
    ++e().registro.recargasDeFuentes;
}

void tovaral_engine_set_next_frame_callback(TovaralEngineRef engine, TovaralFrameCallback callback,
                                            void *user_data)
{
    engine->alCuadro = callback;
    engine->datos = user_data;
}

void tovaral_engine_resync_output_streams(void)
{
    ++e().registro.resincronizaciones;
}

TovaralPluginRegistrarRef tovaral_engine_get_plugin_registrar(TovaralEngineRef engine,
                                                              const char *name)
{
    suplente::bitacora().push_back(std::string("registrador ") + name);
    return &engine->registrador;
}

void tovaral_plugin_registrar_record(TovaralPluginRegistrarRef, const char *name)
{
    suplente::bitacora().push_back(std::string("plugin ") + name);
}

// Empties the queue, including tasks added while it runs, and answers 1 if there was work or 0 if
// there was none.
int tovaral_process_events(void)
{
    if (e().tareas.empty())
        return 0;
    while (!e().tareas.empty()) {
        // Taken out of the queue before the call, so a task may post more work, reset the state or
        // process events again without being run twice.
        auto tarea = std::move(e().tareas.front());
        e().tareas.pop_front();
        tarea();
    }
    return 1;
}

// Writes no more than capacity entries but returns the full number: five screens with room for
// four fill four and give 5.
int tovaral_engine_get_screens(TovaralScreen *screens, int capacity)
{
    ++e().registro.consultasDePantallas;
    const auto &pantallas = e().ajustes.pantallas;
    for (std::size_t i = 0; i < pantallas.size() && i < static_cast<std::size_t>(capacity); ++i)
        screens[i] = pantallas[i];
    return static_cast<int>(pantallas.size());
}
