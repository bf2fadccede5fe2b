/*
 * Ties the engine's view controller to the life of a native window. Opening builds the controller
 * from the stored project, attaches its view as content and forces a redraw; the next-frame
 * callback then reveals the window. While a controller exists, it sees each message before the
 * base class does.
 */
#include "host_window.h"

#include "native_plugins.h"

HostWindow::HostWindow(const EngineProject &project) : project_(project) {}

HostWindow::~HostWindow()
{
    if (view_controller_) {
        tovaral_view_controller_destroy(view_controller_);
        view_controller_ = nullptr;
    }
}

bool HostWindow::OnOpened()
{
    if (!Win32Window::OnOpened())
        return false;

    const RECT marco = ContentRect();
    TovaralProjectRef proyecto = project_.CrearParaMotor();
    TovaralViewControllerRef nuevo = tovaral_view_controller_create(
        marco.right - marco.left, marco.bottom - marco.top, proyecto);
    tovaral_project_destroy(proyecto);
    // When the window opens again, the earlier controller goes only after its replacement has been
    // created.
    if (view_controller_)
        tovaral_view_controller_destroy(view_controller_);
    view_controller_ = nuevo;

    TovaralEngineRef motor = tovaral_view_controller_get_engine(view_controller_);
    TovaralViewRef vista = tovaral_view_controller_get_view(view_controller_);
    if (!view_controller_ || !motor || !vista)
        return false;
    RegisterNativePlugins(motor);
    AttachContent(VentanaDeVista(tovaral_view_get_native_window(vista)));
    // Set before the redraw is forced, so that frame finds the callback in place.
    tovaral_engine_set_next_frame_callback(motor, &HostWindow::AlPrimerCuadro, this);
    tovaral_view_controller_force_redraw(view_controller_);
    return true;
}

void HostWindow::AlPrimerCuadro(void *ventana)
{
    static_cast<HostWindow *>(ventana)->Reveal();
}

void HostWindow::OnClosed()
{
    if (view_controller_) {
        tovaral_view_controller_destroy(view_controller_);
        // Null keeps the destructor from destroying the controller twice and HandleMessage from
        // using it.
        view_controller_ = nullptr;
    }
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (view_controller_) {
        intptr_t resultado = 0;
        if (tovaral_view_controller_handle_top_level_message(view_controller_, window, message,
                                                             wparam, lparam, &resultado))
            return resultado;
    }
    // Reached only when the engine did not claim the message; the base class still receives it
    // afterwards.
    if (message == WM_FONTCHANGE && view_controller_)
        tovaral_engine_reload_system_fonts(tovaral_view_controller_get_engine(view_controller_));
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}
