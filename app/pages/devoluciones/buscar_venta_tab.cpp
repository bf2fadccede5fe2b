/*
 * Lets the user pick a recent sale, return units of its lines, cancel it whole or reprint its
 * ticket. The screen is rebuilt by _pintar from a few members: the list, the open sale, the chosen
 * quantities, the notice text and the busy flags; so code changes the state first and then
 * repaints. A return or cancellation reads the sale's open receivable, shows a dialog with the
 * estimated refund, sends the request from that dialog, and then tells the user what the server
 * recorded. The requests are coroutines during which the tab can be destroyed, hence the QPointer
 * to itself checked after each wait before members are touched again.
 */
#include "pages/devoluciones/buscar_venta_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/printing/printer_service.h"
#include "core/printing/printer_settings.h"
#include "core/printing/recibo_data.h"
#include "core/services/cuentas_service.h"
#include "core/services/venta_service.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/devoluciones/desglose_reembolso.h"
#include "pages/devoluciones/devoluciones_service.h"
#include "pages/devoluciones/dialogo_motivo.h"
#include "pages/devoluciones/mensaje_devoluciones.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {


// A card that opens something on a click.
class TarjetaPulsable : public QFrame
{
public:
    // The callback is called without a check, so it must not be empty.
    explicit TarjetaPulsable(std::function<void()> alPulsar) : _alPulsar(std::move(alPulsar))
    {
        marcarComoTarjeta(this);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Nothing touches the card after the callback, since opening a sale repaints the tab and
    // discards this very card.
    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
            _alPulsar();
    }

private:
    std::function<void()> _alPulsar;
};

QLabel *etiqueta(const QString &texto, int tamano = tema::textoNormal,
                 QFont::Weight peso = QFont::Normal)
{
    auto *l = crearEtiqueta(texto);
    l->setFont(fuente(tamano, peso));
    return l;
}

QLabel *atenuada(const QString &texto)
{
    auto *l = etiqueta(texto, tema::textoPequeno);
    colorearEtiqueta(l, QColor(colores::textoSecundario));
    return l;
}

QLabel *crearInsigniaCancelada()
{
    auto *l = new QLabel(u"CANCELADA"_s);
    l->setFont(fuente(tema::textoPequeno, QFont::Bold));
    darAspecto(l, {.fondo = QColor(colores::rojoOscuro),
                   .texto = QColor(colores::blanco),
                   .radio = 8,
                   .rellenoV = 2,
                   .rellenoH = 8});
    return l;
}

// A sale without a customer name is shown as a counter sale.
QString clienteOMostrador(const VentaLookup &venta)
{
    return venta.nombreCliente.value_or(u"Mostrador"_s);
}

QToolButton *botonPaso(const QString &texto)
{
    auto *b = new QToolButton;
    b->setText(texto);
    b->setFont(fuente(tema::textoGrande, QFont::Bold));
    b->setFixedSize(34, 34);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Said over a refund whose split against the sale's receivable could not be worked out.
QString avisoSinCuenta()
{
    return u"No se pudo consultar la cuenta por cobrar de esta venta. Si el cliente aún debe "
           u"parte de ella, esa parte se descuenta de su cuenta y no se le entrega."_s;
}

// The receivable a credit sale opened, while it is still open; none when the sale opened none
// or it is settled. Throws when the accounts cannot be read.
QCoro::Task<std::optional<CuentaCobrar>> cuentaAbiertaDe(QString idEmpresa, VentaLookup venta)
{
    // A sale that opened no receivable is answered without a request, so a plain cash sale does
    // not depend on the accounts being readable.
    if (!venta.idCuentaCobrar)
        co_return std::nullopt;
    CxCService cuentas;
    const QList<CuentaCobrar> abiertas = co_await cuentas.listarCuentas(idEmpresa, true);
    // An account matches by its own id or by the sale it names. The first match settles the
    // answer: if it admits no payments or its balance is 0, the search ends with none instead of
    // trying later accounts.
    for (const CuentaCobrar &cuenta : abiertas)
        if (cuenta.idCuenta == *venta.idCuentaCobrar ||
            (cuenta.idVenta && *cuenta.idVenta == venta.idVenta)) {
            if (!cuenta.admitePagos() || cuenta.saldo <= 0)
                co_return std::nullopt;
            co_return cuenta;
        }
    co_return std::nullopt;
}

// The sale's open receivable as far as it could be read: what a refund is split against, or the
// warning that it could not be known (reported unless the network is to blame).
struct CuentaDeVenta
{
    // Empty together with aviso means that the sale has no open receivable. Empty with aviso set
    // means that it is not known whether there is one.
    std::optional<CuentaCobrar> cuenta;
    std::optional<QString> aviso;
};

// The arguments are taken by value because the coroutine outlives the call expression: a reference
// could dangle once it is suspended. A failed read becomes a notice instead of an exception, so
// the return or cancellation can still go on.
QCoro::Task<CuentaDeVenta> leerCuentaDeVenta(QString idEmpresa, VentaLookup venta)
{
    CuentaDeVenta leida;
    try {
        leida.cuenta = co_await cuentaAbiertaDe(std::move(idEmpresa), std::move(venta));
    } catch (...) {
        reportarSalvoConexion(std::current_exception());
        leida.aviso = avisoSinCuenta();
    }
    co_return leida;
}

// What the cancellation dialog states: the sale and its total; after returns or with an open
// receivable, what is paid back (and how, when the sale says) and what is cancelled.
QString resumenCancelacion(const VentaLookup &venta, const std::optional<CuentaCobrar> &cuenta)
{
    // With nothing returned and nothing owed the text is just the folio and the total. With 100 of
    // 500 already returned, 300 to refund and 100 still owed, it gives the 300 first, then a line
    // for the 100 that is cancelled and a line for the 100 of 500 returned before.
    const double devuelto = montoYaDevuelto(venta);
    const DesgloseReembolso d =
        desgloseCancelacion(venta, cuenta ? std::optional(cuenta->saldo) : std::nullopt);
    if (devuelto <= 0 && d.aCuenta <= 0)
        return venta.folioDisplay + u" · "_s + fmtDevoluciones(venta.total);
    QString resumen =
        u"%1 · %2 por reembolsar"_s.arg(venta.folioDisplay, fmtDevoluciones(d.reembolso));
    const bool seSabeComo = !venta.pagos.isEmpty() || (cuenta && !cuenta->pagos.isEmpty());
    if (cuenta && d.reembolso > 0 && seSabeComo)
        resumen += u' ' + textoMetodos(reembolsoPorMetodo(venta, &*cuenta, d.reembolso));
    if (d.aCuenta > 0)
        resumen += u"\nSe cancela lo que el cliente aún debe de esta venta: %1"_s.arg(
            fmtDevoluciones(d.aCuenta));
    if (devuelto > 0)
        resumen += u"\n(ya se devolvieron %1 de %2)"_s.arg(fmtDevoluciones(devuelto),
                                                           fmtDevoluciones(venta.total));
    return resumen;
}

// Opens a confirmation and waits for it; done when it closed accepted (its request went through,
// or the reload after no answer showed it).
QCoro::Task<Guardado> confirmado(DialogoMotivo *nuevo)
{
    // The dialog is a child of the tab and can be destroyed with it during the wait, so it is held
    // by a QPointer and looked at again only if it still exists.
    QPointer<DialogoMotivo> dialogo = nuevo;
    const int resultado = co_await esperarDialogo(dialogo);
    Guardado guardado;
    guardado.hecho = resultado == QDialog::Accepted;
    if (dialogo) {
        // Read before deleteLater, and only for an accepted dialog: it tells whether the request's
        // own answer or a later reload proved the write, which decides the figures the user is
        // told.
        guardado.porRevision = guardado.hecho && dialogo->guardia()->guardadaPorRevision();
        dialogo->deleteLater();
    }
    co_return guardado;
}

} // namespace

