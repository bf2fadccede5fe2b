/*
 * Runs the inventory page: it lists the company's products as cards, narrows them by search and
 * advanced filters, and opens the dialogs that create, edit, delete, import or fiscally configure
 * them. A product list enters through establecerProductos and a new filter through aplicarFiltros;
 * both end in redibujar, which turns _filtros and lista() into matching positions, cuts one page
 * out of them and has the cards filled from it. Cards are reused, so an action reads the product
 * of its slot at the moment of the click. The editor and fiscal flows are coroutines that may
 * outlive the page, so they hold it by QPointer and check it after waiting, before touching it
 * again. Both finish with a reload rather than patching the list in memory.
 */
#include "pages/productos/productos_page.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/offline/carga_catalogo.h"
#include "core/services/facturacion_service.h"
#include "core/services/producto_service.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/llamada_servicio.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/ayuda_pagina.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_pintada.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/mini_tag.h"
#include "core/widgets/pagina_maestra_de_impl.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "pages/productos/dialogo_editor_producto.h"
#include "pages/productos/dialogo_fiscal_producto.h"
#include "pages/productos/importar_productos.h"
#include "pages/productos/panel_filtros_producto.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tvx {

using namespace Qt::StringLiterals;

// The member bodies of the template live in pagina_maestra_de_impl.h, included above. This
// explicit instantiation emits them here for Producto, so other sources can link against them
// without including that header.
template class PaginaMaestraDe<Producto>;

namespace {

// The values double as indexes into _insignias, coloresNivel and textosNivel in TarjetaProducto.
// Reordering or adding a level means changing those three arrays in step.
enum class NivelStock { sinStock, bajo, disponible };

// The card's reading: exactly 0 is out of stock, 1 to 5 low, anything else (negative too)
// available.
NivelStock nivelStock(qint64 stock)
{
    // A counter that sold past the count leaves it below zero: nothing is on the shelf either.
    if (stock <= 0)
        return NivelStock::sinStock;
    // Only counts of 1 or more get this far, so the limit is the upper end of the low range and
    // itself still counts as low.
    if (stock <= limiteStockBajo)
        return NivelStock::bajo;
    return NivelStock::disponible;
}

// Tells whether an optional text is worth a place on the card. A missing value, an empty one and
// one of blanks only, such as "  ", all count as absent. The caller prints the original text, not
// the trimmed one.
bool conTextoProducto(const std::optional<QString> &texto)
{
    return texto && !texto->trimmed().isEmpty();
}

// A grey line of the card. Wrapped lines are kept per width: a keystroke lays out every card.
EtiquetaLineas *lineaGris(QWidget *padre)
{
    auto *linea = new EtiquetaLineas(QString(), 4, padre);
    linea->setFont(fuente(tema::textoPequeno));
    linea->establecerColor(QColor(colores::gris));
    return linea;
}

// Builds a wrapping row with one labelled chip per text, in the order given. The container is made
// without a parent, so the caller has to hand it on; mostrarInfoProducto passes it to seccionInfo.
QWidget *filaDeChips(const QStringList &textos)
{
    auto *contenedor = new QWidget;
    auto *flujo = new FlujoLayout(contenedor, 6, 6);
    for (const QString &texto : textos) {
        auto *chip = new InfoChip(Icono::etiqueta, texto, contenedor);
        flujo->addWidget(chip);
    }
    return contenedor;
}

// Joins only the parts it is given, so callers leave absent ones out beforehand and no stray
// separator appears. An empty list gives an empty text.
QString piezas(const QStringList &partes)
{
    return partes.join(u" · "_s);
}

// The product card: a diagonal tint from red (out of or low on stock) or the primary colour
// into the card's dark blue. Its pieces are made once and filled for each product it shows; what
// a product lacks is hidden.
class TarjetaProducto : public QFrame
{
public:
    // Builds every piece empty; enlazar must run before the card shows a product. puedeEditar is
    // fixed here for the life of the card: without it _compra and _acciones stay null, so neither
    // the purchase price nor the actions exist.
    TarjetaProducto(bool puedeEditar, std::function<void()> info, QWidget *padre = nullptr)
        : QFrame(padre)
    {
        setObjectName(u"tarjetaProducto"_s);
        auto *columna = new QVBoxLayout(this);
        columna->setContentsMargins(18, 16, 18, 16);
        columna->setSpacing(10);

        _arriba = new QHBoxLayout;
        QHBoxLayout *arriba = _arriba;
        arriba->setSpacing(8);
        auto *imagen = new QLabel(this);
        imagen->setObjectName(u"iconoProducto"_s);
        imagen->setFixedSize(40, 40);
        imagen->setAlignment(Qt::AlignCenter);
        imagen->setPixmap(
            pixmapIcono(Icono::categoria, 22, QColor(colores::primario), devicePixelRatioF()));
        arriba->addWidget(imagen);
        // The stretch pushes what follows to the right edge. Badges are appended to this same row
        // later by enlazar, so they land to the right of the information button.
        arriba->addStretch(1);
        arriba->addWidget(
            botonInfo(std::move(info), u"Ver información completa del producto"_s, this));
        columna->addLayout(arriba);

        _nombre = new EtiquetaLineas(QString(), 2, this);
        _nombre->setObjectName(u"nombre"_s);
        _nombre->setFont(fuente(16, QFont::Bold));
        columna->addWidget(_nombre);

        _identidad = lineaGris(this);
        _identidad->setObjectName(u"identidad"_s);
        columna->addWidget(_identidad);

        auto *precios = new QWidget(this);
        auto *flujoPrecios = new FlujoLayout(precios, 6, 6);
        // The purchase price is for editors only. Leaving the tag out, instead of hiding it, means
        // no later binding can bring it back.
        if (puedeEditar) {
            _compra = new MiniTag(Icono::etiqueta, QString());
            flujoPrecios->addWidget(_compra);
        }
        _venta = new MiniTag(Icono::pagos, QString());
        flujoPrecios->addWidget(_venta);
        _stock = new MiniTag(Icono::caja, QString());
        flujoPrecios->addWidget(_stock);
        columna->addWidget(precios);

        _ubicacion = lineaGris(this);
        _ubicacion->setObjectName(u"ubicacion"_s);
        columna->addWidget(_ubicacion);

        _extras = new QWidget(this);
        auto *flujo = new FlujoLayout(_extras, 6, 6);
        _compatibilidades = new MiniTag(Icono::camion, QString());
        flujo->addWidget(_compatibilidades);
        _equivalencias = new MiniTag(Icono::etiqueta, QString());
        flujo->addWidget(_equivalencias);
        _kit = new MiniTag(Icono::caja, u"Kit"_s);
        flujo->addWidget(_kit);
        columna->addWidget(_extras);
        if (puedeEditar) {
            _acciones = new QHBoxLayout;
            _acciones->setSpacing(4);
            columna->addLayout(_acciones);
        }
        // Cards of a row share one height, so a card with fewer lines has room to spare. The
        // stretch takes it up at the bottom and keeps the content together at the top.
        columna->addStretch(1);
    }

