// The counter's cart on screen: the line cards and their buttons, the customer chooser and the
// level chips, the manual price and quantity dialogs, the discount field and the totals.
#include "core/widgets/empty_state_card.h"
#include "esperas.h"
#include "mostrador_prueba.h"
#include "pages/clientes/dialogo_elegir_cliente.h"
#include "pages/ventas/cart_item_card.h"
#include "pages/ventas/dialogos_carrito.h"
#include "pages/ventas/piezas_ventas.h"
#include "pages/ventas/product_card.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Polls for up to five seconds for a D under padre that is visible, because the click that opens a
// dialog may return before it is on screen. The result is null on timeout, so callers check it
// before use. With two dialogs of one type alive, the first one findChild meets is the one
// returned.
template <typename D> D *dialogoCarrito(QWidget *padre)
{
    // Declared outside the lambda so that the last pointer found is still at hand once the wait
    // ends.
    D *dialogo = nullptr;
    [[maybe_unused]] const bool abierto = QTest::qWaitFor(
        [&] {
            dialogo = padre->findChild<D *>();
            return dialogo && dialogo->isVisible();
        },
        5000);
    // Visibility is read again here, which covers both the timeout and a dialog that exists but
    // was not shown.
    return dialogo && dialogo->isVisible() ? dialogo : nullptr;
}

// Controls made in a redraw are shown on the next turn of the event loop.
QPushButton *botonConTexto(QWidget *raiz, const QString &texto)
{
    QCoreApplication::processEvents();
    // Hidden buttons are among the children too, so visibility is checked along with the exact
    // text. isVisibleTo(raiz) asks whether the button would show if raiz did, so the window itself
    // need not be on screen.
    for (auto *boton : raiz->findChildren<QPushButton *>())
        if (boton->text() == texto && boton->isVisibleTo(raiz))
            return boton;
    return nullptr;
}

// The tests rely on these ids, prices and order: index 0 is "a" at 100 and index 1 is "b" at 200.
Json dosProductos()
{
    return Json::array({productoJson({u"a"_s, u"Bujía"_s, {}, {}, 100, 10}),
                        productoJson({u"b"_s, u"Balata"_s, {}, {}, 200, 10})});
}

// Two levels share the id "n2" with different discounts, so a price tells which one a lookup by id
// picked: on a list price of 100 the first gives 85 and the second would give 50.
Json nivelesConRepetido()
{
    return Json::array({nivelJson(u"n1"_s, u"Mayoreo"_s, 10), nivelJson(u"n2"_s, u"Taller"_s, 15),
                        nivelJson(u"n2"_s, u"Taller bis"_s, 50)});
}

} // namespace

// Each test builds its own Mostrador, so no cart, customer or level passes from one to the next.
// The slots ending in _data fill the table for the slot of the same name, which Qt Test then runs
// once per row.
class TstMostradorCarrito : public QObject
{
    Q_OBJECT
private slots:
    void agregarPasosYEliminar();
    void clienteYNivel();
    void precioManual_data();
    void precioManual();
    void quitarPrecioManual();
    void cantidadEscrita_data();
    void cantidadEscrita();
    void descuentoYTotales_data();
    void descuentoYTotales();
    void finalizarVentaAvisa();
    void cerrarConDialogoAbierto();
};

