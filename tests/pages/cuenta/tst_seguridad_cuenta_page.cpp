// The account security page, pushed from the shell's top bar, against the fake server.
#include "core/network/auth_session.h"
#include "core/network/company_session.h"
#include "core/network/user_session.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/tema.h"
#include "main/app_shell.h"
#include "pages/cuenta/dialogo_activar_2fa.h"
#include "pages/cuenta/dialogo_activar_2fa_email.h"
#include "pages/cuenta/dialogo_cambiar_pin.h"
#include "pages/cuenta/dialogo_desactivar_2fa.h"
#include "pages/cuenta/seccion_sesiones_activas.h"
#include "pages/cuenta/seguridad_cuenta_page.h"

#include "entorno_acceso.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "registro_pruebas.h"
#include "sesion_de_prueba.h"
#include "tokens_falsos.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Text expected for a 500 reply. The tests send "x" as the server's own message, so finding this
// text shows that the server's wording is not passed on to the user.
const QString kCaido = u"El servidor no está disponible en este momento. Intenta más tarde."_s;
// Content put into the test QR image and expected back, character for character, when the image is
// read.
const QString kUriTotp = u"otpauth://totp/Tovaral:ana@piston.mx?secret=JBFHX9CSUMMI2IFV&issuer=Tovaral"_s;

// Builds the body of GET /auth/me. Without a role the "rol" key is left out altogether, which is a
// different case from a null or empty value.
Json perfil(const std::optional<QString> &rol, bool totp = false, bool email = false)
{
    Json u{{"id_usuario", "u1"},
           {"id_empresa", "e1"},
           {"nombre", "Ana Torres"},
           {"email", "ana@piston.mx"},
           {"empresa", {{"nombre", "Refacciones Sol"}, {"zona_horaria", "America/Mexico_City"}}},
           {"totp_habilitado", totp},
           {"email_2fa_habilitado", email}};
    if (rol)
        u["rol"] = rol->toStdString();
    return u;
}

// Builds one entry of the session list. A missing agent or address is sent as JSON null with its
// key present. The default creation time carries no zone mark while the expiry ends in Z, so both
// forms get parsed.
Json sesion(const char *id, std::optional<const char *> agente, std::optional<const char *> ip,
            const char *creado = "2026-03-02T18:05:00")
{
    Json s{{"id_token", id}, {"creado_en", creado}, {"expira_en", "2026-04-01T18:05:00Z"}};
    s["user_agent"] = agente ? Json(*agente) : Json();
    s["ip_address"] = ip ? Json(*ip) : Json();
    return s;
}

// Shown, or about to be: a widget just added to a shown layout is shown on the next turn of the
// event loop, while a replaced one was hidden on purpose.
bool mostrado(QWidget *w, QWidget *raiz)
{
    // Climbs from the widget to the root and fails at the first ancestor hidden by an explicit
    // call. A new child that has not been shown yet lacks the explicit mark, so it passes. The
    // root's own state is not looked at, and a widget outside the root ends the climb at null and
    // gives false.
    for (; w && w != raiz; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden))
            return false;
    return w == raiz;
}

// Searches the whole subtree and returns the first shown match. Several widgets can share a name
// for a while, such as a replaced card waiting to be deleted beside its successor, so a plain
// findChild could return the stale one. A null root gives nullptr.
template <typename T> T *visible(QWidget *raiz, const QString &nombre)
{
    if (!raiz)
        return nullptr;
    for (T *w : raiz->findChildren<T *>(nombre))
        if (mostrado(w, raiz))
            return w;
    return nullptr;
}

// Identifies the rows by object name and cuts the 7 characters of "sesion_", so "sesion_tok/1"
// yields "tok/1". The ids come out in object tree order, and the callers compare that order too.
QStringList filas(QWidget *pagina)
{
    QStringList ids;
    for (QWidget *w : pagina->findChildren<QWidget *>())
        if (w->objectName().startsWith(u"sesion_"_s) && mostrado(w, pagina))
            ids << w->objectName().mid(7);
    return ids;
}

// Accepts null so that a polling comparison can run while the label is briefly absent, as during a
// page reload.
QString textoDe(const QLabel *etiqueta)
{
    return etiqueta ? etiqueta->text() : QString();
}

// No bar and a hidden bar both give an empty string, so a test can poll for a text without
// handling either case.
QString mensajeActual(QWidget *pagina)
{
    BarraMensaje *barra = barraActual(pagina);
    return barra && barra->isVisible() ? barra->texto() : QString();
}

// Replaces the whole text of the field. The field must already be shown in the dialog, because the
// lookup result is used directly.
void escribir(QDialog *dialogo, const QString &campo, const QString &texto)
{
    visible<CampoTexto>(dialogo, campo)->establecerTexto(texto);
}

} // namespace

// Runs the account security page inside the whole app. Each test registers its replies, opens the
// page through abrir(), acts on the widgets by object name and then compares the screen with the
// requests recorded by the fake server. Work finishes on later turns of the event loop, so
// outcomes are polled with QTRY macros, while "nothing was sent" is checked after esperarCalma().
class TstSeguridadCuentaPage : public QObject
{
    Q_OBJECT
private:
    EntornoAcceso _acceso;
    // Built on the server that _acceso starts, so it cannot exist before init() and is remade for
    // each test.
    std::unique_ptr<TokensFalsos> _tokens;

