// The root gate and the e-mail sign-in page, through the real root view against the fake server.
#include "con_app.h"
#include "con_servidor.h"
#include "core/navigation/navegador.h"
#include "core/navigation/seccion.h"
#include "core/network/api_service.h"
#include "core/network/auth_session.h"
#include "core/network/dispositivo_session.h"
#include "core/utils/fechas.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "main/app_shell.h"
#include "main/auth_gate.h"
#include "main/tovaral_app.h"
#include "pages/auth/login_page.h"
#include "pages/auth/pin_login_page.h"
#include "pages/legal/aceptar_legal_page.h"
#include "pages/productos/panel_filtros_producto.h"

#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "tokens_falsos.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;

namespace {

// The answer the fake server gives for a user, sent alone from /auth/me and nested inside
// sesionJson. Its time zone, role and company name differ on purpose from those in sesionGuardada:
// a test that ends in America/Tijuana has taken the server's data, and one that ends in
// America/Merida the stored data. Make the zones equal and those checks prove nothing.
Json usuarioJson(bool reAceptar = false)
{
    return Json{{"id_usuario", 7},
                {"id_empresa", "12"},
                {"nombre", "Ana"},
                {"email", "ana@taller.mx"},
                {"rol", "administrador"},
                {"empresa", {{"nombre", "Refacciones del Norte"}, {"zona_horaria", "America/Tijuana"}}},
                {"requiere_re_aceptar_legal", reAceptar}};
}

// The full answer to a successful sign-in. The flag is handed on to usuarioJson, so
// sesionJson(true) signs in a user who still has to accept the legal texts again.
Json sesionJson(bool reAceptar = false)
{
    return Json{{"access_token", "acceso-1"},
                {"refresh_token", "refresco-1"},
                {"usuario", usuarioJson(reAceptar)}};
}

// A complete session for the tests to store before the app starts. It names the same user 7 and
// company 12 as usuarioJson, so the server's answer confirms this session rather than replacing it
// with somebody else's.
AuthSession::Datos sesionGuardada()
{
    AuthSession::Datos datos;
    datos.token = QStringLiteral("acceso-1");
    datos.refreshToken = QStringLiteral("refresco-1");
    datos.idUsuario = QStringLiteral("7");
    datos.nombre = QStringLiteral("Ana");
    datos.rol = QStringLiteral("cajero");
    datos.idEmpresa = QStringLiteral("12");
    datos.nombreEmpresa = QStringLiteral("Guardada S.A.");
    datos.zonaHoraria = QStringLiteral("America/Merida");
    return datos;
}

// Gives the navigator's current page as a T, or null when the page is of another type. That makes
// it usable both as a condition to wait on and, negated, as proof that a page was not reached.
template<typename T>
T *paginaComo()
{
    return qobject_cast<T *>(navegador().paginaActual());
}

} // namespace

// Each test prepares the stores and the server's answers first, then opens the app and waits for
// the page the gate settles on. The order matters because the gate looks at the stored session and
// asks the server as part of starting.
class TstAuthGate : public QObject
{
    Q_OBJECT
private:
    // Declared before _app, so it is also destroyed after it, the same order that init and cleanup
    // follow by hand.
    ConServidor _servidor;
    ConApp _app;

    // Opens the app with no particular size. Tests that start this way check widgets with
    // isVisibleTo, which answers relative to an ancestor and so does not depend on the window
    // being on screen.
    void arrancar() { _app.abrir(QSize(), false); }
    LoginPage *esperarLogin() { return _app.esperarVista<LoginPage>(); }

private slots:
    // Qt Test runs this before each test and again for each data row, so no row inherits answers
    // or request counts from the one before. A QVERIFY that fails here makes Qt skip the test
    // body.
    void init()
    {
        QVERIFY(_servidor.iniciar());
        QVERIFY(_app.iniciar());
        // Matches by prefix, so a legal page can load whichever document it asks for. The empty
        // list of sections is enough, since no test here reads the text.
        _servidor->responder("GET", Ruta::prefijo(QStringLiteral("/legal/")),
                             Respuesta::json(Json{{"titulo", "Aviso"}, {"secciones", Json::array()}}));
    }
    // Runs after a failed test too. The app ends before the server, the reverse of init, so the
    // client is closed while the server it talks to still exists.
    void cleanup()
    {
        _app.terminar();
        _servidor.terminar();
    }

