// The stock adjustment dialog, opened from the movements tab against the fake server: the search
// over the catalog, the checks of the count and the reason, the save that runs once, a failure
// that keeps what was typed, and an adjustment recorded although its answer cannot be read.
#include "catalogo_prueba.h"
#include "core/utils/fechas.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/pestanas_frescas.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "inventario_prueba.h"
#include "pages/inventario/dialogo_ajuste_inventario.h"
#include "pages/inventario/inventario_page.h"
#include "pages/inventario/movimientos_tab.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The 12 in these paths is the id the page is built with below, and it comes back as id_empresa in
// the posted body, so a change to one means a change to all. The tests count requests by route to
// prove that something was sent, or that nothing was.
const Ruta kProductoAjuste("/productos/12");
const Ruta kMovimientosAjuste("/inventario/12/movimientos");
const Ruta kAjuste("/inventario/ajuste");

// Thirty filters, more than the result list shows at once, and then one brake pad. The pad must
// stay last: the tests pick it with constLast() and expect its id b1, its stock of 12 and its lack
// of an SKU.
Json catalogo()
{
    Json lista = Json::array();
    for (int i = 0; i < 30; ++i)
        lista.push_back(productoJson({u"f%1"_s.arg(i), u"Filtro de aire %1"_s.arg(i),
                                      u"FA-%1"_s.arg(i), {}, 150, i}));
    lista.push_back(productoJson({u"b1"_s, u"Balata cerámica"_s, {}, {}, 400, 12}));
    return lista;
}

struct EscenaAjuste
{
    explicit EscenaAjuste(Json productos = catalogo())
    {
        // Both answers are in place before the page exists, because showing it starts loads. A
        // test that wants another answer replaces it afterwards.
        e.servidor.responder("GET", kProductoAjuste, Respuesta::json(productos));
        e.servidor.responder("GET", kMovimientosAjuste, Respuesta::json(Json::array()));
        pagina = std::make_unique<InventarioPage>(u"12"_s);
        pagina->resize(1100, 800);
        pagina->show();
        pagina->pestanas()->mostrarPestana(int(InventarioPage::Pestana::movimientos));
        // The tab pointer is read after the switch, since showing a tab starts it afresh. Waiting
        // for its first load leaves one request on the movements route, the number that later
        // counts start from.
        tab = pagina->movimientosTab();
        QVERIFY(QTest::qWaitFor([this] { return !tab->cargando(); }, 10000));
    }

    // Gives back null on a timeout instead of asserting, as QVERIFY cannot be used in a function
    // that returns a value; each test checks the pointer itself. The lookup is repeated at every
    // poll because the dialog need not exist right after the click. The catalog load has to be
    // over too, whether it went well or failed.
    DialogoAjusteInventario *abrir()
    {
        tab->botonAjuste()->click();
        DialogoAjusteInventario *d = nullptr;
        const bool abierto = QTest::qWaitFor(
            [&] {
                d = pagina->findChild<DialogoAjusteInventario *>();
                return d && d->isVisible() && !d->cargandoCatalogo();
            },
            10000);
        return abierto ? d : nullptr;
    }

    static void buscar(DialogoAjusteInventario *d, const QString &texto)
    {
        d->campoBusqueda()->establecerTexto(texto);
    }

    static void llenar(DialogoAjusteInventario *d, const QString &conteo, const QString &motivo)
    {
        d->campoConteo()->establecerTexto(conteo);
        d->campoMotivo()->establecerTexto(motivo);
    }

    // Waits until the dialog is no longer a child of the page, which is more than being hidden.
    // Once this returns true, the pointer from abrir() must not be used again.
    bool cerrado() const
    {
        return QTest::qWaitFor([this] { return !pagina->findChild<DialogoAjusteInventario *>(); },
                               10000);
    }

    // Declared before the page so that it outlives it: members are destroyed in reverse order, and
    // the page goes while its environment still stands.
    EntornoPagina e;
    std::unique_ptr<InventarioPage> pagina;
    MovimientosTab *tab = nullptr;
};

} // namespace

