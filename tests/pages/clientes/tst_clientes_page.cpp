// The customers page against the fake server: the create and update bodies (consent and price
// level), the level choice with and without levels, the tax-data dialog (prefills, minimal body,
// missing catalogues, a failed save), the detail dialog's consent date, search, failures and
// overlapping loads.
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/tema.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "importacion_prueba.h"
#include "pages/clientes/clientes_page.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The "e1" in these paths is the company id the page is built with. Tests count the GETs to kRuta
// to tell whether the list was read again: 1 after opening, 2 after one reload.
const char *const kRuta = "/clientes/e1";
const char *const kNiveles = "/niveles_precio/e1";
const char *const kCatalogos = "/facturacion/catalogos";

// Builds the smallest customer the tests need and copies `extra` over it last, so a key in `extra`
// would replace the id or the name. A field not given in `extra` is absent from the JSON, not
// null.
Json cliente(const QString &id, const QString &nombre, Json extra = Json::object())
{
    Json c{{"id_cliente", jsonDe(id)}, {"nombre", jsonDe(nombre)}};
    for (auto &[clave, valor] : extra.items())
        c[clave] = valor;
    return c;
}

// The 15.4 is there for the label: the level list shows it without decimals, as "Taller (-15%)".
Json nivelesClientes()
{
    return parsearJson(R"([{"id_nivel": "n1", "nombre": "Mayoreo", "descuento_pct": 10},
                           {"id_nivel": "n2", "nombre": "Taller", "descuento_pct": 15.4}])");
}

// Each catalogue maps a code to its name, and the dialog joins the two, as in "601 - General de
// Ley Personas Morales".
Json catalogosSat()
{
    return parsearJson(R"({"regimenes_fiscales": {"601": "General de Ley Personas Morales",
                                                   "612": "Personas Físicas con Actividades"},
                           "usos_cfdi": {"G01": "Adquisición de mercancías",
                                         "G03": "Gastos en general"}})");
}

// The page open over `clientes`, its levels read (or refused) first.
struct Escena
{
    // Declared before `pagina` so that it is destroyed after it: the page goes away while its
    // environment still exists.
    EntornoPagina e;
    std::unique_ptr<ClientesPage> pagina;

    // Registers the answers before the page exists, so its first requests already find them, then
    // waits for both the customers and the levels. Returns false if either wait runs out. A
    // refused levels request has to emit nivelesTerminados too, since nivelesFallidos() opens the
    // page through here.
    bool abrir(const Json &clientes, const Respuesta &niveles = Respuesta::json(nivelesClientes()))
    {
        e.servidor.responder("GET", kRuta, Respuesta::json(clientes));
        e.servidor.responder("GET", kNiveles, niveles);
        pagina = std::make_unique<ClientesPage>(u"e1"_s, u"Refaccionaria Centro"_s);
        // Connected before show(), so the signal is not missed if it comes while the customer load
        // is being awaited.
        QSignalSpy niveles_(pagina.get(), &ClientesPage::nivelesTerminados);
        pagina->resize(1280, 900);
        pagina->show();
        return e.esperarCarga(*pagina) &&
               QTest::qWaitFor([&] { return niveles_.count() == 1; }, 10000);
    }

    // Finds a card by the position of its name, which works because nombresTarjetas() and
    // tarjetasVisibles() go in the same order. A repeated name gives the first card. An unknown
    // one gives index -1 and so a null pointer, so callers must pass a name that is on screen.
    QWidget *tarjeta(const QString &nombre) const
    {
        const QStringList nombres = nombresTarjetas(*pagina);
        return pagina->tarjetasVisibles().value(nombres.indexOf(nombre));
    }

    // Opens a dialog from a card's button (or "Nuevo cliente" without a card).
    DialogoGuardado *abrirDialogo(const QString &nombre = {}, const QString &boton = u"editar"_s)
    {
        if (nombre.isEmpty())
            pagina->botonNuevo()->click();
        else
            tarjeta(nombre)->findChild<QToolButton *>(boton)->click();
        // The lambda assigns as it polls, so `dialogo` keeps the one found by the last try. The
        // result is null when no dialog appears in time and also when the visible one is not a
        // DialogoGuardado.
        QDialog *dialogo = nullptr;
        if (!QTest::qWaitFor([&] { return (dialogo = dialogoVisible(pagina.get())) != nullptr; }))
            return nullptr;
        return qobject_cast<DialogoGuardado *>(dialogo);
    }

