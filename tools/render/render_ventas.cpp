// The sales counter against a scripted server on loopback: loaded, with a cart, wide and narrow.
#include "registro_render.h"

#include "core/network/api_service.h"
#include "core/plataforma/reproductor_audio.h"
#include "core/widgets/barra_mensaje.h"
#include "escena_demo.h"
#include "pages/clientes/dialogo_elegir_cliente.h"
#include "pages/ventas/cart_item_card.h"
#include "pages/ventas/dialogos_carrito.h"
#include "pages/ventas/product_card.h"
#include "pages/ventas/ventas_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_ventas {

using tvx::render::Escenario;

using tvx::render::esperarHasta;

namespace {

// The server and the isolated stores live as long as the window they are drawn in.
void prepararEscena(QWidget *ventana)
{
    (new Escenario(ventana))->escena().conMostrador();
    establecerReproductorAudio(std::make_unique<ReproductorAudioContador>());
}

VentasPage *mostradorConCarrito(QWidget *ventana, QSize tamano, bool conCliente = true)
{
    prepararEscena(ventana);
    ventana->resize(tamano);
    auto *pagina = new VentasPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana);
    pagina->resize(tamano);
    pagina->show();
    esperarHasta([&] {
        return !pagina->cargandoProductos() && !pagina->cargandoClientes() &&
               !pagina->niveles().isEmpty() && pagina->tarjetasProductos().size() == 6;
    });
    const QList<ProductCard *> tarjetas = pagina->tarjetasProductos();
    tarjetas.at(0)->botonAgregar()->click();
    tarjetas.at(0)->botonAgregar()->click();
    tarjetas.at(2)->botonAgregar()->click();
    tarjetas.at(1)->botonAgregar()->click();
    if (conCliente)
        pagina->elegirCliente(pagina->clientes().at(0)); // Taller: its level applies
    pagina->establecerPrecioManual(u"p2"_s, 120.0);
    pagina->campoDescuento()->setText(u"50,5"_s);
    return pagina;
}

// The counter's area in the shell of a window that fills a 1280 by 720 screen's work area (a
// 40 px panel, and a title bar of up to 36 px): 1280 by 644 at 100 %, 1024 by 508 at 125 %,
// less the rail and the top bar.
const QSize kArea100(1038, 577);
const QSize kArea125(926, 441);

} // namespace

TVX_RENDER(ventas_mostrador)
{
    return mostradorConCarrito(ventana, QSize(1280, 1240));
}

// The counter as the shell shows it on a 1280 by 720 screen, beside the extended rail and under
// the top bar, with a cart of three lines. As it opens: at its products and cart, side by side,
// the search field, a row of cards, three lines, the total and "Finalizar venta" in one screen.
TVX_RENDER(ventas_mostrador_1280x720)
{
    VentasPage *pagina = mostradorConCarrito(ventana, kArea100, false);
    auto *desplazable = pagina->findChild<QScrollArea *>(u"desplazablePagina"_s);
    esperarHasta([&] { return desplazable->verticalScrollBar()->value() > 0; }, 2000);
    return pagina;
}

// Twelve lines: they scroll in the cart's own box; the total and "Finalizar venta" stay in
// the strip under the page.
TVX_RENDER(ventas_mostrador_1280x720_12_lineas)
{
    VentasPage *pagina = mostradorConCarrito(ventana, kArea100, false);
    auto *desplazable = pagina->findChild<QScrollArea *>(u"desplazablePagina"_s);
    esperarHasta([&] { return desplazable->verticalScrollBar()->value() > 0; }, 2000);
    const QList<Producto> productos = pagina->productos();
    for (int i = 0; pagina->tarjetasCarrito().size() < 12; ++i) {
        Producto otro = productos.at(i % productos.size());
        otro.idProducto = u"extra-%1"_s.arg(i);
        otro.nombre = otro.nombre + u" (%1)"_s.arg(i + 1);
        pagina->agregarAlCarrito(otro);
    }
    return pagina;
}

// At 125 % a 1280 by 720 screen is 1024 by 576 (its work area 1024 by 544): beside the compact
// rail, under the top bar.
TVX_RENDER(ventas_mostrador_1280x720_125_vacio)
{
    prepararEscena(ventana);
    const QSize tamano = kArea125;
    ventana->resize(tamano);
    auto *pagina = new VentasPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana);
    pagina->resize(tamano);
    pagina->show();
    esperarHasta([&] { return !pagina->cargandoProductos() && !pagina->niveles().isEmpty(); });
    auto *desplazable = pagina->findChild<QScrollArea *>(u"desplazablePagina"_s);
    esperarHasta([&] { return desplazable->verticalScrollBar()->value() > 0; }, 2000);
    return pagina;
}

TVX_RENDER(ventas_mostrador_1280x720_125_3_lineas)
{
    VentasPage *pagina = mostradorConCarrito(ventana, kArea125, false);
    auto *desplazable = pagina->findChild<QScrollArea *>(u"desplazablePagina"_s);
    esperarHasta([&] { return desplazable->verticalScrollBar()->value() > 0; }, 2000);
    mostrarMensaje(pagina, u"Venta registrada: folio V-000123"_s, TipoMensaje::exito);
    return pagina;
}

// The same, scrolled up by the person: the header, the company and the customer card.
TVX_RENDER(ventas_mostrador_1280x720_arriba)
{
    VentasPage *pagina = mostradorConCarrito(ventana, kArea100);
    auto *desplazable = pagina->findChild<QScrollArea *>(u"desplazablePagina"_s);
    esperarHasta([&] { return desplazable->verticalScrollBar()->value() > 0; }, 2000);
    desplazable->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    return pagina;
}

// A name of 2,000 characters on a product card and on its cart line: two lines each, the
// second ending in an ellipsis.
TVX_RENDER(ventas_mostrador_nombre_largo)
{
    VentasPage *pagina = mostradorConCarrito(ventana, QSize(1280, 1000));
    QList<Producto> productos = pagina->productos();
    productos[3].nombre =
        u"Balata delantera cerámica de alto desempeño para uso rudo "_s.repeated(40).left(2000);
    pagina->establecerProductos(productos);
    pagina->agregarAlCarrito(productos.at(3));
    return pagina;
}

TVX_RENDER(ventas_mostrador_estrecho)
{
    VentasPage *pagina = mostradorConCarrito(ventana, QSize(760, 1650));
    pagina->campoBusqueda()->setText(u"bal"_s);
    pagina->buscarAhora();
    return pagina;
}

TVX_RENDER(ventas_sin_conexion)
{
    // Nothing cached and no server: the red card with the client's message.
    prepararEscena(ventana);
    ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
    ventana->resize(1280, 900);
    auto *pagina = new VentasPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana);
    pagina->resize(ventana->size());
    pagina->show();
    esperarHasta([&] { return !pagina->cargandoProductos(); });
    return pagina;
}

TVX_RENDER(ventas_dialogo_precio)
{
    VentasPage *pagina = mostradorConCarrito(ventana, QSize(1280, 900));
    pagina->tarjetasCarrito().at(1)->botonEditarPrecio()->click();
    esperarHasta([&] { return pagina->findChild<DialogoPrecioManual *>() != nullptr; });
    return pagina->findChild<DialogoPrecioManual *>();
}

TVX_RENDER(ventas_dialogo_cliente)
{
    VentasPage *pagina = mostradorConCarrito(ventana, QSize(1280, 900));
    pagina->botonElegirCliente()->click();
    esperarHasta([&] { return pagina->findChild<DialogoElegirCliente *>() != nullptr; });
    return pagina->findChild<DialogoElegirCliente *>();
}

} // namespace render_ventas
