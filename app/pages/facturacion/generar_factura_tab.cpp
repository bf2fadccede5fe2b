/*
 * Lists a company's sales and invoices one on request, taking care that a lost answer does not
 * lead to a second invoice. cargar turns the filters into a request and stores the sales, and
 * _pintar rebuilds the cards from the stored state. A card's button runs generarPara, which passes
 * through that sale's own GuardiaReenvio before calling the service. When the outcome is unknown,
 * the guard uses the reload and the check set up in _guardiaDe to find out whether the invoice
 * exists. The coroutines hold a QPointer to the tab and test it after each wait, because the tab
 * may be gone by then.
 */
#include "pages/facturacion/generar_factura_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/services/facturacion_service.h"
#include "core/services/venta_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"
#include "pages/facturacion/formato_facturacion.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Both the default window and the lower bound of the one worked out for a date range.
constexpr qint64 kDiasFactura = 30;
// A folio names one sale of any age: the widest window a server takes (ten years).
constexpr qint64 kDiasSinVentana = 3650;
constexpr qint64 kLimiteFactura = 50;

std::optional<qint64> folioEntero(const QString &texto)
{
    // The field's digits-only setting is just an input hint, so other text can arrive. " 289 "
    // gives 289; an empty field, "A-289" or a number too large for 64 bits gives nothing, and
    // cargar then searches without a folio.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString textoRango(const RangoFechas &r)
{
    return r.desde.toString(u"dd/MM/yy"_s) + u" - "_s + r.hasta.toString(u"dd/MM/yy"_s);
}

} // namespace

GenerarFacturaTab::GenerarFacturaTab(QString companyId, FacturacionService *servicio,
                                     QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicio(servicio),
      _ventasServicio(std::make_unique<VentaService>())
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(10);

    auto *barra = new QHBoxLayout;
    barra->setSpacing(8);
    auto *filtros = new QWidget;
    auto *flujo = new FlujoLayout(filtros, 8, 8);
    flujo->setContentsMargins(0, 0, 0, 0);

    auto *buscar = new QToolButton;
    buscar->setObjectName(u"botonBuscarFolio"_s);
    buscar->setIcon(icono(Icono::buscar));
    buscar->setToolTip(u"Buscar"_s);
    buscar->setCursor(Qt::PointingHandCursor);
    connect(buscar, &QToolButton::clicked, this, [this] { lanzarSinEsperar(cargar()); });
    // Enter and the magnifier both start the search. Typing alone changes nothing on screen:
    // "Quitar filtros" appears only at the next _pintar, which cargar runs as it starts.
    _folio = new CampoTexto({.etiqueta = u"Folio de venta"_s,
                             .teclado = Qt::ImhDigitsOnly,
                             .iconoInicial = Icono::etiqueta,
                             .controlFinal = buscar,
                             .alEnviar = [this](const QString &) { lanzarSinEsperar(cargar()); }});
    _folio->setObjectName(u"campoFolio"_s);
    _folio->lineEdit()->setPlaceholderText(u"Ej. 289"_s);
    _folio->setFixedWidth(160);
    flujo->addWidget(_folio);

    _botonRango = crearBoton(u"Buscar por fecha"_s, VarianteBoton::contorno);
    _botonRango->setObjectName(u"botonRango"_s);
    _botonRango->setIcon(icono(Icono::calendario, QColor(colores::primario)));
    connect(_botonRango, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(elegirRangoFechas()); });
    flujo->addWidget(_botonRango);

    _quitar = crearBoton(u"Quitar filtros"_s, VarianteBoton::texto);
    _quitar->setObjectName(u"botonQuitarFiltros"_s);
    _quitar->setIcon(icono(Icono::cerrar, QColor(colores::primario)));
    connect(_quitar, &QPushButton::clicked, this, &GenerarFacturaTab::limpiarFiltros);
    flujo->addWidget(_quitar);
    barra->addWidget(filtros, 1);

    _indicador = new IndicadorCircular(18);
    barra->addWidget(_indicador, 0, Qt::AlignTop);
    _recargar = crearBoton(QString(), VarianteBoton::texto);
    _recargar->setObjectName(u"botonRecargar"_s);
    _recargar->setIcon(icono(Icono::refrescar));
    _recargar->setToolTip(u"Recargar (F5)"_s);
    connect(_recargar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(cargar()); });
    barra->addWidget(_recargar, 0, Qt::AlignTop);
    raiz->addLayout(barra);

    // Moving to another page only repaints from the sales already in _ventas; it does not ask the
    // server again.
    const ListaFacturacion lista = armarListaFacturacion(raiz, [this] { _pintar(); });
    _vacio = lista.vacio;
    _lista = lista.lista;

    // _pintar touches the widgets created above, so it has to come after all of them.
    _pintar();
    lanzarSinEsperar(cargar());
}