    // The body of the last request of that method to that path.
    QByteArray ultimoCuerpo(const char *ruta, const char *metodo = "PUT") const
    {
        // With no request sent the body is empty, so a comparison fails with a readable difference
        // instead of constLast() being called on an empty list.
        const QList<Solicitud> enviadas = e.servidor.solicitudesA(ruta, metodo);
        return enviadas.isEmpty() ? QByteArray() : enviadas.constLast().cuerpo;
    }

    // Compares the whole text and asks for the bar again at each poll, because there may be none
    // yet or an earlier message may still be up.
    bool esperarMensaje(const QString &texto)
    {
        return QTest::qWaitFor([&] {
            return barraActual(pagina.get()) && barraActual(pagina.get())->texto() == texto;
        });
    }
};

QStringList entradas(const CampoDropdownBase *campo)
{
    QStringList textos;
    for (int i = 0; i < campo->combo()->count(); ++i)
        textos << campo->combo()->itemText(i);
    return textos;
}

QString elegida(const CampoDropdownBase *campo)
{
    return campo->combo()->currentText();
}

} // namespace

class TstClientesPage : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the other slots. The zone is fixed here because detalleAviso()
    // expects a calendar date that depends on it.
    void initTestCase() { establecerZonaHorariaActiva(kZonaPorDefecto); }

    // An empty name means that the row creates a customer; otherwise it picks the card to edit.
    void cuerpos_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("marcadoAlAbrir");
        QTest::addColumn<bool>("marcar");
        // Three states: true or false is the value expected in the body, and an empty optional
        // means that the key must not be sent at all.
        QTest::addColumn<std::optional<bool>>("informar");
        QTest::newRow("alta sin marcar") << QString() << false << false << std::optional(false);
        QTest::newRow("alta marcada") << QString() << false << true << std::optional(true);
        // For a customer already informed the box opens ticked, and neither leaving it nor
        // unticking it sends the key.
        QTest::newRow("informado, sigue marcado")
            << u"Informado"_s << true << true << std::optional<bool>();
        QTest::newRow("informado, desmarcado")
            << u"Informado"_s << true << false << std::optional<bool>();
        QTest::newRow("sin informar, marcado")
            << u"Sin informar"_s << false << true << std::optional(true);
        // Left unticked, an edit omits the key, whereas a creation in the same state sends false.
        QTest::newRow("sin informar, sin marcar")
            << u"Sin informar"_s << false << false << std::optional<bool>();
    }
    void cuerpos()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, marcadoAlAbrir);
        QFETCH(bool, marcar);
        QFETCH(std::optional<bool>, informar);
        Escena s;
        // Matches "/clientes" for the creation and "/clientes/c1" or "/clientes/c2" for the edits,
        // but not "/clientes/e1", so the list keeps its own answer.
        s.e.servidor.responder("*", Ruta::regex(u"^/clientes(/c.*)?$"_s), Respuesta::vacia());
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Informado"_s,
                                             Json{{"datos_informados_en", "2025-01-10T18:00:00Z"}}),
                                     cliente(u"c2"_s, u"Sin informar"_s)})));
        const bool crear = nombre.isEmpty();
        DialogoGuardado *dialogo = s.abrirDialogo(nombre);
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), crear ? u"Nuevo cliente"_s : u"Editar cliente"_s);
        auto *casilla = dialogo->findChild<QCheckBox *>(u"informeDatos"_s);
        QCOMPARE(casilla->isChecked(), marcadoAlAbrir);
        QCOMPARE(elegida(dialogo->findChild<CampoDropdownBase *>(u"nivelPrecio"_s)),
                 u"Precio público (sin nivel)"_s);
        // The padding checks the trimming: " Ana Ruiz " has to arrive as "Ana Ruiz", and a phone
        // of a single space as null.
        if (crear)
            escribirContacto(dialogo, {u" Ana Ruiz "_s, u" "_s});
        casilla->setChecked(marcar);
        dialogo->botonAceptar()->click();
        QVERIFY(s.esperarMensaje(crear ? u"Cliente creado"_s : u"Cliente actualizado"_s));

        const QList<Solicitud> enviadas =
            s.e.servidor.solicitudesA(Ruta::regex(u"^/clientes(/c.*)?$"_s), crear ? "POST" : "PUT");
        QCOMPARE(enviadas.size(), 1);
        const Json cuerpo = *enviadas.first().json;
        // Counting the keys catches one added or dropped unnoticed. An edit has 8, or 9 with
        // informar_datos; a creation has 10, and it carries informar_datos in both of its rows.
        QCOMPARE(cuerpo.size(), std::size_t(crear ? 10 : (informar ? 9 : 8)));
        // The public price travels as an explicit null: at() would throw if the key were missing.
        QVERIFY(cuerpo.at("id_nivel_precio").is_null());
        QCOMPARE(cuerpo.contains("informar_datos"), informar.has_value());
        if (informar)
            QCOMPARE(cuerpo.at("informar_datos").get<bool>(), *informar);
        if (crear) {
            QCOMPARE(cuerpo.at("nombre").get<std::string>(), std::string("Ana Ruiz"));
            QVERIFY(cuerpo.at("telefono").is_null());
            QCOMPARE(enviadas.first().ruta, u"/clientes"_s);
        } else {
            QVERIFY(!cuerpo.contains("id_empresa"));
        }
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), 2);
    }

    // Loaded levels: listed after the public price, the stored one chosen; a stored level that
    // is no longer there starts at the public price and is sent as null.
    void niveles()
    {
        Escena s;
        s.e.servidor.responder("PUT", Ruta::prefijo("/clientes/"), Respuesta::vacia());
        // "n2" is among the loaded levels and "n-borrado" is not, which makes the second customer
        // the one whose level has disappeared.
        QVERIFY(s.abrir(
            Json::array({cliente(u"c1"_s, u"Taller López"_s, Json{{"id_nivel_precio", "n2"}}),
                         cliente(u"c2"_s, u"Viejo"_s, Json{{"id_nivel_precio", "n-borrado"}})})));
        DialogoGuardado *dialogo = s.abrirDialogo(u"Taller López"_s);
        QVERIFY(dialogo);
        auto *nivel = dialogo->findChild<CampoDropdownBase *>(u"nivelPrecio"_s);
        QCOMPARE(entradas(nivel), (QStringList{u"Precio público (sin nivel)"_s, u"Mayoreo (-10%)"_s,
                                               u"Taller (-15%)"_s}));
        QCOMPARE(elegida(nivel), u"Taller (-15%)"_s);
        QVERIFY(nivel->validar() == std::nullopt);
        dialogo->botonCancelar()->click();
        // The first dialog must be gone before the second is opened, because abrirDialogo() takes
        // whichever dialog is visible and could return the old one.
        QTRY_VERIFY(!dialogoVisible(s.pagina.get()));

        dialogo = s.abrirDialogo(u"Viejo"_s);
        QVERIFY(dialogo);
        QCOMPARE(elegida(dialogo->findChild<CampoDropdownBase *>(u"nivelPrecio"_s)),
                 u"Precio público (sin nivel)"_s);
        // Accepted without touching anything, so the null below comes from the missing level alone
        // and not from a choice made by the test.
        dialogo->botonAceptar()->click();
        QVERIFY(s.esperarMensaje(u"Cliente actualizado"_s));
        QVERIFY(s.e.servidor.solicitudesA("/clientes/c2", "PUT")
                    .first()
                    .json->at("id_nivel_precio")
                    .is_null());

        // The save reloaded the same list, so the first customer is still the one with "n2". The
        // detail shows the level's bare name, without the percentage that the combo adds.
        QDialog *detalle = s.pagina->mostrarInfo(s.pagina->clientes().first());
        QCOMPARE(filasDetalle(detalle).value(u"Nivel de precio"_s), u"Taller"_s);
        detalle->close();
    }

    // Levels that could not be read: only the public price is offered and shown, but saving
    // keeps the stored level.
    void nivelesFallidos()
    {
        Escena s;
        s.e.servidor.responder("PUT", "/clientes/c1", Respuesta::vacia());
        QVERIFY(s.abrir(
            Json::array({cliente(u"c1"_s, u"Taller López"_s, Json{{"id_nivel_precio", "n2"}})}),
            Respuesta::error(500, u"x"_s)));
        QVERIFY(!s.pagina->nivelesCargados());
        QDialog *detalle = s.pagina->mostrarInfo(s.pagina->clientes().first());
        QCOMPARE(filasDetalle(detalle).value(u"Nivel de precio"_s),
                 u"Precio público (sin nivel)"_s);
        detalle->close();

        DialogoGuardado *dialogo = s.abrirDialogo(u"Taller López"_s);
        QVERIFY(dialogo);
        QCOMPARE(entradas(dialogo->findChild<CampoDropdownBase *>(u"nivelPrecio"_s)),
                 QStringList{u"Precio público (sin nivel)"_s});
        escribirContacto(dialogo, {u"Taller López"_s, u"33 1111 2222"_s});
        dialogo->botonAceptar()->click();
        QVERIFY(s.esperarMensaje(u"Cliente actualizado"_s));
        // The combo showed the public price, yet "n2" is sent. A list that could not be read does
        // not prove that the level is gone, and a null here would take the customer's discount
        // away. The opposite case, a loaded list without the level, is in niveles().
        QCOMPARE(parsearJson(s.ultimoCuerpo("/clientes/c1")).at("id_nivel_precio"), Json("n2"));
    }

    // Follows a customer with no tax data stored: the name is offered as razonSocial, the regime
    // starts unspecified and the use starts at G03. The text fields are then blanked to see what
    // is still sent.
    void datosFiscales()
    {
        Escena s;
        s.e.servidor.responder("GET", kCatalogos, Respuesta::json(catalogosSat()));
        s.e.servidor.responder("PUT", "/facturacion/cliente/c1", Respuesta::vacia());
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})));
        DialogoGuardado *dialogo = s.abrirDialogo(u"Ana Ruiz"_s, u"datosFiscales"_s);
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), u"Datos fiscales de Ana Ruiz"_s);
        auto *razon = dialogo->findChild<CampoTexto *>(u"razonSocial"_s);
        QCOMPARE(razon->texto(), u"Ana Ruiz"_s);
        auto *regimen = dialogo->findChild<CampoDropdownBase *>(u"regimenFiscal"_s);
        QCOMPARE(entradas(regimen),
                 (QStringList{u"Sin especificar"_s, u"601 - General de Ley Personas Morales"_s,
                              u"612 - Personas Físicas con Actividades"_s}));
        QCOMPARE(elegida(regimen), u"Sin especificar"_s);
        auto *uso = dialogo->findChild<CampoDropdownBase *>(u"usoCfdi"_s);
        QCOMPARE(elegida(uso), u"G03 - Gastos en general"_s);

        dialogo->findChild<CampoTexto *>(u"rfc"_s)->establecerTexto(u"  "_s);
        razon->establecerTexto(u" "_s);
        dialogo->botonAceptar()->click();
        QVERIFY(s.esperarMensaje(u"Datos fiscales guardados"_s));
        // Text made of spaces and an unspecified regime are left out rather than sent as null or
        // "", so only the use remains. The body is compared byte for byte.
        QCOMPARE(s.ultimoCuerpo("/facturacion/cliente/c1"), R"({"uso_cfdi_default":"G03"})"_ba);
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), 2);
    }

    // Without catalogues the dialog still opens, quietly, and offers the stored codes.
    void datosFiscalesSinCatalogos()
    {
        Escena s;
        s.e.servidor.responder("GET", kCatalogos, Respuesta::error(500, u"x"_s));
        s.e.servidor.responder("PUT", "/facturacion/cliente/c1", Respuesta::vacia());
        QVERIFY(s.abrir(
            Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s, Json{{"regimen_fiscal", "612"}})})));
        DialogoGuardado *dialogo = s.abrirDialogo(u"Ana Ruiz"_s, u"datosFiscales"_s);
        QVERIFY(dialogo);
        QVERIFY(!dialogo->avisoError()->isVisibleTo(dialogo));
        QVERIFY(!barraActual(s.pagina.get()));
        // With no name to join, the stored code stands alone: "612" instead of "612 - Personas
        // Físicas con Actividades". If it were not in the list, the combo could not show it as
        // chosen.
        QCOMPARE(entradas(dialogo->findChild<CampoDropdownBase *>(u"regimenFiscal"_s)),
                 (QStringList{u"Sin especificar"_s, u"612"_s}));
        QCOMPARE(elegida(dialogo->findChild<CampoDropdownBase *>(u"regimenFiscal"_s)), u"612"_s);
        QCOMPARE(entradas(dialogo->findChild<CampoDropdownBase *>(u"usoCfdi"_s)),
                 QStringList{u"G03"_s});
        dialogo->botonAceptar()->click();
        QVERIFY(s.esperarMensaje(u"Datos fiscales guardados"_s));
        // The razon_social comes from the prefilled name and the regime from the stored code; the
        // RFC, which is empty, is left out.
        QCOMPARE(
            s.ultimoCuerpo("/facturacion/cliente/c1"),
            R"({"razon_social":"Ana Ruiz","regimen_fiscal":"612","uso_cfdi_default":"G03"})"_ba);
    }

    // A failed save keeps the dialog open with what was typed; the next try closes it.
    void datosFiscalesFallidos()
    {
        Escena s;
        s.e.servidor.responder("GET", kCatalogos, Respuesta::json(catalogosSat()));
        // The queue answers the two saves in order: the first is refused after 300 ms, which
        // leaves time to observe the busy state, and the second succeeds.
        s.e.servidor.encolar(
            "PUT", "/facturacion/cliente/c1",
            {Respuesta::error(422, u"RFC inválido"_s).conDemora(300ms), Respuesta::vacia()});
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})));
        DialogoGuardado *dialogo = s.abrirDialogo(u"Ana Ruiz"_s, u"datosFiscales"_s);
        QVERIFY(dialogo);
        dialogo->findChild<CampoTexto *>(u"rfc"_s)->establecerTexto(u"RUAA800101XX1"_s);
        dialogo->botonAceptar()->click();
        QTRY_VERIFY(dialogo->ocupado());
        QVERIFY(!dialogo->botonAceptar()->isEnabled());
        // Escape during the save must not close the dialog, or the refusal would have nowhere to
        // appear and the typed RFC would be lost.
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QTRY_VERIFY(dialogo->avisoError()->isVisibleTo(dialogo));
        QCOMPARE(dialogo->avisoError()->texto(), u"RFC inválido"_s);
        QVERIFY(dialogo->isVisible());
        QCOMPARE(dialogo->findChild<CampoTexto *>(u"rfc"_s)->texto(), u"RUAA800101XX1"_s);
        // Still the opening read alone: a refused save does not reload the list.
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), 1);

        // Once the double-click pause after the refusal has passed.
        QTRY_VERIFY(dialogo->guardia()->admiteClic());
        dialogo->botonAceptar()->click();
        QVERIFY(s.esperarMensaje(u"Datos fiscales guardados"_s));
        QVERIFY(!dialogoVisible(s.pagina.get()));
        QVERIFY(s.ultimoCuerpo("/facturacion/cliente/c1").contains(R"("rfc":"RUAA800101XX1")"));
    }

    void iconoFiscal_data()
    {
        QTest::addColumn<QString>("rfc");
        QTest::addColumn<QString>("tooltip");
        // A single space counts as an RFC for the icon, although the dialog leaves a blank one out
        // when it saves.
        QTest::newRow("completos, RFC de un espacio") << u" "_s << u"Datos fiscales (completos)"_s;
        QTest::newRow("sin RFC") << QString() << u"Datos fiscales (para facturar a su nombre)"_s;
    }
    void iconoFiscal()
    {
        QFETCH(QString, rfc);
        QFETCH(QString, tooltip);
        Escena s;
        Json extra{{"razon_social", "Ana Ruiz"}, {"regimen_fiscal", "612"}};
        // The key is added only when there is a value, so "sin RFC" is a customer without the
        // field, not one with an empty string.
        if (!rfc.isEmpty())
            extra["rfc"] = jsonDe(rfc);
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s, extra)})));
        QCOMPARE(s.tarjeta(u"Ana Ruiz"_s)->findChild<QToolButton *>(u"datosFiscales"_s)->toolTip(),
                 tooltip);
    }

    // 02:00 UTC on 6 March is still the evening of the 5th in the zone set by initTestCase(), so a
    // date cut straight from the UTC text would read 6/3/2025. Day and month carry no leading
    // zero.
    void detalleAviso_data()
    {
        QTest::addColumn<QString>("informado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("informado") << u"2025-03-06T02:00:00Z"_s << u"Sí, el 5/3/2025"_s;
        QTest::newRow("nunca") << QString() << u"Todavía no"_s;
    }
    void detalleAviso()
    {
        QFETCH(QString, informado);
        QFETCH(QString, texto);
        Escena s;
        Json extra = Json::object();
        if (!informado.isEmpty())
            extra["datos_informados_en"] = jsonDe(informado);
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s, extra)})));
        QDialog *detalle = s.pagina->mostrarInfo(s.pagina->clientes().first());
        QCOMPARE(filasDetalle(detalle).value(u"Aviso de privacidad informado"_s), texto);
        detalle->close();
    }

    // Narrower cards than the other master pages: 420 from a wide window, 500 below it.
    void anchoDeTarjeta()
    {
        Escena s;
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})));
        QCOMPARE(s.pagina->anchoMinimoTarjeta(), 420);
        s.pagina->resize(1000, 900);
        // Read right after resize(), with no wait, so the value has to follow the new width at
        // once.
        QCOMPARE(s.pagina->anchoMinimoTarjeta(), 500);
    }

    // A search binds the cards on screen again: the first card now shows Beto, and what its
    // buttons do is done to Beto.
    void busqueda()
    {
        Escena s;
        QVERIFY(s.abrir(
            Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s),
                         cliente(u"c2"_s, u"Beto Gómez"_s,
                                 Json{{"rfc", "GOBE800101AB1"}, {"razon_social", "Beto Gómez"},
                                      {"regimen_fiscal", "612"}})})));
        QCOMPARE(s.pagina->chips().at(0)->texto(), u"2 clientes"_s);
        // The card and its button are kept as pointers: after the search the same two objects are
        // checked again, now with other data.
        QWidget *primera = s.pagina->tarjetasVisibles().first();
        auto *fiscales = primera->findChild<QToolButton *>(u"datosFiscales"_s);
        QCOMPARE(fiscales->toolTip(), u"Datos fiscales (para facturar a su nombre)"_s);
        // Found through the RFC, ignoring case: "be800" is inside "GOBE800101AB1" and not in "Beto
        // Gómez", so a search by name alone would fail here.
        s.pagina->campoBusqueda()->setText(u"be800"_s);
        s.pagina->buscarAhora();
        QCOMPARE(nombresTarjetas(*s.pagina), QStringList{u"Beto Gómez"_s});
        // Compares pointers, not contents: the card left must be the very widget that showed Ana.
        QCOMPARE(s.pagina->tarjetasVisibles(), QList<QWidget *>{primera});
        QCOMPARE(fiscales->toolTip(), u"Datos fiscales (completos)"_s);
        QCOMPARE(s.pagina->chips().at(1)->texto(), u"1 visibles"_s);

        s.e.servidor.responder("DELETE", "/clientes/c2",
                               Respuesta::error(409, u"El cliente tiene ventas"_s));
        primera->findChild<QToolButton *>(u"eliminar"_s)->click();
        QDialog *confirmacion = nullptr;
        QTRY_VERIFY((confirmacion = dialogoVisible(s.pagina.get())));
        QStringList textos;
        for (const QLabel *etiqueta : confirmacion->findChildren<QLabel *>())
            textos << etiqueta->text();
        QVERIFY(textos.join(u' ').contains(u"Beto Gómez"_s));
        QTest::mouseClick(botonConTexto(confirmacion, u"Eliminar"_s), Qt::LeftButton);
        QVERIFY(s.esperarMensaje(u"El cliente tiene ventas"_s));
        // Both counts are needed: one DELETE for Beto and none for Ana, whose card this was before
        // the search.
        QCOMPARE(s.e.servidor.cuenta("/clientes/c2", "DELETE"), 1);
        QCOMPARE(s.e.servidor.cuenta("/clientes/c1", "DELETE"), 0);

        s.pagina->campoBusqueda()->setText(u"zzz"_s);
        s.pagina->buscarAhora();
        // A search without matches has its own text, different from the one primeraCargaFallida()
        // expects for a list with no customers.
        QCOMPARE(s.pagina->tarjetaVacia()->mensaje(),
                 u"No hay clientes que coincidan con la búsqueda."_s);
    }

    void importar_data()
    {
        QTest::addColumn<qint64>("creados");
        QTest::addColumn<qint64>("conError");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("recarga");
        QTest::newRow("solo errores")
            << 0LL << 2LL << u"0 creados, 0 actualizados, 2 con error"_s << false;
        // An error next to two creations still ends in green and with a reload; with errors alone
        // the bar is red and the page stays where it was.
        QTest::newRow("mixto") << 2LL << 1LL << u"2 creados, 0 actualizados, 1 con error"_s
                               << true;
    }
    // Reloads and goes back to the first page only when customers were created or updated.
    void importar()
    {
        QFETCH(qint64, creados);
        QFETCH(qint64, conError);
        QFETCH(QString, mensaje);
        QFETCH(bool, recarga);
        Escena s;
        RutinasFalsas rutinas;
        Json lista = Json::array();
        // Two-digit names, "Cliente 01" to "Cliente 25", so that sorting by name and by number
        // gives the same order.
        for (int i = 1; i <= 25; ++i)
            lista.push_back(cliente(u"c%1"_s.arg(i), u"Cliente %1"_s.arg(i, 2, 10, QChar(u'0'))));
        QVERIFY(s.abrir(lista));
        // At 20 per page the 25 customers leave 5 on the second, so a jump back to the first can
        // be noticed.
        s.pagina->paginacion()->botonSiguiente()->click();
        QCOMPARE(s.pagina->paginacion()->textoRango(), u"21–25 de 25"_s);
        const Json resumen{{"total_filas", creados + conError}, {"clientes_creados", creados},
                           {"clientes_actualizados", 0},        {"filas_con_error", conError},
                           {"errores", Json::array()}};
        QVERIFY(importarConResumen(s.pagina.get(), s.pagina->botonImportar(), s.e.servidor,
                                   u"/clientes/e1/importar"_s, resumen));
        QVERIFY(s.esperarMensaje(mensaje));
        QCOMPARE(barraActual(s.pagina.get())->fondo(),
                 QColor(recarga ? colores::acentoVerde : colores::acentoRojo));
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), recarga ? 2 : 1);
        QCOMPARE(s.pagina->paginacion()->textoRango(),
                 recarga ? u"1–20 de 25"_s : u"21–25 de 25"_s);
    }

    // The server may have applied part of a cancelled upload: the page reloads once on close,
    // with no message, and the dialog cannot be closed while the upload runs.
    void importacionCancelada()
    {
        Escena s;
        RutinasFalsas rutinas;
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})));
        AsistenteImportacion *dialogo = abrirAsistente(s.pagina.get(), s.pagina->botonImportar());
        QVERIFY(dialogo);
        s.e.servidor.responder("POST", "/clientes/e1/importar/previsualizar",
                               Respuesta::json(vistaDetectada()));
        // An answer that never comes holds the upload open, so the checks on the locked dialog do
        // not race against its end.
        s.e.servidor.responder("POST", "/clientes/e1/importar", Respuesta::nuncaResponde());
        esperar(dialogo->elegirArchivo());
        dialogo->botonImportar()->click();
        // The request must have reached the server before it is cancelled; otherwise nothing could
        // have been applied and the reload would prove little.
        QTRY_COMPARE(s.e.servidor.cuenta("/clientes/e1/importar"), 1);
        QVERIFY(!dialogo->botonCerrar()->isEnabled());
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QVERIFY(dialogo->isVisible());
        dialogo->findChild<QPushButton *>(u"cancelarSubida"_s)->click();
        QTRY_COMPARE(dialogo->estado(), AsistenteImportacion::Estado::mapeo);
        QVERIFY(dialogo->findChild<QLabel *>(u"avisoInterrumpida"_s));
        // The list imported into reloads while the wizard is still open.
        QTRY_COMPARE(s.e.servidor.cuenta(kRuta, "GET"), 2);
        // The reload has already happened, so closing must not add a third read.
        dialogo->botonCerrar()->click();
        QVERIFY(esperarCalma()); // no further reload may follow
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), 2);
        QVERIFY(!barraActual(s.pagina.get()));
    }

    void primeraCargaFallida()
    {
        // Escena is not used because its abrir() answers the customer list with success, and here
        // the first read has to fail.
        EntornoPagina e;
        e.servidor.responder("GET", kRuta, Respuesta::error(503, u"Servidor en mantenimiento"_s));
        ClientesPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina.resize(1280, 900);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        QVERIFY(!pagina.textoError().isEmpty());
        QVERIFY(pagina.tarjetaError()->findChild<QPushButton *>(u"reintentar"_s));
        QVERIFY(pagina.tarjetaVacia());
        QCOMPARE(pagina.tarjetaVacia()->mensaje(), u"Todavía no hay clientes para mostrar."_s);
        // Both cards are shown, the error above the empty one. Their positions are mapped to the
        // page because y() alone is relative to each card's parent.
        QVERIFY(pagina.tarjetaError()->mapTo(&pagina, QPoint()).y() <
                pagina.tarjetaVacia()->mapTo(&pagina, QPoint()).y());

        // Takes the place of the 503 for the same path, so the retry gets a customer and has to
        // clear the error.
        e.servidor.responder("GET", kRuta,
                             Respuesta::json(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})));
        pagina.tarjetaError()->findChild<QPushButton *>(u"reintentar"_s)->click();
        QTRY_COMPARE(nombresTarjetas(pagina), QStringList{u"Ana Ruiz"_s});
        QVERIFY(pagina.textoError().isEmpty());
    }

    // "Recargar" is off while a load runs; F5 reloads; a refused delete keeps the card.
    void recargaYEliminacionFallida()
    {
        Escena s;
        s.e.servidor.responder("DELETE", "/clientes/c1",
                               Respuesta::error(409, u"El cliente tiene ventas"_s));
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})));
        QVERIFY(s.pagina->botonRecargarBusqueda()->isEnabled());
        // Registered after opening, so the delay falls on the reload: 400 ms leave time to see the
        // button disabled.
        s.e.servidor.responder(
            "GET", kRuta,
            Respuesta::json(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})).conDemora(400ms));
        QTest::keyClick(s.pagina.get(), Qt::Key_F5);
        QVERIFY(!s.pagina->botonRecargarBusqueda()->isEnabled());
        QVERIFY(s.e.esperarCarga(*s.pagina));
        QVERIFY(s.pagina->botonRecargarBusqueda()->isEnabled());
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), 2);

        s.tarjeta(u"Ana Ruiz"_s)->findChild<QToolButton *>(u"eliminar"_s)->click();
        QDialog *confirmacion = nullptr;
        QTRY_VERIFY((confirmacion = dialogoVisible(s.pagina.get())));
        QCOMPARE(confirmacion->windowTitle(), u"Eliminar cliente"_s);
        QTest::mouseClick(botonConTexto(confirmacion, u"Eliminar"_s), Qt::LeftButton);
        QVERIFY(s.esperarMensaje(u"El cliente tiene ventas"_s));
        QCOMPARE(barraActual(s.pagina.get())->fondo(), QColor(colores::acentoRojo));
        QCOMPARE(nombresTarjetas(*s.pagina), QStringList{u"Ana Ruiz"_s});
        // The count stays at 2, from opening and F5: a clear refusal does not read the list again.
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), 2);
    }

    // The delete went out and its answer was lost: the list is asked again, and the customer gone
    // from it is the evidence: "Sí se guardó" (the orange warning that comes first is checked
    // with the other writes with no answer).
    void eliminacionSinRespuestaRecargaYAvisa()
    {
        Escena s;
        QVERIFY(s.abrir(Json::array({cliente(u"c1"_s, u"Ana Ruiz"_s)})));
        s.e.servidor.responder("DELETE", "/clientes/c1", Respuesta::vacia(204));
        s.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        // Set once the page is open: the first read showed Ana and the next finds the list empty,
        // which is how the page can tell that the delete took effect.
        s.e.servidor.responder("GET", kRuta, Respuesta::json(Json::array()));

        s.tarjeta(u"Ana Ruiz"_s)->findChild<QToolButton *>(u"eliminar"_s)->click();
        QDialog *confirmacion = nullptr;
        QTRY_VERIFY((confirmacion = dialogoVisible(s.pagina.get())));
        QTest::mouseClick(botonConTexto(confirmacion, u"Eliminar"_s), Qt::LeftButton);
        QTRY_VERIFY(barraActual(s.pagina.get()) &&
                    barraActual(s.pagina.get())->texto() == GuardiaReenvio::textoGuardada());
        QCOMPARE(barraActual(s.pagina.get())->fondo(), QColor(colores::acentoVerde));
        // One DELETE: the doubt is settled by reading the list, not by sending the delete again.
        QCOMPARE(s.e.servidor.cuenta("/clientes/c1", "DELETE"), 1);
        QCOMPARE(s.e.servidor.cuenta(kRuta, "GET"), 2);
        QVERIFY(nombresTarjetas(*s.pagina).isEmpty());
    }

    // Two overlapping reads whose answers arrive in reverse order; the page must keep the one
    // asked for last.
    void laCargaMasNuevaGana()
    {
        EntornoPagina e;
        e.servidor.responder("GET", kNiveles, Respuesta::json(Json::array()));
        // Queued answers go out in the order of the requests: the first read gets "Vieja" after
        // 800 ms, the second "Nueva" at once.
        e.servidor.encolar(
            "GET", kRuta,
            Respuesta::json(Json::array({cliente(u"a"_s, u"Vieja"_s)})).conDemora(800ms));
        e.servidor.encolar("GET", kRuta,
                           Respuesta::json(Json::array({cliente(u"b"_s, u"Nueva"_s)})));
        ClientesPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina.resize(1280, 900);
        pagina.show();
        // The first request has to be at the server before the reload starts, so that it is the
        // one that takes the slow answer.
        QTRY_COMPARE(e.servidor.cuenta(kRuta, "GET"), 1);
        pagina.recargar();
        QTRY_COMPARE(nombresTarjetas(pagina), QStringList{u"Nueva"_s});
        QVERIFY(esperarQueLleguenTodas(e.servidor, kRuta)); // the old answer changes nothing
        QCOMPARE(nombresTarjetas(pagina), QStringList{u"Nueva"_s});
        QVERIFY(!pagina.cargando());
        // recargar() reads the customers again but not the levels.
        QCOMPARE(e.servidor.cuenta(kNiveles, "GET"), 1);
    }
};

TOVARAL_PRUEBA(TstClientesPage)
#include "tst_clientes_page.moc"
