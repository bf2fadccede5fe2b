// The purchases page: a new purchase with lines (wide and narrow), the orders tab, its three
// dialogs and the history with an open card, against a scripted server on loopback.
#include "registro_render.h"

#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "escena_demo.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/dialogo_nueva_orden.h"
#include "pages/compras/dialogo_recibir_orden.h"
#include "pages/compras/historial_compras.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/compras/ordenes_tab.h"
#include "pages/compras/tarjeta_producto_compra.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_compras {

using tvx::render::Escenario;

namespace {

using render::dialogoAbierto;
using render::esperarHasta;

// Builds one catalogue row. The codes and the category are null throughout, and the minimum stock
// is fixed at 2, so the stock passed in decides on which side of the minimum a product falls.
Json producto(const char *id, const char *nombre, const char *marca, qint64 stock, double costo,
              double venta)
{
    return Json{{"id_producto", id},
                {"nombre", nombre},
                {"sku", nullptr},
                {"codigo_barras", nullptr},
                {"numero_parte_oem", nullptr},
                {"marca", marca},
                {"categoria", nullptr},
                {"precio_compra", costo},
                {"precio_venta", venta},
                {"stock_actual", stock},
                {"stock_minimo", 2},
                {"es_kit", false}};
}

// The stocks cover the cases apart: 48 is well above the minimum of 2, 1 is below it, 0 is empty
// and -2 is negative. The ids p1, p2 and p4 are looked up by the scenes below, so they must
// remain.
Json catalogo()
{
    return Json::array({
        producto("p1", "Balata delantera cerámica BD-220", "Brembo", 3, 410, 689),
        producto("p2", "Filtro de aceite PH-3614", "Fram", 0, 58.5, 95),
        producto("p3", "Bujía de iridio NGK", "NGK", 48, 62, 89.5),
        producto("p4", "Amortiguador trasero Monroe", "Monroe", 6, 610, 980),
        producto("p5", "Banda de distribución con tensor para motor 1.6L", "Gates", 1, 890, 1250),
        producto("p6", "Anticongelante 50/50 galón", "Bardahl", 22, 140, 219.9),
        producto("p7", "Aceite 5W-30 sintético (litro)", "Mobil", -2, 98, 155),
    });
}

// The ids pr1 and pr2 are used by the purchases below and by the scenes that choose a supplier, so
// a change here must be made there too.
Json proveedores()
{
    const auto p = [](const char *id, const char *nombre) {
        return Json{
            {"id_proveedor", id}, {"nombre", nombre}, {"telefono", nullptr}, {"email", nullptr}};
    };
    return Json::array({p("pr1", "Refaccionaria Mayorista del Centro"),
                        p("pr2", "Distribuidora de Frenos de Occidente")});
}

// Works out the subtotal from quantity and cost, for example 12 at 58.5 gives 702. The purchase
// and product ids are the same placeholder text on each line, so lines can be told apart by their
// own id but not traced back to a product.
Json detalle(const char *id, const char *nombre, qint64 cantidad, double costo, qint64 recibida = 0)
{
    return Json{{"id_detalle_compra", id},
                {"id_compra", "c"},
                {"id_producto", "p"},
                {"nombre_producto", nombre},
                {"cantidad", cantidad},
                {"costo_unitario", costo},
                {"subtotal", costo * double(cantidad)},
                {"cantidad_recibida", recibida}};
}

// The folio, supplier, reference and date are Json rather than text so that a caller can pass
// nullptr and have the field sent as null.
Json compra(const char *id, const Json &folio, const char *estado, const Json &proveedor,
            const Json &referencia, const Json &fecha, Json detalles)
{
    // The total is summed from the lines, so the two cannot disagree: C-0031 has 4 × 410 = 1,640
    // plus 702, which gives 2,342. A purchase without lines totals 0. The sum must come before the
    // lines are moved into the result.
    double total = 0;
    for (const Json &d : detalles)
        total += d["subtotal"].get<double>();
    return Json{
        {"id_compra", id},          {"id_empresa", "12"},    {"id_proveedor", proveedor},
        {"id_usuario", "u1"},       {"folio", folio},        {"estado", estado},
        {"subtotal", total},        {"total", total},        {"referencia", referencia},
        {"observaciones", nullptr}, {"fecha_compra", fecha}, {"detalles", std::move(detalles)}};
}

// Goes from a complete purchase to a bare one: C-0030 has no supplier or reference, and c3 has no
// folio, reference, date or lines.
Json historial()
{
    return Json::array({
        compra("c1", "C-0031", "recibida", "pr1", "FAC-2291", "2024-05-01T16:30:00Z",
               Json::array({detalle("d1", "Balata delantera cerámica BD-220", 4, 410),
                            detalle("d2", "Filtro de aceite PH-3614", 12, 58.5)})),
        compra("c2", "C-0030", "recibida", nullptr, nullptr, "2024-04-29T22:05:00Z",
               Json::array({detalle("d3", "Bujía de iridio NGK", 24, 62)})),
        compra("c3", nullptr, "recibida", "pr2", nullptr, nullptr, Json::array()),
    });
}

Json pendientes()
{
    return Json::array(
        {compra("o1", "OC-7", "pendiente", "pr2", "COT-118", "2024-05-02T15:00:00Z",
                Json::array({detalle("e1", "Balata delantera cerámica BD-220", 6, 410),
                             detalle("e2", "Amortiguador trasero Monroe", 4, 610)}))});
}

// One line is part received, 3 of 10 with 7 to come, and the other is complete, 24 of 24.
Json parciales()
{
    return Json::array({compra("o2", "OC-5", "parcial", "pr1", nullptr, "2024-05-03T18:20:00Z",
                               Json::array({detalle("f1", "Filtro de aceite PH-3614", 10, 58.5, 3),
                                            detalle("f2", "Bujía de iridio NGK", 24, 62, 24)}))});
}

ServidorFalso &prepararEscena(QWidget *ventana)
{
    ServidorFalso &servidor = (new Escenario(ventana))->servidor();
    servidor.responder("GET", "/productos/12", Respuesta::json(catalogo()));
    servidor.responder("GET", "/proveedores/12", Respuesta::json(proveedores()));
    // One path serves three lists, told apart by the raw query text. A request with neither of
    // these two states gets the history.
    servidor.responderCon("GET", "/compras/12", [](const Solicitud &s) {
        if (s.consultaCruda.contains("estado=pendiente"))
            return Respuesta::json(pendientes());
        if (s.consultaCruda.contains("estado=parcial"))
            return Respuesta::json(parciales());
        return Respuesta::json(historial());
    });
    return servidor;
}

// `masRespuestas` runs after the common answers are set and before the page is built, so a scene
// can add answers of its own in time for the page's requests.
ComprasPage *pagina(QWidget *ventana, QSize tamano = QSize(1280, 900),
                    const std::function<void(ServidorFalso &)> &masRespuestas = {})
{
    ServidorFalso &servidor = prepararEscena(ventana);
    if (masRespuestas)
        masRespuestas(servidor);
    ventana->resize(tamano);
    auto *p = new ComprasPage(u"12"_s, ventana);
    p->resize(tamano);
    p->show();
    // The catalogue must have products as well as the load being over, because conLineas() and the
    // new order scene search it by id.
    esperarHasta([p] { return !p->cargando() && !p->catalogo().vacio(); });
    return p;
}

void conLineas(ComprasPage *p)
{
    NuevaCompraTab *tab = p->nueva();
    // The outer loop is over the ids, so products are added in the order written here, not in
    // catalogue order. The repeated p2 adds a product that is already in the purchase. An id that
    // is not in the catalogue is skipped silently.
    for (const char *id : {"p2", "p2", "p1"})
        for (const Producto &producto : p->catalogo().productos())
            if (producto.idProducto == QLatin1StringView(id))
                tab->agregarProducto(producto);
    tab->proveedor()->establecerValor(u"pr1"_s);
    tab->campoReferencia()->establecerTexto(u"FAC-2301"_s);
    // Lets pending events, such as layout requests, be handled before the page is drawn.
    QApplication::processEvents();
}

// Shows the tab first and then waits for it. The condition tests the pointer before calling
// cargando(), as the tab may not exist yet.
OrdenesTab *ordenes(ComprasPage *p)
{
    p->pestanas()->mostrarPestana(ComprasPage::ordenes);
    esperarHasta([p] { return p->ordenesTab() && !p->ordenesTab()->cargando(); });
    return p->ordenesTab();
}

} // namespace

