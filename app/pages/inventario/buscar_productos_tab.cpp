/*
 * Shows the catalog as pages of cards that narrow as the user types or changes a filter. cargar()
 * fetches the products and has their search texts built in the background, then hands both to
 * establecerProductos(), which fills _lista and the options of the filter panel. A change of text,
 * filter or data ends in pintar(), which asks for the positions that pass, takes one page of them
 * and binds those products to reused cards. _lista holds the products and the query, _filtros the
 * panel's choices: change them first and paint afterwards, because pintar() only reads them.
 */
#include "pages/inventario/buscar_productos_tab.h"

#include "core/offline/carga_catalogo.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/textos_busqueda.h"
#include "core/widgets/ayuda_pagina.h"
#include "core/widgets/caja_pintada.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/etiqueta_ajustada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/tema.h"
#include "pages/productos/panel_filtros_producto.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

QLabel *pildora(const QString &texto, QRgb color, QWidget *padre)
{
    auto *p = crearPildora(texto, padre);
    colorearEtiqueta(p, QColor(color));
    return p;
}

// A product of the search: name, price and stock at the top, its chips, location, fitments and
// equivalences. Made once for a place on the page and filled for each product it shows.
class TarjetaBusqueda : public QFrame
{
public:
    // info takes no product because the card outlives the one it shows: enlazar() changes the
    // contents while the button keeps this same callback.
    TarjetaBusqueda(std::function<void()> info, QWidget *padre = nullptr) : QFrame(padre)
    {
        setObjectName(u"tarjetaBusqueda"_s);
        auto *columna = new QVBoxLayout(this);
        columna->setContentsMargins(16, 12, 16, 12);
        columna->setSpacing(8);

        auto *arriba = new QHBoxLayout;
        arriba->setSpacing(8);
        _nombre = crearEtiqueta(QString(), this);
        _nombre->setObjectName(u"nombre"_s);
        _nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
        arriba->addWidget(_nombre, 1);
        arriba->addWidget(botonInfo(std::move(info), u"Ver información completa"_s, this), 0,
                          Qt::AlignTop);
        auto *precioStock = new QVBoxLayout;
        precioStock->setSpacing(2);
        // One line each, and the same prices and stock come back card after card.
        _precio = new EtiquetaRepetida(this);
        _precio->setObjectName(u"precio"_s);
        // Fixed as plain text, so that QLabel does not inspect each new price for markup.
        _precio->setTextFormat(Qt::PlainText);
        _precio->setFont(fuente(tema::textoNormal, QFont::Bold));
        _precio->setAlignment(Qt::AlignRight);
        precioStock->addWidget(_precio);
        auto *lineaStock = new QHBoxLayout;
        lineaStock->addStretch(1);
        _iconoStock = new QLabel(this);
        lineaStock->addWidget(_iconoStock);
        _stock = new EtiquetaRepetida(this);
        _stock->setObjectName(u"stock"_s);
        _stock->setTextFormat(Qt::PlainText);
        lineaStock->addWidget(_stock);
        precioStock->addLayout(lineaStock);
        arriba->addLayout(precioStock);
        columna->addLayout(arriba);

        _chips = new QWidget(this);
        auto *flujo = new FlujoLayout(_chips, 6, 6);
        // The order is a contract with the chips array in enlazar(), which is matched by index:
        // brand, SKU, OEM number, category. Adding or moving an icon here needs the same change
        // there, or a text lands beside another's icon and the loop can run past the array.
        for (Icono cual : {Icono::camion, Icono::etiqueta, Icono::etiquetaPrecio, Icono::categoria}) {
            auto *chip = new InfoChip(cual, QString(), _chips);
            flujo->addWidget(chip);
            _textosChips.append(chip);
        }
        columna->addWidget(_chips);
        _ubicacion = PestanaInventario::lineaUbicacion(QString());
        // Found by object name inside the line that lineaUbicacion() builds. If that name changes,
        // this pointer is null and enlazar() fails at the first product that has a location.
        _textoUbicacion = _ubicacion->findChild<QLabel *>(u"ubicacion"_s);
        columna->addWidget(_ubicacion);
        _divisor = PestanaInventario::divisor(this);
        columna->addWidget(_divisor);
        _compatibilidades = new QWidget(this);
        // The layout installs itself on the widget and no member keeps it: llenarPildoras() gets
        // it back through fila->layout().
        new FlujoLayout(_compatibilidades, 6, 6);
        columna->addWidget(_compatibilidades);
        _equivalencias = new QWidget(this);
        new FlujoLayout(_equivalencias, 6, 6);
        columna->addWidget(_equivalencias);
    }

