// What a page test stands on: a fake server with the client pointed at it, isolated
// preferences and secrets, the key-value stores and the catalog cache in a temporary folder, and
// the scanner beep counted instead of played. One per test function.
//
//     EntornoPagina e;
//     e.servidor.responder("GET", "/proveedores/12", Respuesta::json(...));
//     MiPagina pagina(...);
//     pagina.show();
//     QVERIFY(e.esperarCarga(pagina));
#pragma once

#include "core/network/api_service.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/reproductor_audio.h"
#include "core/utils/json.h"
#include "core/widgets/pagina_seccion.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tvx::test {

class EntornoPagina
{
public:
    EntornoPagina()
    {
        QVERIFY(_carpeta.isValid());
        QVERIFY(servidor.iniciar());
        _entorno = std::make_unique<EntornoAislado>(servidor.url());
        CajaClaveValor::establecerCarpetaParaPruebas(_carpeta.path());
        CatalogoCacheService::inicializar();
        auto contador = std::make_unique<ReproductorAudioContador>();
        sonido = contador.get();
        establecerReproductorAudio(std::move(contador));
    }

    ~EntornoPagina()
    {
        CatalogoCacheService::cerrar();
        CatalogoCompartido::olvidar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
        establecerReproductorAudio(std::make_unique<ReproductorAudioContador>());
    }

    EntornoPagina(const EntornoPagina &) = delete;
    EntornoPagina &operator=(const EntornoPagina &) = delete;

    // Nobody listens: every request fails to connect (after the client's retries).
    void sinServidor() { ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada()); }

    // Until the page's newest load has ended. The client retries a refused connection twice
    // (0.5 s and 1.5 s): the default allows for it.
    static bool esperarCarga(const PaginaSeccion &pagina, int limiteMs = 20000)
    {
        return QTest::qWaitFor([&pagina] { return !pagina.cargando(); }, limiteMs);
    }

    // A write goes out (a save anywhere in the app): a catalog load in flight from before no
    // longer serves a caller that asks from now on.
    void enviarUnaEscritura()
    {
        servidor.responder("POST", "/prueba/escritura", Respuesta::json(Json::object()));
        esperar(ApiService::client().post(QStringLiteral("/prueba/escritura")));
    }

    EntornoAislado &entorno() { return *_entorno; }

    ServidorFalso servidor;
    ReproductorAudioContador *sonido = nullptr;

private:
    QTemporaryDir _carpeta;
    std::unique_ptr<EntornoAislado> _entorno;
};

} // namespace tvx::test
