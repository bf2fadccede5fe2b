// Company registration, opened from the real sign-in page against the fake server.
#include "core/network/auth_session.h"
#include "core/utils/fechas.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "main/app_shell.h"
#include "pages/auth/login_page.h"
#include "pages/auth/registro_page.h"

#include "entorno_acceso.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Built-in privacy text expected when the server's notice fails to load or comes without sections.
const QString kAvisoFijo = u"Usamos tus datos para operar tu cuenta y tu negocio dentro del sistema."_s;

// The time zone is given inside empresa and not on the user. It differs from the
// America/Mexico_City expected in the stored session, so a test can tell the two values apart.
Json registroJson()
{
    return Json{{"access_token", "acceso-r"},
                {"refresh_token", "refresco-r"},
                {"usuario",
                 {{"id_usuario", 5},
                  {"id_empresa", "40"},
                  {"nombre", "Ana López"},
                  {"email", "ana@piston.mx"},
                  {"rol", "administrador"},
                  {"empresa",
                   {{"nombre", "Refaccionaria El Pistón"}, {"zona_horaria", "America/Tijuana"}}}}}};
}

} // namespace

// Fills in the registration form reached from the sign-in page and follows its outcomes: refused
// before sending, accepted, rejected, unanswered, or created without a session here. The usual
// order is script the server, abrir(), llenar(), marcar() and then press the create button, which
// stays disabled until the legal box is ticked. The privacy notice loads as the page opens, so its
// answer must be scripted before abrir().
class TstRegistroPage : public QObject
{
    Q_OBJECT
private:
    EntornoAcceso _acceso;

    // Returns null if the sign-in page does not appear in time or its button leads to some other
    // page, so tests check the result first.
    RegistroPage *abrir()
    {
        _acceso.abrirApp(QSize(900, 900));
        LoginPage *login = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((login = qobject_cast<LoginPage *>(vista())), 10000); }();
        if (!login)
            return nullptr;
        hijo<QPushButton>(login, u"botonRegistro"_s)->click();
        return qobject_cast<RegistroPage *>(navegador().paginaActual());
    }
    // Leaves spaces around several values on purpose, so the tests can see which ones are trimmed
    // when sent. The passwords are set exactly as given.
    static void llenar(RegistroPage *pagina, const QString &password, const QString &confirmacion,
                       const QString &email = u" ana@piston.mx "_s)
    {
        hijo<CampoTexto>(pagina, u"campoNombreEmpresa"_s)->establecerTexto(u" Refaccionaria El Pistón "_s);
        // A city of blanks counts as not given: the body expected in the successful test has no
        // city field.
        hijo<CampoTexto>(pagina, u"campoCiudad"_s)->establecerTexto(u"   "_s);
        hijo<CampoTexto>(pagina, u"campoNombreAdmin"_s)->establecerTexto(u"Ana López  "_s);
        hijo<CampoTexto>(pagina, u"campoEmail"_s)->establecerTexto(email);
        hijo<CampoTexto>(pagina, u"campoPassword"_s)->establecerTexto(password);
        hijo<CampoTexto>(pagina, u"campoConfirmarPassword"_s)->establecerTexto(confirmacion);
    }
    // It toggles rather than sets: a second call unticks the box, which the successful test relies
    // on.
    static void marcar(RegistroPage *pagina)
    {
        // A click on the row's text, away from its links, ticks the box.
        auto *texto = hijo<QLabel>(pagina, u"textoAceptacion"_s);
        // Four pixels from the left edge at mid height lands on the text. Changing the wording or
        // the place of the links could put a link under this point.
        QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(4, texto->height() / 2));
    }

