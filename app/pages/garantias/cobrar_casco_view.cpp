/*
 * Searches the company's recent sales, draws one card per sale and charges the core of a line on
 * request. A search fills _ventas, and _pintar rebuilds the cards and buttons from it. What must
 * outlive a rebuild is kept outside the widgets, under a text key per sale line: the resend guards
 * in _guardiasCobro and the running charges in _cobrando. A charge passes through its guard before
 * it is sent, and its end starts a new search and a reload of the tab's counters, unless it
 * plainly failed. The coroutines check that the view still exists after each wait before they
 * touch it.
 */
#include "pages/garantias/cobrar_casco_view.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/services/venta_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/garantias/estados_garantia.h"
#include "pages/garantias/garantias_service.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// The search: the sales of the last `kDias` days, at most `kLimite`.
constexpr qint64 kDias = 60;
// Also the mark of a full list in _guardiaDe: a result of 40 may have left sales out, so a sale
// missing from it proves nothing.
constexpr qint64 kLimite = 40;

// The line break keeps the two ids apart: without it, sale "1" with line "23" and sale "12" with
// line "3" would both give "123".
QString claveLinea(const QString &idVenta, const QString &idDetalle)
{
    return idVenta + u'\n' + idDetalle;
}

// A line without an id of its own is known by its product. Whoever looks up such a line through
// guardiaCobro or botonCobro has to pass the product id as idDetalle.
QString claveLinea(const VentaLookup &venta, const DetalleVentaLookup &linea)
{
    return claveLinea(venta.idVenta,
                      linea.idDetalle.isEmpty() ? linea.idProducto : linea.idDetalle);
}

QLabel *etiquetaGrisCasco(const QString &texto)
{
    auto *etiqueta = crearEtiqueta(texto);
    etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
    return etiqueta;
}

} // namespace

CobrarCascoView::CobrarCascoView(QString companyId, CascosService *cascos, VentaService *ventas,
                                 std::function<QCoro::Task<>()> alCobrar, QWidget *superficie,
                                 QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _cascos(cascos),
      _servicioVentas(ventas), _alCobrar(std::move(alCobrar)), _superficie(superficie)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 8, 0, 0);
    columna->setSpacing(8);

    auto *encabezado = new QHBoxLayout;
    _soloPendientes = new QCheckBox(u"Solo con casco pendiente"_s);
    _soloPendientes->setFont(fuente(tema::textoPequeno));
    // Set before toggled is connected further down, so this does not start a search of its own
    // beside the one that ends the constructor.
    _soloPendientes->setChecked(true);
    encabezado->addWidget(_soloPendientes);
    encabezado->addStretch(1);
    _indicador = new IndicadorCircular(18);
    _indicador->hide();
    encabezado->addWidget(_indicador);
    auto *recargar = new QToolButton;
    recargar->setObjectName(u"recargar"_s);
    recargar->setIcon(icono(Icono::refrescar));
    recargar->setToolTip(u"Recargar"_s);
    recargar->setShortcut(QKeySequence(Qt::Key_F5));
    encabezado->addWidget(recargar);
    columna->addLayout(encabezado);

    _error = crearEtiqueta(QString());
    colorearEtiqueta(_error, QColor(colores::error));
    _error->hide();
    columna->addWidget(_error);

    _vacio = crearEtiqueta(QString());
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    columna->addWidget(_vacio, 1);

    _desplazable = new QScrollArea;
    _desplazable->setWidgetResizable(true);
    _desplazable->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    _lista = new QVBoxLayout(contenido);
    _lista->setContentsMargins(0, 0, 0, 0);
    _lista->setSpacing(8);
    _desplazable->setWidget(contenido);
    columna->addWidget(_desplazable, 1);

    connect(_soloPendientes, &QCheckBox::toggled, this, [this] { lanzarSinEsperar(buscar()); });
    connect(recargar, &QToolButton::clicked, this, [this] { lanzarSinEsperar(buscar()); });

    // Gives the empty text and the list their first visibility. The search comes last because it
    // uses the widgets made above.
    _pintar();
    lanzarSinEsperar(buscar());
}

QCoro::Task<> CobrarCascoView::buscar()
{
    co_await _buscar();
}