void TstMostradorCarrito::agregarPasosYEliminar()
{
    Mostrador m;
    // The replies are set before the page is opened, and the tests check that no load is still
    // running before they index the product cards.
    m.responderListas(dosProductos());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    QCOMPARE(p.tarjetasCarrito().size(), 0);

    p.tarjetasProductos().at(0)->botonAgregar()->click();
    // Set between two adds of the same product, to show that the second add raises the quantity of
    // the existing line instead of making a new one or resetting its price.
    p.establecerPrecioManual(u"a"_s, 80.0);
    p.tarjetasProductos().at(0)->botonAgregar()->click();
    p.tarjetasProductos().at(1)->botonAgregar()->click();
    QCOMPARE(p.carrito().size(), 2);
    QCOMPARE(p.carrito().at(0).cantidad, 2);
    QCOMPARE(p.carrito().at(0).precioManual, std::optional(80.0)); // a second unit keeps it
    QCOMPARE(p.unidadesEnCarrito(), 3);
    // One sound for each of the three adds; setting the manual price played none.
    QCOMPARE(m.sonido->reproducciones(), 3);

    // Minus on one unit does nothing; plus adds; the number is grouped.
    CartItemCard *balata = p.tarjetasCarrito().at(1);
    balata->botonMenos()->click();
    QCOMPARE(p.carrito().at(1).cantidad, 1);
    // The card is fetched from the page again after a change, so the test does not depend on the
    // earlier pointer outliving a redraw.
    p.tarjetasCarrito().at(1)->botonMas()->click();
    QCOMPARE(p.carrito().at(1).cantidad, 2);
    // The quantity is set, not added: the line goes from 2 to 1500, and 1500 x 200 gives the
    // 300,000 below.
    p.cambiarCantidad(u"b"_s, 1500);
    QCOMPARE(p.tarjetasCarrito().at(1)->textoCantidad(), u"1,500"_s);
    QCOMPARE(p.tarjetasCarrito().at(1)->textoSubtotal(), u"Subtotal: $300,000.00"_s);
    // Zero is ignored, neither stored nor taken as a removal. A line leaves through its delete
    // button.
    p.cambiarCantidad(u"b"_s, 0);
    QCOMPARE(p.carrito().at(1).cantidad, 1500);

    p.tarjetasCarrito().at(0)->botonEliminar()->click();
    QCOMPARE(p.carrito().size(), 1);
    QCOMPARE(p.carrito().at(0).producto.idProducto, u"b"_s);
    // With "a" gone, "b" has moved to index 0, so the same index now deletes the other line.
    p.tarjetasCarrito().at(0)->botonEliminar()->click();
    QVERIFY(p.carrito().isEmpty());
    QCoreApplication::processEvents();
    const auto vacios = p.findChildren<EmptyStateCard *>();
    // The page may hold several empty-state cards, so one must be both visible and carry the
    // cart's message.
    QVERIFY(std::any_of(vacios.cbegin(), vacios.cend(), [&](const EmptyStateCard *c) {
        return c->isVisibleTo(&p) && c->mensaje() == u"Todavía no agregas productos."_s;
    }));
}