    void paintEvent(QPaintEvent *evento) override
    {
        // The card's rounded background, drawn here rather than by the style rules
        // (caja_pintada.h).
        QPainter pintor(this);
        // QFrame's own paintEvent() is not called, so this box is all that is painted behind the
        // children.
        pintarCaja(pintor, evento->region(), rect(), estiloTarjeta());
    }

    // Refills the card for another product. Each optional part is set visible or hidden on each
    // call, because the card may come from a product that had it: setting only the parts present
    // would leave the former product's chips or location on show.
    void enlazar(const Producto &p)
    {
        _nombre->setText(p.nombre);
        _precio->setText(formatearMoneda(p.precioVenta));
        const QRgb color = BuscarProductosTab::colorStock(p.stockActual);
        _stock->setText(p.stockActual <= 0 ? u"Sin stock"_s
                                           : u"%1 en stock"_s.arg(formatearEntero(p.stockActual)));
        // Through the palette: a style sheet of its own was parsed and matched again whenever a
        // keystroke bound the card to a product of another level (0.6 ms a keystroke).
        if (color != _colorStock) {
            // The icon can share the colour's test because colorStock() gives the error colour
            // exactly when the stock is 0 or less, the same condition that picks the icon here.
            // Going from 8 to 9 in stock keeps the colour and skips both calls; falling to 0
            // changes colour and icon together.
            _iconoStock->setPixmap(pixmapIcono(p.stockActual <= 0 ? Icono::error : Icono::caja, 14,
                                               QColor(color), devicePixelRatioF()));
            colorearTexto(_stock, QColor(color));
            _colorStock = color;
        }

        // One entry for each chip made in the constructor, in the same order. An entry without a
        // value hides its chip, and the whole row goes when none has one, so that no empty gap
        // stays in the column.
        const std::optional<QString> chips[] = {
            p.marca,
            p.sku ? std::optional(u"SKU: %1"_s.arg(*p.sku)) : std::nullopt,
            p.numeroParteOem ? std::optional(u"OEM: %1"_s.arg(*p.numeroParteOem)) : std::nullopt,
            p.categoria,
        };
        bool algunChip = false;
        for (int i = 0; i < _textosChips.size(); ++i) {
            _textosChips.at(i)->setVisible(chips[i].has_value());
            if (chips[i])
                _textosChips.at(i)->establecerTexto(*chips[i]);
            algunChip = algunChip || chips[i].has_value();
        }
        _chips->setVisible(algunChip);

        const auto ubicacion = p.ubicacionCompleta();
        _ubicacion->setVisible(ubicacion.has_value());
        if (ubicacion)
            _textoUbicacion->setText(*ubicacion);

        QStringList compatibilidades;
        for (const CompatibilidadVehiculo &c : p.compatibilidades)
            compatibilidades.append(c.resumen());
        _divisor->setVisible(!compatibilidades.isEmpty());
        llenarPildoras(_compatibilidades, compatibilidades, colores::lavanda);
        QStringList equivalencias;
        for (const EquivalenciaProducto &e : p.equivalencias)
            equivalencias.append(e.tipo + u": "_s + e.numeroParte);
        llenarPildoras(_equivalencias, equivalencias, colores::celesteClaro);
    }

private:
    // Pills already made keep their colour; only their text changes.
    static void llenarPildoras(QWidget *fila, const QStringList &textos, QRgb color)
    {
        // Pills are added but not removed. With 2 pills and 3 texts, the first loop starts at 2
        // and makes one more; a later product with 1 text shows the first and hides the other two,
        // ready for the next product that needs them.
        QLayout *flujo = fila->layout();
        for (qsizetype i = flujo->count(); i < textos.size(); ++i)
            flujo->addWidget(pildora(QString(), color, fila));
        for (int i = 0; i < flujo->count(); ++i) {
            // The cast holds because this function is what fills these layouts, and it adds only
            // labels made by pildora().
            auto *etiqueta = static_cast<QLabel *>(flujo->itemAt(i)->widget());
            etiqueta->setVisible(i < textos.size());
            if (i < textos.size())
                etiqueta->setText(textos.at(i));
        }
        fila->setVisible(!textos.isEmpty());
    }

