// A counter page on its own stores against a scripted server: the catalog cache in a temporary
// folder, preferences and secrets isolated, the beep counted.
#pragma once

#include "catalogo_prueba.h"
#include "core/network/api_service.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/reproductor_audio.h"
#include "entorno_pruebas.h"
#include "pages/ventas/ventas_page.h"
#include "servidor_falso.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tvx::test {

inline const QString kEmpresa = QStringLiteral("12");

class Mostrador
{
public:
    Mostrador()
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

    ~Mostrador()
    {
        pagina.reset();
        CatalogoCacheService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
        establecerReproductorAudio(std::make_unique<ReproductorAudioContador>());
    }

    // The three lists answered by the server.
    void responderListas(const Json &productos, const Json &clientes = Json::array(),
                         const Json &niveles = Json::array())
    {
        servidor.responder("GET", "/productos/12", Respuesta::json(productos));
        servidor.responder("GET", "/clientes/12", Respuesta::json(clientes));
        servidor.responder("GET", "/niveles_precio/12", Respuesta::json(niveles));
    }

    // Nobody listens: every load fails to connect (after the client's retries).
    void sinServidor() { ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada()); }

    // A new page, shown at the given width, once its loads have ended.
    VentasPage &abrir(int ancho = 1280)
    {
        pagina = std::make_unique<VentasPage>(kEmpresa, QStringLiteral("Refaccionaria Prueba"));
        pagina->resize(ancho, 900);
        pagina->show();
        esperarCargas();
        return *pagina;
    }

    // The client retries a refused connection twice (0.5 s and 1.5 s): allow for it.
    bool esperarCargas()
    {
        return QTest::qWaitFor([this] { return pagina && !pagina->cargasEnCurso(); }, 20000);
    }

    ServidorFalso servidor;
    ReproductorAudioContador *sonido = nullptr;
    std::unique_ptr<VentasPage> pagina;

private:
    QTemporaryDir _carpeta;
    std::unique_ptr<EntornoAislado> _entorno;
};

} // namespace tvx::test