// The services come from the caller and have to stay alive while the tab runs its requests.
BuscarVentaTab::BuscarVentaTab(QString companyId, VentaService *ventas,
                               DevolucionesService *devoluciones, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicioVentas(ventas),
      _servicioDevoluciones(devoluciones)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto *desplazable = new QScrollArea;
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    // The one layout that _pintar empties and fills again; the scroll area around it stays.
    _zona = new QVBoxLayout(contenido);
    _zona->setContentsMargins(0, 0, 8, 0);
    _zona->setSpacing(10);
    desplazable->setWidget(contenido);
    raiz->addWidget(desplazable);
    // Must come last: a QCoro task runs at once up to its first real wait, and buscar paints into
    // _zona before that.
    lanzarSinEsperar(buscar());
}

// A line that was never touched has no entry and counts as 0.
qint64 BuscarVentaTab::cantidadElegida(const QString &idDetalle) const
{
    for (const auto &[id, cantidad] : _cantidades)
        if (id == idDetalle)
            return cantidad;
    return 0;
}

void BuscarVentaTab::_mensaje(const QString &texto, bool error)
{
    mensajeDevoluciones(this, texto, error);
}

QCoro::Task<> BuscarVentaTab::buscar()
{
    QPointer<BuscarVentaTab> self(this);
    // The number ties the answer to this run of the search. terminar takes it back below, and when
    // it says no, the result is dropped without a repaint.
    const int numero = _guardia.iniciar();
    // Painted before the request so that the spinner, or "Buscando..." over an empty list, shows
    // while it runs.
    _pintar();
    std::optional<QList<VentaLookup>> ventas;
    std::exception_ptr falla;
    try {
        // The 30 goes with the heading "Ventas de los últimos 30 días" in _busqueda, so the two
        // have to change together.
        ventas = co_await _servicioVentas->obtenerVentas(_companyId, 30, 50);
    } catch (...) {
        // Only stored here, because reporting it and showing a message use the tab, which has to
        // be checked first.
        falla = std::current_exception();
    }
    // The order matters: _guardia is a member and may be touched only after self has proved that
    // the tab still exists.
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (ventas) {
        _ventas = std::move(*ventas);
    } else {
        // _ventas is left as it was, so a failed reload keeps the earlier list on screen.
        reportarSalvoConexion(falla);
        _mensaje(mensajeDeError(falla), true);
    }
    _pintar();
}

void BuscarVentaTab::abrirVenta(const VentaLookup &venta)
{
    // The tab keeps its own copy of the sale. Quantities and notice belong to the sale opened
    // before and are dropped with it.
    _abierta = venta;
    _cantidades.clear();
    _textoAvisoMonto.clear();
    _pintar();
}

void BuscarVentaTab::cerrarVenta()
{
    // A running return or cancellation still works on _abierta, so the sale cannot be closed until
    // it ends.
    if (_ocupado)
        return;
    _abierta.reset();
    _cantidades.clear();
    _textoAvisoMonto.clear();
    _pintar();
}