// Searches may overlap, for instance when F5 is pressed while one runs. Each takes a number from
// _guardia, and one that was overtaken returns false without touching the list or the error. A
// failed search also returns false, but shows its message and leaves the earlier sales in place.
QCoro::Task<bool> CobrarCascoView::_buscar()
{
    QPointer<CobrarCascoView> self(this);
    const int numero = _guardia.iniciar();
    _error->hide();
    _pintar();
    // The filter is read once, before the wait. The box may be toggled meanwhile, so
    // _listaSoloPendientes is later taken from this copy, which is what the server was asked, and
    // not from the box.
    FiltrosVentas filtros;
    filtros.soloConCascoPendiente = _soloPendientes->isChecked();
    std::optional<QList<VentaLookup>> ventas;
    std::exception_ptr falla;
    try {
        ventas = co_await _servicioVentas->obtenerVentas(_companyId, kDias, kLimite, filtros);
    } catch (...) {
        falla = std::current_exception();
    }
    // The failure is kept aside until here so that an overtaken search does not show its error
    // over a newer one. The test of self comes first because _guardia is a member of the view.
    if (!self || !_guardia.terminar(numero))
        co_return false;
    if (falla) {
        reportarSalvoConexion(falla);
        _error->setText(mensajeDeError(falla));
        _error->show();
    } else {
        _ventas = std::move(*ventas);
        _listaSoloPendientes = filtros.soloConCascoPendiente;
    }
    // Has to follow terminar: while a search counts as running, _pintar returns before it rebuilds
    // the cards.
    _pintar();
    co_return !falla;
}

GuardiaReenvio *CobrarCascoView::guardiaCobro(const QString &idVenta,
                                              const QString &idDetalle) const
{
    return _guardiasCobro.value(claveLinea(idVenta, idDetalle));
}

// The stored pointer turns null once its button is destroyed, so the result is null both for an
// unknown line and for a button that is gone.
QPushButton *CobrarCascoView::botonCobro(const QString &idVenta, const QString &idDetalle) const
{
    return _botonesCobro.value(claveLinea(idVenta, idDetalle));
}

// A charge without an answer is read from the search that follows: the line shows "Ya cobrado"
// or still offers its charge. "Solo con casco pendiente" drops a sale once none of its lines
// waits for a charge, so the sale's absence proves the charge, unless something else could have
// taken it out: a full list, or the end of the window. Then the next click asks first.
GuardiaReenvio *CobrarCascoView::_guardiaDe(const VentaLookup &venta,
                                            const DetalleVentaLookup &linea)
{
    // One guard per key, made the first time the line offers its charge and returned as it is from
    // then on, so a repaint keeps what the guard knows about an unanswered charge.
    const QString clave = claveLinea(venta, linea);
    if (GuardiaReenvio *guardia = _guardiasCobro.value(clave))
        return guardia;
    auto *guardia = new GuardiaReenvio(nullptr, nullptr, this);
    _guardiasCobro.insert(clave, guardia);
    // The view is built anew each time its tab is shown: the doubt stays with the session.
    guardia->recordarEn(u"casco\n"_s + clave);
    QPointer<CobrarCascoView> self(this);
    // A day's margin: the sale must not leave the window before the search runs.
    const bool reciente = venta.fechaVenta &&
                          *venta.fechaVenta > QDateTime::currentDateTimeUtc().addDays(-(kDias - 1));
    GuardiaReenvio::AlEnviar alEnviar = [self, clave, reciente]() -> GuardiaReenvio::Reconocer {
        return [self, clave, reciente](int) {
            if (!self)
                return Reconocimiento::noAparece;
            // A line that is still listed answers for itself, whatever the filter was.
            for (const VentaLookup &v : std::as_const(self->_ventas))
                for (const DetalleVentaLookup &l : v.detalles)
                    if (claveLinea(v, l) == clave)
                        return l.yaTieneCasco ? Reconocimiento::guardada
                                              : Reconocimiento::noAparece;
            // Reached when the line is not in the list. With the filter on and a sale from three
            // days ago, 12 results mean it was charged, while 40 leave it open. A sale 59 days old
            // or older, or one without a date, is not "reciente" and is left open too.
            const bool sinPendientes =
                self->_listaSoloPendientes && reciente && self->_ventas.size() < kLimite;
            return sinPendientes ? Reconocimiento::guardada : Reconocimiento::noAparece;
        };
    };
    GuardiaReenvio::Recargar recargar = [self]() -> QCoro::Task<ResultadoRecarga> {
        if (!self)
            co_return ResultadoRecarga();
        const bool fresca = co_await self->_buscar();
        if (!self)
            co_return ResultadoRecarga();
        // An overtaken search is no answer either, so it counts as failed. Its text is empty while
        // the error label is hidden, which each new search does at its start.
        if (fresca)
            co_return ResultadoRecarga(true);
        co_return ResultadoRecarga::fallida(self->_error->isHidden() ? QString()
                                                                     : self->_error->text());
    };
    guardia->establecerRevision(std::move(recargar), std::move(alEnviar));
    avisarEnBarra(guardia, _superficie, avisoDeGuardiaGarantias);
    // The repaint that ends _buscar happens inside the guard's reload, when _actualizarBotones
    // still finds recargando() true. Without this second pass the line's button would stay off.
    connect(guardia, &GuardiaReenvio::revisada, this, [this] { _actualizarBotones(); });
    return guardia;
}