    QLabel *_nombre;
    QLabel *_precio;
    QLabel *_iconoStock;
    QLabel *_stock;
    // The colour last applied to the icon and the stock text. It starts at 0 so that the first
    // enlazar() sets both, which requires that no stock colour be 0.
    QRgb _colorStock = 0;
    QWidget *_chips;
    QList<InfoChip *> _textosChips;
    QWidget *_ubicacion;
    QLabel *_textoUbicacion;
    QFrame *_divisor;
    QWidget *_compatibilidades;
    QWidget *_equivalencias;
};

} // namespace

QString BuscarProductosTab::textoAyuda()
{
    return u"Aquí ves y buscas todos los productos de tu catálogo, con su stock actual, precio y "
           "ubicación, exactamente los mismos productos que registras en Catálogo, tengan o no "
           "stock disponible.\n\n"
           "Escribe cualquier parte del producto, como nombre, SKU, código de barras, número de "
           "parte OEM, marca, categoría, ubicación en el almacén, o el vehículo al que le queda, y "
           "la lista se filtra sola, letra por letra, sin importar mayúsculas, minúsculas o el "
           "orden de las palabras.\n\n"
           "Usa el panel Filtros avanzados para acotar por precio, categoría, si tiene o no stock, "
           "o por marca, modelo y año de vehículo compatible."_s;
}

// The tests run from the lowest level up, so zero and negative stock are taken by the first one
// and the second sees only positive amounts. limiteStockBajo itself still counts as low.
QRgb BuscarProductosTab::colorStock(qint64 stock)
{
    if (stock <= 0)
        return colores::error;
    if (stock <= limiteStockBajo)
        return colores::aviso;
    return colores::exito;
}

BuscarProductosTab::BuscarProductosTab(QString companyId, QWidget *padre)
    : PestanaInventario(padre), _companyId(std::move(companyId)),
      _lista(&camposBusquedaCatalogo, [](const Producto &p) { return p.idProducto; }),
      _enlazadas([this](int lugar) { return _crearTarjeta(lugar); },
                 [](QWidget *tarjeta, const Producto &p) {
                     // The cast relies on _crearTarjeta(), the maker given just above, returning a
                     // TarjetaBusqueda for each place.
                     static_cast<TarjetaBusqueda *>(tarjeta)->enlazar(p);
                 }),
      _debounce(new Debounceador(this))
{
    // A product's card is costly (chips, location, stock pill): a page of them is built over a
    // few turns, so that opening the section never holds the window for long.
    _enlazadas.establecerPresupuesto(std::chrono::milliseconds(8));
    setObjectName(u"buscarProductosTab"_s);
    auto *cabecera = new QWidget;
    auto *columna = new QVBoxLayout(cabecera);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);
    auto *fila = new QHBoxLayout;
    _busqueda = new QLineEdit;
    _busqueda->setObjectName(u"busqueda"_s);
    _busqueda->setPlaceholderText(u"Nombre, SKU, código de barras, No. parte OEM, marca, "
                                  "categoría, ubicación o vehículo..."_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _busqueda->setClearButtonEnabled(true);
    // Typing does not search at once: buscarAhora() reads the field when the pause ends, so a
    // burst of keys costs one search over the latest text.
    connect(_busqueda, &QLineEdit::textChanged, this,
            [this] { _debounce->ejecutar([this] { buscarAhora(); }); });
    fila->addWidget(_busqueda, 1);
    fila->addWidget(botonAyuda(textoAyuda(), u"Buscar productos"_s));
    columna->addLayout(fila);
    agregarArriba(cabecera);
    // Open, the filters are taller than a short window leaves the tab: they scroll with the
    // cards, at their own height, as on the catalog's page.
    _panel = new PanelFiltrosProducto({}, _filtros,
                                      [this](const FiltrosProducto &f) { aplicarFiltros(f); });
    // Made without products: its options arrive through establecerProductos() once a load
    // succeeds.
    agregarArriba(_panel, true);

    _progreso = new QProgressBar;
    _progreso->setObjectName(u"progreso"_s);
    // An empty range makes QProgressBar show a busy indicator, since the load reports no
    // percentage.
    _progreso->setRange(0, 0);
    _progreso->setTextVisible(false);
    _progreso->setFixedHeight(3);
    agregarArriba(_progreso);

    // This tab's failure is amber with its own "Reintentar"; the shared red line stays unused.
    _filaError = new QWidget;
    auto *filaError = new QHBoxLayout(_filaError);
    filaError->setContentsMargins(0, 0, 0, 0);
    _textoError = crearEtiqueta(QString());
    _textoError->setObjectName(u"errorBusqueda"_s);
    colorearEtiqueta(_textoError, QColor(colores::aviso));
    filaError->addWidget(_textoError, 1);
    _reintentar = crearBoton(u"Reintentar"_s, VarianteBoton::texto);
    _reintentar->setObjectName(u"reintentar"_s);
    connect(_reintentar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(cargar()); });
    filaError->addWidget(_reintentar);
    agregarArriba(_filaError, true);

    _conteo = crearEtiqueta(QString());
    _conteo->setObjectName(u"conteo"_s);
    colorearEtiqueta(_conteo, QColor(colores::textoSecundario));
    agregarArriba(_conteo, true);

    establecerIconoVacio(Icono::buscar);
    // Last in the constructor because cargar() paints before its first wait, and pintar() uses the
    // progress bar, the error row and the count made above.
    lanzarSinEsperar(cargar());
}