void TstMostradorCarrito::clienteYNivel()
{
    Mostrador m;
    // One customer for each case: c1 has a loaded level, c2 has a level "n9" that is not among
    // those loaded, and c3 has none.
    m.responderListas(
        dosProductos(),
        Json::array({clienteJson(u"c1"_s, u"Taller Hernández"_s, u"t@h.mx"_s, u"n2"_s),
                     clienteJson(u"c2"_s, u"Transportes"_s, {}, u"n9"_s, u"5512345678"_s),
                     clienteJson(u"c3"_s, u"Lucía"_s)}),
        nivelesConRepetido());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    QVERIFY(botonConTexto(&p, u"Taller (-15%)"_s));
    p.tarjetasProductos().at(0)->botonAgregar()->click();
    p.tarjetasProductos().at(1)->botonAgregar()->click();
    // Fixes the second line at 150, so a change of level can move only the first one.
    p.establecerPrecioManual(u"b"_s, 150.0);

    // The chooser: filtered on every keystroke by name, e-mail or phone.
    p.botonElegirCliente()->click();
    auto *dialogo = dialogoCarrito<DialogoElegirCliente>(&p);
    QVERIFY(dialogo);
    QCOMPARE(dialogo->visibles().size(), 3);
    // These digits occur only in the phone number of c2, so the match cannot come from a name or
    // an e-mail.
    QTest::keyClicks(dialogo->campoBusqueda(), u"551234"_s);
    QCOMPARE(dialogo->visibles().size(), 1);
    QCOMPARE(dialogo->visibles().at(0).idCliente, u"c2"_s);
    // keyClicks types after the text already there, so the field is emptied first; otherwise the
    // filter would be "551234zzz".
    dialogo->campoBusqueda()->clear();
    QTest::keyClicks(dialogo->campoBusqueda(), u"zzz"_s);
    QVERIFY(dialogo->mensajeVacioVisible());
    // Upper case and no accent still find "Taller Hernández": the filter ignores both.
    dialogo->campoBusqueda()->setText(u"HERNANDEZ"_s);
    QCOMPARE(dialogo->visibles().size(), 1);
    QVERIFY(!dialogo->mensajeVacioVisible());
    const QRect fila = dialogo->lista()->visualItemRect(dialogo->lista()->item(0));
    // Item views take mouse events on their viewport, so the click goes there, at the row's centre
    // in viewport coordinates.
    QTest::mouseClick(dialogo->lista()->viewport(), Qt::LeftButton, {}, fila.center());

    // Its level, the first loaded with that id, reprices the line without a manual price.
    QTRY_COMPARE(p.clienteElegido() ? p.clienteElegido()->idCliente : QString(), u"c1"_s);
    QCOMPARE(p.nivelElegido()->nombre, u"Taller"_s);
    QCOMPARE(p.carrito().at(0).precioUnitario(p.nivelElegido()), 85.0);
    QCOMPARE(p.tarjetasCarrito().at(0)->textoPrecio(), u"$85.00 c/u"_s);
    QCOMPARE(p.tarjetasCarrito().at(1)->textoPrecio(), u"$150.00 c/u"_s);
    // 85 for the first line at 15% off, plus the manual 150.
    QCOMPARE(p.subtotal(), 235.0);
    QCOMPARE(p.botonElegirCliente()->text(), u"Taller Hernández"_s);
    auto *pildora = p.findChild<QLabel *>(u"nivelCarrito"_s);
    QVERIFY(pildora->isVisibleTo(&p));
    QCOMPARE(pildora->text(), u"Taller"_s);

    // A customer without a level, or with one not loaded, and "Público general" keep the level.
    p.elegirCliente(p.clientes().at(2));
    QCOMPARE(p.nivelElegido()->idNivel, u"n2"_s);
    p.elegirCliente(p.clientes().at(1));
    QCOMPARE(p.nivelElegido()->idNivel, u"n2"_s);
    botonConTexto(&p, u"Público general"_s)->click();
    QVERIFY(!p.clienteElegido());
    QCOMPARE(p.botonElegirCliente()->text(), u"Elegir cliente"_s);
    QCOMPARE(p.nivelElegido()->idNivel, u"n2"_s);

    // A level chip, then "Precio público" brings the list prices back.
    QPushButton *mayoreo = botonConTexto(&p, u"Mayoreo (-10%)"_s);
    // The second click would uncheck a plain checkable button, and with it drop the level.
    mayoreo->click();
    mayoreo->click(); // choosing it again keeps it chosen
    QVERIFY(mayoreo->isChecked());
    QCOMPARE(p.nivelElegido()->idNivel, u"n1"_s);
    QCOMPARE(p.tarjetasCarrito().at(0)->textoPrecio(), u"$90.00 c/u"_s);
    QCOMPARE(p.tarjetasCarrito().at(0)->textoPrecioLista(), u"$100.00"_s);
    botonConTexto(&p, u"Precio público"_s)->click();
    QVERIFY(!p.nivelElegido());
    QVERIFY(!pildora->isVisibleTo(&p));
    QCOMPARE(p.tarjetasCarrito().at(0)->textoPrecio(), u"$100.00 c/u"_s);
    QVERIFY(p.tarjetasCarrito().at(0)->textoPrecioLista().isEmpty());
}

void TstMostradorCarrito::precioManual_data()
{
    QTest::addColumn<QString>("escrito");
    // An optional keeps a price of 0, which is valid, apart from a refused entry.
    QTest::addColumn<std::optional<double>>("aplicado"); // none: the dialog stays open
    const std::optional<double> abierto;
    QTest::newRow("coma decimal") << u"12,5"_s << std::optional(12.5);
    QTest::newRow("punto decimal") << u" 12.5 "_s << std::optional(12.5);
    QTest::newRow("cero") << u"0"_s << std::optional(0.0);
    QTest::newRow("sobre la lista") << u"130"_s << std::optional(130.0);
    QTest::newRow("negativo") << u"-1"_s << abierto;
    QTest::newRow("texto") << u"doce"_s << abierto;
    QTest::newRow("vacío") << QString() << abierto;
    QTest::newRow("exponente") << u"1e3"_s << abierto;
    QTest::newRow("nan") << u"nan"_s << abierto;
    QTest::newRow("infinito") << u"inf"_s << abierto;
    QTest::newRow("miles con coma") << u"1,234.50"_s << abierto;
    // Could mean 1.5 or 1500, so it is refused rather than guessed, although "12,5" passes as a
    // decimal comma.
    QTest::newRow("coma y tres cifras") << u"1,500"_s << abierto;
    QTest::newRow("signo de pesos") << u"$100"_s << abierto;
}