    // The normal start: a stored session that /auth/me confirms leads to the shell, with the
    // server's data taking the place of the stored data.
    void sesionConfirmadaAbreElShell()
    {
        esperar(AuthSession().guardar(sesionGuardada()));
        _servidor->responder("GET", "/auth/me", Respuesta::json(usuarioJson()));
        arrancar();
        AppShell *shell = nullptr;
        // The macro evaluates its expression again until it is true or the time runs out, so the
        // assignment inside leaves the pointer set to the page that ended the wait.
        QTRY_VERIFY_WITH_TIMEOUT((shell = paginaComo<AppShell>()), 10000);
        // The stored session says America/Merida, so this value can only have come from the
        // /auth/me answer.
        QCOMPARE(zonaHorariaActiva(), QStringLiteral("America/Tijuana"));
        // A depth of 1 means the shell took the gate's place instead of being stacked on top of
        // it, so there is no gate to go back to.
        QCOMPARE(navegador().profundidad(), 1);
    }

    // With the server out of reach, the stored session alone must be enough to open the shell. A
    // failed connection is not the same as a 401, which ends the session in
    // sesionVencidaVaAlLoginAunEmparejado.
    void servidorCaidoAbreElShellGuardado()
    {
        esperar(AuthSession().guardar(sesionGuardada()));
        // Set before arrancar, so that the gate's first request already goes to an address that
        // refuses the connection.
        ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
        arrancar();
        QTRY_VERIFY_WITH_TIMEOUT(paginaComo<AppShell>(), 15000);
        // No answer arrived, so the zone has to be the one in sesionGuardada.
        QCOMPARE(zonaHorariaActiva(), QStringLiteral("America/Merida"));
    }

