/*
 * Saves and clears the last active company as two preferences, its id and its name, each with its
 * own key; both coroutines write directly and finish without suspending on anything.
 */
#include "core/network/company_session.h"

#include "core/plataforma/preferencias.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QString kClaveIdEmpresa = u"active_company_id"_s;
const QString kClaveNombreEmpresa = u"active_company_name"_s;

} // namespace

QCoro::Task<> CompanySession::guardar(QString id, QString nombre)
{
    escribirPreferencia(kClaveIdEmpresa, id);
    escribirPreferencia(kClaveNombreEmpresa, nombre);
    co_return;
}

QCoro::Task<> CompanySession::borrar()
{
    quitarPreferencia(kClaveIdEmpresa);
    quitarPreferencia(kClaveNombreEmpresa);
    co_return;
}

} // namespace tvx
