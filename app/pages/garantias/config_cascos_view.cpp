/*
 * Lists the products with their core setting and lets the user edit and save them one at a time.
 * Loading fills _configs with the server's values, and _filtrar reduces them to the indices in
 * _visibles, which the list binds to a few reused rows. Typed values go from the row to _ediciones
 * by product id, so they survive scrolling, filtering and reloading. A save sends one product's
 * edit and then reloads the whole list, which is where the edit gives way to the server's value.
 */
#include "pages/garantias/config_cascos_view.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/busqueda.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_filas.h"
#include "core/widgets/tema.h"
#include "pages/garantias/estados_garantia.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

// A row holds no data beyond the id of the product it shows. It reports edits and save requests by
// signal, with that id, and the view keeps the values.
FilaConfigCasco::FilaConfigCasco(QWidget *padre) : QFrame(padre)
{
    marcarComoTarjeta(this);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 6, 12, 6);
    fila->setSpacing(10);
    _nombre = crearEtiqueta(QString());
    _nombre->setWordWrap(false);
    _nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    // The name's own width is ignored, so a long one is cut off instead of pushing the amount and
    // the button out of the row.
    _nombre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fila->addWidget(_nombre, 1);
    _interruptor = new QCheckBox;
    _interruptor->setObjectName(u"interruptor"_s);
    fila->addWidget(_interruptor);
    auto *etiquetaMonto = crearEtiqueta(u"Monto"_s);
    etiquetaMonto->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiquetaMonto, QColor(colores::textoSecundario));
    fila->addWidget(etiquetaMonto);
    fila->addWidget(crearEtiqueta(u"$"_s));
    _monto = new QLineEdit;
    _monto->setPlaceholderText(u"Monto"_s);
    _monto->setToolTip(u"Monto"_s);
    _monto->setFixedWidth(100);
    _monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fila->addWidget(_monto);
    _guardar = new QToolButton;
    _guardar->setObjectName(u"guardar"_s);
    _guardar->setIcon(icono(Icono::guardar, QColor(colores::exito)));
    _guardar->setToolTip(u"Guardar"_s);
    fila->addWidget(_guardar);

    // Uses clicked, and textEdited below, because neither is emitted by setChecked or setText.
    // With toggled or textChanged, binding the row to another product would record an edit that
    // nobody made.
    connect(_interruptor, &QCheckBox::clicked, this, [this] {
        _monto->setEnabled(_interruptor->isChecked());
        _avisar();
    });
    connect(_monto, &QLineEdit::textEdited, this, [this] { _avisar(); });
    connect(_guardar, &QToolButton::clicked, this, [this] { emit guardarPedido(_idProducto); });
}

void FilaConfigCasco::mostrar(const ProductoCascoConfig &config, const EdicionCasco &edicion,
                              bool guardando)
{
    // The id changes together with the values, so that a later edit or save goes to the product
    // now on screen.
    _idProducto = config.idProducto;
    _nombre->setText(config.nombre);
    _interruptor->setChecked(edicion.requiere);
    // setText moves the cursor to the end. Skipping an equal text lets the list be refreshed while
    // the user types in the middle of the amount.
    if (_monto->text() != edicion.monto)
        _monto->setText(edicion.monto);
    _monto->setEnabled(edicion.requiere);
    _guardar->setEnabled(!guardando);
}

// Sends both fields, with the amount as raw text, so that a half-typed number comes back exactly
// as it was left. It is parsed when it is saved.
void FilaConfigCasco::_avisar()
{
    emit editada(_idProducto, EdicionCasco{_interruptor->isChecked(), _monto->text()});
}

namespace {
// The gap under each row, inside its share of the height.
constexpr int kEspacioFilas = 6;
} // namespace

QScrollBar *ConfigCascosView::barra() const
{
    return _lista->verticalScrollBar();
}