class TstAjusteInventario : public QObject
{
    Q_OBJECT
private slots:
    // A fixed zone keeps the results independent of the machine that runs the tests.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    void busquedaYEleccion()
    {
        EscenaAjuste s;
        DialogoAjusteInventario *d = s.abrir();
        QVERIFY(d);
        QCOMPARE(d->notaBusqueda()->text(),
                 u"SKU es el código único del producto. Escribe para filtrar al instante."_s);
        QVERIFY(!d->botonAceptar()->isEnabled());
        // Blanks alone count as no search, so the list stays empty instead of offering the whole
        // catalog.
        EscenaAjuste::buscar(d, u"   "_s);
        QCOMPARE(d->listaResultados()->count(), 0);
        EscenaAjuste::buscar(d, u"filtro"_s);
        // All thirty filters match, but the list stops at eight. They keep the catalog's order, so
        // the last one shown is number 7, counting from 0.
        QCOMPARE(d->listaResultados()->count(), 8);
        QCOMPARE(d->resultados().constLast().nombre, u"Filtro de aire 7"_s);
        EscenaAjuste::buscar(d, u"balata"_s);
        QCOMPARE(d->listaResultados()->count(), 1);
        QCOMPARE(d->listaResultados()->item(0)->text(),
                 u"Balata cerámica\nSin SKU · Stock actual: 12"_s);

        // Calling the signal directly does what a click on the row would, with no need for mouse
        // coordinates.
        d->listaResultados()->itemClicked(d->listaResultados()->item(0));
        QVERIFY(d->elegido());
        // Choosing a product fills the count with its current stock, empties the search and
        // enables the accept button, even with the reason still blank; the reason is checked on
        // saving.
        QCOMPARE(d->campoConteo()->texto(), u"12"_s);
        QVERIFY(d->campoBusqueda()->texto().isEmpty());
        QCOMPARE(d->stockElegido()->text(), u"Stock actual: 12"_s);
        QVERIFY(d->botonAceptar()->isEnabled());

        // "Cambiar producto" drops the choice and the count, and keeps the reason.
        d->campoMotivo()->establecerTexto(u"Conteo mensual"_s);
        d->botonCambiar()->click();
        QVERIFY(!d->elegido());
        QVERIFY(d->campoConteo()->texto().isEmpty());
        QCOMPARE(d->campoMotivo()->texto(), u"Conteo mensual"_s);
        QVERIFY(!d->botonAceptar()->isEnabled());
        d->botonCancelar()->click();
        QVERIFY(s.cerrado());
        QCOMPARE(s.e.servidor.cuenta(kAjuste), 0);
        QCOMPARE(s.e.servidor.cuenta(kMovimientosAjuste), 1); // "Cancelar" reloads nothing
    }

    // An empty expected error means that the field must show none, so each row also proves that
    // the fault is not reported on the other field.
    void validacion_data()
    {
        QTest::addColumn<QString>("conteo");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("errorConteo");
        QTest::addColumn<QString>("errorMotivo");
        const QString numero = u"Ingresa un número válido"_s;
        const QString motivo = u"Describe brevemente el motivo"_s;
        QTest::newRow("negativo") << u"-1"_s << u"merma"_s << numero << QString();
        QTest::newRow("decimal") << u"3.5"_s << u"merma"_s << numero << QString();
        QTest::newRow("letras") << u"abc"_s << u"merma"_s << numero << QString();
        QTest::newRow("vacío") << u""_s << u"merma"_s << numero << QString();
        // The reason is measured without its outer blanks: " ab " leaves two letters and is
        // refused, while "  abc  " leaves three and is accepted in guardaUnaVezYRecarga.
        QTest::newRow("motivo corto") << u"4"_s << u" ab "_s << QString() << motivo;
    }

    void validacion()
    {
        QFETCH(QString, conteo);
        QFETCH(QString, motivo);
        QFETCH(QString, errorConteo);
        QFETCH(QString, errorMotivo);
        EscenaAjuste s;
        DialogoAjusteInventario *d = s.abrir();
        QVERIFY(d);
        // Choosing fills in the count, so the typed values have to come after it or they would be
        // overwritten.
        d->elegirProducto(d->catalogo().constLast());
        EscenaAjuste::llenar(d, conteo, motivo);
        d->botonAceptar()->click();
        QVERIFY(esperarCalma()); // a refused form sends nothing
        QCOMPARE(d->campoConteo()->error(), errorConteo);
        QCOMPARE(d->campoMotivo()->error(), errorMotivo);
        QCOMPARE(s.e.servidor.cuenta(kAjuste), 0);
        QVERIFY(d->isVisible());
    }

    void guardaUnaVezYRecarga()
    {
        EscenaAjuste s;
        // Set before the dialog opens, so that the reload after saving can show that the period
        // and the type survive it.
        elegirPeriodoYTipo(s.tab);
        DialogoAjusteInventario *d = s.abrir();
        QVERIFY(d);
        // Taken once the loads caused by those two choices are done; otherwise they would be
        // mistaken for the reload after the save.
        const int cargas = s.e.servidor.cuenta(kMovimientosAjuste);
        // The delay keeps the request in flight long enough to check the busy state: both buttons
        // off, and a spinner in place of the text.
        s.e.servidor.responder("POST", kAjuste,
                               Respuesta::json(movimientoJson(u"n"_s, u"b1"_s, u"ajuste"_s, -12),
                                               201)
                                   .conDemora(400ms));
        d->elegirProducto(d->catalogo().constLast());
        // Zero is a valid count. The blanks around both values must be gone from what is sent: " 0
        // " travels as the number 0 and "  abc  " as "abc".
        EscenaAjuste::llenar(d, u" 0 "_s, u"  abc  "_s);
        d->botonAceptar()->click();
        QVERIFY(!d->botonCancelar()->isEnabled());
        QVERIFY(!d->botonAceptar()->isEnabled());
        QVERIFY(d->botonAceptar()->text().isEmpty());
        QVERIFY(botonMuestraGiro(d->botonAceptar()));
        d->botonAceptar()->click(); // a second press sends nothing
        d->reject();                // nor does Esc close it
        QVERIFY(d->isVisible());
        QVERIFY(s.cerrado());
        QCOMPARE(s.e.servidor.cuenta(kAjuste), 1);
        const Solicitud envio = s.e.servidor.solicitudesA(kAjuste).constFirst();
        // The whole body is compared, so an extra field or a count sent as text would fail here as
        // well.
        QVERIFY(*envio.json == (Json{{"id_empresa", "12"},
                                    {"id_producto", "b1"},
                                    {"nuevo_stock", 0},
                                    {"motivo", "abc"}}));
        QVERIFY(QTest::qWaitFor([&] { return s.e.servidor.cuenta(kMovimientosAjuste) == cargas + 1; }));
        QCOMPARE(s.e.servidor.solicitudesA(kMovimientosAjuste).constLast().consultaCruda,
                 "dias=7&tipo=ajuste"_ba);
    }