// Defined here because unique_ptr needs the complete VentaService, which the header only declares.
GenerarFacturaTab::~GenerarFacturaTab() = default;

bool GenerarFacturaTab::hayFiltroActivo() const
{
    // Looks at the raw text, not at the parsed number, so a folio that is not a number can still
    // be cleared with "Quitar filtros".
    return !_folio->texto().trimmed().isEmpty() || _rango.has_value();
}

ControlPaginacion *GenerarFacturaTab::paginacion() const
{
    return _lista->paginacion();
}

QCoro::Task<> GenerarFacturaTab::cargar()
{
    QPointer<GenerarFacturaTab> self(this);
    // The number identifies this load. If terminar refuses it after the wait, the answer is
    // dropped without touching the list, the messages or the paging.
    const int numero = _guardia.iniciar();
    _pintar();
    FiltrosVentas filtros;
    filtros.folio = folioEntero(_folio->texto());
    // The server applies the window besides the filters: a sale older than the recent window
    // must still be found, or it could never be invoiced.
    qint64 dias = kDiasFactura;
    // A folio names one sale: the range is not sent with it.
    if (filtros.folio) {
        dias = kDiasSinVentana;
    } else if (_rango) {
        filtros.fechaDesde = _rango->desde;
        filtros.fechaHasta = _rango->hasta;
        // The window reaches back from today to the start of the range, and the +1 counts both end
        // days. A range that began 100 days ago gives 101; one that began 10 days ago gives 11,
        // raised to 30; one that began 4000 days ago is cut to 3650.
        dias =
            std::clamp(_rango->desde.daysTo(hoyEnZonaActiva()) + 1, kDiasFactura, kDiasSinVentana);
    }
    // Worked out while filtros is still whole, since it is moved into the request below.
    const bool filtrada = filtros.folio || _rango;
    std::optional<QList<VentaLookup>> ventas;
    std::exception_ptr falla;
    try {
        ventas = co_await _ventasServicio->obtenerVentas(_companyId, dias, kLimiteFactura,
                                                         std::move(filtros));
    } catch (...) {
        // Kept for later instead of handled here, so that the tab and the load number are checked
        // first and an outdated failure shows no message.
        falla = std::current_exception();
    }
    // self goes first: _guardia is a member and must not be touched once the tab is gone.
    if (!self || !_guardia.terminar(numero))
        co_return;
    _fallaBusqueda.clear();
    if (ventas) {
        _ventas = std::move(*ventas);
        _lista->lote().reiniciar();
    } else {
        reportarSalvoConexion(falla);
        // Without a filter the previous sales stay on screen under this message; the branch below
        // is for filtered searches only.
        mostrarFalla(this, falla);
        // The list before it answered another question: a failed search shows no result.
        if (filtrada) {
            _ventas.clear();
            _lista->lote().reiniciar();
            _fallaBusqueda = mensajeDeError(falla);
        }
    }
    _pintar();
}

QCoro::Task<> GenerarFacturaTab::elegirRangoFechas()
{
    QPointer<GenerarFacturaTab> self(this);
    const QDate hoy = hoyEnZonaActiva();
    // The picker runs from 1 January five years back to today, so in 2025 it starts on 1 January
    // 2020, and it opens with the current range.
    OpcionesRangoFechas opciones{QDate(hoy.year() - 5, 1, 1), hoy, _rango,
                                 u"Buscar ventas entre estas fechas"_s};
    // Qualified because the member of the same name hides the free function.
    const std::optional<RangoFechas> elegido =
        co_await tvx::elegirRangoFechas(this, std::move(opciones));
    // A dismissed picker keeps the current range and fetches nothing.
    if (!self || !elegido)
        co_return;
    establecerRango(elegido);
}