// Does not check the range; the step buttons do that before calling. An entry is updated in place,
// so each line has at most one. One brought back to 0 stays in the list and is filtered out by
// procesarDevolucion.
void BuscarVentaTab::_cambiarCantidad(const QString &idDetalle, qint64 cantidad)
{
    if (_ocupado)
        return;
    for (auto &entrada : _cantidades)
        if (entrada.first == idDetalle) {
            entrada.second = cantidad;
            _pintar();
            return;
        }
    _cantidades.append({idDetalle, cantidad});
    _pintar();
}

// Rebuilds the whole view, so widgets do not survive a repaint and whatever must last has to live
// in a member that is not a widget. Pointers to pieces the current view does not create stay null.
void BuscarVentaTab::_pintar()
{
    vaciarLayout(_zona);
    // The old widgets are deleted later: nothing may point at them meanwhile.
    _tarjetas.clear();
    _filas.clear();
    _vacio = nullptr;
    _encabezado = nullptr;
    _subtitulo = nullptr;
    _insignia = nullptr;
    _recargar = nullptr;
    _volver = nullptr;
    _reimprimir = nullptr;
    _devolver = nullptr;
    _cancelar = nullptr;
    _avisoMonto = nullptr;
    _zona->addWidget(_abierta ? _detalleVenta(*_abierta) : _busqueda());
    _zona->addStretch(1);
}

QWidget *BuscarVentaTab::_busqueda()
{
    auto *vista = new QWidget;
    auto *columna = new QVBoxLayout(vista);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);

    auto *cabecera = new QHBoxLayout;
    auto *titulo = new EtiquetaRecortada(u"Ventas de los últimos 30 días"_s);
    titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabecera->addWidget(titulo, 1);
    // During a reload the old cards stay visible and usable; only this spinner shows that a search
    // is running.
    if (buscando())
        cabecera->addWidget(new IndicadorCircular(18));
    _recargar = crearBoton(u"Recargar"_s, VarianteBoton::tonal);
    _recargar->setIcon(icono(Icono::refrescar));
    _recargar->setToolTip(u"Recargar (F5)"_s);
    connect(_recargar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(buscar()); });
    cabecera->addWidget(_recargar);
    columna->addLayout(cabecera);

    if (_ventas.isEmpty()) {
        _vacio = etiqueta(buscando() ? u"Buscando..."_s : u"No hay ventas para mostrar"_s);
        _vacio->setAlignment(Qt::AlignCenter);
        colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
        columna->addSpacing(40);
        columna->addWidget(_vacio);
        return vista;
    }
    for (const VentaLookup &venta : std::as_const(_ventas)) {
        TarjetaVista t;
        t.idVenta = venta.idVenta;
        // The sale is captured by value, because a reload can replace _ventas while the card is
        // still on screen.
        auto *tarjeta = new TarjetaPulsable([this, venta] { abrirVenta(venta); });
        auto *fila = new QHBoxLayout(tarjeta);
        fila->setContentsMargins(16, 12, 16, 12);
        auto *izquierda = new QVBoxLayout;
        t.titulo = etiqueta(venta.folioDisplay + u" · "_s + clienteOMostrador(venta),
                            tema::textoNormal, QFont::Bold);
        // Room for two lines of text and 4 pixels more: with a line spacing of 18 the limit is 40.
        // A long customer name therefore cannot stretch the card.
        t.titulo->setMaximumHeight(t.titulo->fontMetrics().lineSpacing() * 2 + 4);
        t.fecha = atenuada(fechaDevoluciones(venta.fechaVenta));
        izquierda->addWidget(t.titulo);
        izquierda->addWidget(t.fecha);
        fila->addLayout(izquierda, 1);
        auto *derecha = new QVBoxLayout;
        t.total = etiqueta(fmtDevoluciones(venta.total), tema::textoNormal, QFont::Bold);
        colorearEtiqueta(t.total, QColor(colores::exito));
        t.total->setAlignment(Qt::AlignRight);
        derecha->addWidget(t.total);
        // t.cancelada is set only for a cancelled sale; otherwise the card has no such label.
        if (venta.estaCancelada()) {
            t.cancelada = etiqueta(u"CANCELADA"_s, 10, QFont::Bold);
            colorearEtiqueta(t.cancelada, QColor(colores::error));
            t.cancelada->setAlignment(Qt::AlignRight);
            derecha->addWidget(t.cancelada);
        }
        derecha->addStretch(1);
        fila->addLayout(derecha);
        t.tarjeta = tarjeta;
        columna->addWidget(tarjeta);
        _tarjetas.append(t);
    }
    return vista;
}

