// What a test of the sign-in pages stands on: the fake server with the client pointed at it
// (`ConServidor`) and the whole app with its stores (`ConApp`), opened on demand as a user
// starts it.
//
//     EntornoAcceso _acceso;
//     void init() { QVERIFY(_acceso.iniciar()); }
//     void cleanup() { _acceso.terminar(); }
//     ... _acceso->responder(...); _acceso.abrirApp(); vista() ...
#pragma once

#include "con_app.h"
#include "con_servidor.h"

#include <QSize>

namespace tvx::test {

class EntornoAcceso
{
public:
    ~EntornoAcceso() { terminar(); }

    bool iniciar()
    {
        terminar();
        return _servidor.iniciar() && _app.iniciar();
    }

    // The app goes first: its pages may still hold requests and stores.
    void terminar()
    {
        _app.terminar();
        _servidor.terminar();
    }

    // A new app window, shown; it replaces the previous one.
    TovaralApp &abrirApp(QSize tamano = QSize(900, 700))
    {
        _app.cerrar();
        return _app.abrir(tamano);
    }
    TovaralApp *app() const { return _app.raiz(); }

    ServidorFalso *operator->() const { return _servidor.operator->(); }
    ServidorFalso &servidor() const { return _servidor.servidor(); }
    EntornoAislado &entorno() const { return _servidor.entorno(); }

private:
    ConServidor _servidor;
    ConApp _app;
};

// What the user sees: the root gate's current view, or the page pushed over it.
inline QWidget *vista()
{
    return ConApp::vista();
}

} // namespace tvx::test
