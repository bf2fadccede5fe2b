// What the counter does from "Finalizar venta" on: the checks, the payment dialog, sending the
// sale, the answer to success and failure, the hand-off to the offline queue when the server
// cannot be reached, the tickets, the silent stock reload and the e-mailed receipt.
#pragma once

#include "core/models/cliente.h"
#include "core/models/venta_creada.h"
#include "core/printing/recibo_data.h"
#include "core/services/venta_service.h"
#include "core/utils/json.h"
#include "pages/ventas/carrito.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

struct ResultadoEscritura;
struct ResultadoDialogoPago;
class VentasPage;

// What the counter hands over when "Finalizar venta" is pressed: the sale as it stands, taken
// before the payment dialog opens, so nothing typed meanwhile changes what is charged.
struct VentaACobrar
{
    QString idEmpresa;
    std::optional<QString> cajero;
    Carrito carrito;
    // Who rings it: a cart refused because the sign-in ended waits for the same person.
    std::optional<QString> idUsuario;
};

class CobroVenta : public QObject
{
    Q_OBJECT
public:
    static QString textoCarritoVacio() { return QStringLiteral("Agrega al menos un producto"); }
    static QString textoDescuentoNegativo()
    {
        return QStringLiteral("El descuento no puede ser negativo");
    }
    static QString textoDescuentoMayor()
    {
        return QStringLiteral("El descuento no puede ser mayor al subtotal");
    }
    static QString textoDescuentoIlegible()
    {
        return QStringLiteral("Revisa el descuento: escribe solo la cantidad, p. ej. 150.50");
    }
    static QString textoGuardadaSinConexion()
    {
        return QStringLiteral(
            "Venta guardada sin conexión — se enviará sola cuando vuelva el internet.");
    }
    // A sale answered with a status that says nothing of it (a redirect): kept under its id.
    static QString textoRespuestaInesperada()
    {
        return QStringLiteral("El servidor respondió de forma inesperada: la venta quedó "
                              "guardada en esta PC y se enviará sola.");
    }
    // What replaces either line once the server accepts that queued sale.
    static QString textoEnviadaDesdeCola()
    {
        return QStringLiteral("Se envió al servidor la venta que quedó guardada en esta PC.");
    }
    // Sales that a crash cut off on their way, since settled by the replay.
    static QString textoVentasInterrumpidas(int cantidad);
    // A sale refused because the sign-in ended: it was neither made nor queued. Its cart waits
    // for the same person's next sign-in at this company.
    static QString textoSesionTerminada()
    {
        return QStringLiteral("La venta no se registró: tu sesión terminó y el servidor la "
                              "rechazó. Vuelve a iniciar sesión para cobrarla; el carrito se "
                              "conserva.");
    }
    // The same, when this PC could not tell who rang it, so the cart is not kept.
    static QString textoSesionTerminadaSinCarrito()
    {
        return QStringLiteral("La venta no se registró: tu sesión terminó y el servidor la "
                              "rechazó. Al volver a iniciar sesión, captúrala de nuevo.");
    }
    // Over the cart brought back after the new sign-in.
    static QString textoCarritoRecuperado()
    {
        return QStringLiteral("Este carrito es el de la venta que no se registró cuando terminó "
                              "tu sesión. Revísalo y cóbralo de nuevo.");
    }
    static QString textoNoGuardada()
    {
        return QStringLiteral("No se pudo guardar la venta en esta PC y no quedó registrada. "
                              "Intenta de nuevo.");
    }

    // Lives as a child of the page; it tells the page the outcome through its setters.
    explicit CobroVenta(VentasPage *pagina);

    // The sale created by the last successful completion, and the customer chosen for it.
    const std::optional<VentaCreada> &ultimaVenta() const { return _ultimaVenta; }
    const std::optional<Cliente> &clienteUltimaVenta() const { return _clienteUltimaVenta; }

