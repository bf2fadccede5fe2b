#include "core/network/company_session.h"

#include "core/plataforma/preferencias.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QString kId = u"active_company_id"_s;
const QString kNombre = u"active_company_name"_s;

} // namespace

QCoro::Task<> CompanySession::guardar(QString id, QString nombre)
{
    escribirPreferencia(kId, id);
    escribirPreferencia(kNombre, nombre);
    co_return;
}

QCoro::Task<> CompanySession::borrar()
{
    quitarPreferencia(kId);
    quitarPreferencia(kNombre);
    co_return;
}

} // namespace tvx
