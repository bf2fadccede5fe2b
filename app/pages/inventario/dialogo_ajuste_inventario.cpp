/*
 * Records a stock count for one product: the user finds it, types the amount counted and a reason,
 * and saves. The dialog has two states, decided by _elegido alone: without it the search is shown,
 * with it the product's card and the form. _pintar() derives the visible parts from that, so a
 * method that changes _elegido or the catalog calls it afterwards. cargarProductos() fills the
 * catalog at the start; releerCatalogo() and lecturaDelAjuste() serve a save whose outcome is in
 * doubt, by reading the stock again and comparing it with the count.
 */
#include "pages/inventario/dialogo_ajuste_inventario.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/offline/carga_catalogo.h"
#include "core/services/inventario_service.h"
#include "core/utils/busqueda.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/inventario/pestana_inventario.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// The fields a keystroke is matched against. An absent one becomes an empty text, which adds
// nothing to find.
QStringList camposAjuste(const Producto &p)
{
    return {p.nombre,
            p.sku.value_or(QString()),
            p.codigoBarras.value_or(QString()),
            p.numeroParteOem.value_or(QString()),
            p.marca.value_or(QString()),
            p.categoria.value_or(QString())};
}

// Reads a count as a whole number of 0 or more: " 12 " gives 12 and "0" is accepted, while an
// empty text, "12.5", "-3" or a number too large for 64 bits gives nothing.
std::optional<qint64> conteoValido(const QString &texto)
{
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    if (!ok || valor < 0)
        return std::nullopt;
    return valor;
}

} // namespace

DialogoAjusteInventario::DialogoAjusteInventario(QString companyId, InventarioService *inventario,
                                                 QWidget *padre)
    : DialogoGuardado(u"Registrar ajuste de inventario"_s, u"Guardar"_s, 420, padre),
      _companyId(std::move(companyId)), _inventario(inventario)
{
    setObjectName(u"dialogoAjusteInventario"_s);

    _zonaBusqueda = new QWidget;
    auto *columnaBusqueda = new QVBoxLayout(_zonaBusqueda);
    columnaBusqueda->setContentsMargins(0, 0, 0, 0);
    columnaBusqueda->setSpacing(6);
    _busqueda = new CampoTexto({.etiqueta = u"Buscar producto"_s, .iconoInicial = Icono::buscar});
    _busqueda->setObjectName(u"busquedaProducto"_s);
    // Every keystroke, no pause: the texts are ready and at most 8 rows are drawn.
    connect(_busqueda->lineEdit(), &QLineEdit::textChanged, this, [this] { _pintar(); });
    _busqueda->lineEdit()->setPlaceholderText(u"Nombre, SKU o número de parte"_s);
    columnaBusqueda->addWidget(_busqueda);
    _nota = crearEtiqueta(QString());
    _nota->setObjectName(u"notaBusqueda"_s);
    _nota->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(_nota, QColor(colores::gris));
    columnaBusqueda->addWidget(_nota);
    _lista = new QListWidget;
    _lista->setObjectName(u"resultados"_s);
    _lista->setMaximumHeight(220);
    // Each row is the same two lines of text, so the list can measure one and reuse its height.
    _lista->setUniformItemSizes(true);
    connect(_lista, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Rows carry no product: _pintar() fills them from resultados() in order, so running the
        // same search again maps the row back to its product. The row is read before
        // elegirProducto(), which repaints and thereby deletes the item.
        const QList<Producto> actuales = resultados();
        const int fila = _lista->row(item);
        if (fila >= 0 && fila < actuales.size())
            elegirProducto(actuales.at(fila));
    });
    columnaBusqueda->addWidget(_lista);
    contenido()->addWidget(_zonaBusqueda);

    _tarjetaElegido = new QFrame;
    _tarjetaElegido->setObjectName(u"productoElegido"_s);
    marcarComoTarjeta(_tarjetaElegido);
    auto *filaElegido = new QHBoxLayout(_tarjetaElegido);
    filaElegido->setContentsMargins(14, 10, 6, 10);
    auto *textosElegido = new QVBoxLayout;
    textosElegido->setSpacing(2);
    _nombreElegido = crearEtiqueta(QString());
    _nombreElegido->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    textosElegido->addWidget(_nombreElegido);
    _stockElegido = crearEtiqueta(QString());
    _stockElegido->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(_stockElegido, QColor(colores::textoSecundario));
    textosElegido->addWidget(_stockElegido);
    filaElegido->addLayout(textosElegido, 1);
    _cambiar = new QToolButton;
    _cambiar->setObjectName(u"cambiarProducto"_s);
    _cambiar->setToolTip(u"Cambiar producto"_s);
    _cambiar->setIcon(icono(Icono::cerrar));
    _cambiar->setAutoRaise(true);
    connect(_cambiar, &QToolButton::clicked, this, &DialogoAjusteInventario::cambiarProducto);
    filaElegido->addWidget(_cambiar, 0, Qt::AlignTop);
    contenido()->addWidget(_tarjetaElegido);

    _formulario = new QWidget;
    auto *columnaFormulario = new QVBoxLayout(_formulario);
    columnaFormulario->setContentsMargins(0, 0, 0, 0);
    columnaFormulario->setSpacing(12);
    _conteo =
        new CampoTexto({.etiqueta = u"Conteo real"_s,
                        .requerido = true,
                        .mensajeVacio = u"Ingresa un número válido"_s,
                        .ayuda = u"La cantidad que de verdad contaste, no la diferencia"_s,
                        .teclado = Qt::ImhDigitsOnly,
                        .validacionExtra = [](const QString &texto) -> std::optional<QString> {
                            if (conteoValido(texto))
                                return std::nullopt;
                            return u"Ingresa un número válido"_s;
                        }});
    _conteo->setObjectName(u"conteoReal"_s);
    columnaFormulario->addWidget(_conteo);
    _motivo =
        new CampoTexto({.etiqueta = u"Motivo"_s,
                        .requerido = true,
                        .mensajeVacio = u"Describe brevemente el motivo"_s,
                        .lineas = 3,
                        .validacionExtra = [](const QString &texto) -> std::optional<QString> {
                            // Counted after trimming, as _guardar() sends it: "  ab " has 2
                            // characters and is refused.
                            if (texto.trimmed().size() >= 3)
                                return std::nullopt;
                            return u"Describe brevemente el motivo"_s;
                        }});
    _motivo->setObjectName(u"motivo"_s);
    _motivo->textoMultilinea()->setPlaceholderText(
        u"Ej. merma, producto dañado, conteo físico mensual"_s);
    columnaFormulario->addWidget(_motivo);
    contenido()->addWidget(_formulario);
    contenido()->addStretch(1);

    establecerGuardar([this] { return _guardar(); });
    _pintar();
    lanzarSinEsperar(cargarProductos());
}

