// A product's invoicing keys through the catalog page against the fake server: the catalogues
// fetched at each opening, the key check, the body and the reload, suggestion chips, the unit
// when the catalogue lacks it, and failures.
#include "catalogo_prueba.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/tema.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "pages/productos/dialogo_fiscal_producto.h"
#include "pages/productos/productos_page.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Requests to this path load the product list. The page's opening accounts for the first one, so a
// count of 2 in the tests below means one reload.
const char *const kRutaFiscal = "/productos/e1";
const char *const kRutaCatalogosFiscal = "/facturacion/catalogos";
const char *const kGuardar = "/facturacion/producto/p1";

// KGM is written before H87, and the tests expect the drop-down in that order. Sorting the keys
// would put H87 first and break them.
Json catalogosSatFiscal()
{
    return parsearJson(R"({"usos_cfdi": {"G03": "Gastos en general"},
                           "claves_unidad": {"KGM": "Kilogramo", "H87": "Pieza"},
                           "claves_prod_serv_sugeridas": {"25174800": "Sistemas de frenos",
                                                          "15121500": "Aceites lubricantes"}})");
}

// Holds one page wired to its own fake server, so request counts start from zero in each test. The
// environment is declared before the page and is therefore destroyed after it, which keeps the
// server alive while the page goes away.
struct EscenaFiscal
{
    EntornoPagina e;
    std::unique_ptr<ProductosPage> pagina;

    // Call this before the other methods, which use the page it creates. The result tells whether
    // the page finished loading, and the tests verify it before going on.
    bool abrir(const Respuesta &catalogos = Respuesta::json(catalogosSatFiscal()),
               const QString &claveUnidad = u"KGM"_s)
    {
        Json producto = productoJson({u"p1"_s, u"Aceite 5W-30"_s, u"ACE-530"_s, {}, 320, 8});
        producto["clave_unidad"] = claveUnidad.toStdString();
        // The answers are registered before the page exists, so its first load already finds them.
        e.servidor.responder("GET", kRutaFiscal, Respuesta::json(Json::array({producto})));
        e.servidor.responder("GET", kRutaCatalogosFiscal, catalogos);
        e.servidor.responder("PUT", kGuardar, Respuesta::json(Json::object()));
        pagina = std::make_unique<ProductosPage>(u"e1"_s, u"Refaccionaria Centro"_s, true);
        pagina->resize(1280, 900);
        pagina->show();
        return e.esperarCarga(*pagina);
    }

    // Clicks the button on the first visible card, the only product served. It does not wait,
    // which lets a test look at the failure message when no dialog is due.
    void pulsarFiscal()
    {
        pagina->tarjetasVisibles()
            .first()
            ->findChild<QToolButton *>(u"configuracionFiscal"_s)
            ->click();
    }

    // The catalogues are fetched after the click, so the dialog appears later; waiting here keeps
    // the event loop running until the answer is in.
    DialogoFiscalProducto *dialogo()
    {
        pulsarFiscal();
        // Null when the dialog never opened: every caller checks it.
        DialogoFiscalProducto *abierto = nullptr;
        const bool aparecio = QTest::qWaitFor([&] {
            // The cast gives null for no dialog and for one of another type, and in both cases the
            // wait goes on.
            abierto = qobject_cast<DialogoFiscalProducto *>(dialogoVisible(pagina.get()));
            return abierto != nullptr;
        });
        return aparecio ? abierto : nullptr;
    }

    bool esperarMensaje(const QString &texto)
    {
        return QTest::qWaitFor([&] {
            // The bar is fetched and tested for null on each try, since none exists until the
            // first message.
            return barraActual(pagina.get()) && barraActual(pagina.get())->texto() == texto;
        });
    }
};

QStringList entradasCampo(const CampoDropdownBase *campo)
{
    QStringList textos;
    for (int i = 0; i < campo->combo()->count(); ++i)
        textos << campo->combo()->itemText(i);
    return textos;
}

} // namespace