// venta refers to the open sale itself, so it is used only while building. The button handlers
// capture the tab instead and read its state at the time of the click.
QWidget *BuscarVentaTab::_detalleVenta(const VentaLookup &venta)
{
    auto *vista = new QWidget;
    auto *columna = new QVBoxLayout(vista);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);

    auto *cabecera = new QHBoxLayout;
    _volver = new QToolButton;
    _volver->setIcon(icono(Icono::chevronIzquierda));
    _volver->setToolTip(u"Volver a la lista"_s);
    _volver->setAutoRaise(true);
    // Matches the check in cerrarVenta, which would ignore the click while an operation runs.
    _volver->setEnabled(!_ocupado);
    connect(_volver, &QToolButton::clicked, this, [this] { cerrarVenta(); });
    cabecera->addWidget(_volver);
    auto *textos = new QVBoxLayout;
    _encabezado = etiqueta(venta.folioDisplay, tema::textoGrande, QFont::Bold);
    _subtitulo =
        atenuada(clienteOMostrador(venta) + u" · "_s + fechaDevoluciones(venta.fechaVenta));
    textos->addWidget(_encabezado);
    textos->addWidget(_subtitulo);
    cabecera->addLayout(textos, 1);
    _reimprimir = new QToolButton;
    _reimprimir->setIcon(icono(Icono::impresora));
    _reimprimir->setToolTip(u"Reimprimir ticket"_s);
    _reimprimir->setAutoRaise(true);
    connect(_reimprimir, &QToolButton::clicked, this, [this] {
        if (!_reimprimiendo)
            lanzarSinEsperar(reimprimirTicket());
    });
    // The button is still created and added while printing, only hidden, so botonReimprimir gives
    // a widget and the spinner takes its place on screen.
    if (_reimprimiendo) {
        _reimprimir->hide();
        cabecera->addWidget(new IndicadorCircular(18));
    }
    cabecera->addWidget(_reimprimir);
    if (venta.estaCancelada()) {
        _insignia = crearInsigniaCancelada();
        cabecera->addWidget(_insignia);
    }
    columna->addLayout(cabecera);

    // The text lives in a member because the box is rebuilt at each repaint. It stays until a sale
    // is opened, the view is closed or another return or cancellation starts.
    if (!_textoAvisoMonto.isEmpty()) {
        _avisoMonto = new CajaAviso(CajaAviso::Tipo::aviso);
        _avisoMonto->mostrar(_textoAvisoMonto);
        columna->addWidget(_avisoMonto);
    }
    columna->addWidget(
        etiqueta(u"Total: %1"_s.arg(fmtDevoluciones(venta.total)), tema::textoGrande, QFont::Bold));
    columna->addWidget(etiqueta(u"Líneas de la venta"_s, tema::textoNormal, QFont::DemiBold));
    for (const DetalleVentaLookup &linea : venta.detalles)
        columna->addWidget(_filaDetalle(venta, linea));

    // A cancelled sale offers neither action. One whose units have all been returned loses the
    // return button but can still be cancelled.
    if (!venta.estaCancelada()) {
        if (venta.tieneAlgoDisponibleParaDevolver()) {
            _devolver = crearBoton(u"Procesar devolución de lo seleccionado"_s);
            _devolver->setIcon(icono(Icono::devolucion, QColor(colores::sobrePrimario)));
            _devolver->setEnabled(!_ocupado);
            connect(_devolver, &QPushButton::clicked, this,
                    [this] { lanzarSinEsperar(procesarDevolucion()); });
            columna->addWidget(_devolver);
        }
        _cancelar = crearBoton(u"Cancelar venta completa"_s, VarianteBoton::contorno);
        _cancelar->setIcon(icono(Icono::cerrar, QColor(colores::rojoOscuro)));
        colorearBoton(_cancelar, colores::rojoOscuro);
        _cancelar->setEnabled(!_ocupado);
        connect(_cancelar, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(cancelarVentaCompleta()); });
        columna->addWidget(_cancelar);
    }
    return vista;
}

// The card takes one of three forms: figures only for a cancelled sale, a note for a line returned
// in full, or the step buttons. For 5 units sold and 2 returned, disponible is 3 and the buttons
// run from 0 to 3.
QWidget *BuscarVentaTab::_filaDetalle(const VentaLookup &venta, const DetalleVentaLookup &linea)
{
    FilaVista f;
    f.idDetalle = linea.idDetalle;
    auto *tarjeta = new QFrame;
    marcarComoTarjeta(tarjeta);
    auto *columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(16, 12, 16, 12);
    columna->setSpacing(6);
    f.nombre = etiqueta(linea.nombreProducto, tema::textoNormal, QFont::Bold);
    columna->addWidget(f.nombre);
    QString detalle = formatearEntero(linea.cantidad) + u" × "_s +
                      fmtDevoluciones(linea.precioUnitario) + u" = "_s +
                      fmtDevoluciones(linea.subtotal);
    // The returned units are added only when there are some, so an untouched line shows just
    // quantity, price and subtotal.
    if (linea.cantidadDevuelta > 0)
        detalle += u"  ·  ya devueltos: %1"_s.arg(formatearEntero(linea.cantidadDevuelta));
    f.detalle = atenuada(detalle);
    columna->addWidget(f.detalle);

    const qint64 disponible = linea.cantidad - linea.cantidadDevuelta;
    if (venta.estaCancelada()) {
        // nothing more
    } else if (disponible <= 0) {
        f.nota = atenuada(u"Ya se devolvió por completo"_s);
        QFont italica = f.nota->font();
        italica.setItalic(true);
        f.nota->setFont(italica);
        columna->addWidget(f.nota);
    } else {
        // The chosen count comes from _cantidades, which is how it survives the repaint that each
        // step causes.
        const qint64 elegida = cantidadElegida(linea.idDetalle);
        auto *pasos = new QHBoxLayout;
        pasos->setSpacing(8);
        pasos->addWidget(etiqueta(u"Devolver:"_s));
        f.menos = botonPaso(u"−"_s);
        f.menos->setToolTip(u"Uno menos"_s);
        f.menos->setEnabled(elegida >= 1 && !_ocupado);
        f.cuenta = etiqueta(formatearEntero(elegida), tema::textoNormal, QFont::Bold);
        f.cuenta->setMinimumWidth(28);
        f.cuenta->setAlignment(Qt::AlignCenter);
        f.mas = botonPaso(u"+"_s);
        f.mas->setToolTip(u"Uno más"_s);
        // With 3 available, "+" is off once 3 are chosen and "−" is off at 0. Both are off during
        // an operation, when _cambiarCantidad would ignore them anyway.
        f.mas->setEnabled(elegida < disponible && !_ocupado);
        f.disponibles = atenuada(u"de %1 disponibles"_s.arg(formatearEntero(disponible)));
        // Copied for the handlers because linea lies inside the open sale, which a reload
        // replaces.
        const QString id = linea.idDetalle;
        // The count is read again at the click instead of being captured, so a click that reaches
        // a button already replaced still works from the current number.
        connect(f.menos, &QToolButton::clicked, this, [this, id] {
            const qint64 actual = cantidadElegida(id);
            if (actual >= 1)
                _cambiarCantidad(id, actual - 1);
        });
        connect(f.mas, &QToolButton::clicked, this, [this, id, disponible] {
            const qint64 actual = cantidadElegida(id);
            if (actual < disponible)
                _cambiarCantidad(id, actual + 1);
        });
        pasos->addWidget(f.menos);
        pasos->addWidget(f.cuenta);
        pasos->addWidget(f.mas);
        pasos->addWidget(f.disponibles);
        pasos->addStretch(1);
        columna->addLayout(pasos);
    }
    _filas.append(f);
    return tarjeta;
}

