/*
 * Shows a collapsible card whose controls make up a product filter and pass it to a callback, with
 * a pill counting the criteria in force. The controls are created when first needed, take their
 * starting values from the stored filter on the first expansion, and hold the user's choices from
 * then on. Vehicle options cascade: the make decides the models, and make and model decide the
 * years, so refills run in that order. Applying does not touch the stored filter or the pill;
 * those change through establecerFiltros().
 */
#include "pages/productos/panel_filtros_producto.h"

#include "core/utils/json.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

QComboBox *crearCombo(QWidget *padre)
{
    auto *combo = new QComboBox(padre);
    // Long option texts are cut with an ellipsis instead of widening the row.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The minimum width follows these 8 characters and not the longest option, so the combos of a
    // row can share its width.
    combo->setMinimumContentsLength(8);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// Stacks a small label over the field and returns the box holding both. Adding the field to the
// layout moves it into that box, whichever widget it was created under.
QWidget *conEtiquetaFiltro(const QString &texto, QWidget *campo, QWidget *padre)
{
    auto *caja = new QWidget(padre);
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    auto *etiqueta = crearEtiqueta(texto, caja);
    etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
    columna->addWidget(etiqueta);
    columna->addWidget(campo);
    // The label is not tied to the field as its buddy, so a screen reader gets the name from here.
    campo->setAccessibleName(texto);
    return caja;
}

QLineEdit *crearCampoPrecio(QWidget *padre)
{
    auto *campo = new QLineEdit(padre);
    campo->addAction(iconoPesos(), QLineEdit::LeadingPosition);
    // This only suggests a keyboard and blocks no text; leerPrecioFiltro() decides later whether
    // what was typed is a price.
    campo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return campo;
}

// Shows whole pesos: 99.4 gives "99" and 99.5 gives "100". An unset bound gives an empty text,
// which reads back as no bound.
QString textoPrecioInicial(const std::optional<double> &precio)
{
    return precio ? QString::number(std::llround(*precio)) : QString();
}

// Fills a combo with "Todas"/"Todos" first and keeps `actual` chosen; a kept choice that is no
// longer offered stays visible as its own entry, since it is still in force.
void llenar(QComboBox *combo, const QString &todos, const QList<QVariant> &valores,
            const QStringList &textos, const QVariant &actual)
{
    // Clearing, adding the first entry and choosing an index can each emit currentIndexChanged, so
    // callers hold _llenando up around this call.
    combo->clear();
    // The first entry carries no data. Its invalid QVariant is what textoElegido() and
    // _seleccion() read as "no criterion".
    combo->addItem(todos);
    for (qsizetype i = 0; i < valores.size(); ++i)
        combo->addItem(textos.at(i), valores.at(i));
    // With years 2001 and 2002 on offer and 1999 chosen, the search gives -1, so "1999" is added
    // after them and selected at index 3. An invalid choice selects the first entry.
    int indice = actual.isValid() ? combo->findData(actual) : 0;
    if (indice < 0) {
        combo->addItem(actual.toString(), actual);
        indice = combo->count() - 1;
    }
    combo->setCurrentIndex(indice);
}

void llenarTextos(QComboBox *combo, const QString &todos, const QStringList &opciones,
                  const std::optional<QString> &actual)
{
    QList<QVariant> valores;
    valores.reserve(opciones.size());
    for (const QString &opcion : opciones)
        valores.append(opcion);
    llenar(combo, todos, valores, opciones, actual ? QVariant(*actual) : QVariant());
}

// Reads the item's data and not its visible text, so a brand that happens to be called "Todas" is
// still told apart from the first entry.
std::optional<QString> textoElegido(const QComboBox *combo)
{
    const QVariant dato = combo->currentData();
    return dato.isValid() ? std::optional<QString>(dato.toString()) : std::nullopt;
}

} // namespace

