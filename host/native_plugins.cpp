#include "native_plugins.h"

#include "plugins/plugin_nativo.h"

void RegisterNativePlugins(TovaralEngineRef engine)
{
    // In this order: the app relies on the first three; it never calls the URL launcher.
    tovaral_audio_register_with_registrar(
        tovaral_engine_get_plugin_registrar(engine, "tovaral_audio"));
    tovaral_impresion_register_with_registrar(
        tovaral_engine_get_plugin_registrar(engine, "tovaral_impresion"));
    tovaral_compartir_register_with_registrar(
        tovaral_engine_get_plugin_registrar(engine, "tovaral_compartir"));
    tovaral_enlaces_register_with_registrar(
        tovaral_engine_get_plugin_registrar(engine, "tovaral_enlaces"));
}
