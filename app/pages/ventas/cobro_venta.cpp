#include "pages/ventas/cobro_venta.h"

#include "core/network/connection_status.h"

#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/offline/carga_con_cache.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/offline/venta_pendiente.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/memoria_libre.h"
#include "core/printing/empresa_ticket_info.h"
#include "core/printing/impresion_service.h"
#include "core/printing/pdf_builder.h"
#include "core/printing/printer_service.h"
#include "core/printing/printer_settings.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/esperar_dialogo.h"
#include "core/utils/formato.h"
#include "core/utils/items_arreglo_json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reloj.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"
#include "pages/ventas/dialogo_enviar_recibo.h"
#include "pages/ventas/dialogo_pago.h"
#include "pages/ventas/ventas_page.h"

#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>

namespace tvx {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString espacioProductos = u"productos"_s;
const QString espacioEmpresa = u"empresa_info"_s;

QString rutaEmpresa(const QString &idEmpresa)
{
    return u"/impresion/empresa/"_s + segmento(idEmpresa);
}

QString nombreCajero(const std::optional<QString> &nombre)
{
    return nombre.value_or(u"—"_s);
}

// Prints one ticket by this PC's mode and tells the cashier when it did not come out. The sale
// itself is never touched: a failed print only shows an orange bar.
QCoro::Task<> imprimir(QPointer<VentasPage> pagina, EmpresaTicketInfo empresa, ReciboData recibo,
                       PrinterSettings ajustes)
{
    auto impresion = PrinterService::imprimirTicketVenta(std::move(ajustes), std::move(empresa),
                                                         std::move(recibo));
    const ResultadoImpresion resultado = co_await std::move(impresion);
    if (pagina && !resultado.ok)
        mostrarMensaje(
            pagina,
            u"No se pudo imprimir el ticket: %1"_s.arg(resultado.mensaje.value_or(QString())),
            TipoMensaje::aviso, 5s);
}

void avisarTicketFallido(QPointer<VentasPage> pagina)
{
    if (pagina)
        mostrarMensaje(pagina, u"No se pudo imprimir el ticket"_s, TipoMensaje::aviso, 4s);
}

// Prints `recibo` under the company header `encabezado` brings; a failure of either is reported
// and told to the cashier.
QCoro::Task<> imprimirConEncabezado(QPointer<VentasPage> pagina,
                                    QCoro::Task<EmpresaTicketInfo> encabezado, ReciboData recibo)
{
    bool fallo = false;
    try {
        PrinterSettings ajustes = PrinterSettings::cargar();
        EmpresaTicketInfo empresa = co_await std::move(encabezado);
        auto impresion = imprimir(pagina, std::move(empresa), std::move(recibo), ajustes);
        co_await std::move(impresion);
    } catch (...) {
        reportarSalvoConexion(std::current_exception());
        fallo = true;
    }
    if (fallo)
        avisarTicketFallido(pagina);
}

// The company header as the server has it now. Kept for the tickets of sales queued later
// without connection, but only when it is readable.
QCoro::Task<EmpresaTicketInfo> encabezadoDelServidor(QString idEmpresa)
{
    auto solicitud = ApiService::client().get(rutaEmpresa(idEmpresa));
    const Json respuesta = co_await std::move(solicitud);
    EmpresaTicketInfo empresa = EmpresaTicketInfo::fromJson(respuesta);
    CatalogoCacheService::guardar(espacioEmpresa, idEmpresa, respuesta);
    co_return empresa;
}

// The kept company header, or the server's when none was kept.
QCoro::Task<EmpresaTicketInfo> encabezadoGuardado(QString idEmpresa)
{
    if (const std::optional<Json> guardada = CatalogoCacheService::leer(espacioEmpresa, idEmpresa))
        co_return EmpresaTicketInfo::fromJson(*guardada);
    ImpresionService servicio;
    auto solicitud = servicio.obtenerDatosEmpresa(idEmpresa);
    co_return co_await std::move(solicitud);
}

// The ticket of a sale the server created.
QCoro::Task<> imprimirTicket(QPointer<VentasPage> pagina, QString idEmpresa, VentaCreada venta,
                             std::optional<QString> cliente, QString cajero)
{
    auto encabezado = encabezadoDelServidor(idEmpresa);
    ReciboData recibo = ReciboData::desdeVentaCreada(venta, cliente, cajero);
    return imprimirConEncabezado(pagina, std::move(encabezado), std::move(recibo));
}

// The ticket of a sale left in the offline queue, with the kept company header when there is
// one.
QCoro::Task<> imprimirTicketOffline(QPointer<VentasPage> pagina, QString idEmpresa,
                                    ReciboData recibo)
{
    auto encabezado = encabezadoGuardado(idEmpresa);
    return imprimirConEncabezado(pagina, std::move(encabezado), std::move(recibo));
}

// The stock after a sale, as the server now counts it. Quiet: no spinner, no message, and any
// failure leaves the list as it was.
QCoro::Task<> refrescarStockSilencioso(QPointer<VentasPage> pagina, QString idEmpresa)
{
    try {
        auto carga = VentasPage::cargarProductosConCache(idEmpresa, pagina.data());
        CargaConCache<Producto> productos = co_await std::move(carga);
        if (pagina)
            pagina->establecerProductos(std::move(productos));
    } catch (...) {
        reportarSalvoConexion(std::current_exception());
    }
}

// Lowers `stock_actual` of the first product of `productos` (a JSON list) whose id is the line's,
// never below 0, a missing stock counting as 0.
void bajarStockDe(Json &productos, const DetalleVentaPayload &detalle)
{
    for (Json &producto : productos) {
        if (!producto.is_object())
            continue;
        const auto id = producto.find("id_producto");
        if (id == producto.end() || formaTexto(*id) != detalle.idProducto)
            continue;
        const auto stock = producto.find("stock_actual");
        const qint64 actual = stock == producto.end() ? 0 : enteroDe(*stock).value_or(0);
        producto["stock_actual"] = std::max<qint64>(0, actual - detalle.cantidad);
        return;
    }
}

// The cached list read as one tree, lowered and written back whole; then read as products, which
// throws when the list cannot be. Nothing when what is stored is not a list.
std::optional<QList<Producto>> bajarStockEnArbol(const QByteArray &guardado,
                                                 const QString &idEmpresa,
                                                 const QList<DetalleVentaPayload> &detalles)
{
    Json guardados = parsearJson(guardado);
    if (!guardados.is_array())
        return std::nullopt;
    for (const DetalleVentaPayload &detalle : detalles)
        bajarStockDe(guardados, detalle);
    CatalogoCacheService::guardarAparte(espacioProductos, idEmpresa, serializarJson(guardados));
    return parsearProductos(guardados);
}

// On the cache's writer thread: lowers the cached stock of the sold products and writes the list
// back, then gives the list as products. Nothing without a cached list. A catalog can hold
// 100,000 products: when the list reads item by item, only the sold items are parsed again and
// the rest of the stored text is copied as it is.
std::optional<QList<Producto>> bajarStockGuardado(const QString &idEmpresa,
                                                  const QList<DetalleVentaPayload> &detalles)
{
    std::optional<QByteArray> guardado =
        CatalogoCacheService::leerAparte(espacioProductos, idEmpresa);
    if (!guardado)
        return std::nullopt;
    const LiberarAlSalir liberar(*guardado);
    const std::optional<QList<RangoItemJson>> rangos = itemsDeArregloJson(*guardado);
    std::optional<QList<Producto>> productos;
    if (rangos) {
        try {
            productos = leerListaDeCuerpo<Producto>(*guardado, &parsearProductos);
        } catch (...) {
            productos.reset();
        }
    }
    if (!productos || productos->size() != rangos->size())
        return bajarStockEnArbol(*guardado, idEmpresa, detalles);

    // The sold items, each parsed alone and lowered once per line that names it.
    QMap<qsizetype, Json> cambiados;
    for (const DetalleVentaPayload &detalle : detalles) {
        const auto vendido = std::find_if(productos->cbegin(), productos->cend(),
                                          [&detalle](const Producto &producto) {
                                              return producto.idProducto == detalle.idProducto;
                                          });
        if (vendido == productos->cend())
            continue;
        const qsizetype i = vendido - productos->cbegin();
        auto cambiado = cambiados.find(i);
        if (cambiado == cambiados.end()) {
            const RangoItemJson rango = rangos->at(i);
            cambiado = cambiados.insert(
                i,
                Json::array({parsearJson(guardado->mid(rango.inicio, rango.fin - rango.inicio))}));
        }
        bajarStockDe(*cambiado, detalle);
    }

    QByteArray escrito;
    escrito.reserve(guardado->size() + 64 * cambiados.size());
    qsizetype copiadoHasta = 0;
    for (auto it = cambiados.cbegin(); it != cambiados.cend(); ++it) {
        const RangoItemJson rango = rangos->at(it.key());
        escrito.append(QByteArrayView(*guardado).sliced(copiadoHasta, rango.inicio - copiadoHasta));
        escrito.append(serializarJson(it.value().front()));
        copiadoHasta = rango.fin;
        (*productos)[it.key()] = Producto::fromJson(it.value().front());
    }
    escrito.append(QByteArrayView(*guardado).sliced(copiadoHasta));
    CatalogoCacheService::guardarAparte(espacioProductos, idEmpresa, escrito);
    return productos;
}

// What makes a cart the same cart: its lines, customer, level and discount. A retry of the same
// cart keeps its local id, so the server can tell it from a new sale.
Json firmaCarrito(const Json &payload)
{
    Json firma = payload;
    for (const char *clave : {"pagos", "id_venta_local", "generar_cxc", "dias_credito"})
        firma.erase(clave);
    return firma;
}

// The queue's record of a sale, as charged now.
VentaPendiente ventaEnCola(const Json &payload)
{
    VentaPendiente venta;
    venta.idVentaLocal = leerTexto(payload, "id_venta_local");
    venta.payload = payload;
    venta.creadoEn = QDateTime::currentDateTime();
    venta.estado = VentaPendiente::estadoPendiente();
    return venta;
}

// Tells the cashier, over the counter and its cart, that the sale was refused because the
// sign-in ended; the sign-in page opens once this is closed.
QCoro::Task<> avisarSesionTerminada(QPointer<VentasPage> pagina, QString mensaje)
{
    if (!pagina)
        co_return;
    QPointer<QDialog> dialogo = new QDialog(pagina);
    dialogo->setObjectName(u"dialogoSesionTerminada"_s);
    QVBoxLayout *columna = armarDialogo(dialogo, u"Tu sesión terminó"_s);
    auto *texto = new QLabel(mensaje, dialogo);
    texto->setObjectName(u"mensaje"_s);
    texto->setTextFormat(Qt::PlainText);
    texto->setWordWrap(true);
    texto->setFixedWidth(dialogMaxWidth(pagina, 420));
    columna->addWidget(texto);
    QHBoxLayout *botones = filaAcciones(columna);
    auto *iniciar = crearBoton(u"Iniciar sesión"_s, VarianteBoton::lleno, dialogo);
    iniciar->setObjectName(u"botonIniciarSesion"_s);
    QObject::connect(iniciar, &QPushButton::clicked, dialogo, &QDialog::accept);
    botones->addWidget(iniciar);
    co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
}

// The cart of a sale refused because the sign-in ended, kept in memory for its cashier's next
// sign-in at the same company; one at a time.
struct CarritoRetenido
{
    QString idUsuario;
    QString idEmpresa;
    Carrito carrito;
};

std::optional<CarritoRetenido> &carritoRetenido()
{
    static std::optional<CarritoRetenido> retenido;
    return retenido;
}

double cambioDePagos(const QList<PagoPayload> &pagos)
{
    double cambio = 0;
    for (const PagoPayload &pago : pagos) {
        if (pago.montoRecibido)
            cambio += std::max(0.0, *pago.montoRecibido - pago.monto);
    }
    return cambio;
}

} // namespace