// A later call takes over from one still waiting: each keeps its own numero, and an older load
// leaves after its wait without touching the list or the error. The tab can also be destroyed
// during a wait, so self has to be tested before a member is used again.
QCoro::Task<> BuscarProductosTab::cargar()
{
    QPointer<BuscarProductosTab> self(this);
    const int numero = _guardia.iniciar();
    _error.reset();
    // Painted before the first wait, to take away the former error and show the progress. _lista
    // is not emptied, so products from an earlier load stay on the page meanwhile.
    pintar();
    std::optional<QList<Producto>> productos;
    // Taken now: the page may be gone when the list arrives.
    const auto campos = _lista.campos();
    QList<QString> textos;
    std::exception_ptr falla;
    try {
        auto carga = productosDelCatalogo(_companyId, this);
        productos = co_await std::move(carga);
        // A tab gone, or a newer load, wants no texts of its own.
        if (!self || !_guardia.vigente(numero))
            co_return;
        auto lectura = textosBusquedaEnSegundoPlano<Producto>(*productos, campos);
        textos = co_await std::move(lectura);
    } catch (...) {
        falla = std::current_exception();
    }
    // The load is closed before either painting below, so that pintar() no longer finds it in
    // progress.
    if (!self || !_guardia.terminar(numero))
        co_return;
    // The products decide, not falla. If the list arrived and only the building of its texts
    // threw, the products are still shown: textos is then empty and _lista builds them itself.
    if (productos) {
        establecerProductos(std::move(*productos), std::move(textos));
        co_return;
    }
    _error = errorDeCarga(falla);
    pintar();
}

void BuscarProductosTab::establecerProductos(QList<Producto> productos, QList<QString> textos)
{
    // Texts that do not line up (none given) are built here.
    _lista.establecer(std::move(productos), std::move(textos));
    // The panel is filled from _lista, not from the argument, whose contents were moved away by
    // the line above.
    _panel->establecerProductos(_lista.items());
    pintar();
}

void BuscarProductosTab::buscarAhora()
{
    // Drops a pause still pending, so that a direct call is not followed by a second search for
    // the same text.
    _debounce->dispose();
    _lista.establecerConsulta(_busqueda->text());
    // The old page position belonged to another set of matches, so paging starts over before the
    // new ones are painted.
    lote().reiniciar();
    pintar();
}

// Copies each product that passes. pintar() avoids that cost by working with positions.
QList<Producto> BuscarProductosTab::productosFiltrados() const
{
    return _filtros.productosFiltrados(_lista);
}

