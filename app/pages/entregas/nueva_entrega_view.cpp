/*
 * Builds the form that turns a recent sale into a delivery and runs its two requests: one loads
 * the sales, the other sends the form. The chosen sale is kept apart from the loaded list, and a
 * change to either one rebuilds the rows. A send passes the resend guard twice, once for the click
 * and once before the request, and the guard is then told the result. Success empties the form and
 * calls the page's callback, which may delete the form. For that reason the coroutines test a
 * QPointer after a wait before they touch a member.
 */
#include "pages/entregas/nueva_entrega_view.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/services/venta_service.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/pagina_pestanas.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/entregas/entregas_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {


// One sale of the list; a click selects it.
class FilaVenta : public QFrame
{
public:
    // The row is painted for the selection it was built with and has no way to change it later, so
    // a new choice needs new rows.
    FilaVenta(const VentaLookup &venta, bool elegida, std::function<void()> alElegir)
        : _alElegir(std::move(alElegir))
    {
        setObjectName(u"filaVenta"_s);
        setCursor(Qt::PointingHandCursor);
        if (elegida)
            darAspecto(this, {.fondo = colorConOpacidad(colores::morado, 0.12), .radio = 10});
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(10, 6, 10, 6);
        auto *marca = new QLabel;
        marca->setPixmap(pixmapIcono(elegida ? Icono::exito : Icono::circuloVacio, 18,
                                     elegida ? QColor(colores::morado)
                                             : colorConOpacidad(colores::gris, 0.6),
                                     devicePixelRatioF()));
        fila->addWidget(marca);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto *titulo = new EtiquetaRecortada(venta.folioDisplay + u" · "_s
                                             + venta.nombreCliente.value_or(u"Mostrador"_s));
        titulo->setObjectName(u"tituloVenta"_s);
        textos->addWidget(titulo);
        // Counts the lines of the sale, not its units: one line of five pieces reads "1
        // producto(s)".
        QLabel *detalle = crearEtiqueta(u"%1 · %2 producto(s)"_s.arg(
            formatearInstante(venta.fechaVenta.value_or(QDateTime()), u"dd/MM HH:mm"_s),
            formatearEntero(venta.detalles.size())));
        detalle->setObjectName(u"detalleVenta"_s);
        detalle->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(detalle, QColor(colores::gris));
        textos->addWidget(detalle);
        fila->addLayout(textos, 1);
        QLabel *total = crearEtiqueta(formatearMoneda(venta.total));
        colorearEtiqueta(total, QColor(colores::exito));
        fila->addWidget(total);
    }

protected:
    // Acts on release, and only inside the row, so a press dragged off it selects nothing. The
    // callback rebuilds the list this row belongs to, so nothing here may use the row after
    // calling it.
    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        if (evento->button() == Qt::LeftButton && rect().contains(evento->pos()))
            _alElegir();
    }

private:
    std::function<void()> _alElegir;
};

// Typed decimals: "," may be the point; NaN, infinities and exponents are not numbers.
std::optional<double> leerNumero(const QString &texto)
{
    return parsearDecimal(texto.trimmed());
}

// Text of blanks alone becomes no value, which keeps the field out of the request body; " Calle 5
// " becomes "Calle 5". The review of a doubtful send compares addresses cleaned the same way, so
// both uses must keep going through here.
std::optional<QString> siHay(const QString &texto)
{
    const QString limpio = texto.trimmed();
    return limpio.isEmpty() ? std::nullopt : std::optional<QString>(limpio);
}

} // namespace