// A line's button is off while its charge runs or while the search after an unanswered charge
// runs; a search rebuilds the buttons, so this is asked after each.
void CobrarCascoView::_actualizarBotones()
{
    for (auto it = _botonesCobro.cbegin(); it != _botonesCobro.cend(); ++it) {
        if (!it.value())
            continue;
        const GuardiaReenvio *guardia = _guardiasCobro.value(it.key());
        it.value()->setEnabled(!_cobrando.contains(it.key()) &&
                               !(guardia && guardia->recargando()));
    }
}

// The sale and the line are taken by value because a search may replace _ventas during the waits
// below, which would leave references dangling.
QCoro::Task<> CobrarCascoView::cobrar(VentaLookup venta, DetalleVentaLookup linea,
                                      QPointer<QPushButton> boton)
{
    QPointer<CobrarCascoView> self(this);
    const QString clave = claveLinea(venta, linea);
    QPointer<GuardiaReenvio> guardia = _guardiaDe(venta, linea);
    if (_cobrando.contains(clave) || !guardia->admiteClic())
        co_return;
    // The button is off at once: the question below may take a while.
    if (boton)
        boton->setEnabled(false);
    const bool admitido = co_await guardia->admitirEnvio();
    if (!self || !guardia)
        co_return;
    // _cobrando is asked again because a search that ends during the question rebuilds the button,
    // enabled, as the key is not in the set yet. A second click can then get this far, and the
    // first to insert the key goes on. There is no wait between this test and the insert, so
    // nothing comes between them.
    if (!admitido || _cobrando.contains(clave)) {
        _actualizarBotones();
        co_return;
    }
    _cobrando.insert(clave);
    _actualizarBotones();
    // The line's amount as the server gave it: the quantity never multiplies it.
    const double monto = linea.montoCasco;
    // The outcome comes back as a value with three cases used below: done, failed, or unknown when
    // no answer arrived.
    const ResultadoEscritura resultado =
        co_await resultadoDe(_cascos->cobrar(_companyId, linea.idProducto, venta.idVenta, monto));
    if (!self || !guardia)
        co_return;
    _cobrando.remove(clave);
    if (!resultado.hecha()) {
        // Without an answer the guard says so, searches again and tells whether it was charged.
        if (!resultado.desconocida())
            errorGarantias(_superficie, resultado.falla);
        // Called before the buttons are updated, so that a search the guard starts for an
        // unanswered charge is already seen and keeps the button off. After a plain failure the
        // button comes back for another try.
        guardia->terminar(resultado);
        _actualizarBotones();
        // The charge may have gone through, so the counters are reloaded. The list is not searched
        // here because the guard does that itself. A plain failure reloads nothing.
        if (resultado.desconocida())
            lanzarSinEsperar(_alCobrar());
        co_return;
    }
    guardia->terminar(resultado);
    // The button is not turned on again here: the new list decides whether the line still has one.
    // Neither reload is awaited, so the success message does not depend on them.
    lanzarSinEsperar(_alCobrar());
    lanzarSinEsperar(buscar());
    exitoGarantias(_superficie,
                   u"Casco de %1 cobrado sobre %2"_s.arg(fmtGarantias(monto), venta.folioDisplay));
}

// Called at the start and at the end of a search. At the start it updates just the indicator and
// the empty text, so a reader keeps the cards and their scroll position; at the end it rebuilds
// the list from _ventas, after a failure too.
void CobrarCascoView::_pintar()
{
    _indicador->setVisible(_guardia.cargando());
    const bool vacia = _ventas.isEmpty();
    _vacio->setVisible(vacia);
    _desplazable->setVisible(!vacia);
    _vacio->setText(_guardia.cargando() ? u"Buscando..."_s : u"No hay ventas que coincidan"_s);
    // While a search runs the list on screen stays as it is.
    if (_guardia.cargando())
        return;
    // The cards and the button table are emptied together, since both refer to the widgets of the
    // earlier paint. _guardiasCobro and _cobrando are left alone: they belong to the lines, and
    // _actualizarBotones applies them to the new buttons.
    vaciarLayout(_lista);
    _tarjetas.clear();
    _botonesCobro.clear();
    for (const VentaLookup &venta : std::as_const(_ventas)) {
        TarjetaDesplegable *tarjeta = _tarjeta(venta);
        _tarjetas.append(tarjeta);
        _lista->addWidget(tarjeta);
    }
    _lista->addStretch(1);
    _actualizarBotones();
}

