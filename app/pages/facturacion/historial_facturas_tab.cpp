/*
 * Shows a company's invoices as expandable cards and runs the follow-up actions they offer. cargar
 * fills _facturas, and _pintar rebuilds the visible page of cards from that list, the ids with an
 * action running and the ids left open. A card's button starts a coroutine that asks the user
 * first where needed and then goes through _ejecutar, which sends the request, reports the outcome
 * and reloads the list. The tab can be destroyed while a coroutine is suspended, so a coroutine
 * that goes on to use members after a suspension first checks a QPointer to the tab.
 */
#include "pages/facturacion/historial_facturas_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/services/facturacion_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"
#include "pages/facturacion/dialogos_factura.h"
#include "pages/facturacion/formato_facturacion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {


QPushButton *botonColor(const QString &texto, QRgb fondo)
{
    auto *b = crearBoton(texto, VarianteBoton::lleno);
    colorearBoton(b, fondo);
    return b;
}

QLabel *nota(const QString &texto, QRgb color, const QString &nombre)
{
    auto *l = crearEtiqueta(texto);
    l->setObjectName(nombre);
    colorearEtiqueta(l, QColor(color));
    return l;
}

// An invoice with no PAC cancellation state is not pending. A state that is present counts as
// pending unless it is exactly "cancelado", so even an empty text would count.
bool cancelacionPendiente(const Factura &f)
{
    return f.estadoCancelacionPac && *f.estadoCancelacionPac != u"cancelado"_s;
}

} // namespace

// All three conditions must hold. An invoice with an uncertain result that already carries a
// fiscal UUID still gets the warning note in its card, but not the button.
bool HistorialFacturasTab::ofreceConfirmarNoTimbrada(const Factura &f)
{
    // A stamped invoice confirmed as not stamped could be invoiced twice: a duplicate CFDI.
    return f.esErrorAmbiguo && f.estado != u"timbrada"_s && !f.uuidFiscal;
}

bool HistorialFacturasTab::ofreceVerificar(const Factura &f)
{
    return cancelacionPendiente(f);
}

// Once a cancellation state exists, even "cancelado", cancelling is no longer offered. This and
// ofreceVerificar can never both be true, since one needs the state absent and the other needs it
// present.
bool HistorialFacturasTab::ofreceCancelar(const Factura &f)
{
    return f.estado == u"timbrada"_s && !f.estadoCancelacionPac;
}

HistorialFacturasTab::HistorialFacturasTab(QString companyId, FacturacionService *servicio,
                                           QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicio(servicio)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(10);

    auto *cabecera = new QHBoxLayout;
    _encabezado = crearEtiqueta(QString());
    _encabezado->setObjectName(u"encabezado"_s);
    _encabezado->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabecera->addWidget(_encabezado);
    _indicador = new IndicadorCircular(18);
    cabecera->addWidget(_indicador);
    cabecera->addStretch(1);
    _recargar = crearBoton(QString(), VarianteBoton::texto);
    _recargar->setObjectName(u"botonRecargar"_s);
    _recargar->setIcon(icono(Icono::refrescar));
    _recargar->setToolTip(u"Recargar (F5)"_s);
    connect(_recargar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(cargar()); });
    cabecera->addWidget(_recargar);
    raiz->addLayout(cabecera);

    // The list gets a redraw callback and no data: the page to show is cut from _facturas inside
    // _pintar.
    const ListaFacturacion lista = armarListaFacturacion(raiz, [this] { _pintar(); });
    _vacio = lista.vacio;
    _lista = lista.lista;

    // _pintar uses the heading, the indicator, the empty text and the list, so it can only run
    // once all of them are assigned. cargar draws again at once, this time in its loading state.
    _pintar();
    lanzarSinEsperar(cargar());
}

ControlPaginacion *HistorialFacturasTab::paginacion() const
{
    return _lista->paginacion();
}

