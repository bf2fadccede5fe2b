// Registers the native plug-ins the app reaches through the engine.
#pragma once

#include "tovaral_engine.h"

void RegisterNativePlugins(TovaralEngineRef engine);