TVX_RENDER(compras_nueva_compra)
{
    ComprasPage *p = pagina(ventana);
    conLineas(p);
    return p;
}

TVX_RENDER(compras_nueva_compra_angosta)
{
    ComprasPage *p = pagina(ventana, QSize(720, 1100));
    conLineas(p);
    return p;
}

TVX_RENDER(compras_nueva_compra_rechazada)
{
    // The refusal is passed in as an extra answer, so it is in place well before the button sends
    // the purchase.
    ComprasPage *p = pagina(ventana, QSize(1038, 577), [](ServidorFalso &servidor) {
        servidor.responder("POST", "/compras",
                           Respuesta::error(422, u"El proveedor está dado de baja"_s));
    });
    conLineas(p);
    p->nueva()->botonRegistrar()->click();
    // registrando() is also false before the purchase starts, so the error bar is checked too.
    // isHidden() looks at the bar's own state, whether or not its parents are on screen.
    esperarHasta([p] { return !p->registrando() && !p->barraError()->isHidden(); });
    return p;
}

TVX_RENDER(compras_historial)
{
    ComprasPage *p = pagina(ventana);
    p->pestanas()->mostrarPestana(ComprasPage::historial);
    // value(0) gives a null pointer when there are no cards; the history is then drawn with none
    // open.
    if (TarjetaDesplegable *t = p->historialCompras()->tarjetas().value(0))
        t->establecerExpandida(true);
    return p;
}

