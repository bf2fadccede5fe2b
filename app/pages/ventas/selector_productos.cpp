#include "pages/ventas/selector_productos.h"

#include "core/utils/formato.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/desplazable_al_contenido.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/iconos.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/tema.h"
#include "pages/ventas/piezas_ventas.h"
#include "pages/ventas/product_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

constexpr int anchoMinimoTarjetaProducto = 220;
constexpr int espacioTarjetas = 16;

QList<ProductCard *> comoTarjetasProducto(const QList<QWidget *> &widgets)
{
    QList<ProductCard *> tarjetas;
    tarjetas.reserve(widgets.size());
    for (QWidget *tarjeta : widgets)
        tarjetas.append(static_cast<ProductCard *>(tarjeta));
    return tarjetas;
}

} // namespace

SelectorProductos::SelectorProductos(QWidget *padre)
    : QWidget(padre),
      _lista(camposBusquedaMostrador, [](const Producto &p) { return p.idProducto; }),
      _debounceador(new Debounceador(this)),
      _tarjetas(
          [this](int lugar) {
              return new ProductCard(
                  _tarjetas.item(lugar), [this](const Producto &p) { emit productoElegido(p); },
                  _rejilla);
          },
          [](QWidget *tarjeta, const Producto &producto) {
              static_cast<ProductCard *>(tarjeta)->establecerProducto(producto);
          })
{
    // The first lot of a catalog arrives with a whole page of cards to build: they come over
    // a few turns, so the counter never holds the window for long.
    _tarjetas.establecerPresupuesto(std::chrono::milliseconds(8));
    _columna = new QVBoxLayout(this);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(12);

    // The title beside the search field, the count beside its help: the cards get the height.
    auto *cabeza = new QHBoxLayout;
    cabeza->setSpacing(16);
    auto *titulo = new QLabel(this);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(u"Productos"_s);
    titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabeza->addWidget(titulo);
    _busqueda = new QLineEdit(this);
    _busqueda->setObjectName(u"buscarProducto"_s);
    _busqueda->setPlaceholderText(u"Buscar producto"_s);
    _busqueda->setAccessibleName(u"Buscar producto"_s);
    _busqueda->setClearButtonEnabled(true);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    connect(_busqueda, &QLineEdit::textEdited, this,
            [this] { _debounceador->ejecutar([this] { buscarAhora(); }); });
    // A scanner types the code and Enter at once: the scan reads the field as it is, without
    // waiting for the debouncer.
    connect(_busqueda, &QLineEdit::returnPressed, this,
            &SelectorProductos::_intentarAgregarPorEscaneo);
    cabeza->addWidget(_busqueda, 1);
    _columna->addLayout(cabeza);
    auto *bajoBusqueda = new QHBoxLayout;
    bajoBusqueda->setSpacing(12);
    // Keeps its height per width: every card shown or hidden lays the page out again.
    _ayuda = crearEtiqueta(QString(), this);
    _ayuda->setObjectName(u"ayudaBusqueda"_s);
    _ayuda->setFont(fuente(tema::textoPequeno));
    colorearTexto(_ayuda, QColor(colores::textoSecundario));
    bajoBusqueda->addWidget(_ayuda, 1);
    _visibles = new QLabel(this);
    _visibles->setObjectName(u"visibles"_s);
    _visibles->setFont(fuente(tema::textoPequeno));
    colorearTexto(_visibles, QColor(colores::textoSecundario));
    bajoBusqueda->addWidget(_visibles, 0, Qt::AlignTop);
    _columna->addLayout(bajoBusqueda);
    _avance = new QLabel(this);
    _avance->setObjectName(u"avanceCatalogo"_s);
    _avance->setTextFormat(Qt::PlainText);
    _avance->setFont(fuente(tema::textoPequeno));
    colorearTexto(_avance, QColor(colores::textoSecundario));
    _avance->hide();
    _columna->addWidget(_avance);

    _rejilla = new QWidget;
    new CuadriculaLayout(anchoMinimoTarjetaProducto, espacioTarjetas, _rejilla);
    _zonaTarjetas = new DesplazableAlContenido(_rejilla, this);
    _zonaTarjetas->setObjectName(u"zonaTarjetas"_s);
    _columna->addWidget(_zonaTarjetas);

    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false,
        [this] {
            _lista.retroceder();
            _redibujar();
            _zonaTarjetas->verticalScrollBar()->setValue(0);
            emit paginaCambiada();
        },
        [this] {
            _lista.avanzar();
            _redibujar();
            _zonaTarjetas->verticalScrollBar()->setValue(0);
            emit paginaCambiada();
        },
        this);
    // The column's spacing already sets it apart from the cards.
    _paginacion->layout()->setContentsMargins(0, 0, 0, 0);
    marcarSinTapar(_paginacion); // the counter's messages float above it
    _columna->addWidget(_paginacion);
    _redibujar(true);
}

SelectorProductos::~SelectorProductos()
{
    _debounceador->dispose();
}

void SelectorProductos::establecerAmplio(bool amplio)
{
    // The cards scroll in their own box: beside the cart it takes the height the selector is
    // given, never less than a row; under a narrow page the cart comes below, so the box is about
    // a row, and the cart's total and its button stay near the search field.
    _amplio = amplio;
    _zonaTarjetas->setMaximumHeight(amplio ? QWIDGETSIZE_MAX : altoZonaAngosta);
    _zonaTarjetas->setMinimumHeight(amplio ? altoFilaTarjetas() : 0);
    _columna->setStretchFactor(_zonaTarjetas, amplio ? 1 : 0);
    _ayuda->setText(amplio ? u"Nombre, SKU (código único del producto) o escanea el código de "
                             u"barras"_s
                           : u"Nombre, SKU o escanea el código de barras"_s);
}