    // The row of actions, for those who may edit (else null); the page fills it.
    QHBoxLayout *acciones() const { return _acciones; }

    // Fills the card with another product. It may run any number of times on the same card, so
    // each piece that can be hidden gets its visibility set again on every call; otherwise a mark
    // such as Kit would linger from the product shown before.
    void enlazar(const Producto &producto)
    {
        const NivelStock nivel = nivelStock(producto.stockActual);
        // A badge's style is parsed when it is made: one per level, made when first needed and
        // kept, so a level met again costs a show and a hide.
        EtiquetaInsignia *&insignia = _insignias[int(nivel)];
        // The reference points into the array, so the assignment below stores the new badge in its
        // slot. The badge starts hidden, which makes the condition further down true and gets it
        // shown.
        if (!insignia) {
            static const QRgb coloresNivel[] = {colores::acentoRojo, colores::acentoNaranja,
                                                colores::acentoVerdeClaro};
            static const QString textosNivel[] = {u"Sin stock"_s, u"Stock bajo"_s, u"Disponible"_s};
            insignia = new EtiquetaInsignia(textosNivel[int(nivel)], coloresNivel[int(nivel)]);
            insignia->hide();
            _arriba->addWidget(insignia);
        }
        // Comparing levels alone would miss the first binding: _nivel starts as disponible, so a
        // first product with stock looks unchanged although its badge is still hidden. isHidden
        // reports only an explicit hide, so a badge inside a page that is not on screen does not
        // trigger this work again.
        if (nivel != _nivel || insignia->isHidden()) {
            for (EtiquetaInsignia *otra : _insignias)
                if (otra)
                    otra->setVisible(otra == insignia);
            // The background depends on the level, so it has to be repainted. update only
            // schedules the paint, which therefore sees the _nivel stored just below.
            update();
        }
        _nivel = nivel;
        _nombre->establecerTexto(producto.nombre);

        // Only the parts with text are listed. A product with SKU A-10 and brand Bosch but no OEM
        // number reads "SKU: A-10 · Marca: Bosch"; with none of the three the line is given an
        // empty text.
        QStringList identidad;
        if (conTextoProducto(producto.sku))
            identidad << u"SKU: %1"_s.arg(*producto.sku);
        if (conTextoProducto(producto.numeroParteOem))
            identidad << u"OEM: %1"_s.arg(*producto.numeroParteOem);
        if (conTextoProducto(producto.marca))
            identidad << u"Marca: %1"_s.arg(*producto.marca);
        _identidad->establecerTexto(piezas(identidad));

        // Null on a card made for someone who may not edit.
        if (_compra)
            _compra->establecerTexto(u"Compra: %1"_s.arg(formatearMoneda(producto.precioCompra)));
        _venta->establecerTexto(u"Venta: %1"_s.arg(formatearMoneda(producto.precioVenta)));
        _stock->establecerTexto(u"Stock: %1"_s.arg(formatearEntero(producto.stockActual)));

        // Aisle, shelf and level are each optional. Aisle 3 and level 2 without a shelf give
        // "Ubicación: Pasillo 3 · Nivel 2". With no part at all the text would be the bare prefix,
        // so the line is hidden.
        QStringList ubicacion;
        if (conTextoProducto(producto.ubicacionPasillo))
            ubicacion << u"Pasillo %1"_s.arg(*producto.ubicacionPasillo);
        if (conTextoProducto(producto.ubicacionAnaquel))
            ubicacion << u"Anaquel %1"_s.arg(*producto.ubicacionAnaquel);
        if (conTextoProducto(producto.ubicacionNivel))
            ubicacion << u"Nivel %1"_s.arg(*producto.ubicacionNivel);
        _ubicacion->establecerTexto(u"Ubicación: %1"_s.arg(piezas(ubicacion)));
        _ubicacion->setVisible(!ubicacion.isEmpty());

        const qsizetype compatibilidades = producto.compatibilidades.size();
        const qsizetype equivalencias = producto.equivalencias.size();
        _compatibilidades->establecerTexto(
            u"%1 compatibilidad(es)"_s.arg(formatearEntero(compatibilidades)));
        _compatibilidades->setVisible(compatibilidades > 0);
        _equivalencias->establecerTexto(
            u"%1 equivalencia(s)"_s.arg(formatearEntero(equivalencias)));
        _equivalencias->setVisible(equivalencias > 0);
        _kit->setVisible(producto.esKit);
        // The row goes away when all three tags are hidden. Left visible and empty, it would still
        // cost the column's spacing above it.
        _extras->setVisible(compatibilidades > 0 || equivalencias > 0 || producto.esKit);
    }

protected:
    // Paints the whole background itself from a shared pixmap and copies just the exposed region.
    void paintEvent(QPaintEvent *evento) override
    {
        // Every card of a row has the same size: the tint is drawn once per size and level,
        // and a keystroke that rebinds the cards only copies it.
        const bool disponible = _nivel == NivelStock::disponible;
        const qreal escala = devicePixelRatioF();
        // The key has to hold everything the drawing below depends on that can differ between
        // cards: size, tint and pixel ratio. Low and out of stock share one tint, so the key takes
        // the yes or no of disponible and not the level. A new input to the drawing must be added
        // here, or cards would show a pixmap made for another state.
        const QString clave = u"tvx-tarjetaProducto-%1x%2-%3-%4"_s.arg(width())
                                  .arg(height())
                                  .arg(int(disponible))
                                  .arg(escala);
        const QSize tamano = size();
        const QPixmap fondo = pixmapPintado(clave, tamano, escala, [&](QPainter *pintor) {
            pintor->setRenderHint(QPainter::Antialiasing);
            const QRect area(QPoint(0, 0), tamano);
            QLinearGradient degradado(area.topLeft(), area.bottomRight());
            degradado.setColorAt(0, disponible ? colorConOpacidad(colores::contenedorPrimario, 0.55)
                                               : colorConOpacidad(colores::acentoRojo, 0.22));
            degradado.setColorAt(1, QColor(colores::fondoImagen));
            QPainterPath camino;
            // The half pixel inset centres the 1 pixel outline inside the pixmap; on the exact
            // edge, half of its width would be cut off.
            camino.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), tema::radioTarjeta,
                                  tema::radioTarjeta);
            // A solid coat goes first because the gradient starts translucent, at 0.55 or 0.22
            // opacity. Without it the start colour would mix with whatever lies behind the card.
            pintor->fillPath(camino, QColor(colores::fondoImagen));
            pintor->fillPath(camino, degradado);
            pintor->setPen(QPen(QColor(colores::contornoSuave), 1));
            pintor->drawPath(camino);
        });
        QPainter pintor(this);
        copiarPorPartes(pintor, evento->region(), QPoint(0, 0), fondo);
    }

