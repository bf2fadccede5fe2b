// The cart without a screen: line prices, quantities and their cap, the manual price, customer
// and level, the discount as typed and the totals.
#include "pages/ventas/carrito.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

// Only the id, a name built from it and the list price are set; the other fields keep what a
// default Producto holds.
Producto producto(const QString &id, double precio)
{
    Producto p;
    p.idProducto = id;
    p.nombre = u"Producto "_s + id;
    p.precioVenta = precio;
    return p;
}

NivelPrecio nivel(const QString &id, const QString &nombre, double pct)
{
    return NivelPrecio{id, nombre, pct};
}

// An empty idNivel stands for a customer with no price level, which is a different case from one
// whose level id is missing from the loaded list.
Cliente clienteDe(const QString &id, std::optional<QString> idNivel)
{
    Cliente c;
    c.idCliente = id;
    c.nombre = u"Cliente "_s + id;
    c.idNivelPrecio = std::move(idNivel);
    return c;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Every test builds its own carts, so none depends on another having run.
class TstCarrito : public QObject
{
    Q_OBJECT
private slots:
    void precioDeLinea_data();
    void precioDeLinea();
    void lineasYCantidades();
    void clienteYNivel();
    void descuentoYTotales_data();
    void descuentoYTotales();
    void vaciarYCopiar();
};

// The last two columns are the expected results. A line counts as discounted only when its unit
// price ends below the list price: a manual 80 against 100 does, a manual 120 or a 0 % level does
// not.
void TstCarrito::precioDeLinea_data()
{
    QTest::addColumn<double>("lista");
    QTest::addColumn<qint64>("cantidad");
    QTest::addColumn<std::optional<double>>("manual");
    QTest::addColumn<std::optional<double>>("nivelPct");
    QTest::addColumn<double>("unitario");
    QTest::addColumn<bool>("conDescuento");
    // Row values must have exactly the column's type, so the empty case is a typed optional rather
    // than std::nullopt, and the quantities are wrapped in qint64.
    const std::optional<double> no;
    QTest::newRow("lista") << 100.0 << qint64(3) << no << no << 100.0 << false;
    QTest::newRow("nivel 10 %") << 100.0 << qint64(3) << no << std::optional(10.0) << 90.0 << true;
    QTest::newRow("nivel 0 %") << 100.0 << qint64(1) << no << std::optional(0.0) << 100.0 << false;
    QTest::newRow("manual gana al nivel")
        << 100.0 << qint64(2) << std::optional(120.0) << std::optional(10.0) << 120.0 << false;
    QTest::newRow("manual bajo la lista")
        << 100.0 << qint64(2) << std::optional(80.0) << no << 80.0 << true;
    // Zero is a real manual price, not the absence of one: the line costs nothing and still counts
    // as discounted.
    QTest::newRow("manual 0") << 100.0 << qint64(4) << std::optional(0.0) << no << 0.0 << true;
}

void TstCarrito::precioDeLinea()
{
    QFETCH(double, lista);
    QFETCH(qint64, cantidad);
    QFETCH(std::optional<double>, manual);
    QFETCH(std::optional<double>, nivelPct);
    QFETCH(double, unitario);
    QFETCH(bool, conDescuento);
    std::optional<NivelPrecio> elegido;
    // Without a percentage the optional stays empty, so "no level" and "a level of 0 %" are tested
    // apart.
    if (nivelPct)
        elegido = nivel(u"n"_s, u"Nivel"_s, *nivelPct);
    const CarritoItem linea{producto(u"a"_s, lista), cantidad, manual};
    QCOMPARE(linea.precioUnitario(elegido), unitario);
    QCOMPARE(linea.subtotal(elegido), unitario * double(cantidad));
    QCOMPARE(linea.tieneDescuento(elegido), conDescuento);

    // The cart sums its lines in order at its level, nothing rounded on the way.
    Carrito carrito;
    carrito.elegirNivel(elegido);
    // Units go in one at a time, so this also relies on repeated adds of one product gathering in
    // a single line.
    for (qint64 i = 0; i < cantidad; ++i)
        carrito.agregar(producto(u"a"_s, lista));
    carrito.establecerPrecioManual(u"a"_s, manual);
    for (int i = 0; i < 3; ++i)
        carrito.agregar(producto(u"b"_s, 0.1));
    // The second line has no manual price, so the level still reaches it when the first line
    // overrides it. In the row "manual gana al nivel" the sum is 2 × 120 + 3 × 0.09 = 240.27.
    const CarritoItem otra{producto(u"b"_s, 0.1), 3, std::nullopt};
    QCOMPARE(carrito.subtotal(), (0.0 + linea.subtotal(elegido)) + otra.subtotal(elegido));
    QCOMPARE(Carrito().subtotal(), 0.0);
}

// One cart goes through the whole sequence, so each check depends on the steps before it.
void TstCarrito::lineasYCantidades()
{
    Carrito c;
    QVERIFY(c.isEmpty());
    c.cambiarCantidad(u"a"_s, 3); // no line yet: nothing happens
    QVERIFY(c.isEmpty());

    c.agregar(producto(u"a"_s, 100));
    c.establecerPrecioManual(u"a"_s, 80.0);
    c.agregar(producto(u"a"_s, 100));
    c.agregar(producto(u"b"_s, 200));
    QCOMPARE(c.size(), 2);
    QCOMPARE(c.at(0).cantidad, 2);
    QCOMPARE(c.at(0).precioManual, std::optional(80.0)); // a second unit keeps it
    QCOMPARE(c.at(1).producto.idProducto, u"b"_s);
    QCOMPARE(c.unidades(), 3);
    // 2 × 80 at the manual price plus 1 × 200 at list.
    QCOMPARE(c.subtotal(), 360.0);

    // Below 1 and above the cap are ignored; the cap itself is taken and adding stops there.
    for (const qint64 mala : {qint64(0), qint64(-2), Carrito::cantidadMaxima + 1})
        c.cambiarCantidad(u"b"_s, mala);
    // Still 1: a quantity out of range is dropped, not moved to the nearest limit.
    QCOMPARE(c.linea(u"b"_s)->cantidad, 1);
    c.cambiarCantidad(u"b"_s, Carrito::cantidadMaxima);
    c.agregar(producto(u"b"_s, 200));
    QCOMPARE(c.linea(u"b"_s)->cantidad, Carrito::cantidadMaxima);
    QCOMPARE(c.unidades(), 2 + Carrito::cantidadMaxima);

    // An empty optional takes the manual price away, whereas 0 would set a price of zero.
    c.establecerPrecioManual(u"a"_s, std::nullopt);
    QVERIFY(!c.at(0).precioManual);
    // Removing an id that is not in the cart changes nothing.
    c.quitar(u"zz"_s);
    QCOMPARE(c.size(), 2);
    c.quitar(u"a"_s);
    QCOMPARE(c.size(), 1);
    QVERIFY(!c.linea(u"a"_s));
    c.quitar(u"b"_s);
    QVERIFY(c.isEmpty());
    QCOMPARE(c.unidades(), 0);
}

void TstCarrito::clienteYNivel()
{
    // Two levels share an id: the first loaded wins.
    const QList<NivelPrecio> niveles{nivel(u"n1"_s, u"Mayoreo"_s, 10),
                                     nivel(u"n2"_s, u"Taller"_s, 15),
                                     nivel(u"n2"_s, u"Taller bis"_s, 50)};
    Carrito c;
    c.agregar(producto(u"a"_s, 100));
    c.agregar(producto(u"b"_s, 200));
    c.establecerPrecioManual(u"b"_s, 150.0);

    c.elegirCliente(clienteDe(u"c1"_s, u"n2"_s), niveles);
    QCOMPARE(c.cliente()->idCliente, u"c1"_s);
    QCOMPARE(c.nivel()->nombre, u"Taller"_s);
    // 100 less 15 % is 85, plus the manual 150.
    QCOMPARE(c.subtotal(), 235.0); // the manual price ignores the level

    // No level, a level not loaded, or no customer at all: the level stays.
    c.elegirCliente(clienteDe(u"c2"_s, std::nullopt), niveles);
    QCOMPARE(c.nivel()->idNivel, u"n2"_s);
    c.elegirCliente(clienteDe(u"c3"_s, u"n9"_s), niveles);
    QCOMPARE(c.nivel()->idNivel, u"n2"_s);
    c.elegirCliente(std::nullopt, niveles);
    QVERIFY(!c.cliente());
    QCOMPARE(c.nivel()->idNivel, u"n2"_s);

    c.elegirNivel(niveles.at(0));
    // 100 less 10 % is 90, plus 150.
    QCOMPARE(c.subtotal(), 240.0);
    // Clearing the level takes an explicit empty choice, since changing the customer leaves it in
    // place; both lines then add up to 100 + 150.
    c.elegirNivel(std::nullopt);
    QCOMPARE(c.subtotal(), 250.0);
}

// Every row is set against a subtotal of 300. Unreadable text counts as a discount of 0 and is
// flagged, while empty text is a readable 0. The cart does not limit the amount, so -20 raises the
// total to 320 and 350.25 takes it below zero; the counter refuses both before payment.
void TstCarrito::descuentoYTotales_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("descuento");
    QTest::addColumn<bool>("legible");
    QTest::addColumn<double>("total");
    QTest::newRow("coma") << u"10,5"_s << 10.5 << true << 289.5;
    QTest::newRow("punto y blancos") << u" 10.5 "_s << 10.5 << true << 289.5;
    QTest::newRow("no es número") << u"diez"_s << 0.0 << false << 300.0;
    // A comma before three digits could mean thousands or decimals, so it is refused rather than
    // read as 1.5.
    QTest::newRow("miles con coma") << u"1,500"_s << 0.0 << false << 300.0;
    QTest::newRow("signo de pesos") << u"$50"_s << 0.0 << false << 300.0;
    QTest::newRow("vacío") << QString() << 0.0 << true << 300.0;
    QTest::newRow("negativo") << u"-20"_s << -20.0 << true << 320.0;
    QTest::newRow("igual al subtotal") << u"300"_s << 300.0 << true << 0.0;
    QTest::newRow("mayor al subtotal") << u"350,25"_s << 350.25 << true << -50.25;
}