CobroVenta::CobroVenta(VentasPage *pagina) : QObject(pagina), _pagina(pagina)
{
    connect(&syncManager(), &SyncManager::ventasInterrumpidasEnviadas, this,
            &CobroVenta::_avisarVentasInterrumpidas);
    connect(&syncManager(), &SyncManager::ventaAceptada, this, &CobroVenta::_alAceptarseVenta);
    // A replay at start-up may have run before the counter was opened.
    QTimer::singleShot(0, this, &CobroVenta::_avisarVentasInterrumpidas);
}

QString CobroVenta::textoVentasInterrumpidas(int cantidad)
{
    if (cantidad == 1)
        return u"Se envió al servidor la venta que estaba en curso cuando se cerró el programa."_s;
    return u"Se enviaron al servidor %1 ventas que estaban en curso cuando se cerró el programa."_s
        .arg(cantidad);
}

void CobroVenta::_avisarVentasInterrumpidas()
{
    if (!_pagina)
        return;
    const int cantidad = syncManager().tomarVentasInterrumpidas();
    if (cantidad <= 0)
        return;
    const QString texto = textoVentasInterrumpidas(cantidad);
    if (!_pagina->procesando())
        _pagina->establecerMensajeVenta(texto, false);
    mostrarMensaje(_pagina, texto, TipoMensaje::exito, 8s);
}