private:
    // The level last bound. paintEvent picks the tint from it and enlazar compares against it to
    // skip needless badge changes.
    NivelStock _nivel = NivelStock::disponible;
    QHBoxLayout *_arriba;
    // Indexed by NivelStock; an entry stays null until a product of that level is first shown on
    // this card.
    EtiquetaInsignia *_insignias[3] = {};
    EtiquetaLineas *_nombre;
    EtiquetaLineas *_identidad;
    MiniTag *_compra = nullptr;
    MiniTag *_venta;
    MiniTag *_stock;
    EtiquetaLineas *_ubicacion;
    QWidget *_extras;
    MiniTag *_compatibilidades;
    MiniTag *_equivalencias;
    MiniTag *_kit;
    QHBoxLayout *_acciones = nullptr;
};

} // namespace

QString ProductosPage::textoAyudaBusqueda()
{
    return u"Escribe cualquier parte del producto, como nombre, SKU, código de barras, número de "
           "parte OEM, marca, categoría, ubicación en el almacén, o incluso el vehículo al que le "
           "queda, y la lista se va filtrando sola, letra por letra.\n\n"
           "No importa si usas mayúsculas, minúsculas, acentos o el orden de las palabras. "
           "Escribir balata bosch encuentra igual una Balata Delantera marca Bosch, aunque esas "
           "palabras estén en campos distintos.\n\n"
           "Para buscar por precio, categoría, si tiene o no stock, o por marca, modelo y año de "
           "vehículo, usa el panel Filtros avanzados de abajo. Elige los criterios que quieras "
           "combinar y toca Filtrar."_s;
}

