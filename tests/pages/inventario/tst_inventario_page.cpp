// The inventory page against the fake server: the first loads of each tab and their queries,
// tabs that start afresh, the stock search, the alerts, dead stock leading to a product's
// movements, and overlapping loads where the newest wins.
#include "catalogo_prueba.h"
#include "core/utils/fechas.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "inventario_prueba.h"
#include "pages/inventario/alertas_stock_tab.h"
#include "pages/inventario/buscar_productos_tab.h"
#include "pages/inventario/inventario_page.h"
#include "pages/inventario/movimientos_tab.h"
#include "pages/inventario/sin_movimiento_tab.h"
#include "pages/productos/panel_filtros_producto.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSize>
#include <QToolButton>

#include <algorithm>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Each tab has its own route, so the count and the last query of a route tell what that tab asked
// for. The 12 must match the id given to InventarioPage in Pagina.
const Ruta kProductos("/productos/12");
const Ruta kAlertas("/inventario/12/alertas-stock");
const Ruta kSinMovimiento("/inventario/12/sin-movimiento");
const Ruta kMovimientos("/inventario/12/movimientos");

// The colour a label was given (colorearEtiqueta or a badge's style sheet).
QColor colorDe(const QLabel *etiqueta)
{
    // Two spellings are read: rgba with four whole numbers, and a hash with eight digits, which Qt
    // takes as alpha first. "#FFEF4444" is therefore an opaque colour with red EF, green 44 and
    // blue 44, the same order as the QRgb values in the tests.
    static const QRegularExpression rgba(u"color: rgba\\((\\d+), (\\d+), (\\d+), (\\d+)\\)"_s);
    static const QRegularExpression hex(u"color: (#[0-9a-fA-F]{8})"_s);
    const QString hoja = etiqueta->styleSheet();
    if (const auto m = rgba.match(hoja); m.hasMatch())
        return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                      m.captured(4).toInt());
    if (const auto m = hex.match(hoja); m.hasMatch())
        return QColor::fromString(m.captured(1));
    // An invalid colour, which equals none of the expected ones, so a label without a colour fails
    // the comparison.
    return {};
}

// Labels are found by object name. A missing one gives an empty text, so the caller's comparison
// fails instead of the test crashing.
QString textoDeTarjeta(QWidget *tarjeta, const QString &nombre)
{
    auto *etiqueta = tarjeta->findChild<QLabel *>(nombre);
    return etiqueta ? etiqueta->text() : QString();
}

// Gives the first badge inside the card, or null if there is none. The callers use the result at
// once, so they pass only cards that carry a badge.
EtiquetaInsignia *insigniaDe(QWidget *tarjeta)
{
    return tarjeta->findChild<EtiquetaInsignia *>();
}

// Works for any tab with cargando(). A null tab counts as a failure, which lets callers pass the
// result of a cast unchecked. The wait ends at once if the tab is not loading, so the load must
// already have begun when this is called.
template <class Pestana> bool esperarPestana(Pestana *tab)
{
    return tab && QTest::qWaitFor([tab] { return !tab->cargando(); }, 10000);
}

// Chooses as a user would: setCurrentIndex moves the selection but does not emit activated, so
// that is done by hand. It is emitted even when the index is the current one, which is how the
// test of choosing the same period again works. A text that is not in the combo fails the test.
void elegirEnCombo(QComboBox *combo, const QString &texto)
{
    const int indice = combo->findText(texto);
    QVERIFY(indice >= 0);
    combo->setCurrentIndex(indice);
    emit combo->activated(indice);
}

// Every name holds "Bujía", so a search for that word keeps all n products. With pages of 20, n =
// 45 gives three pages: 20, 20 and 5.
Json catalogo(int n)
{
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(productoJson({u"p%1"_s.arg(i), u"Bujía %1"_s.arg(i), u"B-%1"_s.arg(i)}));
    return lista;
}