QCoro::Task<> HistorialFacturasTab::cargar()
{
    QPointer<HistorialFacturasTab> self(this);
    const int numero = _guardia.iniciar();
    _pintar();
    std::optional<QList<Factura>> facturas;
    std::exception_ptr falla;
    try {
        facturas = co_await _servicio->listar(_companyId);
    } catch (...) {
        falla = std::current_exception();
    }
    // self is tested first because _guardia is a member and must not be reached once the tab is
    // gone. When the guard rejects this load's number, its answer is dropped entirely: neither the
    // list nor a failure message reaches the screen.
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (facturas) {
        _facturas = std::move(*facturas);
        // The page position belonged to the previous list, so it is reset together with the new
        // data and before the redraw. A failed load skips this and leaves the old list and its
        // page in place.
        _lista->lote().reiniciar();
    } else {
        reportarSalvoConexion(falla);
        mostrarFalla(this, falla);
    }
    _pintar();
}

// The invoice is taken by value so the coroutine keeps its own copy while the dialog and the
// request are pending, whatever happens meanwhile to the list or to the button that started it.
QCoro::Task<> HistorialFacturasTab::cancelar(Factura factura)
{
    // Keeps the dialog from opening for an invoice that already has an action running. _ejecutar
    // tests again, because another action may have started while the dialog was open.
    if (ocupada(factura.idFactura))
        co_return;
    QPointer<HistorialFacturasTab> self(this);
    QString folio = factura.folioDisplay();
    const std::optional<QString> motivo = co_await pedirMotivoCancelacion(this, std::move(folio));
    // Without a motive nothing is sent and the invoice was never marked busy, so there is nothing
    // to undo.
    if (!self || !motivo)
        co_return;
    co_await _ejecutar(std::move(factura), Accion::cancelar, *motivo);
}

QCoro::Task<> HistorialFacturasTab::verificarCancelacion(Factura factura)
{
    co_await _ejecutar(std::move(factura), Accion::verificar, QString());
}

QCoro::Task<> HistorialFacturasTab::confirmarNoTimbrada(Factura factura)
{
    if (ocupada(factura.idFactura))
        co_return;
    QPointer<HistorialFacturasTab> self(this);
    QString folio = factura.folioDisplay();
    // The tvx:: qualifier is required: without it the name would resolve to this method instead of
    // the free function that shows the dialog.
    const bool si = co_await tvx::confirmarNoTimbrada(this, std::move(folio));
    if (!self || !si)
        co_return;
    co_await _ejecutar(std::move(factura), Accion::confirmar, QString());
}

// Carries one action from request to reload. The invoice's id stays in _ocupadas for that whole
// stretch, which disables the buttons of its card, while other invoices remain usable and can run
// actions of their own.
QCoro::Task<> HistorialFacturasTab::_ejecutar(Factura factura, Accion accion, QString motivo)
{
    const QString id = factura.idFactura;
    if (ocupada(id))
        co_return;
    QPointer<HistorialFacturasTab> self(this);
    // There is no suspension between the test above and this insert, so two quick clicks on the
    // same invoice cannot both get through.
    _ocupadas.insert(id);
    _pintar();
    std::optional<Factura> respuesta;
    std::exception_ptr falla;
    try {
        switch (accion) {
        case Accion::cancelar:
            respuesta = co_await _servicio->cancelar(id, std::move(motivo));
            break;
        case Accion::verificar:
            respuesta = co_await _servicio->verificarCancelacion(id);
            break;
        case Accion::confirmar:
            respuesta = co_await _servicio->confirmarNoTimbrada(id);
            break;
        }
    } catch (...) {
        falla = std::current_exception();
    }
    // Comes before the check on self, so the outcome is classified even when the tab was closed
    // during the request.
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (!self)
        co_return;
    // A definite failure: no invoice came back and the outcome is neither done nor unknown. The id
    // is released here without a reload, so the buttons work again over the same list.
    if (!respuesta && !resultado.hecha() && !resultado.desconocida()) {
        reportarSalvoConexion(falla);
        mostrarFalla(this, falla);
        _ocupadas.remove(id);
        _pintar();
        co_return;
    }
    if (!respuesta) {
        // The server took it and the PAC may have acted: the reload shows the outcome.
        if (resultado.desconocida())
            mostrarFalla(this, falla);
        else
            mostrarMensaje(this, textoEnviadaSinRespuesta(), TipoMensaje::aviso);
    } else if (accion == Accion::cancelar) {
        // An accepted cancellation is not always final. If the answer carries a PAC state such as
        // "en proceso", the user gets a warning quoting it; with "cancelado", or no state at all,
        // the invoice is announced as cancelled.
        if (cancelacionPendiente(*respuesta))
            mostrarMensaje(
                this,
                u"Cancelación enviada -- el PAC la reporta como \"%1\", todavía no es definitiva"_s
                    .arg(*respuesta->estadoCancelacionPac),
                TipoMensaje::aviso);
        else
            mostrarMensaje(this, u"Factura cancelada"_s, TipoMensaje::exito);
    } else if (accion == Accion::verificar) {
        // The invoice's own state decides here, not the PAC's. Any value other than "cancelada" is
        // reported as still waiting for the recipient.
        if (respuesta->estado == u"cancelada"_s)
            mostrarMensaje(
                this, u"El SAT ya confirma la cancelación -- factura marcada como cancelada"_s,
                TipoMensaje::exito);
        else
            mostrarMensaje(this, u"Sigue pendiente de aceptación por el receptor"_s,
                           TipoMensaje::aviso);
    } else {
        mostrarMensaje(this,
                       u"Confirmado -- ya puedes reintentar generar la factura desde la venta"_s,
                       TipoMensaje::exito);
    }
    // Awaited so the id is released only once fresh data is in. The redraw inside cargar still
    // sees the invoice as busy, which is why another one follows the removal. cargar catches a
    // failed request itself, so the id is released in that case too.
    co_await cargar();
    if (!self)
        co_return;
    _ocupadas.remove(id);
    _pintar();
}

