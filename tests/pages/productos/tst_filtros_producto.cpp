/*
 * Exercises product filtering from the bare criteria up to the panel that edits them. The first
 * tests check which products pass, how many criteria count as active, how remembered results
 * follow their list, how price text is read and which options a product list offers. The panel
 * tests then open the widget on the same small fleet of products and record what it hands to its
 * callback. Builder functions at the top supply products and criteria with passing defaults, so a
 * row states just the value under test. Editing the panel and applying its criteria are separate
 * steps, and the page must pass applied criteria back before the pill changes.
 */
#include "core/models/producto.h"
#include "core/utils/json.h"
#include "core/widgets/lista_buscable.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "formularios_prueba.h"
#include "pages/productos/filtros_producto.h"
#include "pages/productos/panel_filtros_producto.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <limits>

using namespace tvx;
using tvx::test::textosCombo;
using namespace Qt::StringLiterals;

// Data columns and QFETCH carry values through Qt's meta-type system, so both types are made known
// to it before a table uses them.
Q_DECLARE_METATYPE(tvx::FiltrosProducto)
Q_DECLARE_METATYPE(tvx::Producto)

namespace {

// Takes the years as given, without ordering them: flota() passes 2010 to 2009 on purpose to get a
// backwards range.
CompatibilidadVehiculo compat(const QString &marca, const QString &modelo, qint64 desde,
                              qint64 hasta)
{
    CompatibilidadVehiculo c;
    c.marca = marca;
    c.modelo = modelo;
    c.anioDesde = desde;
    c.anioHasta = hasta;
    return c;
}

// The defaults sit inside the limits used below: price 150 lies between 100 and 200, and the fixed
// category "Frenos" fails a filter on "Motor". All products built here share the id "p", so a test
// that needs to tell them apart must set its own ids.
Producto producto(qint64 stock = 3, double precio = 150,
                  std::optional<QString> marca = u"Bosch"_s,
                  QList<CompatibilidadVehiculo> compatibilidades = {})
{
    Producto p;
    p.idProducto = u"p"_s;
    p.nombre = u"Pieza"_s;
    p.stockActual = stock;
    p.precioVenta = precio;
    p.marca = std::move(marca);
    p.categoria = u"Frenos"_s;
    p.compatibilidades = std::move(compatibilidades);
    return p;
}

// Despite its name this sets whichever stock state it is given, and leaves the other criteria at
// their defaults.
FiltrosProducto conStock(EstadoStockFiltro estado)
{
    FiltrosProducto f;
    f.estadoStock = estado;
    return f;
}

// An empty optional leaves that criterion unset, so {} in a call means "any", not an empty text or
// year 0.
FiltrosProducto vehiculo(std::optional<QString> marca, std::optional<QString> modelo,
                         std::optional<qint64> anio)
{
    FiltrosProducto f;
    f.marcaVehiculo = std::move(marca);
    f.modeloVehiculo = std::move(modelo);
    f.anioVehiculo = anio;
    return f;
}

// Clicks on the header row of the panel's card.
void alternar(PanelFiltrosProducto &panel)
{
    // The header row is looked up by object name, so a rename inside the card breaks both panel
    // toggles in these tests.
    QWidget *fila = panel.tarjeta()->findChild<QWidget *>(u"filaEncabezado"_s);
    QTest::mouseClick(fila, Qt::LeftButton);
}

// Each product brings a case for the option lists: a repeated brand, a lowercase and an accented
// one, a brand of blanks, a backwards year range, and products with no fitments. Changing an entry
// alters the expected lists in opciones() and in the panel tests.
QList<Producto> flota()
{
    return {producto(1, 10, u"Bosch"_s,
                     {compat(u"Nissan"_s, u"Versa"_s, 2015, 2016),
                      compat(u"Nissan"_s, u"Tsuru"_s, 2001, 2001)}),
            producto(2, 20, u"acdelco"_s, {compat(u"Chevrolet"_s, u"Aveo"_s, 2010, 2009)}),
            producto(3, 30, u"Éxito"_s, {}), producto(4, 40, u"  "_s, {}),
            producto(5, 50, u"Zeta"_s, {}), producto(6, 60, u"Bosch"_s, {})};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TstFiltrosProducto : public QObject
{
    Q_OBJECT
private slots:
    void coincide_data()
    {
        // Column names must match the names fetched in coincide(), because QFETCH looks them up by
        // text at run time.
        QTest::addColumn<FiltrosProducto>("filtros");
        QTest::addColumn<Producto>("producto");
        QTest::addColumn<bool>("pasa");

        struct Fila
        {
            EstadoStockFiltro estado;
            qint64 stock;
            bool pasa;
        };
        // Crosses the four states with stock -2, 0, 5 and 6. Negative stock counts as out of
        // stock, and low stock excludes zero: 5 is still low, 6 is not, and 0 belongs to sinStock
        // alone.
        const QList<Fila> stocks = {
            {EstadoStockFiltro::todos, -2, true},      {EstadoStockFiltro::todos, 0, true},
            {EstadoStockFiltro::todos, 5, true},       {EstadoStockFiltro::todos, 6, true},
            {EstadoStockFiltro::conStock, -2, false},  {EstadoStockFiltro::conStock, 0, false},
            {EstadoStockFiltro::conStock, 5, true},    {EstadoStockFiltro::conStock, 6, true},
            {EstadoStockFiltro::sinStock, -2, true},   {EstadoStockFiltro::sinStock, 0, true},
            {EstadoStockFiltro::sinStock, 5, false},   {EstadoStockFiltro::sinStock, 6, false},
            {EstadoStockFiltro::stockBajo, -2, false}, {EstadoStockFiltro::stockBajo, 0, false},
            {EstadoStockFiltro::stockBajo, 5, true},   {EstadoStockFiltro::stockBajo, 6, false},
        };
        for (const Fila &fila : stocks)
            QTest::addRow("%s stock %lld", qPrintable(aTexto(fila.estado)), fila.stock)
                << conStock(fila.estado) << producto(fila.stock) << fila.pasa;

        // Both price limits are inclusive: 100 and 200 pass, while one cent outside on either side
        // fails.
        FiltrosProducto precios;
        precios.precioMin = 100;
        precios.precioMax = 200;
        for (const auto &[precio, pasa] : QList<std::pair<double, bool>>{
                 {99.99, false}, {100, true}, {200, true}, {200.01, false}})
            QTest::addRow("precio %.2f", precio) << precios << producto(3, precio) << pasa;
        // Limits the wrong way round are not swapped. A price of 150 is below the minimum of 200,
        // so nothing is let through.
        FiltrosProducto invertido;
        invertido.precioMin = 200;
        invertido.precioMax = 100;
        QTest::newRow("mínimo sobre máximo") << invertido << producto(3, 150) << false;

        // The end year belongs to the range: 2000 to 2005 accepts 2005 and refuses 2006.
        const Producto del2000 = producto(3, 150, u"Bosch"_s, {compat(u"A"_s, u"B"_s, 2000, 2005)});
        for (const auto &[anio, pasa] :
             QList<std::pair<qint64, bool>>{{2000, true}, {2005, true}, {2006, false}})
            QTest::addRow("año %lld", anio) << vehiculo({}, {}, anio) << del2000 << pasa;
        // A product with no fitments cannot meet a year; it is not treated as fitting every
        // vehicle.
        QTest::newRow("sin compatibilidades, año")
            << vehiculo({}, {}, 2000) << producto() << false;

        // Brands are compared exactly, so "bosch" does not find "Bosch". This agrees with the
        // option lists, which keep different writings apart.
        FiltrosProducto minusculas;
        minusculas.marca = u"bosch"_s;
        QTest::newRow("marca en minúsculas") << minusculas << producto() << false;
        FiltrosProducto exacta;
        exacta.marca = u"Bosch"_s;
        QTest::newRow("marca exacta") << exacta << producto() << true;
        // Once a brand is asked for, a product without one fails instead of being ignored by the
        // criterion.
        QTest::newRow("producto sin marca") << exacta << producto(3, 150, std::nullopt) << false;
        FiltrosProducto categoria;
        categoria.categoria = u"Motor"_s;
        QTest::newRow("otra categoría") << categoria << producto() << false;

        // Make, model and year must meet in one fitment.
        const Producto dosAutos =
            producto(3, 150, u"Bosch"_s,
                     {compat(u"A"_s, u"B"_s, 1990, 1995), compat(u"A"_s, u"C"_s, 2010, 2012)});
        // The year 2011 falls in the A/C range of 2010 to 2012, but A/B ends in 1995. Checking
        // make, model and year separately over the whole list would wrongly pass this row.
        QTest::newRow("A/B/2011 en dos compatibilidades")
            << vehiculo(u"A"_s, u"B"_s, 2011) << dosAutos << false;
        QTest::newRow("A/C/2011") << vehiculo(u"A"_s, u"C"_s, 2011) << dosAutos << true;
        // Unset vehicle criteria are skipped, so the make alone is enough, and in the next row
        // make and year match without a model.
        QTest::newRow("solo marca A") << vehiculo(u"A"_s, {}, {}) << dosAutos << true;
        QTest::newRow("A/2011 sin modelo") << vehiculo(u"A"_s, {}, 2011) << dosAutos << true;
        // One year past the end of the B range, with the make left open.
        QTest::newRow("modelo B/1996") << vehiculo({}, u"B"_s, 1996) << dosAutos << false;
        QTest::newRow("predeterminado, stock negativo")
            << FiltrosProducto{} << producto(-2) << true;
    }

    // The fetched product hides the builder function of the same name inside this slot, so
    // producto(...) cannot be called here.
    void coincide()
    {
        QFETCH(FiltrosProducto, filtros);
        QFETCH(Producto, producto);
        QFETCH(bool, pasa);
        QCOMPARE(filtros.coincide(producto), pasa);
    }

    void cantidadActivos()
    {
        QCOMPARE(FiltrosProducto{}.cantidadActivos(), 0);
        QCOMPARE(conStock(EstadoStockFiltro::stockBajo).cantidadActivos(), 1);
        FiltrosProducto todos = vehiculo(u"A"_s, u"B"_s, 2000);
        todos.marca = u"m"_s;
        todos.categoria = u"c"_s;
        // A price limit of 0 still counts, because what matters is that it is set. Brand,
        // category, stock, two prices, make, model and year give 8; treating zero as unset would
        // give 6.
        todos.precioMin = 0;
        todos.precioMax = 0;
        todos.estadoStock = EstadoStockFiltro::conStock;
        QCOMPARE(todos.cantidadActivos(), 8);
    }

    // The verdicts kept between keystrokes answer for the list and the criteria they were
    // worked out from, never for a list or criteria that came after.
    void recordadosSiguenLaListaYLosCriterios()
    {
        // Builds one product per stock figure, with its position as id and in its name, so the
        // expected positions can be read straight from the input.
        const auto lista = [](QList<qint64> existencias) {
            QList<Producto> productos;
            for (qsizetype i = 0; i < existencias.size(); ++i) {
                Producto p = producto(existencias.at(i));
                p.idProducto = QString::number(i);
                p.nombre = u"Balata %1"_s.arg(i);
                productos << p;
            }
            return productos;
        };
        // The first function gives the texts to search in, the second the id of a product.
        ListaBuscable<Producto> buscable([](const Producto &p) { return QStringList{p.nombre}; },
                                         [](const Producto &p) { return p.idProducto; });
        buscable.establecer(lista({0, 4, 9, 0}));
        FiltrosRecordados recordados;
        const FiltrosProducto sinStock = conStock(EstadoStockFiltro::sinStock);
        // Results are positions in the list, not products: stock 0 stands at positions 0 and 3 of
        // {0, 4, 9, 0}.
        QCOMPARE(recordados.filtrar(sinStock, buscable), (QList<qsizetype>{0, 3}));
        buscable.establecerConsulta(u"balata 3"_s);
        // The search narrows the same criteria further, and the position still refers to the whole
        // list: 3, not 0.
        QCOMPARE(recordados.filtrar(sinStock, buscable), (QList<qsizetype>{3}));
        buscable.establecerConsulta(QString());
        // Same size, other stock: the list was replaced.
        buscable.establecer(lista({7, 0, 0, 2}), false);
        // Verdicts left from the previous list would answer 0 and 3. The criteria and the size are
        // unchanged, so neither can be the sign that the list is new.
        QCOMPARE(recordados.filtrar(sinStock, buscable), (QList<qsizetype>{1, 2}));
        // Now the list stays and the criteria change: of {7, 0, 0, 2} only the 2 is low stock.
        QCOMPARE(recordados.filtrar(conStock(EstadoStockFiltro::stockBajo), buscable),
                 (QList<qsizetype>{3}));
        QCOMPARE(recordados.filtrar(FiltrosProducto{}, buscable),
                 (QList<qsizetype>{0, 1, 2, 3}));
    }

    void leePrecio_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<std::optional<double>>("precio");
        QTest::newRow("coma decimal") << u"150,5"_s << std::optional<double>(150.5);
        QTest::newRow("con espacios") << u"  99.9 "_s << std::optional<double>(99.9);
        // Point and comma are both read as the decimal mark, so "1.000" gives 1 and not a
        // thousand.
        QTest::newRow("sin separador de miles (punto)") << u"1.000"_s << std::optional<double>(1);
        QTest::newRow("sin separador de miles (coma)") << u"1,000"_s << std::optional<double>(1);
        // A negative number is read as it stands; the reader does not restrict the range.
        QTest::newRow("negativo") << u"-5"_s << std::optional<double>(-5);
        QTest::newRow("letras") << u"abc"_s << std::optional<double>();
        QTest::newRow("vacío") << u"  "_s << std::optional<double>();
        // "inf" is a form some number parsers accept, but here it must give no price, as letters
        // and blanks do.
        QTest::newRow("infinito") << u"inf"_s << std::optional<double>();
    }

    void leePrecio()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<double>, precio);
        QCOMPARE(leerPrecioFiltro(texto), precio);
    }

    void opciones()
    {
        // The expected brand order follows the character codes: B is 66, Z is 90, a is 97 and É is
        // 201. A locale-aware sort would put acdelco first and fail the comparison.
        const QList<Producto> productos = flota();
        // Code-unit order, blanks out, writings kept apart.
        QCOMPARE(opcionesMarca(productos), (QStringList{u"Bosch"_s, u"Zeta"_s, u"acdelco"_s,
                                                        u"Éxito"_s}));
        QCOMPARE(opcionesCategoria(productos), QStringList{u"Frenos"_s});
        // Products without fitments add no make, and Nissan, present in two fitments, appears
        // once.
        QCOMPARE(opcionesMarcaVehiculo(productos), (QStringList{u"Chevrolet"_s, u"Nissan"_s}));
        QCOMPARE(opcionesModeloVehiculo(productos, u"Nissan"_s),
                 (QStringList{u"Tsuru"_s, u"Versa"_s}));
        QCOMPARE(opcionesModeloVehiculo(productos, std::nullopt),
                 (QStringList{u"Aveo"_s, u"Tsuru"_s, u"Versa"_s}));
        // Ranges are spread into single years and merged in ascending order: 2015 to 2016 gives
        // two entries and the Tsuru adds 2001.
        QCOMPARE(opcionesAnioVehiculo(productos, u"Nissan"_s, std::nullopt),
                 (QList<qint64>{2001, 2015, 2016}));
        QCOMPARE(opcionesAnioVehiculo(productos, u"Nissan"_s, u"Versa"_s),
                 (QList<qint64>{2015, 2016}));
        // A range written backwards adds no year.
        QVERIFY(opcionesAnioVehiculo(productos, u"Chevrolet"_s, std::nullopt).isEmpty());
        // A garbled range stays bounded.
        const QList<Producto> absurdo = {
            producto(1, 1, {}, {compat(u"X"_s, u"Y"_s, -1, std::numeric_limits<qint64>::max())})};
        // The range runs from -1 to the largest 64-bit integer. Walking it year by year would not
        // finish, so the number of options has to be capped.
        QCOMPARE(opcionesAnioVehiculo(absurdo, std::nullopt, std::nullopt).size(), 9999);
    }

    void panelAplicaSoloAlFiltrar()
    {
        // Collects each set of criteria the panel hands out. It is declared before the panel
        // because the callback holds a reference to it.
        QList<FiltrosProducto> aplicados;
        PanelFiltrosProducto panel(flota(), FiltrosProducto{},
                                   [&](const FiltrosProducto &f) { aplicados << f; });
        panel.resize(900, 600);
        // Child widgets report isVisible() as false while their window is hidden, so the
        // visibility checks below need the panel shown.
        panel.show();
        QVERIFY(!panel.expandido());
        QVERIFY(!panel.botonFiltrar()->isVisible());
        QVERIFY(!panel.pildoraActivos()->isVisible());
        alternar(panel);
        QVERIFY(panel.expandido());
        QVERIFY(panel.botonFiltrar()->isVisible());

        QCOMPARE(textosCombo(panel.comboMarca()),
                 (QStringList{u"Todas"_s, u"Bosch"_s, u"Zeta"_s, u"acdelco"_s, u"Éxito"_s}));
        QCOMPARE(textosCombo(panel.comboStock()),
                 (QStringList{u"Todos"_s, u"Con stock"_s, u"Sin stock"_s, u"Stock bajo"_s}));
        QCOMPARE(textosCombo(panel.comboModeloVehiculo()).first(), u"Todos"_s);
        QCOMPARE(textosCombo(panel.comboAnioVehiculo()).first(), u"Todos"_s);

        // Choosing applies nothing.
        panel.comboMarca()->setCurrentIndex(1);
        // Index 3 is "Stock bajo" in the list checked above; index 1 of the brands is "Bosch",
        // after "Todas".
        panel.comboStock()->setCurrentIndex(3);
        // Make goes first, then model, then year, because choosing another make resets the two
        // that depend on it.
        panel.comboMarcaVehiculo()->setCurrentText(u"Nissan"_s);
        panel.comboModeloVehiculo()->setCurrentText(u"Versa"_s);
        QCOMPARE(textosCombo(panel.comboAnioVehiculo()),
                 (QStringList{u"Todos"_s, u"2015"_s, u"2016"_s}));
        panel.comboAnioVehiculo()->setCurrentText(u"2016"_s);
        panel.campoPrecioMin()->setText(u"150,5"_s);
        // Text that is no price leaves the maximum unset, so the expected criteria below have no
        // precioMax and the filter still applies.
        panel.campoPrecioMax()->setText(u"abc"_s);
        QVERIFY(aplicados.isEmpty());

        panel.botonFiltrar()->click();
        QCOMPARE(aplicados.size(), 1);
        FiltrosProducto esperado = vehiculo(u"Nissan"_s, u"Versa"_s, 2016);
        esperado.marca = u"Bosch"_s;
        esperado.estadoStock = EstadoStockFiltro::stockBajo;
        esperado.precioMin = 150.5;
        QCOMPARE(aplicados.first(), esperado);
        QVERIFY(panel.expandido());

        // The pill counts what the page applies, not what is being edited.
        panel.establecerFiltros(aplicados.first());
        QVERIFY(panel.pildoraActivos()->isVisible());
        // Brand, stock, minimum price, make, model and year make six; the unreadable maximum is
        // not counted.
        QCOMPARE(panel.pildoraActivos()->text(), u"6"_s);

        // Another make clears the model and the year.
        panel.comboMarcaVehiculo()->setCurrentText(u"Chevrolet"_s);
        QCOMPARE(panel.comboModeloVehiculo()->currentText(), u"Todos"_s);
        QCOMPARE(textosCombo(panel.comboModeloVehiculo()), (QStringList{u"Todos"_s, u"Aveo"_s}));
        QCOMPARE(textosCombo(panel.comboAnioVehiculo()), QStringList{u"Todos"_s});

        // Clearing applies at once, without pressing the filter button: a second callback arrives
        // with default criteria.
        panel.botonLimpiar()->click();
        QCOMPARE(aplicados.size(), 2);
        QCOMPARE(aplicados.last(), FiltrosProducto{});
        QVERIFY(panel.campoPrecioMin()->text().isEmpty());
        QVERIFY(panel.campoPrecioMax()->text().isEmpty());
        QCOMPARE(panel.comboMarca()->currentText(), u"Todas"_s);
        // The test plays the page's part here by handing the applied criteria back, and only then
        // is the pill checked.
        panel.establecerFiltros(aplicados.last());
        QVERIFY(!panel.pildoraActivos()->isVisible());

        alternar(panel);
        QVERIFY(!panel.expandido());
        // Still two callbacks: collapsing the panel applies nothing.
        QCOMPARE(aplicados.size(), 2);
    }

    void panelTomaElFiltroAlExpandir()
    {
        FiltrosProducto filtros = vehiculo(u"Nissan"_s, u"Tsuru"_s, 2001);
        // The price field shows whole numbers, so 149.6 appears as 150 once the panel is expanded.
        filtros.precioMin = 149.6;
        filtros.marca = u"Marca retirada"_s; // no longer among the options: still shown
        // The callback is empty because this test never presses the buttons that would apply
        // criteria.
        PanelFiltrosProducto panel(flota(), filtros, {});
        panel.show();
        panel.establecerExpandido(true);
        QCOMPARE(panel.campoPrecioMin()->text(), u"150"_s);
        QVERIFY(panel.campoPrecioMax()->text().isEmpty());
        QCOMPARE(panel.comboMarca()->currentText(), u"Marca retirada"_s);
        QCOMPARE(panel.comboModeloVehiculo()->currentText(), u"Tsuru"_s);
        QCOMPARE(panel.comboAnioVehiculo()->currentText(), u"2001"_s);

        // A new list: options follow it, the selections stay.
        panel.establecerProductos({producto(1, 1, u"Nueva"_s, {})});
        // The selected brand is missing from the new list, so it is added after the real options
        // instead of falling back to "Todas".
        QCOMPARE(textosCombo(panel.comboMarca()),
                 (QStringList{u"Todas"_s, u"Nueva"_s, u"Marca retirada"_s}));
        // The new product has no fitments at all, yet the chosen make survives.
        QCOMPARE(panel.comboMarcaVehiculo()->currentText(), u"Nissan"_s);
    }

    void panelSinProductos()
    {
        PanelFiltrosProducto panel({}, FiltrosProducto{}, {});
        panel.establecerExpandido(true);
        for (QComboBox *combo : {panel.comboMarca(), panel.comboCategoria(),
                                 panel.comboMarcaVehiculo()})
            QCOMPARE(textosCombo(combo), QStringList{u"Todas"_s});
        QCOMPARE(textosCombo(panel.comboModeloVehiculo()), QStringList{u"Todos"_s});
        QCOMPARE(textosCombo(panel.comboAnioVehiculo()), QStringList{u"Todos"_s});
        // The stock states do not come from the products, so all four are offered even with an
        // empty list.
        QCOMPARE(panel.comboStock()->count(), 4);
    }
};

TOVARAL_PRUEBA(TstFiltrosProducto)
#include "tst_filtros_producto.moc"
