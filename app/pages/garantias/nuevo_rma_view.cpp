/*
 * Builds the reception form and carries it from product search to a registered claim. Typing
 * filters the prepared catalog texts into _filas, and a pick copies the product into _producto;
 * choosing a customer starts a search that fills the sale dropdown. registrar validates, lets the
 * resend guard decide, sends the claim, then empties the form and runs the callback. The
 * coroutines hold a QPointer to the form and test it after each wait, since the form can be
 * destroyed meanwhile. Customer and sale go together: without a customer no sale is sent.
 */
#include "pages/garantias/nuevo_rma_view.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/services/venta_service.h"
#include "core/utils/busqueda.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/garantias/estados_garantia.h"
#include "pages/garantias/garantias_service.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr int anchoMaximo = 640;
constexpr int altoCoincidencias = 200;
constexpr qint64 kDiasVentas = 180;
constexpr qint64 kLimiteVentas = 20;

// A row of the matches: the product's name and, under it, its brand when it has one.
QWidget *celdaCoincidencia()
{
    auto *celda = new QWidget;
    auto *textos = new QVBoxLayout(celda);
    textos->setContentsMargins(10, 6, 10, 6);
    textos->setSpacing(2);
    auto *nombre = new EtiquetaRecortada(QString());
    nombre->setObjectName(u"nombre"_s);
    textos->addWidget(nombre);
    auto *marca = new EtiquetaRecortada(QString());
    marca->setObjectName(u"marca"_s);
    marca->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(marca, QColor(colores::textoSecundario));
    marca->hide();
    textos->addWidget(marca);
    return celda;
}

// The list hands the widget of a row it drops to its delegate: kept here, it serves the next row
// instead. Building a row's labels anew (each polished against the style sheet) was most of the
// keystroke that brings the rows back after the field was cleared.
class ReservaCeldas : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Cells are told apart by a property set in celda(), so an editor of another origin still gets
    // the normal treatment. A pooled cell is hidden because it remains a child of the list's
    // viewport and would otherwise stay visible where its row was.
    void destroyEditor(QWidget *editor, const QModelIndex &indice) const override
    {
        if (editor->property(marcaCelda).toBool()) {
            editor->hide();
            _libres.append(editor);
            return;
        }
        QStyledItemDelegate::destroyEditor(editor, indice);
    }

    QWidget *celda() const
    {
        // The pool holds QPointers, which turn null if a cell was destroyed in the meantime; those
        // entries are dropped until a live one appears. A reused cell still carries its former
        // texts, so the caller has to set both labels.
        while (!_libres.isEmpty())
            if (QWidget *libre = _libres.takeLast())
                return libre;
        QWidget *nueva = celdaCoincidencia();
        nueva->setProperty(marcaCelda, true);
        return nueva;
    }

private:
    static constexpr const char *marcaCelda = "tvxCeldaCoincidencia";
    mutable QList<QPointer<QWidget>> _libres;
};

// Outer spaces are ignored: " 3 " gives 3. An empty text, "0", "-2", "2.5" and a number too large
// for 64 bits all give nothing.
std::optional<qint64> leerCantidad(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok && n >= 1 ? std::optional(n) : std::nullopt;
}

// "Cant.": required, and the only accepted value is a whole number of at least 1; a blank reads
// as invalid too, so it gets the same message.
class CampoCantidad : public CampoTexto
{
public:
    CampoCantidad()
        : CampoTexto({.texto = u"1"_s,
                      .etiqueta = u"Cant."_s,
                      .requerido = true,
                      .teclado = Qt::ImhDigitsOnly})
    {}

    // Uses the same reader as registrar and the guard, so what passes here is the number that gets
    // sent. The outcome goes to mostrarError in both cases, an empty one included.
    std::optional<QString> validar() override
    {
        std::optional<QString> error;
        if (!leerCantidad(texto()))
            error = u"Escribe una cantidad válida."_s;
        mostrarError(error);
        return error;
    }
};

// Blank notes become an unset value rather than a string of spaces; other text loses its outer
// spaces.
std::optional<QString> sinBlanco(const QString &texto)
{
    const QString limpio = texto.trimmed();
    return limpio.isEmpty() ? std::nullopt : std::optional(limpio);
}