// Runs in a fixed order: collect the lines, read the receivable, estimate the split, let the
// dialog send the request, report and reload. A dialog closed without success skips the last two
// and leaves the chosen quantities for another try.
QCoro::Task<> BuscarVentaTab::procesarDevolucion()
{
    if (!_abierta || _ocupado)
        co_return;
    QList<QPair<QString, qint64>> lineas;
    for (const auto &entrada : std::as_const(_cantidades))
        if (entrada.second > 0)
            lineas.append(entrada);
    // Checked before _ocupado is set, so this early way out leaves the tab usable.
    if (lineas.isEmpty()) {
        _mensaje(u"Indica cuántas piezas se devuelven de al menos una línea"_s, true);
        co_return;
    }
    QPointer<BuscarVentaTab> self(this);
    // Locks quantities, closing and both operations from here to the end of the coroutine. Each
    // way out with the tab alive has to clear it and repaint, or the buttons stay disabled.
    _ocupado = true;
    _textoAvisoMonto.clear();
    _pintar();
    // A copy, because a reload during the dialog overwrites _abierta, while the estimate and the
    // request belong to the sale as it was when the user pressed the button.
    const VentaLookup venta = *_abierta;
    const QString idVenta = venta.idVenta;
    // A credit sale's return first lowers what is still owed on it: only the rest is paid back.
    const CuentaDeVenta leida = co_await leerCuentaDeVenta(_companyId, venta);
    if (!self)
        co_return;
    // An unread receivable and an absent one both give no balance here; the difference reaches the
    // user only through leida.aviso in the dialog.
    const std::optional<double> saldo =
        leida.cuenta ? std::optional(leida.cuenta->saldo) : std::nullopt;
    const DesgloseReembolso desglose = desglosar(montoDevolucion(venta, lineas), saldo);
    auto *dialogo = new DialogoDevolucion(
        desglose, leida.aviso,
        [self, lineas, idVenta](QString metodo, QString motivo) -> QCoro::Task<> {
            if (!self)
                return [](void) -> QCoro::Task<> { co_return; }();
            return self->_registrarDevolucion(lineas, idVenta, std::move(metodo),
                                              std::move(motivo));
        },
        this);
    // Landed when every line's returned units grew by what was sent, once for each send that
    // may have landed.
    auto reconocerDevolucion = [lineas](const VentaLookup &antes, const VentaLookup &ahora,
                                        int veces) {
        const auto devueltas = [](const VentaLookup &venta, const QString &id) -> qint64 {
            for (const DetalleVentaLookup &linea : venta.detalles)
                if (linea.idDetalle == id)
                    return linea.cantidadDevuelta;
            return -1;
        };
        // A line with 1 unit returned before and 2 sent must now show 3 after one send, or 5 when
        // veces is 2. The -1 marks a line not found: missing before is refused outright, and
        // missing now can never equal the expected sum.
        for (const auto &[id, cantidad] : lineas) {
            const qint64 previas = devueltas(antes, id);
            if (previas < 0 || devueltas(ahora, id) != previas + veces * cantidad)
                return Reconocimiento::noAparece;
        }
        return Reconocimiento::guardada;
    };
    _revisarConRecarga(dialogo, std::move(reconocerDevolucion));
    const Guardado hecho = co_await confirmado(dialogo);
    if (!self)
        co_return;
    if (hecho) {
        // The message uses the figures stored by _registrarDevolucion. The reload after it clears
        // the selection on success, so the same units are not offered for return again, while the
        // notice text survives the repaint.
        _informarDevolucion(hecho.porRevision, desglose, saldo);
        co_await recargarVentaActual();
        if (!self)
            co_return;
    }
    _ocupado = false;
    _pintar();
}

