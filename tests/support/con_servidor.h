// The fake server and the isolated environment that points the client at it, in one member:
//
//     ConServidor _servidor;
//     void init() { QVERIFY(_servidor.iniciar()); }
//     void cleanup() { _servidor.terminar(); }
//     ... _servidor->responder("GET", "/auth/me", ...); _servidor.entorno().secretos() ...
#pragma once

#include "entorno_pruebas.h"
#include "servidor_falso.h"

#include <memory>

namespace tvx::test {

class ConServidor
{
public:
    ~ConServidor() { terminar(); }

    // A new server on a free port and a fresh environment whose base address is the server's;
    // false when the server cannot listen.
    bool iniciar()
    {
        terminar();
        _servidor = std::make_unique<ServidorFalso>();
        if (!_servidor->iniciar())
            return false;
        _entorno = std::make_unique<EntornoAislado>(_servidor->url());
        return true;
    }

    // The environment goes first, so nothing it resets talks to a closed server.
    void terminar()
    {
        _entorno.reset();
        _servidor.reset();
    }

    ServidorFalso *operator->() const { return _servidor.get(); }
    ServidorFalso &servidor() const { return *_servidor; }
    EntornoAislado &entorno() const { return *_entorno; }

private:
    std::unique_ptr<ServidorFalso> _servidor;
    std::unique_ptr<EntornoAislado> _entorno;
};

} // namespace tvx::test