    // "Finalizar venta" for `pedido`.
    QCoro::Task<> finalizarVenta(VentaACobrar pedido);
    // Once the counter knows who is signed in: the cart that an ended sign-in of this person
    // left at this company comes back into an empty cart, to be rung again. It is never sent by
    // itself, and another person's cart is dropped.
    void recuperarCarrito(const QString &idUsuario);
    // "Enviar por correo" on the last sale's card.
    QCoro::Task<> enviarReciboPorCorreo();

    // "Venta realizada. Total $… · Cambio a entregar: $…", with the receivable when one opened.
    static QString mensajeExito(const VentaCreada &venta);
    // "VTA-3F2A9C1E (pendiente)"
    static QString folioPendiente(const QString &idVentaLocal);

private:
    // The sale as it leaves: its lines and payments, its local id and the body sent.
    struct Envio
    {
        QList<DetalleVentaPayload> detalles;
        QList<PagoPayload> pagos;
        bool credito = false;
        QString idVentaLocal;
        Json payload;
    };

    // Why the cart cannot be charged as it stands, if it cannot.
    static std::optional<QString> _rechazoDelCarrito(const Carrito &carrito);
    // The body to send; the cart in doubt since the last try keeps that try's local id.
    Envio _armarEnvio(const VentaACobrar &pedido, const ResultadoDialogoPago &pago);
    // The sale made: the cart empties, the change shows, the ticket prints.
    void _mostrarVentaHecha(QPointer<VentasPage> pagina, const VentaCreada &venta,
                            const VentaACobrar &pedido);
    // The server could not be reached or said nothing of the sale: the offline queue takes it.
    QCoro::Task<> _pasarALaCola(QPointer<VentasPage> pagina, Envio envio, VentaACobrar pedido,
                                ResultadoEscritura resultado);
    // The sign-in ended on this sale: not made; the cart waits for the same person.
    QCoro::Task<> _alTerminarSesion(QPointer<VentasPage> pagina, VentaACobrar pedido);

    // Stores the sale in the offline queue and lowers the cached stock, whether the page is
    // still open or not; throws when the queue could not keep the sale.
    static QCoro::Task<> _encolarVentaSinConexion(QPointer<VentasPage> pagina, Json payload,
                                                  QList<DetalleVentaPayload> detalles,
                                                  QList<PagoPayload> pagos, VentaACobrar pedido,
                                                  QString mensaje);

    // The sale the server answered 2xx with an unreadable answer: made, told from the cart.
    static void _ventaSinRespuesta(QPointer<VentasPage> pagina, const Json &payload,
                                   const QList<PagoPayload> &pagos, bool credito,
                                   const VentaACobrar &pedido);
    // Repeats the completion's outcome where the cashier is looking.
    static void _avisarAlCajero(QPointer<VentasPage> pagina);
    static ReciboData _reciboDelCarrito(const QString &folio, const QList<PagoPayload> &pagos,
                                        const VentaACobrar &pedido);
    void _avisarVentasInterrumpidas();
    void _alAceptarseVenta(const QString &idVentaLocal);

    QPointer<VentasPage> _pagina;
    // The local id of the last sale whose outcome is unknown, and the cart it was for.
    std::optional<QString> _idSinDesenlace;
    Json _firmaSinDesenlace;
    // The queued sale the counter's line speaks of, and that line.
    std::optional<QString> _idEnCola;
    QString _lineaEnCola;
    std::optional<VentaCreada> _ultimaVenta;
    std::optional<Cliente> _clienteUltimaVenta;
    // Who sold the last sale, and for which company, for its e-mailed receipt.
    QString _empresaUltimaVenta;
    std::optional<QString> _cajeroUltimaVenta;
    // The receipt (folio and address) whose e-mail went out without an answer: sending it to
    // the same address again asks first.
    std::optional<QString> _reciboSinDesenlace;
};

} // namespace tvx