void TstMostradorCarrito::precioManual()
{
    QFETCH(QString, escrito);
    QFETCH(std::optional<double>, aplicado);
    Mostrador m;
    m.responderListas(dosProductos(), Json::array(), nivelesConRepetido());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    p.tarjetasProductos().at(0)->botonAgregar()->click();
    // The 10% level makes the unit price 90, so the field's starting text shows whether it comes
    // from the line or from the list price of 100.
    p.elegirNivel(p.niveles().at(0));

    p.tarjetasCarrito().at(0)->botonEditarPrecio()->click();
    auto *dialogo = dialogoCarrito<DialogoPrecioManual>(&p);
    QVERIFY(dialogo);
    QCOMPARE(dialogo->windowTitle(), u"Precio para Bujía"_s);
    QCOMPARE(dialogo->campo()->text(), u"90.00"_s); // the line's unit price now
    // There is no remove button at all while the line has no manual price.
    QVERIFY(!dialogo->botonQuitar());
    dialogo->campo()->setText(escrito);
    dialogo->botonAplicar()->click();
    if (!aplicado) {
        QVERIFY(dialogo->isVisible());
        QVERIFY(!p.carrito().at(0).precioManual);
        // Told at the field, never taken as some other price.
        const auto *error = dialogo->findChild<QLabel *>(u"errorCampo"_s);
        QVERIFY(error && error->isVisibleTo(dialogo) && !error->text().isEmpty());
        dialogo->reject();
        return;
    }
    // The new price arrives after the dialog is accepted, hence the retry.
    QTRY_COMPARE(p.carrito().at(0).precioManual, aplicado);
    const CartItemCard *linea = p.tarjetasCarrito().at(0);
    QVERIFY(linea->marcaManual());
    // Struck list price and green only below the list price.
    QCOMPARE(linea->textoPrecioLista().isEmpty(), *aplicado >= 100);
    // The level no longer applies to it.
    p.elegirNivel(std::nullopt);
    QCOMPARE(p.carrito().at(0).precioUnitario(p.nivelElegido()), *aplicado);
}

void TstMostradorCarrito::quitarPrecioManual()
{
    Mostrador m;
    m.responderListas(dosProductos());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    p.tarjetasProductos().at(1)->botonAgregar()->click();
    // Zero is a real manual price: the line must show $0.00 and offer the remove button, not fall
    // back to the list price.
    p.establecerPrecioManual(u"b"_s, 0.0);
    QCOMPARE(p.tarjetasCarrito().at(0)->textoPrecio(), u"$0.00 c/u"_s);
    QCOMPARE(p.tarjetasCarrito().at(0)->textoPrecioLista(), u"$200.00"_s);

    p.tarjetasCarrito().at(0)->botonEditarPrecio()->click();
    auto *dialogo = dialogoCarrito<DialogoPrecioManual>(&p);
    QVERIFY(dialogo && dialogo->botonQuitar());
    QCOMPARE(dialogo->campo()->text(), u"0.00"_s);
    dialogo->botonQuitar()->click();
    // With the manual price gone and no level chosen, the line returns to its list price of 200.
    QTRY_VERIFY(!p.carrito().at(0).precioManual);
    QCOMPARE(p.tarjetasCarrito().at(0)->textoPrecio(), u"$200.00 c/u"_s);
    QVERIFY(!p.tarjetasCarrito().at(0)->marcaManual());
}