QCoro::Task<> BuscarVentaTab::_registrarDevolucion(QList<QPair<QString, qint64>> lineas,
                                                   QString idVenta, QString metodo, QString motivo)
{
    // The payload is built from the lines passed in, not from _cantidades, which a reload in the
    // dialog may have lowered in the meantime.
    QList<DetalleDevolucionPayload> detalles;
    for (const auto &[id, cantidad] : std::as_const(lineas))
        detalles.append(DetalleDevolucionPayload{id, cantidad});
    QPointer<BuscarVentaTab> self(this);
    // Cleared before sending, so a try that brings no readable answer cannot leave the figure of
    // an earlier one for _informarDevolucion to state.
    _montoRegistrado.reset();
    _metodoRegistrado.clear();
    std::optional<Devolucion> registrada;
    std::exception_ptr falla;
    try {
        registrada = co_await _servicioDevoluciones->crear(std::move(detalles), _companyId,
                                                           std::move(idVenta), std::move(metodo),
                                                           std::move(motivo));
    } catch (...) {
        falla = std::current_exception();
    }
    // The request may end after the tab is gone; then the figures are dropped, but the outcome is
    // still passed to the caller below.
    if (self && registrada) {
        _montoRegistrado = registrada->montoTotal;
        _metodoRegistrado = registrada->metodoReembolso;
    }
    // A 2xx is done even when its answer cannot be read: then there is no figure to state.
    if (!ResultadoEscritura::deReportando(falla).hecha())
        std::rethrow_exception(falla);
}

// Follows the same path as a return but takes its figures from the reloaded sale, so here the
// reload comes before the message.
QCoro::Task<> BuscarVentaTab::cancelarVentaCompleta()
{
    if (!_abierta || _ocupado)
        co_return;
    QPointer<BuscarVentaTab> self(this);
    _ocupado = true;
    _textoAvisoMonto.clear();
    _pintar();
    const VentaLookup venta = *_abierta;
    const QString idVenta = venta.idVenta;
    // After returns the cancellation gives back only what they did not, and what is still owed
    // on a credit sale is cancelled rather than paid back.
    const CuentaDeVenta leida = co_await leerCuentaDeVenta(_companyId, venta);
    if (!self)
        co_return;
    // The summary and the notice are worked out before the dialog opens and do not change while it
    // is open; only the reason comes from it.
    auto *dialogo = new DialogoCancelarVenta(
        resumenCancelacion(venta, leida.cuenta), leida.aviso,
        [self, idVenta](QString motivo) -> QCoro::Task<> {
            if (!self)
                return [](void) -> QCoro::Task<> { co_return; }();
            return self->_registrarCancelacion(idVenta, std::move(motivo));
        },
        this);
    // Neither the earlier copy nor the number of sends matters: cancelling sets a state, so
    // however often it was sent, the sale reads the same.
    auto reconocerCancelacion = [](const VentaLookup &, const VentaLookup &ahora, int) {
        return ahora.estado == u"cancelada"_s ? Reconocimiento::guardada
                                              : Reconocimiento::noAparece;
    };
    _revisarConRecarga(dialogo, std::move(reconocerCancelacion));
    const Guardado hecho = co_await confirmado(dialogo);
    if (!self)
        co_return;
    if (hecho) {
        // The sale as the server now has it says what the cancellation gives back.
        const bool recargada = co_await _recargarVenta(false);
        if (!self)
            co_return;
        // Gets the copy made before the cancellation, so that the estimate can be worked out again
        // and compared with what the server now holds.
        _informarCancelacion(hecho.porRevision, recargada, venta, leida.cuenta);
        // Refreshes the list so that it shows the sale as cancelled. _ocupado is still set, so the
        // detail view stays locked until the search ends.
        co_await buscar();
        if (!self)
            co_return;
    }
    _ocupado = false;
    _pintar();
}

QCoro::Task<> BuscarVentaTab::_registrarCancelacion(QString idVenta, QString motivo)
{
    QPointer<BuscarVentaTab> self(this);
    // Cleared before the request for the same reason as the return's figures: a total from an
    // earlier try must not pass for this one.
    _totalCancelado.reset();
    std::optional<double> total;
    std::exception_ptr falla;
    try {
        const VentaCreada cancelada =
            co_await _servicioVentas->cancelarVenta(std::move(idVenta), std::move(motivo));
        total = cancelada.total;
    } catch (...) {
        falla = std::current_exception();
    }
    // An answer that could not be read leaves this empty, and the report then depends on the
    // reloaded sale.
    if (self)
        _totalCancelado = total;
    // falla is null after a normal answer, so this relies on that case counting as done:
    // rethrow_exception needs a real exception. Anything not done goes back to the dialog that
    // asked for it.
    if (!ResultadoEscritura::deReportando(falla).hecha())
        std::rethrow_exception(falla);
}