// Rebuilds everything shown from the current members, so callers change the state first and then
// call this. The order inside matters: the old cards are asked whether they are open before they
// are replaced.
void HistorialFacturasTab::_pintar()
{
    _encabezado->setText(u"%1 factura(s)"_s.arg(formatearEntero(_facturas.size())));
    _indicador->setVisible(cargando());
    // Only the cards drawn last are consulted, so ids from other pages keep their mark. A card
    // opened on page 1 is recorded when the user moves to page 2, and opens again on the way back.
    for (const TarjetaVista &t : std::as_const(_tarjetas)) {
        if (t.tarjeta->expandida())
            _abiertas.insert(t.idFactura);
        else
            _abiertas.remove(t.idFactura);
    }
    // These are plain pointers to the cards on screen, so they are forgotten before the list is
    // emptied or given new ones.
    _tarjetas.clear();
    if (_facturas.isEmpty()) {
        _vacio->setText(cargando() ? u"Cargando..."_s : u"Sin facturas generadas"_s);
        _vacio->show();
        _lista->hide();
        _lista->vaciar();
        return;
    }
    _vacio->hide();
    _lista->show();
    const PaginaVisible<Factura> pagina = _lista->lote().paginar(_facturas);
    QList<QWidget *> nuevas;
    for (const Factura &f : pagina.items) {
        TarjetaVista vista = _tarjeta(f);
        nuevas.append(vista.tarjeta);
        _tarjetas.append(vista);
    }
    _lista->mostrar(nuevas, pagina, _facturas.size());
    if (cargando()) // the pager waits for the answer
        _lista->paginacion()->actualizar(0, 0, 0, false, false);
}

