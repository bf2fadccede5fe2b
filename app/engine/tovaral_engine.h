// The only interface between the desktop host and the app. Plain C so the host needs no Qt.
#pragma once

#if defined(_WIN32)
#  if defined(TOVARAL_APP_BUILD)
#    define TOVARAL_ENGINE_API __declspec(dllexport)
#  else
#    define TOVARAL_ENGINE_API __declspec(dllimport)
#  endif
#else
#  define TOVARAL_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the UI engine with the app in a main window of the given logical size and runs it until
   the window closes. Returns the process exit code. */
TOVARAL_ENGINE_API int tovaral_engine_run(int argc, char **argv, const char *titulo, int ancho,
                                          int alto);

#ifdef __cplusplus
}
#endif