void TstCarrito::descuentoYTotales()
{
    QFETCH(QString, texto);
    QFETCH(double, descuento);
    QFETCH(bool, legible);
    QFETCH(double, total);
    Carrito c;
    QCOMPARE(c.textoDescuento(), u"0"_s);
    c.agregar(producto(u"a"_s, 100));
    // This works only because the line already exists; on an absent line the call does nothing.
    c.cambiarCantidad(u"a"_s, 3);
    c.establecerTextoDescuento(texto);
    QCOMPARE(c.descuento(), descuento);
    QCOMPARE(c.descuentoLegible(), legible);
    // The subtotal stays free of the discount, which only total() takes off.
    QCOMPARE(c.subtotal(), 300.0);
    QCOMPARE(c.total(), total);
}

void TstCarrito::vaciarYCopiar()
{
    Carrito c;
    c.agregar(producto(u"a"_s, 100));
    c.elegirNivel(nivel(u"n1"_s, u"Mayoreo"_s, 10));
    // The customer has no level of its own, so the 10 % chosen above stays.
    c.elegirCliente(clienteDe(u"c1"_s, std::nullopt), {});
    c.establecerTextoDescuento(u"5"_s);

    // A copy is what a checkout keeps: later changes to the cart do not reach it.
    const Carrito copia = c;
    c.agregar(producto(u"a"_s, 100));
    c.vaciar();
    QVERIFY(c.isEmpty());
    QCOMPARE(c.textoDescuento(), u"0"_s);
    QVERIFY(c.cliente() && c.nivel()); // customer and level stay for the next sale

    QCOMPARE(copia.size(), 1);
    QCOMPARE(copia.at(0).cantidad, 1);
    // One unit at 90 less the discount of 5, so the copy kept its own line, level and discount
    // text.
    QCOMPARE(copia.total(), 85.0);
}

TOVARAL_PRUEBA(TstCarrito)
#include "tst_carrito.moc"
