/*
 * Drives the e-mail verification banner and its dialog in a real window against a fake HTTP
 * server. Each test stores a session first, then builds the window, because the banner works out
 * its visibility from what is already stored when it loads. After that the test waits for the
 * load, opens the dialog if it needs it, and checks three places: the widgets, the requests the
 * server recorded and the flag in the preferences file. The server is started before each test and
 * stopped after it, so replies and request counts do not carry over.
 */
#include "con_servidor.h"
#include "core/network/auth_session.h"
#include "core/widgets/campo_texto.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "pages/cuenta/dialogo_verificar_email.h"
#include "pages/cuenta/email_verificacion_banner.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "sesion_de_prueba.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;

namespace {

// Takes the shared test session and overrides just the verified flag, so two sessions built here
// differ in that one field.
AuthSession::Datos sesion(bool emailVerificado)
{
    AuthSession::Datos datos = sesionDePrueba();
    datos.emailVerificado = emailVerificado;
    return datos;
}

// The banner inside a window, so its dialog has a parent to open over.
struct Ventana
{
    QWidget ventana;
    // Owned by ventana through the Qt parent link, so it is not deleted here. It must be created
    // after ventana, which is its parent.
    EmailVerificacionBanner *banner;

    Ventana()
    {
        auto *columna = new QVBoxLayout(&ventana);
        banner = new EmailVerificacionBanner(&ventana);
        columna->addWidget(banner);
        columna->addStretch(1);
        ventana.resize(800, 400);
        ventana.show();
    }

    // Returns at once if the load has already ended, since its signal would not come again;
    // otherwise waits up to 10 seconds and gives false on a timeout.
    bool esperarCarga()
    {
        QSignalSpy cargado(banner, &EmailVerificacionBanner::cargado);
        return !banner->cargando() || cargado.wait(10000);
    }

    // Looks the dialog up again on each poll, because it may not exist yet on the first one. A
    // dialog that exists but is still hidden after 10 seconds also gives nullptr.
    DialogoVerificarEmail *abrir()
    {
        banner->abrirDialogo();
        DialogoVerificarEmail *dialogo = nullptr;
        const bool visible = QTest::qWaitFor(
            [&] {
                dialogo = ventana.findChild<DialogoVerificarEmail *>();
                return dialogo && dialogo->isVisible();
            },
            10000);
        return visible ? dialogo : nullptr;
    }
};

} // namespace

class TstEmailVerificacionBanner : public QObject
{
    Q_OBJECT

private:
    ConServidor _servidor;

    // Reads the file through a fresh QSettings on each call. A missing key converts to false, so
    // false means either "stored as false" or "not stored".
    bool banderaGuardada()
    {
        QSettings ajustes(_servidor.entorno().rutaPreferencias(), QSettings::IniFormat);
        return ajustes.value(QStringLiteral("auth_email_verificado")).toBool();
    }

private slots:
    void init()
    {
        QVERIFY(_servidor.iniciar());
    }

    void cleanup()
    {
        _servidor.terminar();
    }

    void visibilidad_data()
    {
        QTest::addColumn<int>("guardado"); // 0 nothing stored, 1 verified, 2 not verified
        QTest::addColumn<bool>("visible");
        QTest::newRow("sin sesión") << 0 << false;
        QTest::newRow("verificado") << 1 << false;
        QTest::newRow("sin verificar") << 2 << true;
    }

    void visibilidad()
    {
        QFETCH(int, guardado);
        // Row value 0 stores nothing; 1 gives sesion(true) and 2 gives sesion(false).
        if (guardado)
            guardarSesionDePrueba(sesion(guardado == 1));
        Ventana v;
        QVERIFY(v.esperarCarga());
        QTEST(v.banner->isVisible(), "visible");
    }

    void unaSesionIlegibleNoMuestraLaBarra()
    {
        guardarSesionDePrueba(sesion(false));
        // The session has to be saved while the secret store still works; failing it earlier would
        // test a failed save instead of an unreadable session.
        _servidor.entorno().secretos().establecerFallando(true);
        Ventana v;
        QVERIFY(v.esperarCarga());
        QVERIFY(!v.banner->isVisible());
    }

