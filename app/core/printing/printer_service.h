#pragma once

#include "core/printing/documento_pdf.h"
#include "core/printing/empresa_ticket_info.h"
#include "core/printing/printer_settings.h"
#include "core/printing/recibo_data.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tvx {

struct ResultadoImpresion
{
    bool ok = false;
    std::optional<QString> mensaje; // for the person, only when not ok

    static ResultadoImpresion exito() { return {true, std::nullopt}; }
    static ResultadoImpresion fallo(QString mensaje) { return {false, std::move(mensaje)}; }
};

// Every print this PC makes (the system's print dialog or the network ticket printer) and the
// sharing of a PDF; nothing here talks to the server. Failures of the transports come back as
// results; a failure while laying a ticket out reaches the caller as an exception.
class PrinterService
{
public:
    PrinterService() = delete;

    // By the PC's mode: a PDF through the system dialog, or ESC/POS bytes to the network printer
    // (with the drawer pulse when the settings ask for it).
    static QCoro::Task<ResultadoImpresion>
    imprimirTicketVenta(PrinterSettings ajustes, EmpresaTicketInfo empresa, ReciboData recibo);
    static QCoro::Task<ResultadoImpresion> imprimirConSistema(DocumentoPdf documento);
    // A printer that does not take the connection, or then the whole ticket, within
    // `limiteConexion` (each) fails.
    static QCoro::Task<ResultadoImpresion>
    enviarPorRed(QByteArray bytes, QString ip, int puerto,
                 std::chrono::milliseconds limiteConexion = std::chrono::seconds(10));
    static QCoro::Task<ResultadoImpresion> compartirPdfBytes(QByteArray pdf, QString nombreArchivo);
};

} // namespace tvx