// The two services are kept as plain pointers and used by coroutines that run later, so they must
// outlive the form. The first paint and the first load come last because they use the list, its
// box and the indicator made before them.
NuevaEntregaView::NuevaEntregaView(QString companyId, EntregasService *entregas,
                                   VentaService *ventas, std::function<void()> alCrear,
                                   QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _entregas(entregas),
      _servicioVentas(ventas), _alCrear(std::move(alCrear))
{
    auto *exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    auto *desplazable = new QScrollArea;
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    exterior->addWidget(desplazable);
    auto *lienzo = new QWidget;
    auto *centro = new QHBoxLayout(lienzo);
    auto *formulario = new QWidget;
    formulario->setMaximumWidth(640);
    // Centred: the outer stretches take only what is left once the form is 640 wide.
    centro->addStretch(1);
    // In a canvas of 1000, margins aside, the shares 1, 100 and 1 would give the form about 980;
    // it stops at 640 and the stretches split the other 360.
    centro->addWidget(formulario, 100, Qt::AlignTop);
    centro->addStretch(1);
    desplazable->setWidget(lienzo);
    auto *columna = new QVBoxLayout(formulario);
    columna->setSpacing(12);

    auto *cabecera = new QHBoxLayout;
    auto *titulo = new QLabel(u"Selecciona la venta a despachar"_s);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    cabecera->addWidget(titulo);
    _indicador = new IndicadorCircular(16);
    _indicador->hide();
    cabecera->addWidget(_indicador);
    cabecera->addStretch(1);
    auto *refrescar = new QToolButton;
    refrescar->setObjectName(u"recargarVentas"_s);
    refrescar->setIcon(icono(Icono::refrescar));
    refrescar->setToolTip(u"Recargar"_s);
    refrescar->setAutoRaise(true);
    connect(refrescar, &QToolButton::clicked, this, [this] { lanzarSinEsperar(buscarVentas()); });
    cabecera->addWidget(refrescar);
    columna->addLayout(cabecera);

    _caja = new QScrollArea;
    _caja->setObjectName(u"cajaVentas"_s);
    _caja->setWidgetResizable(true);
    // Only the cap is set here. _pintarVentas sets the minimum height from the rows and limits it
    // with the same constant, so that the minimum cannot pass this maximum.
    _caja->setMaximumHeight(kAltoMaximoLista);
    auto *contenido = new QWidget;
    _lista = new QVBoxLayout(contenido);
    _lista->setContentsMargins(4, 4, 4, 4);
    _lista->setSpacing(2);
    _caja->setWidget(contenido);
    columna->addWidget(_caja);

    // Makes a validator that answers with the message when the text is wrong and with nothing when
    // it is fine. Blank text passes, since both fields give it a meaning. With a minimum of 0, "0"
    // passes for the shipping cost, where the minimum is included, and fails for the amount to
    // collect, where it is not. The inner lambda copies its captures because it is kept by the
    // field after this constructor has ended.
    const auto numeroValido = [](double minimo, bool incluyeMinimo, QString mensaje) {
        return [=](const QString &texto) -> std::optional<QString> {
            if (texto.trimmed().isEmpty())
                return std::nullopt;
            const std::optional<double> n = leerNumero(texto);
            if (n && (incluyeMinimo ? *n >= minimo : *n > minimo))
                return std::nullopt;
            return mensaje;
        };
    };

    _direccion = new CampoTexto({.etiqueta = u"Dirección de entrega"_s, .lineas = 2});
    columna->addWidget(_direccion);

    auto *contacto = new QHBoxLayout;
    _telefono = new CampoTexto(
        {.etiqueta = u"Teléfono de contacto"_s, .teclado = Qt::ImhDialableCharactersOnly});
    contacto->addWidget(_telefono, 1);
    _costo = new CampoTexto({.texto = u"0"_s,
                             .etiqueta = u"Costo envío"_s,
                             .teclado = Qt::ImhFormattedNumbersOnly,
                             .validacionExtra = numeroValido(0, true, u"Costo inválido."_s)});
    _costo->setFixedWidth(130);
    contacto->addWidget(_costo, 0, Qt::AlignTop);
    columna->addLayout(contacto);

    _cod = new QCheckBox(u"Cobro contra entrega"_s);
    _cod->setFont(fuente(tema::textoNormal, QFont::Bold));
    columna->addWidget(_cod);
    auto *explicacion =
        new QLabel(u"El repartidor cobra al entregar, en vez de haberse pagado ya en el mostrador."_s);
    explicacion->setWordWrap(true);
    explicacion->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(explicacion, QColor(colores::gris));
    columna->addWidget(explicacion);

    _filaCobro = new QWidget;
    auto *cobro = new QHBoxLayout(_filaCobro);
    cobro->setContentsMargins(0, 0, 0, 0);
    _monto = new CampoTexto({.etiqueta = u"Monto a cobrar"_s,
                             .ayuda = u"Vacío = total de la venta + envío"_s,
                             .teclado = Qt::ImhFormattedNumbersOnly,
                             .validacionExtra = numeroValido(0, false, u"Monto inválido."_s)});
    cobro->addWidget(_monto, 1);
    auto *metodo = new QWidget;
    metodo->setFixedWidth(160);
    auto *capasMetodo = new QVBoxLayout(metodo);
    capasMetodo->setContentsMargins(0, 0, 0, 0);
    auto *tituloMetodo = new QLabel(u"Método esperado"_s);
    tituloMetodo->setFont(fuente(tema::textoPequeno));
    capasMetodo->addWidget(tituloMetodo);
    _metodo = new QComboBox;
    // The item's data is the value crear sends; its text is only shown. The first method of the
    // list is also the one _reiniciar goes back to.
    for (const MetodoCobro &m : metodosCobro())
        _metodo->addItem(m.texto, m.valor);
    capasMetodo->addWidget(_metodo);
    capasMetodo->addStretch(1);
    cobro->addWidget(metodo, 0, Qt::AlignTop);
    // Hidden by hand to match the unticked box: toggled fires only on a change, so it says nothing
    // about the starting state.
    _filaCobro->hide();
    columna->addWidget(_filaCobro);
    // Unticking hides the amount and the method but keeps what was typed.
    connect(_cod, &QCheckBox::toggled, _filaCobro, &QWidget::setVisible);

    _notas = new CampoTexto({.etiqueta = u"Notas"_s});
    columna->addWidget(_notas);

    _crear = crearBoton(u"Crear entrega"_s);
    _crear->setObjectName(u"crearEntrega"_s);
    _crear->setIcon(icono(Icono::camion, QColor(colores::blanco)));
    marcarSinTapar(_crear); // the amber word on a send in doubt leaves the button to press
    connect(_crear, &QPushButton::clicked, this, [this] { lanzarSinEsperar(crear()); });
    _guardiaReenvio = new GuardiaReenvio(_crear, nullptr, this);
    // Told on this form; "Sí se guardó" on the page, since the board it shows next replaces the
    // form.
    MostrarBarra mostrar = [this](QWidget *aqui, const QString &texto, bool exito,
                                  std::chrono::milliseconds duracion) {
        // The walk does not stop at its first match, so with tab pages nested in one another the
        // outermost one shows the bar. With none above, the message stays on the widget the guard
        // gave.
        QWidget *pagina = aqui;
        if (exito)
            for (QWidget *w = parentWidget(); w; w = w->parentWidget())
                if (qobject_cast<PaginaPestanas *>(w))
                    pagina = w;
        return mostrarMensajeAcento(pagina, texto, exito ? TipoMensaje::exito : TipoMensaje::aviso,
                                    duracion);
    };
    avisarEnBarra(_guardiaReenvio, this, std::move(mostrar));
    // The guard found that a send without an answer was saved after all, so this ends as a
    // successful crear does: clear the form, then tell the page. The callback is copied first
    // because it may delete the form, and with it the member being called.
    connect(_guardiaReenvio, &GuardiaReenvio::guardada, this, [this] {
        _reiniciar();
        const std::function<void()> alCrear = _alCrear;
        if (alCrear)
            alCrear();
    });
    columna->addWidget(_crear);
    columna->addStretch(1);

    _pintarVentas();
    // The coroutine runs at once up to its first wait, so it already touches the indicator here.
    // Until the answer comes, the list reads "No hay ventas recientes".
    lanzarSinEsperar(buscarVentas());
}

NuevaEntregaView::~NuevaEntregaView() = default;

void NuevaEntregaView::_error(const QString &texto)
{
    mostrarMensajeAcento(this, texto, TipoMensaje::error);
}

// Several loads can overlap, since the reload button stays enabled. When the guard refuses a
// load's number, that load drops its answer or its failure and leaves the indicator to the newer
// one.
QCoro::Task<> NuevaEntregaView::buscarVentas()
{
    QPointer<NuevaEntregaView> self(this);
    const int numero = _guardia.iniciar();
    _indicador->show();
    std::optional<QList<VentaLookup>> ventas;
    // The failure is kept and told after the checks below, so an outdated load or a deleted form
    // shows no message.
    std::exception_ptr falla;
    try {
        ventas = co_await _servicioVentas->obtenerVentas(_companyId, 14, 30);
    } catch (...) {
        falla = std::current_exception();
    }
    // The order matters: _guardia is a member, so it may be asked only once the form is known to
    // exist.
    if (!self || !_guardia.terminar(numero))
        co_return;
    _indicador->hide();
    // A failed load leaves the previous rows and the chosen sale as they were.
    if (!ventas) {
        reportarSalvoConexion(falla);
        _error(mensajeDeError(falla));
        co_return;
    }
    // The chosen sale stays chosen even when the new list no longer holds it.
    _ventas = std::move(*ventas);
    _pintarVentas();
}

// A click on the sale already chosen changes nothing; it does not clear the choice.
void NuevaEntregaView::elegirVenta(const VentaLookup &venta)
{
    if (_elegida && _elegida->idVenta == venta.idVenta)
        return;
    // Copied before the repaint, because the reference may point into the callback of a row that
    // the repaint removes.
    _elegida = venta;
    _pintarVentas();
}

// Rebuilds the rows from _ventas and _elegida. The chosen one is matched by id because a reload
// replaces the objects; if its id is not in the list, no row is marked, yet crear still sends it.
void NuevaEntregaView::_pintarVentas()
{
    vaciarLayout(_lista);
    if (_ventas.isEmpty()) {
        QLabel *vacio = crearEtiqueta(u"No hay ventas recientes"_s);
        vacio->setObjectName(u"sinVentas"_s);
        colorearEtiqueta(vacio, QColor(colores::gris));
        _lista->addWidget(vacio);
    }
    for (const VentaLookup &venta : _ventas) {
        const bool elegida = _elegida && _elegida->idVenta == venta.idVenta;
        // The callback holds its own copy of the sale, so it does not depend on the storage of
        // _ventas, which a reload replaces.
        _lista->addWidget(new FilaVenta(venta, elegida, [this, venta] { elegirVenta(venta); }));
    }
    // Keeps a few rows at the top of the box. It is an item without a widget, which is why the
    // loop below tests for null.
    _lista->addStretch(1);
    // As tall as its rows up to the cap; past it the box scrolls. Rows just added count in the
    // layout's size only once shown, which would otherwise wait for the event loop.
    for (int i = 0; i < _lista->count(); ++i)
        if (QWidget *w = _lista->itemAt(i)->widget())
            w->show();
    // The scroll area's own frame takes height too. With a frame of 1, rows of 120 give a minimum
    // of 122, while rows of 400 give 260.
    const int marco = 2 * _caja->frameWidth();
    _caja->setMinimumHeight(
        std::min(_lista->sizeHint().height() + marco, kAltoMaximoLista));
}

// The button does not follow _creando by itself: call this after each change of the flag.
void NuevaEntregaView::_pintarBoton()
{
    botonEnCurso(_crear, _creando, u"Crear entrega"_s, u"Creando..."_s);
}

// Returns the fields to the values the constructor gives them, so a new default there needs the
// same change here. Unticking the box also hides the amount and the method, through its toggled
// signal.
void NuevaEntregaView::_reiniciar()
{
    _elegida.reset();
    _direccion->establecerTexto(QString());
    _telefono->establecerTexto(QString());
    _notas->establecerTexto(QString());
    _monto->establecerTexto(QString());
    _costo->establecerTexto(u"0"_s);
    _cod->setChecked(false);
    _metodo->setCurrentIndex(0);
    _pintarVentas();
}

// A delivery landed when the reloaded board, which holds the store's whole history, has a new
// one for the same sale and address. A delivery carries no time of its making ("fecha_asignacion"
// moves with its driver): such a one only shows that one like it appears.
void NuevaEntregaView::establecerRevision(GuardiaReenvio::Recargar recargar,
                                          std::function<const QList<Entrega> &()> lista)
{
    // Works in two steps: the outer function reads the form when it is called, and the matcher it
    // returns keeps those values, so later typing does not change what is looked for. A blank
    // address matches only a delivery that has no address at all, not one whose address is an
    // empty text.
    std::function<std::function<bool(const Entrega &)>()> firma = [this] {
        const QString venta = _elegida ? _elegida->idVenta : QString();
        const std::optional<QString> direccion = siHay(_direccion->texto());
        return std::function<bool(const Entrega &)>([venta, direccion](const Entrega &e) {
            return e.idVenta == venta && e.direccionEntrega == direccion;
        });
    };
    std::function<QString(const Entrega &)> id = [](const Entrega &e) { return e.idEntrega; };
    _guardiaReenvio->establecerRevision(std::move(recargar),
                                        reconocerAlta<Entrega>(std::move(lista), id, firma));
    // The form is built anew each time its tab is shown: the same delivery typed again there
    // asks first.
    _guardiaReenvio->recordarEn([this]() -> QString {
        // Sale "V1" sent to "Calle 5" gives "entrega", "V1" and "Calle 5" on three lines. Cost,
        // notes and collection stay out, so changing only those still counts as the same delivery.
        // The address goes last because it may hold line breaks of its own.
        return u"entrega\n"_s + (_elegida ? _elegida->idVenta : QString()) + u'\n' +
               siHay(_direccion->texto()).value_or(QString());
    });
}

// Checks the form, asks the guard, copies the fields into a request and sends it. The cheap tests
// come before the guard's wait, so an incomplete form never reaches its question.
QCoro::Task<> NuevaEntregaView::crear()
{
    if (_creando || !_guardiaReenvio->admiteClic())
        co_return;
    // Both checks run, so each field shows its own message.
    const bool costoBien = !_costo->validar();
    // validar gives back an error or nothing, hence the negation. With the box unticked the amount
    // is not checked at all, so a wrong value left in the hidden field does not block the send.
    const bool montoBien = !_cod->isChecked() || !_monto->validar();
    if (!costoBien || !montoBien)
        co_return;
    if (!_elegida) {
        _error(u"Selecciona la venta a despachar"_s);
        co_return;
    }
    QPointer<NuevaEntregaView> self(this);
    const bool admitido = co_await _guardiaReenvio->admitirEnvio();
    // The form stays alive to events during the wait: it may have been deleted, or another click
    // may have started a send. No wait separates this test from setting _creando, so two clicks
    // cannot both get past it.
    if (!self || !admitido || _creando || !_elegida)
        co_return;
    _creando = true;
    _pintarBoton();

    // The fields are copied into a value that is moved into the request, so typing while it is
    // sent does not alter the delivery.
    NuevaEntrega nueva{.idEmpresa = _companyId, .idVenta = _elegida->idVenta};
    nueva.direccionEntrega = siHay(_direccion->texto());
    nueva.telefonoContacto = siHay(_telefono->texto());
    // "12,5" is sent as 12.5, and a blank field counts as 0.
    nueva.costoEnvio = leerNumero(_costo->texto()).value_or(0);
    nueva.notas = siHay(_notas->texto());
    nueva.requiereCobro = _cod->isChecked();
    if (nueva.requiereCobro) {
        // A blank amount stays empty and so out of the body; the field's help tells the user which
        // sum then applies.
        nueva.montoACobrar = leerNumero(_monto->texto());
        QString metodo = _metodo->currentData().toString();
        nueva.metodoCobroEsperado = metodo.isEmpty() ? kMetodoCobroPorDefecto : metodo;
    }

    // A 2xx answer that cannot be read is reported inside: the delivery exists.
    const ResultadoEscritura resultado = co_await resultadoDe(_entregas->crear(std::move(nueva)));
    if (!self)
        co_return;
    _creando = false;
    _pintarBoton();
    // A failure leaves the fields as typed, ready to be corrected or sent again.
    if (!resultado.hecha()) {
        // Without an answer the guard says so, reloads the board and tells whether it was
        // created.
        if (!resultado.desconocida())
            mostrarMensajeAcento(this, mensajeDeError(resultado.falla),
                                 tipoMensajeDeFalla(resultado.falla));
        _guardiaReenvio->terminar(resultado);
        co_return;
    }
    // The guard hears the result before the form is cleared, because its callbacks read the sale
    // and the address from the form.
    _guardiaReenvio->terminar(resultado);
    _reiniciar();
    // The page reloads its board and shows it, which replaces this form.
    // A copy: showing the board may delete this form, and its members with it.
    const std::function<void()> alCrear = _alCrear;
    if (alCrear)
        alCrear();
}

} // namespace tvx