    // Signed in, the shell open, then the top bar's account button. The gate reads the profile
    // before the page does.
    SeguridadCuentaPage *abrir(Respondedor perfilRespondedor)
    {
        // Must be in place before the app opens, since the profile is already read during
        // start-up. The callback runs for each read, which lets a test answer later reads
        // differently.
        _tokens->protegerCon("GET", "/auth/me", std::move(perfilRespondedor));
        AuthSession::Datos datos = sesionDePrueba();
        datos.email = u"ana@piston.mx"_s;
        datos.rol = u"cajero"_s;
        // The session, user and company are all stored before the app opens, so it starts signed
        // in and goes to the shell.
        guardarSesionDePrueba(datos);
        esperar(UserSession().guardar(u"u1"_s, u"Ana Torres"_s));
        esperar(CompanySession().guardar(u"e1"_s, u"Refacciones Sol"_s));
        _acceso.abrirApp(QSize(1000, 900));
        AppShell *shell = nullptr;
        // On failure the QTRY macros execute a bare return, which does not compile in a function
        // that returns a pointer. The lambda confines that return, so a timeout carries on below
        // and has to be caught by the null check.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((shell = qobject_cast<AppShell *>(navegador().paginaActual())),
                                     10000);
        }();
        if (!shell)
            return nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(shell->estadoLeido(), 10000); }();
        // Drops the requests made during start-up. From here on the page's own first profile read
        // counts as 1 and a reload as 2, which the tests rely on.
        _acceso->limpiarRegistro();
        shell->findChild<QToolButton *>(u"botonCuenta"_s)->click();
        // Read straight after the click with no polling, so the button has to push the page
        // synchronously.
        auto *pagina = qobject_cast<SeguridadCuentaPage *>(navegador().paginaActual());
        if (pagina)
            esperarPagina(pagina);
        return pagina;
    }
    // Copies the profile into the callback, so each read gets the same answer; tests whose profile
    // changes use the other overload.
    SeguridadCuentaPage *abrir(const Json &usuario)
    {
        return abrir([usuario](const Solicitud &) { return Respuesta::json(usuario); });
    }
    // The profile and the session list load separately, so both must have ended. A timeout records
    // the failure and returns from here only; the caller still gets its page.
    static void esperarPagina(SeguridadCuentaPage *pagina)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!pagina->cargando() && !pagina->cargandoSesiones(), 10000);
    }