// The closing calls to _actualizarCifras and redibujar write into the header chips, the summary
// chips and the summary card, so all of those must be built before them.
ProductosPage::ProductosPage(QString companyId, QString companyName, bool puedeEditar,
                             QWidget *parent)
    : PaginaMaestraDe(u"Inventario"_s, u"Catálogo inteligente de la empresa activa."_s,
                      std::move(companyId), std::move(companyName),
                      u"Buscar por nombre, SKU, código de barras, OEM, marca, categoría, "
                      "ubicación o vehículo compatible"_s,
                      // Shares the catalog load in flight with the other sections.
                      {[this](QString idEmpresa) { return productosDelCatalogo(idEmpresa, this); },
                       &camposBusquedaCatalogo, [](const Producto &p) { return p.idProducto; }},
                      parent),
      _puedeEditar(puedeEditar)
{
    setObjectName(u"productosPage"_s);
    if (_puedeEditar) {
        _importar = crearBoton(u"Importar productos"_s, VarianteBoton::contorno);
        _importar->setObjectName(u"importarProductos"_s);
        _importar->setIcon(icono(Icono::subir));
        connect(_importar, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(abrirImportacionProductos()); });
        agregarAccion(_importar);
        _nuevo = crearBoton(u"Nuevo producto"_s, VarianteBoton::lleno);
        _nuevo->setObjectName(u"nuevoProducto"_s);
        _nuevo->setIcon(icono(Icono::agregar, QColor(colores::sobrePrimario)));
        connect(_nuevo, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(abrirFormularioProducto()); });
        agregarAccion(_nuevo);
    }
    // _actualizarCifras fills these by position: total products, low stock, out of stock, value.
    // The order here and the indexes there must agree.
    _chips = {agregarChip(Icono::caja, QString()), agregarChip(Icono::advertencia, QString()),
              agregarChip(Icono::error, QString()), agregarChip(Icono::pagos, QString())};
    agregarJuntoBusqueda(botonAyuda(textoAyudaBusqueda(), u"Buscar y filtrar"_s));
    auto *pista = crearEtiqueta(u"SKU es el código único del producto. OEM es el fabricante "
                                "original de la pieza."_s);
    pista->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(pista, QColor(colores::gris));
    agregarBajoBusqueda(pista);
    // The panel starts with no products, and gets its options when establecerProductos passes the
    // list on. Its callback is the way a choice in the panel reaches the page.
    _panel = new PanelFiltrosProducto({}, _filtros,
                                      [this](const FiltrosProducto &f) { aplicarFiltros(f); });
    agregarBajoBusqueda(_panel);

    auto *contenidoResumen = new QWidget;
    auto *columnaResumen = new QVBoxLayout(contenidoResumen);
    columnaResumen->setContentsMargins(0, 0, 0, 0);
    columnaResumen->setSpacing(12);
    auto *tituloResumen = crearEtiqueta(u"Resumen del catálogo"_s, contenidoResumen);
    tituloResumen->setFont(fuente(tema::textoGrande, QFont::Bold));
    columnaResumen->addWidget(tituloResumen);
    auto *chipsResumen = new QWidget(contenidoResumen);
    auto *flujo = new FlujoLayout(chipsResumen, 8, 8);
    // redibujar addresses these chips by index: 0 compatibilities, 1 equivalences, 2 kits. The
    // icons are listed in that order.
    for (const Icono cual : {Icono::camion, Icono::etiqueta, Icono::caja}) {
        auto *chip = new InfoChip(cual, QString(), chipsResumen);
        flujo->addWidget(chip);
        _chipsResumen.append(chip);
    }
    columnaResumen->addWidget(chipsResumen);
    _resumen = new SectionCard(contenidoResumen);
    _resumen->setObjectName(u"resumenCatalogo"_s);
    _resumen->hide();
    agregarPie(_resumen);

    _actualizarCifras();
    redibujar();
}

