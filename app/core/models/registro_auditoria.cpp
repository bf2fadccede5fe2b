/*
 * Decodes audit entries and gives their action codes a Spanish label. The raw code is what is
 * stored; the label is looked up on each call.
 */
#include "core/models/registro_auditoria.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QString RegistroAuditoria::etiquetaAccion() const
{
    // Built on the first call and reused by later ones. A new action code needs a line here to get
    // a label.
    static const QHash<QString, QString> etiquetas = {
        {u"producto.precio_actualizado"_s, u"Precio actualizado"_s},
        {u"venta.cancelada"_s, u"Venta cancelada"_s},
        {u"usuario.creado"_s, u"Usuario creado"_s},
        {u"usuario.eliminado"_s, u"Usuario eliminado"_s},
        {u"usuario.rol_cambiado"_s, u"Rol cambiado"_s},
        {u"usuario.activado"_s, u"Usuario activado"_s},
        {u"usuario.desactivado"_s, u"Usuario desactivado"_s},
        {u"2fa.activado"_s, u"2FA activado"_s},
        {u"2fa.desactivado"_s, u"2FA desactivado"_s},
    };
    // The second argument is the fallback: a code outside the table, or the empty text of an entry
    // sent without action, comes back unchanged.
    return etiquetas.value(accion, accion);
}

RegistroAuditoria RegistroAuditoria::fromJson(const Json &json)
{
    RegistroAuditoria registro;
    registro.nombreActor = leerTextoOpcional(json, "nombre_actor");
    registro.accion = leerTextoO(json, "accion", QString());
    registro.detalle = leerTextoOpcional(json, "detalle");
    registro.creadoEn = leerInstante(json, "creado_en");
    return registro;
}

} // namespace tvx
