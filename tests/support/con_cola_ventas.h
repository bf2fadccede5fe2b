// The sales queue of a test, with the fake server it sends to: the server and its isolated
// environment (`ConServidor`), the key-value boxes in a temporary folder and, unless the test
// lays out the queue's files first, the queue opened. At the end the sync manager is stopped and
// idle and the queue closed, so no run of a test reaches into the next one.
//
//     ConColaVentas _cola;
//     void init() { QVERIFY(_cola.iniciar()); }
//     void cleanup() { _cola.terminar(); }
//     ... _cola->responder("POST", "/ventas", ...); QDir(_cola.carpeta()) ...
#pragma once

#include "con_servidor.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/plataforma/caja_clave_valor.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tvx::test {

class ConColaVentas : public ConServidor
{
public:
    enum class Cola { abierta, porAbrir };

    // A test that stopped early still leaves the queue closed and the boxes' folder unset.
    ~ConColaVentas()
    {
        if (!_cajas)
            return;
        syncManager().detener();
        ColaVentasService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
    }

    bool iniciar(Cola cola = Cola::abierta)
    {
        if (!ConServidor::iniciar())
            return false;
        _cajas = std::make_unique<QTemporaryDir>();
        if (!_cajas->isValid())
            return false;
        CajaClaveValor::establecerCarpetaParaPruebas(_cajas->path());
        if (cola == Cola::abierta)
            ColaVentasService::inicializar();
        return true;
    }

    void terminar()
    {
        if (!_cajas)
            return;
        syncManager().detener();
        // A run still sending would reach the next test's server.
        QTRY_VERIFY_WITH_TIMEOUT(!syncManager().sincronizando(), 30000);
        ColaVentasService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
        _cajas.reset();
        ConServidor::terminar();
    }

    // The boxes' folder.
    QString carpeta() const { return _cajas ? _cajas->path() : QString(); }

private:
    std::unique_ptr<QTemporaryDir> _cajas;
};

} // namespace tvx::test
