// The inventory page: each tab loaded, the movements of one product with its chip, and the
// adjustment dialog while searching and with a product chosen, against a scripted server.
#include "registro_render.h"

#include "catalogo_prueba.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/pestanas_frescas.h"
#include "escena_demo.h"
#include "inventario_prueba.h"
#include "pages/inventario/alertas_stock_tab.h"
#include "pages/inventario/buscar_productos_tab.h"
#include "pages/inventario/dialogo_ajuste_inventario.h"
#include "pages/inventario/inventario_page.h"
#include "pages/inventario/movimientos_tab.h"
#include "pages/inventario/sin_movimiento_tab.h"
#include "pages/productos/panel_filtros_producto.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_inventario {

using tvx::render::Escenario;

namespace {

using render::esperarHasta;

// Builds one alert for each of the states sin_stock, critico and bajo. The state is passed as
// plain text next to the two quantities, so changing 0 and 4, 1 and 6 or 4 and 5 does not change
// the state by itself.
Json alertasTienda()
{
    Json lista =
        Json::array({alertaJson(u"a1"_s, u"Balata delantera cerámica"_s, 0, 4, u"sin_stock"_s),
                     alertaJson(u"a2"_s, u"Filtro de aceite PH-3614"_s, 1, 6, u"critico"_s),
                     alertaJson(u"a3"_s, u"Bujía de iridio NGK"_s, 4, 5, u"bajo"_s)});
    // Only the first alert is given a brand here; the other two keep whatever alertaJson puts in
    // that field.
    lista[0]["marca"] = "Bosch";
    return alertasJson(lista);
}

// The id and name of m2 are repeated by hand in inventario_movimientos_producto, so change them in
// both places.
Json sinMovimientoTienda()
{
    // The last argument differs on purpose in each row: an explicit null, a UTC timestamp, and the
    // helper's default. 02:00Z on 6 March is still 5 March in a zone more than two hours behind
    // UTC, so the local day can differ from the one written here.
    return Json::array(
        {sinMovimientoJson(u"m1"_s, u"Amortiguador trasero Monroe"_s, 3, 210, nullptr),
         sinMovimientoJson(u"m2"_s, u"Bomba de agua Gates"_s, 2, 130, "2025-03-06T02:00:00Z"),
         sinMovimientoJson(u"m3"_s, u"Tapón de radiador"_s, 6, 96)});
}

// Covers the three movement kinds, with an adjustment in each direction (4 and -3), so both signs
// of the same kind are present.
Json movimientosTienda()
{
    Json lista = Json::array({movimientoJson(u"1"_s, u"p"_s, u"ajuste"_s, 4),
                              movimientoJson(u"2"_s, u"p"_s, u"salida"_s, -2),
                              movimientoJson(u"3"_s, u"p"_s, u"entrada"_s, 12),
                              movimientoJson(u"4"_s, u"p"_s, u"ajuste"_s, -3)});
    // These indexes point at the salida and the entrada above. Reordering the array would put the
    // sale and purchase references on the wrong movements.
    lista[1]["referencia"] = "Venta V-1042";
    lista[2]["referencia"] = "Compra C-0107";
    return lista;
}

ServidorFalso &prepararEscena(QWidget *ventana)
{
    // Allocated on the heap because the page sends its requests after this function returns; a
    // local Escenario would be destroyed by then, while callers still hold its server.
    ServidorFalso &servidor = (new Escenario(ventana))->servidor();
    Json catalogo = catalogoTienda();
    catalogo.push_back(productoConAplicacionesJson(u"apl"_s));
    // The 12 in these paths is the id that pagina gives to InventarioPage, so they must change
    // together.
    servidor.responder("GET", "/productos/12", Respuesta::json(catalogo));
    servidor.responder("GET", "/inventario/12/alertas-stock", Respuesta::json(alertasTienda()));
    servidor.responder("GET", "/inventario/12/sin-movimiento",
                       Respuesta::json(sinMovimientoTienda()));
    servidor.responder("GET", "/inventario/12/movimientos", Respuesta::json(movimientosTienda()));
    return servidor;
}

InventarioPage *pagina(QWidget *ventana, InventarioPage::Pestana pestana,
                       QSize tamano = QSize(1280, 900))
{
    // The answers have to be scripted before the page exists, since it may start loading as soon
    // as it is built or shown.
    prepararEscena(ventana);
    ventana->resize(tamano);
    auto *p = new InventarioPage(u"12"_s, ventana);
    p->resize(ventana->size());
    p->show();
    p->pestanas()->mostrarPestana(int(pestana));
    // The current tab is read again on every turn. A missing tab, or one of another type, makes
    // the cast null and counts as not loaded yet.
    esperarHasta([p] {
        auto *tab = qobject_cast<PestanaInventario *>(p->pestanas()->contenidoActual());
        return tab && !tab->cargando();
    });
    return p;
}

// Opens the dialog through the tab's own button and returns it once its catalogue has loaded, or
// null if none was found, which callers must allow for.
DialogoAjusteInventario *dialogo(QWidget *ventana)
{
    InventarioPage *p = pagina(ventana, InventarioPage::Pestana::movimientos);
    p->movimientosTab()->botonAjuste()->click();
    DialogoAjusteInventario *d = nullptr;
    // The lambda captures d by reference, so the dialog found on the last turn is still available
    // after the wait.
    esperarHasta([&] {
        d = ventana->findChild<DialogoAjusteInventario *>();
        return d && d->isVisible() && !d->cargandoCatalogo();
    });
    return d;
}

} // namespace