    // A store that cannot be read is not a sign-out: the gate says so, keeps the sign-in and
    // finds it again once the store answers.
    void almacenIlegibleNoCierraLaSesion()
    {
        esperar(AuthSession().guardar(sesionGuardada()));
        _servidor->responder("GET", "/auth/me", Respuesta::json(usuarioJson()));
        // Switched on only after the session has been stored: the test needs a session that exists
        // but cannot be read, not an empty store.
        _servidor.entorno().secretos().establecerFallaAlLeer(true);
        arrancar();
        AuthGate *puerta = nullptr;
        // The page is tested for null before almacenIlegible is called, as the gate may not be the
        // current page in the first rounds of the wait.
        QTRY_VERIFY_WITH_TIMEOUT((puerta = paginaComo<AuthGate>()) && puerta->almacenIlegible(),
                                 10000);
        QVERIFY(!puerta->findChild<LoginPage *>());
        auto *texto = puerta->findChild<QLabel *>(QStringLiteral("errorAlmacen"));
        QVERIFY(texto && texto->isVisibleTo(puerta));
        QCOMPARE(texto->text(), textoAlmacenSinLectura());

        _servidor.entorno().secretos().establecerFallaAlLeer(false);
        // The retry works on the same gate, without reopening the app. With reading restored it
        // finds the session, /auth/me confirms it and the shell opens.
        puerta->findChild<QPushButton *>(QStringLiteral("botonReintentar"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(paginaComo<AppShell>(), 10000);
    }

    // With nothing stored, a store that does not answer leaves the sign-in page in reach, its
    // e-mail field ready for typing; each attempt asks the store again, so one that came back
    // signs in without a restart.
    void almacenCaidoSinSesionVaAlLogin()
    {
        // The failed attempt is reported to the server, so the route needs an answer of its own
        // here.
        _servidor->responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
        _servidor->responder("POST", "/auth/login", Respuesta::json(sesionJson()));
        _servidor.entorno().secretos().establecerFallando(true);
        _app.abrir(QSize(1280, 720)); // on screen: the page takes the focus as it shows
        LoginPage *login = esperarLogin();
        QVERIFY(login);
        auto *email = login->findChild<CampoTexto *>(QStringLiteral("campoEmail"));
        // focusWidget on the window tells which child would receive the keys even if the desktop
        // has not made the window active. The focus sits on the inner line edit, not on the
        // CampoTexto around it.
        QTRY_COMPARE(login->window()->focusWidget(), email->lineEdit());

        email->establecerTexto(QStringLiteral("ana@taller.mx"));
        login->findChild<CampoTexto *>(QStringLiteral("campoPassword"))
            ->establecerTexto(QStringLiteral("x"));
        auto *iniciar = login->findChild<QPushButton *>(QStringLiteral("botonIniciar"));
        iniciar->click();
        // The server accepts this sign-in, so the error comes from the store, where the session
        // could not be kept.
        QTRY_COMPARE_WITH_TIMEOUT(login->error(),
                                  std::optional(LoginPage::textoAlmacenNoDisponible()), 10000);
        // The page must have finished the first attempt before the second click, or that click
        // would land while the page is still busy.
        QTRY_VERIFY(!login->cargando());

        _servidor.entorno().secretos().establecerFallando(false);
        iniciar->click();
        QTRY_VERIFY_WITH_TIMEOUT(paginaComo<AppShell>(), 10000);
        // One request for each click: the second attempt signs in anew instead of reusing the
        // answer that the first could not store.
        QCOMPARE(_servidor->cuenta(QStringLiteral("/auth/login")), 2);
    }

    // A pairing that is stored but cannot be read is not a fresh PC: the gate says so.
    void almacenCaidoConEmparejamientoLoDice()
    {
        // Only the pairing is stored, with no user session. The id 3 is the one that appears in
        // the route /dispositivos/3/usuarios when the PIN page loads its users.
        esperar(DispositivoSession().guardar(
            {QStringLiteral("3"), QStringLiteral("Caja 1"), QStringLiteral("secreto")}));
        _servidor.entorno().secretos().establecerFallaAlLeer(true);
        arrancar();
        AuthGate *puerta = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((puerta = paginaComo<AuthGate>()) && puerta->almacenIlegible(),
                                 10000);
        // Falling back to the e-mail page would treat a paired PC as one that was never paired.
        QVERIFY(!puerta->findChild<LoginPage *>());
    }

    // A page that asks for more height than the window has (the inventory's filter panel
    // opened on a 1280 by 720 screen at 125 %) scrolls or gives way: the window keeps its size.
    void laVentanaNoCreceConUnaPagina()
    {
        esperar(AuthSession().guardar(sesionGuardada()));
        _servidor->responder("GET", "/auth/me", Respuesta::json(usuarioJson()));
        // 1280 by 720 at 125 % leaves 1280 / 1.25 = 1024 by 720 / 1.25 = 576 logical pixels, which
        // is the size used here.
        TovaralApp &raiz = _app.abrir(QSize(1024, 576));
        AppShell *shell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shell = paginaComo<AppShell>()), 10000);
        shell->seleccionarSeccion(Seccion::inventario);
        PanelFiltrosProducto *filtros = nullptr;
        // isVisible, unlike isVisibleTo, needs the whole chain of parents to be shown, so the
        // panel is really on screen before it is expanded.
        QTRY_VERIFY_WITH_TIMEOUT(
            (filtros = shell->findChild<PanelFiltrosProducto *>()) && filtros->isVisible(), 10000);
        filtros->establecerExpandido(true);
        QTRY_VERIFY(filtros->expandido());
        // Expanding the panel only posts layout requests. They are delivered here, and
        // processEvents then handles what they set off, so a window that was going to grow has
        // done so before its size is compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCOMPARE(raiz.size(), QSize(1024, 576));
    }

