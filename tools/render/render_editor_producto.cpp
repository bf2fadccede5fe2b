// The product editor and the fiscal settings over the catalog page, against the fake server: a
// new product, a kit being edited with its rows, the field errors, and the fiscal dialog.
#include "registro_render.h"

#include "catalogo_prueba.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_texto.h"
#include "escena_demo.h"
#include "pages/productos/dialogo_editor_producto.h"
#include "pages/productos/dialogo_fiscal_producto.h"
#include "pages/productos/productos_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_editor_producto {

namespace {

// Runs the event loop in slices of at most 10 ms until the condition holds or 8 seconds have
// passed. Blocking here instead would stop the replies and coroutines the page waits for. A
// timeout isn't reported, so callers go on with whatever state was reached.
template <typename Condicion> void esperarHasta(Condicion condicion)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!condicion() && reloj.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Extends catalogoTienda() with a product that has applications and a kit. The base list has to
// hold p1, because producto_fiscal dereferences the result of looking it up.
Json catalogoDemo()
{
    Json lista = catalogoTienda();
    lista.push_back(productoConAplicacionesJson(u"p-apl"_s));
    Json kit = kitJson(u"p-kit"_s, u"p1"_s, 4, u"p2"_s, 1);
    kit["compatibilidades"] = Json::array({Json{{"anio_desde", 2012},
                                                {"anio_hasta", 2019},
                                                {"marca", "Nissan"},
                                                {"modelo", "Versa"},
                                                {"motor", "1.6L"}}});
    // The brand is sent as an explicit null, which is not the same as leaving the key out.
    kit["equivalencias"] = Json::array(
        {Json{{"tipo", "Aftermarket"}, {"numero_parte", "KA-100"}, {"marca", nullptr}}});
    lista.push_back(kit);
    return lista;
}

// Registers the replies before the page exists, so its first request already finds them, then
// returns once loading ends or the wait runs out.
ProductosPage *pagina(QWidget *ventana)
{
    auto *escenario = new EscenaDemo(ventana);
    ServidorFalso *servidor = &escenario->servidor();
    servidor->responder("GET", "/productos/12", Respuesta::json(catalogoDemo()));
    // Inner pairs that start with a string become object members, so H87 is a key whose value is
    // Pieza, not a two-element array.
    servidor->responder(
        "GET", "/facturacion/catalogos",
        Respuesta::json(
            Json{{"claves_unidad", {{"H87", "Pieza"}, {"KGM", "Kilogramo"}, {"LTR", "Litro"}}},
                 {"claves_prod_serv_sugeridas",
                  {{"25174800", "Sistemas de frenos"}, {"15121500", "Aceites lubricantes"}}}}));
    ventana->resize(1280, 900);
    auto *productos = new ProductosPage(u"12"_s, u"Refaccionaria El Pistón"_s, true, ventana);
    productos->resize(ventana->size());
    productos->show();
    esperarHasta([productos] { return !productos->cargando(); });
    return productos;
}

// Looks for the dialog by type on each turn, because the coroutine that opens it may not have
// built it yet. After a timeout the result is null, or a dialog that exists but is still hidden.
template <typename Dialogo> Dialogo *dialogoAbierto(ProductosPage *productos)
{
    Dialogo *dialogo = nullptr;
    esperarHasta([&] {
        dialogo = productos->findChild<Dialogo *>();
        return dialogo && dialogo->isVisible();
    });
    return dialogo;
}

// Returns a copy of the first product with that id, or nullopt when the page has none.
std::optional<Producto> producto(const ProductosPage *productos, const QString &id)
{
    for (const Producto &p : productos->productos())
        if (p.idProducto == id)
            return p;
    return std::nullopt;
}

} // namespace

TVX_RENDER(producto_editor_nuevo)
{
    ProductosPage *productos = pagina(ventana);
    // The coroutine is launched and left running, since the picture is taken while its dialog is
    // still open.
    lanzarSinEsperar(productos->abrirFormularioProducto());
    return dialogoAbierto<DialogoEditorProducto>(productos);
}

TVX_RENDER(producto_editor_kit)
{
    ProductosPage *productos = pagina(ventana);
    lanzarSinEsperar(productos->abrirFormularioProducto(producto(productos, u"p-kit"_s)));
    auto *dialogo = dialogoAbierto<DialogoEditorProducto>(productos);
    // The rows are what this one is for.
    QScrollBar *barra = dialogo->findChild<QScrollArea *>()->verticalScrollBar();
    // The maximum is read only once the dialog is visible; before layout the range could still be
    // empty and the rows would stay out of view.
    barra->setValue(barra->maximum());
    return dialogo;
}

TVX_RENDER(producto_editor_errores)
{
    ProductosPage *productos = pagina(ventana);
    lanzarSinEsperar(productos->abrirFormularioProducto());
    auto *dialogo = dialogoAbierto<DialogoEditorProducto>(productos);
    // The fields are found by object name, so renaming one in the dialog makes findChild return
    // null here. All three bad values go in before the single click on save.
    dialogo->findChild<CampoTexto *>(u"precioCompra"_s)->establecerTexto(u"-5"_s);
    dialogo->findChild<CampoTexto *>(u"precioVenta"_s)->establecerTexto(u"0"_s);
    dialogo->findChild<CampoTexto *>(u"stockActual"_s)->establecerTexto(u"3.5"_s);
    dialogo->botonGuardar()->click();
    return dialogo;
}

TVX_RENDER(producto_fiscal)
{
    ProductosPage *productos = pagina(ventana);
    lanzarSinEsperar(productos->abrirConfiguracionFiscal(*producto(productos, u"p1"_s)));
    return dialogoAbierto<DialogoFiscalProducto>(productos);
}

} // namespace render_editor_producto