// Each line ends in one of three ways: a dash when no core is required, "Ya cobrado" when it has
// one, or a button when it still waits. A sale without a customer name is titled "Mostrador".
TarjetaDesplegable *CobrarCascoView::_tarjeta(const VentaLookup &venta)
{
    auto *encabezado = new QWidget;
    auto *fila = new QHBoxLayout(encabezado);
    fila->setContentsMargins(12, 8, 12, 8);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = crearEtiqueta(venta.folioDisplay + u"  ·  "_s +
                                 venta.nombreCliente.value_or(u"Mostrador"_s));
    titulo->setObjectName(u"titulo"_s);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(titulo);
    auto *fecha = etiquetaGrisCasco(fechaGarantias(venta.fechaVenta));
    fecha->setObjectName(u"fecha"_s);
    textos->addWidget(fecha);
    fila->addLayout(textos, 1);
    auto *total = crearEtiqueta(fmtGarantias(venta.total));
    total->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(total, QColor(colores::exito));
    fila->addWidget(total);

    auto *cuerpo = new QWidget;
    auto *lineas = new QVBoxLayout(cuerpo);
    lineas->setContentsMargins(12, 0, 12, 8);
    lineas->setSpacing(10);
    for (const DetalleVentaLookup &linea : venta.detalles) {
        auto *renglon = new QHBoxLayout;
        auto *textosLinea = new QVBoxLayout;
        textosLinea->setSpacing(2);
        auto *arriba = new QHBoxLayout;
        auto *nombre = new EtiquetaLineas(linea.nombreProducto, 2);
        arriba->addWidget(nombre, 1);
        if (!linea.requiereCasco) {
            auto *guion = crearEtiqueta(u"—"_s);
            guion->setObjectName(u"sinCasco"_s);
            colorearEtiqueta(guion, QColor(colores::blanco));
            arriba->addWidget(guion);
        } else if (linea.yaTieneCasco) {
            auto *marca = new QLabel;
            marca->setPixmap(pixmapIcono(Icono::exito, 16, QColor(colores::exito), devicePixelRatioF()));
            arriba->addWidget(marca);
            auto *cobrado = crearEtiqueta(u"Ya cobrado"_s);
            cobrado->setObjectName(u"yaCobrado"_s);
            colorearEtiqueta(cobrado, QColor(colores::exito));
            arriba->addWidget(cobrado);
        }
        textosLinea->addLayout(arriba);
        textosLinea->addWidget(etiquetaGrisCasco(formatearEntero(linea.cantidad) + u" × "_s +
                                                 fmtGarantias(linea.precioUnitario)));
        renglon->addLayout(textosLinea, 1);
        if (linea.requiereCasco && !linea.yaTieneCasco) {
            auto *boton = new QPushButton(u"Cobrar %1"_s.arg(fmtGarantias(linea.montoCasco)));
            boton->setObjectName(u"cobrar"_s);
            QColor apagado(colores::aviso);
            apagado.setAlphaF(0.4);
            darAspecto(boton, {.fondo = QColor(colores::aviso),
                               .texto = QColor(colores::sobreAviso),
                               .sinBorde = true,
                               .radio = 14,
                               .rellenoV = 6,
                               .rellenoH = 14,
                               .fondoDeshabilitado = apagado});
            QPointer<QPushButton> guardado(boton);
            // Called for its effect: the guard exists as soon as the button does, so guardiaCobro
            // finds it before the first click.
            _guardiaDe(venta, linea);
            _botonesCobro.insert(claveLinea(venta, linea), guardado);
            // The captures are copies: `venta` and `linea` refer to elements of _ventas, which the
            // next search replaces while this button may still be on screen.
            connect(boton, &QPushButton::clicked, this, [this, venta, linea, guardado] {
                lanzarSinEsperar(cobrar(venta, linea, guardado));
            });
            renglon->addWidget(boton, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        lineas->addLayout(renglon);
    }
    auto *tarjeta = new TarjetaDesplegable(encabezado, cuerpo);
    return tarjeta;
}

} // namespace tvx