PanelFiltrosProducto::PanelFiltrosProducto(QList<Producto> productos, FiltrosProducto filtros,
                                           std::function<void(const FiltrosProducto &)> onAplicar,
                                           QWidget *padre)
    : QWidget(padre), _productos(std::move(productos)), _filtros(std::move(filtros)),
      _onAplicar(std::move(onAplicar))
{
    auto *encabezado = new QWidget;
    auto *fila = new QHBoxLayout(encabezado);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    auto *iconoFiltro = new QLabel(encabezado);
    iconoFiltro->setPixmap(
        pixmapIcono(Icono::filtro, 20, QColor(colores::primario), devicePixelRatioF()));
    fila->addWidget(iconoFiltro);
    auto *titulo = new QLabel(u"Filtros avanzados"_s, encabezado);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    fila->addWidget(titulo);
    _pildora = new QLabel(encabezado);
    _pildora->setObjectName(u"pildoraActivos"_s);
    _pildora->setFont(fuente(tema::textoPequeno, QFont::Bold));
    _pildora->setAlignment(Qt::AlignCenter);
    _pildora->setMinimumWidth(22);
    darAspecto(_pildora, {.fondo = QColor(colores::primario),
                          .texto = QColor(colores::sobrePrimario),
                          .radio = 10,
                          .rellenoV = 1,
                          .rellenoH = 7});
    fila->addWidget(_pildora);
    fila->addStretch(1);

    // The body is built on the first expansion: its combos were half of the catalog page's
    // build on the click that opens it, and most visits never open the filters.
    auto *cuerpo = new QWidget;
    // The body starts as an empty shell, but its layout must exist from the start: _armar() adds
    // the controls through it.
    auto *capaCuerpo = new QVBoxLayout(cuerpo);
    capaCuerpo->setContentsMargins(0, 0, 0, 0);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    _tarjeta = new TarjetaDesplegable(encabezado, cuerpo, this);
    raiz->addWidget(_tarjeta);

    connect(_tarjeta, &TarjetaDesplegable::expandidaCambiada, this,
            &PanelFiltrosProducto::_alExpandir);
    // Passing the member to itself changes no criterion; the call is there to set the pill's
    // number and visibility.
    establecerFiltros(_filtros);
}

// Builds the controls once, with _marca as the mark that they exist. It is const so that const
// callers can set off the building too, and the cast holds only while the panel itself is not a
// const object.
void PanelFiltrosProducto::_armarCuerpo() const
{
    if (_marca)
        return;
    const_cast<PanelFiltrosProducto *>(this)->_armar();
}

// Creates the controls and their connections, but fills only the stock combo. The other options
// and the starting values come from _alExpandir().
void PanelFiltrosProducto::_armar()
{
    // Put together away from the window, then shown at once in its place.
    auto *cuerpo = new QWidget;
    auto *columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    auto *ayuda = crearEtiqueta(u"Elige los criterios que quieras combinar y toca \"Filtrar\". "
                                "Puedes dejar cualquiera vacío: solo se aplican los que sí "
                                "elijas."_s,
                                cuerpo);
    ayuda->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(ayuda, QColor(colores::gris));
    columna->addWidget(ayuda);

    _marca = crearCombo(cuerpo);
    _marca->setObjectName(u"marca"_s);
    _categoria = crearCombo(cuerpo);
    _categoria->setObjectName(u"categoria"_s);
    auto *filaPieza = new QHBoxLayout;
    filaPieza->setSpacing(12);
    filaPieza->addWidget(conEtiquetaFiltro(u"Marca de la pieza"_s, _marca, cuerpo));
    filaPieza->addWidget(conEtiquetaFiltro(u"Categoría"_s, _categoria, cuerpo));
    columna->addLayout(filaPieza);

    _precioMin = crearCampoPrecio(cuerpo);
    _precioMin->setObjectName(u"precioMin"_s);
    _precioMax = crearCampoPrecio(cuerpo);
    _precioMax->setObjectName(u"precioMax"_s);
    _stock = crearCombo(cuerpo);
    _stock->setObjectName(u"stock"_s);
    for (const EstadoStockFiltro estado :
         {EstadoStockFiltro::todos, EstadoStockFiltro::conStock, EstadoStockFiltro::sinStock,
          EstadoStockFiltro::stockBajo})
        _stock->addItem(etiquetaEstadoStock(estado), static_cast<int>(estado));
    auto *filaPrecio = new QHBoxLayout;
    filaPrecio->setSpacing(12);
    filaPrecio->addWidget(conEtiquetaFiltro(u"Precio mínimo"_s, _precioMin, cuerpo));
    filaPrecio->addWidget(conEtiquetaFiltro(u"Precio máximo"_s, _precioMax, cuerpo));
    filaPrecio->addWidget(conEtiquetaFiltro(u"Stock"_s, _stock, cuerpo));
    columna->addLayout(filaPrecio);

    auto *vehiculo = new QLabel(u"Vehículo compatible"_s, cuerpo);
    vehiculo->setFont(fuente(tema::textoPequeno, QFont::Bold));
    columna->addWidget(vehiculo);
    _marcaVehiculo = crearCombo(cuerpo);
    _marcaVehiculo->setObjectName(u"marcaVehiculo"_s);
    _modeloVehiculo = crearCombo(cuerpo);
    _modeloVehiculo->setObjectName(u"modeloVehiculo"_s);
    _anioVehiculo = crearCombo(cuerpo);
    _anioVehiculo->setObjectName(u"anioVehiculo"_s);
    auto *filaVehiculo = new QHBoxLayout;
    filaVehiculo->setSpacing(12);
    filaVehiculo->addWidget(conEtiquetaFiltro(u"Marca"_s, _marcaVehiculo, cuerpo));
    filaVehiculo->addWidget(conEtiquetaFiltro(u"Modelo"_s, _modeloVehiculo, cuerpo));
    filaVehiculo->addWidget(conEtiquetaFiltro(u"Año"_s, _anioVehiculo, cuerpo));
    columna->addLayout(filaVehiculo);

    auto *botones = new QHBoxLayout;
    _limpiar = crearBoton(u"Limpiar filtros"_s, VarianteBoton::texto, cuerpo);
    _limpiar->setObjectName(u"limpiarFiltros"_s);
    _limpiar->setIcon(icono(Icono::limpiar, QColor(colores::primario)));
    _filtrar = crearBoton(u"Filtrar"_s, VarianteBoton::lleno, cuerpo);
    _filtrar->setObjectName(u"filtrar"_s);
    _filtrar->setIcon(icono(Icono::filtro, QColor(colores::sobrePrimario)));
    botones->addWidget(_limpiar);
    botones->addStretch(1);
    botones->addWidget(_filtrar);
    columna->addLayout(botones);

    // Models go before years, because the years are worked out from the model combo. Without the
    // guard, a refill by code would land here and throw away the model and year it means to keep.
    connect(_marcaVehiculo, &QComboBox::currentIndexChanged, this, [this] {
        if (_llenando)
            return;
        // Another make: its models and years start over.
        _llenarModelos(std::nullopt);
        _llenarAnios(QVariant());
    });
    // The make stays as it is and only the year starts over, now limited to the chosen model.
    connect(_modeloVehiculo, &QComboBox::currentIndexChanged, this, [this] {
        if (_llenando)
            return;
        _llenarAnios(QVariant());
    });
    connect(_filtrar, &QPushButton::clicked, this, &PanelFiltrosProducto::_aplicar);
    connect(_limpiar, &QPushButton::clicked, this, &PanelFiltrosProducto::_limpiarTodo);

    _tarjeta->cuerpo()->layout()->addWidget(cuerpo);
    cuerpo->show();
}

