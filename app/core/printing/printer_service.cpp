/*
 * Delivers a sale ticket either through the system print dialog or as bytes over TCP, and hands
 * finished PDFs to the platform's share function. The ticket entry point picks the route from the
 * settings, builds the matching document and awaits one of the two transports. The network route
 * is a coroutine driven by socket signals: it connects, writes and closes, going back to the event
 * loop at each wait, with one timer bounding the waits. The transports turn the problems they
 * detect into a ResultadoImpresion with a Spanish message for the user.
 */
#include "core/printing/printer_service.h"

#include "core/plataforma/compartir_archivo.h"
#include "core/plataforma/dialogo_impresion.h"
#include "core/printing/esc_pos_builder.h"
#include "core/printing/pdf_builder.h"

#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <exception>

namespace tvx {

namespace {

// The socket's own texts are English; the cashier reads these.
QString motivoEnEspanol(QAbstractSocket::SocketError error)
{
    // Only the errors a user can tell apart get their own text; the others fall through to the
    // general one at the end.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("la impresora rechazó la conexión");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("la impresora cerró la conexión");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("no se encontró esa dirección");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("la impresora no respondió a tiempo");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("falla de la red");
    default:
        break;
    }
    return QStringLiteral("error de red");
}

// Wakes a coroutine on any change of a socket: a new state, bytes written or an error.
class EsperaSocket : public QObject
{
    Q_OBJECT
public:
    explicit EsperaSocket(QAbstractSocket *socket)
    {
        // Both signals carry arguments that cambio drops, since a waiter reads the socket again
        // after waking. State changes serve the connecting and closing waits, bytesWritten the
        // sending one.
        connect(socket, &QAbstractSocket::stateChanged, this, &EsperaSocket::cambio);
        connect(socket, &QAbstractSocket::bytesWritten, this, &EsperaSocket::cambio);
        connect(socket, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) {
                    // The first reason is kept, so a follow-up error cannot hide the cause. It is
                    // stored before cambio goes out, so a woken waiter already sees it.
                    if (!falla)
                        falla = motivoEnEspanol(error);
                    emit cambio();
                });
    }

    // Empty as long as no error or timeout has occurred. The send loop stops as soon as it is set.
    std::optional<QString> falla;

signals:
    // Says only that something changed, not what, so each wait sits in a loop that tests its
    // condition again.
    void cambio();
};

QString textoDe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString sinConexion(const QString &ip, int puerto, const QString &motivo)
{
    // The three-argument form of arg() fills all places in one pass, so a percent sign inside the
    // address or the reason is not taken for another place.
    return QStringLiteral(
               "No se pudo conectar a la impresora en %1:%2. Verifica que esté encendida "
               "y en la misma red. (%3)")
        .arg(ip, QString::number(puerto), motivo);
}

} // namespace

// The parameters are taken by value because a coroutine can outlive the caller's own objects while
// it is suspended.
QCoro::Task<ResultadoImpresion> PrinterService::imprimirTicketVenta(PrinterSettings ajustes,
                                                                    EmpresaTicketInfo empresa,
                                                                    ReciboData recibo)
{
    if (ajustes.modo != ModoImpresion::redEscPos) {
        auto impresion = imprimirConSistema(
            PdfBuilder::ticketVenta(empresa, recibo, ajustes.anchoPapel == AnchoPapel::mm80));
        co_return co_await std::move(impresion);
    }
    // The stored address may carry blanks from typing. One made only of blanks counts as not
    // configured and ends here, before a ticket is built.
    const QString ip = ajustes.ip.trimmed();
    if (ip.isEmpty())
        co_return ResultadoImpresion::fallo(
            QStringLiteral("Configura la IP de tu impresora de red en Configuración → Impresora"));
    EscPosBuilder constructor(ajustes.anchoPapel, CodificacionTexto::asciiSeguro);
    // The whole ticket is built before a connection is opened, so a failure while building sends
    // nothing to the printer.
    const QByteArray bytes =
        constructor.construirTicketVenta(ajustes.abrirCajonAlCobrar, empresa, recibo);
    auto envio = enviarPorRed(bytes, ip, ajustes.puerto);
    co_return co_await std::move(envio);
}