// Loads the catalog when the dialog opens. The search field stays disabled until the end, and a
// failure enables it too, with the message shown above whatever catalog is held.
QCoro::Task<> DialogoAjusteInventario::cargarProductos()
{
    QPointer<DialogoAjusteInventario> self(this);
    _cargandoCatalogo = true;
    avisoError()->ocultar();
    _pintar();
    std::optional<QList<Producto>> productos;
    std::exception_ptr falla;
    try {
        auto carga = productosDelCatalogo(_companyId, this);
        productos = co_await std::move(carga);
    } catch (...) {
        falla = std::current_exception();
    }
    // The dialog may have been closed during the wait; no member can be touched before this test.
    if (!self)
        co_return;
    if (productos)
        establecerCatalogo(std::move(*productos));
    else
        avisoError()->mostrar(errorDeCarga(falla));
    // establecerCatalogo() has already painted, but with the flag still set. Painting again
    // enables the search field, which has to happen before it can take the focus.
    _cargandoCatalogo = false;
    _pintar();
    if (!_elegido)
        _busqueda->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<ResultadoRecarga> DialogoAjusteInventario::releerCatalogo()
{
    QPointer<DialogoAjusteInventario> self(this);
    std::optional<QList<Producto>> productos;
    QString error;
    try {
        auto carga = productosDelCatalogo(_companyId, this);
        productos = co_await std::move(carga);
    } catch (...) {
        // The amber message stays: a failed reload tells nothing about the adjustment.
        error = mensajeDeError(std::current_exception());
    }
    if (!self)
        co_return ResultadoRecarga();
    if (!productos)
        co_return ResultadoRecarga::fallida(error);
    establecerCatalogo(std::move(*productos));
    // The chosen product is a copy, so it is replaced by its reloaded version to show the current
    // stock. If the new catalog lacks it, the old copy stays. The second _pintar() is needed
    // because the one in establecerCatalogo() ran before this change.
    if (_elegido) {
        for (const Producto &p : std::as_const(_catalogo))
            if (p.idProducto == _elegido->idProducto)
                _elegido = p;
        _pintar();
    }
    co_return ResultadoRecarga(true);
}

// The adjustment sets the stock to the count: it landed when the reloaded stock is the count.
// Anything else (still the old stock, a sale in between, a count equal to the stock) cannot
// tell.
GuardiaReenvio::Reconocer DialogoAjusteInventario::lecturaDelAjuste() const
{
    if (!_elegido)
        return {};
    // Copied now, not read later: releerCatalogo() overwrites _elegido with the new stock, and the
    // comparison needs the one from before the save.
    const QString id = _elegido->idProducto;
    const qint64 antes = _elegido->stockActual;
    const qint64 contado = conteoValido(_conteo->texto()).value_or(0);
    QPointer<const DialogoAjusteInventario> self(this);
    return [self, id, antes, contado](int) {
        // With 10 before and 7 counted, a reload showing 7 means saved, and one showing 10 or 6
        // proves nothing. With 10 before and 10 counted, a reloaded 10 would look the same either
        // way, so it is not even looked up.
        if (!self || antes == contado)
            return Reconocimiento::noAparece;
        for (const Producto &p : self->catalogo())
            if (p.idProducto == id)
                return p.stockActual == contado ? Reconocimiento::guardada
                                                : Reconocimiento::noAparece;
        return Reconocimiento::noAparece;
    };
}

// _textos runs parallel to _catalogo: the text at position i belongs to the product at i, and
// resultados() depends on it. Replace both together.
void DialogoAjusteInventario::establecerCatalogo(QList<Producto> productos)
{
    _catalogo = std::move(productos);
    // Normalised once here, so that each keystroke only scans the texts.
    _textos.clear();
    _textos.reserve(_catalogo.size());
    for (const Producto &p : std::as_const(_catalogo))
        _textos.append(calcularTextoBusqueda(camposAjuste(p)));
    _pintar();
}

// Gives the first matches in catalog order and stops at maximoResultados, so a common word does
// not walk the whole catalog. An empty query gives none, which leaves the list hidden until
// something is typed.
QList<Producto> DialogoAjusteInventario::resultados() const
{
    QList<Producto> encontrados;
    const ConsultaBusqueda consulta(_busqueda->texto());
    if (consulta.vacia())
        return encontrados;
    for (qsizetype i = 0; i < _catalogo.size() && encontrados.size() < maximoResultados; ++i)
        if (consulta.coincide(_textos.at(i)))
            encontrados.append(_catalogo.at(i));
    return encontrados;
}

void DialogoAjusteInventario::elegirProducto(const Producto &producto)
{
    // Set before the search field is emptied: that edit triggers _pintar(), which then finds a
    // product chosen and draws no results. The count starts at the current stock, for the user to
    // correct.
    _elegido = producto;
    _busqueda->establecerTexto(QString());
    _conteo->establecerTexto(QString::number(producto.stockActual));
    _pintar();
    _conteo->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Goes back to the search, which elegirProducto() left empty. The count belonged to the former
// product and is cleared with its error; the reason already typed is kept.
void DialogoAjusteInventario::cambiarProducto()
{
    _elegido.reset();
    _conteo->establecerTexto(QString());
    _conteo->limpiarError();
    _pintar();
    _busqueda->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void DialogoAjusteInventario::_pintar()
{
    _zonaBusqueda->setVisible(!_elegido);
    _busqueda->setEnabled(!_cargandoCatalogo);
    _nota->setText(_cargandoCatalogo
                       ? u"Cargando catálogo..."_s
                       : u"SKU es el código único del producto. Escribe para filtrar al instante."_s);
    _lista->clear();
    if (!_elegido) {
        // The three values go in through a single arg() call, so a "%2" inside a product's name is
        // not taken for a placeholder.
        for (const Producto &p : resultados())
            _lista->addItem(u"%1\n%2 · Stock actual: %3"_s.arg(
                p.nombre, p.sku.value_or(u"Sin SKU"_s), formatearEntero(p.stockActual)));
    }
    _lista->setVisible(_lista->count() > 0);

    _tarjetaElegido->setVisible(_elegido.has_value());
    _formulario->setVisible(_elegido.has_value());
    if (_elegido) {
        _nombreElegido->setText(_elegido->nombre);
        _stockElegido->setText(u"Stock actual: %1"_s.arg(formatearEntero(_elegido->stockActual)));
    }
    // _pintar() also runs while a save or a reload is under way. Enabling the button then would
    // allow a second adjustment, so its state is left alone until both are over.
    if (!ocupado() && !guardia()->recargando())
        botonAceptar()->setEnabled(_elegido.has_value());
}

QCoro::Task<> DialogoAjusteInventario::_guardar()
{
    if (!_elegido)
        throw NetworkException(TipoErrorRed::errorValidacion, u"Selecciona un producto"_s);
    const QString idProducto = _elegido->idProducto;
    const QString motivo = _motivo->texto().trimmed();
    // Expects a count already accepted by the field, whose validator uses the same conteoValido():
    // a text it refuses would become a stock of 0 here. The value sent is the amount counted, not
    // the difference from the current stock.
    const qint64 nuevoStock = conteoValido(_conteo->texto()).value_or(0);
    // A 2xx whose answer cannot be read is recorded all the same: never invite a second one.
    co_await escrituraHecha(
        _inventario->registrarAjuste(_companyId, idProducto, motivo, nuevoStock));
}

} // namespace tvx
