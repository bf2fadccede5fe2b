#pragma once

#include "core/printing/empresa_ticket_info.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

// The server's part of a ticket: the company's ticket header, and the e-mailing of a ticket.
// Nothing here prints. Failures travel as the shared client raises them.
class ImpresionService
{
public:
    // Always asks the server; the offline copy is the sales counter's business.
    QCoro::Task<EmpresaTicketInfo> obtenerDatosEmpresa(QString idEmpresa);
    // Uploads the ticket PDF as "<folio>.pdf"; the server mails it. Its answer is not read.
    QCoro::Task<void> enviarReciboEmail(QString destinatario, QString folio, QString idEmpresa,
                                        QByteArray pdf);
};

} // namespace tvx
