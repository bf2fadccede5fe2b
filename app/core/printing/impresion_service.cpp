/*
 * Wraps two server calls as coroutines on the shared ApiService client: one fetches a company's
 * ticket header and decodes it, the other uploads a ticket PDF together with its addressing fields
 * as one multipart form.
 */
#include "core/printing/impresion_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

namespace tvx {

namespace {

// A plain form value, sent as UTF-8 with no file name and no content type; the PDF part in
// enviarReciboEmail sets both.
ParteMultipart campo(const QString &nombre, const QString &valor)
{
    return ParteMultipart{nombre, valor.toUtf8(), std::nullopt, QString()};
}

} // namespace

// The id is taken by value so it lives in the coroutine's frame across the suspension.
QCoro::Task<EmpresaTicketInfo> ImpresionService::obtenerDatosEmpresa(QString idEmpresa)
{
    const QString ruta = QStringLiteral("/impresion/empresa/") + segmento(idEmpresa);
    auto solicitud = ApiService::client().get(ruta);
    const Json respuesta = co_await std::move(solicitud);
    co_return EmpresaTicketInfo::fromJson(respuesta);
}

QCoro::Task<void> ImpresionService::enviarReciboEmail(QString destinatario, QString folio,
                                                      QString idEmpresa, QByteArray pdf)
{
    QList<ParteMultipart> partes{
        campo(QStringLiteral("id_empresa"), idEmpresa),
        campo(QStringLiteral("destinatario"), destinatario),
        campo(QStringLiteral("folio_display"), folio),
        ParteMultipart{QStringLiteral("archivo"), pdf, QString(folio + QStringLiteral(".pdf")),
                       QStringLiteral("application/pdf")},
    };
    auto envio = ApiService::client().postMultipart(
        QStringLiteral("/impresion/enviar-recibo-email"), std::move(partes));
    co_await std::move(envio);
}

} // namespace tvx