// Gives all four routes a harmless answer before the page is shown, so that a test replaces only
// the one it is about. Later answers apply to later requests, so they must be set before the tab
// that needs them is shown or reloaded.
struct Pagina
{
    explicit Pagina(Json productos = catalogo(3))
    {
        e.servidor.responder("GET", kProductos, Respuesta::json(productos));
        e.servidor.responder("GET", kAlertas, Respuesta::json(alertasJson(Json::array())));
        e.servidor.responder("GET", kSinMovimiento, Respuesta::json(Json::array()));
        e.servidor.responder("GET", kMovimientos, Respuesta::json(Json::array()));
        pagina = std::make_unique<InventarioPage>(u"12"_s);
        pagina->resize(1100, 800);
        pagina->show();
    }

    // The type asked for must be the class of the tab that cual selects; otherwise the cast gives
    // null and so does this. Null also means that the load did not end in time. Callers take the
    // pointer from here rather than reuse an older one, because a tab shown again starts afresh.
    template <class Pestana> Pestana *mostrar(InventarioPage::Pestana cual)
    {
        pagina->pestanas()->mostrarPestana(int(cual));
        auto *tab = qobject_cast<Pestana *>(pagina->pestanas()->contenidoActual());
        if (!esperarPestana(tab))
            return nullptr;
        return tab;
    }

    // Before the page, so that it is destroyed after it: the page goes while its environment is
    // still there.
    EntornoPagina e;
    std::unique_ptr<InventarioPage> pagina;
};

} // namespace

class TstInventarioPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        establecerZonaHorariaActiva(u"America/Mexico_City"_s);
        // Applied to the whole application before any page is built, as the tests below compare
        // colours.
        aplicarTema(*qApp);
    }

    void primerasCargas()
    {
        Pagina p;
        QVERIFY(esperarPestana(p.pagina->buscarProductos()));
        QCOMPARE(p.e.servidor.cuenta(kProductos, "GET"), 1);

        // Alerts: no query on the first load; "Refrescar" asks for a recount and is off meanwhile.
        Json muchas = Json::array();
        // Forty-five alerts make three pages, so there is a second one to stand on when the
        // recount is asked for.
        for (int i = 0; i < 45; ++i)
            muchas.push_back(alertaJson(u"a%1"_s.arg(i), u"Filtro %1"_s.arg(i), 1, 4, u"bajo"_s));
        p.e.servidor.responder("GET", kAlertas, Respuesta::json(alertasJson(muchas)));
        auto *alertas = p.mostrar<AlertasStockTab>(InventarioPage::Pestana::alertas);
        QVERIFY(alertas);
        QCOMPARE(p.e.servidor.solicitudesA(kAlertas).constLast().consultaCruda, QByteArray());
        // Moves off the first page, so that the later check can tell a page that was kept from one
        // that was reset.
        alertas->paginacion()->botonSiguiente()->click();
        QCOMPARE(alertas->paginaActual(), 1);
        // Without the delay the answer could arrive before the button is seen to be off.
        p.e.servidor.responder("GET", kAlertas,
                               Respuesta::json(alertasJson(muchas)).conDemora(300ms));
        alertas->botonRefrescar()->click();
        QVERIFY(!alertas->botonRefrescar()->isEnabled());
        QVERIFY(esperarPestana(alertas));
        QVERIFY(alertas->botonRefrescar()->isEnabled());
        QCOMPARE(p.e.servidor.solicitudesA(kAlertas).constLast().consultaCruda, "refrescar=true"_ba);
        // Unlike a tab shown again, a refresh keeps the page: index 1 holds alerts 21 to 40, hence
        // the 20 cards.
        QCOMPARE(alertas->paginaActual(), 1);
        QCOMPARE(alertas->tarjetas().size(), 20);

        auto *muerto = p.mostrar<SinMovimientoTab>(InventarioPage::Pestana::sinMovimiento);
        QVERIFY(muerto);
        // The default periods differ: 90 days here and 30 for the movements.
        QCOMPARE(p.e.servidor.solicitudesA(kSinMovimiento).constLast().consultaCruda, "dias=90"_ba);

        auto *movs = p.mostrar<MovimientosTab>(InventarioPage::Pestana::movimientos);
        QVERIFY(movs);
        QCOMPARE(p.e.servidor.solicitudesA(kMovimientos).constLast().consultaCruda, "dias=30"_ba);
        elegirEnCombo(movs->comboTipo(), u"Salidas"_s);
        QVERIFY(esperarPestana(movs));
        QCOMPARE(p.e.servidor.solicitudesA(kMovimientos).constLast().consultaCruda,
                 "dias=30&tipo=salida"_ba);
        elegirEnCombo(movs->comboTipo(), u"Todos"_s);
        QVERIFY(esperarPestana(movs));
        QCOMPARE(p.e.servidor.solicitudesA(kMovimientos).constLast().consultaCruda, "dias=30"_ba);
        // The same period again reloads: the way to retry.
        const int antes = p.e.servidor.cuenta(kMovimientos);
        elegirEnCombo(movs->comboPeriodo(), u"30 días"_s);
        QVERIFY(esperarPestana(movs));
        QCOMPARE(p.e.servidor.cuenta(kMovimientos), antes + 1);
    }

    // Leaves a search text, a filter and a page behind, visits another tab and comes back to find
    // none of them.
    void pestanaVuelveAEmpezar()
    {
        Pagina p(catalogo(45));
        BuscarProductosTab *tab = p.pagina->buscarProductos();
        QVERIFY(esperarPestana(tab));
        tab->campoBusqueda()->setText(u"bujía"_s);
        // Runs the search at once, so the next lines can go on without waiting for it.
        tab->buscarAhora();
        FiltrosProducto filtro;
        filtro.estadoStock = EstadoStockFiltro::conStock;
        tab->aplicarFiltros(filtro);
        // Last of the three changes, because a new search goes back to the first page.
        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(tab->paginaActual(), 1);

        QVERIFY(p.mostrar<AlertasStockTab>(InventarioPage::Pestana::alertas));
        tab = p.mostrar<BuscarProductosTab>(InventarioPage::Pestana::buscar);
        QVERIFY(tab);
        // One load when the page opened and one on coming back: the catalog is asked for again,
        // not reused.
        QCOMPARE(p.e.servidor.cuenta(kProductos, "GET"), 2);
        QVERIFY(tab->campoBusqueda()->text().isEmpty());
        QCOMPARE(tab->filtros().cantidadActivos(), 0);
        QCOMPARE(tab->paginaActual(), 0);
        QCOMPARE(tab->textoConteo()->text(), u"45 de 45 producto(s)"_s);
    }

    void busquedaDeStock()
    {
        // Stocks of 0, 3, 6 and -2 cover the texts and colours. The ids "ac" and "AC" differ only
        // in case and must remain two products, as the count of 7 shows. The kit goes last because
        // the end of the test picks it with constLast(), and its second component, "fuera",
        // matches no product.
        Json productos = Json::array(
            {productoJson({u"s0"_s, u"Banda A"_s, {}, {}, 100, 0}),
             productoJson({u"s3"_s, u"Banda B"_s, {}, {}, 100, 3}),
             productoJson({u"s6"_s, u"Banda C"_s, {}, {}, 100, 6}),
             productoJson({u"sn"_s, u"Banda D"_s, {}, {}, 100, -2}),
             productoJson({u"ac"_s, u"Aceite sintético"_s, {}, {}, 100, 9, {}, u"Filtros"_s}),
             productoJson({u"AC"_s, u"ACEITE"_s, {}, {}, 100, 9}),
             kitJson(u"k1"_s, u"s0"_s, 1, u"fuera"_s, 2)});
        Pagina p(productos);
        BuscarProductosTab *tab = p.pagina->buscarProductos();
        QVERIFY(esperarPestana(tab));
        QCOMPARE(tab->textoConteo()->text(), u"7 de 7 producto(s)"_s);

        // A negative stock reads the same as zero: -2 gives "Sin stock" in red, not a number. A
        // stock of 3 is amber and one of 6 is green.
        const QList<std::tuple<QString, QString, QRgb>> stock{
            {u"Banda A"_s, u"Sin stock"_s, 0xFFEF4444},
            {u"Banda B"_s, u"3 en stock"_s, 0xFFF59E0B},
            {u"Banda C"_s, u"6 en stock"_s, 0xFF22C55E},
            {u"Banda D"_s, u"Sin stock"_s, 0xFFEF4444}};
        for (const auto &[nombre, texto, color] : stock) {
            QWidget *tarjeta = nullptr;
            // Looked up by name, so the check does not depend on the order of the cards.
            for (QWidget *t : tab->tarjetas())
                if (textoDeTarjeta(t, u"nombre"_s) == nombre)
                    tarjeta = t;
            QVERIFY2(tarjeta, qPrintable(nombre));
            QCOMPARE(textoDeTarjeta(tarjeta, u"stock"_s), texto);
            // Through the palette (colorearTexto): cards rebound at every keystroke.
            QCOMPARE(tarjeta->findChild<QLabel *>(u"stock"_s)->palette().color(QPalette::WindowText),
                     QColor(color));
        }

        // Each word must appear somewhere in the product, in any order and in any of the searched
        // fields: "filtro" comes from the "Filtros" of "Aceite sintético", not from its name, and
        // "ACEITE" drops out for lack of it. Accents and case are ignored, so "acéite" finds both.
        const QList<std::pair<QString, QStringList>> consultas{
            {u"filtro aceite"_s, {u"Aceite sintético"_s}},
            {u"aceite filtro"_s, {u"Aceite sintético"_s}},
            {u"acéite"_s, {u"Aceite sintético"_s, u"ACEITE"_s}}};
        for (const auto &[consulta, nombres] : consultas) {
            tab->campoBusqueda()->setText(consulta);
            tab->buscarAhora();
            QStringList vistos;
            for (QWidget *t : tab->tarjetas())
                vistos << textoDeTarjeta(t, u"nombre"_s);
            QCOMPARE(vistos, nombres);
            // The second number stays at the size of the catalog; only the first follows the
            // search.
            QCOMPARE(tab->textoConteo()->text(),
                     u"%1 de 7 producto(s)"_s.arg(nombres.size()));
        }

        // A kit whose component is not in the catalog.
        const Producto kit = tab->productos().constLast();
        // The call returns with the dialog still open, so its labels can be read here and it has
        // to be closed by hand.
        QDialog *info = tab->mostrarInfo(kit);
        QStringList componentes;
        for (QLabel *l : info->findChildren<QLabel *>(u"componente"_s))
            componentes << l->text();
        // A component found in the catalog shows its name: s0 becomes "Banda A". The other keeps
        // its line and its quantity, with a text in place of the name.
        QCOMPARE(componentes, (QStringList{u"Banda A × 1"_s, u"Producto no encontrado × 2"_s}));
        info->close();
    }

    void busquedaPaginasYFalla()
    {
        Pagina p(catalogo(45));
        BuscarProductosTab *tab = p.pagina->buscarProductos();
        QVERIFY(esperarPestana(tab));
        QStringList rangos;
        // The range is read before each press, so the third press happens on the last page and
        // must change nothing. The five cards checked below are those of 41 to 45.
        for (int i = 0; i < 3; ++i) {
            rangos << tab->paginacion()->textoRango();
            tab->paginacion()->botonSiguiente()->click();
        }
        QCOMPARE(rangos, (QStringList{u"1–20 de 45"_s, u"21–40 de 45"_s, u"41–45 de 45"_s}));
        QCOMPARE(tab->tarjetas().size(), 5);
        // Typing goes back to the first page.
        tab->campoBusqueda()->setText(u"bujía"_s);
        tab->buscarAhora();
        QCOMPARE(tab->paginaActual(), 0);

        // The failure is set while the tab holds good data; leaving and coming back makes it load
        // again, this time with an error.
        p.e.servidor.responder("GET", kProductos, Respuesta::error(500, u"Base caída"_s));
        QVERIFY(p.mostrar<AlertasStockTab>(InventarioPage::Pestana::alertas));
        tab = p.mostrar<BuscarProductosTab>(InventarioPage::Pestana::buscar);
        QVERIFY(tab);
        auto *error = tab->findChild<QLabel *>(u"errorBusqueda"_s);
        // isVisibleTo asks whether the label would show if the tab did, so the result does not
        // hang on the state of the window.
        QVERIFY(error->isVisibleTo(tab));
        QVERIFY(!error->text().isEmpty());
        QCOMPARE(colorDe(error), QColor(0xFFF59E0B));
        QVERIFY(tab->botonReintentar()->isVisibleTo(tab));
        // The products of the earlier visit are gone: with nothing loaded, the tab shows the text
        // of an empty catalog along with the error.
        QCOMPARE(tab->textoVacio()->text(), u"Todavía no hay productos en tu catálogo."_s);

        p.e.servidor.responder("GET", kProductos, Respuesta::json(catalogo(2)));
        // A retry reloads the same tab, so the error label found above is still valid and must now
        // be hidden.
        tab->botonReintentar()->click();
        QVERIFY(esperarPestana(tab));
        QVERIFY(!error->isVisibleTo(tab));
        QCOMPARE(tab->tarjetas().size(), 2);
    }

    // Open in the section's area of a 1280 by 720 screen at 100 % and 125 %, the filters keep
    // their own height (every control whole, none over another, "Filtrar" inside the panel) and
    // scroll with the cards; a filter that leaves nothing says so under them.
    void filtrosAbiertosEnPantallaChica_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::newRow("100 %") << QSize(1038, 577);
        QTest::newRow("125 %") << QSize(926, 441);
    }

    void filtrosAbiertosEnPantallaChica()
    {
        QFETCH(QSize, area);
        // Inside a window, as in the shell: a window of its own would not go below the page's
        // minimum size.
        QWidget ventana;
        // Declared after the window on purpose. The page is destroyed first and leaves its parent
        // by itself; in the other order the window would delete a child that p still owns.
        Pagina p(catalogo(30));
        // Changing the parent hides a widget, so the window is shown only once the page is in
        // place, and the page appears with it. The window has no layout, which is why the geometry
        // is set by hand.
        p.pagina->setParent(&ventana);
        ventana.resize(area);
        p.pagina->setGeometry(QRect(QPoint(0, 0), area));
        ventana.show();
        BuscarProductosTab *tab = p.pagina->buscarProductos();
        QVERIFY(esperarPestana(tab));
        PanelFiltrosProducto *panel = tab->panelFiltros();
        panel->establecerExpandido(true);
        // Positions are taken relative to the panel, so controls that sit in different boxes can
        // be compared with each other.
        const auto lugar = [panel](const QWidget *w) {
            return QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
        };
        const QList<QWidget *> controles{
            panel->comboMarca(),          panel->comboCategoria(),    panel->campoPrecioMin(),
            panel->campoPrecioMax(),      panel->comboStock(),        panel->comboMarcaVehiculo(),
            panel->comboModeloVehiculo(), panel->comboAnioVehiculo(), panel->botonFiltrar()};
        // Whole: as tall as it asks, and cut by none of the boxes around it up to the panel.
        const auto entero = [panel](QWidget *w) {
            if (!w->isVisible() || w->height() < w->sizeHint().height())
                return false;
            // Climbs from the control to the panel, which is checked too because the loop stops at
            // the panel's parent. It must be given a widget inside the panel: from elsewhere the
            // climb would pass the topmost widget and reach null.
            for (QWidget *caja = w->parentWidget(); caja != panel->parentWidget();
                 caja = caja->parentWidget())
                if (!caja->rect().contains(QRect(w->mapTo(caja, QPoint(0, 0)), w->size())))
                    return false;
            return true;
        };
        const auto enteros = [&] {
            return std::all_of(controles.cbegin(), controles.cend(), entero);
        };
        // Tried repeatedly, as the layout settles only once the pending events have run after the
        // panel opens.
        QTRY_VERIFY(enteros());
        // Starting j after i compares each pair once, 36 pairs for the nine controls. Controls
        // that merely touch do not count as overlapping.
        for (qsizetype i = 0; i < controles.size(); ++i)
            for (qsizetype j = i + 1; j < controles.size(); ++j)
                QVERIFY(!lugar(controles.at(i)).intersects(lugar(controles.at(j))));

        // Nothing in this price range: the empty text shows below the open panel.
        panel->campoPrecioMin()->setText(u"900000"_s);
        panel->botonFiltrar()->click();
        QTRY_VERIFY(tab->tarjetas().isEmpty());
        QTRY_VERIFY(tab->textoVacio()->isVisibleTo(tab));
        // Both points are in the tab's coordinates. The panel's is taken at its full height, just
        // below its last row, so the text has to start lower than the whole panel.
        QVERIFY(tab->textoVacio()->mapTo(tab, QPoint(0, 0)).y() >
                panel->mapTo(tab, QPoint(0, panel->height())).y());
    }

    void alertas()
    {
        // The third level, "otro", is not one the tab knows, and its card must fall back to the
        // "BAJO" badge and its colour.
        Json lista = Json::array({alertaJson(u"1"_s, u"Balata"_s, 0, 4, u"sin_stock"_s),
                                  alertaJson(u"2"_s, u"Filtro"_s, 1, 4, u"critico"_s),
                                  alertaJson(u"3"_s, u"Bujía"_s, 3, 4, u"otro"_s)});
        // Only the first alert gets an SKU and a brand, which its card joins in a single line.
        lista[0]["sku"] = "S1";
        lista[0]["marca"] = "Bosch";
        Pagina p;
        p.e.servidor.responder("GET", kAlertas, Respuesta::json(alertasJson(lista)));
        auto *tab = p.mostrar<AlertasStockTab>(InventarioPage::Pestana::alertas);
        QVERIFY(tab);
        QStringList etiquetas;
        for (QLabel *l : tab->resumen()->findChildren<QLabel *>(u"etiquetaResumen"_s))
            etiquetas << l->text();
        QCOMPARE(etiquetas,
                 (QStringList{u"Sin stock"_s, u"Crítico"_s, u"Bajo"_s, u"Valor a reponer"_s}));
        QList<QColor> colores;
        QStringList cifras;
        for (QLabel *l : tab->resumen()->findChildren<QLabel *>(u"cifraResumen"_s)) {
            colores << colorDe(l);
            cifras << l->text();
        }
        // Only the first three figures are compared, the counts per level; the fourth is the value
        // to restock.
        QCOMPARE(colores.mid(0, 3),
                 (QList<QColor>{QColor(0xFFEF4444), QColor(0xFFF97316), QColor(0xFFF59E0B)}));
        QCOMPARE(cifras.mid(0, 3), (QStringList{u"1"_s, u"1"_s, u"1"_s}));

        QCOMPARE(tab->tarjetas().size(), 3);
        QCOMPARE(textoDeTarjeta(tab->tarjetas()[0], u"sku"_s), u"SKU: S1  Bosch"_s);
        const QList<std::pair<QString, QRgb>> niveles{{u"SIN STOCK"_s, 0xFFEF4444},
                                                      {u"CRÍTICO"_s, 0xFFF97316},
                                                      {u"BAJO"_s, 0xFFF59E0B}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(insigniaDe(tab->tarjetas()[i])->text(), niveles[i].first);
            QCOMPARE(colorDe(insigniaDe(tab->tarjetas()[i])), QColor(niveles[i].second));
        }
        // Three in stock against a minimum of four leaves one missing.
        QCOMPARE(textoDeTarjeta(tab->tarjetas()[2], u"faltan"_s), u"Faltan 1"_s);

        // A failed reload keeps the result on screen, under the red line.
        p.e.servidor.responder("GET", kAlertas, Respuesta::error(500, u"Sin base"_s));
        tab->botonRefrescar()->click();
        QVERIFY(esperarPestana(tab));
        QVERIFY(tab->textoError()->isVisibleTo(tab));
        QCOMPARE(colorDe(tab->textoError()), QColor(0xFFEF4444));
        QCOMPARE(tab->tarjetas().size(), 3);
        QVERIFY(tab->resumen()->isVisibleTo(tab));
    }

    void alertasVaciasYPrimeraFalla()
    {
        Pagina p;
        auto *tab = p.mostrar<AlertasStockTab>(InventarioPage::Pestana::alertas);
        QVERIFY(tab);
        // An empty answer is still a result: the summary shows, together with a text saying that
        // all is well.
        QVERIFY(tab->resumen()->isVisibleTo(tab));
        QVERIFY(tab->textoVacio()->isVisibleTo(tab));
        QCOMPARE(tab->textoVacio()->text(), u"¡Todo el inventario está en niveles óptimos!"_s);

        p.e.servidor.responder("GET", kAlertas, Respuesta::error(500, u"Sin base"_s));
        // Showing the tab that is already open also starts it afresh, so this failure has no
        // earlier result to fall back on. That is the difference from the failed refresh in
        // alertas(): here the summary stays hidden and the empty text keeps its loading words
        // under the error.
        tab = p.mostrar<AlertasStockTab>(InventarioPage::Pestana::alertas);
        QVERIFY(tab);
        QVERIFY(tab->textoError()->isVisibleTo(tab));
        QVERIFY(!tab->resumen()->isVisibleTo(tab));
        QCOMPARE(tab->textoVacio()->text(), u"Cargando alertas..."_s);
    }

    void sinMovimientoLlevaAMovimientos()
    {
        // The three cases of the last sale: null for the first, a date for the second and the
        // helper's default for the third. 02:00 UTC on 6 March is 20:00 on the 5th in Mexico City,
        // so the second card must say 05/03/25.
        Json lista = Json::array({sinMovimientoJson(u"m1"_s, u"Amortiguador"_s, 2, 120, nullptr),
                                  sinMovimientoJson(u"m2"_s, u"Bomba de agua"_s, 1, 95,
                                                    "2025-03-06T02:00:00Z"),
                                  sinMovimientoJson(u"m3"_s, u"Tapón"_s, 0, 91)});
        // Set by position, so these lines depend on the order above. They add up to 100 + 250.5 +
        // 0 = 350.50, the total in the heading.
        lista[0]["valor_inventario"] = 100.0;
        lista[1]["valor_inventario"] = 250.5;
        lista[2]["valor_inventario"] = 0;
        Pagina p;
        p.e.servidor.responder("GET", kSinMovimiento, Respuesta::json(lista));
        auto *tab = p.mostrar<SinMovimientoTab>(InventarioPage::Pestana::sinMovimiento);
        QVERIFY(tab);
        QCOMPARE(tab->textoCantidad()->text(), u"3 productos"_s);
        QCOMPARE(tab->textoValor()->text(), u"Valor inmovilizado: $350.50"_s);
        QCOMPARE(textoDeTarjeta(tab->tarjetas()[0], u"ultimaVenta"_s), u"Sin ventas registradas"_s);
        QCOMPARE(textoDeTarjeta(tab->tarjetas()[1], u"ultimaVenta"_s), u"Última: 05/03/25"_s);

        p.e.servidor.responder("GET", kSinMovimiento, Respuesta::json(Json::array()));
        elegirEnCombo(tab->comboPeriodo(), u"6 meses"_s);
        QVERIFY(esperarPestana(tab));
        QCOMPARE(p.e.servidor.solicitudesA(kSinMovimiento).constLast().consultaCruda,
                 "dias=180"_ba);
        // The text names the period in days, so "6 meses" reads as 180, the number sent in the
        // query.
        QCOMPARE(tab->textoVacio()->text(), u"No hay inventario sin movimiento en 180 días 🎉"_s);
        QVERIFY(!tab->textoCantidad()->isVisibleTo(tab));

        // The list is needed again for its buttons, and going back to 90 days is what reloads it.
        p.e.servidor.responder("GET", kSinMovimiento, Respuesta::json(lista));
        elegirEnCombo(tab->comboPeriodo(), u"90 días"_s);
        QVERIFY(esperarPestana(tab));
        Json movs = Json::array();
        // Twenty-five movements fill more than one page, so the button for the next page has
        // somewhere to go further down.
        for (int i = 0; i < 25; ++i)
            movs.push_back(movimientoJson(u"v%1"_s.arg(i), u"m2"_s, u"salida"_s, -1));
        p.e.servidor.responder("GET", kMovimientos, Respuesta::json(movs));
        tab->tarjetas()[1]->findChild<QPushButton *>(u"verMovimientos"_s)->click();
        QCOMPARE(p.pagina->pestanas()->pestanaActual(),
                 int(InventarioPage::Pestana::movimientos));
        MovimientosTab *movimientos = p.pagina->movimientosTab();
        QVERIFY(esperarPestana(movimientos));
        // Exactly one request: the tab opens with the product already set and does not first load
        // the movements of all products.
        QCOMPARE(p.e.servidor.cuenta(kMovimientos), 1);
        QCOMPARE(p.e.servidor.solicitudesA(kMovimientos).constLast().consultaCruda,
                 "dias=30&id_producto=m2"_ba);
        QVERIFY(movimientos->chipProducto()->isVisibleTo(movimientos));
        QCOMPARE(movimientos->textoChip()->textoCompleto(), u"Producto: Bomba de agua"_s);

        elegirEnCombo(movimientos->comboPeriodo(), u"90 días"_s);
        QVERIFY(esperarPestana(movimientos));
        // Leaves the first page, so that taking the product away can be seen to return to it.
        movimientos->paginacion()->botonSiguiente()->click();
        QCOMPARE(movimientos->paginaActual(), 1);
        movimientos->quitarChip()->click();
        QCOMPARE(movimientos, p.pagina->movimientosTab()); // the same tab, reloaded
        QVERIFY(esperarPestana(movimientos));
        // Only the product leaves the query; the 90 days chosen before stay.
        QCOMPARE(p.e.servidor.solicitudesA(kMovimientos).constLast().consultaCruda, "dias=90"_ba);
        QCOMPARE(movimientos->paginaActual(), 0);
        QVERIFY(!movimientos->chipProducto()->isVisibleTo(movimientos));
    }

    void movimientos()
    {
        Json lista = Json::array({movimientoJson(u"1"_s, u"p"_s, u"ajuste"_s, 4),
                                  movimientoJson(u"2"_s, u"p"_s, u"ajuste"_s, -4),
                                  movimientoJson(u"3"_s, u"p"_s, u"entrada"_s, 4),
                                  movimientoJson(u"4"_s, u"p"_s, u"salida"_s, -2)});
        Pagina p;
        p.e.servidor.responder("GET", kMovimientos, Respuesta::json(lista));
        auto *tab = p.mostrar<MovimientosTab>(InventarioPage::Pestana::movimientos);
        QVERIFY(tab);
        QStringList insignias;
        for (QWidget *t : tab->tarjetas())
            insignias << insigniaDe(t)->text();
        // An adjustment carries its sign both ways, since it can add or take away. An entry shows
        // its quantity without a plus, and an exit keeps the minus it came with.
        QCOMPARE(insignias, (QStringList{u"AJUSTE · +4"_s, u"AJUSTE · -4"_s, u"ENTRADA · 4"_s,
                                         u"SALIDA · -2"_s}));
        QCOMPARE(colorDe(insigniaDe(tab->tarjetas()[0])), QColor(0xFF0EA5E9));
        QCOMPARE(textoDeTarjeta(tab->tarjetas()[0], u"fecha"_s), u"01/05/2024 10:00"_s);
        QCOMPARE(tab->textoCantidad()->text(), u"4 movimiento(s)"_s);
    }

    void cargaMasNuevaGana()
    {
        Pagina p;
        // The 90-day answer comes late, after the 30-day one asked for later.
        p.e.servidor.responderCon("GET", kMovimientos, [](const Solicitud &s) {
            const QString dias = s.valorConsulta(u"dias"_s).value_or(QString());
            Json lista = Json::array({movimientoJson(u"d"_s + dias, u"p"_s, u"entrada"_s, 1)});
            Respuesta r = Respuesta::json(lista);
            if (dias == u"90"_s)
                r.conDemora(600ms);
            return r;
        });
        auto *tab = p.mostrar<MovimientosTab>(InventarioPage::Pestana::movimientos);
        QVERIFY(tab);
        // No wait between the two choices, so both requests are under way together. The 90-day
        // answer is held for 600 ms and the 30-day one is not, so they arrive in the opposite
        // order.
        elegirEnCombo(tab->comboPeriodo(), u"90 días"_s);
        elegirEnCombo(tab->comboPeriodo(), u"30 días"_s);
        // Loading ends with the newest request, although the older one may still be pending.
        QVERIFY(esperarPestana(tab));
        QCOMPARE(tab->movimientos().constFirst().idMovimiento, u"d30"_s);
        // The stale answer arrives and changes nothing.
        QVERIFY(esperarQueLleguenTodas(p.e.servidor, kMovimientos));
        QCOMPARE(tab->movimientos().constFirst().idMovimiento, u"d30"_s);
        QVERIFY(!tab->cargando());
    }
};

TOVARAL_PRUEBA(TstInventarioPage)
#include "tst_inventario_page.moc"
