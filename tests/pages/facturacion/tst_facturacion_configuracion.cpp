// The invoicing page's settings tab against the fake server: both loads together, the rate kept
// as loaded, the credential sent only when typed, the active zone after a save, the form's
// checks, a failed load that must not let the defaults overwrite the stored settings, and the
// tab built afresh.
#include "core/network/auth_session.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "facturacion_prueba.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QColor kRojoFiscal(colores::error);
const QColor kVerdeFiscal(colores::exito);

// Polls for up to 20 seconds and returns false on a timeout. The null check comes first because
// the tab may not exist yet. A load that failed also counts as ready, since the wait looks at
// cargando() and not at the outcome.
bool configuracionLista(const PaginaFacturacion &p)
{
    return QTest::qWaitFor([&p] { return p.config() && !p.config()->cargando(); }, 20000);
}

// Scripts good answers for both loads. A test can call it again on a running page to replace
// earlier answers, which is how the failed load below recovers.
void guionNormal(ServidorFalso &s, const Json &config = configFiscal())
{
    s.responder("GET", kRutaConfig, Respuesta::json(config));
    s.responder("GET", kRutaCatalogos, Respuesta::json(catalogos()));
}

// Body of the latest PUT, or an empty array when none has arrived, because constLast() may not be
// called on an empty list.
QByteArray ultimoPut(const PaginaFacturacion &p)
{
    const QList<Solicitud> puts = p.e.servidor.solicitudesA(kRutaConfig, "PUT");
    return puts.isEmpty() ? QByteArray() : puts.constLast().cuerpo;
}

} // namespace