// An unset value becomes a null QString, which lets optional product fields go into a plain list
// of strings.
QString vacioANulo(const std::optional<QString> &valor)
{
    return valor.value_or(QString());
}

} // namespace

NuevoRmaView::NuevoRmaView(QString companyId, GarantiasService *garantias, VentaService *ventas,
                           QList<Cliente> clientes, QList<Producto> productos,
                           QList<Proveedor> proveedores, std::function<void()> alRegistrar,
                           QWidget *superficie, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _garantias(garantias),
      _ventasService(ventas), _clientes(std::move(clientes)), _productos(std::move(productos)),
      _proveedores(std::move(proveedores)), _alRegistrar(std::move(alRegistrar)),
      _superficie(superficie)
{
    // Prepared once: every keystroke scans the whole catalog.
    _textos.reserve(_productos.size());
    // _textos runs parallel to _productos: index i means the same product in both, and _filas
    // stores such indexes. Changing or reordering one list without the other would make a pick
    // select the wrong product.
    for (const Producto &p : _productos)
        _textos.append(textoBusqueda(p));

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto *desplazable = new QScrollArea;
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    auto *marco = new QWidget;
    auto *centrado = new QHBoxLayout(marco);
    centrado->setContentsMargins(0, 0, 8, 0);
    auto *formulario = new QWidget;
    formulario->setObjectName(u"formulario"_s);
    formulario->setMaximumWidth(anchoMaximo);
    // Up to 640 wide, centred: the side stretches take what is left.
    centrado->addStretch(1);
    // The weight of 1000 against 1 on each side gives the form nearly all the width while it is
    // below its maximum: of 500 pixels it gets about 499.
    centrado->addWidget(formulario, 1000, Qt::AlignTop);
    centrado->addStretch(1);
    desplazable->setWidget(marco);
    raiz->addWidget(desplazable);

    auto *columna = new QVBoxLayout(formulario);
    columna->setContentsMargins(0, 4, 0, 16);
    columna->setSpacing(12);

    auto *titulo = crearEtiqueta(u"Recepción de garantía"_s);
    titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    columna->addWidget(titulo);

    // Product search.
    auto *etiquetaProducto = crearEtiqueta(u"Producto que se devuelve"_s);
    etiquetaProducto->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    colorearEtiqueta(etiquetaProducto, QColor(colores::textoSecundario));
    columna->addWidget(etiquetaProducto);
    _busqueda = new QLineEdit;
    _busqueda->setObjectName(u"busquedaProducto"_s);
    _busqueda->setAccessibleName(u"Producto que se devuelve"_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _marca = _busqueda->addAction(icono(Icono::exito, QColor(colores::exito)),
                                  QLineEdit::TrailingPosition);
    _marca->setVisible(false);
    // A pick sets the text without counting as an edit; only typing forgets the product.
    connect(_busqueda, &QLineEdit::textEdited, this, [this] {
        _producto.reset();
        _marca->setVisible(false);
    });
    // textChanged also fires for setText and clear, so a pick and _vaciar refresh the matches
    // without a call of their own.
    connect(_busqueda, &QLineEdit::textChanged, this, [this] { _pintarCoincidencias(); });
    columna->addWidget(_busqueda);
    _coincidencias = new QListWidget;
    _coincidencias->setObjectName(u"coincidencias"_s);
    _coincidencias->setMaximumHeight(altoCoincidencias);
    _coincidencias->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // _pintarCoincidencias casts the list's delegate to ReservaCeldas without a check, so this
    // delegate must not be replaced by another type.
    _coincidencias->setItemDelegate(new ReservaCeldas(_coincidencias));
    connect(_coincidencias, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { elegirCoincidencia(_coincidencias->row(item)); });
    _coincidencias->hide();
    columna->addWidget(_coincidencias);

    // Customer and quantity.
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    // The empty id is the entry for no customer; _buscarVentas turns it into an unset _idCliente.
    QList<EntradaDropdown<QString>> clientesLista{{QString(), u"Sin cliente"_s}};
    for (const Cliente &c : _clientes)
        clientesLista.append({c.idCliente, c.nombre});
    _cliente = new CampoDropdown<QString>(
        QString(), u"Cliente"_s, false, QString(), clientesLista,
        [this](const std::optional<QString> &valor) {
            lanzarSinEsperar(_buscarVentas(valor.value_or(QString())));
        });
    // Keeps the combo's width independent of its entries, so a long customer name does not push
    // the quantity field aside.
    _cliente->combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fila->addWidget(_cliente, 1, Qt::AlignTop);
    _cantidad = new CampoCantidad;
    _cantidad->setFixedWidth(90);
    fila->addWidget(_cantidad, 0, Qt::AlignTop);
    columna->addLayout(fila);

    // An empty slot that holds the place of the sale dropdown between this row and the supplier;
    // _pintarVenta fills and empties it.
    _zonaVenta = new QVBoxLayout;
    _zonaVenta->setContentsMargins(0, 0, 0, 0);
    columna->addLayout(_zonaVenta);

    QList<EntradaDropdown<QString>> proveedoresLista{{QString(), u"Sin especificar"_s}};
    for (const Proveedor &p : _proveedores)
        proveedoresLista.append({p.idProveedor, p.nombre});
    _proveedor = new CampoDropdown<QString>(QString(), u"Proveedor original"_s, false,
                                            u"Se usa para validar la garantía con el proveedor."_s,
                                            proveedoresLista);
    columna->addWidget(_proveedor);

    _motivo = new CampoTexto({.etiqueta = u"Motivo de la garantía"_s,
                              .requerido = true,
                              .ayuda = u"Ej: no enciende, ruido anormal, fuga de aceite."_s,
                              .lineas = 3});
    columna->addWidget(_motivo);
    _notas = new CampoTexto({.etiqueta = u"Notas adicionales"_s, .lineas = 2});
    columna->addWidget(_notas);

    auto *filaBoton = new QHBoxLayout;
    _registrar = crearBoton(u"Registrar recepción"_s);
    _registrar->setIcon(icono(Icono::guardar, QColor(colores::blanco)));
    colorearBoton(_registrar, colores::morado);
    connect(_registrar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(registrar()); });
    _guardiaReenvio = new GuardiaReenvio(_registrar, nullptr, this);
    avisarEnBarra(_guardiaReenvio, _superficie ? _superficie.data() : this,
                  avisoDeGuardiaGarantias);
    connect(_guardiaReenvio, &GuardiaReenvio::guardada, this, [this] {
        // Shown the claims, as after a registration.
        _vaciar();
        // Copied before the call for the same reason as in registrar: the callback may destroy
        // this form and, with it, the member being run.
        const std::function<void()> alRegistrar = _alRegistrar;
        if (alRegistrar)
            alRegistrar();
    });
    filaBoton->addWidget(_registrar, 1);
    _progreso = new IndicadorCircular(18);
    _progreso->hide();
    filaBoton->addWidget(_progreso);
    columna->addLayout(filaBoton);
    columna->addStretch(1);
}

QString NuevoRmaView::textoBusqueda(const Producto &p)
{
    return calcularTextoBusqueda({p.nombre, vacioANulo(p.sku), vacioANulo(p.codigoBarras),
                                  vacioANulo(p.numeroParteOem), vacioANulo(p.marca),
                                  vacioANulo(p.categoria)});
}

// Returns indexes into `textos` in ascending order and stops as soon as `maximo` are found, so
// later matches are not looked at.
QList<int> NuevoRmaView::buscarCoincidencias(const QStringList &textos, const QString &consulta,
                                             int maximo)
{
    QList<int> filas;
    const ConsultaBusqueda busqueda(consulta);
    if (busqueda.vacia())
        return filas;
    for (qsizetype i = 0; i < textos.size() && filas.size() < maximo; ++i)
        if (busqueda.coincide(textos.at(i)))
            filas.append(int(i));
    return filas;
}

QList<Producto> NuevoRmaView::coincidencias() const
{
    QList<Producto> lista;
    for (int i : _filas)
        lista.append(_productos.at(i));
    return lista;
}

void NuevoRmaView::_pintarCoincidencias()
{
    // Typing on narrows the last query: a text the last scan passed over without a match cannot
    // match now, so only its matches are checked again and the scan goes on from where it
    // stopped. A rare word costs one pass over the catalog, not one per keystroke.
    const QString texto = _busqueda->text();
    const ConsultaBusqueda busqueda(texto);
    QList<int> filas;
    qsizetype desde = 0;
    // Needs the earlier scan's query as well as its matches: any edit that does not narrow it,
    // such as deleting a letter, starts again from index 0. Example: "ba" found its eighth match
    // at index 39 and stopped at 40. If "bat" keeps 3 of those, the scan resumes at 40 and looks
    // for 5 more. The kept indexes are all below 40, so the order stays ascending.
    if (!busqueda.vacia() && _consultaEscaneada &&
        busqueda.restringe(ConsultaBusqueda(*_consultaEscaneada))) {
        for (int i : std::as_const(_filas))
            if (busqueda.coincide(_textos.at(i)))
                filas.append(i);
        desde = _escaneadoHasta;
    }
    if (busqueda.vacia()) {
        // A blank query scans nothing, so there is no stopping point to resume from; the next
        // query starts at the beginning.
        _consultaEscaneada.reset();
    } else {
        qsizetype i = desde;
        for (; i < _textos.size() && filas.size() < maximoCoincidencias; ++i)
            if (busqueda.coincide(_textos.at(i)))
                filas.append(int(i));
        _consultaEscaneada = texto;
        _escaneadoHasta = i;
    }
    // The row count is compared as well as the indexes, so the early return is taken just when the
    // widget really holds one row per match.
    const bool iguales = filas == _filas && _coincidencias->count() == filas.size();
    _filas = std::move(filas);
    // The same products listed again keep their rows.
    if (iguales)
        return;
    // The rows already there take the new products: building a row's widgets anew at every
    // keystroke was most of its cost.
    while (_coincidencias->count() > _filas.size())
        delete _coincidencias->takeItem(_coincidencias->count() - 1);
    for (int fila = 0; fila < _filas.size(); ++fila) {
        const Producto &p = _productos.at(_filas.at(fila));
        QListWidgetItem *item = _coincidencias->item(fila);
        // A missing row is appended at the end, which is position `fila` because the loop goes
        // upwards and the earlier rows exist by now.
        if (!item) {
            item = new QListWidgetItem(_coincidencias);
            _coincidencias->setItemWidget(
                item, static_cast<ReservaCeldas *>(_coincidencias->itemDelegate())->celda());
        }
        QWidget *celda = _coincidencias->itemWidget(item);
        celda->findChild<EtiquetaRecortada *>(u"nombre"_s)->establecerTexto(p.nombre);
        auto *marca = celda->findChild<EtiquetaRecortada *>(u"marca"_s);
        const bool conMarca = p.marca && !p.marca->isEmpty();
        // Set for every row, since a reused cell may come from a product with a brand while this
        // one has none.
        marca->setVisible(conMarca);
        if (conMarca)
            marca->establecerTexto(*p.marca);
        // Measured after the texts and the brand's visibility are set; a row without a brand is
        // one line shorter.
        item->setSizeHint(celda->sizeHint());
    }
    _coincidencias->setVisible(!_filas.isEmpty());
}

void NuevoRmaView::elegirCoincidencia(int fila)
{
    if (fila < 0 || fila >= _filas.size())
        return;
    // The product is copied out before setText, which runs _pintarCoincidencias at once and
    // replaces _filas; after that, `fila` could point to another product.
    _producto = _productos.at(_filas.at(fila));
    _busqueda->setText(_producto->nombre);
    _marca->setVisible(true);
}

void NuevoRmaView::elegirCliente(const QString &idCliente)
{
    _cliente->establecerValor(idCliente);
    lanzarSinEsperar(_buscarVentas(idCliente));
}

QString NuevoRmaView::textoVenta(const VentaLookup &venta)
{
    return venta.folioDisplay + u" · "_s + fmtGarantias(venta.total) + u" · "_s +
           fechaGarantias(venta.fechaVenta);
}

// The id is taken by value because the coroutine goes on after its caller's string is gone. Each
// call drops the former sale and list first, so a sale of the previous customer cannot stay
// selected.
QCoro::Task<> NuevoRmaView::_buscarVentas(QString idCliente)
{
    QPointer<NuevoRmaView> self(this);
    _idCliente = idCliente.isEmpty() ? std::nullopt : std::optional(idCliente);
    _idVenta.reset();
    _ventas.clear();
    if (!_idCliente) {
        // Makes a search still under way count as outdated, so its late answer cannot fill the
        // list after the customer was removed.
        _guardiaVentas.descartar();
        _pintarVenta();
        co_return;
    }
    // Only the answer for the customer chosen last may fill the list.
    const int numero = _guardiaVentas.iniciar();
    // Drawn after iniciar, so that buscandoVentas is true and the dropdown reads "Buscando
    // ventas..." until the answer comes.
    _pintarVenta();
    FiltrosVentas filtros;
    filtros.idCliente = idCliente;
    std::optional<QList<VentaLookup>> ventas;
    std::exception_ptr falla;
    try {
        ventas = co_await _ventasService->obtenerVentas(_companyId, kDiasVentas, kLimiteVentas,
                                                        filtros);
    } catch (...) {
        // Kept instead of shown here, so a failed search for a customer no longer chosen stays
        // silent. Example: A is chosen, then B; when A's request fails, terminar refuses its
        // number and the coroutine ends before the error bar.
        falla = std::current_exception();
    }
    if (!self || !_guardiaVentas.terminar(numero))
        co_return;
    if (ventas)
        _ventas = std::move(*ventas);
    else
        errorGarantias(_superficie, falla);
    // After a failure _ventas is still empty, so the dropdown offers just "Sin venta asociada" and
    // the form can be sent without a sale.
    _pintarVenta();
}

void NuevoRmaView::_pintarVenta()
{
    vaciarLayout(_zonaVenta);
    // Cleared along with the layout, so campoVenta gives null instead of the dropdown that was
    // just removed.
    _venta = nullptr;
    if (!_idCliente)
        return;
    const bool buscando = buscandoVentas();
    QList<EntradaDropdown<QString>> entradas{{QString(), u"Sin venta asociada"_s}};
    for (const VentaLookup &v : _ventas)
        entradas.append({v.idVenta, textoVenta(v)});
    _venta = new CampoDropdown<QString>(
        _idVenta.value_or(QString()), buscando ? u"Buscando ventas..."_s : u"Venta relacionada"_s,
        false, buscando ? QString() : u"%1 encontradas."_s.arg(formatearEntero(_ventas.size())),
        entradas, [this](const std::optional<QString> &valor) {
            const QString id = valor.value_or(QString());
            _idVenta = id.isEmpty() ? std::nullopt : std::optional(id);
        });
    _venta->combo()->setFont(fuente(tema::textoPequeno));
    _zonaVenta->addWidget(_venta);
}

void NuevoRmaView::_marcarGuardando(bool guardando)
{
    _guardando = guardando;
    _registrar->setEnabled(!guardando);
    _registrar->setText(guardando ? u"Registrando..."_s : u"Registrar recepción"_s);
    _progreso->setVisible(guardando);
}

// A claim landed when the reloaded list holds a new one for the same product, quantity,
// customer and sale, received after it left; the list holds every claim of the company.
void NuevoRmaView::establecerRevision(GuardiaReenvio::Recargar recargar,
                                      std::function<const QList<RMA> &()> lista)
{
    // The outer function reads the form when it is called; the test it returns holds copies, so
    // emptying or editing the form later does not change which claim is looked for. With product
    // P1, quantity 2 and no customer, a claim matches when it has P1, 2 and both customer and sale
    // unset.
    std::function<std::function<bool(const RMA &)>()> firma = [this] {
        const QString producto = _producto ? _producto->idProducto : QString();
        const qint64 cantidad = leerCantidad(_cantidad->texto()).value_or(1);
        const std::optional<QString> cliente = _idCliente;
        const std::optional<QString> venta = _idCliente ? _idVenta : std::nullopt;
        return std::function<bool(const RMA &)>([producto, cantidad, cliente, venta](const RMA &r) {
            return r.idProducto == producto && r.cantidad == cantidad && r.idCliente == cliente &&
                   r.idVenta == venta;
        });
    };
    std::function<QString(const RMA &)> id = [](const RMA &r) { return r.idRma; };
    std::function<std::optional<QDateTime>(const RMA &)> creada = [](const RMA &r) {
        return r.fechaRecepcion;
    };
    _guardiaReenvio->establecerRevision(std::move(recargar),
                                        reconocerAlta<RMA>(std::move(lista), id, firma, creada));
    // The form is built anew each time its tab is shown: the same claim typed again there asks
    // first.
    _guardiaReenvio->recordarEn([this]() -> QString {
        return QStringList{u"garantía"_s, _producto ? _producto->idProducto : QString(),
                           QString::number(leerCantidad(_cantidad->texto()).value_or(1)),
                           _idCliente.value_or(QString()),
                           _idCliente ? _idVenta.value_or(QString()) : QString()}
            .join(u'\n');
    });
}

QCoro::Task<> NuevoRmaView::registrar()
{
    // Checked from left to right: a press during a send, or one the guard refuses, ends here
    // before validation can mark any field.
    if (_guardando || !_guardiaReenvio->admiteClic() || !validarFormulario(this))
        co_return;
    if (!_producto) {
        errorGarantias(_superficie, u"Selecciona el producto que se está devolviendo"_s);
        co_return;
    }
    QPointer<NuevoRmaView> self(this);
    const bool admitido = co_await _guardiaReenvio->admitirEnvio();
    // Everything is tested again because the form stayed usable during the wait: it may be gone,
    // another call may have started sending, or typing may have dropped the product. The data is
    // read after this point, so it is what the form holds now.
    if (!self || !admitido || _guardando || !_producto)
        co_return;
    DatosNuevoRma datos;
    datos.idEmpresa = _companyId;
    datos.idProducto = _producto->idProducto;
    datos.cantidad = leerCantidad(_cantidad->texto()).value_or(1);
    datos.motivo = _motivo->texto().trimmed();
    datos.idCliente = _idCliente;
    datos.idVenta = _idCliente ? _idVenta : std::nullopt;
    const QString proveedor = _proveedor->valor().value_or(QString());
    if (!proveedor.isEmpty())
        datos.idProveedor = proveedor;
    datos.notas = sinBlanco(_notas->texto());

    // Set before the request is awaited; from here on _guardando turns away a second call and the
    // button is disabled.
    _marcarGuardando(true);
    // A 2xx is a registered claim even when its answer cannot be read.
    const ResultadoEscritura resultado = co_await resultadoDe(_garantias->crear(datos));
    if (!self)
        co_return;
    _marcarGuardando(false);
    if (!resultado.hecha()) {
        // Without an answer the guard says so, reloads the claims and tells whether it was
        // registered.
        if (!resultado.desconocida())
            errorGarantias(_superficie, resultado.falla);
        _guardiaReenvio->terminar(resultado);
        co_return;
    }
    // Comes before _vaciar, while the form still holds the claim that was sent: the functions
    // given in establecerRevision read the product, quantity, customer and sale from it.
    _guardiaReenvio->terminar(resultado);
    _vaciar();
    // A copy: the callback moves to "Mis RMA", which drops this form.
    const std::function<void()> alRegistrar = _alRegistrar;
    if (alRegistrar)
        alRegistrar();
}

void NuevoRmaView::_vaciar()
{
    _producto.reset();
    _marca->setVisible(false);
    _busqueda->clear();
    _cliente->establecerValor(QString());
    _idCliente.reset();
    _idVenta.reset();
    _ventas.clear();
    // Discards a sales search still running before _pintarVenta; with _idCliente already unset,
    // that call removes the dropdown.
    _guardiaVentas.descartar();
    _pintarVenta();
    _proveedor->establecerValor(QString());
    // Back to the starting quantity of the constructor, not to blank, which validar would refuse.
    _cantidad->establecerTexto(u"1"_s);
    _motivo->establecerTexto(QString());
    _notas->establecerTexto(QString());
}

} // namespace tvx