    // The code goes trimmed; once accepted the bar leaves and the flag is stored.
    void codigoCorrecto()
    {
        guardarSesionDePrueba(sesion(false));
        _servidor->responder("POST", "/auth/email/verificar", Respuesta::json(Json::object()));
        Ventana v;
        QVERIFY(v.esperarCarga());
        QVERIFY(v.banner->isVisible());
        DialogoVerificarEmail *dialogo = v.abrir();
        QVERIFY(dialogo);
        QCOMPARE(dialogo->width(), 380);
        // At most 6 characters: the seventh and eighth are not taken.
        QTest::keyClicks(dialogo->campoCodigo()->lineEdit(), QStringLiteral(" 1234 56"));
        // The limit counts the spaces too: of the 8 typed characters the first six are kept, a
        // space, 1234 and a space. Trimming happens on sending, so the request carries just 1234.
        QCOMPARE(dialogo->campoCodigo()->texto(), QStringLiteral(" 1234 "));
        QTest::keyClick(dialogo->campoCodigo()->lineEdit(), Qt::Key_Return);
        QVERIFY(_servidor->esperarSolicitudes(1));
        QVERIFY(_servidor->ultima().json == (Json{{"codigo", "1234"}}));
        QTRY_VERIFY(!v.banner->isVisible());
        QVERIFY(banderaGuardada());
        // One request in all: accepting the code triggers no second submit and no other call.
        QCOMPARE(_servidor->total(), 1);
    }

    void codigoIncorrecto()
    {
        guardarSesionDePrueba(sesion(false));
        // The 200 ms delay keeps the request pending long enough to check the busy state right
        // after the click; an instant reply could end it first.
        _servidor->responder(
            "POST", "/auth/email/verificar",
            Respuesta::error(400, QStringLiteral("El código no es válido o ya expiró."))
                .conDemora(200ms));
        Ventana v;
        QVERIFY(v.esperarCarga());
        DialogoVerificarEmail *dialogo = v.abrir();
        QVERIFY(dialogo);
        dialogo->campoCodigo()->establecerTexto(QStringLiteral("000000"));
        dialogo->botonConfirmar()->click();
        QCOMPARE(dialogo->botonConfirmar()->text(), QStringLiteral("Confirmando..."));
        QVERIFY(!dialogo->botonConfirmar()->isEnabled());
        QVERIFY(!dialogo->botonCerrar()->isEnabled());
        QVERIFY(!dialogo->botonReenviar()->isEnabled());
        QTRY_COMPARE(dialogo->textoError(), QStringLiteral("El código no es válido o ya expiró."));
        QVERIFY(dialogo->isVisible());
        QVERIFY(dialogo->botonConfirmar()->isEnabled());
        QCOMPARE(dialogo->botonConfirmar()->text(), QStringLiteral("Confirmar"));
        QCOMPARE(dialogo->campoCodigo()->texto(), QStringLiteral("000000"));
        QVERIFY(v.banner->isVisible());
        QVERIFY(!banderaGuardada());

        // "Cerrar" leaves everything as it was.
        dialogo->botonCerrar()->click();
        // Looks for the object itself and not its visibility, so it waits until the dialog is
        // destroyed and no longer a child of the window.
        QTRY_VERIFY(!v.ventana.findChild<DialogoVerificarEmail *>());
        QVERIFY(v.banner->isVisible());
        QVERIFY(!banderaGuardada());
    }

    // A confirmation may start while a resend runs; the resend reports its own outcome.
    void reenviar()
    {
        guardarSesionDePrueba(sesion(false));
        // The delay holds the resend open so the checks after the click see the dialog in the
        // middle of it.
        _servidor->responder("POST", "/auth/email/reenviar-verificacion",
                             Respuesta::vacia(204).conDemora(300ms));
        _servidor->responder("POST", "/auth/email/verificar",
                             Respuesta::error(400, QStringLiteral("Código incorrecto")));
        Ventana v;
        QVERIFY(v.esperarCarga());
        DialogoVerificarEmail *dialogo = v.abrir();
        QVERIFY(dialogo);
        dialogo->botonReenviar()->click();
        QCOMPARE(dialogo->botonReenviar()->text(), QStringLiteral("Enviando..."));
        QVERIFY(!dialogo->botonReenviar()->isEnabled());
        QVERIFY(dialogo->botonConfirmar()->isEnabled());
        QTRY_COMPARE(dialogo->textoInformacion(), QStringLiteral("Te enviamos un nuevo código."));
        QCOMPARE(dialogo->botonReenviar()->text(), QStringLiteral("Reenviar código"));
        QVERIFY(dialogo->textoError().isEmpty());

        // Registering the same route again replaces its reply, so the second click in the same
        // dialog meets a refusal.
        _servidor->responder(
            "POST", "/auth/email/reenviar-verificacion",
            Respuesta::error(429, QStringLiteral("Espera un momento antes de pedir otro código.")));
        dialogo->botonReenviar()->click();
        QTRY_COMPARE(dialogo->textoError(),
                     QStringLiteral("Espera un momento antes de pedir otro código."));
        // The success line of the first resend must go when the second fails, or the dialog would
        // show both outcomes.
        QVERIFY(dialogo->textoInformacion().isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp, so its moc output has to be included after the class
// definition for the meta-object code to compile.
TOVARAL_PRUEBA(TstEmailVerificacionBanner)
#include "tst_email_verificacion_banner.moc"
