// Sharing: the app keeps its own seam for it; the plug-in only makes itself known to the engine.
#define TOVARAL_PLUGIN_BUILD
#include "plugins/plugin_nativo.h"

void tovaral_compartir_register_with_registrar(TovaralPluginRegistrarRef registrar)
{
    tovaral_plugin_registrar_record(registrar, "tovaral_compartir");
}
