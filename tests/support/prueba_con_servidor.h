// A fresh fake server and an isolated environment that points the client at it, for a test class
// whose every function talks to the server: abrir() from init(), cerrar() from cleanup().
#pragma once

#include "entorno_pruebas.h"
#include "servidor_falso.h"

#include <memory>

namespace tvx::test {

class PruebaConServidor
{
public:
    bool abrir()
    {
        _servidor = std::make_unique<ServidorFalso>();
        if (!_servidor->iniciar())
            return false;
        _entorno = std::make_unique<EntornoAislado>(_servidor->url());
        return true;
    }
    void cerrar()
    {
        _entorno.reset();
        _servidor.reset();
    }
    ServidorFalso *operator->() const { return _servidor.get(); }

private:
    std::unique_ptr<ServidorFalso> _servidor;
    std::unique_ptr<EntornoAislado> _entorno;
};

} // namespace tvx::test
