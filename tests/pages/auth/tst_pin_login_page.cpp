// The quick PIN sign-in of a paired PC, through the real root view against the fake server.
#include "core/network/api_service.h"
#include "core/network/dispositivo_session.h"
#include "core/utils/fechas.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/etiqueta_recortada.h"
#include "main/app_shell.h"
#include "pages/auth/login_page.h"
#include "pages/auth/pin_login_page.h"

#include "entorno_acceso.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Expected word for word when the server's port refuses the connection. Adjacent literals join
// into one string, so the trailing space of the first part has to stay.
const QString kSinConexion = u"No se pudo conectar con el servidor. Verifica que el servidor esté "
                             u"encendido e intenta de nuevo."_s;
// Long on purpose: it must not fit the label of a user button, since the sign-in test requires the
// shown text to differ from the full one. A shorter name could fit and make that check fail.
const QString kNombreLargo =
    u"María Guadalupe de los Ángeles Hernández Villaseñor y Montenegro de la Torre"_s;

// Gives one id as a number and the other as a string. The tests find the buttons as usuario_21 and
// usuario_22, so the page has to accept both forms.
Json usuarios()
{
    return Json::array({Json{{"id_usuario", 21}, {"nombre", "Ana"}},
                        Json{{"id_usuario", "22"}, {"nombre", kNombreLargo.toStdString()}}});
}

// Answer to an accepted PIN. The access token is the value the tests later look for in the secret
// store under auth_token, and the ids again mix number and string.
Json sesionJson()
{
    return Json{{"access_token", "acceso-pin"},
                {"refresh_token", "refresco-pin"},
                {"usuario",
                 {{"id_usuario", 21},
                  {"id_empresa", "12"},
                  {"nombre", "Ana"},
                  {"rol", "cajero"},
                  {"empresa", {{"nombre", "Refacciones del Norte"}}}}}};
}

} // namespace

// Drives the PIN page from a stored pairing to its end states: shell opened, PIN refused, pairing
// revoked, list failed or list empty. Answers for the user list must be scripted before listo(),
// because opening the app is what loads the list; answers for pin-login need only be in place
// before the PIN is sent. A usual test calls listo(), then elegir() to reach the PIN step, then
// types and checks both the widgets and the requests the server recorded.
class TstPinLoginPage : public QObject
{
    Q_OBJECT
private:
    // Shared by the helpers and the tests. The arrow reaches the fake server (responder, cuenta,
    // url), the dot reaches the app and its stores.
    EntornoAcceso _acceso;

    // Saves the pairing first and opens the app second, so the app starts as a paired PC. Returns
    // null when the PIN page does not show up within 10 seconds.
    PinLoginPage *arrancar(const QString &nombre = u"Caja 1"_s)
    {
        // The id 7 is part of the scripted path /dispositivos/7/usuarios, and
        // emparejamientoIntacto() compares the id and secret, so these values change together or
        // not at all.
        esperar(DispositivoSession().guardar({u"7"_s, nombre, u"s3cr3t"_s}));
        _acceso.abrirApp();
        PinLoginPage *pagina = nullptr;
        // The QTRY macros leave the enclosing function with a plain return on failure, which does
        // not compile in one that returns a pointer. The lambda gives them a void scope; on
        // failure the test is marked as failed and pagina stays null.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((pagina = qobject_cast<PinLoginPage *>(vista())), 10000); }();
        return pagina;
    }
    // Waits for the list load to finish, whatever its result, so the error tests use it too. A
    // page returned from here may be showing users, an error or the revoked notice. If loading
    // does not end in time the failure is recorded, but the page is still returned.
    PinLoginPage *listo(const QString &nombre = u"Caja 1"_s)
    {
        PinLoginPage *pagina = arrancar(nombre);
        if (pagina)
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!pagina->cargando(), 15000); }();
        return pagina;
    }
    // The id is the text after usuario_ in the button's object name, such as 21 for Ana. Returns
    // null when no such button exists, so callers check the result before typing.
    QLineEdit *elegir(PinLoginPage *pagina, const QString &id)
    {
        auto *boton = hijo<QPushButton>(pagina, u"usuario_"_s + id);
        if (!boton)
            return nullptr;
        boton->click();
        return hijo<QLineEdit>(pagina, u"campoPin"_s);
    }
    // Reads the pairing back from storage instead of trusting what the page holds. The name is not
    // compared, only id and secret.
    bool emparejamientoIntacto()
    {
        const auto guardado = esperar(DispositivoSession().cargar());
        return guardado && guardado->idDispositivo == u"7"_s && guardado->secreto == u"s3cr3t"_s;
    }