// Builds one card from a header and a body. The button pointers in the result stay null for
// actions the invoice does not offer, so whoever reads tarjetas() must check them.
HistorialFacturasTab::TarjetaVista HistorialFacturasTab::_tarjeta(const Factura &f)
{
    TarjetaVista vista;
    vista.idFactura = f.idFactura;

    auto *encabezado = new QWidget;
    auto *fila = new QHBoxLayout(encabezado);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    const QColor color = colorEstadoFactura(f.estado);
    vista.insignia = new EtiquetaInsignia(etiquetaEstadoFactura(f.estado), color.rgba());
    fila->addWidget(vista.insignia, 0, Qt::AlignVCenter);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    vista.titulo = crearEtiqueta(f.folioDisplay() + u" · "_s + f.razonSocialReceptor);
    vista.titulo->setObjectName(u"titulo"_s);
    vista.titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(vista.titulo);
    vista.subtitulo =
        crearEtiqueta(f.folioVentaDisplay + u" · "_s + fechaFacturacion(f.fechaCreacion));
    vista.subtitulo->setObjectName(u"subtitulo"_s);
    vista.subtitulo->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(vista.subtitulo, QColor(colores::gris));
    textos->addWidget(vista.subtitulo);
    fila->addLayout(textos, 1);
    auto *total = crearEtiqueta(formatearMoneda(f.total));
    total->setObjectName(u"total"_s);
    total->setWordWrap(false);
    total->setFont(fuente(tema::textoNormal, QFont::Bold));
    fila->addWidget(total);

    auto *cuerpo = new QWidget;
    auto *columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    auto *rfc = crearEtiqueta(u"RFC receptor: %1"_s.arg(f.rfcReceptor));
    rfc->setObjectName(u"rfc"_s);
    columna->addWidget(rfc);
    if (f.uuidFiscal) {
        QLabel *uuid = nota(u"UUID: %1"_s.arg(*f.uuidFiscal), colores::gris, u"uuid"_s);
        // Lets the user select and copy the UUID, with the mouse or the keyboard.
        uuid->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        columna->addWidget(uuid);
    }
    if (f.mensajeError)
        columna->addWidget(nota(u"Error: %1"_s.arg(*f.mensajeError), colores::error, u"error"_s));
    // Read once while building. A later change in _ocupadas shows only after another _pintar,
    // which is why _ejecutar redraws each time it changes the set.
    const bool ocupadaAhora = ocupada(f.idFactura);
    if (f.esErrorAmbiguo) {
        columna->addWidget(nota(u"Resultado incierto: puede que sí se haya timbrado del lado del "
                                u"PAC. Verifica en tu panel antes de reintentar."_s,
                                colores::aviso, u"notaAmbigua"_s));
        if (ofreceConfirmarNoTimbrada(f)) {
            vista.confirmar = botonColor(u"Confirmar que no se timbró"_s, colores::aviso);
            vista.confirmar->setObjectName(u"botonConfirmarNoTimbrada"_s);
            vista.confirmar->setEnabled(!ocupadaAhora);
            // Captures a copy of the invoice: f refers to an element of the page that _pintar
            // holds as a local, which is gone by the time of a click.
            connect(vista.confirmar, &QPushButton::clicked, this,
                    [this, f] { lanzarSinEsperar(confirmarNoTimbrada(f)); });
            columna->addWidget(vista.confirmar, 0, Qt::AlignLeft);
        }
    }
    if (ofreceVerificar(f)) {
        columna->addWidget(
            nota(u"Cancelación pendiente de aceptación por el receptor (PAC: \"%1\")."_s.arg(
                     *f.estadoCancelacionPac),
                 colores::aviso, u"notaCancelacion"_s));
        vista.verificar = botonColor(u"Verificar estado"_s, colores::aviso);
        vista.verificar->setObjectName(u"botonVerificar"_s);
        vista.verificar->setEnabled(!ocupadaAhora);
        connect(vista.verificar, &QPushButton::clicked, this,
                [this, f] { lanzarSinEsperar(verificarCancelacion(f)); });
        columna->addWidget(vista.verificar, 0, Qt::AlignLeft);
    }
    auto *totales = crearEtiqueta(u"Subtotal: %1   ·   IVA: %2   ·   Total: %3"_s.arg(
        formatearMoneda(f.subtotal), formatearMoneda(f.totalIva), formatearMoneda(f.total)));
    totales->setObjectName(u"totales"_s);
    columna->addWidget(totales);
    if (ofreceCancelar(f)) {
        vista.cancelar = botonColor(u"Cancelar factura"_s, kRojoPeligro);
        vista.cancelar->setObjectName(u"botonCancelarFactura"_s);
        vista.cancelar->setEnabled(!ocupadaAhora);
        connect(vista.cancelar, &QPushButton::clicked, this,
                [this, f] { lanzarSinEsperar(cancelar(f)); });
        columna->addWidget(vista.cancelar, 0, Qt::AlignLeft);
    }
    vista.tarjeta = new TarjetaDesplegable(encabezado, cuerpo);
    vista.tarjeta->setObjectName(u"tarjetaFactura"_s);
    // Open state is remembered by invoice id because each redraw creates new card widgets.
    if (_abiertas.contains(f.idFactura))
        vista.tarjeta->establecerExpandida(true);
    return vista;
}

} // namespace tvx
