#include "core/services/importacion_multipart.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tvx {

QList<ParteMultipart> partesImportacion(const QByteArray &bytes, const QString &nombreArchivo,
                                        const std::optional<MapeoColumnas> &mapeo)
{
    // No content type of its own: the server tells CSV from XLSX by the file's name.
    QList<ParteMultipart> partes{{u"archivo"_s, bytes, nombreArchivo, {}}};
    if (mapeo) {
        Json objeto = Json::object();
        for (const auto &[campo, columna] : *mapeo)
            objeto[aStd(campo)] = columna;
        partes.append({u"mapeo_manual"_s, serializarJson(objeto), std::nullopt, {}});
    }
    return partes;
}

OpcionesSolicitud opcionesImportacion(std::shared_ptr<Cancelacion> cancelacion)
{
    OpcionesSolicitud opciones;
    opciones.tiempoEnvio = 120s;
    opciones.tiempoRecepcion = 120s;
    opciones.cancelacion = std::move(cancelacion);
    // The summary lists every row that failed: a whole file's worth of them, at worst.
    opciones.limiteRespuesta = qint64(64) * 1024 * 1024;
    return opciones;
}

} // namespace tvx
