// The users page's four dialogs through the page, with the bodies as the server receives them:
// what a new user sends for each role and box, the field checks, a failed and a slow create,
// the edit sent unchanged, the PIN removed and the password reset as typed.
#include "avisos_de_pintura.h"
#include "core/utils/json.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/guardia_reenvio.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "pages/usuarios/dialogos_usuario.h"
#include "pages/usuarios/tarjeta_usuario.h"
#include "registro_pruebas.h"
#include "usuarios_prueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A list holding one user, U1 named Ana. The edit, PIN and reset tests start from it because
// abrirAccion works on the first card and their routes carry U1; most of the create tests start
// from an empty list instead.
Json unaUsuaria()
{
    return Json::array({usuarioJson(u"U1"_s, u"Ana"_s)});
}

// As a person picks it: only a user's choice runs the field's callback.
void elegirRol(CampoDropdown<QString> *campo, const QString &rol)
{
    // The position in rolesUsuario() is used as the combo's index, so this holds only while the
    // combo lists the roles in that same order. A role that is not in the list changes nothing
    // here and raises no failure.
    const QList<OpcionRol> roles = rolesUsuario();
    for (int i = 0; i < roles.size(); ++i)
        if (roles.at(i).valor == rol) {
            // The index is set before activated is emitted, so the callback already finds the new
            // role selected.
            campo->combo()->setCurrentIndex(i);
            emit campo->combo()->activated(i);
        }
}

// Replaces what the field holds. An empty text just clears it, which is how
// errorDeCampoQuitaElRechazo empties the name.
void escribir(CampoTexto *campo, const QString &texto)
{
    campo->lineEdit()->clear();
    // Typed key by key rather than set in one go, so the field's own input limits act: "1234567a"
    // ends up as "123456" in chequeosDelAlta.
    QTest::keyClicks(campo->lineEdit(), texto);
}