private slots:
    // Qt Test runs this before each test function and each data row. The user list set here is the
    // standing answer; a test that needs another one scripts it afterwards and before listo().
    void init()
    {
        QVERIFY(_acceso.iniciar());
        _acceso->responder("GET", "/dispositivos/7/usuarios", Respuesta::json(usuarios()));
    }
    // Runs after each test or row, also when a check failed halfway, so the next one does not
    // inherit an open app.
    void cleanup()
    {
        _acceso.terminar();
    }

    void entraConPinYGuardaLaSesion()
    {
        _acceso->responder("POST", "/dispositivos/pin-login", Respuesta::json(sesionJson()));
        PinLoginPage *pagina = listo();
        QVERIFY(pagina);
        QCOMPARE(hijo<QLabel>(pagina, u"tituloDispositivo"_s)->text(), u"Caja 1"_s);
        QCOMPARE(hijo<QLabel>(pagina, u"subtitulo"_s)->text(), u"¿Quién va a cobrar ahorita?"_s);
        // The device secret has to travel in the header. The empty query makes sure it, or
        // anything else, is not put in the URL, too.
        const Solicitud lista = _acceso->solicitudesA("/dispositivos/7/usuarios").first();
        QCOMPARE(lista.encabezado("X-Device-Secret"), QByteArray("s3cr3t"));
        QVERIFY(lista.consultaCruda.isEmpty());

        // A long name is cut on its button and shown whole once chosen.
        auto *largo = hijo<QPushButton>(pagina, u"usuario_22"_s)
                          ->findChild<EtiquetaRecortada *>(u"nombreUsuario"_s);
        QCOMPARE(largo->textoCompleto(), kNombreLargo);
        QVERIFY(largo->text() != kNombreLargo);

        QLineEdit *pin = elegir(pagina, u"21"_s);
        QVERIFY(pin);
        QCOMPARE(hijo<QLabel>(pagina, u"subtitulo"_s)->text(), u"Escribe tu PIN"_s);
        QCOMPARE(hijo<QLabel>(pagina, u"nombreElegido"_s)->text(), u"Ana"_s);
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        QCOMPARE(pin->placeholderText(), u"••••••"_s);
        // The page itself must move the focus to the field. QTest sends keys straight to the
        // widget it is given, so typing alone would not prove this.
        QTRY_VERIFY(pin->hasFocus());
        // The leading zero matters: handled as a number, 012345 would become 12345 and lose a
        // digit. The body check below expects all six characters as a string.
        QTest::keyClicks(pin, u"012345"_s);
        QTest::keyClick(pin, Qt::Key_Return);

        AppShell *shell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shell = qobject_cast<AppShell *>(navegador().paginaActual())),
                                 10000);
        QCOMPARE(_acceso->cuenta("/dispositivos/pin-login", "POST"), 1);
        // Compares the whole body, so an extra or missing field fails as well. The user id arrived
        // as the number 21 and must leave as the string "21".
        QVERIFY(_acceso->solicitudesA("/dispositivos/pin-login").first().json ==
                (Json{{"id_dispositivo", "7"},
                      {"secreto_dispositivo", "s3cr3t"},
                      {"id_usuario", "21"},
                      {"pin", "012345"}}));
        // value_or turns a missing token into an empty string, which fails as a readable mismatch
        // instead of dereferencing an empty optional.
        QCOMPARE(esperar(_acceso.entorno().secretos().leer(u"auth_token"_s)).value_or(QString()),
                 u"acceso-pin"_s);
        // Signing a person in must not consume or alter the pairing of the PC.
        QVERIFY(emparejamientoIntacto());
    }

    void pinIncompletoNoEnvia_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("enviado"); // empty: nothing is sent
        QTest::newRow("cinco") << u"12345"_s << QString();
        // Six keystrokes, but a space must not count towards the six characters needed.
        QTest::newRow("espacio y cinco") << u" 12345"_s << QString();
        // The seventh key is dropped and the first six are kept: 1234567 becomes 123456.
        QTest::newRow("el séptimo se rechaza") << u"1234567"_s << u"123456"_s;
        // Letters go out as typed; the page leaves judging them to the server.
        QTest::newRow("letras sin cambio") << u"abcdef"_s << u"abcdef"_s;
    }
    void pinIncompletoNoEnvia()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, enviado);
        // The refusal keeps the page on the PIN step after sending, so the field can still be
        // read. For the rows that send nothing, it is simply unused.
        _acceso->responder("POST", "/dispositivos/pin-login",
                             Respuesta::error(401, u"PIN incorrecto"_s));
        PinLoginPage *pagina = listo();
        QVERIFY(pagina);
        QLineEdit *pin = elegir(pagina, u"21"_s);
        QVERIFY(pin);
        QTest::keyClicks(pin, tecleado);
        hijo<QPushButton>(pagina, u"botonEntrar"_s)->click();
        auto *caja = hijo<CajaAviso>(pagina, u"cajaErrorPin"_s);
        if (enviado.isEmpty()) {
            QVERIFY(esperarCalma()); // a refused PIN sends nothing
            QCOMPARE(_acceso->cuenta("/dispositivos/pin-login"), 0);
            QVERIFY(caja->isHidden());
            return;
        }
        // The count covers the whole server: the first request is the user list and the second is
        // the PIN.
        QVERIFY(_acceso->esperarSolicitudes(2));
        QCOMPARE(pin->text(), enviado);
        QVERIFY(_acceso->solicitudesA("/dispositivos/pin-login").first().json->at("pin") ==
                enviado.toStdString());
    }

    void pinRechazadoYNoSoyYo()
    {
        _acceso->responder("POST", "/dispositivos/pin-login",
                             Respuesta::error(401, u"PIN incorrecto"_s));
        PinLoginPage *pagina = listo();
        QVERIFY(pagina);
        QLineEdit *pin = elegir(pagina, u"21"_s);
        QTest::keyClicks(pin, u"999999"_s);
        QTest::keyClick(pin, Qt::Key_Return);
        auto *caja = hijo<CajaAviso>(pagina, u"cajaErrorPin"_s);
        QTRY_VERIFY_WITH_TIMEOUT(caja->isVisibleTo(pagina), 10000);
        QCOMPARE(caja->texto(), u"PIN incorrecto"_s);
        QCOMPARE(pin->text(), u"999999"_s);
        QVERIFY(hijo<QPushButton>(pagina, u"botonEntrar"_s)->isEnabled());
        // This 401 speaks of the PIN, not of an expired session, so it must not start a token
        // refresh.
        QCOMPARE(_acceso->cuenta("/auth/refrescar-token"), 0);

        // The next PIN typed replaces the refused one, the refusal goes with the first digit, and
        // Enter sends the new one.
        QTRY_VERIFY(pin->hasFocus());
        // The refused 999999 is still in the field. This key has to replace it, leaving 1, and the
        // next five keys complete 123456; if the old text stayed, the comparison below would fail.
        QTest::keyClick(pin, Qt::Key_1);
        QVERIFY(caja->isHidden());
        QTest::keyClicks(pin, u"23456"_s);
        QCOMPARE(pin->text(), u"123456"_s);
        QTest::keyClick(pin, Qt::Key_Return);
        QVERIFY(_acceso->esperarRespuestas("/dispositivos/pin-login", 2));
        QVERIFY(_acceso->solicitudesA("/dispositivos/pin-login").at(1).json->at("pin") == "123456");
        // The answer having left the server does not mean the page has handled it. The enabled
        // button marks that point, and only then is it left.
        QTRY_VERIFY_WITH_TIMEOUT(hijo<QPushButton>(pagina, u"botonEntrar"_s)->isEnabled(), 10000);

        hijo<QPushButton>(pagina, u"botonNoSoyYo"_s)->click();
        QCOMPARE(hijo<QLabel>(pagina, u"subtitulo"_s)->text(), u"¿Quién va a cobrar ahorita?"_s);
        QVERIFY(pin->text().isEmpty());
        QVERIFY(caja->isHidden());
        pin = elegir(pagina, u"21"_s);
        QVERIFY(pin->text().isEmpty());
        QVERIFY(caja->isHidden());
        // Going back to the list reuses the users already loaded; a second request would show up
        // here.
        QCOMPARE(_acceso->cuenta("/dispositivos/7/usuarios"), 1);
    }

    // Granted by the server but not kept on this PC: the page says why instead of the general text.
    void sinAlmacenSeguroLoDice()
    {
        // The page's failure is reported to this route, and the end of the test counts that
        // report.
        _acceso->responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
        _acceso->responder("POST", "/dispositivos/pin-login", Respuesta::json(sesionJson()));
        PinLoginPage *pagina = listo();
        QVERIFY(pagina);
        // Must come after listo(): the pairing secret lives in the same store, and failing it
        // earlier would break the saving or loading of the pairing.
        _acceso.entorno().secretos().establecerFallando(true);
        QLineEdit *pin = elegir(pagina, u"21"_s);
        QTest::keyClicks(pin, u"012345"_s);
        QTest::keyClick(pin, Qt::Key_Return);
        auto *caja = hijo<CajaAviso>(pagina, u"cajaErrorPin"_s);
        QTRY_VERIFY_WITH_TIMEOUT(caja->isVisibleTo(pagina), 10000);
        QCOMPARE(caja->texto(), LoginPage::textoAlmacenNoDisponible());
        // Compares the pointer, not just the type, so a rebuilt PIN page would fail too.
        QCOMPARE(qobject_cast<PinLoginPage *>(vista()), pagina);
        QTRY_COMPARE_WITH_TIMEOUT(_acceso->cuenta("/errores/reportar-cliente"), 1, 10000);
    }

    void dispositivoRechazado_data()
    {
        QTest::addColumn<int>("estado");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
    }
    // Both 401 and 403 on the user list mean the pairing is no longer valid. The page then offers
    // to forget the device and no retry, since asking again would not help.
    void dispositivoRechazado()
    {
        QFETCH(int, estado);
        _acceso->responder("GET", "/dispositivos/7/usuarios",
                             Respuesta::error(estado, u"Dispositivo revocado"_s));
        PinLoginPage *pagina = listo();
        QVERIFY(pagina);
        QVERIFY(pagina->noAutorizado());
        QCOMPARE(hijo<QLabel>(pagina, u"tituloNoAutorizado"_s)->text(),
                 u"Este dispositivo ya no está autorizado"_s);
        QVERIFY(!hijo<QPushButton>(pagina, u"botonReintentar"_s));
        QCOMPARE(_acceso->cuenta("/auth/refrescar-token"), 0);

        hijo<QPushButton>(pagina, u"botonOlvidar"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage *>(vista()), 10000);
        // The pairing is kept in two places: the secret in the secret store, the id and name in
        // the preferences file. Each is checked by itself, because an empty cargar() could hide
        // leftovers in one of them.
        QVERIFY(!esperar(DispositivoSession().cargar()));
        QVERIFY(!_acceso.entorno().secretos().contiene(u"dispositivo_secreto"_s));
        QSettings ajustes(_acceso.entorno().rutaPreferencias(), QSettings::IniFormat);
        QVERIFY(!ajustes.contains(u"dispositivo_id"_s));
        QVERIFY(!ajustes.contains(u"dispositivo_nombre"_s));
    }

    void otraFallaOfreceReintentar_data()
    {
        QTest::addColumn<bool>("puertoRechazado");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("mensaje");
        // The status 0 is a filler; this row takes the refused port branch before estado is looked
        // at.
        QTest::newRow("sin conexión") << true << 0 << kSinConexion;
        // The scripted error says "No encontrado" for both 500 and 404. The 500 must show the
        // general text instead, while the 404 shows the server's own message.
        QTest::newRow("500") << false << 500
                             << u"El servidor no está disponible en este momento. Intenta más tarde."_s;
        QTest::newRow("404") << false << 404 << u"No encontrado"_s;
        QTest::newRow("respuesta sin forma") << false << 200
                                             << u"Ocurrió un error inesperado. Intenta de nuevo."_s;
    }
    void otraFallaOfreceReintentar()
    {
        QFETCH(bool, puertoRechazado);
        QFETCH(int, estado);
        QFETCH(QString, mensaje);
        // Queued answers are used before the standing one from init(). The error is queued twice
        // so that a second GET within the same load fails too instead of reaching the good list.
        // The 200 row sends an object where a list is expected.
        if (puertoRechazado)
            ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
        else if (estado == 200)
            _acceso->encolar("GET", "/dispositivos/7/usuarios", Respuesta::json(Json{{"x", 1}}));
        else
            _acceso->encolar("GET", "/dispositivos/7/usuarios",
                               QList<Respuesta>{Respuesta::error(estado, u"No encontrado"_s),
                                                Respuesta::error(estado, u"No encontrado"_s)});
        PinLoginPage *pagina = listo();
        QVERIFY(pagina);
        QVERIFY(!pagina->noAutorizado());
        QCOMPARE(hijo<QLabel>(pagina, u"errorUsuarios"_s)->text(), mensaje);
        QVERIFY(!hijo<QPushButton>(pagina, u"botonOlvidar"_s));
        QVERIFY(emparejamientoIntacto());

        ApiService::establecerUrlBaseParaPruebas(_acceso->url());
        // Drops any queued error still unused, which the retry would otherwise receive, and then
        // scripts the list again.
        _acceso->olvidarGuiones();
        _acceso->responder("GET", "/dispositivos/7/usuarios", Respuesta::json(usuarios()));
        hijo<QPushButton>(pagina, u"botonReintentar"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(hijo<QPushButton>(pagina, u"usuario_21"_s), 15000);
        QVERIFY(!hijo<QLabel>(pagina, u"errorUsuarios"_s));
    }

    void sinUsuariosYNombreEnBlanco()
    {
        _acceso->responder("GET", "/dispositivos/7/usuarios", Respuesta::json(Json::array()));
        PinLoginPage *pagina = listo(u"  "_s);
        QVERIFY(pagina);
        QCOMPARE(hijo<QLabel>(pagina, u"tituloDispositivo"_s)->text(), u"Este dispositivo"_s);
        QVERIFY(hijo<QLabel>(pagina, u"sinUsuarios"_s)->text().contains(u"desde Usuarios."_s));
        // The search is limited to the user step because the page has other buttons, such as the
        // e-mail link checked next, which must remain as the way in.
        const auto botones = pagina->findChild<QWidget *>(u"pasoUsuario"_s)->findChildren<QPushButton *>();
        QVERIFY(botones.isEmpty());
        QVERIFY(hijo<QPushButton>(pagina, u"enlaceEmail"_s)->isVisible());
    }
};

TOVARAL_PRUEBA(TstPinLoginPage)
#include "tst_pin_login_page.moc"