void CobroVenta::_alAceptarseVenta(const QString &idVentaLocal)
{
    if (!_pagina || _idEnCola != idVentaLocal)
        return;
    _idEnCola.reset();
    // Only while the line on screen is still the one about that sale.
    if (_pagina->mensajeVenta() == _lineaEnCola && !_pagina->procesando())
        _pagina->establecerMensajeVenta(textoEnviadaDesdeCola(), false);
}

void CobroVenta::recuperarCarrito(const QString &idUsuario)
{
    std::optional<CarritoRetenido> retenido = std::exchange(carritoRetenido(), std::nullopt);
    if (!retenido || !_pagina || retenido->idUsuario != idUsuario ||
        retenido->idEmpresa != _pagina->companyId() || !_pagina->carrito().isEmpty())
        return;
    _pagina->restaurarCarrito(std::move(retenido->carrito));
    _pagina->establecerMensajeError(textoCarritoRecuperado());
}

QString CobroVenta::mensajeExito(const VentaCreada &venta)
{
    const QString total = formatearMoneda(venta.total);
    const QString cambio = formatearMoneda(venta.cambioTotal);
    if (venta.idCuentaCobrar) {
        const QString credito = formatearMoneda(venta.montoACredito);
        if (venta.cambioTotal > 0)
            return u"Venta realizada. Total %1 · Cambio a entregar: %2 · Se generó una cuenta por "
                   "cobrar de %3"_s.arg(total, cambio, credito);
        return u"Venta realizada correctamente. Total %1 · Se generó una cuenta por cobrar de %2"_s
            .arg(total, credito);
    }
    if (venta.cambioTotal > 0)
        return u"Venta realizada. Total %1 · Cambio a entregar: %2"_s.arg(total, cambio);
    return u"Venta realizada correctamente. Total %1"_s.arg(total);
}