private slots:
    void init()
    {
        QVERIFY(_acceso.iniciar());
        // Some outcomes send an error report; this gives that route an answer in every test.
        _acceso->responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
    }
    void cleanup()
    {
        _acceso.terminar();
    }

    void revisaAntesDeEnviar_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmacion");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("error");
        // clave12 has seven characters, one short of the minimum.
        QTest::newRow("siete") << u"clave12"_s << u"clave12"_s << u"a@b.mx"_s << u"campoPassword"_s
                               << u"Mínimo 8 caracteres"_s;
        // Eight spaces meet the length but are still blank, so the required-field message wins
        // over the length one.
        QTest::newRow("ocho espacios") << u"        "_s << u"        "_s << u"a@b.mx"_s
                                       << u"campoPassword"_s << u"Este campo es obligatorio."_s;
        // Passwords are compared without trimming: "clave123" and "clave123 " differ by the final
        // space, and the error belongs to the confirmation field.
        QTest::newRow("espacio final") << u"clave123"_s << u"clave123 "_s << u"a@b.mx"_s
                                       << u"campoConfirmarPassword"_s
                                       << u"Las contraseñas no coinciden"_s;
        QTest::newRow("email sin arroba") << u"clave123"_s << u"clave123"_s << u"ana"_s
                                          << u"campoEmail"_s << u"Email no válido"_s;
        // A lone space counts as empty, so this asks for the field instead of calling the address
        // invalid.
        QTest::newRow("email vacío") << u"clave123"_s << u"clave123"_s << u" "_s << u"campoEmail"_s
                                     << u"Este campo es obligatorio."_s;
    }
    void revisaAntesDeEnviar()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmacion);
        QFETCH(QString, email);
        QFETCH(QString, campo);
        QFETCH(QString, error);
        RegistroPage *pagina = abrir();
        QVERIFY(pagina);
        llenar(pagina, password, confirmacion, email);
        // Without the tick the create button stays disabled and click() would do nothing, so no
        // field error would appear.
        marcar(pagina);
        hijo<QPushButton>(pagina, u"botonCrear"_s)->click();
        QCOMPARE(hijo<CampoTexto>(pagina, campo)->error(), error);
        QVERIFY(esperarCalma()); // a refused form sends nothing
        QCOMPARE(_acceso->cuenta("/auth/registro"), 0);
    }

    void registraYAbreElShell()
    {
        _acceso->responder("POST", "/auth/registro", Respuesta::json(registroJson()));
        RegistroPage *pagina = abrir();
        QVERIFY(pagina);
        // The outer spaces are part of the password and must reach the server; the body check
        // below expects them.
        llenar(pagina, u" clave123 "_s, u" clave123 "_s);
        auto *crear = hijo<QPushButton>(pagina, u"botonCrear"_s);
        auto *casilla = hijo<QCheckBox>(pagina, u"casillaLegal"_s);
        QVERIFY(!crear->isEnabled());
        marcar(pagina);
        QVERIFY(casilla->isChecked());
        QVERIFY(crear->isEnabled());
        // The second click on the text unticks the box and must disable the button again. The box
        // is then ticked directly, which covers the other way of accepting.
        marcar(pagina);
        QVERIFY(!crear->isEnabled());
        casilla->click();
        crear->click();

        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AppShell *>(navegador().paginaActual()), 10000);
        QCOMPARE(_acceso->cuenta("/auth/registro"), 1);
        // The whole body is compared: names and e-mail are trimmed, the password is not, and
        // neither the blank city nor the confirmation is sent.
        QVERIFY(_acceso->solicitudesA("/auth/registro").first().json ==
                (Json{{"nombre_empresa", "Refaccionaria El Pistón"},
                      {"nombre_admin", "Ana López"},
                      {"email", "ana@piston.mx"},
                      {"password", " clave123 "},
                      {"acepto_legal", true}}));
        QCOMPARE(esperar(_acceso.entorno().secretos().leer(u"auth_token"_s)).value_or(QString()),
                 u"acceso-r"_s);
        const auto sesion = esperar(AuthSession().cargar());
        QVERIFY(sesion);
        // Two separate values: the stored session holds America/Mexico_City, while the zone in use
        // is the one the answer gave for the company, America/Tijuana.
        QCOMPARE(sesion->zonaHoraria, u"America/Mexico_City"_s);
        QCOMPARE(sesion->rol, u"administrador"_s);
        QCOMPARE(zonaHorariaActiva(), u"America/Tijuana"_s);
    }

    void rechazoConservaLoEscrito()
    {
        _acceso->responder("POST", "/auth/registro",
                             Respuesta::error(422, u"Ya existe una cuenta con ese correo"_s));
        RegistroPage *pagina = abrir();
        QVERIFY(pagina);
        llenar(pagina, u"clave1234"_s, u"clave1234"_s);
        marcar(pagina);
        hijo<QPushButton>(pagina, u"botonCrear"_s)->click();
        auto *caja = hijo<CajaAviso>(pagina, u"cajaError"_s);
        QTRY_VERIFY_WITH_TIMEOUT(caja->isVisible(), 10000);
        QCOMPARE(caja->texto(), u"Ya existe una cuenta con ese correo"_s);
        // A rejection leaves the form as typed, spaces included, with the box ticked and the
        // button enabled, so the person can correct one field and send again.
        QCOMPARE(hijo<CampoTexto>(pagina, u"campoEmail"_s)->texto(), u" ana@piston.mx "_s);
        QCOMPARE(hijo<CampoTexto>(pagina, u"campoPassword"_s)->texto(), u"clave1234"_s);
        QVERIFY(hijo<QCheckBox>(pagina, u"casillaLegal"_s)->isChecked());
        QVERIFY(hijo<QPushButton>(pagina, u"botonCrear"_s)->isEnabled());
        // A rejected registration must leave no session in storage.
        QVERIFY(!esperar(AuthSession().cargar()));
    }

    // The registration went out and its answer was lost: the company may exist. The form says
    // so in orange, keeps what was typed, and a retry is no longer invited as a plain error.
    void sinRespuestaAvisaEnNaranja()
    {
        _acceso->responder("POST", "/auth/registro", Respuesta::json(registroJson()));
        // The server takes the request and closes the connection without answering. Both lines are
        // needed: the route must exist for the registration to be applied before the cut.
        _acceso->fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        RegistroPage *pagina = abrir();
        QVERIFY(pagina);
        llenar(pagina, u"clave1234"_s, u"clave1234"_s);
        marcar(pagina);
        hijo<QPushButton>(pagina, u"botonCrear"_s)->click();
        auto *caja = hijo<CajaAviso>(pagina, u"cajaError"_s);
        QTRY_VERIFY_WITH_TIMEOUT(caja->isVisible(), 10000);
        // Only the start of the message is fixed here; on failure the full text is printed.
        QVERIFY2(caja->texto().startsWith(u"No sabemos si se guardó… La conexión se cortó"_s),
                 qPrintable(caja->texto()));
        QCOMPARE(caja->tipo(), CajaAviso::Tipo::aviso);
        QCOMPARE(hijo<CampoTexto>(pagina, u"campoEmail"_s)->texto(), u" ana@piston.mx "_s);
        // Exactly one request: the page must not resend by itself, as the first may already have
        // created the company.
        QCOMPARE(_acceso->cuenta("/auth/registro"), 1);
        QVERIFY(!esperar(AuthSession().cargar()));
    }

    // Created on the server but not signed in here (an unreadable answer, or no secure store for
    // the session): the person goes to sign in, with no retry that would be refused.
    void creadaSinSesionLlevaAIniciarSesion_data()
    {
        QTest::addColumn<bool>("sinAlmacen");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("respuesta ilegible")
            << false << u"Tu cuenta se creó. Inicia sesión con tu correo y contraseña."_s;
        QTest::newRow("sin almacén seguro") << true << RegistroPage::textoCuentaSinAlmacen();
    }

    void creadaSinSesionLlevaAIniciarSesion()
    {
        QFETCH(bool, sinAlmacen);
        QFETCH(QString, aviso);
        // With a failing store the answer is complete, so saving the session is the only thing
        // that can go wrong. In the other row a 201 says it was created but brings no tokens.
        _acceso->responder("POST", "/auth/registro",
                           sinAlmacen ? Respuesta::json(registroJson())
                                      : Respuesta::json(Json{{"ok", true}}, 201));
        RegistroPage *pagina = abrir();
        QVERIFY(pagina);
        // Set after the page is open and before sending, so the store fails at the moment the
        // session would be kept. The unreadable row passes false and leaves it working.
        _acceso.entorno().secretos().establecerFallando(sinAlmacen);
        llenar(pagina, u"clave1234"_s, u"clave1234"_s);
        marcar(pagina);
        hijo<QPushButton>(pagina, u"botonCrear"_s)->click();
        LoginPage *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = qobject_cast<LoginPage *>(vista())), 10000);
        // The e-mail is carried over to the sign-in form already trimmed, so only the password is
        // left to type.
        QCOMPARE(hijo<CampoTexto>(login, u"campoEmail"_s)->texto(), u"ana@piston.mx"_s);
        // The message bar is looked up on the navigator's current page, not on the login view.
        QWidget *arriba = navegador().paginaActual();
        QVERIFY(barraActual(arriba));
        QCOMPARE(barraActual(arriba)->texto(), aviso);
        QCOMPARE(_acceso->cuenta("/auth/registro"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(_acceso->cuenta("/errores/reportar-cliente"), 1, 10000);
        // Searches the raw body of the report, so the password would be found in whatever field it
        // had been put.
        QVERIFY(!_acceso->solicitudesA("/errores/reportar-cliente").first().cuerpo.contains(
            "clave1234"));
    }

    void cajaDelAviso_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("falla") << 500 << QByteArray(R"({"detail":"x"})") << kAvisoFijo;
        // A successful answer with no sections has nothing to show and falls back to the same text
        // as a failure.
        QTest::newRow("sin secciones") << 200 << QByteArray(R"({"titulo":"Aviso","secciones":[]})")
                                       << kAvisoFijo;
        QTest::newRow("con sección")
            << 200
            << QByteArray(R"({"titulo":"Aviso","secciones":[{"titulo":"Uso","contenido":"Solo para tu cuenta."}]})")
            << u"Solo para tu cuenta."_s;
    }
    void cajaDelAviso()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, texto);
        _acceso->responder("GET", "/legal/aviso-privacidad-simplificado",
                             Respuesta::json(Json::parse(cuerpo.toStdString()), estado));
        RegistroPage *pagina = abrir();
        QVERIFY(pagina);
        // Waits for the request first. In the fallback rows the expected text might already be on
        // screen before the answer is handled, so a match alone proves little; the quiet wait and
        // the second comparison below cover that gap.
        QTRY_COMPARE_WITH_TIMEOUT(_acceso->cuenta("/legal/aviso-privacidad-simplificado"), 1, 10000);
        QTRY_COMPARE(hijo<QLabel>(pagina, u"textoAviso"_s)->text(), texto);
        QVERIFY(esperarCalma()); // no later load may change it
        QCOMPARE(hijo<QLabel>(pagina, u"textoAviso"_s)->text(), texto);
    }
};

TOVARAL_PRUEBA(TstRegistroPage)
#include "tst_registro_page.moc"