    void fallaConservaLoEscrito()
    {
        EscenaAjuste s;
        DialogoAjusteInventario *d = s.abrir();
        QVERIFY(d);
        s.e.servidor.responder("POST", kAjuste, Respuesta::error(400, u"Producto inactivo"_s));
        d->elegirProducto(d->catalogo().constLast());
        EscenaAjuste::llenar(d, u"7"_s, u"Conteo físico"_s);
        d->botonAceptar()->click();
        // The notice is the sign that the answer has arrived; checking the fields earlier would
        // prove nothing about the failure.
        QVERIFY(QTest::qWaitFor([d] { return d->avisoError()->isVisible(); }, 10000));
        QVERIFY(d->isVisible());
        QCOMPARE(d->elegido()->idProducto, u"b1"_s);
        QCOMPARE(d->campoConteo()->texto(), u"7"_s);
        QCOMPARE(d->campoMotivo()->texto(), u"Conteo físico"_s);
        QVERIFY(d->botonAceptar()->isEnabled());
        QVERIFY(d->botonCancelar()->isEnabled());
        // Still the single load from opening the tab: a failed save does not refresh the list.
        QCOMPARE(s.e.servidor.cuenta(kMovimientosAjuste), 1);
    }

    // The server recorded it; an answer that cannot be read must not invite a second one.
    void respuestaIlegibleCuentaComoHecha()
    {
        EscenaAjuste s;
        DialogoAjusteInventario *d = s.abrir();
        QVERIFY(d);
        // A successful status with an empty object: the request went through, but there is no
        // movement to read in it.
        s.e.servidor.responder("POST", kAjuste, Respuesta::json(Json::object()));
        d->elegirProducto(d->catalogo().constLast());
        EscenaAjuste::llenar(d, u"5"_s, u"Conteo físico"_s);
        d->botonAceptar()->click();
        QVERIFY(s.cerrado());
        QCOMPARE(s.e.servidor.cuenta(kAjuste), 1);
        // One load from opening the tab and one after the save, as with a readable answer.
        QVERIFY(QTest::qWaitFor([&] { return s.e.servidor.cuenta(kMovimientosAjuste) == 2; }));
    }

    void catalogoFallido()
    {
        EscenaAjuste s;
        QVERIFY(esperarCalma()); // the first tab's load of the catalog is over
        // The dialog asks the same route as the page's first tab. Changing the answer once that
        // load is over makes the dialog's own request the one that fails.
        s.e.servidor.responder("GET", kProductoAjuste, Respuesta::error(500, u"Sin base"_s));
        DialogoAjusteInventario *d = s.abrir();
        QVERIFY(d);
        QVERIFY(d->avisoError()->isVisible());
        // The dialog stays usable after the failure, but with no catalog a search finds nothing.
        QVERIFY(d->campoBusqueda()->isEnabled());
        EscenaAjuste::buscar(d, u"filtro"_s);
        QCOMPARE(d->listaResultados()->count(), 0);
        d->botonCancelar()->click();
        QVERIFY(s.cerrado());
    }

private:
    static void elegirPeriodoYTipo(MovimientosTab *tab)
    {
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand. Index 0 is the period that gives dias=7 in the query.
        tab->comboPeriodo()->setCurrentIndex(0);
        emit tab->comboPeriodo()->activated(0);
        const int ajustes = tab->comboTipo()->findText(u"Ajustes"_s);
        tab->comboTipo()->setCurrentIndex(ajustes);
        emit tab->comboTipo()->activated(ajustes);
        QVERIFY(QTest::qWaitFor([tab] { return !tab->cargando(); }, 10000));
    }
};

// The include below is needed because a class with Q_OBJECT defined in a .cpp file has its moc
// code compiled along with it.
TOVARAL_PRUEBA(TstAjusteInventario)
#include "tst_ajuste_inventario.moc"