QString CobroVenta::folioPendiente(const QString &idVentaLocal)
{
    return u"VTA-%1 (pendiente)"_s.arg(idVentaLocal.left(8).toUpper());
}

std::optional<QString> CobroVenta::_rechazoDelCarrito(const Carrito &carrito)
{
    if (carrito.isEmpty())
        return textoCarritoVacio();
    // An unreadable discount must not pass as no discount at all.
    if (!carrito.descuentoLegible())
        return textoDescuentoIlegible();
    // A negative discount would silently raise the total above the prices.
    if (carrito.descuento() < 0)
        return textoDescuentoNegativo();
    if (carrito.descuento() > carrito.subtotal())
        return textoDescuentoMayor();
    return std::nullopt;
}

CobroVenta::Envio CobroVenta::_armarEnvio(const VentaACobrar &pedido,
                                          const ResultadoDialogoPago &pago)
{
    const Carrito &carrito = pedido.carrito;
    Envio envio;
    envio.pagos = pago.pagos;
    envio.credito = pago.diasCredito.has_value();
    for (const CarritoItem &item : carrito.lineas())
        envio.detalles.append({item.producto.idProducto, item.cantidad, item.precioManual});
    const auto construir = [&](const QString &idLocal) {
        return VentaService::construirPayload(
            pedido.idEmpresa,
            carrito.cliente() ? std::optional(carrito.cliente()->idCliente) : std::nullopt,
            carrito.nivel() ? std::optional(carrito.nivel()->idNivel) : std::nullopt,
            carrito.descuento(), envio.detalles, pago.pagos, idLocal, envio.credito,
            pago.diasCredito);
    };
    const Json firma = firmaCarrito(construir(QString()));
    const bool mismoCarrito = _idSinDesenlace && _firmaSinDesenlace == firma;
    envio.idVentaLocal =
        mismoCarrito ? *_idSinDesenlace : QUuid::createUuid().toString(QUuid::WithoutBraces);
    envio.payload = construir(envio.idVentaLocal);
    // Until the outcome is known, a retry of this cart is this same sale.
    _idSinDesenlace = envio.idVentaLocal;
    _firmaSinDesenlace = firma;
    return envio;
}