void GenerarFacturaTab::establecerRango(std::optional<RangoFechas> rango)
{
    _rango = std::move(rango);
    lanzarSinEsperar(cargar());
}

void GenerarFacturaTab::limpiarFiltros()
{
    // Both filters are emptied before cargar, which reads them as it starts.
    _folio->establecerTexto(QString());
    _rango.reset();
    lanzarSinEsperar(cargar());
}

// An invoice with a sale id is matched by that id alone; the displayed folio serves only when the
// id is missing. If the sale is not in _ventas the folio stays empty, and the isEmpty test keeps
// it from matching invoices that have no folio either.
QList<Factura> GenerarFacturaTab::_facturasDe(const QString &idVenta,
                                              const QList<Factura> &facturas) const
{
    QString folio;
    for (const VentaLookup &v : _ventas)
        if (v.idVenta == idVenta)
            folio = v.folioDisplay;
    QList<Factura> suyas;
    for (const Factura &f : facturas)
        if (f.idVenta ? *f.idVenta == idVenta : (!folio.isEmpty() && f.folioVentaDisplay == folio))
            suyas.append(f);
    return suyas;
}

GuardiaReenvio *GenerarFacturaTab::_guardiaDe(const QString &idVenta)
{
    // One guard per sale, made on first use and then reused, so what it knows of an earlier
    // request is still there at the next click.
    if (GuardiaReenvio *guardia = _guardiasFactura.value(idVenta))
        return guardia;
    // Starts without callbacks because one of them captures the guard itself; establecerRevision
    // attaches them further down.
    auto *guardia = new GuardiaReenvio(nullptr, nullptr, this);
    _guardiasFactura.insert(idVenta, guardia);
    // The tab is built anew each time it is shown: the doubt stays with the session.
    guardia->recordarEn(u"factura\n"_s + idVenta);
    QPointer<GenerarFacturaTab> self(this);
    // The invoices, then the sales as after any invoice.
    GuardiaReenvio::Recargar recargar = [self]() -> QCoro::Task<ResultadoRecarga> {
        if (!self)
            co_return ResultadoRecarga();
        // Copied into the coroutine, so the pending request does not lean on a member of a tab
        // that may be destroyed meanwhile.
        FacturacionService *servicio = self->_servicio;
        const QString empresa = self->_companyId;
        std::optional<QList<Factura>> facturas;
        QString error;
        try {
            facturas = co_await servicio->listar(empresa);
        } catch (...) {
            reportarSalvoConexion(std::current_exception());
            error = mensajeDeError(std::current_exception());
        }
        if (!self)
            co_return ResultadoRecarga();
        if (facturas) {
            self->_facturas = std::move(*facturas);
            for (const Factura &f : std::as_const(self->_facturas))
                self->_facturasVistas.insert(f.idFactura);
        }
        // The sales reload even when the invoices failed to load, but the result returned below
        // depends on the invoices alone.
        co_await self->cargar();
        if (!self)
            co_return ResultadoRecarga();
        co_return facturas ? ResultadoRecarga(true) : ResultadoRecarga::fallida(error);
    };
    // Invoiced when the reload holds a live invoice of that sale that this tab had not seen as
    // the first "Facturar" left. One is enough however many sends may have landed: the server
    // keeps a single live invoice per sale, and refuses another while that one stands.
    GuardiaReenvio::AlEnviar alEnviar = [self, idVenta, guardia]() -> GuardiaReenvio::Reconocer {
        if (!self)
            return {};
        // A copy, because the reload adds each invoice it lists to _facturasVistas, including the
        // one being looked for; against the live set nothing would ever count as new. With F1 in
        // the copy and F1 and F2 of this sale in the reload, F2 is the proof.
        const QSet<QString> antes = self->_facturasVistas;
        return [self, idVenta, guardia, antes](int) {
            if (!self)
                return Reconocimiento::noAparece;
            for (const Factura &f : self->_facturasDe(idVenta, self->_facturas)) {
                // Only "cancelada" is ruled out: an invoice that was saved but is pending or in
                // error still shows that the request arrived.
                if (antes.contains(f.idFactura) || f.estado == u"cancelada"_s)
                    continue;
                guardia->nombrarGuardado(u"la factura %1"_s.arg(f.folioDisplay()));
                return Reconocimiento::guardada;
            }
            return Reconocimiento::noAparece;
        };
    };
    guardia->establecerRevision(std::move(recargar), std::move(alEnviar));
    MostrarBarra mostrar = [](QWidget *pagina, const QString &texto, bool exito,
                              std::chrono::milliseconds duracion) {
        return mostrarMensaje(pagina, texto, exito ? TipoMensaje::exito : TipoMensaje::aviso,
                              duracion);
    };
    avisarEnBarra(guardia, this, std::move(mostrar));
    // Cards painted during the reload have "Facturar" disabled, so they must be built again once
    // it ends.
    connect(guardia, &GuardiaReenvio::revisada, this, [this] { _pintar(); });
    return guardia;
}

