// The catalog page against the fake server: a small shop's catalogue, the filter open, the
// detail and help dialogs, and the empty and failed states.
#include "registro_render.h"

#include "catalogo_prueba.h"
#include "core/network/api_service.h"
#include "core/widgets/ayuda_pagina.h"
#include "escena_demo.h"
#include "pages/productos/panel_filtros_producto.h"
#include "pages/productos/productos_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_catalogo {

namespace {

// Runs the event loop in slices of up to 10 ms, so replies and the page's own handlers can run
// while it waits. After 8 seconds it returns without an error, and the scene is then drawn in
// whatever state the page has reached.
void esperarCarga(const ProductosPage *pagina)
{
    QElapsedTimer reloj;
    reloj.start();
    while (pagina->cargando() && reloj.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

Json catalogoDemo()
{
    Json lista = catalogoTienda();
    lista.push_back(productoConAplicacionesJson(u"p-apl"_s));
    // The kit has to stay last: catalogo_detalle_kit opens the last product of the loaded list and
    // relies on this order.
    lista.push_back(kitJson(u"p-kit"_s, u"p1"_s, 4, u"p-retirado"_s, 1));
    return lista;
}

// The page in the window; `respuesta` is what the server answers for the catalogue.
ProductosPage *pagina(QWidget *ventana, const Respuesta &respuesta, int ancho = 1280,
                      int alto = 1400)
{
    auto *escenario = new EscenaDemo(ventana);
    ServidorFalso *servidor = &escenario->servidor();
    // Registered before the page is built, so the answer is in place whenever the page asks for
    // its catalogue.
    servidor->responder("GET", "/productos/12", respuesta);
    ventana->resize(ancho, alto);
    auto *productos = new ProductosPage(u"12"_s, u"Refaccionaria El Pistón"_s, true, ventana);
    productos->resize(ventana->size());
    productos->show();
    esperarCarga(productos);
    return productos;
}

} // namespace

TVX_RENDER(catalogo_pagina)
{
    auto *productos = pagina(ventana, Respuesta::json(catalogoDemo()), 1280, 1700);
    productos->panelFiltros()->establecerExpandido(true);
    return productos;
}

TVX_RENDER(catalogo_angosta)
{
    return pagina(ventana, Respuesta::json(catalogoDemo()), 1000, 1400);
}

// A name of 2,000 characters: two lines on its card, the second ending in an ellipsis.
TVX_RENDER(catalogo_nombre_largo)
{
    Json lista = catalogoTienda();
    // The phrase has 58 characters with its closing space, so 40 copies give 2,320 and left() cuts
    // them to 2,000. The cut counts characters before the conversion to UTF-8, where the accented
    // letters take two bytes.
    lista[0]["nombre"] = u"Balata delantera cerámica de alto desempeño para uso rudo "_s.repeated(40)
                             .left(2000)
                             .toStdString();
    return pagina(ventana, Respuesta::json(lista), 1000, 900);
}

TVX_RENDER(catalogo_detalle)
{
    auto *productos = pagina(ventana, Respuesta::json(catalogoDemo()), 1280, 900);
    // Looks the product up by id, so its place in the list does not matter; if the catalogue did
    // not load, the page itself is rendered instead.
    for (const Producto &producto : productos->productos())
        if (producto.idProducto == u"p-apl")
            return productos->mostrarInfoProducto(producto);
    return productos;
}

TVX_RENDER(catalogo_detalle_kit)
{
    auto *productos = pagina(ventana, Respuesta::json(catalogoDemo()), 1280, 900);
    // last() needs a list that is not empty, so this scene depends on the catalogue having loaded.
    return productos->mostrarInfoProducto(productos->productos().last());
}

TVX_RENDER(catalogo_ayuda)
{
    ventana->resize(1280, 800);
    return mostrarAyudaPagina(ventana, ProductosPage::textoAyudaBusqueda(),
                              u"Buscar y filtrar"_s);
}

TVX_RENDER(catalogo_vacio)
{
    // A successful answer with no products, unlike catalogo_error, where the request itself fails.
    return pagina(ventana, Respuesta::json(Json::array()), 1280, 800);
}

TVX_RENDER(catalogo_error)
{
    return pagina(ventana, Respuesta::error(500, u"Servidor en mantenimiento"_s), 1280, 800);
}

} // namespace render_catalogo