QCoro::Task<> CobroVenta::finalizarVenta(VentaACobrar pedido)
{
    QPointer<VentasPage> pagina = _pagina;
    QPointer<CobroVenta> self(this);
    if (!pagina)
        co_return;
    if (const std::optional<QString> rechazo = _rechazoDelCarrito(pedido.carrito)) {
        pagina->establecerMensajeError(*rechazo);
        co_return;
    }

    const Carrito &carrito = pedido.carrito;
    auto dialogo = DialogoPago::pedir(pagina, carrito.total(), carrito.cliente());
    const std::optional<ResultadoDialogoPago> pago = co_await std::move(dialogo);
    if (!pago || !pagina || !self)
        co_return;

    pagina->establecerProcesando(true);
    pagina->establecerMensajeError(std::nullopt);
    pagina->establecerMensajeVenta(std::nullopt);
    _idEnCola.reset();
    _ultimaVenta.reset();
    _clienteUltimaVenta.reset();
    const Envio envio = _armarEnvio(pedido, *pago);

    // On disk before it leaves: a crash while it is on its way leaves it to the next start.
    std::optional<VentaEnVuelo> enVuelo;
    if (ColaVentasService::abierta()) {
        try {
            enVuelo.emplace(ventaEnCola(envio.payload));
        } catch (const ErrorCaja &) {
            // The server still gets it; only the trace for a crash is missing.
            reportarExcepcionActual();
        }
    }

    // A sign-in that ends on this sale waits until the cashier has read that it was not made.
    const RetencionCierreSesion retencion;
    std::optional<VentaCreada> venta;
    std::exception_ptr falla;
    try {
        VentaService ventas;
        auto pedidoVenta = ventas.crearVentaDesdePayload(envio.payload);
        venta = co_await std::move(pedidoVenta);
    } catch (...) {
        falla = std::current_exception();
    }

    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    // The queue was closed meanwhile (the app is ending): the record waits for the next start.
    if (enVuelo && !enVuelo->vigente())
        co_return;
    // An answer that says nothing of the sale (a redirect) leaves it to the replay too, under
    // the same local id: the server keeps one sale per id, so sending it again is safe.
    const bool aLaCola =
        !resultado.hecha() &&
        (resultado.desconocida() || resultado.respuestaInesperada() || esProblemaDeConexion(falla));
    if (aLaCola)
        enVuelo.reset(); // the hand-off below rewrites the record as pending, for the replay
    else if (enVuelo)
        enVuelo->saldar(); // answered: done, or the cart stays on screen with the error
    // A refusal (4xx) surely kept nothing; after a 5xx or no answer the sale may be stored, so a
    // retry of the cart stays this same sale.
    if (self && (resultado.hecha() || resultado.rechazadaSinEfecto()))
        _idSinDesenlace.reset();

    if (!venta && resultado.hecha()) {
        // Stored by the server: a failure here would invite a second charge of the same cart.
        if (!pagina || !self)
            co_return;
        _ventaSinRespuesta(pagina, envio.payload, envio.pagos, envio.credito, pedido);
    } else if (venta) {
        if (!pagina || !self)
            co_return;
        _mostrarVentaHecha(pagina, *venta, pedido);
    } else if (aLaCola) {
        auto encolado = _pasarALaCola(pagina, envio, pedido, resultado);
        co_await std::move(encolado);
    } else if (esSesionTerminada(falla)) {
        auto aviso = _alTerminarSesion(pagina, pedido);
        co_await std::move(aviso);
        co_return;
    } else if (pagina) {
        pagina->establecerMensajeError(mensajeDeError(falla));
    }
    if (pagina) {
        pagina->establecerProcesando(false);
        _avisarAlCajero(pagina);
    }
}

