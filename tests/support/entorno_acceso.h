// What a test of the sign-in pages stands on: the fake server with the client pointed at it,
// isolated preferences and secrets, the key-value stores in a temporary folder, and the whole
// app (`TovaralApp`) opened on demand, as a user starts it.
//
//     EntornoAcceso _acceso;
//     void init() { QVERIFY(_acceso.iniciar()); }
//     void cleanup() { _acceso.terminar(); }
//     ... _acceso->responder(...); _acceso.abrirApp(); vista() ...
#pragma once

#include "core/navigation/navegador.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/fechas.h"
#include "main/auth_gate.h"
#include "main/tovaral_app.h"

#include "con_servidor.h"

#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace tvx::test {

class EntornoAcceso
{
public:
    ~EntornoAcceso() { terminar(); }

    bool iniciar()
    {
        terminar();
        if (!_servidor.iniciar())
            return false;
        _cajas = std::make_unique<QTemporaryDir>();
        if (!_cajas->isValid())
            return false;
        CajaClaveValor::establecerCarpetaParaPruebas(_cajas->path());
        CatalogoCacheService::inicializar();
        ColaVentasService::inicializar();
        _iniciado = true;
        return true;
    }

    // The app goes first: its pages may still hold requests and stores.
    void terminar()
    {
        _raiz.reset();
        if (_iniciado) {
            ColaVentasService::cerrar();
            CatalogoCacheService::cerrar();
            CajaClaveValor::establecerCarpetaParaPruebas(QString());
            establecerZonaHorariaActiva(kZonaPorDefecto);
            _iniciado = false;
        }
        _cajas.reset();
        _servidor.terminar();
    }

    // A new app window, shown; it replaces the previous one.
    TovaralApp &abrirApp(QSize tamano = QSize(900, 700))
    {
        _raiz.reset();
        _raiz = std::make_unique<TovaralApp>();
        _raiz->resize(tamano);
        _raiz->show();
        return *_raiz;
    }
    TovaralApp *app() const { return _raiz.get(); }

    ServidorFalso *operator->() const { return _servidor.operator->(); }
    ServidorFalso &servidor() const { return _servidor.servidor(); }
    EntornoAislado &entorno() const { return _servidor.entorno(); }

private:
    ConServidor _servidor;
    std::unique_ptr<QTemporaryDir> _cajas;
    std::unique_ptr<TovaralApp> _raiz;
    bool _iniciado = false;
};

// What the user sees: the root gate's current view, or the page pushed over it.
inline QWidget *vista()
{
    if (auto *gate = qobject_cast<AuthGate *>(navegador().paginaActual()))
        return gate->vistaActual();
    return navegador().paginaActual();
}

template <typename T> T *hijo(QWidget *raiz, const QString &nombre)
{
    return raiz ? raiz->findChild<T *>(nombre) : nullptr;
}

} // namespace tvx::test
