/* The registration entry points of the host's native plug-ins, one library each. */
#pragma once

#include "tovaral_engine.h"

#if defined(_WIN32)
#if defined(TOVARAL_PLUGIN_BUILD)
/* A plug-in's source defines TOVARAL_PLUGIN_BUILD before including this header and exports its
   function; the host leaves it undefined and imports them all. */
#define TOVARAL_PLUGIN_API __declspec(dllexport)
#else
#define TOVARAL_PLUGIN_API __declspec(dllimport)
#endif
#else
/* Keeps the entry points visible even when the library is built with hidden symbols. */
#define TOVARAL_PLUGIN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

TOVARAL_PLUGIN_API void tovaral_audio_register_with_registrar(TovaralPluginRegistrarRef registrar);
TOVARAL_PLUGIN_API void
tovaral_impresion_register_with_registrar(TovaralPluginRegistrarRef registrar);
TOVARAL_PLUGIN_API void
tovaral_compartir_register_with_registrar(TovaralPluginRegistrarRef registrar);
TOVARAL_PLUGIN_API void
tovaral_enlaces_register_with_registrar(TovaralPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