class TstFacturacionConfiguracion : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and data row. The active zone is shared by the
    // whole process, and cargaYGuardado() leaves it at America/Tijuana, which would otherwise leak
    // into the tests that follow.
    void init() { establecerZonaHorariaActiva(kZonaPorDefecto); }

    void cargaYGuardado()
    {
        PaginaFacturacion p(
            [](ServidorFalso &s) {
                s.responder("GET", kRutaConfig,
                            Respuesta::json(configFiscal()).conDemora(300ms));
                s.responder("GET", kRutaCatalogos, Respuesta::json(catalogos()).conDemora(300ms));
            },
            0);
        // Both requests are out while the first answer is still pending.
        QTRY_COMPARE(p.e.servidor.cuenta(kRutaCatalogos), 1);
        QCOMPARE(p.e.servidor.cuenta(kRutaConfig), 1);
        QVERIFY(p.config()->cargando());
        QVERIFY(configuracionLista(p));
        // The stored session gets a zone unlike the other two in play: the form loads
        // America/Cancun, the PUT answers America/Tijuana and the session holds
        // America/Hermosillo. The checks after the save can then tell which one ended up where.
        AuthSession::Datos datos;
        datos.token = u"t"_s;
        datos.idUsuario = u"u1"_s;
        datos.idEmpresa = u"12"_s;
        datos.zonaHoraria = u"America/Hermosillo"_s;
        esperar(AuthSession().guardar(datos));

        ConfiguracionFiscalTab *tab = p.config();
        // The loaded rate is 0.158, as the PUT below shows, and 15.8 percent appears rounded as
        // 16. Sending what the field shows would turn 0.158 into 0.16.
        QCOMPARE(tab->campoTasa()->texto(), u"16"_s);
        QCOMPARE(tab->campoRfc()->texto(), u"RUAA800101XX1"_s);
        QCOMPARE(tab->campoZona()->valor(), std::optional(u"America/Cancun"_s));
        QCOMPARE(tab->campoRegimen()->combo()->currentText(),
                 u"601 - General de Ley Personas Morales"_s);
        QVERIFY(tab->campoCredencial());
        QVERIFY(tab->campoCredencial()->textoPista().startsWith(u"Ya hay una credencial guardada"_s));
        QVERIFY(tab->campoCredencial()->texto().isEmpty()); // never prefilled
        QVERIFY(!tab->avisoIncompleto()->isVisible());
        QVERIFY(tab->botonGuardar()->isEnabled());
        QVERIFY(!tab->botonReintentar()->isVisible());

        Json guardada = configFiscal();
        // The answer differs from the form: the request carries America/Cancun, so finding
        // America/Tijuana active afterwards shows that the zone comes from the reply.
        guardada["zona_horaria"] = "America/Tijuana";
        p.e.servidor.responder("PUT", kRutaConfig, Respuesta::json(guardada));
        tab->botonGuardar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta(kRutaConfig, "PUT"), 1);
        // The untouched rate goes back as loaded; the blank phone and credential are left out.
        QCOMPARE(ultimoPut(p),
                 R"({"rfc":"RUAA800101XX1","razon_social":"Refacciones Ruiz","regimen_fiscal":"601",)"
                 R"("tasa_iva_default":0.158,"pac_provider":"facturama","pac_modo_pruebas":false,)"
                 R"("serie_factura":"A","zona_horaria":"America/Cancun","codigo_postal":"06600"})"_ba);
        // The PUT count rises when the request reaches the server, before the tab has handled the
        // reply, so the zone, session and bar can be checked once guardando() is false.
        QTRY_VERIFY(!tab->guardando());
        QCOMPARE(zonaHorariaActiva(), u"America/Tijuana"_s);
        // The save moves the active zone but leaves the stored session as it was, so it is read
        // back from storage here.
        const std::optional<SesionAlmacenada> sesion = esperar(AuthSession().cargar());
        QVERIFY(sesion);
        QCOMPARE(sesion->zonaHoraria, u"America/Hermosillo"_s);
        QCOMPARE(PaginaFacturacion::textoBarra(tab), u"Configuración fiscal guardada"_s);
        QCOMPARE(PaginaFacturacion::colorBarra(tab), kVerdeFiscal);

        // A typed rate and credential go; the credential field is empty again afterwards.
        tab->campoTasa()->lineEdit()->clear();
        // The typed text equals the one already shown, yet it counts as an edit: 16 now goes out
        // as 0.16 instead of the loaded 0.158.
        QTest::keyClicks(tab->campoTasa()->lineEdit(), u"16"_s);
        QTest::keyClicks(tab->campoCredencial()->lineEdit(), u"ana:secreta"_s);
        tab->botonGuardar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta(kRutaConfig, "PUT"), 2);
        QVERIFY(ultimoPut(p).contains(R"("tasa_iva_default":0.16,)"));
        QVERIFY(ultimoPut(p).contains(R"("pac_api_key":"ana:secreta",)"));
        QTRY_VERIFY(!tab->guardando());
        QVERIFY(tab->campoCredencial()->texto().isEmpty());
    }

    // A refused save changes nothing held and keeps every typed input, the credential too.
    void guardadoRechazado()
    {
        PaginaFacturacion p([](ServidorFalso &s) { guionNormal(s); }, 0);
        QVERIFY(configuracionLista(p));
        ConfiguracionFiscalTab *tab = p.config();
        p.e.servidor.responder("PUT", kRutaConfig, Respuesta::error(400, u"RFC inválido"_s));
        tab->campoRfc()->lineEdit()->clear();
        QTest::keyClicks(tab->campoRfc()->lineEdit(), u"XAXX010101000"_s);
        QTest::keyClicks(tab->campoCredencial()->lineEdit(), u"ana:secreta"_s);
        tab->botonGuardar()->click();
        QTRY_COMPARE(PaginaFacturacion::textoBarra(tab), u"RFC inválido"_s);
        QCOMPARE(PaginaFacturacion::colorBarra(tab), kRojoFiscal);
        QVERIFY(!tab->guardando());
        QCOMPARE(p.e.servidor.cuenta(kRutaConfig, "PUT"), 1);
        QCOMPARE(tab->campoRfc()->texto(), u"XAXX010101000"_s);
        QCOMPARE(tab->campoCredencial()->texto(), u"ana:secreta"_s);
        QCOMPARE(zonaHorariaActiva(), kZonaPorDefecto);
        QVERIFY(tab->botonGuardar()->isEnabled());
    }

    // The rows with an error text must be stopped in the form. The others are sent, and the rate
    // is compared as JSON text, so 100 percent is written 1.0.
    void formulario_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("error"); // empty: the form is sent
        QTest::addColumn<QByteArray>("tasaEnviada");
        const QString cp = u"Escribe un código postal de 5 dígitos."_s;
        const QString tasa = u"Escribe un porcentaje válido."_s;
        QTest::newRow("cp de 4") << u"cp"_s << u"1234"_s << cp << QByteArray();
        QTest::newRow("cp con letra") << u"cp"_s << u"12a45"_s << cp << QByteArray();
        QTest::newRow("cp en blanco") << u"cp"_s << u"  "_s << QString() << "1.0"_ba;
        QTest::newRow("tasa 100.5") << u"tasa"_s << u"100.5"_s << tasa << QByteArray();
        QTest::newRow("tasa -1") << u"tasa"_s << u"-1"_s << tasa << QByteArray();
        QTest::newRow("tasa texto") << u"tasa"_s << u"diez"_s << tasa << QByteArray();
        QTest::newRow("tasa en blanco")
            << u"tasa"_s << QString() << u"Este campo es obligatorio."_s << QByteArray();
        QTest::newRow("tasa 100") << u"tasa"_s << u"100"_s << QString() << "1.0"_ba;
        // A decimal comma is read like a point: 16,5 becomes 16.5 and goes out as 0.165.
        QTest::newRow("tasa con coma") << u"tasa"_s << u"16,5"_s << QString() << "0.165"_ba;
        // 1,500 could mean 1.5 or 1500. Taken as 1.5 it would pass the range check and store a
        // wrong rate, so the form refuses it.
        QTest::newRow("tasa miles ambiguos") << u"tasa"_s << u"1,500"_s << tasa << QByteArray();
    }
    void formulario()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, error);
        QFETCH(QByteArray, tasaEnviada);
        Json config = configFiscal();
        config["zona_horaria"] = "America/Chihuahua";
        PaginaFacturacion p([&config](ServidorFalso &s) { guionNormal(s, config); }, 0);
        QVERIFY(configuracionLista(p));
        ConfiguracionFiscalTab *tab = p.config();
        QCOMPARE(tab->siguienteFolio()->text(), u"Siguiente folio: A-42"_s);
        p.e.servidor.responder("PUT", kRutaConfig, Respuesta::json(configFiscal()));
        CampoTexto *editado = campo == u"cp"_s ? tab->campoCodigoPostal() : tab->campoTasa();
        editado->lineEdit()->clear();
        QTest::keyClicks(editado->lineEdit(), texto);
        tab->botonGuardar()->click();
        if (!error.isEmpty()) {
            // The check runs right after the click without waiting, so the validation must set the
            // error before click() returns.
            QCOMPARE(editado->error(), error);
            QVERIFY(esperarCalma()); // a refused form sends nothing
            QCOMPARE(p.e.servidor.cuenta(kRutaConfig, "PUT"), 0);
            return;
        }
        QTRY_COMPARE(p.e.servidor.cuenta(kRutaConfig, "PUT"), 1);
        const QByteArray cuerpo = ultimoPut(p);
        // A zone the form does not offer is saved as Mexico City.
        QVERIFY(cuerpo.contains(R"("zona_horaria":"America/Mexico_City")"));
        // A blank postal code is left out of the body instead of going as an empty string. The
        // rate match ends with a comma so that a longer number cannot pass.
        if (campo == u"cp"_s)
            QVERIFY(!cuerpo.contains("codigo_postal"));
        else
            QVERIFY(cuerpo.contains(QByteArray(R"("tasa_iva_default":)" + tasaEnviada + ',')));
    }

    void regimenFueraDelCatalogoYAviso()
    {
        Json config = configFiscal();
        config["regimen_fiscal"] = "999";
        config["datos_completos"] = false;
        config["pac_provider"] = "mock";
        PaginaFacturacion p([&config](ServidorFalso &s) { guionNormal(s, config); }, 0);
        QVERIFY(configuracionLista(p));
        ConfiguracionFiscalTab *tab = p.config();
        // A code the catalogue lacks is shown as its bare number and stays selected; dropping it
        // would make the next save change the stored regime without anyone choosing so.
        QCOMPARE(tab->campoRegimen()->combo()->currentText(), u"999"_s);
        QCOMPARE(tab->campoRegimen()->combo()->count(), 3);
        QVERIFY(tab->avisoIncompleto()->isVisible());
        // With the mock provider the tab builds no credential field at all, and the note explains
        // the test mode instead.
        QVERIFY(!tab->campoCredencial());
        QVERIFY(tab->notaProveedor()->text().startsWith(u"Modo de prueba"_s));
        p.e.servidor.responder("PUT", kRutaConfig, Respuesta::json(config));
        tab->botonGuardar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta(kRutaConfig, "PUT"), 1);
        QVERIFY(ultimoPut(p).contains(R"("regimen_fiscal":"999",)"));
    }

    void cargaFallidaNoDejaGuardarLosValoresIniciales()
    {
        PaginaFacturacion p(
            [](ServidorFalso &s) {
                s.responder("GET", kRutaConfig, Respuesta::error(500, u"Falla del servidor"_s));
                s.responder("GET", kRutaCatalogos, Respuesta::json(catalogos()));
            },
            0);
        QVERIFY(configuracionLista(p));
        ConfiguracionFiscalTab *tab = p.config();
        QCOMPARE(PaginaFacturacion::colorBarra(tab), kRojoFiscal);
        QVERIFY(!PaginaFacturacion::textoBarra(tab).isEmpty());
        QVERIFY(tab->isVisible());
        // This 16 is the form's own starting value, not a stored rate. Saving it would overwrite
        // settings the user has not seen, hence the disabled button.
        QCOMPARE(tab->campoTasa()->texto(), u"16"_s);
        QVERIFY(!tab->avisoIncompleto()->isVisible());
        QVERIFY(!tab->siguienteFolio()->isVisible());
        QVERIFY(!tab->botonGuardar()->isEnabled());
        QVERIFY(tab->botonReintentar()->isVisible());
        // Calls guardar() directly, past the disabled button: the method itself must refuse to
        // send. esperar() lets it finish first, so the count of 0 is final.
        esperar(tab->guardar());
        QCOMPARE(p.e.servidor.cuenta(kRutaConfig, "PUT"), 0);

        guionNormal(p.e.servidor);
        tab->botonReintentar()->click();
        QVERIFY(configuracionLista(p));
        // configuracionLista() returns at once if the retry has not yet begun, so this check keeps
        // polling until the stored settings are in.
        QTRY_VERIFY(tab->botonGuardar()->isEnabled());
        QVERIFY(!tab->botonReintentar()->isVisible());
        QCOMPARE(tab->campoRfc()->texto(), u"RUAA800101XX1"_s);
    }

    void volverALaPestanaLaConstruyeDeNuevo()
    {
        PaginaFacturacion p([](ServidorFalso &s) { guionNormal(s); }, 0);
        QVERIFY(configuracionLista(p));
        p.config()->campoRfc()->establecerTexto(u"ESCRITO"_s);
        p.e.servidor.responder("GET", kRutaFacturas, Respuesta::json(Json::array()));
        p.pagina->pestanas()->mostrarPestana(2);
        // Leaving the tab makes p.config() null at once, so a pointer kept from before must not be
        // used; the test asks for the tab afresh after coming back.
        QVERIFY(!p.config());
        p.pagina->pestanas()->mostrarPestana(0);
        QVERIFY(configuracionLista(p));
        QCOMPARE(p.e.servidor.cuenta(kRutaConfig, "GET"), 2);
        QCOMPARE(p.e.servidor.cuenta(kRutaCatalogos, "GET"), 2);
        QCOMPARE(p.config()->campoRfc()->texto(), u"RUAA800101XX1"_s);
    }
};

TOVARAL_PRUEBA(TstFacturacionConfiguracion)
#include "tst_facturacion_configuracion.moc"