    // A session that is really over: /auth/me answers 401, the attempt to renew the token gets 401
    // as well, and the session is dropped. The PC is paired, yet the e-mail page appears rather
    // than the PIN page.
    void sesionVencidaVaAlLoginAunEmparejado()
    {
        esperar(DispositivoSession().guardar({QStringLiteral("3"), QStringLiteral("Caja 1"),
                                              QStringLiteral("secreto")}));
        esperar(AuthSession().guardar(sesionGuardada()));
        _servidor->responder("GET", "/auth/me", Respuesta::error(401, QStringLiteral("Token vencido")));
        _servidor->responder("POST", "/auth/refrescar-token",
                             Respuesta::error(401, QStringLiteral("Refresh inválido")));
        arrancar();
        QTRY_VERIFY_WITH_TIMEOUT(paginaComo<LoginPage>(), 10000);
        // Not a bare sign-in page: it says the session ended, and the server's reason.
        QCOMPARE(paginaComo<LoginPage>()->avisoSesion(),
                 std::optional(textoSesionTerminada() + QStringLiteral(" Refresh inválido")));
        // Nothing loads any more, so the session was removed from the store and the next start
        // will not try it again.
        QVERIFY(!esperar(AuthSession().cargar()));
        QVERIFY(esperar(DispositivoSession().cargar())); // the pairing stays
    }