void TstMostradorCarrito::cantidadEscrita_data()
{
    QTest::addColumn<QString>("escrito");
    // Zero can stand for a refusal because no accepted quantity is zero.
    QTest::addColumn<qint64>("cantidad"); // 0: the dialog stays open
    QTest::newRow("con blancos") << u" 4 "_s << qint64(4);
    QTest::newRow("cero") << u"0"_s << qint64(0);
    QTest::newRow("negativo") << u"-3"_s << qint64(0);
    QTest::newRow("texto") << u"tres"_s << qint64(0);
    QTest::newRow("decimal") << u"2.5"_s << qint64(0);
    QTest::newRow("vacío") << QString() << qint64(0);
    QTest::newRow("sobre el tope") << u"100000"_s << qint64(0);
    QTest::newRow("en el tope") << u"99999"_s << qint64(99999);
}

void TstMostradorCarrito::cantidadEscrita()
{
    QFETCH(QString, escrito);
    QFETCH(qint64, cantidad);
    Mostrador m;
    m.responderListas(dosProductos());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    p.tarjetasProductos().at(0)->botonAgregar()->click();
    // Starts from 2, a quantity no row enters, so an unchanged line can be told from an applied
    // one.
    p.tarjetasProductos().at(0)->botonAgregar()->click();

    QToolButton *numero = p.tarjetasCarrito().at(0)->botonCantidad();
    QCOMPARE(numero->toolTip(), u"Escribir cantidad"_s);
    numero->click();
    auto *dialogo = dialogoCarrito<DialogoCantidad>(&p);
    QVERIFY(dialogo);
    QCOMPARE(dialogo->windowTitle(), u"Cantidad de Bujía"_s);
    QCOMPARE(dialogo->campo()->text(), u"2"_s);
    dialogo->campo()->setText(escrito);
    QTest::keyClick(dialogo->campo(), Qt::Key_Return); // Enter applies like the button
    if (cantidad == 0) {
        QVERIFY(dialogo->isVisible());
        // Enter has just been refused; the button must refuse the same text.
        dialogo->botonAplicar()->click();
        QVERIFY(dialogo->isVisible());
        QCOMPARE(p.carrito().at(0).cantidad, 2);
        dialogo->reject();
        QVERIFY(esperarCalma()); // a rejected dialog changes nothing
        QCOMPARE(p.carrito().at(0).cantidad, 2);
        return;
    }
    QTRY_COMPARE(p.carrito().at(0).cantidad, cantidad);
}

void TstMostradorCarrito::descuentoYTotales_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("descuento");
    // The row shows only for a discount above zero. At -20 it stays hidden, yet the amount still
    // counts: 300 - (-20) = 320.
    QTest::addColumn<bool>("filaDescuento");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("naranja");
    QTest::newRow("coma") << u"10,5"_s << 10.5 << true << u"$289.50"_s << false;
    QTest::newRow("punto y blancos") << u" 10.5 "_s << 10.5 << true << u"$289.50"_s << false;
    QTest::newRow("no es número") << u"diez"_s << 0.0 << false << u"$300.00"_s << false;
    QTest::newRow("vacío") << QString() << 0.0 << false << u"$300.00"_s << false;
    QTest::newRow("negativo") << u"-20"_s << -20.0 << false << u"$320.00"_s << false;
    // A total of exactly zero keeps the normal colour; only a negative one, as in the next row,
    // turns orange.
    QTest::newRow("igual al subtotal") << u"300"_s << 300.0 << true << u"$0.00"_s << false;
    QTest::newRow("mayor al subtotal") << u"350,25"_s << 350.25 << true << u"-$50.25"_s << true;
}

