// The host with the real app, headless: it starts, shows the root gate at its first frame and
// ends with exit code 0 when its window is closed.
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/widgets/campo_texto.h"
#include "main/auth_gate.h"
#include "main/tovaral_app.h"
#include "pages/auth/login_page.h"
#include "plataforma.h"

#include "entorno_pruebas.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <doctest/doctest.h>

#include <chrono>
#include <thread>

// Declared here so the tests can call the program's entry point like a plain function, on their
// own thread.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int);

TEST_CASE("the real app starts hidden, shows at its first frame and closes with exit 0")
{
    // The host's window is closed, or the person closes the app's own window.
    for (const bool desdeLaVista : {false, true}) {
        CAPTURE(desdeLaVista);
        // A new, empty folder in each pass keeps stored data from one run out of the next.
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
        // The hook runs inside wWinMain and writes to the locals above by reference, which works
        // because they outlive that call.
        suplente::alMostrar([&](HWND ventana, bool visible) {
            if (!visible)
                return;
            ++mostrada;
            segundos =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            enHiloGui = std::this_thread::get_id() == hiloGui;
            // The host hands out no pointer to the app's widget, so it is looked for among Qt's
            // top-level windows, while it still exists.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *raiz = qobject_cast<tvx::TovaralApp *>(w)) {
                    auto *puerta = raiz->findChild<tvx::AuthGate *>();
                    puertaVisible = raiz->isVisible() && puerta && puerta->isVisible();
                    // Closed from the event loop, once the show in progress has finished. With the
                    // widget as context, the call is dropped if the widget goes first.
                    if (desdeLaVista)
                        QTimer::singleShot(0, raiz, [raiz] { raiz->close(); });
                }
            }
            // Posted and not sent, for the same reason: the host finishes showing the window
            // before it handles the close.
            if (!desdeLaVista)
                PostMessageW(ventana, WM_CLOSE, 0, 0);
        });

        CHECK(wWinMain(nullptr, nullptr, nullptr, 0) == 0);
        // Exactly one show: none would mean the first frame never brought the window up, two that
        // something showed it again.
        CHECK(mostrada == 1);
        CHECK(segundos < 5.0);
        CHECK(enHiloGui);
        CHECK(puertaVisible);
        // The application object must be gone, or the next pass could not build its own in this
        // process.
        CHECK(QApplication::instance() == nullptr);

        // These services belong to the process and not to the run, so they are closed before the
        // test folder is withdrawn and deleted.
        tvx::ColaVentasService::cerrar();
        tvx::CatalogoCacheService::cerrar();
        tvx::CajaClaveValor::establecerCarpetaParaPruebas(QString());
    }
}

TEST_CASE("on a fresh start the keyboard is in the e-mail field of the sign-in page")
{
    QTemporaryDir cajas;
    tvx::CajaClaveValor::establecerCarpetaParaPruebas(cajas.path());
    tvx::test::EntornoAislado entorno(QUrl(QStringLiteral("http://127.0.0.1:9")));
    suplente::reiniciar();

    // Waits for the sign-in page to settle with the keyboard in its e-mail field, at most a
    // generous while; then closes the window.
    bool enElCorreo = false;
    // The class and object name of whatever has the focus at the last look, so a failed check can
    // say where the keyboard was.
    QString foco;
    suplente::alMostrar([&](HWND ventana, bool visible) {
        if (!visible)
            return;
        // The page and its focus may settle only after the window shows, so a timer looks every 20
        // ms instead of checking once here.
        auto *vigia = new QTimer;
        const auto inicio = std::chrono::steady_clock::now();
        // The timer, window and start time are captured by value because the hook has returned by
        // the first tick; the results are references to the test's own locals.
        QObject::connect(vigia, &QTimer::timeout, [&, vigia, ventana, inicio] {
            tvx::LoginPage *login = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *raiz = qobject_cast<tvx::TovaralApp *>(w))
                    login = raiz->findChild<tvx::LoginPage *>();
            auto *correo =
                login ? login->findChild<tvx::CampoTexto *>(QStringLiteral("campoEmail")) : nullptr;
            QWidget *actual = login ? login->window()->focusWidget() : nullptr;
            foco = actual ? QString::fromLatin1(actual->metaObject()->className()) + u'/' +
                                actual->objectName()
                          : QString();
            // Both conditions are needed: a window remembers its focus widget even when it is
            // inactive, while hasFocus() is true only if the keyboard really goes there.
            enElCorreo = correo && actual == correo->lineEdit() && correo->lineEdit()->hasFocus();
            // After 20 seconds it goes on to close the window anyway, so a lost focus ends in a
            // failed check and not in a test that hangs.
            if (!enElCorreo && std::chrono::steady_clock::now() - inicio < std::chrono::seconds(20))
                return;
            // Stopped first, so the close is posted once; deletion waits for the event loop
            // because this code is running from the timer's own signal.
            vigia->stop();
            vigia->deleteLater();
            PostMessageW(ventana, WM_CLOSE, 0, 0);
        });
        vigia->start(20);
    });

    CHECK(wWinMain(nullptr, nullptr, nullptr, 0) == 0);
    CAPTURE(foco.toStdString());
    CHECK(enElCorreo);

    tvx::ColaVentasService::cerrar();
    tvx::CatalogoCacheService::cerrar();
    tvx::CajaClaveValor::establecerCarpetaParaPruebas(QString());
}

