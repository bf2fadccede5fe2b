/*
 * Derives the engine's three paths from one data folder and builds a new engine handle from them
 * and the entrypoint arguments on request.
 */
#include "engine_project.h"

EngineProject::EngineProject(const CadenaW &carpetaDatos)
    : assets_(carpetaDatos + kSeparadorRuta + TVX_W("recursos")),
      icu_(carpetaDatos + kSeparadorRuta + TVX_W("icudtl.dat")),
      aot_(carpetaDatos + kSeparadorRuta + TVX_W("app.so"))
{}

void EngineProject::SetEntrypointArguments(std::vector<std::string> argumentos)
{
    argumentos_ = std::move(argumentos);
}

TovaralProjectRef EngineProject::CrearParaMotor() const
{
    TovaralProjectRef proyecto =
        tovaral_project_create(assets_.c_str(), icu_.c_str(), aot_.c_str());
    if (!proyecto)
        return nullptr;
    // These pointers borrow the text held in argumentos_, and the array itself lasts only until
    // this function returns.
    std::vector<const char *> argumentos;
    for (const auto &a : argumentos_)
        argumentos.push_back(a.c_str());
    tovaral_project_set_entrypoint_arguments(proyecto, static_cast<int>(argumentos.size()),
                                             argumentos.data());
    return proyecto;
}
