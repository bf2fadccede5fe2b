// What a test of the whole app stands on, next to its server (`ConServidor` or the demo): the
// key-value stores in a temporary folder, the catalog cache and the sales queue open, and the
// app's root window.
//
//     ConServidor _servidor;
//     ConApp _app;
//     void init() { QVERIFY(_servidor.iniciar()); QVERIFY(_app.iniciar()); }
//     void cleanup() { _app.terminar(); _servidor.terminar(); }
//     ... _app.abrir(); auto *login = _app.esperarVista<LoginPage>();
#pragma once

#include "core/navigation/navegador.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/fechas.h"
#include "main/auth_gate.h"
#include "main/tovaral_app.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tvx::test {

template <typename T>
T *hijo(QWidget *raiz, const QString &nombre)
{
    return raiz ? raiz->findChild<T *>(nombre) : nullptr;
}

class ConApp
{
public:
    ~ConApp() { terminar(); }

    bool iniciar()
    {
        terminar();
        _cajas = std::make_unique<QTemporaryDir>();
        if (!_cajas->isValid())
            return false;
        CajaClaveValor::establecerCarpetaParaPruebas(_cajas->path());
        CatalogoCacheService::inicializar();
        ColaVentasService::inicializar();
        return true;
    }

    // The window goes first: nothing it leaves running may find the stores closed.
    void terminar()
    {
        cerrar();
        if (!_cajas)
            return;
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();
        CatalogoCompartido::olvidar();
        CajaClaveValor::establecerCarpetaParaPruebas(QString());
        _cajas.reset();
        establecerZonaHorariaActiva(kZonaPorDefecto);
    }

    // A new root window; it starts at the gate. Pages load when first shown: a window left
    // hidden sends only the gate's own requests.
    TovaralApp &abrir(QSize tamano = QSize(), bool mostrar = true)
    {
        _raiz = std::make_unique<TovaralApp>();
        if (tamano.isValid())
            _raiz->resize(tamano);
        if (mostrar)
            _raiz->show();
        return *_raiz;
    }
    void cerrar() { _raiz.reset(); }
    TovaralApp *raiz() const { return _raiz.get(); }

    // The visible page, or the gate's own view while the gate is on top.
    static QWidget *vista()
    {
        if (auto *gate = qobject_cast<AuthGate *>(navegador().paginaActual()))
            return gate->vistaActual();
        return navegador().paginaActual();
    }

    // The view once it is a T; null (and the test failed) when it does not become one in time.
    template <typename T>
    static T *esperarVista(int limiteMs = 10000)
    {
        T *encontrada = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((encontrada = qobject_cast<T *>(vista())), limiteMs); }();
        return encontrada;
    }

private:
    std::unique_ptr<QTemporaryDir> _cajas;
    std::unique_ptr<TovaralApp> _raiz;
};

} // namespace tvx::test
