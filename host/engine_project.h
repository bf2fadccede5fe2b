// The description of the app the engine starts with, kept by value so each owner has its copy.
#pragma once

#include "plataforma.h"
#include "tovaral_engine.h"

#include <string>
#include <vector>

class EngineProject
{
public:
    // The engine's assets, locale data and compiled app lie under this folder.
    explicit EngineProject(const CadenaW &carpetaDatos);

    void SetEntrypointArguments(std::vector<std::string> argumentos);

    const CadenaW &AssetsPath() const { return assets_; }
    const CadenaW &IcuDataPath() const { return icu_; }
    const CadenaW &AotLibraryPath() const { return aot_; }
    const std::vector<std::string> &EntrypointArguments() const { return argumentos_; }

    // The engine's own handle of this description; the caller destroys it.
    TovaralProjectRef CrearParaMotor() const;

private:
    CadenaW assets_;
    CadenaW icu_;
    CadenaW aot_;
    std::vector<std::string> argumentos_;
};
