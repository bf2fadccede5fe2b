/* The only interface between the desktop host and the app. Plain C with opaque handles, so the host
   needs neither Qt nor C++ types from the app, and a stand-in engine can take the app's place. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(TOVARAL_APP_BUILD)
#define TOVARAL_ENGINE_API __declspec(dllexport)
#else
#define TOVARAL_ENGINE_API __declspec(dllimport)
#endif
#else
#define TOVARAL_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* UTF-16 text, as the host's platform gives it. */
#if defined(_WIN32)
typedef wchar_t TovaralChar16;
#elif defined(__cplusplus)
typedef char16_t TovaralChar16;
#else
typedef uint_least16_t TovaralChar16;
#endif

typedef struct TovaralProject *TovaralProjectRef;
typedef struct TovaralEngine *TovaralEngineRef;
typedef struct TovaralView *TovaralViewRef;
typedef struct TovaralViewController *TovaralViewControllerRef;
typedef struct TovaralPluginRegistrar *TovaralPluginRegistrarRef;

typedef void (*TovaralFrameCallback)(void *user_data);

#if !defined(_WIN32)
/* Off Windows the view has no system window: it hands out this interface, which the host's window
   layer drives. Coordinates are on the screen, in the screen's own pixels (those of
   TovaralScreen). `show` takes 0 (hidden), 1 (shown) or 2 (shown maximised, over the work area). */
typedef struct TovaralNativeWindow
{
    void *context;
    void (*place)(void *context, int x, int y, int width, int height);
    void (*show)(void *context, int state);
    void (*focus)(void *context);
    /* Set by the host: called when the person closes the view itself. */
    void (*on_close)(void *host_context);
    void *host_context;
} TovaralNativeWindow;

/* A screen as the platform reports it, in its own pixels: the whole screen, its work area (less
   the panels and docks) and its scale as a DPI (96 at 100 %). */
typedef struct TovaralScreen
{
    int left, top, right, bottom;
    int work_left, work_top, work_right, work_bottom;
    unsigned int dpi;
} TovaralScreen;
#endif

/* The description of the app the engine starts with. Paths are copied. */
TOVARAL_ENGINE_API TovaralProjectRef tovaral_project_create(const TovaralChar16 *assets_path,
                                                            const TovaralChar16 *icu_data_path,
                                                            const TovaralChar16 *aot_library_path);
/* The app's entry-point arguments, UTF-8, copied. */
TOVARAL_ENGINE_API void tovaral_project_set_entrypoint_arguments(TovaralProjectRef project,
                                                                 int count,
                                                                 const char *const *arguments);
TOVARAL_ENGINE_API void tovaral_project_destroy(TovaralProjectRef project);

/* Starts the engine with the project and makes its view, hidden, of the given size in pixels.
   NULL when the engine cannot start. */
TOVARAL_ENGINE_API TovaralViewControllerRef
tovaral_view_controller_create(int width, int height, TovaralProjectRef project);
/* Ends the engine and releases the view. */
TOVARAL_ENGINE_API void tovaral_view_controller_destroy(TovaralViewControllerRef controller);
TOVARAL_ENGINE_API TovaralEngineRef
tovaral_view_controller_get_engine(TovaralViewControllerRef controller);
TOVARAL_ENGINE_API TovaralViewRef
tovaral_view_controller_get_view(TovaralViewControllerRef controller);
/* Draws a frame even while the view is hidden. */
TOVARAL_ENGINE_API void tovaral_view_controller_force_redraw(TovaralViewControllerRef controller);
/* Offers a message of the top-level window to the engine first. Nonzero when the engine handled
   it; then *result holds the answer. */
TOVARAL_ENGINE_API int
tovaral_view_controller_handle_top_level_message(TovaralViewControllerRef controller, void *window,
                                                 uint32_t message, uintptr_t wparam,
                                                 intptr_t lparam, intptr_t *result);

/* On Windows the view's HWND; elsewhere a TovaralNativeWindow. */
TOVARAL_ENGINE_API void *tovaral_view_get_native_window(TovaralViewRef view);

/* DPI of a monitor: an HMONITOR on Windows, elsewhere a TovaralScreen the engine reported. */
TOVARAL_ENGINE_API unsigned int tovaral_engine_get_dpi_for_monitor(void *monitor);
TOVARAL_ENGINE_API void tovaral_engine_reload_system_fonts(TovaralEngineRef engine);
/* The callback runs once, on the GUI thread, after the next frame is drawn. */
TOVARAL_ENGINE_API void tovaral_engine_set_next_frame_callback(TovaralEngineRef engine,
                                                               TovaralFrameCallback callback,
                                                               void *user_data);
/* After the host reopened the standard streams on a console. */
TOVARAL_ENGINE_API void tovaral_engine_resync_output_streams(void);
TOVARAL_ENGINE_API TovaralPluginRegistrarRef
tovaral_engine_get_plugin_registrar(TovaralEngineRef engine, const char *plugin_name);
/* A native plug-in tells the engine it has registered through this registrar. */
TOVARAL_ENGINE_API void tovaral_plugin_registrar_record(TovaralPluginRegistrarRef registrar,
                                                        const char *plugin_name);

#if !defined(_WIN32)
/* Off Windows the host's message queue has no system behind it: when it runs empty the host lets
   the engine wait for and run its own events. 0 when no engine is running. */
TOVARAL_ENGINE_API int tovaral_process_events(void);
/* Off Windows the host has no system to ask for the screens: the engine reports its platform's,
   the primary first, also before any view exists. Writes up to `capacity` of them and answers
   how many there are (0 when the platform reports none). */
TOVARAL_ENGINE_API int tovaral_engine_get_screens(TovaralScreen *screens, int capacity);
#endif

#ifdef __cplusplus
}
#endif
