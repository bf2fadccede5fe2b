// The host with the real app, headless: it starts, shows the root gate at its first frame and
// ends with exit code 0 when its window is closed.
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "main/auth_gate.h"
#include "main/tovaral_app.h"
#include "plataforma.h"

#include "entorno_pruebas.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <doctest/doctest.h>

#include <chrono>
#include <thread>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int);

TEST_CASE("the real app starts hidden, shows at its first frame and closes with exit 0")
{
    // The host's window is closed, or the person closes the app's own window.
    for (const bool desdeLaVista : {false, true}) {
        CAPTURE(desdeLaVista);
        QTemporaryDir cajas;
        tvx::CajaClaveValor::establecerCarpetaParaPruebas(cajas.path());
        // Nothing listens on the discard port: the gate's requests fail at once.
        tvx::test::EntornoAislado entorno(QUrl(QStringLiteral("http://127.0.0.1:9")));
        suplente::reiniciar();

        const auto inicio = std::chrono::steady_clock::now();
        const auto hiloGui = std::this_thread::get_id();
        int mostrada = 0;
        bool enHiloGui = false;
        bool puertaVisible = false;
        double segundos = 0;
        suplente::alMostrar([&](HWND ventana, bool visible) {
            if (!visible)
                return;
            ++mostrada;
            segundos =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            enHiloGui = std::this_thread::get_id() == hiloGui;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *raiz = qobject_cast<tvx::TovaralApp *>(w)) {
                    auto *puerta = raiz->findChild<tvx::AuthGate *>();
                    puertaVisible = raiz->isVisible() && puerta && puerta->isVisible();
                    if (desdeLaVista)
                        QTimer::singleShot(0, raiz, [raiz] { raiz->close(); });
                }
            }
            if (!desdeLaVista)
                PostMessageW(ventana, WM_CLOSE, 0, 0);
        });

        CHECK(wWinMain(nullptr, nullptr, nullptr, 0) == 0);
        CHECK(mostrada == 1);
        CHECK(segundos < 5.0);
        CHECK(enHiloGui);
        CHECK(puertaVisible);
        CHECK(QApplication::instance() == nullptr);

        tvx::ColaVentasService::cerrar();
        tvx::CatalogoCacheService::cerrar();
        tvx::CajaClaveValor::establecerCarpetaParaPruebas(QString());
    }
}