void SelectorProductos::establecerProductos(QList<Producto> productos, bool recalcularTextos)
{
    _lista.establecer(std::move(productos), recalcularTextos);
    ++_version;
    _redibujar();
}

void SelectorProductos::establecerProductos(QList<Producto> productos, QList<QString> textos)
{
    _lista.establecer(std::move(productos), std::move(textos));
    ++_version;
    _redibujar();
}

void SelectorProductos::agregarProductos(QList<Producto> productos, QList<QString> textos)
{
    _lista.agregar(std::move(productos), std::move(textos));
    ++_version;
    _redibujar();
}

void SelectorProductos::establecerPrefijo(QList<Producto> productos, QList<QString> textos,
                                          qsizetype cantidad)
{
    _lista.establecerPrefijo(std::move(productos), std::move(textos), cantidad);
    ++_version;
    _redibujar();
}

void SelectorProductos::establecerAvance(const std::optional<QString> &texto)
{
    _avance->setText(texto.value_or(QString()));
    _avance->setVisible(texto.has_value());
}

QList<Producto> SelectorProductos::productosFiltrados() const
{
    ListaBuscable<Producto> consulta = _lista;
    consulta.establecerConsulta(_busqueda->text());
    return consulta.filtrados();
}

void SelectorProductos::buscarAhora()
{
    _lista.establecerConsulta(_busqueda->text());
    _redibujar();
}

void SelectorProductos::_intentarAgregarPorEscaneo()
{
    const QString codigo = _busqueda->text().trimmed().toLower();
    if (codigo.isEmpty())
        return;
    const Producto *encontrado = nullptr;
    int coincidencias = 0;
    for (qsizetype i = 0; i < _lista.size(); ++i) {
        const Producto &producto = _lista.item(i);
        const bool porCodigo = producto.codigoBarras && producto.codigoBarras->toLower() == codigo;
        const bool porSku = producto.sku && producto.sku->toLower() == codigo;
        if (porCodigo || porSku) {
            encontrado = &producto;
            if (++coincidencias > 1)
                break;
        }
    }
    // None or several: the text stays and filters like any search.
    if (coincidencias != 1)
        return;
    const Producto producto = *encontrado;
    emit productoElegido(producto);
    _busqueda->clear();
    _redibujar();
}

void SelectorProductos::_redibujar(bool forzar)
{
    const QString consulta = _busqueda->text();
    // The field may have changed without the debouncer (cleared after a scan, set by code).
    if (consulta != _lista.consulta()) {
        const int pagina = _lista.lote().pagina();
        _lista.establecerConsulta(consulta);
        for (int i = 0; i < pagina; ++i)
            _lista.avanzar();
    }
    if (!forzar && _firma == Firma{consulta, _lista.lote().pagina(), _version})
        return;

    const QList<qsizetype> indices = _lista.indicesFiltrados();
    const PaginaVisible<qsizetype> pagina = _lista.lote().paginar(indices);
    _firma = Firma{consulta, _lista.lote().pagina(), _version};

    _visibles->setText(u"%1 visibles"_s.arg(formatearEntero(indices.size())));
    // One card per place on the page, reused: a keystroke changes texts, not widgets.
    QList<Producto> enPagina;
    enPagina.reserve(pagina.items.size());
    for (const qsizetype i : pagina.items)
        enPagina.append(_lista.item(i));
    _tarjetas.enlazar(_rejilla->layout(), enPagina);
    _zonaTarjetas->setVisible(!indices.isEmpty());

    const QString vacio = _lista.size() == 0 ? u"Carga productos para comenzar."_s
                                             : u"No hay productos que coincidan con la búsqueda."_s;
    if (indices.isEmpty()) {
        if (!_sinProductos || _sinProductos->mensaje() != vacio) {
            if (_sinProductos) {
                _sinProductos->hide();
                _sinProductos->deleteLater();
            }
            _sinProductos = new EmptyStateCard(vacio, Icono::bandejaVacia);
            _columna->insertWidget(_columna->indexOf(_zonaTarjetas) + 1, _sinProductos);
        }
        _sinProductos->show();
    } else if (_sinProductos) {
        _sinProductos->hide();
    }
    _paginacion->actualizar(pagina, indices.size());
    if (_amplio)
        _zonaTarjetas->setMinimumHeight(altoFilaTarjetas());
}

int SelectorProductos::altoFilaTarjetas() const
{
    // The tallest card of the first row as wide as the grid lays it.
    const int anchoZona = _zonaTarjetas->viewport()->width();
    const QList<ProductCard *> enUso = tarjetasHechas();
    const int columnas = ResponsiveCardGrid::columnasPara(anchoZona, anchoMinimoTarjetaProducto);
    const int ancho = int(ResponsiveCardGrid::anchoTarjetaPara(
        anchoZona, anchoMinimoTarjetaProducto, espacioTarjetas));
    int alto = 0;
    for (qsizetype i = 0; i < enUso.size() && i < columnas; ++i)
        alto = std::max(alto, anchoZona > 0 ? enUso.at(i)->heightForWidth(ancho)
                                            : enUso.at(i)->sizeHint().height());
    return alto;
}

QList<ProductCard *> SelectorProductos::tarjetas() const
{
    return comoTarjetasProducto(_tarjetas.enUso());
}

QList<ProductCard *> SelectorProductos::tarjetasHechas() const
{
    return comoTarjetasProducto(_tarjetas.hechas());
}

} // namespace tvx