void CobroVenta::_mostrarVentaHecha(QPointer<VentasPage> pagina, const VentaCreada &venta,
                                    const VentaACobrar &pedido)
{
    const std::optional<Cliente> &cliente = pedido.carrito.cliente();
    pagina->vaciarCarrito();
    pagina->establecerMensajeVenta(mensajeExito(venta), true);
    _ultimaVenta = venta;
    _clienteUltimaVenta = cliente;
    _empresaUltimaVenta = pedido.idEmpresa;
    _cajeroUltimaVenta = pedido.cajero;
    lanzarSinEsperar(imprimirTicket(pagina, pedido.idEmpresa, venta,
                                    cliente ? std::optional(cliente->nombre) : std::nullopt,
                                    nombreCajero(pedido.cajero)));
    lanzarSinEsperar(refrescarStockSilencioso(pagina, pedido.idEmpresa));
}

QCoro::Task<> CobroVenta::_pasarALaCola(QPointer<VentasPage> pagina, Envio envio,
                                        VentaACobrar pedido, ResultadoEscritura resultado)
{
    QPointer<CobroVenta> self(this);
    // A broken answer says nothing to the connection status; without this the queue would
    // wait for a going-offline that never came before it replays. The queue replays it
    // under the same local id, which the server knows.
    if (resultado.desconocida())
        connectionStatus().marcarDesconectado();
    const QString linea =
        resultado.respuestaInesperada() ? textoRespuestaInesperada() : textoGuardadaSinConexion();
    _idEnCola = envio.idVentaLocal;
    _lineaEnCola = linea;
    try {
        auto encolado = _encolarVentaSinConexion(pagina, envio.payload, envio.detalles, envio.pagos,
                                                 pedido, linea);
        co_await std::move(encolado);
        if (self) {
            _idSinDesenlace.reset(); // the queue holds it under its id now
            // A replay may have taken it while the stock copy was written.
            if (!_idEnCola && pagina && pagina->mensajeVenta() == linea)
                pagina->establecerMensajeVenta(textoEnviadaDesdeCola(), false);
        }
        syncManager().vigilarCola(); // sent by itself as soon as the server answers
    } catch (...) {
        if (self)
            _idEnCola.reset();
        // The cashier must not take the sale for kept: the cart stays for another try.
        if (pagina) {
            pagina->establecerMensajeError(textoNoGuardada());
            pagina->establecerProcesando(false);
            _avisarAlCajero(pagina);
        }
        throw;
    }
}

QCoro::Task<> CobroVenta::_alTerminarSesion(QPointer<VentasPage> pagina, VentaACobrar pedido)
{
    // Neither made nor queued: the cart stays in view with the reason, and only then the
    // sign-in page opens. The server refused it, so it was not made: the cart waits for the
    // same person's next sign-in, to be rung again as a new sale.
    const bool retenido = pedido.idUsuario && !pedido.idUsuario->isEmpty();
    if (retenido)
        carritoRetenido() = CarritoRetenido{*pedido.idUsuario, pedido.idEmpresa, pedido.carrito};
    const QString motivo = retenido ? textoSesionTerminada() : textoSesionTerminadaSinCarrito();
    if (!pagina)
        co_return;
    pagina->establecerMensajeError(motivo);
    pagina->establecerProcesando(false);
    _avisarAlCajero(pagina);
    co_await avisarSesionTerminada(pagina, motivo);
}