bool GenerarFacturaTab::_revisando() const
{
    // A reload for one sale holds back "Facturar" on all the cards, as the reloads share
    // _facturas.
    return std::any_of(_guardiasFactura.cbegin(), _guardiasFactura.cend(),
                       [](const GuardiaReenvio *g) { return g->recargando(); });
}

QCoro::Task<> GenerarFacturaTab::generarPara(QString idVenta)
{
    QPointer<GuardiaReenvio> guardia = _guardiaDe(idVenta);
    // A click that comes during another request or reload is dropped without a message.
    if (_facturando || _revisando() || !guardia->admiteClic())
        co_return;
    QPointer<GenerarFacturaTab> self(this);
    // Raised before the first wait, so a second click is refused even while the guard's question
    // is open. The paths below that go on with the tab alive have to lower it again, or "Facturar"
    // would stay disabled.
    _facturando = true;
    _pintar();
    // In doubt from an earlier request: asks first.
    const bool admitido = co_await guardia->admitirEnvio();
    if (!self || !guardia)
        co_return;
    if (!admitido) {
        _facturando = false;
        _pintar();
        co_return;
    }
    std::optional<Factura> factura;
    std::exception_ptr falla;
    try {
        // idVenta is moved away here and must not be used below; the guard was looked up before.
        factura = co_await _servicio->generar(_companyId, std::move(idVenta));
    } catch (...) {
        falla = std::current_exception();
    }
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (!self || !guardia)
        co_return;
    if (factura) {
        // Recorded even if stamping failed, so that a later doubt about this sale does not take
        // this invoice for the new one.
        _facturasVistas.insert(factura->idFactura);
        if (factura->estado == u"timbrada"_s)
            mostrarMensaje(this,
                           u"Factura %1 timbrada correctamente"_s.arg(factura->folioDisplay()),
                           TipoMensaje::exito);
        else
            mostrarMensaje(this,
                           u"La factura se guardó pero no se pudo timbrar: %1"_s.arg(
                               factura->mensajeError.value_or(QString())),
                           TipoMensaje::error);
    } else if (resultado.desenlace == DesenlaceEscritura::hechaIlegible) {
        // The server took the request and may have stamped it: a retry could stamp twice.
        mostrarMensaje(this, textoEnviadaSinRespuesta(), TipoMensaje::aviso);
    } else if (resultado.desconocida()) {
        // The guard says so, reloads the invoices and the sales, and tells whether it was made.
        _facturando = false;
        // _facturando is already down: from here _revisando keeps the buttons off, and cargar is
        // not called because the guard's reload runs it.
        guardia->terminar(resultado);
        _pintar();
        co_return;
    } else {
        reportarSalvoConexion(falla);
        mostrarFalla(this, falla);
        // The failure is a known one, so the guard closes the attempt and the sales on screen stay
        // as they are.
        guardia->terminar(resultado);
        _facturando = false;
        _pintar();
        co_return;
    }
    // Reached with an invoice in hand or with an unreadable answer. _facturando stays up until the
    // sales have reloaded, so no card can be clicked in between.
    guardia->terminar(resultado);
    co_await cargar();
    if (!self)
        co_return;
    _facturando = false;
    _pintar();
}