// Presses the button of the first card whose "accion" property matches, so the page must already
// show at least one card. An unknown action presses nothing, and the QVERIFY on the dialog in the
// calling test is what notices.
void abrirAccion(UsuariosPage &pagina, const QString &accion)
{
    for (QToolButton *b : pagina.tarjetas().at(0)->botonesAccion())
        if (b->property("accion").toString() == accion)
            b->click();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The tests that open a dialog build their own PaginaUsuarios, which carries the
// server they question through p.e.servidor, so answers are set up and requests counted per test
// or row.
class TstUsuariosDialogos : public QObject
{
    Q_OBJECT
private slots:
    // The expected body is compared byte for byte, so the order of the keys counts, and a field
    // that does not apply has to be missing rather than null or empty.
    void cuerposDelAlta_data()
    {
        QTest::addColumn<QString>("rol");
        QTest::addColumn<QString>("pin");
        // The state of the access box when the form is sent; the test always ticks it first in
        // order to type the e-mail and password.
        QTest::addColumn<bool>("casillaAlFinal");
        QTest::addColumn<QByteArray>("cuerpo");

        // Only a name.
        QTest::newRow("cajero") << u"cajero"_s << QString() << false
                                << QByteArray(
                                       R"({"id_empresa":"E1","nombre":"Ana","rol":"cajero"})");
        // E-mail and password typed with the box ticked, then unticked: only the PIN goes.
        QTest::newRow("almacenista con PIN")
            << u"almacenista"_s << u"123456"_s << false
            << QByteArray(
                   R"({"id_empresa":"E1","nombre":"Ana","pin":"123456","rol":"almacenista"})");
        // With the box still ticked a cajero sends the e-mail and password too, and the PIN left
        // empty gives no "pin" key.
        QTest::newRow("cajero con acceso")
            << u"cajero"_s << QString() << true
            << QByteArray(R"({"id_empresa":"E1","nombre":"Ana","email":"ana@piston.mx",)"
                          R"("password":" clave12345 ","rol":"cajero"})");
        // A PIN typed before the role changed is not sent; the password keeps its spaces.
        QTest::newRow("administrador")
            << u"administrador"_s << u"654321"_s << false
            << QByteArray(R"({"id_empresa":"E1","nombre":"Ana","email":"ana@piston.mx",)"
                          R"("password":" clave12345 ","rol":"administrador"})");
    }

    // Fills in all the fields for every row and only then settles the box and the role, so the
    // body must follow the final state of the form and not what was typed along the way.
    void cuerposDelAlta()
    {
        QFETCH(QString, rol);
        QFETCH(QString, pin);
        QFETCH(bool, casillaAlFinal);
        QFETCH(QByteArray, cuerpo);

        PaginaUsuarios p(Json::array());
        p.e.servidor.responder("POST", "/usuarios",
                               Respuesta::json(usuarioJson(u"U9"_s, u"Ana"_s, rol), 201));
        p.pagina->botonNuevo()->click();
        auto *d = p.dialogo<DialogoNuevoUsuario>();
        QVERIFY(d);
        QVERIFY(d->campoPin()->oculto());
        // The outer spaces must go: the expected bodies say "Ana". The password typed below has
        // them too and must keep them.
        escribir(d->campoNombre(), u"  Ana "_s);
        escribir(d->campoPin(), pin);
        d->casillaAcceso()->setChecked(true);
        escribir(d->campoEmail(), u"ana@piston.mx"_s);
        escribir(d->campoPassword(), u" clave12345 "_s);
        // Unticking hides the access fields after they were filled in, so rows with false check
        // that hidden values are left out, except for an administrador, who sends them anyway.
        d->casillaAcceso()->setChecked(casillaAlFinal);
        elegirRol(d->campoRol(), rol);
        // isVisibleTo(d) asks about the field relative to the dialog, so the answer does not
        // depend on whether the dialog itself is on screen.
        QCOMPARE(d->campoPin()->isVisibleTo(d), rol != u"administrador"_s);
        // For an administrador the e-mail shows even with the box unticked, since that role always
        // needs it.
        QCOMPARE(d->campoEmail()->isVisibleTo(d), casillaAlFinal || rol == u"administrador"_s);

        // The page may have loaded its list already, so the count is taken just before the click
        // and the check below asks for exactly one more.
        const int cargas = p.e.servidor.cuenta("/usuarios/E1", "GET");
        d->botonCrear()->click();
        // Waiting for the message comes first because the request list is read with at(0), which
        // needs the POST to have arrived.
        QTRY_COMPARE(p.textoBarra(), u"Usuario creado"_s);
        QCOMPARE(p.e.servidor.solicitudesA("/usuarios", "POST").at(0).cuerpo, cuerpo);
        QCOMPARE(p.e.servidor.cuenta("/usuarios/E1", "GET"), cargas + 1);
    }

    // Opening, filling and creating a user paints only inside paint events.
    void altaSinAvisosDePintura()
    {
        // Declared before the page so that it is already watching when the first widget is built,
        // and is destroyed after the page.
        AvisosDePintura vigilancia;
        PaginaUsuarios p(unaUsuaria());
        p.e.servidor.responder("POST", "/usuarios",
                               Respuesta::json(usuarioJson(u"U9"_s, u"Eva"_s), 201));
        p.pagina->botonNuevo()->click();
        auto *d = p.dialogo<DialogoNuevoUsuario>();
        QVERIFY(d);
        escribir(d->campoNombre(), u"Eva"_s);
        elegirRol(d->campoRol(), u"almacenista"_s);
        d->casillaAcceso()->setChecked(true);
        escribir(d->campoEmail(), u"eva@piston.mx"_s);
        escribir(d->campoPassword(), u"clave12345"_s);
        const int cargas = p.e.servidor.cuenta("/usuarios/E1", "GET");
        d->grab(); // painted while filled in
        d->botonCrear()->click();
        QTRY_COMPARE(p.textoBarra(), u"Usuario creado"_s);
        // The list must be asked for again and finish loading before the page is grabbed, so that
        // the grab paints the reloaded list and not the old one.
        QTRY_COMPARE(p.e.servidor.cuenta("/usuarios/E1", "GET"), cargas + 1);
        QVERIFY(p.e.esperarCarga(*p.pagina));
        p.pagina->grab();
        // Compared last, so it covers both grabs and whatever was painted while waiting.
        QCOMPARE(AvisosDePintura::avisos(), QStringList());
    }

    // errorPin and errorEmail are the texts expected under each field. When both are empty the
    // form is valid and must be sent.
    void chequeosDelAlta_data()
    {
        QTest::addColumn<QString>("rol");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("errorPin");
        QTest::addColumn<QString>("errorEmail");

        QTest::newRow("PIN de 5") << u"cajero"_s << u"12345"_s << u"El PIN debe tener 6 dígitos."_s
                                  << QString();
        // The seventh digit and the letter never enter the field, so what is left is a valid PIN
        // of six and the form goes.
        QTest::newRow("PIN de 7 se corta") << u"cajero"_s << u"1234567a"_s << QString()
                                           << QString();
        // "12" would be too short for a PIN, but this role has no PIN field, so only the missing
        // e-mail is reported.
        QTest::newRow("administrador sin correo")
            << u"administrador"_s << u"12"_s << QString() << u"Este campo es obligatorio."_s;
    }

    void chequeosDelAlta()
    {
        QFETCH(QString, rol);
        QFETCH(QString, pin);
        QFETCH(QString, errorPin);
        QFETCH(QString, errorEmail);

        PaginaUsuarios p(Json::array());
        // The server would accept the create in every row, so a count of zero means the dialog
        // held the form back, not that the server refused it.
        p.e.servidor.responder("POST", "/usuarios",
                               Respuesta::json(usuarioJson(u"U9"_s, u"Ana"_s), 201));
        p.pagina->botonNuevo()->click();
        auto *d = p.dialogo<DialogoNuevoUsuario>();
        QVERIFY(d);
        // A first press on the untouched form: the name alone is checked here, and the same dialog
        // is then filled in and pressed again.
        d->botonCrear()->click();
        QCOMPARE(d->campoNombre()->error(), u"Este campo es obligatorio."_s);
        escribir(d->campoNombre(), u"Ana"_s);
        escribir(d->campoPin(), pin);
        elegirRol(d->campoRol(), rol);
        d->botonCrear()->click();
        QCOMPARE(d->campoPin()->error(), errorPin);
        QCOMPARE(d->campoEmail()->error(), errorEmail);
        const bool valido = errorPin.isEmpty() && errorEmail.isEmpty();
        // A valid row waits for its one POST, counting from the first press too: the press on the
        // empty form must have sent nothing.
        QTRY_COMPARE(p.e.servidor.cuenta("/usuarios", "POST"), valido ? 1 : 0);
        if (valido)
            QCOMPARE(p.e.servidor.solicitudesA("/usuarios", "POST").at(0).json->value("pin", ""),
                     "123456");
        else
            QVERIFY(d->isVisible());
    }

    // On a short screen the whole form scrolls in the dialog's one body, and a refused check
    // brings its field into view from the bottom.
    void altaEnPantallaChica_data()
    {
        // The width is that of the named screen divided by its scale: 1280 / 1.25 = 1024, and 1366
        // / 1.5 is about 911. altoDialogo is the most height the dialog gets, a little less than
        // the window's.
        QTest::addColumn<QSize>("ventana");
        QTest::addColumn<int>("altoDialogo");
        QTest::newRow("1280x720 al 125 %") << QSize(1024, 508) << 504;
        QTest::newRow("1366x768 al 150 %") << QSize(911, 445) << 440;
    }

    void altaEnPantallaChica()
    {
        QFETCH(QSize, ventana);
        QFETCH(int, altoDialogo);
        PaginaUsuarios p(Json::array(), ventana);
        p.pagina->botonNuevo()->click();
        auto *d = p.dialogo<DialogoNuevoUsuario>();
        QVERIFY(d);
        // Ticking the box adds the e-mail and password fields, which makes the form taller.
        d->casillaAcceso()->setChecked(true);
        // The dialog is only ever made shorter; std::min keeps its own height if that already
        // fits.
        d->resize(d->width(), std::min(d->height(), altoDialogo));
        // The resize leaves layout work posted. It is delivered now so that the scroll bars have
        // settled before they are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // Looks at all kinds of scroll area at any depth, so a second one scrolling inside the
        // body would make the count two.
        QList<QScrollBar *> barras;
        for (QAbstractScrollArea *area : d->findChildren<QAbstractScrollArea *>())
            if (area->verticalScrollBar()->isVisible())
                barras.append(area->verticalScrollBar());
        QCOMPARE(barras.size(), 1);
        QScrollBar *barra = barras.first();
        // Goes to the bottom, where the name field is out of view. The check below confirms that,
        // as otherwise the last one could pass without anything having scrolled.
        barra->setValue(barra->maximum());
        auto *cuerpo = d->findChild<QScrollArea *>(u"cuerpoDialogo"_s);
        QWidget *nombre = d->campoNombre();
        const auto enVista = [cuerpo, nombre] { return enVistaEn(cuerpo, nombre); };
        QVERIFY(!enVista());
        d->botonCrear()->click();
        QCOMPARE(d->campoNombre()->error(), u"Este campo es obligatorio."_s);
        QTRY_VERIFY(enVista());
        d->reject();
    }

    // Refused: the dialog stays with what was typed and the server's text shows in red, in the
    // dialog above its buttons (the page behind says nothing). While the request runs nothing
    // closes it and a second press sends nothing.
    void altaFallidaYLenta_data()
    {
        // Three different refusals that must look the same to the user.
        QTest::addColumn<int>("estado");
        QTest::newRow("409") << 409;
        QTest::newRow("400") << 400;
        QTest::newRow("422") << 422;
    }
    void altaFallidaYLenta()
    {
        QFETCH(int, estado);
        PaginaUsuarios p(Json::array());
        // The 400 ms keep the request pending while the checks up to the Escape key run; the wait
        // for the red box then outlasts them.
        p.e.servidor.encolar("POST", "/usuarios",
                             Respuesta::error(estado, u"El correo ya existe"_s).conDemora(400ms));
        p.pagina->botonNuevo()->click();
        auto *d = p.dialogo<DialogoNuevoUsuario>();
        QVERIFY(d);
        escribir(d->campoNombre(), u"Ana"_s);
        escribir(d->campoPin(), u"123456"_s);
        d->botonCrear()->click();
        QVERIFY(d->enviando());
        QVERIFY(!d->botonCrear()->isEnabled());
        // The button is disabled, so this press must not add a request; the count of one further
        // down proves it.
        d->botonCrear()->click();
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QTRY_VERIFY(d->avisoError()->isVisible());
        QCOMPARE(d->avisoError()->texto(), u"El correo ya existe"_s);
        QCOMPARE(d->avisoError()->tipo(), CajaAviso::Tipo::error);
        // The box's corner is mapped into the dialog's coordinates, and the whole box has to fit
        // inside it: visible but cut off at an edge would fail.
        QVERIFY(d->rect().contains(
            QRect(d->avisoError()->mapTo(d, QPoint(0, 0)), d->avisoError()->size())));
        QVERIFY(p.textoBarra().isEmpty());
        QVERIFY(d->isVisible());
        QVERIFY(d->botonCrear()->isEnabled());
        QCOMPARE(d->campoNombre()->texto(), u"Ana"_s);
        QCOMPARE(d->campoPin()->texto(), u"123456"_s);
        QCOMPARE(p.e.servidor.cuenta("/usuarios", "POST"), 1);

        // A create the server took but answered unreadably is done: no failure to retry.
        // Enter in a field sends it again, once, as the button does.
        p.e.servidor.responder("POST", "/usuarios", Respuesta::cruda("ok", "text/plain", 201));
        QTRY_VERIFY(d->guardia()->admiteClic()); // past the double-click pause
        QTest::keyClick(d->campoNombre()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(p.textoBarra(), u"Usuario creado"_s);
        // The refused send plus this one: a third would mean that Enter had sent the form twice.
        QCOMPARE(p.e.servidor.cuenta("/usuarios", "POST"), 2);
    }

    // A refusal explains the send it answered: a field error found later is the new reason why
    // nothing goes, and the old text does not stay under it.
    void errorDeCampoQuitaElRechazo()
    {
        PaginaUsuarios p(Json::array());
        p.e.servidor.responder("POST", "/usuarios", Respuesta::error(409, u"El correo ya existe"_s));
        p.pagina->botonNuevo()->click();
        auto *d = p.dialogo<DialogoNuevoUsuario>();
        QVERIFY(d);
        escribir(d->campoNombre(), u"Ana"_s);
        d->botonCrear()->click();
        QTRY_VERIFY(d->avisoError()->isVisible());
        QCOMPARE(d->avisoError()->tipo(), CajaAviso::Tipo::error);
        // A press during the guard's pause would not get through, and the field check expected
        // below would not run.
        QTRY_VERIFY(d->guardia()->admiteClic());
        escribir(d->campoNombre(), QString());
        d->botonCrear()->click();
        QCOMPARE(d->campoNombre()->error(), u"Este campo es obligatorio."_s);
        QVERIFY(!d->avisoError()->isVisible());
        // Still the first, refused request: the empty name stopped the second press before
        // anything was sent.
        QCOMPARE(p.e.servidor.cuenta("/usuarios", "POST"), 1);
    }

    // Saving without touching anything still sends the PUT, with an empty object, and the page
    // confirms it and reloads as after a real change.
    void editarSinCambios()
    {
        PaginaUsuarios p(unaUsuaria());
        p.e.servidor.responder("PUT", "/usuarios/U1", Respuesta::json(usuarioJson(u"U1"_s, u"Ana"_s)));
        abrirAccion(*p.pagina, u"editar"_s);
        auto *d = p.dialogo<DialogoEditarUsuario>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"Editar — Ana"_s);
        const int cargas = p.e.servidor.cuenta("/usuarios/E1", "GET");
        d->botonGuardar()->click();
        QTRY_COMPARE(p.textoBarra(), u"Usuario actualizado"_s);
        // The last request being a GET shows that the reload came after the PUT and not before it.
        QCOMPARE(p.e.servidor.ultima().metodo, QByteArray("GET"));
        QCOMPARE(p.e.servidor.solicitudesA("/usuarios/U1", "PUT").at(0).cuerpo, QByteArray("{}"));
        QCOMPARE(p.e.servidor.cuenta("/usuarios/E1", "GET"), cargas + 1);
    }

    // Only the fields that changed are sent: the role and the active box go, while the name is
    // left out because it was not touched.
    void editarRolYActivo()
    {
        PaginaUsuarios p(unaUsuaria());
        p.e.servidor.responder("PUT", "/usuarios/U1", Respuesta::json(usuarioJson(u"U1"_s, u"Ana"_s)));
        abrirAccion(*p.pagina, u"editar"_s);
        auto *d = p.dialogo<DialogoEditarUsuario>();
        QVERIFY(d);
        elegirRol(d->campoRol(), u"almacenista"_s);
        d->casillaActivo()->setChecked(false);
        d->botonGuardar()->click();
        QTRY_COMPARE(p.textoBarra(), u"Usuario actualizado"_s);
        QCOMPARE(p.e.servidor.solicitudesA("/usuarios/U1", "PUT").at(0).cuerpo,
                 QByteArray(R"({"rol":"almacenista","activo":false})"));
    }

    // Opens the dialog twice, once to remove the PIN and once to save one. The failed saves in
    // between must leave it open, as the steps after them use the same dialog.
    void pinQuitarYGuardar()
    {
        PaginaUsuarios p(unaUsuaria());
        p.e.servidor.responder("POST", "/usuarios/U1/quitar-pin", Respuesta::vacia());
        p.e.servidor.responder("POST", "/usuarios/U1/establecer-pin", Respuesta::vacia());
        // Compared at the end: neither removing nor saving a PIN asks for the user list again.
        const int cargas = p.e.servidor.cuenta("/usuarios/E1", "GET");

        abrirAccion(*p.pagina, u"configurar_pin"_s);
        auto *d = p.dialogo<DialogoPinUsuario>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"PIN de login rápido de Ana"_s);
        // Hidden at the counter until the eye shows it.
        QVERIFY(d->campoPin()->oculto());
        QCOMPARE(d->campoPin()->lineEdit()->echoMode(), QLineEdit::Password);
        d->botonVer()->click();
        QVERIFY(!d->campoPin()->oculto());
        d->botonGuardar()->click();
        QCOMPARE(d->campoPin()->error(), u"Este campo es obligatorio."_s);
        escribir(d->campoPin(), u"12345"_s);
        d->botonGuardar()->click();
        QCOMPARE(d->campoPin()->error(), u"El PIN debe tener 6 dígitos."_s);
        // The field still holds the refused "12345", yet the removal goes through: this button
        // does not depend on what is typed.
        d->botonQuitar()->click();
        QTRY_COMPARE(p.textoBarra(), u"PIN de Ana eliminado"_s);
        QCOMPARE(p.e.servidor.solicitudesA("/usuarios/U1/quitar-pin").at(0).cuerpo, QByteArray());

        abrirAccion(*p.pagina, u"configurar_pin"_s);
        // The first dialog is finished once the PIN is removed, so the pointer is fetched again
        // before use.
        d = p.dialogo<DialogoPinUsuario>();
        QVERIFY(d);
        escribir(d->campoPin(), u"654321"_s);
        d->botonGuardar()->click();
        QTRY_COMPARE(p.textoBarra(), u"PIN de Ana guardado"_s);
        QCOMPARE(p.e.servidor.solicitudesA("/usuarios/U1/establecer-pin").at(0).cuerpo,
                 QByteArray(R"({"pin":"654321"})"));
        QCOMPARE(p.e.servidor.cuenta("/usuarios/E1", "GET"), cargas);
    }

    // Each refused row breaks one rule and meets the other, so the text tells which rule spoke.
    // "ñáéíóúñáé1" has ten characters and a digit, which leaves only the letter rule to refuse it.
    void chequeoPassword_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("error");
        QTest::newRow("solo letras") << u"abcdefghij"_s
                                     << u"Debe incluir al menos una letra y un número."_s;
        // Letters and digits are both there, but 3 + 6 = 9 characters is one short.
        QTest::newRow("nueve") << u"abc123456"_s << u"Debe tener al menos 10 caracteres."_s;
        QTest::newRow("acentos no son letras")
            << u"ñáéíóúñáé1"_s << u"Debe incluir al menos una letra y un número."_s;
        QTest::newRow("solo dígitos") << u"1234567890"_s
                                      << u"Debe incluir al menos una letra y un número."_s;
        // Counted as typed: the spaces make it ten.
        QTest::newRow("espacios cuentan") << u" abc12345 "_s << QString();
        QTest::newRow("válida") << u"clave12345"_s << QString();
    }

    void chequeoPassword()
    {
        QFETCH(QString, texto);
        QFETCH(QString, error);
        // The validator returns no value for a good password; value_or turns that into the empty
        // text the accepted rows expect.
        QCOMPARE(validarPasswordNueva(texto).value_or(QString()), error);
    }

    // Tries a password without a digit first, then a good one in the same dialog, and checks that
    // its outer spaces reach the server.
    void resetearTalCualSeEscribe()
    {
        PaginaUsuarios p(unaUsuaria());
        p.e.servidor.responder("POST", "/usuarios/U1/resetear-password", Respuesta::vacia());
        abrirAccion(*p.pagina, u"resetear_password"_s);
        auto *d = p.dialogo<DialogoResetearPassword>();
        QVERIFY(d);
        QVERIFY(d->campoPassword()->oculto());
        escribir(d->campoPassword(), u"abcdefghij"_s);
        d->botonResetear()->click();
        QCOMPARE(d->campoPassword()->error(), u"Debe incluir al menos una letra y un número."_s);
        escribir(d->campoPassword(), u" clave12345 "_s);
        d->botonResetear()->click();
        QTRY_COMPARE(p.textoBarra(), u"Contraseña de Ana restablecida"_s);
        QCOMPARE(p.e.servidor.solicitudesA("/usuarios/U1/resetear-password").at(0).cuerpo,
                 QByteArray(R"({"password_nueva":" clave12345 "})"));
    }

    // Unlike the create dialog, a refused reset shows the server's text in the page's bar, so both
    // the text and the error colour are checked there.
    void resetearFallidoEnRojo()
    {
        PaginaUsuarios p(unaUsuaria());
        p.e.servidor.responder("POST", "/usuarios/U1/resetear-password",
                               Respuesta::error(422, u"Contraseña demasiado común"_s));
        abrirAccion(*p.pagina, u"resetear_password"_s);
        auto *d = p.dialogo<DialogoResetearPassword>();
        QVERIFY(d);
        escribir(d->campoPassword(), u"clave12345"_s);
        d->botonResetear()->click();
        QTRY_COMPARE(p.textoBarra(), u"Contraseña demasiado común"_s);
        QCOMPARE(barraActual(p.pagina.get())->fondo(), colorDeMensaje(TipoMensaje::error));
    }

    void cancelarNoEnvia()
    {
        PaginaUsuarios p(unaUsuaria());
        // Counts requests of any kind once the page is up, so whatever the dialogs sent, to any
        // address, would show in the final comparison.
        const int total = p.e.servidor.total();
        abrirAccion(*p.pagina, u"editar"_s);
        auto *d = p.dialogo<DialogoEditarUsuario>();
        QVERIFY(d);
        QTest::keyClick(d, Qt::Key_Escape);
        // The dialog may be deleted a little after Escape, so the test waits until it is gone
        // before opening the next one.
        QTRY_VERIFY(!p.pagina->findChild<DialogoEditarUsuario *>());
        abrirAccion(*p.pagina, u"configurar_pin"_s);
        auto *pin = p.dialogo<DialogoPinUsuario>();
        QVERIFY(pin);
        QTest::keyClick(pin, Qt::Key_Escape);
        QTRY_VERIFY(!p.pagina->findChild<DialogoPinUsuario *>());
        QVERIFY(esperarCalma()); // dismissed dialogs send nothing
        QCOMPARE(p.e.servidor.total(), total);
    }
};

// The .moc include has to come after the class: Q_OBJECT is used in a .cpp here, and the generated
// code needs the full class definition above it.
TOVARAL_PRUEBA(TstUsuariosDialogos)
#include "tst_usuarios_dialogos.moc"