TVX_RENDER(inventario_buscar)
{
    return pagina(ventana, InventarioPage::Pestana::buscar);
}

// "Filtros avanzados" open in the section's area of a 1280 by 720 screen at 100 % and 125 %
// (the shell of a window filling its work area, less the rail and the top bar).
TVX_RENDER(inventario_buscar_filtros_1280x720)
{
    InventarioPage *p = pagina(ventana, InventarioPage::Pestana::buscar, QSize(1038, 577));
    p->buscarProductos()->panelFiltros()->establecerExpandido(true);
    return p;
}

TVX_RENDER(inventario_buscar_filtros_1280x720_125)
{
    // At 125 % the screen measures 1024 by 576 logical pixels (1280 / 1.25 and 720 / 1.25), and
    // the section's area is smaller still.
    InventarioPage *p = pagina(ventana, InventarioPage::Pestana::buscar, QSize(926, 441));
    p->buscarProductos()->panelFiltros()->establecerExpandido(true);
    return p;
}

TVX_RENDER(inventario_alertas)
{
    return pagina(ventana, InventarioPage::Pestana::alertas);
}

TVX_RENDER(inventario_sin_movimiento)
{
    return pagina(ventana, InventarioPage::Pestana::sinMovimiento);
}

TVX_RENDER(inventario_movimientos)
{
    return pagina(ventana, InventarioPage::Pestana::movimientos);
}

TVX_RENDER(inventario_movimientos_producto)
{
    InventarioPage *p = pagina(ventana, InventarioPage::Pestana::sinMovimiento);
    p->verMovimientosDe(u"m2"_s, u"Bomba de agua Gates"_s);
    // The null check comes first because the movements tab may not exist until the page has
    // switched to it.
    esperarHasta([p] { return p->movimientosTab() && !p->movimientosTab()->cargando(); });
    return p;
}

TVX_RENDER(inventario_ajuste_buscando)
{
    DialogoAjusteInventario *d = dialogo(ventana);
    if (d)
        d->campoBusqueda()->establecerTexto(u"bal"_s);
    return d;
}

TVX_RENDER(inventario_ajuste_elegido)
{
    DialogoAjusteInventario *d = dialogo(ventana);
    if (!d)
        return nullptr;
    // constFirst needs a non-empty list, so with an empty catalogue the dialog is drawn with a
    // reason but no product.
    if (!d->catalogo().isEmpty())
        d->elegirProducto(d->catalogo().constFirst());
    d->campoMotivo()->establecerTexto(u"Conteo físico mensual"_s);
    return d;
}

} // namespace render_inventario
