/*
 * The scene is built in the order its parts depend on each other: the server listens, the
 * environment takes its address, and the sign-in is then saved into the stores just put in place.
 * A server that fails to start only causes a warning, and building goes on.
 */
#include "escena_demo.h"

#include "catalogo_prueba.h"
#include "entorno_pruebas.h"
#include "servidor_falso.h"
#include "sesion_de_prueba.h"

namespace tvx::test {

EscenaDemo::EscenaDemo(QObject *padre) : EscenaDemo(padre, Opciones{}) {}

EscenaDemo::EscenaDemo(QObject *padre, Opciones opciones)
    : QObject(padre), _opciones(std::move(opciones)), _servidor(std::make_unique<ServidorFalso>())
{
    if (!_servidor->iniciar())
        qWarning("escena: el servidor falso no pudo escuchar");
    _entorno = std::make_unique<EntornoAislado>(_servidor->url());
    if (_opciones.conSesion)
        guardarSesionDePrueba(sesionDePrueba(_opciones.idUsuario, _opciones.idEmpresa));
}

// The environment goes first, so nothing it resets talks to a closed server.
EscenaDemo::~EscenaDemo()
{
    _entorno.reset();
    _servidor.reset();
}

EscenaDemo &EscenaDemo::conMostrador()
{
    // With the default company the routes are "/productos/12", "/clientes/12" and
    // "/niveles_precio/12"; another idEmpresa changes all three.
    const QString &id = _opciones.idEmpresa;
    _servidor->responder("GET", QString(u"/productos/" + id),
                         Respuesta::json(catalogoTienda()));
    _servidor->responder("GET", QString(u"/clientes/" + id),
                         Respuesta::json(clientesTienda()));
    _servidor->responder("GET", QString(u"/niveles_precio/" + id),
                         Respuesta::json(nivelesTienda()));
    return *this;
}

} // namespace tvx::test
