// Completing a sale at the counter, end to end against the fake server: online with its ticket,
// on credit, refused and timed out into the offline queue and replayed, cut off by a crash,
// refused by the server,
// the checks before payment, and the e-mailed receipt.
#include "core/network/connection_status.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/printing/printer_settings.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "herramientas_pdf.h"
#include "impresion_falsa.h"
#include "impresora_falsa.h"
#include "mostrador_prueba.h"
#include "pages/ventas/cobro_venta.h"
#include "pages/ventas/dialogo_enviar_recibo.h"
#include "pages/ventas/dialogo_pago.h"
#include "registro_pruebas.h"
#include "sesion_de_prueba.h"
#include "ventas_falsas.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kPendiente =
    u"Venta guardada sin conexión — se enviará sola cuando vuelva el internet."_s;

Json productosCobro()
{
    return Json::array({productoJson({u"a1"_s, u"Balata delantera"_s, {}, {}, 450, 2}),
                        productoJson({u"a2"_s, u"Filtro de aceite"_s, {}, {}, 120, 10}),
                        productoJson({u"a3"_s, u"Bujía"_s, {}, {}, 80, 30})});
}

Json clientesCobro()
{
    return Json::array({clienteJson(u"k1"_s, u"Taller Rosa"_s, u"rosa@taller.mx"_s, u"n1"_s)});
}

Json empresaJson()
{
    return Json{{"nombre", "Refaccionaria Prueba"}, {"rfc", "RPR010101AAA"}};
}

// The counter with the offline queue open, the sync manager listening, a company header on
// the server and a receipt printer on loopback.
class Cobro : public Mostrador
{
public:
    Cobro() : ventas(servidor)
    {
        ColaVentasService::inicializar();
        syncManager().iniciar();
        ventas.fijarProducto(u"a1"_s, u"Balata delantera"_s, 450);
        ventas.fijarProducto(u"a2"_s, u"Filtro de aceite"_s, 120);
        responderListas(productosCobro(), clientesCobro(),
                        Json::array({nivelJson(u"n1"_s, u"Mayoreo"_s, 10)}));
        servidor.responder("GET", "/impresion/empresa/12", Respuesta::json(empresaJson()));
        grabador = DialogoImpresionGrabador::instalar();
        impresoraDeRed();
    }
    ~Cobro()
    {
        syncManager().detener();
        ColaVentasService::cerrar();
        DialogoImpresion::establecer({});
    }

    void impresoraDeRed(const QString &ip = u"127.0.0.1"_s)
    {
        PrinterSettings{}.copyWith(ModoImpresion::redEscPos, ip, impresora.puerto()).guardar();
    }
    void impresoraDelSistema() { PrinterSettings{}.guardar(); }

    const Producto &producto(const QString &id)
    {
        for (const Producto &p : pagina->productos())
            if (p.idProducto == id)
                return p;
        qFatal("producto desconocido");
    }

    // a1 × 1 at list price and a2 × 2 at a typed 100, 50 off: 650 − 50 = 600.
    void llenarCarrito()
    {
        pagina->agregarAlCarrito(producto(u"a1"_s));
        pagina->agregarAlCarrito(producto(u"a2"_s));
        pagina->cambiarCantidad(u"a2"_s, 2);
        pagina->establecerPrecioManual(u"a2"_s, 100.0);
        pagina->campoDescuento()->setText(u"50"_s);
    }

    // Presses "Finalizar venta" and returns the payment dialog it opened, if any.
    DialogoPago *abrirPago()
    {
        pagina->botonFinalizar()->click();
        DialogoPago *dialogo = nullptr;
        const bool abierto = QTest::qWaitFor(
            [&] { return (dialogo = pagina->findChild<DialogoPago *>()) && dialogo->isVisible(); },
            5000);
        return abierto ? dialogo : nullptr;
    }

    // Until the completion started by the payment dialog has ended. The dialog goes once the
    // completion has taken its result, so a message of the previous sale cannot pass for this
    // one.
    bool esperarFin(int ms = 20000)
    {
        return QTest::qWaitFor(
            [this] {
                return !pagina->findChild<DialogoPago *>() && !pagina->procesando() &&
                       (pagina->mensajeVenta() || pagina->mensajeError());
            },
            ms);
    }

    // Opens the payment dialog, types the cash received when given, confirms and waits for
    // the completion to end.
    bool cobrar(const QString &recibido = {})
    {
        DialogoPago *pago = abrirPago();
        if (!pago)
            return false;
        if (!recibido.isEmpty())
            pago->campoRecibido(0)->setText(recibido);
        pago->botonConfirmar()->click();
        return esperarFin();
    }

    QString textoBarra() const
    {
        const BarraMensaje *barra = barraActual(pagina.get());
        return barra ? barra->texto() : QString();
    }

    VentasFalsas ventas;
    ImpresoraFalsa impresora;
    std::shared_ptr<DialogoImpresionGrabador> grabador;
};

bool esUuidV4(const QString &texto)
{
    static const QRegularExpression patron(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    return patron.match(texto).hasMatch();
}

QStringList claves(const Json &objeto)
{
    QStringList lista;
    for (auto it = objeto.begin(); it != objeto.end(); ++it)
        lista.append(deStd(it.key()));
    return lista;
}

qint64 stockGuardado(const QString &id)
{
    const std::optional<Json> lista = CatalogoCacheService::leer(u"productos"_s, kEmpresa);
    for (const Json &p : *lista)
        if (formaTexto(p.at("id_producto")) == id)
            return p.contains("stock_actual") ? p.at("stock_actual").get<qint64>() : -1;
    return -2;
}

} // namespace