void CobroVenta::_avisarAlCajero(QPointer<VentasPage> pagina)
{
    // The cards sit at the top of the scrolled page; the cashier looks at the bottom of the
    // window, where the change to hand back must show. A failure floats there already.
    if (pagina->mensajeError())
        return;
    if (const std::optional<QString> venta = pagina->mensajeVenta())
        mostrarMensaje(pagina, *venta, TipoMensaje::exito, 8s);
    if (pagina->carrito().isEmpty())
        pagina->enfocarBusqueda(); // the next customer's first scan
}

QCoro::Task<> CobroVenta::_encolarVentaSinConexion(QPointer<VentasPage> pagina, Json payload,
                                                   QList<DetalleVentaPayload> detalles,
                                                   QList<PagoPayload> pagos, VentaACobrar pedido,
                                                   QString mensaje)
{
    const QString idVentaLocal = leerTexto(payload, "id_venta_local");
    ColaVentasService::encolar(ventaEnCola(payload)); // on disk when it returns, or it throws

    // From here on the sale is kept: a failure of the stock copy must not make the cashier
    // charge it again. The copy is rewritten on the cache's writer thread, after the writes
    // queued before it, and awaited, so the interface keeps turning and the next sale waits
    // until it is written.
    std::optional<QList<Producto>> productos;
    if (CatalogoCacheService::abierta()) {
        try {
            auto bajada = enColaGuardados([idEmpresa = pedido.idEmpresa, detalles] {
                return bajarStockGuardado(idEmpresa, detalles);
            });
            productos = co_await std::move(bajada);
        } catch (...) {
            reportarExcepcionActual();
        }
    }
    if (productos && pagina)
        pagina->establecerProductos(std::move(*productos), false);

    if (!pagina)
        co_return;
    pagina->vaciarCarrito();
    pagina->establecerMensajeVenta(mensaje, false);
    lanzarSinEsperar(imprimirTicketOffline(
        pagina, pedido.idEmpresa, _reciboDelCarrito(folioPendiente(idVentaLocal), pagos, pedido)));
}

ReciboData CobroVenta::_reciboDelCarrito(const QString &folio, const QList<PagoPayload> &pagos,
                                         const VentaACobrar &pedido)
{
    const Carrito &carrito = pedido.carrito;
    ReciboData recibo;
    recibo.folio = folio;
    recibo.fecha = ahoraUtc();
    recibo.cliente = carrito.cliente() ? std::optional(carrito.cliente()->nombre) : std::nullopt;
    recibo.atiende = nombreCajero(pedido.cajero);
    recibo.nivelPrecio = carrito.nivel() ? std::optional(carrito.nivel()->nombre) : std::nullopt;
    recibo.subtotal = carrito.subtotal();
    recibo.descuento = carrito.descuento();
    recibo.total = carrito.total();
    recibo.cambio = cambioDePagos(pagos);
    for (const CarritoItem &item : carrito.lineas())
        recibo.lineas.append({item.producto.nombre, item.cantidad,
                              item.precioUnitario(carrito.nivel()),
                              item.subtotal(carrito.nivel())});
    for (const PagoPayload &pago : pagos)
        recibo.pagos.append({pago.metodoPago, pago.monto, pago.montoRecibido});
    return recibo;
}

