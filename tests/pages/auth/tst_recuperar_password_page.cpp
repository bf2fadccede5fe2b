// Password recovery, opened from the real sign-in page against the fake server.
#include "core/widgets/caja_aviso.h"
#include "pages/auth/login_page.h"
#include "pages/auth/recuperar_password_page.h"

#include "entorno_acceso.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Shown when the server's answer carries no mensaje of its own.
const QString kPorDefecto = u"Si el correo está registrado, en unos minutos llegará un enlace para "
                            u"recuperar tu contraseña."_s;

} // namespace

// Opens the recovery page through the sign-in page's own button and checks what is sent, what is
// shown on failure, and the confirmation. abrir() may be called more than once in a test, since it
// reuses an app that is already open. The server script has to be in place before enviar().
class TstRecuperarPasswordPage : public QObject
{
    Q_OBJECT
private:
    EntornoAcceso _acceso;

    RecuperarPasswordPage *abrir()
    {
        // On a second call the app is already running and has only to be back on the sign-in page,
        // so it is not opened again.
        if (!_acceso.app())
            _acceso.abrirApp();
        LoginPage *login = nullptr;
        // The lambda lets the QTRY macro return from a void scope; after a timeout login stays
        // null and is handled below.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((login = qobject_cast<LoginPage *>(vista())), 10000); }();
        if (!login)
            return nullptr;
        hijo<QPushButton>(login, u"botonOlvide"_s)->click();
        return qobject_cast<RecuperarPasswordPage *>(navegador().paginaActual());
    }
    // Sets the text in one go, with its spaces, and submits with Enter. The test of the second try
    // uses the button, so both ways of sending are covered.
    void enviar(RecuperarPasswordPage *pagina, const QString &email)
    {
        auto *campo = hijo<QLineEdit>(pagina, u"campoEmail"_s);
        campo->setText(email);
        QTest::keyClick(campo, Qt::Key_Return);
    }

private slots:
    void init()
    {
        QVERIFY(_acceso.iniciar());
    }
    void cleanup()
    {
        _acceso.terminar();
    }

    void revisaElCorreoAntesDeEnviar_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("error");
        // Three spaces count as empty, so the message asks for an e-mail instead of calling it
        // invalid.
        QTest::newRow("vacío") << u"   "_s << u"Ingresa tu email"_s;
        QTest::newRow("sin arroba") << u"ana"_s << u"Email no válido"_s;
    }
    void revisaElCorreoAntesDeEnviar()
    {
        QFETCH(QString, email);
        QFETCH(QString, error);
        RecuperarPasswordPage *pagina = abrir();
        QVERIFY(pagina);
        // The page opens ready to type the e-mail.
        QTRY_VERIFY(hijo<QLineEdit>(pagina, u"campoEmail"_s)->hasFocus());
        enviar(pagina, email);
        // Checked without waiting: the field is reviewed as Enter is handled, before any request.
        QCOMPARE(hijo<QLabel>(pagina, u"errorEmail"_s)->text(), error);
        QVERIFY(hijo<QLabel>(pagina, u"errorEmail"_s)->isVisible());
        QVERIFY(esperarCalma()); // a refused e-mail sends nothing
        QCOMPARE(_acceso->cuenta("/auth/solicitar-recuperacion"), 0);
    }

    void fallaYLuegoConfirma_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin mensaje") << QByteArray("{}") << kPorDefecto;
        QTest::newRow("con mensaje") << QByteArray(R"({"mensaje": "Te escribimos a ana@piston.mx"})")
                                     << u"Te escribimos a ana@piston.mx"_s;
    }
    void fallaYLuegoConfirma()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(QString, mensaje);
        // The queued 500 is served first and the standing answer afterwards. Only one failure is
        // queued, so if the page repeated the POST by itself it would get the good answer and the
        // error box would not appear.
        _acceso->encolar("POST", "/auth/solicitar-recuperacion", Respuesta::error(500, u"x"_s));
        // The 300 ms delay keeps the second try in flight long enough to see the box hidden and
        // the button disabled.
        _acceso->responder("POST", "/auth/solicitar-recuperacion",
                             Respuesta::json(Json::parse(respuesta.toStdString())).conDemora(std::chrono::milliseconds(300)));
        RecuperarPasswordPage *pagina = abrir();
        QVERIFY(pagina);
        enviar(pagina, u" ana@piston.mx "_s);
        auto *caja = hijo<CajaAviso>(pagina, u"cajaError"_s);
        QTRY_VERIFY_WITH_TIMEOUT(caja->isVisible(), 10000);
        QCOMPARE(caja->texto(),
                 u"El servidor no está disponible en este momento. Intenta más tarde."_s);
        // The field keeps the spaces exactly as typed; trimming applies to what is sent, as the
        // loop over both requests checks below.
        QCOMPARE(hijo<QLineEdit>(pagina, u"campoEmail"_s)->text(), u" ana@piston.mx "_s);
        QVERIFY(!pagina->enviado());

        hijo<QPushButton>(pagina, u"botonEnviar"_s)->click();
        QVERIFY(caja->isHidden()); // cleared as the second try starts
        QVERIFY(!hijo<QPushButton>(pagina, u"botonEnviar"_s)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(pagina->enviado(), 10000);
        // Covers the failed try and the good one: both must carry the trimmed address and no other
        // field.
        for (const Solicitud &s : _acceso->solicitudesA("/auth/solicitar-recuperacion"))
            QVERIFY(s.json == (Json{{"email", "ana@piston.mx"}}));
        QCOMPARE(hijo<QLabel>(pagina, u"titulo"_s)->text(), u"Revisa tu correo"_s);
        QCOMPARE(hijo<QLabel>(pagina, u"textoConfirmacion"_s)->text(), mensaje);

        // Leaving and coming back starts from an empty form.
        hijo<QPushButton>(pagina, u"botonVolverLogin"_s)->click();
        // abrir() finds the app open, waits for the sign-in page and presses the link again, so
        // this also proves that the back button really returned there.
        RecuperarPasswordPage *otra = abrir();
        QVERIFY(otra);
        QVERIFY(!otra->enviado());
        QVERIFY(hijo<QLineEdit>(otra, u"campoEmail"_s)->text().isEmpty());
        QCOMPARE(hijo<QLabel>(otra, u"titulo"_s)->text(), u"Recupera tu contraseña"_s);
    }
};

TOVARAL_PRUEBA(TstRecuperarPasswordPage)
#include "tst_recuperar_password_page.moc"