    // Both rows start without a user session; only the pairing decides which sign-in page appears.
    void sinSesion_data()
    {
        QTest::addColumn<bool>("emparejado");
        QTest::newRow("PC emparejada") << true;
        QTest::newRow("sin emparejar") << false;
    }
    void sinSesion()
    {
        QFETCH(bool, emparejado);
        if (emparejado)
            esperar(DispositivoSession().guardar({QStringLiteral("3"), QStringLiteral("Caja 1"),
                                                  QStringLiteral("secreto")}));
        // Set for both rows, so that in the unpaired row a count of 0 shows that the question was
        // never asked.
        _servidor->responder("GET", "/dispositivos/3/usuarios",
                             Respuesta::json(Json::array({Json{{"id_usuario", "5"}, {"nombre", "Ana"}}})));
        arrancar();
        if (emparejado) {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PinLoginPage *>(ConApp::vista()), 10000);
            // Its link to the e-mail sign-in shows the e-mail page and keeps the pairing.
            ConApp::vista()->findChild<QPushButton *>(QStringLiteral("enlaceEmail"))->click();
            QVERIFY(esperarLogin());
            QVERIFY(esperar(DispositivoSession().cargar()));
        } else {
            QVERIFY(esperarLogin());
        }
        // The PIN page asks for its user list; the e-mail page asks for nothing.
        if (emparejado)
            QVERIFY(_servidor->esperarSolicitudes(1));
        // total counts requests to all routes and cuenta only those to the user list. With both at
        // 1, the single request of the paired row is the user list, and moving on to the e-mail
        // page added none.
        QCOMPARE(_servidor->total(), emparejado ? 1 : 0);
        QCOMPARE(_servidor->cuenta("/dispositivos/3/usuarios", "GET"), emparejado ? 1 : 0);
    }

    // Errors stay hidden while the user types and appear with the click, read here without waiting
    // because the check runs inside the click itself.
    void formularioValidaSoloAlEnviar()
    {
        arrancar();
        LoginPage *login = esperarLogin();
        auto *email = login->findChild<CampoTexto *>(QStringLiteral("campoEmail"));
        auto *password = login->findChild<CampoTexto *>(QStringLiteral("campoPassword"));
        email->establecerTexto(QStringLiteral("ana"));
        QVERIFY(email->error().isEmpty());
        login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
        QCOMPARE(email->error(), QStringLiteral("Email no válido"));
        QCOMPARE(password->error(), QStringLiteral("Ingresa tu contraseña"));
        // Spaces alone count as an empty field: the message changes from an invalid e-mail to a
        // missing one.
        email->establecerTexto(QStringLiteral("  "));
        login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
        QCOMPARE(email->error(), QStringLiteral("Ingresa tu email"));
        // Two clicks, both stopped by the form, so no sign-in request left the PC.
        QCOMPARE(_servidor->cuenta(QStringLiteral("/auth/login")), 0);
    }

    void eleccionDeEmpresaReenviaConId()
    {
        // Queued answers are used up in order: the first sign-in gets the list of companies, the
        // second the session. A single responder would give the same answer to both.
        _servidor->encolar("POST", "/auth/login",
                           Respuesta::json(Json{{"requiere_seleccion_empresa", true},
                                                {"opciones", Json::array({Json{{"id_empresa", 5}, {"nombre", "Sucursal Centro"}},
                                                                          Json{{"id_empresa", 9}, {"nombre", "Sucursal Sur"}}})}}));
        _servidor->encolar("POST", "/auth/login", Respuesta::json(sesionJson()));
        arrancar();
        LoginPage *login = esperarLogin();
        // The spaces around the e-mail and the password made of one space are part of the test:
        // both have to reach the server exactly as typed, in the first request and in the repeated
        // one.
        login->findChild<CampoTexto *>(QStringLiteral("campoEmail"))->establecerTexto(QStringLiteral(" ana@taller.mx "));
        login->findChild<CampoTexto *>(QStringLiteral("campoPassword"))->establecerTexto(QStringLiteral(" "));
        login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
        QPushButton *sur = nullptr;
        // The button's name ends in the company's id, so empresa_9 is the second option, Sucursal
        // Sur.
        QTRY_VERIFY_WITH_TIMEOUT((sur = login->findChild<QPushButton *>(QStringLiteral("empresa_9"))), 10000);
        const auto etiquetas = login->findChildren<QLabel *>();
        QVERIFY(std::any_of(etiquetas.begin(), etiquetas.end(), [](QLabel *l) {
            return l->isVisibleTo(l->window()) && l->text() == QStringLiteral("Tu cuenta existe en más de una empresa");
        }));
        sur->click();
        QTRY_VERIFY_WITH_TIMEOUT(paginaComo<AppShell>(), 10000);
        const auto envios = _servidor->solicitudesA(QStringLiteral("/auth/login"));
        QCOMPARE(envios.size(), 2);
        // The first request cannot name a company, because the user has not been offered a choice
        // yet.
        QVERIFY(!envios[0].json->contains("id_empresa"));
        QCOMPARE(envios[1].json->at("email"), Json(" ana@taller.mx "));
        QCOMPARE(envios[1].json->at("password"), Json(" "));
        // The id arrived as the number 9 in the options and goes back as the string "9".
        QCOMPARE(envios[1].json->at("id_empresa"), Json("9"));
        // The sign-in was stored before the next page appeared.
        QVERIFY(esperar(AuthSession().cargar()));
    }

    // A 401 from the code check means a wrong code, not an expired session, so it must not start a
    // token renewal the way a 401 from /auth/me does.
    void codigoIncorrectoNoRenueva()
    {
        // Leaves a token in the store without the rest of a session. The app still opens on the
        // sign-in page, but the client meets the 401 with an old token at hand.
        esperar(AuthSession().actualizarTokens(QStringLiteral("refresco-viejo"), QString()));
        _servidor->responder("POST", "/auth/login",
                             Respuesta::json(Json{{"requiere_2fa", true}, {"challenge_token", "reto"},
                                                  {"metodo_2fa", "totp"}}));
        _servidor->responder("POST", "/auth/verificar-2fa",
                             Respuesta::error(401, QStringLiteral("Código inválido")));
        arrancar();
        LoginPage *login = esperarLogin();
        login->findChild<CampoTexto *>(QStringLiteral("campoEmail"))->establecerTexto(QStringLiteral("ana@taller.mx"));
        login->findChild<CampoTexto *>(QStringLiteral("campoPassword"))->establecerTexto(QStringLiteral("x"));
        login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
        CampoTexto *codigo = login->findChild<CampoTexto *>(QStringLiteral("campoCodigo"));
        // The code field exists from the start and is only hidden, which is why it can be looked
        // up before the server has answered. The wait is for it to be shown.
        QTRY_VERIFY_WITH_TIMEOUT(codigo->isVisibleTo(login), 10000);
        // With the totp method the button to resend the code stays hidden.
        QVERIFY(login->findChild<QPushButton *>(QStringLiteral("botonReenviar"))->isHidden());
        codigo->establecerTexto(QStringLiteral(" 123456 "));
        login->findChild<QPushButton *>(QStringLiteral("botonVerificar"))->click();
        auto *caja = login->findChild<CajaAviso *>(QStringLiteral("cajaError2FA"));
        QTRY_COMPARE_WITH_TIMEOUT(caja->texto(), QStringLiteral("Código inválido"), 10000);
        QVERIFY(caja->isVisibleTo(login));
        // The spaces are cut off for the request only; the field keeps " 123456 " as typed, so the
        // user can correct it after the error.
        QCOMPARE(_servidor->ultima().json->at("codigo"), Json("123456"));
        QCOMPARE(_servidor->cuenta(QStringLiteral("/auth/refrescar-token")), 0);
        QCOMPARE(codigo->texto(), QStringLiteral(" 123456 "));
    }

    // A correct sign-in whose user must accept the legal texts again stops at that page instead of
    // the shell. The company's time zone is already active by then.
    void reaceptacionLegal()
    {
        _servidor->responder("POST", "/auth/login", Respuesta::json(sesionJson(true)));
        arrancar();
        LoginPage *login = esperarLogin();
        login->findChild<CampoTexto *>(QStringLiteral("campoEmail"))->establecerTexto(QStringLiteral("ana@taller.mx"));
        login->findChild<CampoTexto *>(QStringLiteral("campoPassword"))->establecerTexto(QStringLiteral("x"));
        login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(paginaComo<AceptarLegalPage>(), 10000);
        QCOMPARE(zonaHorariaActiva(), QStringLiteral("America/Tijuana"));
    }

    // A sign-in that fails on this PC or on an answer of the wrong shape says so and is
    // reported, instead of a silent button or the general text with nobody the wiser.
    void inicioQueFallaLoDice_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin almacén seguro") << QStringLiteral("almacen")
                                            << LoginPage::textoAlmacenNoDisponible();
        QTest::newRow("portal cautivo") << QStringLiteral("html") << mensajeErrorGeneral();
        QTest::newRow("json roto") << QStringLiteral("roto") << mensajeErrorGeneral();
    }
    void inicioQueFallaLoDice()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensaje);
        _servidor->responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
        if (caso == QStringLiteral("almacen")) {
            // The server's answer is good here, so the failure can only come from storing the
            // session.
            _servidor->responder("POST", "/auth/login", Respuesta::json(sesionJson()));
        } else {
            // Neither body can be parsed: one is a web page in place of JSON, the other is JSON
            // cut off right after its first key. Both must end in the same general message.
            _servidor->responder("POST", "/auth/login",
                                 Respuesta::cruda(caso == QStringLiteral("html")
                                                      ? QByteArray("<html>Inicia sesión en la red</html>")
                                                      : QByteArray(R"({"access_token":)"),
                                                  "text/html"));
        }
        arrancar();
        LoginPage *login = esperarLogin();
        // Set once the sign-in page is up, so the gate itself starts with a working store and only
        // the sign-in meets the failure.
        if (caso == QStringLiteral("almacen"))
            _servidor.entorno().secretos().establecerFallando(true);
        login->findChild<CampoTexto *>(QStringLiteral("campoEmail"))->establecerTexto(QStringLiteral("ana@taller.mx"));
        login->findChild<CampoTexto *>(QStringLiteral("campoPassword"))->establecerTexto(QStringLiteral("x"));
        login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(login->error(), std::optional(mensaje), 10000);
        QVERIFY(!login->cargando());
        // The report may reach the server after the message is on screen, hence the wait. The
        // count of 1 also means that one failed attempt does not report twice.
        QTRY_COMPARE_WITH_TIMEOUT(_servidor->cuenta(QStringLiteral("/errores/reportar-cliente")), 1,
                                  10000);
        QVERIFY(!paginaComo<AppShell>());
    }

    // Signing out goes on past a store that fails: the rest of the sign-in is gone.
    void salirConAlmacenQueFalla()
    {
        esperar(AuthSession().guardar(sesionGuardada()));
        _servidor.entorno().secretos().establecerFallando(true);
        // The wait has to come to an end although the store is failing; signing out does not hang
        // on it.
        esperar(AuthSession().borrar());
        _servidor.entorno().secretos().establecerFallando(false);
        // The store works again at this point, so an empty result means the session is gone, not
        // merely unreadable.
        QVERIFY(!esperar(AuthSession().cargar()));
    }
};

TOVARAL_PRUEBA(TstAuthGate)
#include "tst_auth_gate.moc"