// The painting callback holds its own copy of the document. A dialog that reports false is a
// cancelled print, and a standard exception from the dialog or the painting becomes a failed
// result with its text.
QCoro::Task<ResultadoImpresion> PrinterService::imprimirConSistema(DocumentoPdf documento)
{
    try {
        const auto dialogo = DialogoImpresion::actual();
        // Named, not temporaries: GCC 12 destroys temporaries of a co_await expression twice
        // when the awaited task finishes without suspending.
        const DialogoImpresion::Pintar pintar = [documento](QPagedPaintDevice &dispositivo) {
            documento.pintar(dispositivo);
        };
        auto impresion = dialogo->imprimir(QStringLiteral("Document"), pintar);
        const bool impreso = co_await std::move(impresion);
        if (!impreso)
            co_return ResultadoImpresion::fallo(QStringLiteral("Se canceló la impresión"));
        co_return ResultadoImpresion::exito();
    } catch (const std::exception &error) {
        co_return ResultadoImpresion::fallo(
            QStringLiteral("Error al imprimir: %1").arg(textoDe(error)));
    }
}

QCoro::Task<ResultadoImpresion> PrinterService::enviarPorRed(QByteArray bytes, QString ip,
                                                             int puerto,
                                                             std::chrono::milliseconds limiteConexion)
{
    // The check must come before the cast to quint16, which would wrap silently: 70000 would turn
    // into port 4464.
    if (puerto < 1 || puerto > 65535)
        co_return ResultadoImpresion::fallo(
            QStringLiteral("Error al imprimir: puerto inválido %1").arg(puerto));

    // Locals are destroyed in reverse order: first the timer, then the waiter, then the socket.
    // The timer's callback and the waiter's connections are therefore gone before the socket they
    // refer to.
    QTcpSocket socket;
    EsperaSocket espera(&socket);
    // An address where nothing answers would otherwise take the system's minute or more.
    QTimer plazo;
    plazo.setSingleShot(true);
    QObject::connect(&plazo, &QTimer::timeout, &espera, [&] {
        // The timeout is recorded as the reason before abort(), which drops the connection and any
        // unsent bytes and so ends the waits.
        if (!espera.falla)
            espera.falla = motivoEnEspanol(QAbstractSocket::SocketTimeoutError);
        socket.abort();
        emit espera.cambio();
    });
    // Started before connectToHost(), so the limit covers the name lookup as well as the
    // connection.
    plazo.start(limiteConexion);
    socket.connectToHost(ip, quint16(puerto));
    // Lookup and connecting are passing states that also wake the loop; only connected or
    // unconnected settles the attempt.
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(&espera, &EsperaSocket::cambio);
    plazo.stop();
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_return ResultadoImpresion::fallo(
            sinConexion(ip, puerto, espera.falla.value_or(motivoEnEspanol(socket.error()))));

    // A printer that stops taking bytes mid-ticket (out of paper, jammed) gets the same limit.
    plazo.start(limiteConexion);
    // write() only queues the bytes; they leave while the loop below yields to the event loop. An
    // empty queue means the system has taken them, not that the paper is printed.
    socket.write(bytes);
    while (!espera.falla && socket.bytesToWrite() > 0 &&
           socket.state() == QAbstractSocket::ConnectedState)
        co_await qCoro(&espera, &EsperaSocket::cambio);

    // The outcome is fixed before closing. Once the ticket has gone out, an error raised while
    // closing, such as the printer hanging up first, does not turn it into a failure.
    const std::optional<QString> falla = espera.falla;
    if (falla)
        socket.abort();
    else
        socket.disconnectFromHost();
    // After abort() the socket is already unconnected and the loop is skipped. After an orderly
    // close the timer is still running, so a printer that never finishes closing is cut off too.
    while (socket.state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(&espera, &EsperaSocket::cambio);
    plazo.stop();

    if (falla)
        co_return ResultadoImpresion::fallo(sinConexion(ip, puerto, *falla));
    co_return ResultadoImpresion::exito();
}

// Success means only that the share call ended without a standard exception; unlike printing,
// there is no separate result for a cancelled share.
QCoro::Task<ResultadoImpresion> PrinterService::compartirPdfBytes(QByteArray pdf,
                                                                  QString nombreArchivo)
{
    try {
        const auto compartir = CompartirArchivo::actual();
        auto entrega = compartir->compartir(std::move(pdf), std::move(nombreArchivo),
                                             QStringLiteral("application/pdf"));
        co_await std::move(entrega);
        co_return ResultadoImpresion::exito();
    } catch (const std::exception &error) {
        co_return ResultadoImpresion::fallo(
            QStringLiteral("Error al compartir: %1").arg(textoDe(error)));
    }
}

} // namespace tvx

#include "printer_service.moc"
