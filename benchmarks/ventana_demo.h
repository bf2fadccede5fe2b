// The real window against the demo server, for benchmarks that time what a person does there:
// the window and the server started, the page on screen, the sign-in as the demo's
// administrator and the dashboard it lands on.
//
//     VentanaDemo demo;
//     if (const QString falla = demo.iniciar(100000); !falla.isEmpty()) ...
//     demo.ventana().abrir(QSize(1280, 900));
//     LoginPage *login = esperarAcceso();
//     entrarComoAdministrador(login);
//     esperarMientras([] { return !tableroEnPantalla(); }, 300000);
#pragma once

#include "con_app.h"
#include "core/network/api_service.h"
#include "core/plataforma/reproductor_audio.h"
#include "core/widgets/campo_texto.h"
#include "entorno_pruebas.h"
#include "main/app_shell.h"
#include "medidas_bench.h"
#include "pages/auth/login_page.h"
#include "pages/dashboard/dashboard_page.h"

#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace tvx::bench {

inline const QString kCorreoDemo = QStringLiteral("admin@refaccionaria-demo.mx");
inline const QString kClaveDemo = QStringLiteral("demo1234");

template <typename T> T *vistaComo()
{
    return qobject_cast<T *>(test::ConApp::vista());
}

// The sign-in page once the window shows it; null when it did not within 30 s.
inline LoginPage *esperarAcceso()
{
    esperarMientras([] { return !vistaComo<LoginPage>(); }, 30000);
    return vistaComo<LoginPage>();
}

inline void entrarComoAdministrador(LoginPage *login)
{
    login->findChild<CampoTexto *>(QStringLiteral("campoEmail"))->establecerTexto(kCorreoDemo);
    login->findChild<CampoTexto *>(QStringLiteral("campoPassword"))->establecerTexto(kClaveDemo);
    login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
}

// The dashboard when the shell shows it.
inline DashboardPage *tableroEnPantalla()
{
    auto *shell = vistaComo<AppShell>();
    return shell ? qobject_cast<DashboardPage *>(shell->paginaActual()) : nullptr;
}

#ifdef TOVARAL_SERVIDOR_DEMO
// The window with its stores kept aside, and the demo server as a process on `productos`
// products; both end with it.
class VentanaDemo
{
public:
    VentanaDemo() = default;
    VentanaDemo(const VentanaDemo &) = delete;
    VentanaDemo &operator=(const VentanaDemo &) = delete;
    ~VentanaDemo() { terminar(); }

    // Empty when both started, else what did not.
    QString iniciar(int productos)
    {
        establecerReproductorAudio(std::make_unique<ReproductorAudioContador>());
        if (!_ventana.iniciar())
            return QStringLiteral("the stores did not open");
        _base = iniciarServidorDemo(_demo, QStringLiteral(TOVARAL_SERVIDOR_DEMO), carpetaDemo(),
                                    productos);
        if (_base.isEmpty())
            return QStringLiteral("the demo server did not start: ") +
                   QString::fromLocal8Bit(_demo.readAllStandardError());
        ApiService::establecerUrlBaseParaPruebas(QUrl(_base));
        return {};
    }

    void terminar()
    {
        _ventana.terminar();
        if (_demo.state() != QProcess::NotRunning) {
            _demo.terminate();
            _demo.waitForFinished(10000);
        }
    }

    test::ConApp &ventana() { return _ventana; }
    // The server's address.
    QString base() const { return _base; }
    // The server's data, its request log among them.
    QString carpetaDemo() const { return _carpeta.filePath(QStringLiteral("demo")); }

private:
    QTemporaryDir _carpeta;
    test::EntornoAislado _entorno;
    test::ConApp _ventana;
    QProcess _demo;
    QString _base;
};
#endif

} // namespace tvx::bench