TVX_RENDER(compras_ordenes)
{
    ComprasPage *p = pagina(ventana);
    ordenes(p);
    return p;
}

TVX_RENDER(compras_dialogo_nueva_orden)
{
    ComprasPage *p = pagina(ventana);
    OrdenesTab *tab = ordenes(p);
    tab->botonNueva()->click();
    auto *d = dialogoAbierto<DialogoNuevaOrden>(tab);
    d->proveedor()->establecerValor(u"pr2"_s);
    for (const char *id : {"p1", "p4"})
        for (const Producto &producto : p->catalogo().productos())
            if (producto.idProducto == QLatin1StringView(id))
                d->agregar(producto);
    // These letters begin names such as Balata and Banda, so the search has products to match.
    d->busqueda()->setText(u"ba"_s);
    return d;
}

TVX_RENDER(compras_dialogo_recibir)
{
    OrdenesTab *tab = ordenes(pagina(ventana));
    // Launched without waiting for its result, since the dialog has to be found and drawn while it
    // is open. value(0) gives a default order instead of failing if the list is empty.
    lanzarSinEsperar(tab->recibir(tab->ordenes().value(0)));
    return dialogoAbierto<DialogoRecibirOrden>(tab);
}

TVX_RENDER(compras_dialogo_cancelar)
{
    OrdenesTab *tab = ordenes(pagina(ventana));
    lanzarSinEsperar(tab->cancelar(tab->ordenes().value(1)));
    // The confirmation is looked up by object name, because a plain QDialog has no type of its own
    // to search for. It must be visible, not merely created.
    esperarHasta([tab] {
        auto *d = tab->findChild<QDialog *>(u"confirmarCancelacion"_s);
        return d && d->isVisible();
    });
    return tab->findChild<QDialog *>(u"confirmarCancelacion"_s);
}

} // namespace render_compras