void TstMostradorCarrito::descuentoYTotales()
{
    QFETCH(QString, texto);
    QFETCH(double, descuento);
    QFETCH(bool, filaDescuento);
    QFETCH(QString, total);
    QFETCH(bool, naranja);
    Mostrador m;
    m.responderListas(dosProductos());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    QCOMPARE(p.campoDescuento()->text(), u"0"_s);
    // Changing the quantity of a product that is not in the cart does not add it.
    p.cambiarCantidad(u"a"_s, 3); // no line yet: nothing happens
    QVERIFY(p.carrito().isEmpty());
    p.tarjetasProductos().at(0)->botonAgregar()->click();
    p.cambiarCantidad(u"a"_s, 3);

    // Selects the initial "0" so that typing replaces it. An empty row types nothing, so the field
    // is cleared directly below.
    p.campoDescuento()->selectAll();
    QTest::keyClicks(p.campoDescuento(), texto);
    if (texto.isEmpty())
        p.campoDescuento()->clear();
    QCOMPARE(p.descuentoTotal(), descuento);
    QCOMPARE(p.subtotal(), 300.0);

    // findChildren returns hidden widgets as well, so the discount row is found even where it must
    // not be visible.
    const QList<FilaTotal *> filas = p.findChildren<FilaTotal *>();
    const auto fila = [&](const QString &etiqueta) -> FilaTotal * {
        for (FilaTotal *f : filas)
            if (f->etiqueta() == etiqueta)
                return f;
        return nullptr;
    };
    QCOMPARE(fila(u"Subtotal"_s)->textoMonto(), u"$300.00"_s);
    QCOMPARE(fila(u"Descuento"_s)->isVisibleTo(&p), filaDescuento);
    if (filaDescuento)
        QCOMPARE(fila(u"Descuento"_s)->colorMonto(), QColor(colores::texto)); // never orange
    QCOMPARE(fila(u"Total"_s)->textoMonto(), total);
    QCOMPARE(fila(u"Total"_s)->colorMonto(), naranja ? QColor(0xFFFFAB40) : QColor(colores::texto));
    // The chip and the row always agree.
    const auto chips = p.findChildren<InfoChip *>();
    QVERIFY(std::any_of(chips.cbegin(), chips.cend(),
                        [&](const InfoChip *c) { return c->texto() == u"Total: "_s + total; }));
    // Counts units, not lines: the cart holds one line of three.
    QVERIFY(std::any_of(chips.cbegin(), chips.cend(),
                        [&](const InfoChip *c) { return c->texto() == u"3 unidades"_s; }));
}

void TstMostradorCarrito::finalizarVentaAvisa()
{
    Mostrador m;
    m.responderListas(dosProductos());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    QSignalSpy pedida(&p, &VentasPage::finalizarVentaSolicitada);
    // Enabled with an empty cart too: the completion refuses it with its own message.
    QVERIFY(p.botonFinalizar()->isEnabled());
    p.botonFinalizar()->click();
    QCOMPARE(pedida.size(), 1);

    p.establecerProcesando(true);
    QCOMPARE(p.botonFinalizar()->text(), u"Procesando..."_s);
    QVERIFY(!p.botonFinalizar()->isEnabled());
    p.establecerProcesando(false);
    QCOMPARE(p.botonFinalizar()->text(), u"Finalizar venta"_s);

    // What the completion does after a sale: empty cart, discount back to "0", choices kept.
    p.tarjetasProductos().at(0)->botonAgregar()->click();
    p.campoDescuento()->setText(u"5"_s);
    // Built by hand, since the customer list was left empty; the page takes the customer it is
    // given.
    Cliente lucia;
    lucia.idCliente = u"c"_s;
    lucia.nombre = u"Lucía"_s;
    p.elegirCliente(lucia);
    p.vaciarCarrito();
    QVERIFY(p.carrito().isEmpty());
    QCOMPARE(p.campoDescuento()->text(), u"0"_s);
    QVERIFY(p.clienteElegido());
}

void TstMostradorCarrito::cerrarConDialogoAbierto()
{
    Mostrador m;
    m.responderListas(dosProductos(), Json::array({clienteJson(u"c1"_s, u"Lucía"_s)}));
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    p.tarjetasProductos().at(0)->botonAgregar()->click();
    p.tarjetasCarrito().at(0)->botonCantidad()->click();
    QVERIFY(dialogoCarrito<DialogoCantidad>(&p));
    // click() acts on the button directly rather than through mouse input, so the dialog already
    // open does not keep the others from being requested.
    p.tarjetasCarrito().at(0)->botonEditarPrecio()->click();
    p.botonElegirCliente()->click();
    QVERIFY(dialogoCarrito<DialogoElegirCliente>(&p));
    // The page goes with its dialogs; the waiting steps end without touching it.
    m.pagina.reset();
    QVERIFY(esperarCalma()); // the waiting steps end in it: a touch of the gone page would show
}

// The class has Q_OBJECT in a source file, so its moc output is included after it.
TOVARAL_PRUEBA(TstMostradorCarrito)
#include "tst_mostrador_carrito.moc"
