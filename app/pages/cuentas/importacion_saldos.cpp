#include "pages/cuentas/importacion_saldos.h"

namespace tvx {

using namespace Qt::StringLiterals;

TipoImportacion tipoImportacionSaldos(const QString &parte, const QString &modulo)
{
    TipoImportacion tipo;
    tipo.titulo = u"Importar saldos iniciales"_s;
    tipo.introduccion = u"El %1 debe existir ya en el sistema (impórtalo primero en %2 si hace "
                        "falta). Cada fila crea un cargo nuevo -- no vuelvas a subir el mismo "
                        "archivo o duplicarás los saldos."_s.arg(parte, modulo);
    tipo.tituloSubida = u"Importando saldos"_s;
    tipo.textoSubida = u"Importando saldos, puede tardar unos segundos con archivos grandes..."_s;
    // The balances create records only: no updated chip, and "creadas".
    tipo.conActualizados = false;
    tipo.sufijoCreados = u" creadas"_s;
    return tipo;
}

CifrasImportacion cifrasSaldos(const ResumenImportacionSaldos &r)
{
    return {r.cuentasCreadas, 0, r.filasConError, r.errores};
}

} // namespace tvx
