// The catalog page against the fake server: figures and stock pills, search and paging, roles,
// the detail dialog, delete, failed and overlapping loads, and the search help.
#include "catalogo_prueba.h"
#include "core/network/network_exception.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/mini_tag.h"
#include "core/widgets/tema.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "importacion_prueba.h"
#include "pages/productos/panel_filtros_producto.h"
#include "pages/productos/productos_page.h"
#include "registro_pruebas.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The id e1 matches the company id handed to the page in these tests, so this is the address its
// catalog load asks for. Tests also count GETs here to tell whether a reload took place.
const char *const kRutaProductos = "/productos/e1";

// Starts from an explicit array, so an empty list is still sent as [] and the order given here is
// the order that the visible cards are compared in.
Json catalogoJson(const QList<Json> &lista)
{
    Json arreglo = Json::array();
    for (const Json &p : lista)
        arreglo.push_back(p);
    return arreglo;
}

// Builds a product from the few values the tests vary. The default price of 10 keeps the stock
// value easy to work out by hand, and a product without marca has no brand for the search to find.
Json pieza(const QString &id, const QString &nombre, qint64 stock, double precio = 10,
           std::optional<QString> marca = {})
{
    return productoJson({id, nombre, {}, {}, precio, stock, std::move(marca), {}});
}

// Keeps the chips' order, so comparing the result with a list checks their position as well as
// their wording.
QStringList textos(const QList<InfoChip *> &chips)
{
    QStringList lista;
    for (const InfoChip *chip : chips)
        lista << chip->texto();
    return lista;
}

// Reads the names in the page's card order. Each visible card must contain an EtiquetaLineas named
// "nombre", since the lookup result is used directly.
QStringList nombresVisibles(const ProductosPage &pagina)
{
    QStringList nombres;
    for (QWidget *tarjeta : pagina.tarjetasVisibles())
        nombres << tarjeta->findChild<EtiquetaLineas *>(u"nombre"_s)->texto();
    return nombres;
}

// Flattens the badges of the visible cards into one list. A card showing two badges would add an
// extra entry, so a comparison with one entry per card also proves that a card shows a single
// level.
QStringList pildoras(const ProductosPage &pagina)
{
    QStringList lista;
    // A card keeps the badges of levels it showed before, hidden.
    for (QWidget *tarjeta : pagina.tarjetasVisibles())
        for (const EtiquetaInsignia *insignia : tarjeta->findChildren<EtiquetaInsignia *>())
            if (insignia->isVisibleTo(tarjeta))
                lista << insignia->text();
    return lista;
}

// Matches part of a text, so "Compra: " is enough to find a purchase price of whatever amount.
// Visibility is asked relative to raiz: a label hidden inside it does not count, while raiz itself
// need not be on screen. Both QLabel and MiniTag are searched, as a tag's text is read through
// texto().
bool muestraTextoVisible(const QWidget *raiz, const QString &texto)
{
    const auto etiquetas = raiz->findChildren<QLabel *>();
    const auto tags = raiz->findChildren<MiniTag *>();
    return std::any_of(etiquetas.begin(), etiquetas.end(),
                       [&](const QLabel *l) {
                           return l->isVisibleTo(raiz) && l->text().contains(texto);
                       }) ||
           std::any_of(tags.begin(), tags.end(), [&](const MiniTag *t) {
               return t->isVisibleTo(raiz) && t->texto().contains(texto);
           });
}

// Returns the first visible dialog below the page, or null when there is none yet, which lets
// QTRY_VERIFY call it repeatedly until one opens. A dialog that was closed but not yet deleted is
// skipped.
QDialog *dialogoAbierto(const QWidget *pagina)
{
    const auto dialogos = pagina->findChildren<QDialog *>();
    for (QDialog *d : dialogos)
        if (d->isVisible())
            return d;
    return nullptr;
}