// Tells the user what to pay back, from the server's amount rather than the estimate, and leaves a
// notice on the sale when the two differ.
void BuscarVentaTab::_informarDevolucion(bool porRevision, const DesgloseReembolso &estimado,
                                         std::optional<double> saldoAbierto)
{
    // Without the answer (unreadable, or only the reload showed the return) there is no figure
    // to pay back: "Historial" has it.
    if (porRevision || !_montoRegistrado) {
        _mensaje(porRevision ? GuardiaReenvio::textoGuardada()
                             : u"Devolución registrada correctamente."_s);
        _textoAvisoMonto = u"No se pudo leer cuánto registró el servidor por esta devolución: "
                           u"revisa el monto en \"Historial\" antes de reembolsar."_s;
        _pintar();
        return;
    }
    // Splits against the balance read before the return, since the return itself lowers it; a
    // balance read afterwards would count the deduction twice.
    const DesgloseReembolso registrado = desglosar(*_montoRegistrado, saldoAbierto);
    const QString metodo = textoMetodos({{_metodoRegistrado, registrado.reembolso}});
    QString cuanto;
    // A refund of 0 with 100 deducted says that no money is handed over; 60 and 40 names both
    // parts; 100 and 0 names only the refund and its method.
    if (registrado.reembolso <= 0)
        cuanto = u"No se entrega dinero: se descuentan %1 de lo que el cliente debe."_s.arg(
            fmtDevoluciones(registrado.aCuenta));
    else if (registrado.aCuenta > 0)
        cuanto = u"Reembolsa %1 %2 y se descuentan %3 de lo que el cliente debe."_s.arg(
            fmtDevoluciones(registrado.reembolso), metodo, fmtDevoluciones(registrado.aCuenta));
    else
        cuanto = u"Reembolsa %1 %2."_s.arg(fmtDevoluciones(registrado.reembolso), metodo);
    _mensaje(u"Devolución registrada correctamente. %1"_s.arg(cuanto));
    // Compared in whole cents, so rounding noise raises no notice: 100.00 and 100.004 both give
    // 10000, while 99.50 gives 9950 and is reported.
    if (std::llround(registrado.monto * 100) != std::llround(estimado.monto * 100)) {
        _textoAvisoMonto = u"El servidor registró %1, no %2 como se calculó; reembolsa %3."_s.arg(
            fmtDevoluciones(registrado.monto), fmtDevoluciones(estimado.monto),
            fmtDevoluciones(registrado.reembolso));
        _pintar();
    }
}

void BuscarVentaTab::_informarCancelacion(bool porRevision, bool recargada,
                                          const VentaLookup &antes,
                                          const std::optional<CuentaCobrar> &cuenta)
{
    // The balance is the one read before the cancellation, and it serves both the estimate and the
    // recorded split, so a difference between them comes from the sale and not from the account.
    const std::optional<double> saldo = cuenta ? std::optional(cuenta->saldo) : std::nullopt;
    const DesgloseReembolso estimado = desgloseCancelacion(antes, saldo);
    // The fresh copy, else the sale as it was with the total the answer gave.
    std::optional<VentaLookup> registrada;
    // The reloaded sale is preferred. Failing that, the total from the answer is put into the
    // earlier copy, but not when only a reload proved the cancellation. With neither there is no
    // figure and registrada stays empty.
    if (recargada && _abierta)
        registrada = *_abierta;
    else if (_totalCancelado && !porRevision) {
        registrada = antes;
        registrada->total = *_totalCancelado;
    }
    const QString hecha = porRevision ? GuardiaReenvio::textoGuardada()
                                      : u"Venta cancelada. El stock ya se restauró."_s;
    if (!registrada) {
        _mensaje(hecha);
        _textoAvisoMonto = u"No se pudo leer cuánto registró el servidor por esta cancelación: "
                           u"recarga la lista y abre la venta antes de reembolsar."_s;
        // The repaint is needed because the notice box exists only once the view is rebuilt with
        // its text.
        _pintar();
        return;
    }
    const DesgloseReembolso registrado = desgloseCancelacion(*registrada, saldo);
    // The payment methods can be named only if the sale or its receivable lists payments;
    // otherwise the message gives the amount alone.
    const bool seSabeComo = !registrada->pagos.isEmpty() || (cuenta && !cuenta->pagos.isEmpty());
    QString cuanto;
    if (registrado.reembolso <= 0)
        cuanto = u"No hay dinero que reembolsar."_s;
    else if (seSabeComo)
        cuanto = u"Reembolsa %1 %2."_s.arg(
            fmtDevoluciones(registrado.reembolso),
            textoMetodos(reembolsoPorMetodo(*registrada, cuenta ? &*cuenta : nullptr,
                                            registrado.reembolso)));
    else
        cuanto = u"Reembolsa %1."_s.arg(fmtDevoluciones(registrado.reembolso));
    _mensaje(hecha + u' ' + cuanto);
    // Here the refunds are compared, not the whole amounts as for a return. An estimate of 250.00
    // against a recorded 249.99 gives 25000 and 24999 cents, so the notice appears.
    if (std::llround(registrado.reembolso * 100) != std::llround(estimado.reembolso * 100)) {
        _textoAvisoMonto = u"El servidor registró %1, no %2 como se calculó; reembolsa %1."_s.arg(
            fmtDevoluciones(registrado.reembolso), fmtDevoluciones(estimado.reembolso));
        _pintar();
    }
}

// Gives the dialog's guard what it needs to settle a send without a clear answer: a way to reload
// the sale, and a way to compare it with how it was before. reconocer holds the rule for the
// operation in question.
void BuscarVentaTab::_revisarConRecarga(
    DialogoMotivo *dialogo,
    std::function<Reconocimiento(const VentaLookup &, const VentaLookup &, int)> reconocer)
{
    QPointer<BuscarVentaTab> self(this);
    GuardiaReenvio::Recargar recargar = [self]() -> QCoro::Task<ResultadoRecarga> {
        if (!self)
            co_return ResultadoRecarga();
        // Keeps the chosen quantities, because the dialog is still open and the user may yet close
        // it and go on from the same selection.
        const bool fresca = co_await self->_recargarVenta(true);
        if (!self || fresca)
            co_return ResultadoRecarga(fresca);
        // Passes on the text that _recargarVenta left in _errorRecarga, so the guard has the cause
        // of the failed reload.
        co_return ResultadoRecarga::fallida(self->_errorRecarga);
    };
    GuardiaReenvio::AlEnviar alEnviar = [self, reconocer = std::move(reconocer)] {
        if (!self || !self->_abierta)
            return GuardiaReenvio::Reconocer();
        // Copied at this moment because the reload overwrites _abierta; without the copy the sale
        // would be compared with itself.
        const VentaLookup antes = *self->_abierta;
        return GuardiaReenvio::Reconocer([self, reconocer, antes](int veces) {
            // With no sale open, or another one, nothing can be concluded about this send, so it
            // counts as not found.
            if (!self || !self->_abierta || self->_abierta->idVenta != antes.idVenta)
                return Reconocimiento::noAparece;
            return reconocer(antes, *self->_abierta, veces);
        });
    };
    dialogo->guardia()->establecerRevision(std::move(recargar), std::move(alEnviar));
    // The dialog is opened anew for the next try: a return or cancellation of this sale in
    // doubt asks first.
    dialogo->guardia()->recordarEn([self]() -> QString {
        // Returns and cancellations of one sale share the key, so a doubtful return also holds
        // back a cancellation and the other way round. The key is empty when the tab is gone or no
        // sale is open.
        return self && self->_abierta ? u"devolución\n"_s + self->_abierta->idVenta : QString();
    });
}