// While collapsed, the new products only mark the options as out of date, and the next expansion
// refills them. A run of updates to a closed panel thus costs no refilling.
void PanelFiltrosProducto::establecerProductos(QList<Producto> productos)
{
    _productos = std::move(productos);
    _opcionesVigentes = false;
    if (expandido())
        _llenarOpcionesFijas();
}

// Replaces the stored filter and updates the pill. The controls read this filter only on the first
// expansion; after that they stay as the user left them.
void PanelFiltrosProducto::establecerFiltros(const FiltrosProducto &filtros)
{
    _filtros = filtros;
    const int activos = filtros.cantidadActivos();
    _pildora->setText(QString::number(activos));
    _pildora->setVisible(activos > 0);
}

bool PanelFiltrosProducto::expandido() const
{
    return _tarjeta->expandida();
}

void PanelFiltrosProducto::establecerExpandido(bool expandido)
{
    _tarjeta->establecerExpandida(expandido);
}

void PanelFiltrosProducto::_alExpandir(bool expandido)
{
    if (!expandido)
        return;
    // Has to come first, as the lines below use controls that _armar() creates.
    _armarCuerpo();
    // Kept apart from the existence of the controls, since _armarCuerpo() can build them without
    // giving them any values.
    if (!_inicializado) {
        _inicializado = true;
        _precioMin->setText(textoPrecioInicial(_filtros.precioMin));
        _precioMax->setText(textoPrecioInicial(_filtros.precioMax));
        _stock->setCurrentIndex(_stock->findData(static_cast<int>(_filtros.estadoStock)));
        // The first fill takes its selections from the filter.
        _llenando = true;
        llenarTextos(_marca, u"Todas"_s, opcionesMarca(_productos), _filtros.marca);
        llenarTextos(_categoria, u"Todas"_s, opcionesCategoria(_productos), _filtros.categoria);
        llenarTextos(_marcaVehiculo, u"Todas"_s, opcionesMarcaVehiculo(_productos),
                     _filtros.marcaVehiculo);
        // Uses the filter's make, which is also the one just selected in the make combo, so models
        // and make agree.
        llenarTextos(_modeloVehiculo, u"Todos"_s,
                     opcionesModeloVehiculo(_productos, _filtros.marcaVehiculo),
                     _filtros.modeloVehiculo);
        // Lowered before the years are filled, because _llenarAnios() raises and lowers the flag
        // itself. It also reads make and model from their combos, which is why it comes last.
        _llenando = false;
        _opcionesVigentes = true;
        _llenarAnios(_filtros.anioVehiculo ? QVariant(*_filtros.anioVehiculo) : QVariant());
        return;
    }
    // Products were replaced while the card was closed, so the options are rebuilt around the
    // current choices.
    if (!_opcionesVigentes)
        _llenarOpcionesFijas();
}