private slots:
    void init()
    {
        QVERIFY(_acceso.iniciar());
        _tokens = std::make_unique<TokensFalsos>(_acceso.servidor());
        _acceso->responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
        // Default list with a single session, "s1". A test that needs other rows registers the
        // route again before it opens the page.
        _tokens->proteger("GET", "/auth/sesiones",
                          Respuesta::json(Json::array({sesion("s1", "Mozilla/5.0 (Windows NT 10.0)",
                                                              "10.0.0.2", "2026-03-02T18:05:00Z")})));
    }
    void cleanup()
    {
        _acceso.terminar();
        _tokens.reset();
    }

    void tarjetaPinSegunRol_data()
    {
        QTest::addColumn<QString>("rol"); // empty: the profile has no "rol"
        QTest::addColumn<bool>("conPin");
        QTest::newRow("cajero") << u"cajero"_s << true;
        QTest::newRow("almacenista") << u"almacenista"_s << true;
        QTest::newRow("sin rol") << QString() << true;
        QTest::newRow("administrador") << u"administrador"_s << false;
    }
    void tarjetaPinSegunRol()
    {
        QFETCH(QString, rol);
        QFETCH(bool, conPin);
        // An empty string in the row becomes nullopt, so "sin rol" sends a profile without the key
        // and still expects the PIN card.
        SeguridadCuentaPage *pagina =
            abrir(perfil(rol.isEmpty() ? std::nullopt : std::optional<QString>(rol)));
        QVERIFY(pagina);
        // The stored session says "cajero" in each row. The card's absence for "administrador"
        // therefore comes from the role in the profile that was read, not from the stored one.
        QCOMPARE(visible<QWidget>(pagina, u"tarjetaPin"_s) != nullptr, conPin);
        QVERIFY(visible<QWidget>(pagina, u"tarjeta2FA"_s));
        QCOMPARE(filas(pagina), QStringList{u"s1"_s});
        // The page asked for the profile and the sessions, nothing else.
        QCOMPARE(_acceso->cuenta("/auth/me", "GET"), 1);
        QCOMPARE(_acceso->cuenta("/auth/sesiones", "GET"), 1);
    }

    void perfilFallidoDejaLasSesiones()
    {
        // Read 1 is the one made at start-up and must succeed, or the shell would not open
        // normally; read 2 is the page's own and gets the 500.
        int lecturas = 0;
        SeguridadCuentaPage *pagina = abrir([&lecturas](const Solicitud &) {
            return ++lecturas == 1 ? Respuesta::json(perfil(u"cajero"_s))
                                   : Respuesta::error(500, u"x"_s);
        });
        QVERIFY(pagina);
        QCOMPARE(visible<QLabel>(pagina, u"errorPerfil"_s)->text(), kCaido);
        QVERIFY(!visible<QWidget>(pagina, u"tarjetaPin"_s));
        QVERIFY(!visible<QWidget>(pagina, u"tarjeta2FA"_s));
        // The session list does not depend on the profile: its row is there although both cards
        // are missing.
        QCOMPARE(filas(pagina), QStringList{u"s1"_s});
    }

    void cambiarPin()
    {
        SeguridadCuentaPage *pagina = abrir(perfil(u"cajero"_s));
        QVERIFY(pagina);
        visible<QPushButton>(pagina, u"botonCambiarPin"_s)->click();
        QDialog *dialogo = nullptr;
        QTRY_VERIFY((dialogo = dialogoNombrado(u"DialogoCambiarPin"_s)));
        auto *guardar = visible<QPushButton>(dialogo, u"botonPrimario"_s);

        // Neither a missing password nor a short PIN sends anything or says anything.
        for (const auto &[password, pin] : {std::pair{u""_s, u"123456"_s},
                                            std::pair{u" mi clave "_s, u" 12345"_s}}) {
            // The first pair lacks the password. In the second the PIN is six characters long with
            // its leading space but has only five digits, so a check on the raw length would let
            // it through.
            escribir(dialogo, u"campoPassword"_s, password);
            escribir(dialogo, u"campoPin"_s, pin);
            guardar->click();
        }
        QVERIFY(esperarCalma()); // refused forms send nothing
        QCOMPARE(_acceso->cuenta("/auth/cambiar-pin"), 0);
        QVERIFY(!visible<QLabel>(dialogo, u"textoError"_s));

        // A wrong current password: 400 (a 401 would renew the tokens and then sign out).
        _tokens->proteger("POST", "/auth/cambiar-pin",
                          Respuesta::error(400, u"Contraseña actual incorrecta"_s));
        // Only the PIN is rewritten; the password is still " mi clave " from the last pass of the
        // loop above.
        escribir(dialogo, u"campoPin"_s, u"123456"_s);
        // Submits with Return from the PIN field, while the retry below uses the button, so both
        // ways of sending are covered.
        QTest::keyClick(visible<CampoTexto>(dialogo, u"campoPin"_s)->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(visible<QLabel>(dialogo, u"textoError"_s));
        QCOMPARE(visible<QLabel>(dialogo, u"textoError"_s)->text(), u"Contraseña actual incorrecta"_s);
        QVERIFY(dialogo->isVisible());
        // A refusal must leave both fields as typed, since the retry below sends them again
        // without retyping.
        QCOMPARE(visible<CampoTexto>(dialogo, u"campoPassword"_s)->texto(), u" mi clave "_s);
        QCOMPARE(visible<CampoTexto>(dialogo, u"campoPin"_s)->texto(), u"123456"_s);
        // Escape must not dismiss this dialog, or the typed values would be lost.
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QVERIFY(dialogo->isVisible());

        _tokens->proteger("POST", "/auth/cambiar-pin", Respuesta::json(Json::object()));
        guardar->click();
        QTRY_VERIFY(!dialogoNombrado(u"DialogoCambiarPin"_s));
        // Two requests in all: the refused one and the retry. The password travels with its outer
        // spaces, because they may be part of it.
        const QList<Solicitud> envios = _acceso->solicitudesA("/auth/cambiar-pin", "POST");
        QCOMPARE(envios.size(), 2);
        QVERIFY(envios.last().json ==
                Json({{"password_actual", " mi clave "}, {"pin_nuevo", "123456"}}));
        // The page hears the dialog's end on a later turn.
        QTRY_COMPARE(mensajeActual(pagina), u"PIN actualizado"_s);
        // Changing the PIN alters nothing the profile shows, so the page does not read it again:
        // the count stays at 1.
        QCOMPARE(_acceso->cuenta("/auth/me"), 1);
    }

    void tarjeta2FASegunEstado_data()
    {
        QTest::addColumn<bool>("totp");
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("estado");
        QTest::newRow("apagada") << false << false << u"Desactivada"_s;
        QTest::newRow("app") << true << false << u"Activada (app autenticadora)"_s;
        // With both methods on, the card names the authenticator app, so the app takes precedence
        // over e-mail.
        QTest::newRow("ambas") << true << true << u"Activada (app autenticadora)"_s;
        QTest::newRow("correo") << false << true << u"Activada (correo electrónico)"_s;
    }
    void tarjeta2FASegunEstado()
    {
        QFETCH(bool, totp);
        QFETCH(bool, email);
        QFETCH(QString, estado);
        // Uses "administrador", the role that gets no PIN card, so this card is seen to be
        // independent of that rule.
        SeguridadCuentaPage *pagina = abrir(perfil(u"administrador"_s, totp, email));
        QVERIFY(pagina);
        QCOMPARE(visible<QLabel>(pagina, u"estado2FA"_s)->text(), estado);
        const bool activa = totp || email;
        // Turning off and turning on exclude each other: with either method active only the first
        // button is offered, and with neither only the two activation buttons.
        QCOMPARE(visible<QPushButton>(pagina, u"botonDesactivar2FA"_s) != nullptr, activa);
        if (activa) {
            QPushButton *desactivar = visible<QPushButton>(pagina, u"botonDesactivar2FA"_s);
            // Style sheet colours reach the palette when the widget is polished. Without this call
            // the palette could still hold the default text colour.
            desactivar->ensurePolished();
            QCOMPARE(desactivar->palette().color(QPalette::ButtonText), QColor(0xFFFF5252));
        }
        QCOMPARE(visible<QPushButton>(pagina, u"botonActivarApp"_s) != nullptr, !activa);
        QCOMPARE(visible<QPushButton>(pagina, u"botonActivarCorreo"_s) != nullptr, !activa);
    }

    void activarConApp()
    {
        // Captured by reference and read on each profile request, so flipping it later changes
        // what the reload sees without registering the route again.
        bool activada = false;
        SeguridadCuentaPage *pagina = abrir([&activada](const Solicitud &) {
            return Respuesta::json(perfil(u"cajero"_s, activada));
        });
        QVERIFY(pagina);
        // "%%%" is not valid base64, so there is no picture to show and the dialog has to fall
        // back to the typed key.
        _tokens->proteger("POST", "/auth/2fa/iniciar-activacion",
                          Respuesta::json(Json{{"secreto_base32", "JBFHX9CSUMMI2IFV"},
                                               {"qr_code_base64", "%%%"}}));
        _tokens->proteger("POST", "/auth/2fa/confirmar-activacion",
                          Respuesta::error(400, u"Código incorrecto"_s));
        visible<QPushButton>(pagina, u"botonActivarApp"_s)->click();
        QDialog *dialogo = nullptr;
        QTRY_VERIFY((dialogo = dialogoNombrado(u"DialogoActivar2FA"_s)));
        // The start is asked at once; an undecodable QR leaves the key, the field and "Confirmar".
        QTRY_VERIFY(visible<QLabel>(dialogo, u"clave"_s));
        QCOMPARE(_acceso->cuenta("/auth/2fa/iniciar-activacion", "POST"), 1);
        QCOMPARE(visible<QLabel>(dialogo, u"clave"_s)->text(), u"JBFHX9CSUMMI2IFV"_s);
        QCOMPARE(visible<QLabel>(dialogo, u"sinQr"_s)->text(),
                 u"No se pudo mostrar el código QR. Ingresa el código a mano."_s);
        auto *confirmar = visible<QPushButton>(dialogo, u"botonPrimario"_s);
        QVERIFY(confirmar->isEnabled());

        escribir(dialogo, u"campoCodigo"_s, u"   "_s);
        confirmar->click();
        QVERIFY(esperarCalma()); // a blank code sends nothing
        QCOMPARE(_acceso->cuenta("/auth/2fa/confirmar-activacion"), 0);

        // The code is trimmed for the request only; the field keeps its spaces after the refusal,
        // as checked below.
        escribir(dialogo, u"campoCodigo"_s, u" 123456 "_s);
        confirmar->click();
        QTRY_VERIFY(visible<QLabel>(dialogo, u"textoError"_s));
        QCOMPARE(visible<QLabel>(dialogo, u"textoError"_s)->text(), u"Código incorrecto"_s);
        // The refusal must keep the same key on screen: the user may have entered it in the app
        // already, and the next attempt sends that key again.
        QVERIFY(visible<QLabel>(dialogo, u"clave"_s));
        QCOMPARE(visible<CampoTexto>(dialogo, u"campoCodigo"_s)->texto(), u" 123456 "_s);

        // Ten codes from C0D1G0-01 to C0D1G0-10; the number is padded to two digits with a zero.
        QStringList codigos;
        for (int i = 1; i <= 10; ++i)
            codigos << u"C0D1G0-%1"_s.arg(i, 2, 10, QLatin1Char('0'));
        Json lista = Json::array();
        for (const QString &c : codigos)
            lista.push_back(c.toStdString());
        _tokens->proteger("POST", "/auth/2fa/confirmar-activacion",
                          Respuesta::json(Json{{"codigos_respaldo", lista}}));
        // Set before the click, so that any profile read after the confirmation already reports
        // the app as active.
        activada = true;
        confirmar->click();
        QTRY_VERIFY(visible<QTextEdit>(dialogo, u"codigosRespaldo"_s));
        const QList<Solicitud> envios = _acceso->solicitudesA("/auth/2fa/confirmar-activacion");
        QCOMPARE(envios.size(), 2);
        QVERIFY(envios.last().json ==
                Json({{"secreto_base32", "JBFHX9CSUMMI2IFV"}, {"codigo", "123456"}}));
        QCOMPARE(visible<QTextEdit>(dialogo, u"codigosRespaldo"_s)->toPlainText(),
                 codigos.join(u'\n'));
        // The backup codes step offers no cancel, and neither Escape nor close() ends it; the
        // dialog goes away through "botonListo", so the codes cannot be dismissed by accident.
        QVERIFY(!visible<QPushButton>(dialogo, u"botonCancelar"_s));
        QTest::keyClick(dialogo, Qt::Key_Escape);
        dialogo->close();
        QVERIFY(dialogoNombrado(u"DialogoActivar2FA"_s));

        visible<QPushButton>(dialogo, u"botonListo"_s)->click();
        QTRY_VERIFY(!dialogoNombrado(u"DialogoActivar2FA"_s));
        // The second read is the page reloading after the dialog ends; the card below takes its
        // new state from it.
        QTRY_COMPARE(_acceso->cuenta("/auth/me"), 2);
        QTRY_COMPARE(textoDe(visible<QLabel>(pagina, u"estado2FA"_s)),
                     u"Activada (app autenticadora)"_s);
    }

    // The scan step as the user sees it, read back by a QR reader.
    void qrSeLeeConUnTelefono()
    {
        const QString qrencode = QStandardPaths::findExecutable(u"qrencode"_s);
        const QString zbarimg = QStandardPaths::findExecutable(u"zbarimg"_s);
        // Both tools are external programs. A machine without either one skips the test instead of
        // failing it.
        if (qrencode.isEmpty() || zbarimg.isEmpty())
            QSKIP("qrencode and zbarimg are needed (scripts/dependencias.sh)");
        QProcess generar;
        // Asks for one pixel per module and no margin, written to standard output. Any enlargement
        // or border in the final picture is therefore the dialog's doing.
        generar.start(qrencode, {u"-t"_s, u"PNG"_s, u"-s"_s, u"1"_s, u"-m"_s, u"0"_s, u"-o"_s,
                                 u"-"_s, kUriTotp});
        QVERIFY(generar.waitForFinished(10000));
        const QByteArray png = generar.readAllStandardOutput();
        // Catches a generator that ran but failed: it finishes normally as far as the wait can
        // tell, yet leaves no image.
        QVERIFY(!png.isEmpty());

        // The dialog is opened alone here, without the app or a stored session, so the route is
        // registered directly and not through the token helper.
        _acceso->responder("POST", "/auth/2fa/iniciar-activacion",
                          Respuesta::json(Json{{"secreto_base32", "JBFHX9CSUMMI2IFV"},
                                               {"qr_code_base64", png.toBase64().toStdString()}}));
        DialogoActivar2FA dialogo;
        dialogo.show();
        QTRY_VERIFY(!dialogo.cargando());
        auto *imagen = visible<QLabel>(&dialogo, u"imagenQr"_s);
        QVERIFY(imagen);
        // Grab only once the layout has given the label its whole square: a busy machine can
        // still be between layout passes when the width first fits.
        QTRY_VERIFY(imagen->isVisible() && imagen->width() >= 200 &&
                    imagen->height() >= imagen->pixmap().height());
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(u"paso.png"_s);
        // Grabs the label as painted, including scaling and surroundings, so the reader gets what
        // is on screen and not the source image.
        QVERIFY(imagen->grab().save(ruta));
        QProcess leer;
        // The raw option prints the content without the symbol type in front, and the quiet one
        // drops the summary. The trim below removes the line end the tool adds.
        leer.start(zbarimg, {u"--raw"_s, u"-q"_s, ruta});
        QVERIFY(leer.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(leer.readAllStandardOutput()).trimmed(), kUriTotp);
    }

    void activarPorCorreo()
    {
        SeguridadCuentaPage *pagina = abrir(perfil(u"cajero"_s));
        QVERIFY(pagina);
        _tokens->proteger("POST", "/auth/2fa/email/iniciar-activacion", Respuesta::json(Json::object()));
        _tokens->proteger("POST", "/auth/2fa/email/confirmar-activacion",
                          Respuesta::json(Json::object()));
        visible<QPushButton>(pagina, u"botonActivarCorreo"_s)->click();
        QDialog *dialogo = nullptr;
        QTRY_VERIFY((dialogo = dialogoNombrado(u"DialogoActivar2FAEmail"_s)));
        QVERIFY(esperarCalma()); // opening the dialog sends nothing yet
        QCOMPARE(_acceso->cuenta("/auth/2fa/email/iniciar-activacion"), 0);
        // The same button serves both steps and just changes its text, so this pointer stays valid
        // after the first click.
        auto *primario = visible<QPushButton>(dialogo, u"botonPrimario"_s);
        QCOMPARE(primario->text(), u"Enviarme un código"_s);
        primario->click();
        QTRY_VERIFY(visible<CampoTexto>(dialogo, u"campoCodigo"_s));
        QCOMPARE(primario->text(), u"Confirmar"_s);
        escribir(dialogo, u"campoCodigo"_s, u" 654321 "_s);
        visible<QPushButton>(dialogo, u"botonReenviar"_s)->click();
        QTRY_VERIFY(visible<QLabel>(dialogo, u"textoAviso"_s));
        QCOMPARE(visible<QLabel>(dialogo, u"textoAviso"_s)->text(), u"Te reenviamos un código nuevo."_s);
        // One request from the first step and one from the resend: both use the same route.
        QCOMPARE(_acceso->cuenta("/auth/2fa/email/iniciar-activacion", "POST"), 2);
        // Asking for another code does not clear what was already typed.
        QCOMPARE(visible<CampoTexto>(dialogo, u"campoCodigo"_s)->texto(), u" 654321 "_s);

        primario->click();
        QTRY_VERIFY(!dialogoNombrado(u"DialogoActivar2FAEmail"_s));
        const QList<Solicitud> confirmaciones =
            _acceso->solicitudesA("/auth/2fa/email/confirmar-activacion");
        QVERIFY(confirmaciones.constFirst().json == Json({{"codigo", "654321"}}));
        QTRY_COMPARE(_acceso->cuenta("/auth/me"), 2);
    }

    // The 2FA start and the code resend that go out unanswered say so in orange, as every
    // other account request does, and the page reloads whichever way the dialog closes.
    void inicio2FASinRespuesta_data()
    {
        QTest::addColumn<bool>("correo");
        QTest::newRow("app") << false;
        QTest::newRow("reenvío por correo") << true;
    }
    void inicio2FASinRespuesta()
    {
        QFETCH(bool, correo);
        SeguridadCuentaPage *pagina = abrir(perfil(u"cajero"_s));
        QVERIFY(pagina);
        // The two routes share one reply body below; the e-mail route needs none of its fields.
        const char *ruta =
            correo ? "/auth/2fa/email/iniciar-activacion" : "/auth/2fa/iniciar-activacion";
        _tokens->proteger("POST", ruta,
                          Respuesta::json(Json{{"secreto_base32", "JBFHX9CSUMMI2IFV"},
                                               {"qr_code_base64", "%%%"}}));
        const QString nombre = correo ? u"DialogoActivar2FAEmail"_s : u"DialogoActivar2FA"_s;
        QDialog *dialogo = nullptr;
        if (correo) {
            visible<QPushButton>(pagina, u"botonActivarCorreo"_s)->click();
            QTRY_VERIFY((dialogo = dialogoNombrado(nombre)));
            visible<QPushButton>(dialogo, u"botonPrimario"_s)->click();
            QTRY_VERIFY(visible<CampoTexto>(dialogo, u"campoCodigo"_s));
            // The first code has to be answered normally or the dialog would not reach its second
            // step. The connection starts dropping replies just before the resend.
            _acceso->fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
            visible<QPushButton>(dialogo, u"botonReenviar"_s)->click();
        } else {
            // This dialog sends its request as it opens, so the delivery mode must be changed
            // before the click that opens it.
            _acceso->fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
            visible<QPushButton>(pagina, u"botonActivarApp"_s)->click();
            QTRY_VERIFY((dialogo = dialogoNombrado(nombre)));
        }
        QTRY_VERIFY(visible<QLabel>(dialogo, u"textoError"_s));
        QLabel *error = visible<QLabel>(dialogo, u"textoError"_s);
        QVERIFY2(error->text().startsWith(u"No sabemos si se guardó"_s), qPrintable(error->text()));
        const QColor naranja = QColor::fromRgba(colores::aviso);
        // Matches red, green and blue up to the comma after them and leaves the alpha open, so a
        // change of opacity does not break the check.
        QVERIFY2(
            error->styleSheet().contains(
                u"rgba(%1, %2, %3,"_s.arg(naranja.red()).arg(naranja.green()).arg(naranja.blue())),
            qPrintable(error->styleSheet()));
        // Back to normal before closing, since the reload that follows needs an answer.
        _acceso->fijarEntrega(ServidorFalso::Entrega::normal);
        // Counted here and compared with one more, so the check depends only on the reload caused
        // by closing, even though the dialog is cancelled.
        const int perfiles = _acceso->cuenta("/auth/me");
        visible<QPushButton>(dialogo, u"botonCancelar"_s)->click();
        QTRY_VERIFY(!dialogoNombrado(nombre));
        QTRY_COMPARE(_acceso->cuenta("/auth/me"), perfiles + 1);
    }

    void desactivarConEspacios()
    {
        SeguridadCuentaPage *pagina = abrir(perfil(u"cajero"_s, true));
        QVERIFY(pagina);
        _tokens->proteger("POST", "/auth/2fa/desactivar", Respuesta::json(Json::object()));
        visible<QPushButton>(pagina, u"botonDesactivar2FA"_s)->click();
        QDialog *dialogo = nullptr;
        QTRY_VERIFY((dialogo = dialogoNombrado(u"DialogoDesactivar2FA"_s)));
        // The field is still empty at this point, which is the case that gets refused.
        visible<QPushButton>(dialogo, u"botonPrimario"_s)->click();
        QVERIFY(esperarCalma()); // a blank password sends nothing
        QCOMPARE(_acceso->cuenta("/auth/2fa/desactivar"), 0);
        // Three spaces count as a password and go out unchanged. Unlike the codes, passwords are
        // not trimmed: doing so would turn this one into an empty value.
        escribir(dialogo, u"campoPassword"_s, u"   "_s);
        visible<QPushButton>(dialogo, u"botonPrimario"_s)->click();
        QTRY_VERIFY(!dialogoNombrado(u"DialogoDesactivar2FA"_s));
        const QList<Solicitud> envios = _acceso->solicitudesA("/auth/2fa/desactivar");
        QVERIFY(envios.constFirst().json == Json({{"password", "   "}}));
        QTRY_COMPARE(_acceso->cuenta("/auth/me"), 2);
    }

    // A refusal shows its line without squeezing the field: what was typed stays in view.
    void desactivarRechazadoConservaElCampo()
    {
        SeguridadCuentaPage *pagina = abrir(perfil(u"cajero"_s, true));
        QVERIFY(pagina);
        _tokens->proteger("POST", "/auth/2fa/desactivar",
                          Respuesta::error(400, u"Contraseña incorrecta"_s));
        visible<QPushButton>(pagina, u"botonDesactivar2FA"_s)->click();
        QDialog *dialogo = nullptr;
        QTRY_VERIFY((dialogo = dialogoNombrado(u"DialogoDesactivar2FA"_s)));
        auto *campo = visible<CampoTexto>(dialogo, u"campoPassword"_s);
        // The hint under the field is part of the layout before the error arrives, so the new line
        // has to find room beside it.
        QCOMPARE(campo->textoPista(), u"Campo obligatorio."_s);
        escribir(dialogo, u"campoPassword"_s, u"clave-equivocada"_s);
        visible<QPushButton>(dialogo, u"botonPrimario"_s)->click();
        QTRY_VERIFY(visible<QLabel>(dialogo, u"textoError"_s));
        QCOMPARE(visible<QLabel>(dialogo, u"textoError"_s)->text(), u"Contraseña incorrecta"_s);
        // Runs the pending layout requests for all widgets now. Otherwise the heights below could
        // be those from before the error line appeared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Compares with the size hint and not with fixed pixels, so the check holds for any font
        // or style. The inner line edit is measured too, as it could be squeezed while its
        // container keeps its height.
        QVERIFY(campo->height() >= campo->sizeHint().height());
        QVERIFY(campo->lineEdit()->height() >= campo->lineEdit()->sizeHint().height());
        QCOMPARE(campo->texto(), u"clave-equivocada"_s);
        // The refusal left the dialog open, so it is ended here before cleanup() shuts the app
        // down.
        dialogo->reject();
    }

    void filasDeSesiones_data()
    {
        QTest::addColumn<QString>("agente");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<int>("icono");
        // This agent also contains "Linux", and the iPad one below contains "Mac OS X"; the mobile
        // system has to win in both.
        QTest::newRow("android") << u"Mozilla/5.0 (Linux; Android 14; Pixel 8)"_s << u"Android"_s
                                 << int(Icono::telefono);
        QTest::newRow("ipad") << u"Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)"_s << u"iOS"_s
                              << int(Icono::telefono);
        QTest::newRow("windows") << u"Mozilla/5.0 (Windows NT 10.0; Win64)"_s << u"Windows"_s
                                 << int(Icono::computadora);
        // An empty agent and an unrecognised one share the generic icon but not the label: only
        // the empty one is called unknown.
        QTest::newRow("vacío") << u""_s << u"Dispositivo desconocido"_s << int(Icono::dispositivos);
        QTest::newRow("otro") << u"curl/8.0"_s << u"Navegador web"_s << int(Icono::dispositivos);
    }
    void filasDeSesiones()
    {
        QFETCH(QString, agente);
        QFETCH(QString, etiqueta);
        QFETCH(int, icono);
        // Works on a bare value with no page or server, because the label and the icon depend on
        // the agent text alone.
        SesionActiva s;
        s.idToken = u"t"_s;
        s.userAgent = agente;
        QCOMPARE(s.etiquetaDispositivo(), etiqueta);
        QCOMPARE(int(SeccionSesionesActivas::_iconoDispositivo(s)), icono);
    }

    void cerrarSesiones()
    {
        // Replaces the default list before the page opens. The first id holds a slash, to check
        // how it is put in a URL, and that entry has no address.
        _tokens->proteger("GET", "/auth/sesiones",
                          Respuesta::json(Json::array(
                              {sesion("tok/1", "Mozilla/5.0 (Linux; Android 14)", std::nullopt),
                               sesion("s2", "Mozilla/5.0 (Windows NT 10.0)", "10.0.0.2")})));
        SeguridadCuentaPage *pagina = abrir(perfil(u"cajero"_s));
        QVERIFY(pagina);
        QCOMPARE(filas(pagina), (QStringList{u"tok/1"_s, u"s2"_s}));
        QWidget *fila = visible<QWidget>(pagina, u"sesion_tok/1"_s);
        QCOMPARE(visible<QLabel>(fila, u"tituloSesion"_s)->text(), u"Android"_s);
        // The creation time 18:05 has no zone and is read as UTC; the company's zone is six hours
        // behind on that date, which gives 12:05. The null address becomes "IP desconocida".
        QCOMPARE(visible<QLabel>(fila, u"subtituloSesion"_s)->text(),
                 u"IP desconocida · desde 02/03/2026 12:05"_s);

        // Presses the close button of one row and waits for the question. The row is looked up on
        // each call, because the list may have been rebuilt since the last one. The inner lambda
        // confines the macro's return, so a timeout yields nullptr.
        const auto pedirCierre = [&](const QString &id) -> QDialog * {
            visible<QToolButton>(visible<QWidget>(pagina, u"sesion_"_s + id),
                                 u"botonCerrarSesion"_s)
                ->click();
            QDialog *confirmar = nullptr;
            [&] { QTRY_VERIFY((confirmar = dialogoNombrado(u"tvxConfirmarAccion"_s))); }();
            return confirmar;
        };
        // Esc answers no: nothing is sent.
        QDialog *confirmar = pedirCierre(u"tok/1"_s);
        QVERIFY(confirmar);
        // With no address the question names just the device; the one for "s2" further down adds
        // its address in brackets.
        QCOMPARE(visible<QLabel>(confirmar, u"mensaje"_s)->text(),
                 u"¿Cerrar la sesión de Android? Ese dispositivo tendrá que iniciar sesión de nuevo."_s);
        QTest::keyClick(confirmar, Qt::Key_Escape);
        QTRY_VERIFY(!dialogoNombrado(u"tvxConfirmarAccion"_s));
        QVERIFY(esperarCalma()); // a dismissed question sends nothing
        QCOMPARE(_acceso->cuenta(Ruta::prefijo("/auth/sesiones/"), "DELETE"), 0);

        // A failure keeps the row and says so in the orange bar.
        _tokens->proteger("DELETE", Ruta::prefijo("/auth/sesiones/"), Respuesta::error(500, u"x"_s));
        confirmar = pedirCierre(u"s2"_s);
        QCOMPARE(visible<QLabel>(confirmar, u"mensaje"_s)->text(),
                 u"¿Cerrar la sesión de Windows (10.0.0.2)? Ese dispositivo tendrá que iniciar "
                 u"sesión de nuevo."_s);
        visible<QPushButton>(confirmar, u"botonConfirmar"_s)->click();
        QTRY_COMPARE(mensajeActual(pagina), u"No se pudo cerrar la sesión: "_s + kCaido);
        QCOMPARE(barraActual(pagina)->fondo(), QColor(0xFFEF6C00));
        // The id being closed is cleared when the attempt ends. Waiting for that keeps the next
        // close from starting while this one is still running.
        QTRY_VERIFY(!pagina->cerrandoIdToken());
        QCOMPARE(filas(pagina), (QStringList{u"tok/1"_s, u"s2"_s}));

        // Sent but never answered: the list is asked for again, since the close may have happened.
        const int listas = _acceso->cuenta("/auth/sesiones", "GET");
        // The server accepts the request and drops the connection, and it keeps doing so until the
        // mode is set back below.
        _acceso->fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        visible<QPushButton>(pedirCierre(u"s2"_s), u"botonConfirmar"_s)->click();
        QTRY_VERIFY(mensajeActual(pagina).contains(u"No sabemos si se guardó"_s));
        QTRY_COMPARE(_acceso->cuenta("/auth/sesiones", "GET"), listas + 1);
        QTRY_VERIFY(!pagina->cerrandoIdToken() && !pagina->cargandoSesiones());
        // With the outcome unknown, neither row may disappear.
        QCOMPARE(filas(pagina), (QStringList{u"tok/1"_s, u"s2"_s}));
        _acceso->fijarEntrega(ServidorFalso::Entrega::normal);

        // Closing drops the row without asking for the list again; the last one leaves the text.
        _tokens->proteger("DELETE", Ruta::prefijo("/auth/sesiones/"), Respuesta::json(Json{{"mensaje", "Sesión cerrada"}}));
        visible<QPushButton>(pedirCierre(u"tok/1"_s), u"botonConfirmar"_s)->click();
        QTRY_COMPARE(filas(pagina), QStringList{u"s2"_s});
        const QList<Solicitud> cierres = _acceso->solicitudesA(Ruta::prefijo("/auth/sesiones/"), "DELETE");
        // The slash is escaped as %2F so the id stays a single path segment. The last request is
        // the one to look at, since the earlier attempts on "s2" are recorded as well.
        QCOMPARE(cierres.last().ruta, u"/auth/sesiones/tok%2F1"_s);
        visible<QPushButton>(pedirCierre(u"s2"_s), u"botonConfirmar"_s)->click();
        QTRY_VERIFY(filas(pagina).isEmpty());
        QTRY_VERIFY(visible<QLabel>(pagina, u"sinSesiones"_s));
        QCOMPARE(visible<QLabel>(pagina, u"sinSesiones"_s)->text(), u"No hay sesiones activas."_s);
        // Still the count reached after the unanswered close: the two successful ones removed
        // their rows locally.
        QCOMPARE(_acceso->cuenta("/auth/sesiones", "GET"), listas + 1);
    }
};

TOVARAL_PRUEBA(TstSeguridadCuentaPage)
#include "tst_seguridad_cuenta_page.moc"
