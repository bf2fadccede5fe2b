#pragma once

#include "core/printing/documento_pdf.h"
#include "core/printing/empresa_ticket_info.h"
#include "core/printing/recibo_data.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvx {

// The printed documents of the system. Dates are UTC instants shown in the active company zone.
class PdfBuilder
{
public:
    PdfBuilder() = delete;

    // A roll ticket 80 mm (or 58 mm) wide and as tall as its content: always one page.
    static DocumentoPdf ticketVenta(const EmpresaTicketInfo &empresa, const ReciboData &recibo,
                                    bool ancho80mm = true);

    // US Letter; a table longer than a page goes on over further pages under its header row.
    static DocumentoPdf cotizacion(const EmpresaTicketInfo &empresa, const QDateTime &fecha,
                                   const std::optional<QDateTime> &vigencia, const QString &folio,
                                   const QList<ReciboLinea> &lineas, const QString &cliente,
                                   double descuento, double subtotal, double total,
                                   const std::optional<QString> &notas);

    static DocumentoPdf comprobanteEntrega(const std::optional<QString> &direccion,
                                           const EmpresaTicketInfo &empresa, const QDateTime &fecha,
                                           const QString &folio,
                                           const std::optional<QString> &cliente,
                                           const std::optional<QString> &repartidor,
                                           double totalVenta, const std::optional<QString> &notas);
};

} // namespace tvx