// Rebuilds the options from the current products while keeping what the user has chosen, even if
// not yet applied. Each choice is read as an argument, before llenar() clears the combo it comes
// from.
void PanelFiltrosProducto::_llenarOpcionesFijas()
{
    _llenando = true;
    llenarTextos(_marca, u"Todas"_s, opcionesMarca(_productos), textoElegido(_marca));
    llenarTextos(_categoria, u"Todas"_s, opcionesCategoria(_productos), textoElegido(_categoria));
    llenarTextos(_marcaVehiculo, u"Todas"_s, opcionesMarcaVehiculo(_productos),
                 textoElegido(_marcaVehiculo));
    // The flag is a plain bool, not a count: _llenarModelos() would lower it on return, so it is
    // not held across these calls. Models must be ready before years, which depend on them.
    _llenando = false;
    _llenarModelos(textoElegido(_modeloVehiculo));
    _llenarAnios(_anioVehiculo->currentData());
    _opcionesVigentes = true;
}

void PanelFiltrosProducto::_llenarModelos(const std::optional<QString> &elegido)
{
    _llenando = true;
    llenarTextos(_modeloVehiculo, u"Todos"_s,
                 opcionesModeloVehiculo(_productos, textoElegido(_marcaVehiculo)), elegido);
    _llenando = false;
}

void PanelFiltrosProducto::_llenarAnios(const QVariant &elegido)
{
    const QList<qint64> anios = opcionesAnioVehiculo(_productos, textoElegido(_marcaVehiculo),
                                                     textoElegido(_modeloVehiculo));
    QList<QVariant> valores;
    QStringList textos;
    for (const qint64 anio : anios) {
        // Years are stored as qint64, the type used in the filter, so findData() can match a kept
        // year and _seleccion() can read it back with toLongLong().
        valores.append(anio);
        textos.append(QString::number(anio));
    }
    _llenando = true;
    llenar(_anioVehiculo, u"Todos"_s, valores, textos, elegido);
    _llenando = false;
}

// Reads the controls into a fresh filter, so whatever is left at its first entry stays unset. The
// controls must exist by then. An empty or unreadable price simply sets no bound.
FiltrosProducto PanelFiltrosProducto::_seleccion() const
{
    FiltrosProducto filtros;
    filtros.marca = textoElegido(_marca);
    filtros.categoria = textoElegido(_categoria);
    filtros.precioMin = leerPrecioFiltro(_precioMin->text());
    filtros.precioMax = leerPrecioFiltro(_precioMax->text());
    const QVariant estado = _stock->currentData();
    filtros.estadoStock = estado.isValid() ? static_cast<EstadoStockFiltro>(estado.toInt())
                                           : EstadoStockFiltro::todos;
    filtros.marcaVehiculo = textoElegido(_marcaVehiculo);
    filtros.modeloVehiculo = textoElegido(_modeloVehiculo);
    const QVariant anio = _anioVehiculo->currentData();
    if (anio.isValid())
        filtros.anioVehiculo = anio.toLongLong();
    return filtros;
}

void PanelFiltrosProducto::_aplicar()
{
    // Calling an empty std::function would throw, so a panel without a callback does nothing here.
    if (_onAplicar)
        _onAplicar(_seleccion());
}

void PanelFiltrosProducto::_limpiarTodo()
{
    _precioMin->clear();
    _precioMax->clear();
    _stock->setCurrentIndex(0);
    // Resetting the make would otherwise set off its handler and refill models and years, which
    // are refilled once below. The prices and the stock combo have no such handler and need no
    // guard.
    _llenando = true;
    _marca->setCurrentIndex(0);
    _categoria->setCurrentIndex(0);
    _marcaVehiculo->setCurrentIndex(0);
    _llenando = false;
    // Runs after the make is back at "Todas", so the models cover every make again, and the years
    // then cover every make and model.
    _llenarModelos(std::nullopt);
    _llenarAnios(QVariant());
    // Clearing takes effect at once, without pressing "Filtrar": the callback gets a default
    // filter, whose cantidadActivos() is 0.
    if (_onAplicar)
        _onAplicar(FiltrosProducto{});
}

} // namespace tvx