// Returns copies of all the matching products, not just of the page on show. redibujar works with
// positions instead, to avoid that cost on every keystroke.
QList<Producto> ProductosPage::productosFiltrados() const
{
    return _filtros.productosFiltrados(lista());
}

// Takes a new filter into force. The panel is told so that its count follows, and the batch is
// reset before redrawing because paginar reads it: the new result should not start from how far
// the old one had been paged.
void ProductosPage::aplicarFiltros(const FiltrosProducto &filtros)
{
    _filtros = filtros;
    _panel->establecerFiltros(filtros);
    lista().lote().reiniciar();
    redibujar();
}

// Computes the header figures over the whole list, whatever the filter, so they need refreshing
// only when the list changes. The summary card differs: redibujar counts its figures over the
// matches.
void ProductosPage::_actualizarCifras()
{
    // One pass: at 100,000 products each pass over the list is felt on the click.
    qint64 sinStock = 0;
    qint64 bajo = 0;
    double valor = 0.0;
    for (const Producto &p : productos()) {
        const NivelStock nivel = nivelStock(p.stockActual);
        // The comparison adds 1 or 0. Counts of -2, 0 and 40 give two products without stock.
        sinStock += nivel == NivelStock::sinStock;
        bajo += nivel == NivelStock::bajo;
        // Valued at the selling price: 3 units at 100 and 2 at 50 add 400.
        valor += double(p.stockActual) * p.precioVenta;
    }
    _chips.at(0)->establecerTexto(
        formatearCantidad(productos().size(), u"%1 producto"_s, u"%1 productos"_s));
    _chips.at(1)->establecerTexto(u"%1 con stock bajo"_s.arg(formatearEntero(bajo)));
    _chips.at(2)->establecerTexto(u"%1 sin stock"_s.arg(formatearEntero(sinStock)));
    _chips.at(3)->establecerTexto(u"Valor: %1"_s.arg(formatearMoneda(valor)));
}

// Passes straight on to establecerProductos, so a list arriving this way also refreshes the filter
// panel, the figures and the cards.
void ProductosPage::aplicarLista(QList<Producto> productos, QList<QString> textos)
{
    establecerProductos(std::move(productos), std::move(textos));
}

void ProductosPage::establecerProductos(QList<Producto> productos, QList<QString> textos)
{
    // Texts that do not line up (none given) are built here.
    lista().establecer(std::move(productos), std::move(textos));
    // The argument was moved away above, so the panel gets the list back from lista(). The figures
    // and the redraw read it from there too, which is why storing it comes first.
    _panel->establecerProductos(lista().items());
    _actualizarCifras();
    redibujar();
}