class TstCobroVenta : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { aplicarTema(*qApp); }

    void ventaEnLinea_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("avisoImpresion"); // empty: the ticket came out
        QTest::newRow("impresora de red") << u"red"_s << QString();
        QTest::newRow("diálogo del sistema") << u"sistema"_s << QString();
        QTest::newRow("impresión cancelada")
            << u"cancelada"_s << u"No se pudo imprimir el ticket: Se canceló la impresión"_s;
        QTest::newRow("red sin IP") << u"sinIp"_s
                                    << u"No se pudo imprimir el ticket: Configura la IP de tu "
                                       u"impresora de red en Configuración → Impresora"_s;
    }
    void ventaEnLinea()
    {
        QFETCH(QString, modo);
        QFETCH(QString, avisoImpresion);
        Cobro c;
        if (modo == u"sistema"_s || modo == u"cancelada"_s)
            c.impresoraDelSistema();
        if (modo == u"cancelada"_s)
            c.grabador->respuesta = false;
        if (modo == u"sinIp"_s)
            c.impresoraDeRed(u"   "_s);
        VentasPage &pagina = c.abrir();
        c.llenarCarrito();
        const int cargasProductos = c.servidor.cuenta("/productos/12", "GET");

        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        QCOMPARE(pago->total(), 600.0);
        QVERIFY(!pago->casillaCredito()); // no customer, no credit
        pago->campoRecibido(0)->setText(u"1000"_s);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());

        // What went to the server.
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 1);
        const Json cuerpo = *c.servidor.solicitudesA("/ventas", "POST").first().json;
        QCOMPARE(claves(cuerpo),
                 QStringList({u"id_empresa"_s, u"id_cliente"_s, u"id_nivel_precio"_s,
                              u"descuento_total"_s, u"detalles"_s, u"pagos"_s, u"id_venta_local"_s,
                              u"generar_cxc"_s}));
        QCOMPARE(cuerpo.at("id_empresa"), Json("12"));
        QVERIFY(cuerpo.at("id_cliente").is_null());
        QVERIFY(cuerpo.at("id_nivel_precio").is_null());
        QCOMPARE(cuerpo.at("descuento_total"), Json(50.0));
        QCOMPARE(cuerpo.at("detalles"), Json::parse(R"([{"id_producto":"a1","cantidad":1},
                                 {"id_producto":"a2","cantidad":2,"precio_override":100.0}])"));
        QCOMPARE(cuerpo.at("pagos"), Json::parse(R"([{"metodo_pago":"efectivo","monto":600.0,
                                  "monto_recibido":1000.0}])"));
        QVERIFY(esUuidV4(deStd(cuerpo.at("id_venta_local").get<std::string>())));
        QCOMPARE(cuerpo.at("generar_cxc"), Json(false));

        // The page after the sale.
        QVERIFY(pagina.carrito().isEmpty());
        QCOMPARE(pagina.campoDescuento()->text(), u"0"_s);
        QCOMPARE(pagina.mensajeVenta(),
                 std::optional(u"Venta realizada. Total $600.00 · Cambio a entregar: $400.00"_s));
        QVERIFY(!pagina.mensajeError());
        QVERIFY(pagina.botonEnviarCorreo()->isVisibleTo(&pagina));
        QVERIFY(pagina.cobro()->ultimaVenta());
        QVERIFY(ColaVentasService::obtenerPendientes().isEmpty());

        // The ticket, without holding up the counter, and the quiet stock reload.
        if (modo == u"red"_s) {
            QTRY_VERIFY(c.impresora.recibido.contains("Venta #1001"));
            QVERIFY(c.impresora.recibido.contains("REFACCIONARIA PRUEBA") ||
                    c.impresora.recibido.contains("Refaccionaria Prueba"));
            // The cash handed over reaches the ticket, above the change.
            QVERIFY(c.impresora.recibido.contains("  Recibido"));
            QVERIFY(c.impresora.recibido.contains("$1,000.00"));
        } else if (modo == u"sistema"_s) {
            QTRY_COMPARE(c.grabador->trabajos.size(), 1);
            const QString ticket = textoPdf(c.grabador->trabajos.first().pdf);
            QVERIFY(ticket.contains(u"Venta #1001"_s));
            QVERIFY2(ticket.contains(u"Recibido"_s) && ticket.contains(u"$1,000.00"_s),
                     qPrintable(ticket));
            QVERIFY(ticket.indexOf(u"Recibido"_s) < ticket.indexOf(u"Cambio"_s));
        } else {
            QTRY_COMPARE(c.textoBarra(), avisoImpresion);
            QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::aviso));
        }
        QCOMPARE(CatalogoCacheService::leer(u"empresa_info"_s, kEmpresa),
                 std::optional(empresaJson()));
        QTRY_COMPARE(c.servidor.cuenta("/productos/12", "GET"), cargasProductos + 1);
        QVERIFY(!pagina.mostrandoDatosGuardados());
    }

    void ventaACredito()
    {
        Cobro c;
        VentasPage &pagina = c.abrir();
        pagina.elegirCliente(pagina.clientes().first()); // brings its level, 10 %
        QVERIFY(pagina.nivelElegido());
        pagina.agregarAlCarrito(c.producto(u"a1"_s));

        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        QCOMPARE(pago->total(), 405.0);
        pago->casillaCredito()->click();
        pago->campoMonto(0)->setText(u"100"_s);
        pago->campoDias()->lineEdit()->setText(u"15"_s);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());

        const Json cuerpo = *c.servidor.solicitudesA("/ventas", "POST").first().json;
        QCOMPARE(cuerpo.at("id_cliente"), Json("k1"));
        QCOMPARE(cuerpo.at("id_nivel_precio"), Json("n1"));
        QCOMPARE(cuerpo.at("generar_cxc"), Json(true));
        QCOMPARE(cuerpo.at("dias_credito"), Json(15));
        QCOMPARE(claves(cuerpo).last(), u"dias_credito"_s);
        QCOMPARE(cuerpo.at("pagos").size(), size_t(1));
        // The fake server prices at list: 450 less the 100 paid is owed.
        QVERIFY(pagina.mensajeVenta());
        QVERIFY2(
            pagina.mensajeVenta()->endsWith(u" · Se generó una cuenta por cobrar de $350.00"_s),
            qPrintable(*pagina.mensajeVenta()));
        QVERIFY(
            pagina.mensajeVenta()->startsWith(u"Venta realizada correctamente. Total $450.00"_s));
        // Customer and level stay for the next sale.
        QCOMPARE(pagina.clienteElegido()->idCliente, u"k1"_s);
        QCOMPARE(pagina.nivelElegido()->idNivel, u"n1"_s);
        QCOMPARE(pagina.cobro()->clienteUltimaVenta()->idCliente, u"k1"_s);
    }

    void sinConexionSeEncolaYSeReenvia_data()
    {
        QTest::addColumn<bool>("encabezadoGuardado");
        QTest::newRow("con encabezado guardado") << true;
        QTest::newRow("sin encabezado ni conexión") << false;
    }
    void sinConexionSeEncolaYSeReenvia()
    {
        QFETCH(bool, encabezadoGuardado);
        Cobro c;
        VentasPage &pagina = c.abrir(); // the products are now cached
        if (encabezadoGuardado)
            CatalogoCacheService::guardar(u"empresa_info"_s, kEmpresa, empresaJson());
        pagina.agregarAlCarrito(c.producto(u"a1"_s));
        pagina.cambiarCantidad(u"a1"_s, 5); // 2 in stock
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        c.sinServidor();

        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->campoRecibido(0)->setText(u"2500"_s);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());

        // Queued under the payload's own id, with the sale's exact body.
        const QList<VentaPendiente> cola = ColaVentasService::obtenerPendientes();
        QCOMPARE(cola.size(), 1);
        const VentaPendiente venta = cola.first();
        QVERIFY(esUuidV4(venta.idVentaLocal));
        QCOMPARE(venta.estado, u"pendiente"_s);
        QCOMPARE(venta.payload.at("id_venta_local"), Json(aStd(venta.idVentaLocal)));
        QCOMPARE(venta.payload.at("detalles"), Json::parse(R"([{"id_producto":"a1","cantidad":5},
                                 {"id_producto":"a2","cantidad":1}])"));
        QCOMPARE(venta.payload.at("pagos"),
                 Json::parse(R"([{"metodo_pago":"efectivo","monto":2370.0,
                                  "monto_recibido":2500.0}])"));

        // The cashier sees the sale kept, not an error; no e-mail for a sale the server lacks.
        QCOMPARE(pagina.mensajeVenta(), std::optional(kPendiente));
        QVERIFY(!pagina.mensajeError());
        QVERIFY(pagina.carrito().isEmpty());
        QCOMPARE(pagina.campoDescuento()->text(), u"0"_s);
        QVERIFY(!pagina.botonEnviarCorreo()->isVisibleTo(&pagina));
        QVERIFY(!pagina.cobro()->ultimaVenta());

        // Stock lowered in the cache, never below 0, and on the page.
        QCOMPARE(stockGuardado(u"a1"_s), qint64(0));
        QCOMPARE(stockGuardado(u"a2"_s), qint64(9));
        QCOMPARE(stockGuardado(u"a3"_s), qint64(30));
        QCOMPARE(c.producto(u"a1"_s).stockActual, qint64(0));
        QCOMPARE(c.producto(u"a2"_s).stockActual, qint64(9));

        // The pending ticket.
        if (encabezadoGuardado) {
            const QByteArray folio = CobroVenta::folioPendiente(venta.idVentaLocal).toLatin1();
            QCOMPARE(folio,
                     "VTA-" + venta.idVentaLocal.left(8).toUpper().toLatin1() + " (pendiente)");
            QTRY_VERIFY_WITH_TIMEOUT(c.impresora.recibido.contains(folio), 10000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(c.textoBarra(), u"No se pudo imprimir el ticket"_s, 20000);
            QCOMPARE(c.impresora.conexiones, 0);
        }
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);

        // The server is back: the first answer turns the status online and the queue replays.
        QVERIFY(!connectionStatus().conectado());
        ApiService::establecerUrlBaseParaPruebas(c.servidor.url());
        pagina.botonRecargar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(c.ventas.cantidad(), 1, 20000);
        QTRY_COMPARE(ColaVentasService::cantidadPendientes(), 0);
        QVERIFY(c.ventas.porIdLocal(venta.idVentaLocal));
        QCOMPARE(*c.servidor.solicitudesA("/ventas", "POST").last().json, venta.payload);
    }

    // The server stored the sale but its answer never came: queued, and the replay finds the
    // sale already made instead of making a second one.
    void tiempoAgotadoTrasGuardarNoDuplica()
    {
        Cobro c;
        c.impresoraDelSistema();
        VentasPage &pagina = c.abrir();
        ApiService::establecerTiemposPorDefectoParaPruebas(10s, 1s);
        c.ventas.perderRespuestas(1);
        pagina.agregarAlCarrito(c.producto(u"a2"_s));

        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());
        QCOMPARE(pagina.mensajeVenta(), std::optional(kPendiente));
        QCOMPARE(c.ventas.cantidad(), 1);
        const QString idLocal = deStd(c.servidor.solicitudesA("/ventas", "POST")
                                          .first()
                                          .json->at("id_venta_local")
                                          .get<std::string>());
        QVERIFY(c.ventas.porIdLocal(idLocal));

        // The pending ticket asks for the header, which brings the status back online.
        QTRY_COMPARE_WITH_TIMEOUT(ColaVentasService::cantidadPendientes(), 0, 20000);
        QVERIFY(connectionStatus().conectado());
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 2);
        QCOMPARE(c.ventas.cantidad(), 1);
        QTRY_COMPARE(c.grabador->trabajos.size(), 1);
        QVERIFY(textoPdf(c.grabador->trabajos.first().pdf)
                    .contains(CobroVenta::folioPendiente(idLocal)));
    }

    // The sale's answer is lost, or it is answered with a redirect, and then nothing else asks
    // the server anything: the probe alone finds it back and the queue sends the sale once more
    // under its id; the counter's line then says it was sent.
    void ventaEnColaSaleSoloConElSondeo_data()
    {
        QTest::addColumn<bool>("redireccion");
        QTest::newRow("sin respuesta") << false;
        QTest::newRow("redirección") << true;
    }
    void ventaEnColaSaleSoloConElSondeo()
    {
        QFETCH(bool, redireccion);
        // No probe before the offline state is checked; a quick one after.
        SyncManager::establecerSondeoParaPruebas(1h);
        const auto restaurar = qScopeGuard([] { SyncManager::establecerSondeoParaPruebas(5s); });
        Cobro c;
        c.impresoraDelSistema();
        VentasPage &pagina = c.abrir();
        // The pending ticket prints from the stored header: no request of its own.
        CatalogoCacheService::guardar(u"empresa_info"_s, kEmpresa, empresaJson());
        c.servidor.responder("GET", "/auth/me", Respuesta::json(Json::object()));
        ApiService::establecerTiemposPorDefectoParaPruebas(10s, 1s);
        if (redireccion)
            c.servidor.encolar("POST", "/ventas",
                               Respuesta::vacia(307).conEncabezado("Location", "/otra"));
        else
            c.ventas.perderRespuestas(1);
        pagina.agregarAlCarrito(c.producto(u"a2"_s));

        QVERIFY(c.cobrar());
        QCOMPARE(pagina.mensajeVenta(),
                 std::optional(redireccion ? CobroVenta::textoRespuestaInesperada() : kPendiente));
        QVERIFY(!pagina.mensajeError());
        QVERIFY(pagina.carrito().isEmpty());
        QCOMPARE(connectionStatus().conectado(), redireccion); // a redirect is an answer
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);
        QVERIFY(syncManager().sondeoProgramado());
        SyncManager::establecerSondeoParaPruebas(50ms);
        syncManager().vigilarCola();

        QTRY_COMPARE_WITH_TIMEOUT(c.servidor.cuenta("/ventas", "POST"), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(ColaVentasService::cantidadPendientes(), 0, 20000);
        QVERIFY(c.servidor.cuenta("/auth/me", "GET") >= 1);
        QCOMPARE(c.ventas.cantidad(), 1);
        const QList<Solicitud> enviadas = c.servidor.solicitudesA("/ventas", "POST");
        QCOMPARE(enviadas[1].json->at("id_venta_local"), enviadas[0].json->at("id_venta_local"));
        QTRY_COMPARE(pagina.mensajeVenta(), std::optional(CobroVenta::textoEnviadaDesdeCola()));
        // Nothing is left to probe for, so nothing more can go.
        QTRY_VERIFY(!syncManager().sondeoProgramado());
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 2);
    }

    // The sale meets a 401, the renewal works and the sale is refused again: the sign-in has
    // ended. The cart stays with the reason in red, nothing is queued, and the sign-in page
    // opens only once the cashier has read it. After the same person signs in again the counter
    // shows that cart, unsent, and charges it as a new sale; another person gets an empty one.
    void sesionTerminadaConservaElCarrito_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::newRow("la misma persona") << u"u1"_s;
        QTest::newRow("otra persona") << u"u2"_s;
    }
    void sesionTerminadaConservaElCarrito()
    {
        QFETCH(QString, usuario);
        Cobro c;
        guardarSesionDePrueba();
        VentasPage &pagina = c.abrir();
        QTRY_VERIFY(pagina.nombreCajero()); // the counter knows who rings
        int cierres = 0;
        ApiService::establecerAccionSesionExpirada([&cierres] { ++cierres; });
        c.servidor.responder(
            "POST", "/auth/refrescar-token",
            Respuesta::json(Json{{"access_token", "a-2"}, {"refresh_token", "r-2"}}));
        c.servidor.encolar("POST", "/ventas",
                           {Respuesta::error(401, u"Token expirado"_s),
                            Respuesta::error(401, u"Token expirado"_s)});
        c.llenarCarrito();

        QVERIFY(c.cobrar());
        QCOMPARE(pagina.mensajeError(), std::optional(CobroVenta::textoSesionTerminada()));
        QVERIFY(!pagina.mensajeVenta());
        QCOMPARE(pagina.carrito().size(), 2);
        QCOMPARE(pagina.campoDescuento()->text(), u"50"_s);
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 2);
        QCOMPARE(c.servidor.cuenta("/auth/refrescar-token", "POST"), 1);
        QCOMPARE(c.ventas.cantidad(), 0);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);

        auto *aviso = esperarDialogo<QDialog>(&pagina);
        QVERIFY(aviso);
        QCOMPARE(aviso->objectName(), u"dialogoSesionTerminada"_s);
        QCOMPARE(cierres, 0);
        aviso->findChild<QPushButton *>(u"botonIniciarSesion"_s)->click();
        QTRY_COMPARE(cierres, 1);
        QCOMPARE(ApiService::motivoSesionExpirada(), textoSesionTerminada());
        const QString rechazada = deStd(c.servidor.solicitudesA("/ventas", "POST")
                                            .first()
                                            .json->at("id_venta_local")
                                            .get<std::string>());

        // The shell takes the counter down for the sign-in page; then someone signs in.
        c.pagina.reset();
        guardarSesionDePrueba(sesionDePrueba(usuario));
        VentasPage &despues = c.abrir();
        QTRY_VERIFY(despues.nombreCajero());
        if (usuario != u"u1"_s) {
            QVERIFY(despues.carrito().isEmpty());
            QVERIFY(!despues.mensajeError());
            return;
        }
        QCOMPARE(despues.carrito().size(), 2);
        QCOMPARE(despues.campoDescuento()->text(), u"50"_s);
        QCOMPARE(despues.total(), 600.0);
        QCOMPARE(despues.mensajeError(), std::optional(CobroVenta::textoCarritoRecuperado()));
        QVERIFY(esperarCalma());
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 2); // shown, never sent by itself

        QVERIFY(c.cobrar());
        QVERIFY(despues.carrito().isEmpty());
        QCOMPARE(c.ventas.cantidad(), 1);
        const QString nueva = deStd(c.servidor.solicitudesA("/ventas", "POST")
                                        .last()
                                        .json->at("id_venta_local")
                                        .get<std::string>());
        QVERIFY(nueva != rechazada);
    }

    // The server keeps the sale but the app dies before the answer. The sale waits on disk under
    // its local id, this run's replay leaves it to its own request, and after the restart the
    // replay settles it once and the counter says so.
    void ventaEnCursoSobreviveAUnaCaida()
    {
        Cobro c;
        c.impresoraDelSistema();
        VentasPage &pagina = c.abrir();
        c.ventas.perderRespuestas(1);
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QTRY_COMPARE(c.servidor.cuenta("/ventas", "POST"), 1);
        QCOMPARE(c.ventas.cantidad(), 1);
        // The sale's own request: the page's other requests may have come after it.
        const QString idLocal = deStd(c.servidor.solicitudesA("/ventas", "POST")
                                          .first()
                                          .json->at("id_venta_local")
                                          .get<std::string>());
        const QList<VentaPendiente> enCola = ColaVentasService::obtenerPendientes();
        QCOMPARE(enCola.size(), 1);
        QCOMPARE(enCola.first().idVentaLocal, idLocal);
        QCOMPARE(enCola.first().estado, VentaPendiente::estadoEnviando());
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 0);
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 1);

        // The crash: the page and the open queue go, the request still unanswered.
        c.pagina.reset();
        ColaVentasService::cerrar();
        // The next start.
        ColaVentasService::inicializar();
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 1);
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 2);
        QCOMPARE(c.ventas.cantidad(), 1);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        VentasPage &despues = c.abrir();
        QTRY_COMPARE(despues.mensajeVenta(),
                     std::optional(CobroVenta::textoVentasInterrumpidas(1)));
        QCOMPARE(syncManager().tomarVentasInterrumpidas(), 0); // told once
    }

    // Once an answer settles the sale its record leaves the queue: done, refused, or a server
    // fault with the cart kept on screen.
    void ventaContestadaSaleDeLaCola_data()
    {
        QTest::addColumn<int>("estado");
        QTest::newRow("hecha") << 201;
        QTest::newRow("rechazada") << 422;
        QTest::newRow("falla del servidor") << 500;
    }
    void ventaContestadaSaleDeLaCola()
    {
        QFETCH(int, estado);
        Cobro c;
        c.impresoraDelSistema();
        VentasPage &pagina = c.abrir();
        if (estado != 201)
            c.servidor.encolar("POST", "/ventas", Respuesta::error(estado, u"Sin stock"_s));
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        QVERIFY(c.cobrar());
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 1);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(pagina.carrito().isEmpty(), estado == 201);
    }

    // The server stored the sale but its 2xx answer cannot be read: the sale is made. The cart
    // empties, the page's own totals stand in the message and the ticket carries the local id.
    void respuestaIlegibleEsVentaHecha_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("html") << QByteArray("<html><body>Portal cautivo</body></html>");
        QTest::newRow("folio como texto")
            << QByteArray(R"({"id_venta":"v-9","folio":"mil","total":"seiscientos"})");
        QTest::newRow("truncada") << QByteArray(R"({"id_venta":"v-9","folio":10)");
        QTest::newRow("tipos cambiados") << QByteArray(R"({"id_venta":[],"detalles":{}})");
    }
    void respuestaIlegibleEsVentaHecha()
    {
        QFETCH(QByteArray, cuerpo);
        Cobro c;
        VentasPage &pagina = c.abrir();
        c.llenarCarrito();
        c.ventas.responderTrasGuardar({Respuesta::cruda(cuerpo, "application/json", 201)});
        QVERIFY(c.cobrar(u"1000"_s));

        QCOMPARE(c.ventas.cantidad(), 1);
        QVERIFY(!pagina.mensajeError());
        QCOMPARE(pagina.mensajeVenta(),
                 std::optional(u"Venta realizada. Total $600.00 · Cambio a entregar: $400.00"_s));
        QVERIFY(pagina.carrito().isEmpty());
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        const QString idLocal = deStd(c.servidor.solicitudesA("/ventas", "POST")
                                          .first()
                                          .json->at("id_venta_local")
                                          .get<std::string>());
        const QByteArray folio = "VTA-" + idLocal.left(8).toUpper().toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT(c.impresora.recibido.contains(folio), 10000);
        QVERIFY(!c.impresora.recibido.contains("pendiente"));
    }

    // After a failure whose outcome is unknown the server may hold the sale: pressing again
    // with the same cart sends the same local id, so the server answers with that sale.
    void reintentoDelMismoCarritoNoDuplica_data()
    {
        QTest::addColumn<int>("estado");
        QTest::newRow("500 tras guardar") << 500;
        QTest::newRow("502 tras guardar") << 502;
        QTest::newRow("503 tras guardar") << 503;
    }
    void reintentoDelMismoCarritoNoDuplica()
    {
        QFETCH(int, estado);
        Cobro c;
        VentasPage &pagina = c.abrir();
        c.llenarCarrito();
        c.ventas.responderTrasGuardar({Respuesta::error(estado, u"Falla del servidor"_s)});

        QVERIFY(c.cobrar());
        QVERIFY(pagina.mensajeError());
        QCOMPARE(pagina.carrito().size(), 2);
        QCOMPARE(c.ventas.cantidad(), 1); // the server kept it

        QVERIFY(c.cobrar(u"700"_s)); // another cash amount: the same cart
        QVERIFY(pagina.mensajeVenta());
        QVERIFY(pagina.carrito().isEmpty());
        QCOMPARE(c.ventas.cantidad(), 1);
        const auto envios = c.servidor.solicitudesA("/ventas", "POST");
        QCOMPARE(envios.size(), 2);
        QCOMPARE(envios[0].json->at("id_venta_local"), envios[1].json->at("id_venta_local"));

        // A changed cart is a new sale with a new id.
        c.ventas.responderTrasGuardar({Respuesta::error(estado, u"Falla del servidor"_s)});
        pagina.agregarAlCarrito(c.producto(u"a3"_s));
        QVERIFY(c.cobrar());
        QVERIFY(pagina.mensajeError());
        pagina.agregarAlCarrito(c.producto(u"a3"_s));
        QVERIFY(c.cobrar());
        QVERIFY(pagina.mensajeVenta());
        const auto todos = c.servidor.solicitudesA("/ventas", "POST");
        QCOMPARE(todos.size(), 4);
        QVERIFY(todos[2].json->at("id_venta_local") != todos[3].json->at("id_venta_local"));
        QVERIFY(todos[2].json->at("id_venta_local") != todos[0].json->at("id_venta_local"));
        QCOMPARE(c.ventas.cantidad(), 3);
    }

    // An amount that cannot be read with one meaning stops the sale at the field, never as 0.
    void descuentoIlegibleNoSeCobra()
    {
        Cobro c;
        VentasPage &pagina = c.abrir();
        c.llenarCarrito();
        pagina.campoDescuento()->setText(u"1,500"_s);
        pagina.botonFinalizar()->click();
        QVERIFY(esperarCalma()); // in which no payment dialog may open
        QVERIFY(!pagina.findChild<DialogoPago *>());
        QCOMPARE(pagina.mensajeError(), std::optional(CobroVenta::textoDescuentoIlegible()));
        const auto *error = pagina.campoDescuento()->parentWidget()->findChild<QLabel *>(
            u"errorCampo"_s);
        QVERIFY(error && error->isVisibleTo(&pagina));
        pagina.campoDescuento()->setText(u"12,5"_s);
        QVERIFY(!error->isVisibleTo(&pagina));
        QCOMPARE(pagina.descuentoTotal(), 12.5);
    }

    // After "Confirmar venta" the outcome shows at the bottom of the window, where the cashier
    // looks, and the search field is ready for the next scan.
    void mensajeDondeMiraElCajero()
    {
        Cobro c;
        c.impresoraDelSistema();
        VentasPage &pagina = c.abrir(1280);
        pagina.resize(1280, 720);
        QTRY_COMPARE(pagina.window()->focusWidget(), pagina.campoBusqueda());
        c.llenarCarrito();
        pagina.botonFinalizar()->setFocus();

        QVERIFY(c.cobrar(u"1000"_s));
        const BarraMensaje *barra = barraActual(&pagina);
        QVERIFY(barra);
        QCOMPARE(barra->texto(), *pagina.mensajeVenta());
        QCOMPARE(barra->fondo(), colorDeMensaje(TipoMensaje::exito));
        QVERIFY(pagina.rect().contains(QRect(barra->mapTo(&pagina, QPoint()), barra->size())));
        QVERIFY(barra->mapTo(&pagina, QPoint()).y() > pagina.height() / 2);
        QTRY_COMPARE(pagina.window()->focusWidget(), pagina.campoBusqueda());

        // A refusal shows there too, and the cart stays for the cashier to correct.
        c.servidor.encolar("POST", "/ventas", Respuesta::error(422, u"Sin existencias"_s));
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        QVERIFY(c.cobrar());
        QCOMPARE(c.textoBarra(), u"Sin existencias"_s);
        QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::error));
        // Once: not also as a card at the top, which would push the products and the cart down.
        QCOMPARE(pagina.mensajeError(), std::optional(u"Sin existencias"_s));
        QVERIFY(!pagina.findChild<QLabel *>(u"textoError"_s)->isVisibleTo(&pagina));
    }

    // The counter of a 1280 by 720 window at 125 % (the page 926 by 441 in the shell): a refused
    // sale right after one that went through takes the "Venta realizada" banner away, and the
    // pager and the foot of the cart stay in view, with the refusal floating above the pager.
    void rechazoTrasVentaNoSacaNadaDeLaVista()
    {
        Cobro c;
        c.impresoraDelSistema();
        Json catalogo = productosCobro();
        for (int i = 1; i <= 24; ++i)
            catalogo.push_back(productoJson(
                {u"x%1"_s.arg(i), u"Filtro de aire %1"_s.arg(i), {}, {}, 100.0 + i, 5}));
        c.responderListas(catalogo, clientesCobro(),
                          Json::array({nivelJson(u"n1"_s, u"Mayoreo"_s, 10)}));
        VentasPage &pagina = c.abrir(926, 441);
        QTRY_COMPARE(pagina.window()->focusWidget(), pagina.campoBusqueda());
        c.llenarCarrito();
        QVERIFY(c.cobrar(u"1000"_s));
        QVERIFY(pagina.mensajeVenta());
        QTRY_COMPARE(pagina.window()->focusWidget(), pagina.campoBusqueda());

        c.servidor.encolar("POST", "/ventas", Respuesta::error(422, u"Sin existencias"_s));
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        pagina.botonFinalizar()->setFocus(Qt::MouseFocusReason); // pressed with the mouse
        QVERIFY(c.cobrar());
        QCOMPARE(c.textoBarra(), u"Sin existencias"_s);
        QVERIFY(!pagina.mensajeVenta());

        QWidget *vista = c.desplazable()->viewport();
        auto *paginacion = pagina.findChild<ControlPaginacion *>();
        auto *lineas = pagina.findChild<QAbstractScrollArea *>(u"zonaLineas"_s);
        QVERIFY(paginacion && lineas);
        const auto rectEn = [&pagina](const QWidget *w) {
            return QRect(w->mapTo(&pagina, QPoint(0, 0)), w->size());
        };
        const auto enVista = [&](const QWidget *w) {
            return w->isVisibleTo(&pagina) && rectEn(vista).contains(rectEn(w));
        };
        QTRY_VERIFY(enVista(paginacion) && enVista(lineas));
        QVERIFY(esperarCalma());
        QVERIFY(enVista(paginacion) && enVista(lineas));
        const BarraMensaje *barra = barraActual(&pagina);
        QVERIFY(barra);
        QVERIFY(!rectEn(barra).intersects(rectEn(paginacion)));
    }

    // A line's units stop at the cap, so no count can overflow.
    void cantidadConTope()
    {
        Cobro c;
        VentasPage &pagina = c.abrir();
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        pagina.cambiarCantidad(u"a2"_s, VentasPage::cantidadMaxima);
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        QCOMPARE(pagina.carrito().first().cantidad, VentasPage::cantidadMaxima);
        pagina.cambiarCantidad(u"a2"_s, Q_INT64_C(9223372036854775807));
        QCOMPARE(pagina.carrito().first().cantidad, VentasPage::cantidadMaxima);
        QCOMPARE(pagina.unidadesEnCarrito(), VentasPage::cantidadMaxima);
    }

    void servidorRechazaConservaElCarrito()
    {
        Cobro c;
        VentasPage &pagina = c.abrir();
        c.llenarCarrito();
        c.servidor.encolar("POST", "/ventas",
                           Respuesta::error(422, u"Stock insuficiente para Balata delantera"_s));

        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());

        QCOMPARE(pagina.mensajeError(),
                 std::optional(u"Stock insuficiente para Balata delantera"_s));
        QVERIFY(!pagina.mensajeVenta());
        QCOMPARE(pagina.carrito().size(), 2);
        QCOMPARE(pagina.campoDescuento()->text(), u"50"_s);
        QVERIFY(!pagina.botonFinalizar()->text().contains(u"Procesando"_s));
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QVERIFY(esperarCalma()); // in which nothing may print
        QCOMPARE(c.impresora.conexiones, 0);

        // A new try after a refusal makes a new local id.
        QVERIFY(c.cobrar());
        QVERIFY(pagina.mensajeVenta());
        const auto envios = c.servidor.solicitudesA("/ventas", "POST");
        QCOMPARE(envios.size(), 2);
        QVERIFY(envios[0].json->at("id_venta_local") != envios[1].json->at("id_venta_local"));
    }

    void comprobacionesAntesDeCobrar_data()
    {
        QTest::addColumn<bool>("conProductos");
        QTest::addColumn<QString>("descuento");
        QTest::addColumn<QString>("error"); // empty: the payment dialog opens
        QTest::newRow("carrito vacío") << false << u"0"_s << u"Agrega al menos un producto"_s;
        QTest::newRow("descuento negativo")
            << true << u"-10"_s << u"El descuento no puede ser negativo"_s;
        QTest::newRow("descuento mayor al subtotal")
            << true << u"650,01"_s << u"El descuento no puede ser mayor al subtotal"_s;
        QTest::newRow("descuento igual al subtotal") << true << u"650"_s << QString();
    }
    void comprobacionesAntesDeCobrar()
    {
        QFETCH(bool, conProductos);
        QFETCH(QString, descuento);
        QFETCH(QString, error);
        Cobro c;
        VentasPage &pagina = c.abrir();
        if (conProductos)
            c.llenarCarrito();
        pagina.campoDescuento()->setText(descuento);

        pagina.botonFinalizar()->click();
        DialogoPago *pago = pagina.findChild<DialogoPago *>();
        if (!error.isEmpty()) {
            QVERIFY(!pago);
            QCOMPARE(pagina.mensajeError(), std::optional(error));
        } else {
            QTRY_VERIFY(pago && pago->isVisible());
            QCOMPARE(pago->total(), 0.0);
            pago->botonCancelar()->click(); // nothing is sold
            QTRY_VERIFY(!pagina.findChild<DialogoPago *>());
            QVERIFY(!pagina.mensajeError());
        }
        QVERIFY(esperarCalma()); // in which nothing may be sent
        QCOMPARE(c.servidor.cuenta("/ventas", "POST"), 0);
        QCOMPARE(pagina.carrito().isEmpty(), !conProductos);
        QVERIFY(!pagina.procesando());
    }

    // Without connection and without a working queue the sale is nowhere: the cashier must
    // be told so, with the cart kept and no ticket printed.
    void colaQueFallaNoSeDaPorGuardada()
    {
        Cobro c;
        VentasPage &pagina = c.abrir();
        c.llenarCarrito();
        c.sinServidor();
        ColaVentasService::cerrar();

        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());

        QCOMPARE(pagina.mensajeError(), std::optional(CobroVenta::textoNoGuardada()));
        QVERIFY(!pagina.mensajeVenta());
        QCOMPARE(pagina.carrito().size(), 2);
        QCOMPARE(pagina.campoDescuento()->text(), u"50"_s);
        QCOMPARE(stockGuardado(u"a1"_s), qint64(2));
        QVERIFY(esperarCalma()); // in which nothing may print
        QCOMPARE(c.impresora.conexiones, 0);
        QVERIFY(c.grabador->trabajos.isEmpty());
        ColaVentasService::inicializar();
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
    }

    // A cached product without stock counts as 0 and stays at 0.
    void stockGuardadoSinCampo()
    {
        Cobro c;
        VentasPage &pagina = c.abrir();
        Json guardados = productosCobro();
        guardados[1].erase("stock_actual");
        CatalogoCacheService::guardar(u"productos"_s, kEmpresa, guardados);
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        c.sinServidor();
        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());
        QCOMPARE(pagina.mensajeVenta(), std::optional(kPendiente));
        QCOMPARE(stockGuardado(u"a2"_s), qint64(0));
        QCOMPARE(stockGuardado(u"a1"_s), qint64(2));
    }

    // The stock copy is written back as it was stored but for the sold item, whether the list
    // reads item by item or only whole; with an unreadable item the page keeps its list.
    void stockGuardadoConservaElResto_data()
    {
        QTest::addColumn<bool>("conIlegible");
        QTest::newRow("lista legible") << false;
        QTest::newRow("con un elemento ilegible") << true;
    }
    void stockGuardadoConservaElResto()
    {
        QFETCH(bool, conIlegible);
        Cobro c;
        VentasPage &pagina = c.abrir();
        // Stored as a server may send it: blanks and layouts of its own.
        const Json productos = productosCobro();
        QByteArrayList items{QByteArray::fromStdString(productos[0].dump(2)),
                             QByteArray::fromStdString(productos[1].dump()),
                             QByteArray::fromStdString(productos[2].dump(1, '\t'))};
        if (conIlegible)
            items.append("\"no es un producto\"");
        CatalogoCacheService::guardarAparte(u"productos"_s, kEmpresa,
                                            "[\n" + items.join(",\n ") + "\n]\n");
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        pagina.cambiarCantidad(u"a2"_s, 3);
        c.sinServidor();
        QVERIFY(c.cobrar());
        // As text, so that a failure says what the page showed instead.
        QCOMPARE(pagina.mensajeVenta().value_or(pagina.mensajeError().value_or(u"(nada)"_s)),
                 kPendiente);

        Json esperado = productos;
        esperado[1]["stock_actual"] = 7;
        if (conIlegible)
            esperado.push_back("no es un producto");
        QCOMPARE(*CatalogoCacheService::leer(u"productos"_s, kEmpresa), esperado);
        if (!conIlegible) {
            items[1] = serializarJson(esperado[1]);
            QCOMPARE(*CatalogoCacheService::leerAparte(u"productos"_s, kEmpresa),
                     "[\n" + items.join(",\n ") + "\n]\n");
        }
        QCOMPARE(c.producto(u"a2"_s).stockActual, conIlegible ? qint64(10) : qint64(7));
        QCOMPARE(pagina.productos().size(), 3);
    }

    void dialogoDeCorreo_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<std::optional<QString>>("devuelto"); // none: refused
        QTest::newRow("vacío") << QString() << std::optional<QString>();
        QTest::newRow("solo blancos") << u"   "_s << std::optional<QString>();
        QTest::newRow("sin arroba") << u"rosa.taller.mx"_s << std::optional<QString>();
        QTest::newRow("con blancos")
            << u"  rosa@taller.mx "_s << std::optional(u"rosa@taller.mx"_s);
    }
    void dialogoDeCorreo()
    {
        QFETCH(QString, escrito);
        QFETCH(std::optional<QString>, devuelto);
        DialogoEnviarRecibo dialogo(u"inicial@correo.mx"_s);
        QCOMPARE(dialogo.windowTitle(), u"Enviar recibo por correo"_s);
        QCOMPARE(dialogo.campo()->text(), u"inicial@correo.mx"_s);
        dialogo.campo()->setText(escrito);
        QTest::keyClick(dialogo.campo(), Qt::Key_Return); // Enter confirms like "Enviar"
        QCOMPARE(dialogo.correo(), devuelto);
        if (!devuelto) {
            QCOMPARE(dialogo.result(), int(QDialog::Rejected));
            QVERIFY(!dialogo.textoError()->isHidden());
            QCOMPARE(dialogo.textoError()->text(), u"Escribe un correo válido"_s);
        } else {
            QCOMPARE(dialogo.result(), int(QDialog::Accepted));
        }
    }

    void reciboPorCorreo_data()
    {
        QTest::addColumn<bool>("servidorFalla");
        QTest::newRow("enviado") << false;
        QTest::newRow("el servidor falla") << true;
    }
    void reciboPorCorreo()
    {
        QFETCH(bool, servidorFalla);
        Cobro c;
        VentasPage &pagina = c.abrir();
        pagina.elegirCliente(pagina.clientes().first());
        pagina.agregarAlCarrito(c.producto(u"a1"_s));
        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());
        if (servidorFalla)
            c.servidor.responder("POST", "/impresion/enviar-recibo-email",
                                 Respuesta::error(500, u"x"_s));
        else
            c.servidor.responder("POST", "/impresion/enviar-recibo-email", Respuesta::vacia(200));

        pagina.botonEnviarCorreo()->click();
        DialogoEnviarRecibo *dialogo = nullptr;
        QTRY_VERIFY((dialogo = pagina.findChild<DialogoEnviarRecibo *>()) && dialogo->isVisible());
        QCOMPARE(dialogo->campo()->text(), u"rosa@taller.mx"_s); // the customer's own
        dialogo->campo()->setText(u" compras@rosa.mx "_s);
        dialogo->botonEnviar()->click();

        if (servidorFalla) {
            QTRY_COMPARE(c.textoBarra(),
                         u"No se pudo enviar el recibo: El servidor no está disponible en este "
                         u"momento. Intenta más tarde."_s);
            QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::aviso));
            return;
        }
        QTRY_COMPARE(c.textoBarra(), u"Recibo enviado a compras@rosa.mx"_s);
        QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::exito));
        const Solicitud envio = c.servidor.solicitudesA("/impresion/enviar-recibo-email").first();
        QCOMPARE(envio.parte(u"id_empresa"_s)->datos, QByteArray("12"));
        QCOMPARE(envio.parte(u"destinatario"_s)->datos, QByteArray("compras@rosa.mx"));
        QCOMPARE(envio.parte(u"folio_display"_s)->datos, QByteArray("Venta #1001"));
        const ParteRecibida *archivo = envio.parte(u"archivo"_s);
        QVERIFY(archivo);
        QCOMPARE(archivo->nombreArchivo, std::optional(u"Venta #1001.pdf"_s));
        QCOMPARE(archivo->tipoContenido, QByteArray("application/pdf"));
        const InfoPdf info = infoPdf(archivo->datos);
        QVERIFY(info.valido);
        QVERIFY2(qAbs(info.tamano.width() - 80.0 / 25.4 * 72.0) < 1.0,
                 qPrintable(QString::number(info.tamano.width())));
        QVERIFY(textoPdf(archivo->datos).contains(u"Taller Rosa"_s));
        // The sending flag is down again: the button is back.
        QTRY_VERIFY(pagina.botonEnviarCorreo()->isVisibleTo(&pagina));

        // A new completion takes the previous sale's button away, even when it fails.
        c.servidor.encolar("POST", "/ventas", Respuesta::error(422, u"Sin existencias"_s));
        pagina.agregarAlCarrito(c.producto(u"a2"_s));
        pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());
        QVERIFY(!pagina.mensajeVenta());
        QVERIFY(!pagina.botonEnviarCorreo()->isVisibleTo(&pagina));
        QVERIFY(!pagina.cobro()->ultimaVenta());
    }

    // The e-mail went out and its answer was lost: orange, and sending it to the same address
    // again asks first, so a second click does not send a second e-mail unasked.
    void reciboSinRespuestaPreguntaAntesDeReenviar()
    {
        Cobro c;
        VentasPage &pagina = c.abrir();
        pagina.agregarAlCarrito(c.producto(u"a1"_s));
        DialogoPago *pago = c.abrirPago();
        QVERIFY(pago);
        pago->botonConfirmar()->click();
        QVERIFY(c.esperarFin());
        c.servidor.responder("POST", "/impresion/enviar-recibo-email", Respuesta::vacia(200));
        c.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);

        const auto enviarA = [&](const QString &correo) {
            QTRY_VERIFY(pagina.botonEnviarCorreo()->isVisibleTo(&pagina));
            pagina.botonEnviarCorreo()->click();
            DialogoEnviarRecibo *dialogo = nullptr;
            QTRY_VERIFY((dialogo = pagina.findChild<DialogoEnviarRecibo *>()) &&
                        dialogo->isVisible());
            dialogo->campo()->setText(correo);
            dialogo->botonEnviar()->click();
        };
        enviarA(u"compras@rosa.mx"_s);
        QTRY_VERIFY2(c.textoBarra().startsWith(u"No sabemos si se guardó… La conexión se cortó"_s),
                     qPrintable(c.textoBarra()));
        QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::aviso));
        QCOMPARE(c.servidor.cuenta("/impresion/enviar-recibo-email", "POST"), 1);

        // The same address again: asked, and "Cancelar" sends nothing.
        enviarA(u"compras@rosa.mx"_s);
        auto *pregunta = esperarDialogo<QDialog>(&pagina);
        QVERIFY(pregunta);
        QCOMPARE(pregunta->objectName(), u"tvxConfirmarAccion"_s);
        pregunta->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QTRY_VERIFY(pagina.botonEnviarCorreo()->isVisibleTo(&pagina));
        QCOMPARE(c.servidor.cuenta("/impresion/enviar-recibo-email", "POST"), 1);

        // Another address is another e-mail: sent without asking.
        c.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        enviarA(u"otra@rosa.mx"_s);
        QTRY_COMPARE(c.textoBarra(), u"Recibo enviado a otra@rosa.mx"_s);
        QCOMPARE(c.servidor.cuenta("/impresion/enviar-recibo-email", "POST"), 2);
    }

    // In a small window the counter opens at its products; a cashier who scrolled up stays
    // there through a sale and the quiet stock reload after it.
    void laVentaNoMueveLaPagina()
    {
        Cobro c;
        c.impresoraDelSistema();
        VentasPage &pagina = c.abrir(1048, 656);
        QScrollBar *barra = c.desplazable()->verticalScrollBar();
        QTRY_VERIFY(barra->value() > 0);
        c.subirConLaRueda();
        QCOMPARE(barra->value(), 0);
        c.llenarCarrito();
        const int cargas = c.servidor.cuenta("/productos/12", "GET");
        QVERIFY(c.cobrar(u"1000"_s));
        QVERIFY(pagina.carrito().isEmpty());
        QVERIFY(esperarQueLlegue(c.servidor, "/productos/12", cargas + 1, "GET"));
        QCOMPARE(barra->value(), 0);
        QTRY_COMPARE(pagina.window()->focusWidget(), pagina.campoBusqueda());
    }
};

TOVARAL_PRUEBA(TstCobroVenta)
#include "tst_cobro_venta.moc"