TEST_CASE("off Windows the real engine reports the platform's screens and the window fits them")
{
    struct Caso
    {
        const char *nombre;
        QSize pantalla; // in the screen's own pixels
        int dpi;
        // Whether the window is expected to open maximised on that screen.
        bool maximizada;
    };
    // At 120 DPI the scale is 120 / 96 = 1.25, so 1280x720 leaves 1024x576 logical units and
    // 1920x1080 leaves 1536x864. The two smaller screens must open maximised, the two larger ones
    // must not.
    for (const Caso &caso : {Caso{"1280x720 at 125 %", {1280, 720}, 120, true},
                             Caso{"1280x720 at 100 %", {1280, 720}, 96, true},
                             Caso{"1920x1080 at 100 %", {1920, 1080}, 96, false},
                             Caso{"1920x1080 at 125 %", {1920, 1080}, 120, false}}) {
        CAPTURE(caso.nombre);
        QTemporaryDir carpeta;
        QFile configuracion(carpeta.filePath(QStringLiteral("pantallas.json")));
        REQUIRE(configuracion.open(QIODevice::WriteOnly));
        configuracion.write(QStringLiteral(R"({"screens": [{"name": "a", "x": 0, "y": 0,
            "width": %1, "height": %2, "logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(caso.pantalla.width())
                                .arg(caso.pantalla.height())
                                .arg(caso.dpi)
                                .toUtf8());
        // Closed so that the text is on disk before Qt's offscreen platform reads the file by
        // name.
        configuracion.close();
        // Kept to be put back after the run, as the variable would otherwise point later tests to
        // a deleted file.
        const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configuracion.fileName().toUtf8());

        // Asked before any view exists, in the screen's own pixels and with its scale.
        TovaralScreen pantallas[4]{};
        REQUIRE(tovaral_engine_get_screens(pantallas, 4) == 1);
        CHECK(pantallas[0].right == caso.pantalla.width());
        CHECK(pantallas[0].bottom == caso.pantalla.height());
        CHECK(pantallas[0].work_right == caso.pantalla.width());
        CHECK(pantallas[0].dpi == static_cast<unsigned int>(caso.dpi));
        // Asking for the screens must leave no application object behind, since the host's run
        // below needs to create its own.
        CHECK(QCoreApplication::instance() == nullptr);

        QTemporaryDir cajas;
        tvx::CajaClaveValor::establecerCarpetaParaPruebas(cajas.path());
        tvx::test::EntornoAislado entorno(QUrl(QStringLiteral("http://127.0.0.1:9")));
        suplente::reiniciar();
        // Starts as the opposite of what is expected, so the check fails if the hook never finds
        // the app's window.
        bool maximizada = !caso.maximizada;
        QRect ventana;
        QRect trabajo;
        suplente::alMostrar([&](HWND hwnd, bool visible) {
            if (!visible)
                return;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *raiz = qobject_cast<tvx::TovaralApp *>(w)) {
                    maximizada = raiz->isMaximized();
                    // Copied while the window exists; the widgets are gone once wWinMain returns.
                    ventana = raiz->frameGeometry();
                    trabajo = raiz->screen()->availableGeometry();
                }
            }
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        CHECK(wWinMain(nullptr, nullptr, nullptr, 0) == 0);
        qputenv("QT_QPA_PLATFORM", plataforma);
        CHECK(maximizada == caso.maximizada);
        const auto texto = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .toStdString();
        };
        CAPTURE(texto(ventana));
        CAPTURE(texto(trabajo));
        // Both rectangles come from Qt in the same units, so the frame, borders included, must lie
        // wholly inside the available area.
        CHECK(trabajo.contains(ventana));

        tvx::ColaVentasService::cerrar();
        tvx::CatalogoCacheService::cerrar();
        tvx::CajaClaveValor::establecerCarpetaParaPruebas(QString());
    }
}