void GenerarFacturaTab::_pintar()
{
    _botonRango->setText(_rango ? textoRango(*_rango) : u"Buscar por fecha"_s);
    _quitar->setVisible(hayFiltroActivo());
    // The spinner and the reload button take turns in the same corner, so a reload cannot be
    // started by that button while work is under way.
    const bool ocupado = buscando() || _facturando || _revisando();
    _indicador->setVisible(ocupado);
    _recargar->setVisible(!ocupado);

    // Emptied first, since its pointers refer to the cards about to be replaced.
    _tarjetas.clear();
    if (_ventas.isEmpty()) {
        // The order matters: a search in progress hides an older failure, and a failure comes
        // before "no results", which would wrongly say that the server had answered.
        _vacio->setText(buscando()                  ? u"Buscando ventas..."_s
                        : !_fallaBusqueda.isEmpty() ? _fallaBusqueda
                        : hayFiltroActivo() ? u"No se encontró ninguna venta con ese filtro"_s
                                            : u"No hay ventas recientes"_s);
        _vacio->show();
        _lista->hide();
        _lista->vaciar();
        return;
    }
    _vacio->hide();
    _lista->show();
    // Only the visible page gets widgets; the total passed to mostrar below still counts all the
    // loaded sales.
    const PaginaVisible<VentaLookup> pagina = _lista->lote().paginar(_ventas);
    QList<QWidget *> nuevas;
    for (const VentaLookup &v : pagina.items) {
        TarjetaVista vista = _tarjeta(v);
        nuevas.append(vista.tarjeta);
        _tarjetas.append(vista);
    }
    _lista->mostrar(nuevas, pagina, _ventas.size());
    if (buscando()) // the pager waits for the answer
        _lista->paginacion()->actualizar(0, 0, 0, false, false);
}

GenerarFacturaTab::TarjetaVista GenerarFacturaTab::_tarjeta(const VentaLookup &venta)
{
    TarjetaVista vista;
    vista.idVenta = venta.idVenta;
    auto *tarjeta = new QFrame;
    marcarComoTarjeta(tarjeta);
    vista.tarjeta = tarjeta;
    auto *fila = new QHBoxLayout(tarjeta);
    fila->setContentsMargins(16, 12, 16, 12);
    fila->setSpacing(12);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(4);
    vista.titulo =
        crearEtiqueta(venta.folioDisplay + u" · "_s + venta.nombreCliente.value_or(u"Mostrador"_s));
    vista.titulo->setObjectName(u"titulo"_s);
    vista.titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    // Room for two lines of title. It is measured after setFont, because the metrics follow the
    // font: with a line spacing of 18 the limit is 38 pixels.
    vista.titulo->setMaximumHeight(vista.titulo->fontMetrics().lineSpacing() * 2 + 2);
    textos->addWidget(vista.titulo);
    const bool cancelada = venta.estaCancelada();
    vista.fecha = crearEtiqueta(cancelada ? u"Venta cancelada — no se puede facturar"_s
                                          : fechaFacturacion(venta.fechaVenta));
    vista.fecha->setObjectName(u"fecha"_s);
    vista.fecha->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(vista.fecha, QColor(cancelada ? colores::error : colores::gris));
    textos->addWidget(vista.fecha);
    fila->addLayout(textos, 1);

    vista.total = crearEtiqueta(formatearMoneda(venta.total));
    vista.total->setObjectName(u"total"_s);
    vista.total->setWordWrap(false);
    vista.total->setFont(fuente(tema::textoGrande, QFont::Bold));
    colorearEtiqueta(vista.total, QColor(colores::exito));
    fila->addWidget(vista.total);

    // A cancelled sale gets a faded card and no button, so vista.facturar stays null and users of
    // tarjetas() must check it.
    if (cancelada) {
        auto *opacidad = new QGraphicsOpacityEffect(tarjeta);
        opacidad->setOpacity(0.5);
        tarjeta->setGraphicsEffect(opacidad);
    } else {
        vista.facturar = crearBoton(u"Facturar"_s, VarianteBoton::tonal);
        vista.facturar->setObjectName(u"botonFacturar"_s);
        // Set once, as the card is built: a change in _facturando or in a guard's reload shows
        // only after another _pintar.
        vista.facturar->setEnabled(!_facturando && !_revisando());
        // Copied for the click, because venta refers to an element of _ventas, which a later
        // cargar replaces.
        const QString id = venta.idVenta;
        connect(vista.facturar, &QPushButton::clicked, this,
                [this, id] { lanzarSinEsperar(generarPara(id)); });
        fila->addWidget(vista.facturar);
    }
    return vista;
}

} // namespace tvx
