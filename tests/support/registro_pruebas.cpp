#include "registro_pruebas.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tvx::test {

namespace {

std::map<std::string, EjecutarPrueba> &pruebas()
{
    static std::map<std::string, EjecutarPrueba> tabla;
    return tabla;
}

std::string nombreDeArchivo(const char *archivo)
{
    std::string nombre(archivo);
    const auto barra = nombre.find_last_of("/\\");
    if (barra != std::string::npos)
        nombre.erase(0, barra + 1);
    const auto punto = nombre.rfind('.');
    if (punto != std::string::npos)
        nombre.erase(punto);
    return nombre;
}

} // namespace

bool registrarPrueba(const char *archivo, EjecutarPrueba ejecutar)
{
    const bool nueva = pruebas().emplace(nombreDeArchivo(archivo), ejecutar).second;
    if (!nueva) {
        std::fprintf(stderr, "Prueba registrada dos veces: %s\n", archivo);
        std::abort();
    }
    return nueva;
}

} // namespace tvx::test

int main(int argc, char *argv[])
{
    const auto &pruebas = tvx::test::pruebas();
    const auto prueba = argc > 1 ? pruebas.find(argv[1]) : pruebas.end();
    if (prueba == pruebas.end()) {
        std::fprintf(stderr, "Uso: %s <prueba> [opciones de QtTest]\nPruebas:\n", argv[0]);
        for (const auto &[nombre, ejecutar] : pruebas)
            std::fprintf(stderr, "  %s\n", nombre.c_str());
        return 2;
    }
    // Each test keeps the name it had as a program of its own: its settings, caches and
    // temporary folders are named after it, so two tests of one program can run side by side.
    QCoreApplication::setApplicationName(QString::fromStdString(prueba->first));
    std::vector<char *> argumentos{argv[0]};
    argumentos.insert(argumentos.end(), argv + 2, argv + argc);
    int cuenta = int(argumentos.size());
    argumentos.push_back(nullptr);
    return prueba->second(cuenta, argumentos.data());
}