// Needs the exact button text and returns null when nothing matches, so a caller that clicks the
// result depends on that wording.
QPushButton *boton(const QWidget *raiz, const QString &texto)
{
    const auto botones = raiz->findChildren<QPushButton *>();
    for (QPushButton *b : botones)
        if (b->text() == texto)
            return b;
    return nullptr;
}

// The size is set before showing, so the first layout already uses the intended width.
void abrir(ProductosPage &pagina, int ancho = 1280)
{
    pagina.resize(ancho, 900);
    pagina.show();
}

} // namespace

// A test sets up the fake server's answers, builds and shows its own page, usually waits for the
// first load, and then acts on widgets and reads back what they show or what the server received.
// EntornoPagina is declared before the page in each test, so the page is destroyed first and the
// environment outlives it. Slots ending in _data supply the rows for the slot of the same name.
class TstProductosPage : public QObject
{
    Q_OBJECT
private slots:
    // The four stocks sit on the edges of the levels: 0 and -2 count as out of stock, 5 is still
    // low, and 6 is the first that counts as available.
    void cifrasYPildoras()
    {
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProductos,
                             Respuesta::json(catalogoJson(
                                 {pieza(u"a"_s, u"Cero"_s, 0), pieza(u"b"_s, u"Cinco"_s, 5),
                                  pieza(u"c"_s, u"Seis"_s, 6), pieza(u"d"_s, u"Negativo"_s, -2)})));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        // At 10 apiece the value is 0 + 50 + 60 - 20 = 90. The negative stock therefore lowers the
        // total, although the product itself is counted among the two without stock.
        QCOMPARE(textos(pagina.chipsEncabezado()),
                 (QStringList{u"4 productos"_s, u"1 con stock bajo"_s, u"2 sin stock"_s,
                              u"Valor: $90.00"_s}));
        // Sold past the count is nothing on the shelf: one rule for the pill, the figures and
        // the filter.
        QCOMPARE(pildoras(pagina),
                 (QStringList{u"Sin stock"_s, u"Stock bajo"_s, u"Disponible"_s, u"Sin stock"_s}));
        // The summary stays on screen with a loaded catalog even when its three counts are 0, as
        // these pieces have no fitments, no equivalents and no kit.
        QVERIFY(pagina.resumen()->isVisibleTo(&pagina));
        QCOMPARE(textos(pagina.chipsResumen()),
                 (QStringList{u"0 con compatibilidades"_s, u"0 con equivalencias"_s,
                              u"0 marcados como kit"_s}));