// Brings cards, counter and summary in line with the current list and filter. Call it after a
// change to either; it keeps the filter and the batch as they are.
void ProductosPage::redibujar()
{
    // Positions, not copies: a keystroke over 20,000 products copies only the page it shows.
    const QList<qsizetype> filtrados = _recordados.filtrar(_filtros, lista());
    const PaginaVisible<qsizetype> pagina = lista().lote().paginar(filtrados);
    const QList<Producto> &items = productos();
    // The total passed is the number of matches, not the size of the page. The empty text tells
    // two cases apart: a catalogue with no products at all, and a filter or search that matches
    // none.
    mostrarPagina(tarjetas(), itemsDePagina(pagina, items), filtrados.size(),
                  productos().isEmpty() ? u"Todavía no hay productos para mostrar."_s
                                        : u"No hay productos que coincidan con la búsqueda."_s,
                  Icono::categoria);

    const bool conResumen = !cargando() && !filtrados.isEmpty();
    if (conResumen) {
        qsizetype compatibles = 0;
        qsizetype equivalentes = 0;
        qsizetype kits = 0;
        // Counts over every match, not just the page on show. Each position indexes items, so
        // filtrados must come from the same list; replacing the list between the two steps would
        // make positions point at other products or past the end.
        for (const qsizetype i : filtrados) {
            const Producto &p = items.at(i);
            compatibles += !p.compatibilidades.isEmpty();
            equivalentes += !p.equivalencias.isEmpty();
            kits += p.esKit;
        }
        _chipsResumen.at(0)->establecerTexto(
            u"%1 con compatibilidades"_s.arg(QString::number(compatibles)));
        _chipsResumen.at(1)->establecerTexto(u"%1 con equivalencias"_s.arg(equivalentes));
        _chipsResumen.at(2)->establecerTexto(u"%1 marcados como kit"_s.arg(kits));
    }
    // While hidden the chips keep their old figures, which is harmless because they are rewritten
    // before the card is shown again.
    _resumen->setVisible(conResumen);
}

// The cast is unchecked and relies on the cards being those made by crearTarjeta. TarjetaProducto
// declares no Q_OBJECT, so qobject_cast is not an option here.
void ProductosPage::enlazarTarjeta(QWidget *tarjeta, const Producto &producto)
{
    static_cast<TarjetaProducto *>(tarjeta)->enlazar(producto);
}

// Makes the card for one slot of the grid. lugar is the slot, not a position in the product list.
// The card has no parent yet and shows nothing until enlazarTarjeta fills it.
QWidget *ProductosPage::crearTarjeta(int lugar)
{
    // The card is bound again as the list changes: each action reads what it shows now.
    auto *tarjeta = new TarjetaProducto(
        _puedeEditar, [this, lugar] { mostrarInfoProducto(tarjetas().item(lugar)); });
    if (!_puedeEditar)
        return tarjeta;
    QHBoxLayout *acciones = tarjeta->acciones();
    auto *editar = crearBoton(u"Editar"_s, VarianteBoton::contorno, tarjeta);
    editar->setObjectName(u"editar"_s);
    editar->setIcon(tvx::icono(Icono::editar, QColor(colores::primario)));
    // The product is read at the click and passed by value, so the coroutine keeps its own copy:
    // rebinding the card while the dialog is open does not change which product is being edited.
    connect(editar, &QPushButton::clicked, this,
            [this, lugar] { lanzarSinEsperar(abrirFormularioProducto(tarjetas().item(lugar))); });
    acciones->addWidget(editar, 1);
    // Adds a small icon button that starts a task. accion is an ordinary function returning the
    // task, not a coroutine itself, so the running task does not depend on the captures of the
    // lambda.
    const auto botonIcono = [&](const QString &nombre, const QString &ayuda, Icono cual, QRgb color,
                                std::function<QCoro::Task<>()> accion) {
        auto *boton = new QToolButton(tarjeta);
        boton->setObjectName(nombre);
        boton->setToolTip(ayuda);
        boton->setIcon(tvx::icono(cual, QColor(color)));
        boton->setIconSize(QSize(20, 20));
        boton->setAutoRaise(true);
        boton->setCursor(Qt::PointingHandCursor);
        connect(boton, &QToolButton::clicked, this,
                [accion = std::move(accion)] { lanzarSinEsperar(accion()); });
        acciones->addWidget(boton);
    };
    botonIcono(u"configuracionFiscal"_s, u"Configuración fiscal"_s, Icono::recibo,
               colores::textoSecundario,
               [this, lugar] { return abrirConfiguracionFiscal(tarjetas().item(lugar)); });
    botonIcono(u"eliminar"_s, u"Eliminar"_s, Icono::eliminar, colores::acentoRojo,
               [this, lugar] { return eliminarProducto(tarjetas().item(lugar)); });
    return tarjeta;
}