QCoro::Task<> BuscarVentaTab::recargarVentaActual()
{
    co_await _recargarVenta(false);
}

// Replaces the open sale with the server's copy and says whether that worked. On failure the old
// sale and the quantities stay, the user gets a message and _errorRecarga holds the cause.
QCoro::Task<bool> BuscarVentaTab::_recargarVenta(bool conservarElegidas)
{
    if (!_abierta)
        co_return false;
    QPointer<BuscarVentaTab> self(this);
    std::optional<VentaLookup> venta;
    std::exception_ptr falla;
    try {
        venta = co_await _servicioVentas->obtenerVenta(_abierta->idVenta);
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return false;
    if (venta) {
        _abierta = std::move(*venta);
        QList<QPair<QString, qint64>> elegidas;
        // Choices are kept only for lines that still exist and are cut to what is left: 4 chosen
        // on a line of 5 with 3 now returned becomes 2. Without the flag the selection ends up
        // empty.
        if (conservarElegidas) {
            for (const auto &[id, cantidad] : std::as_const(_cantidades))
                for (const DetalleVentaLookup &linea : std::as_const(_abierta->detalles))
                    if (linea.idDetalle == id)
                        elegidas.append(
                            {id, std::min(cantidad, linea.cantidad - linea.cantidadDevuelta)});
        }
        _cantidades = std::move(elegidas);
    } else {
        reportarSalvoConexion(falla);
        _mensaje(mensajeDeError(falla), true);
    }
    // Emptied on success, so the text of an earlier failure is not handed to the guard later.
    _errorRecarga = venta ? QString() : mensajeDeError(falla);
    _pintar();
    co_return venta.has_value();
}

// Has its own flag instead of _ocupado, so a ticket can print while a return or cancellation is
// under way, and the other way round. A second click during printing is ignored.
QCoro::Task<> BuscarVentaTab::reimprimirTicket()
{
    if (!_abierta || _reimprimiendo)
        co_return;
    QPointer<BuscarVentaTab> self(this);
    _reimprimiendo = true;
    _pintar();
    // Copied because the user may go back or open another sale before the ticket is sent.
    const VentaLookup venta = *_abierta;
    std::optional<ResultadoImpresion> resultado;
    std::exception_ptr falla;
    try {
        // Loaded anew for each ticket, so changed printer settings apply without reopening the
        // tab.
        PrinterSettings ajustes = PrinterSettings::cargar();
        EmpresaTicketInfo empresa = co_await _tickets.obtenerDatosEmpresa(_companyId);
        ReciboData recibo = ReciboData::desdeVentaLookup(venta);
        resultado = co_await PrinterService::imprimirTicketVenta(
            std::move(ajustes), std::move(empresa), std::move(recibo));
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    // Three outcomes: printed, refused with an optional message of its own, or an exception on the
    // way. Only the exception is reported, because a refusal arrives as a normal result.
    if (resultado && resultado->ok)
        _mensaje(u"Ticket enviado a imprimir"_s);
    else if (resultado)
        _mensaje(resultado->mensaje.value_or(u"No se pudo imprimir"_s), true);
    else {
        reportarSalvoConexion(falla);
        _mensaje(mensajeDeError(falla), true);
    }
    _reimprimiendo = false;
    _pintar();
}
// Like the getters below, gives the widget of the latest repaint, or null when the view has none.
// Ask again after each change instead of keeping the pointer.
CajaAviso *BuscarVentaTab::avisoMonto() const
{
    return _avisoMonto;
}

// Out of line: a QPointer gives its raw pointer only where the widget's type is complete.
QLabel *BuscarVentaTab::textoVacio() const { return _vacio; }
QLabel *BuscarVentaTab::encabezadoVenta() const { return _encabezado; }
QLabel *BuscarVentaTab::subtituloVenta() const { return _subtitulo; }
QLabel *BuscarVentaTab::insigniaCancelada() const { return _insignia; }
QPushButton *BuscarVentaTab::botonRecargar() const { return _recargar; }
QToolButton *BuscarVentaTab::botonVolver() const { return _volver; }
QToolButton *BuscarVentaTab::botonReimprimir() const { return _reimprimir; }
// Null in the list view, for a cancelled sale and for one with nothing left to return.
QPushButton *BuscarVentaTab::botonDevolver() const { return _devolver; }
QPushButton *BuscarVentaTab::botonCancelarVenta() const { return _cancelar; }

} // namespace tvx