class TstFiscalProducto : public QObject
{
    Q_OBJECT
private slots:
    void catalogosFallidos()
    {
        EscenaFiscal s;
        QVERIFY(s.abrir(Respuesta::error(403, u"Sin acceso a facturación"_s)));
        // Uses the bare click because dialogo() would sit out its whole timeout waiting for a
        // dialog that must not open.
        s.pulsarFiscal();
        QVERIFY(s.esperarMensaje(u"Sin acceso a facturación"_s));
        QCOMPARE(barraActual(s.pagina.get())->fondo(), QColor(colores::acentoRojo));
        // Checked after the message, when the failed fetch has already been handled; an earlier
        // check could pass just because the answer was still on its way.
        QVERIFY(!dialogoVisible(s.pagina.get()));
    }

    void clave_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("error");
        const QString digitos = u"Debe tener entre 6 y 8 dígitos."_s;
        QTest::newRow("cinco dígitos") << u"12345"_s << digitos;
        // Seven characters is within the allowed length, so it is the letter alone that makes this
        // key fail.
        QTest::newRow("con letra") << u"12345A7"_s << digitos;
        QTest::newRow("nueve dígitos") << u"123456789"_s << digitos;
        // Blanks count as empty and get the "required" message, not the one about digits.
        QTest::newRow("en blanco") << u"  "_s << u"Este campo es obligatorio."_s;
        QTest::newRow("seis dígitos") << u"123456"_s << QString();
        // Surrounding spaces are dropped before the length is checked: the ten characters typed
        // hold eight digits.
        QTest::newRow("con espacios") << u" 25172504 "_s << QString();
    }
    void clave()
    {
        QFETCH(QString, texto);
        QFETCH(QString, error);
        EscenaFiscal s;
        QVERIFY(s.abrir());
        DialogoFiscalProducto *dialogo = s.dialogo();
        QVERIFY(dialogo);
        dialogo->campoClave()->establecerTexto(texto);
        dialogo->botonGuardar()->click();
        // Rows with an expected error end in this branch; the others go on to check what was sent.
        if (!error.isEmpty()) {
            QCOMPARE(dialogo->campoClave()->error(), error);
            QVERIFY(dialogo->isVisible());
            QVERIFY(esperarCalma()); // a refused form sends nothing
            // Requests reach the server asynchronously, so a count of zero means something only
            // after the quiet wait above.
            QCOMPARE(s.e.servidor.cuenta(kGuardar, "PUT"), 0);
            return;
        }
        QVERIFY(s.esperarMensaje(u"Configuración fiscal guardada"_s));
        // Only the key was edited. The unit is the one abrir() gave the product, and the exempt
        // switch is off.
        const Json cuerpo{{"clave_prod_serv", aStd(texto.trimmed())},
                          {"clave_unidad", "KGM"},
                          {"iva_exento", false}};
        // Compares the serialised text, so an additional field or another order of fields also
        // fails.
        const QByteArray esperado = QByteArray::fromStdString(cuerpo.dump());
        QCOMPARE(QByteArray::fromStdString(
                     s.e.servidor.solicitudesA(kGuardar, "PUT").first().json->dump()),
                 esperado);
    }

    // Opens with the product's values, a chip writes its key, the unit and the switch change,
    // then the save, the reload and the message.
    void guardar()
    {
        EscenaFiscal s;
        QVERIFY(s.abrir());
        DialogoFiscalProducto *dialogo = s.dialogo();
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), u"Configuración fiscal: Aceite 5W-30"_s);
        // This key comes with the product built by productoJson(); the scene overrides only the
        // unit.
        QCOMPARE(dialogo->campoClave()->texto(), u"25172504"_s);
        QCOMPARE(dialogo->campoUnidad()->combo()->currentText(), u"KGM · Kilogramo"_s);
        QCOMPARE(entradasCampo(dialogo->campoUnidad()),
                 (QStringList{u"KGM · Kilogramo"_s, u"H87 · Pieza"_s}));
        // A chip is labelled with key and description, but a click writes the key alone into the
        // field.
        QPushButton *chip = botonConTexto(dialogo, u"15121500 · Aceites lubricantes"_s);
        QVERIFY(chip);
        chip->click();
        QCOMPARE(dialogo->campoClave()->texto(), u"15121500"_s);
        // The value is the bare unit code, not the "H87 · Pieza" text shown in the list.
        dialogo->campoUnidad()->establecerValor(u"H87"_s);
        dialogo->interruptorExento()->setChecked(true);
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(u"Configuración fiscal guardada"_s));
        QCOMPARE(barraActual(s.pagina.get())->fondo(), QColor(colores::acentoVerde));
        // The opening load plus one reload. The count is read without a wait, so the reload's
        // request must have reached the server by the time the message shows.
        QCOMPARE(s.e.servidor.cuenta(kRutaFiscal, "GET"), 2);
        const QList<Solicitud> enviados = s.e.servidor.solicitudesA(kGuardar, "PUT");
        QCOMPARE(enviados.size(), 1);
        QCOMPARE(
            QByteArray::fromStdString(enviados.first().json->dump()),
            QByteArray(R"({"clave_prod_serv":"15121500","clave_unidad":"H87","iva_exento":true})"));
    }

    // Without the unit catalogue "H87" is still an entry, chosen and sent; without suggestions
    // there are no chips. A product's unit missing from the catalogue opens on "H87" too.
    void catalogosIncompletos_data()
    {
        // The catalogue travels as text and is parsed in the test, which keeps the column a plain
        // string.
        QTest::addColumn<QString>("catalogos");
        QTest::addColumn<QString>("claveUnidad");
        QTest::addColumn<QStringList>("unidades");
        QTest::addColumn<bool>("conChips");
        QTest::newRow("sin catálogos")
            << u"{}"_s << u"KGM"_s << QStringList{u"H87 · (sin descripción)"_s} << false;
        // The unit "XYZ" is not in the catalogue, and the choice falls on H87 although KGM is the
        // first entry.
        QTest::newRow("unidad ajena")
            << QString::fromStdString(catalogosSatFiscal().dump()) << u"XYZ"_s
            << QStringList{u"KGM · Kilogramo"_s, u"H87 · Pieza"_s} << true;
        // The added H87 goes to the front, before the units the catalogue does have. With no
        // suggestions key in this catalogue, no chips are expected either.
        QTest::newRow("sin H87") << uR"({"claves_unidad": {"KGM": "Kilogramo"}})"_s << u"XYZ"_s
                                 << QStringList{u"H87 · (sin descripción)"_s, u"KGM · Kilogramo"_s}
                                 << false;
    }
    void catalogosIncompletos()
    {
        QFETCH(QString, catalogos);
        QFETCH(QString, claveUnidad);
        QFETCH(QStringList, unidades);
        QFETCH(bool, conChips);
        EscenaFiscal s;
        QVERIFY(s.abrir(Respuesta::json(parsearJson(catalogos.toUtf8())), claveUnidad));
        DialogoFiscalProducto *dialogo = s.dialogo();
        QVERIFY(dialogo);
        QCOMPARE(entradasCampo(dialogo->campoUnidad()), unidades);
        QVERIFY(dialogo->campoUnidad()->combo()->currentText().startsWith(u"H87 · "_s));
        // The container of the chips is not created at all without suggestions, so its presence
        // alone tells the cases apart.
        QCOMPARE(dialogo->findChild<QWidget *>(u"sugerencias"_s) != nullptr, conChips);
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(u"Configuración fiscal guardada"_s));
        // Nothing was edited before saving, so the unit sent is the H87 the dialog opened with,
        // not the product's own KGM or XYZ.
        QCOMPARE(s.e.servidor.solicitudesA(kGuardar, "PUT").first().json->at("clave_unidad"),
                 Json("H87"));
    }

    // A refusal in red, nothing reloaded; no answer after it went out may be saved: amber, and
    // the list reloaded.
    void guardadoFallido_data()
    {
        QTest::addColumn<bool>("sinRespuesta");
        QTest::newRow("rechazado") << false;
        QTest::newRow("sin respuesta") << true;
    }
    void guardadoFallido()
    {
        QFETCH(bool, sinRespuesta);
        EscenaFiscal s;
        QVERIFY(s.abrir());
        // Replaces the successful answer registered by abrir(), so it has to come after that call.
        s.e.servidor.responder("PUT", kGuardar, Respuesta::error(400, u"Clave no válida"_s));
        // Set once the page has loaded. The catalogues requested next must still arrive, since the
        // dialog has to open before anything can be saved.
        if (sinRespuesta)
            s.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        DialogoFiscalProducto *dialogo = s.dialogo();
        QVERIFY(dialogo);
        dialogo->botonGuardar()->click();
        if (sinRespuesta) {
            // Only the beginning of the text is compared, and the null check comes first because
            // no bar exists until the save has failed.
            QTRY_VERIFY(
                barraActual(s.pagina.get()) &&
                barraActual(s.pagina.get())->texto().startsWith(u"No sabemos si se guardó…"_s));
            QCOMPARE(barraActual(s.pagina.get())->fondo(), colorDeMensaje(TipoMensaje::aviso));
            // The reload starts with the message; its request reaches the server later.
            QTRY_COMPARE(s.e.servidor.cuenta(kRutaFiscal, "GET"), 2);
        } else {
            QVERIFY(s.esperarMensaje(u"Clave no válida"_s));
            QCOMPARE(barraActual(s.pagina.get())->fondo(), QColor(colores::acentoRojo));
            QVERIFY(esperarCalma()); // a refusal reloads nothing
            // Just the opening load: the server refused the change, so the list on screen is still
            // right.
            QCOMPARE(s.e.servidor.cuenta(kRutaFiscal, "GET"), 1);
        }
        // In both cases the save goes out once. Repeating it unasked after a lost answer could
        // apply it twice.
        QCOMPARE(s.e.servidor.cuenta(kGuardar, "PUT"), 1);
    }

    // Cancelling sends nothing; the next opening fetches the catalogues again.
    void cancelar()
    {
        EscenaFiscal s;
        QVERIFY(s.abrir());
        DialogoFiscalProducto *dialogo = s.dialogo();
        QVERIFY(dialogo);
        // Leaves an edit behind, to show later that the next opening starts from the product's
        // values and not from the abandoned text.
        dialogo->campoClave()->establecerTexto(u"15121500"_s);
        botonConTexto(dialogo, u"Cancelar"_s)->click();
        QTRY_VERIFY(!dialogoVisible(s.pagina.get()));
        // Takes the pointer of the new dialog; the old one may already be destroyed and must not
        // be used again.
        dialogo = s.dialogo();
        QVERIFY(dialogo);
        QCOMPARE(dialogo->campoClave()->texto(), u"25172504"_s);
        // Escape has to behave like the Cancel button, so the second opening is closed this way.
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QTRY_VERIFY(!dialogoVisible(s.pagina.get()));
        QVERIFY(esperarCalma()); // a cancelled dialog sends nothing
        // One catalogue request for each of the two openings, so the first answer is not reused.
        QCOMPARE(s.e.servidor.cuenta(kRutaCatalogosFiscal, "GET"), 2);
        QCOMPARE(s.e.servidor.cuenta(kGuardar, "PUT"), 0);
        // Only the opening load is counted, and no message may appear: cancelling leaves the page
        // as it was.
        QCOMPARE(s.e.servidor.cuenta(kRutaFiscal, "GET"), 1);
        QVERIFY(!barraActual(s.pagina.get()));
    }
};

TOVARAL_PRUEBA(TstFiscalProducto)
#include "tst_fiscal_producto.moc"