ConfigCascosView::ConfigCascosView(QString companyId, CascosService *cascos, QWidget *superficie,
                                   QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicio(cascos),
      _superficie(superficie)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 8, 0, 0);
    raiz->setSpacing(10);
    _busqueda = new QLineEdit;
    _busqueda->setPlaceholderText(u"Buscar producto..."_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _busqueda->setClearButtonEnabled(true);
    raiz->addWidget(_busqueda);

    _indicador = new IndicadorCircular(32);
    _indicador->hide();
    raiz->addWidget(_indicador, 1, Qt::AlignCenter);

    // Only the rows in view exist, each shown again for whichever product scrolls under it.
    const auto crear = [this](QWidget *padre) {
        auto *f = new FilaConfigCasco(padre);
        connect(f, &FilaConfigCasco::editada, this,
                [this](const QString &id, const EdicionCasco &e) { _ediciones.insert(id, e); });
        connect(f, &FilaConfigCasco::guardarPedido, this,
                [this](const QString &id) { guardar(id); });
        return f;
    };
    const auto enlazar = [this](QWidget *fila, qsizetype indice) {
        // Two steps from row to product: with _visibles holding 4 and 9, row 1 shows _configs[9].
        const ProductoCascoConfig &c = _configs.at(_visibles.at(indice));
        static_cast<FilaConfigCasco *>(fila)->mostrar(c, edicion(c.idProducto),
                                                      _enCurso.contains(c.idProducto));
    };
    // The row's height and the gap add up to altoFila.
    _lista = new ListaFilas(altoFila - kEspacioFilas, crear, enlazar, kEspacioFilas);
    _lista->setObjectName(u"lista"_s);
    _lista->verticalScrollBar()->setSingleStep(altoFila / 2);
    raiz->addWidget(_lista, 1);

    connect(_busqueda, &QLineEdit::textChanged, this, [this] { _filtrar(); });

    lanzarSinEsperar(cargar());
}

QList<FilaConfigCasco *> ConfigCascosView::filas() const
{
    QList<FilaConfigCasco *> enPantalla;
    for (QWidget *f : _lista->filasVisibles())
        enPantalla.append(static_cast<FilaConfigCasco *>(f));
    return enPantalla;
}

// Finds just the rows on screen: a product that is scrolled away or filtered out gives null, even
// though it exists and may have an edit.
FilaConfigCasco *ConfigCascosView::fila(const QString &idProducto) const
{
    for (FilaConfigCasco *f : filas())
        if (f->idProducto() == idProducto)
            return f;
    return nullptr;
}

// The server's amount in the form the field shows, with two decimals and a point: 99.5 becomes
// "99.50".
EdicionCasco ConfigCascosView::_inicial(const ProductoCascoConfig &config) const
{
    return EdicionCasco{config.requiereCasco, QString::number(config.montoCasco, 'f', 2)};
}

// What the user typed comes before the server's value. An id that is in neither gives a default
// EdicionCasco.
EdicionCasco ConfigCascosView::edicion(const QString &idProducto) const
{
    const auto editada = _ediciones.constFind(idProducto);
    if (editada != _ediciones.cend())
        return *editada;
    const int i = _indicePorId.value(idProducto, -1);
    return i < 0 ? EdicionCasco{} : _inicial(_configs.at(i));
}