        // The filter's "Sin stock" takes the same two; the figures stay whole.
        FiltrosProducto sinStock;
        // Two of the four products remain, so cards that showed other levels now have to show "Sin
        // stock" and hide their earlier badge.
        sinStock.estadoStock = EstadoStockFiltro::sinStock;
        pagina.aplicarFiltros(sinStock);
        QCOMPARE(nombresVisibles(pagina), (QStringList{u"Cero"_s, u"Negativo"_s}));
        QCOMPARE(pagina.chipsEncabezado().first()->texto(), u"4 productos"_s);
        QVERIFY(pagina.panelFiltros()->pildoraActivos()->isVisibleTo(&pagina));
        // The cards are bound again: each shows its new product's badge, and only that one.
        QCOMPARE(pildoras(pagina), (QStringList{u"Sin stock"_s, u"Sin stock"_s}));
        // An empty filter brings the four cards back in catalog order, which checks the badges
        // again after the cards were narrowed to two.
        pagina.aplicarFiltros({});
        QCOMPARE(pildoras(pagina),
                 (QStringList{u"Sin stock"_s, u"Stock bajo"_s, u"Disponible"_s, u"Sin stock"_s}));
    }

    // An empty array is a successful load, so the figures appear with zeros while the pager and
    // the summary are hidden. This page is built without edit rights; primeraCargaFallida expects
    // the same message with them.
    void catalogoVacio()
    {
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProductos, Respuesta::json(Json::array()));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, false);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        QCOMPARE(textos(pagina.chipsEncabezado()),
                 (QStringList{u"0 productos"_s, u"0 con stock bajo"_s, u"0 sin stock"_s,
                              u"Valor: $0.00"_s}));
        // Checked for null first, because the next line calls a method on it.
        QVERIFY(pagina.tarjetaVacia());
        QCOMPARE(pagina.tarjetaVacia()->mensaje(), u"Todavía no hay productos para mostrar."_s);
        QVERIFY(!pagina.paginacion()->isVisibleTo(&pagina));
        QVERIFY(!pagina.resumen()->isVisibleTo(&pagina));
    }

    // Loads 42 products: one brake pad with a brand and a fitment, and 41 filters. That gives one
    // search with a single hit and another that fills three pages of 20, 20 and 1.
    void busqueda()
    {
        EntornoPagina e;
        QList<Json> lista;
        Json balata = pieza(u"bal"_s, u"Balata Delantera"_s, 3, 10, u"Bosch"_s);
        balata["compatibilidades"] = Json::array({Json{{"anio_desde", 2015},
                                                       {"anio_hasta", 2018},
                                                       {"marca", "Nissan"},
                                                       {"modelo", "Versa"},
                                                       {"motor", "1.6L"}}});
        lista << balata;
        for (int i = 1; i <= 41; ++i)
            lista << pieza(u"f%1"_s.arg(i), u"Filtro de aceite %1"_s.arg(i), 8);
        e.servidor.responder("GET", kRutaProductos, Respuesta::json(catalogoJson(lista)));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));

        // Case and word order do not matter, and the words may come from different fields: "balata
        // bosch" joins name and brand, "versa 1.6l" joins the model and engine of the fitment. The
        // comparison polls, since the cards need not have changed by the time setText() returns.
        for (const QString &consulta : {u"balata bosch"_s, u"BOSCH balata"_s, u"versa 1.6l"_s}) {
            pagina.campoBusqueda()->setText(consulta);
            QTRY_COMPARE(nombresVisibles(pagina), QStringList{u"Balata Delantera"_s});
        }
        // Fitments give make, model and engine, not years.
        pagina.campoBusqueda()->setText(u"versa 2016"_s);
        // 2016 lies inside the fitment's range of 2015 to 2018, yet the query finds nothing
        // because "2016" is not part of the searched text.
        QTRY_VERIFY(pagina.tarjetaVacia());
        QCOMPARE(pagina.tarjetaVacia()->mensaje(),
                 u"No hay productos que coincidan con la búsqueda."_s);
        QVERIFY(!pagina.resumen()->isVisibleTo(&pagina));
        // The header describes the whole catalog, so a search without hits leaves its count at 42.
        QCOMPARE(pagina.chipsEncabezado().first()->texto(), u"42 productos"_s);
        // The last match's card is kept for the next one, folded away: nothing of it shows,
        // and neither a key nor a click reaches its buttons.
        QCOMPARE(pagina.findChild<QWidget *>(u"rejilla"_s)->height(), 0);
        const auto botones = pagina.findChildren<QPushButton *>(u"editar"_s);
        // Without this check the loop below would pass on an empty list and prove nothing about
        // the kept card.
        QVERIFY(!botones.isEmpty());
        for (const QPushButton *editar : botones)
            QVERIFY(!editar->isEnabled());
        // The same with the whole page disabled, as under a dialog, and back.
        pagina.campoBusqueda()->setText(u"balata"_s);
        QTRY_COMPARE(nombresVisibles(pagina), QStringList{u"Balata Delantera"_s});
        // Qt reports the children of a disabled widget as disabled too, so a button's isEnabled()
        // says nothing about its own state here. Folding the grid in this condition must not leave
        // the buttons disabled once the page is enabled again, which the "filtro" search checks.
        pagina.setEnabled(false);
        pagina.campoBusqueda()->setText(u"versa 2016"_s);
        QTRY_VERIFY(pagina.tarjetaVacia());
        QCOMPARE(pagina.findChild<QWidget *>(u"rejilla"_s)->height(), 0);
        pagina.setEnabled(true);

        pagina.campoBusqueda()->setText(u"filtro"_s);
        QTRY_COMPARE(pagina.tarjetasVisibles().size(), 20);
        // These cards come after the grid was folded away twice, so their edit buttons must have
        // been enabled again.
        for (const QWidget *tarjeta : pagina.tarjetasVisibles())
            QVERIFY(tarjeta->findChild<QPushButton *>(u"editar"_s)->isEnabled());
        ControlPaginacion *pager = pagina.paginacion();
        QVERIFY(pager->isVisibleTo(&pagina));
        QCOMPARE(pager->textoRango(), u"1–20 de 41"_s);
        // The click is handled before click() returns, so the range is compared without polling.
        // The 41 hits give 1–20, 21–40 and finally 41–41 with a single card.
        pager->botonSiguiente()->click();
        QCOMPARE(pager->textoRango(), u"21–40 de 41"_s);
        pager->botonSiguiente()->click();
        QCOMPARE(pager->textoRango(), u"41–41 de 41"_s);
        QCOMPARE(pagina.tarjetasVisibles().size(), 1);
        // "filtro d" still matches the same 41 names through "de", so the number of hits does not
        // change. The range has to return from the third page to the first just because the query
        // is different.
        pagina.campoBusqueda()->setText(u"filtro d"_s);
        QTRY_COMPARE(pager->textoRango(), u"1–20 de 41"_s);
    }

    // The page receives just this flag, not a role name; the row names tell which kind of user it
    // stands for.
    void roles_data()
    {
        QTest::addColumn<bool>("puedeEditar");
        QTest::newRow("almacenista") << true;
        QTest::newRow("cajero") << false;
    }

    // The catalog holds a kit with two components, "a" and "x", of two units each. "a" is also a
    // product in the list, while "x" is not, which exercises both ways of naming a component in
    // the detail.
    void roles()
    {
        QFETCH(bool, puedeEditar);
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProductos,
                             Respuesta::json(catalogoJson({kitJson(u"k"_s, u"a"_s, 2, u"x"_s, 2),
                                                           pieza(u"a"_s, u"Bujía"_s, 4)})));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, puedeEditar);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        QWidget *kit = pagina.tarjetasVisibles().first();
        // findChild also finds hidden widgets, so for a cashier the delete button must not exist
        // at all; hiding or disabling it would fail here. The import button is held to the same
        // rule.
        QCOMPARE(kit->findChild<QToolButton *>(u"eliminar"_s) != nullptr, puedeEditar);
        QCOMPARE(pagina.botonImportar() != nullptr, puedeEditar);
        // The purchase price depends on the role, on the card and again in the detail dialog,
        // while the sale price is shown to both.
        QCOMPARE(muestraTextoVisible(kit, u"Compra: "_s), puedeEditar);
        QVERIFY(muestraTextoVisible(kit, u"Venta: $1,450.00"_s));
        QVERIFY(muestraTextoVisible(kit, u"Kit"_s));

        // The call returns with the dialog still open, so its contents can be read here and the
        // test closes it at the end.
        QDialog *dialogo = pagina.mostrarInfoProducto(pagina.productos().first());
        QVERIFY(dialogo);
        QVERIFY(muestraTextoVisible(dialogo, u"Kit de productos"_s));
        QCOMPARE(muestraTextoVisible(dialogo, u"Precio de compra"_s), puedeEditar);
        // Component names are looked up in the loaded catalog: "a" becomes "Bujía", and "x", which
        // has no product there, keeps its quantity beside a placeholder text.
        QVERIFY(muestraTextoVisible(dialogo, u"Bujía × 2"_s));
        QVERIFY(muestraTextoVisible(dialogo, u"Producto no encontrado × 2"_s));
        QVERIFY(muestraTextoVisible(dialogo, u"3 unidades"_s));
        dialogo->close();
    }

    void eliminar_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<int>("estado");
        QTest::newRow("Eliminar") << u"Eliminar"_s << 204;
        // The status has no effect in this row, because cancelling must not send the request that
        // would receive it.
        QTest::newRow("Cancelar") << u"Cancelar"_s << 204;
        QTest::newRow("En uso") << u"Eliminar"_s << 409;
    }

    // The id "p/1" contains a slash on purpose. It has to travel as p%2F1, or the server would see
    // two path segments instead of one id.
    void eliminar()
    {
        QFETCH(QString, accion);
        QFETCH(int, estado);
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProductos,
                             Respuesta::json(catalogoJson({pieza(u"p/1"_s, u"Bujía"_s, 4)})));
        e.servidor.responder("DELETE", "/productos/p%2F1",
                             estado == 204 ? Respuesta::vacia()
                                           : Respuesta::json(Json{{"detail", "En uso"}}, 409));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        pagina.tarjetasVisibles().first()->findChild<QToolButton *>(u"eliminar"_s)->click();
        QDialog *confirmacion = nullptr;
        // The assignment inside the macro is repeated on each poll until the dialog is open; the
        // extra parentheses keep it a single argument.
        QTRY_VERIFY((confirmacion = dialogoAbierto(&pagina)));
        QTest::mouseClick(boton(confirmacion, accion), Qt::LeftButton);

        if (accion == u"Cancelar") {
            QVERIFY(esperarCalma()); // a cancelled question deletes nothing
            // Searches by prefix, so a DELETE would be noticed whether or not its id was encoded.
            QVERIFY(e.servidor.solicitudesA(Ruta::prefijo("/productos/p"), "DELETE").isEmpty());
            QVERIFY(!barraActual(&pagina));
            return;
        }
        // The message bar marks the end of the operation, so the requests are counted after it
        // appears.
        QTRY_VERIFY(barraActual(&pagina));
        QCOMPARE(e.servidor.solicitudesA("/productos/p%2F1", "DELETE").size(), 1);
        if (estado == 204) {
            QCOMPARE(barraActual(&pagina)->texto(), u"Producto eliminado"_s);
            QCOMPARE(barraActual(&pagina)->fondo(), QColor(colores::acentoVerde));
            // The second GET is the reload that follows a successful delete. A refused one leaves
            // the count at 1, as the catalog did not change.
            QCOMPARE(e.servidor.solicitudesA(kRutaProductos, "GET").size(), 2);
        } else {
            // The bar repeats the "detail" text of the server's 409 answer.
            QCOMPARE(barraActual(&pagina)->texto(), u"En uso"_s);
            QCOMPARE(barraActual(&pagina)->fondo(), QColor(colores::acentoRojo));
            QCOMPARE(e.servidor.solicitudesA(kRutaProductos, "GET").size(), 1);
        }
    }

    // The catalog reloads (and goes back to its first page) only when the import changed it.
    void importar_data()
    {
        QTest::addColumn<qint64>("creados");
        QTest::addColumn<qint64>("actualizados");
        QTest::addColumn<qint64>("conError");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("recarga");
        QTest::addColumn<bool>("esError");
        // Nothing was created or updated, so the bar is red and the catalog is not asked for
        // again.
        QTest::newRow("solo errores")
            << 0LL << 0LL << 3LL << u"0 creados, 0 actualizados, 3 con error"_s << false << true;
        // One failed row does not make the import an error: two products were created, so the bar
        // is green and the catalog reloads.
        QTest::newRow("mixto")
            << 2LL << 0LL << 1LL << u"2 creados, 0 actualizados, 1 con error"_s << true << false;
        // With no failed rows the message leaves out the "con error" part instead of saying 0.
        QTest::newRow("actualizados")
            << 0LL << 4LL << 0LL << u"0 creados, 4 actualizados"_s << true << false;
    }
    // Moves to the second page of 41 products before importing, so the range reveals what
    // happened: a reload returns to 1–20, and without one the page stays at 21–40.
    void importar()
    {
        QFETCH(qint64, creados);
        QFETCH(qint64, actualizados);
        QFETCH(qint64, conError);
        QFETCH(QString, mensaje);
        QFETCH(bool, recarga);
        QFETCH(bool, esError);
        EntornoPagina e;
        RutinasFalsas rutinas;
        QList<Json> lista;
        for (int i = 1; i <= 41; ++i)
            lista << pieza(u"f%1"_s.arg(i), u"Filtro %1"_s.arg(i), 8);
        e.servidor.responder("GET", kRutaProductos, Respuesta::json(catalogoJson(lista)));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        pagina.paginacion()->botonSiguiente()->click();
        QCOMPARE(pagina.paginacion()->textoRango(), u"21–40 de 41"_s);

        Json errores = Json::array();
        // Numbers the failed rows from 2, so three errors are rows 2, 3 and 4 and the list is as
        // long as filas_con_error says.
        for (qint64 i = 0; i < conError; ++i)
            errores.push_back({{"fila", i + 2}, {"motivo", "Precio inválido"}});
        // The total is the sum of the three outcomes, such as 2 + 0 + 1 = 3 for "mixto", which
        // keeps the summary consistent.
        const Json resumen{{"total_filas", creados + actualizados + conError},
                           {"productos_creados", creados},
                           {"productos_actualizados", actualizados},
                           {"filas_con_error", conError},
                           {"errores", errores}};
        QVERIFY(importarConResumen(&pagina, pagina.botonImportar(), e.servidor,
                                   u"/productos/e1/importar"_s, resumen));
        QTRY_VERIFY(barraActual(&pagina));
        QCOMPARE(barraActual(&pagina)->texto(), mensaje);
        QCOMPARE(barraActual(&pagina)->fondo(),
                 QColor(esError ? colores::acentoRojo : colores::acentoVerde));
        // One GET is the first load; a second appears only if the import changed something.
        QCOMPARE(e.servidor.cuenta(kRutaProductos, "GET"), recarga ? 2 : 1);
        QCOMPARE(pagina.paginacion()->textoRango(),
                 recarga ? u"1–20 de 41"_s : u"21–40 de 41"_s);
    }

    // With nothing loaded before, a failure shows the error card and the empty card together.
    // esperarCarga() also succeeds here, so it waits for the load to end, not for it to work.
    void primeraCargaFallida()
    {
        EntornoPagina e;
        e.sinServidor();
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        QVERIFY(!pagina.textoError().isEmpty());
        // An unreachable server must get a message of its own rather than the general one.
        QVERIFY(pagina.textoError() != mensajeErrorGeneral());
        QVERIFY(pagina.tarjetaError()->findChild<QPushButton *>(u"reintentar"_s));
        QVERIFY(pagina.tarjetaVacia());
        QCOMPARE(pagina.tarjetaVacia()->mensaje(), u"Todavía no hay productos para mostrar."_s);

        // "Reintentar" loads again; this time the list comes.
        ApiService::establecerUrlBaseParaPruebas(e.servidor.url());
        e.servidor.responder("GET", kRutaProductos,
                             Respuesta::json(catalogoJson({pieza(u"a"_s, u"Bujía"_s, 4)})));
        pagina.tarjetaError()->findChild<QPushButton *>(u"reintentar"_s)->click();
        QTRY_COMPARE(nombresVisibles(pagina), QStringList{u"Bujía"_s});
        // A successful load must also clear the earlier error.
        QVERIFY(pagina.textoError().isEmpty());
    }

    // Unlike a failed first load, a failed reload shows its error while the cards and figures of
    // the last good load stay.
    void recargaFallidaConservaLasTarjetas()
    {
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProductos,
                             Respuesta::json(catalogoJson({pieza(u"a"_s, u"Bujía"_s, 4)})));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        e.servidor.responder("GET", kRutaProductos, Respuesta::error(500, u"x"_s));
        QTest::keyClick(&pagina, Qt::Key_F5);
        // Waits for the second request first. The first load has already ended, so waiting for the
        // load alone could return before the reload had begun.
        QTRY_COMPARE(e.servidor.solicitudesA(kRutaProductos, "GET").size(), 2);
        QVERIFY(e.esperarCarga(pagina));
        QVERIFY(!pagina.textoError().isEmpty());
        QCOMPARE(nombresVisibles(pagina), QStringList{u"Bujía"_s});
        QCOMPARE(pagina.chipsEncabezado().first()->texto(), u"1 producto"_s);
    }

    // Answers are taken from the queue in request order: the first request gets "Vieja" after 800
    // ms and the second gets "Nueva" at once, so the older answer comes last.
    void laCargaMasNuevaGana()
    {
        EntornoPagina e;
        e.servidor.encolar(
            "GET", kRutaProductos,
            Respuesta::json(catalogoJson({pieza(u"a"_s, u"Vieja"_s, 4)})).conDemora(800ms));
        e.servidor.encolar("GET", kRutaProductos,
                           Respuesta::json(catalogoJson({pieza(u"b"_s, u"Nueva"_s, 4)})));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        // The first request must have reached the server before the reload starts, or the two
        // could take each other's queued answers.
        QTRY_COMPARE(e.servidor.solicitudesA(kRutaProductos, "GET").size(), 1);
        e.enviarUnaEscritura(); // the reload cannot take the load in flight
        pagina.recargar();
        QTRY_COMPARE(nombresVisibles(pagina), QStringList{u"Nueva"_s});
        // The old answer arrives and changes nothing.
        QVERIFY(esperarQueLlegue(e.servidor, kRutaProductos, 2));
        QCOMPARE(nombresVisibles(pagina), QStringList{u"Nueva"_s});
        // The late answer must not leave the page marked as loading either.
        QVERIFY(!pagina.cargando());
    }

    // Does not wait for the catalog, because the help has to work whatever state the load is in.
    void ayuda()
    {
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProductos, Respuesta::json(Json::array()));
        ProductosPage pagina(u"e1"_s, u"Refaccionaria Centro"_s, true);
        abrir(pagina);
        auto *botonAyuda = pagina.findChild<QToolButton *>(u"botonAyuda"_s);
        QVERIFY(botonAyuda);
        QCOMPARE(botonAyuda->toolTip(), u"Ayuda sobre Buscar y filtrar"_s);
        botonAyuda->click();
        QDialog *dialogo = nullptr;
        // Searches from the window rather than the page. In this test the page has no parent, so
        // both are the same widget.
        QTRY_VERIFY((dialogo = pagina.window()->findChild<QDialog *>(u"tvxAyudaPagina"_s)));
        QCOMPARE(dialogo->windowTitle(), u"Buscar y filtrar"_s);
        const QString texto =
            dialogo->findChild<QLabel *>(u"textoAyuda"_s)->accessibleDescription();
        // Paragraphs are separated by a blank line, so three pieces mean three paragraphs; the
        // start and end are checked instead of the full text.
        QCOMPARE(texto.split(u"\n\n"_s).size(), 3);
        QVERIFY(texto.startsWith(u"Escribe cualquier parte del producto"_s));
        QVERIFY(texto.endsWith(u"toca Filtrar."_s));
        QPushButton *entendido = boton(dialogo, u"Entendido"_s);
        QVERIFY(entendido);
        entendido->click();
        // The dialog has to be deleted, not merely hidden, since findChild would still find a
        // hidden one.
        QTRY_VERIFY(!pagina.window()->findChild<QDialog *>(u"tvxAyudaPagina"_s));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included below, after the
// class definition.
TOVARAL_PRUEBA(TstProductosPage)
#include "tst_productos_page.moc"