// Shows the full record of a product. Optional values become empty texts, and the purchase price
// is listed only for those who may edit, as on the card.
QDialog *ProductosPage::mostrarInfoProducto(const Producto &producto)
{
    const auto texto = [](const std::optional<QString> &valor) {
        return valor.value_or(QString());
    };
    QList<CampoInfo> filas{
        {u"SKU"_s, texto(producto.sku)},
        {u"Código de barras"_s, texto(producto.codigoBarras)},
        {u"Número de parte OEM"_s, texto(producto.numeroParteOem)},
        {u"Marca"_s, texto(producto.marca)},
        {u"Categoría"_s, texto(producto.categoria)},
        {u"Ubicación"_s, texto(producto.ubicacionCompleta())},
    };
    if (_puedeEditar)
        filas.append({u"Precio de compra"_s, formatearMoneda(producto.precioCompra)});
    filas.append({u"Precio de venta"_s, formatearMoneda(producto.precioVenta)});
    filas.append({u"Stock actual"_s, u"%1 unidades"_s.arg(formatearEntero(producto.stockActual))});
    // A minimum below 1 means none is set, so the value is left empty instead of reading "0
    // unidades".
    filas.append(
        {u"Stock mínimo"_s, producto.stockMinimo >= 1
                                ? u"%1 unidades"_s.arg(formatearEntero(producto.stockMinimo))
                                : QString()});
    filas.append({u"Observaciones"_s, texto(producto.observaciones)});

    OpcionesInfoDetalle opciones;
    if (producto.esKit)
        opciones.subtitulo = u"Kit de productos"_s;
    if (!producto.compatibilidades.isEmpty()) {
        QStringList resumenes;
        for (const CompatibilidadVehiculo &c : producto.compatibilidades)
            resumenes << c.resumen();
        opciones.extra.append(seccionInfo(u"Vehículos compatibles"_s, filaDeChips(resumenes)));
    }
    if (!producto.equivalencias.isEmpty()) {
        QStringList textos;
        for (const EquivalenciaProducto &e : producto.equivalencias)
            textos << e.tipo + u": "_s + e.numeroParte;
        opciones.extra.append(seccionInfo(u"Equivalencias"_s, filaDeChips(textos)));
    }
    // Depends on the component list, not on esKit. A component stores just a product id, so its
    // name is looked up in the loaded list; an id absent from it still gets a line with its
    // quantity, under a placeholder name.
    if (!producto.componentesKit.isEmpty()) {
        auto *lineas = new QWidget;
        auto *columna = new QVBoxLayout(lineas);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(4);
        for (const ComponenteKit &componente : producto.componentesKit) {
            const auto encontrado =
                std::find_if(productos().cbegin(), productos().cend(), [&](const Producto &p) {
                    return p.idProducto == componente.idProducto;
                });
            const QString nombre =
                encontrado != productos().cend() ? encontrado->nombre : u"Producto no encontrado"_s;
            auto *linea =
                crearEtiqueta(nombre + u" × "_s + formatearEntero(componente.cantidad), lineas);
            linea->setObjectName(u"componente"_s);
            columna->addWidget(linea);
        }
        opciones.extra.append(seccionInfo(u"Componentes del kit"_s, lineas));
    }
    return mostrarInfoDetalle(this, filas, Icono::categoria, producto.nombre, std::move(opciones));
}

QCoro::Task<> ProductosPage::eliminarProducto(Producto producto)
{
    return eliminarRegistro(producto, u"Eliminar producto"_s,
                            llamadaServicio<&ProductoService::eliminarProducto>,
                            u"Producto eliminado"_s);
}