// Replaces the server's values but not the user's edits. A failure keeps the earlier products and
// edits and shows the message, and a load overtaken by a newer one changes nothing.
QCoro::Task<> ConfigCascosView::cargar()
{
    QPointer<ConfigCascosView> self(this);
    const int numero = _guardia.iniciar();
    _indicador->show();
    _lista->hide();
    std::optional<QList<ProductoCascoConfig>> configs;
    std::exception_ptr falla;
    try {
        configs = co_await _servicio->obtenerConfig(_companyId);
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self || !_guardia.terminar(numero))
        co_return;
    _indicador->hide();
    _lista->show();
    if (falla) {
        reportarSalvoConexion(falla);
        errorGarantias(_superficie, falla);
        _lista->refrescar();
        co_return;
    }
    _configs = std::move(*configs);
    // _textos and _indicePorId follow the positions in _configs, so both are rebuilt with it:
    // _textos[i] is the search text of _configs[i].
    _textos.clear();
    _textos.reserve(_configs.size());
    _indicePorId.clear();
    _indicePorId.reserve(_configs.size());
    for (int i = 0; i < _configs.size(); ++i) {
        const ProductoCascoConfig &c = _configs.at(i);
        _textos.append(calcularTextoBusqueda(
            {c.nombre, c.sku.value_or(QString()), c.marca.value_or(QString())}));
        _indicePorId.insert(c.idProducto, i);
    }
    // A saved row shows what the server now holds, unless it was changed again meanwhile; the
    // other rows keep what the user typed, while their product is still there.
    for (auto it = _guardadas.cbegin(); it != _guardadas.cend(); ++it)
        if (_ediciones.value(it.key()) == it.value())
            _ediciones.remove(it.key());
    // Cleared just after a load that succeeded, as a failed one returns earlier and leaves the
    // saved edits for the next. For example, if "150" was saved and the field still says "150",
    // the edit was dropped above and the row shows the server's "150.00"; if it says "175" by now,
    // the edit stays.
    _guardadas.clear();
    for (auto it = _ediciones.begin(); it != _ediciones.end();)
        it = _indicePorId.contains(it.key()) ? std::next(it) : _ediciones.erase(it);
    // The indices in _visibles belonged to the old _configs, so they are worked out again before
    // control returns to the event loop and rows can be drawn from them.
    _filtrar();
}

// Zero is accepted; an empty, unreadable or negative amount is refused. This holds with the switch
// off as well, since the amount is sent either way.
void ConfigCascosView::guardar(const QString &idProducto)
{
    const EdicionCasco e = edicion(idProducto);
    const std::optional<double> monto = parsearDecimal(e.monto.trimmed());
    if (!monto || *monto < 0) {
        errorGarantias(_superficie, u"Escribe un monto válido"_s);
        return;
    }
    lanzarSinEsperar(_guardar(idProducto, e, *monto));
}

// The arguments are copies because the id arrives as a reference to the row's own field, which the
// refresh below may bind to another product.
QCoro::Task<> ConfigCascosView::_guardar(QString idProducto, EdicionCasco edicion, double monto)
{
    QPointer<ConfigCascosView> self(this);
    // Rows read _enCurso when they are bound, so the refresh is what turns the save button off,
    // and a row that scrolls back into view during the save has it off too.
    _enCurso.insert(idProducto);
    _lista->refrescar();
    try {
        co_await escrituraHecha(_servicio->actualizarConfig(idProducto, edicion.requiere, monto));
    } catch (...) {
        const std::exception_ptr falla = std::current_exception();
        if (!self)
            co_return;
        // The edit stays in _ediciones, so the row keeps what was typed and can be saved again.
        _enCurso.remove(idProducto);
        _lista->refrescar();
        reportarSalvoConexion(falla);
        errorGarantias(_superficie, falla);
        // It may have been saved: the reload shows the server's rows and keeps this one as typed.
        if (esResultadoDesconocido(falla))
            lanzarSinEsperar(cargar());
        co_return;
    }
    if (!self)
        co_return;
    _enCurso.remove(idProducto);
    // The edit is noted as saved but not removed yet: without it the row would fall back to the
    // old value in _configs until a load succeeds. The rows are not refreshed here because the
    // load does it, whether it succeeds or fails.
    _guardadas.insert(idProducto, edicion);
    lanzarSinEsperar(cargar());
}

// Keeps the order of _configs. A query of nothing but spaces is trimmed to an empty one and shows
// every product.
void ConfigCascosView::_filtrar()
{
    const ConsultaBusqueda consulta(_busqueda->text().trimmed());
    _visibles.clear();
    for (int i = 0; i < _textos.size(); ++i)
        if (consulta.vacia() || consulta.coincide(_textos.at(i)))
            _visibles.append(i);
    // Passed on even when the count is unchanged, since the same number of rows may now stand for
    // other products.
    _lista->establecerCantidad(_visibles.size());
}

} // namespace tvx
