/*
 * Fetches a company's audit entries with one GET and decodes the answer into a list, leaving
 * failures to the caller.
 */
#include "core/services/auditoria_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QCoro::Task<QList<RegistroAuditoria>> AuditoriaService::listarAuditoria(QString idEmpresa)
{
    const Json respuesta = co_await ApiService::client().get(u"/auditoria/"_s + segmento(idEmpresa));
    co_return leerLista<RegistroAuditoria>(respuesta);
}

} // namespace tvx