// Creates a product when called without one, edits it otherwise. The dialog is a child of the
// page, so closing the page during the wait can take it along; both are held by QPointer for that
// reason.
QCoro::Task<> ProductosPage::abrirFormularioProducto(std::optional<Producto> producto)
{
    QPointer<ProductosPage> self(this);
    const bool edita = producto.has_value();
    QPointer<DialogoEditorProducto> dialogo =
        new DialogoEditorProducto(companyId(), std::move(producto), productos(), this);
    // A new product landed when one with the typed SKU (without one: the typed name) appeared;
    // the page loads every product of the company. An edit sent twice does no harm, but is
    // not told apart from someone else's: the reload runs and a new send asks first.
    std::function<std::function<bool(const Producto &)>()> firma;
    // For an edit firma stays empty, so the guard is given no way to recognise the saved product.
    // For a new one it works in two steps: calling it freezes the typed name and SKU, and the
    // function it returns tests products against them. With SKU A-10 typed, a product with that
    // SKU matches whatever its name.
    if (!edita) {
        firma = [dialogo] {
            const QString nombre = dialogo ? dialogo->nombreTecleado() : QString();
            const std::optional<QString> sku = dialogo ? dialogo->skuTecleado() : std::nullopt;
            return std::function<bool(const Producto &)>([nombre, sku](const Producto &p) {
                return sku ? p.sku == sku : p.nombre == nombre;
            });
        };
        // The same product typed in a new dialog asks first while one may have landed.
        dialogo->guardia()->recordarEn([dialogo]() -> QString {
            return dialogo ? u"producto\n"_s + dialogo->skuTecleado().value_or(QString()) + u'\n' +
                                 dialogo->nombreTecleado()
                           : QString();
        });
    }
    revisarGuardado(dialogo->guardia(), std::move(firma));
    const int resultado = co_await esperarDialogo(dialogo);
    // What the dialog knows is read before it is scheduled for deletion, and the deletion comes
    // before the early return, so a cancelled dialog is released as well.
    const int omitidas = dialogo ? dialogo->filasOmitidas() : 0;
    const bool porRevision = dialogo && dialogo->guardadoPorRevision();
    if (dialogo)
        dialogo->deleteLater();
    if (!self || resultado != QDialog::Accepted)
        co_return;
    // A save confirmed by the guard's check has its own text, which wins over the edited or
    // created wording.
    QString mensaje = porRevision ? GuardiaReenvio::textoGuardada()
                      : edita     ? u"Producto actualizado"_s
                                  : u"Producto creado"_s;
    // Both values go into one arg call, which replaces the markers in a single pass. Two omitted
    // rows on a new product give "Producto creado. Se omitieron 2 fila(s)…".
    if (omitidas > 0)
        mensaje = u"%1. Se omitieron %2 fila(s) incompleta(s) de compatibilidad, equivalencia o "
                  "kit (les faltaban campos obligatorios de esa fila)."_s.arg(
                      mensaje, QString::number(omitidas));
    co_await recargarConMensaje(mensaje);
}

// Loads the fiscal catalogues, asks for the product's settings and saves them. A failed load stops
// before the dialog opens, since its choices come from those catalogues.
QCoro::Task<> ProductosPage::abrirConfiguracionFiscal(Producto producto)
{
    QPointer<ProductosPage> self(this);
    Json catalogos;
    QString error;
    try {
        FacturacionService servicio;
        catalogos = co_await servicio.obtenerCatalogos();
    } catch (...) {
        error = mensajeDeError(std::current_exception());
    }
    // The page may have closed while the catalogues were loading; its members and the message bar
    // must not be touched then.
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        mostrarMensajeAcento(this, error, TipoMensaje::error);
        co_return;
    }
    QPointer<DialogoFiscalProducto> dialogo = new DialogoFiscalProducto(
        producto, leerEntradasCatalogo(catalogos, "claves_unidad"),
        leerEntradasCatalogo(catalogos, "claves_prod_serv_sugeridas"), this);
    const int resultado = co_await esperarDialogo(dialogo);
    // The choices can only be read from a living dialog. They are copied into locals before
    // deleteLater, as the save below waits again.
    if (!dialogo)
        co_return;
    const QString clave = dialogo->claveProdServ();
    const QString unidad = dialogo->claveUnidad();
    const bool exento = dialogo->ivaExento();
    dialogo->deleteLater();
    if (!self || resultado != QDialog::Accepted)
        co_return;
    // co_await is not allowed inside a catch block, so the exception is kept and shown after it.
    // The page check stands between the two because the write was also a wait.
    std::exception_ptr falla;
    try {
        FacturacionService servicio;
        co_await escrituraHecha(
            servicio.actualizarConfigProducto(clave, unidad, producto.idProducto, exento));
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    if (falla) {
        co_await mostrarFallaEscritura(falla);
        co_return;
    }
    co_await recargarConMensaje(u"Configuración fiscal guardada"_s);
}

// Not a coroutine itself: it builds the dialog with the file routines in force at the time of the
// call and returns the task of importarConAsistente.
QCoro::Task<> ProductosPage::abrirImportacionProductos()
{
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    return importarConAsistente(
        new ImportarProductosDialog(companyId(), rutinas.seleccionar, rutinas.guardar, this));
}

} // namespace tvx