void BuscarProductosTab::aplicarFiltros(const FiltrosProducto &filtros)
{
    _filtros = filtros;
    // The filter can come from the panel's callback or from another caller, so it is handed back
    // to keep the panel's fields equal to _filtros. This depends on establecerFiltros() not
    // calling back, which would loop.
    _panel->establecerFiltros(filtros);
    lote().reiniciar();
    pintar();
}

void BuscarProductosTab::pintar()
{
    _progreso->setVisible(cargando());
    _filaError->setVisible(_error.has_value());
    _textoError->setText(_error.value_or(QString()));
    // Positions only: the products of the current page are the only ones copied.
    const QList<qsizetype> filtrados = _recordados.filtrar(_filtros, _lista);
    _conteo->setVisible(!filtrados.isEmpty());
    _conteo->setText(u"%1 de %2 producto(s)"_s.arg(formatearEntero(filtrados.size()),
                                                   formatearEntero(productos().size())));
    QString vacio;
    // Loading is tested first because the catalog is also empty during the first load, and "no
    // products yet" would be wrong then. The last text is left for a catalog that has products of
    // which none passes.
    if (cargando())
        vacio = u"Cargando productos..."_s;
    else if (productos().isEmpty())
        vacio = u"Todavía no hay productos en tu catálogo."_s;
    else
        vacio = u"Ningún producto coincide con la búsqueda o los filtros."_s;
    // The cards get one page of products, while the total passed is that of the matches: with 120
    // matches the count stays 120, however few cards are bound.
    pintarPagina(std::nullopt, _enlazadas, itemsDePagina(lote().paginar(filtrados), productos()),
                 filtrados.size(), vacio);
}

QWidget *BuscarProductosTab::_crearTarjeta(int lugar)
{
    // The card is bound again as the list changes: "info" reads what it shows now.
    return new TarjetaBusqueda([this, lugar] { mostrarInfo(_enlazadas.item(lugar)); });
}

QDialog *BuscarProductosTab::mostrarInfo(const Producto &p)
{
    // A missing value becomes an empty text, and a minimum stock below 1 is passed empty as well,
    // so a product without a minimum does not read as "0 unidades".
    const auto texto = [](const std::optional<QString> &valor) { return valor.value_or(QString()); };
    const QList<CampoInfo> filas{
        {u"SKU"_s, texto(p.sku)},
        {u"Código de barras"_s, texto(p.codigoBarras)},
        {u"Número de parte OEM"_s, texto(p.numeroParteOem)},
        {u"Marca"_s, texto(p.marca)},
        {u"Categoría"_s, texto(p.categoria)},
        {u"Ubicación"_s, texto(p.ubicacionCompleta())},
        {u"Precio de venta"_s, formatearMoneda(p.precioVenta)},
        {u"Stock actual"_s, u"%1 unidades"_s.arg(formatearEntero(p.stockActual))},
        {u"Stock mínimo"_s,
         p.stockMinimo >= 1 ? u"%1 unidades"_s.arg(formatearEntero(p.stockMinimo)) : QString()},
        {u"Observaciones"_s, texto(p.observaciones)},
    };
    OpcionesInfoDetalle opciones;
    if (!p.componentesKit.isEmpty()) {
        auto *lineas = new QWidget;
        auto *columna = new QVBoxLayout(lineas);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(4);
        for (const ComponenteKit &componente : p.componentesKit) {
            // Kit components carry only an id and a quantity here, so the name is looked up in the
            // loaded catalog, ignoring the search and the filters. Both iterators are valid
            // together because productos() returns a reference to one list, not a copy.
            const auto encontrado =
                std::find_if(productos().cbegin(), productos().cend(), [&](const Producto &otro) {
                    return otro.idProducto == componente.idProducto;
                });
            // A component absent from the catalog keeps its line and quantity, as in "Producto no
            // encontrado × 2", so the kit does not look smaller than it is.
            const QString nombre =
                encontrado != productos().cend() ? encontrado->nombre : u"Producto no encontrado"_s;
            auto *linea =
                crearEtiqueta(nombre + u" × "_s + QString::number(componente.cantidad), lineas);
            linea->setObjectName(u"componente"_s);
            columna->addWidget(linea);
        }
        opciones.extra.append(seccionInfo(u"Componentes del kit"_s, lineas));
    }
    return mostrarInfoDetalle(this, filas, Icono::categoria, p.nombre, std::move(opciones));
}

} // namespace tvx