void CobroVenta::_ventaSinRespuesta(QPointer<VentasPage> pagina, const Json &payload,
                                    const QList<PagoPayload> &pagos, bool credito,
                                    const VentaACobrar &pedido)
{
    const QString idVentaLocal = leerTexto(payload, "id_venta_local");
    // The page's own figures stand in for the answer's: no folio, the change it computed.
    VentaCreada resumen;
    resumen.total = pedido.carrito.total();
    resumen.cambioTotal = cambioDePagos(pagos);
    if (credito) {
        double pagado = 0;
        for (const PagoPayload &pago : pagos)
            pagado += pago.monto;
        resumen.idCuentaCobrar = QString();
        resumen.montoACredito = std::max(0.0, pedido.carrito.total() - pagado);
    }
    pagina->vaciarCarrito();
    pagina->establecerMensajeVenta(mensajeExito(resumen), false); // no sale to e-mail
    lanzarSinEsperar(imprimirTicketOffline(
        pagina, pedido.idEmpresa,
        _reciboDelCarrito(u"VTA-"_s + idVentaLocal.left(8).toUpper(), pagos, pedido)));
    lanzarSinEsperar(refrescarStockSilencioso(pagina, pedido.idEmpresa));
}

QCoro::Task<> CobroVenta::enviarReciboPorCorreo()
{
    QPointer<VentasPage> pagina = _pagina;
    if (!pagina || !_ultimaVenta)
        co_return;
    const VentaCreada venta = *_ultimaVenta;
    const std::optional<Cliente> cliente = _clienteUltimaVenta;
    const QString idEmpresa = _empresaUltimaVenta;
    const QString cajero = nombreCajero(_cajeroUltimaVenta);

    auto dialogo =
        DialogoEnviarRecibo::pedir(pagina, cliente && cliente->email ? *cliente->email : QString());
    const std::optional<QString> correo = co_await std::move(dialogo);
    if (!correo || !pagina)
        co_return;

    QPointer<CobroVenta> self(this);
    const QString recibo = venta.idVenta + u'\n' + correo->trimmed().toLower();
    if (_reciboSinDesenlace == recibo) {
        const bool otraVez = co_await confirmarAccion(
            pagina, u"¿Enviar el recibo otra vez?"_s,
            u"Puede que el recibo ya haya llegado a %1: la conexión se perdió antes de la respuesta del servidor. ¿Enviarlo otra vez?"_s
                .arg(*correo),
            u"Enviar otra vez"_s);
        if (!otraVez || !pagina || !self)
            co_return;
    }

    pagina->establecerEnviandoCorreo(true);
    std::exception_ptr falla;
    std::optional<ResultadoEscritura> envio;
    try {
        auto solicitud = ApiService::client().get(rutaEmpresa(idEmpresa));
        const Json respuesta = co_await std::move(solicitud);
        const EmpresaTicketInfo empresa = EmpresaTicketInfo::fromJson(respuesta);
        const ReciboData datos = ReciboData::desdeVentaCreada(
            venta, cliente ? std::optional(cliente->nombre) : std::nullopt, cajero);
        const QByteArray pdf = PdfBuilder::ticketVenta(empresa, datos).guardar();
        ImpresionService servicio;
        auto pedido = servicio.enviarReciboEmail(*correo, datos.folio, idEmpresa, pdf);
        envio = co_await resultadoDe(std::move(pedido));
    } catch (...) {
        falla = std::current_exception(); // before the e-mail left: nothing was sent
    }
    if (!pagina)
        co_return;
    if (envio && envio->hecha()) {
        if (self)
            _reciboSinDesenlace.reset();
        mostrarMensaje(pagina, u"Recibo enviado a %1"_s.arg(*correo), TipoMensaje::exito);
    } else if (envio) {
        if (self && envio->desconocida())
            _reciboSinDesenlace = recibo;
        const QString motivo = envio->mensaje.isEmpty() ? mensajeErrorGeneral() : envio->mensaje;
        mostrarMensaje(pagina,
                       envio->desconocida() ? motivo
                                            : u"No se pudo enviar el recibo: %1"_s.arg(motivo),
                       TipoMensaje::aviso, 8s);
    } else {
        reportarSalvoConexion(falla);
        mostrarMensaje(pagina, u"No se pudo enviar el recibo: %1"_s.arg(mensajeDeError(falla)),
                       TipoMensaje::aviso, 5s);
    }
    pagina->establecerEnviandoCorreo(false);
}

} // namespace tvx
