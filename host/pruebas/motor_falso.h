// An engine for the host's tests off Windows: it records what the host asks of it and runs its
// "events" (the frame callback above all) when the host's queue runs empty.
#pragma once

#include "plataforma.h"

#include <functional>
#include <string>
#include <vector>

namespace motor_falso {

struct Ajustes
{
    bool sinControlador = false; // create gives NULL
    bool sinVista = false;       // a controller without a view
    UINT reclamar = 0;           // a message the engine handles itself, answering 7
    bool cuadroAlRedibujar = true;
    std::vector<TovaralScreen> pantallas; // what the platform reports
};

struct Registro
{
    int creados = 0;
    int destruidos = 0;
    int ancho = 0;
    int alto = 0;
    std::vector<std::string> argumentos;
    std::u16string assets;
    std::vector<UINT> mensajes;
    int recargasDeFuentes = 0;
    bool visibleAlRedibujar = true;
    int resincronizaciones = 0;
    int consultasDePantallas = 0;
    int estadoVista = 0; // the last state the host showed the view in (0, 1 or 2: maximised)
};

Ajustes &ajustes();
const Registro &registro();
void reiniciar();
// Posts work for the engine's next turn, as its own threads would.
void publicar(std::function<void()> tarea);

} // namespace motor_falso
