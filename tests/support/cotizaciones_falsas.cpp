/*
 * Plays the server's side of quotes over a list held in memory. The constructor registers the
 * handlers that read and change that list, while the other methods let a test seed and inspect it.
 * An accepted action writes to the stored quote, so the next listing shows the new state. The
 * handlers hold the list weakly: once the object is gone, listings come back empty and actions
 * answer 404.
 */
#include "cotizaciones_falsas.h"

namespace tvx::test {

using namespace Qt::StringLiterals;

// Lives behind a shared pointer so that the handlers registered on the server can tell whether it
// still exists.
struct CotizacionesFalsas::Estado
{
    QList<Json> cotizaciones;
    QList<Json> conversiones;

    // The pointer leads into the list, so writing through it changes the stored quote. Don't keep
    // it across an append, which may move the elements. With repeated ids the first quote wins.
    Json *buscar(const QString &id)
    {
        for (Json &c : cotizaciones)
            if (QString::fromStdString(c.value("id_cotizacion", std::string())) == id)
                return &c;
        return nullptr;
    }
};

namespace {

// Empty parts are skipped: in "/cotizaciones/q1/apartar" index 1 is "q1" and index 2 is "apartar".
// An index past the end gives an empty string. Decoding comes after the split, so an encoded slash
// can't add a segment.
QString segmento(const Solicitud &s, int indice)
{
    return QUrl::fromPercentEncoding(s.ruta.split(u'/', Qt::SkipEmptyParts).value(indice).toUtf8());
}

// A quote without the key counts as "abierta", both for the list filter and for the state checks.
QString estadoDe(const Json &c)
{
    return QString::fromStdString(c.value("estado", std::string("abierta")));
}

} // namespace

// The total ignores units already sold: 2 at 50 and 1 at 30 give 130 whatever was sold. A missing
// folio or customer stays in the object as null rather than being left out.
Json cotizacionJson(const QString &id, const QString &estado, const QList<LineaFalsa> &lineas,
                    const std::optional<QString> &folio, const std::optional<QString> &idCliente)
{
    Json detalles = Json::array();
    double total = 0;
    for (const LineaFalsa &l : lineas) {
        detalles.push_back(Json{{"id_detalle_cot", l.id.toStdString()},
                                {"nombre_producto", l.nombre.toStdString()},
                                {"cantidad", l.cantidad},
                                {"precio_unitario", l.precio},
                                {"subtotal", l.precio * double(l.cantidad)},
                                {"cantidad_vendida", l.vendida}});
        total += l.precio * double(l.cantidad);
    }
    Json c = Json::object();
    c["id_cotizacion"] = id.toStdString();
    c["id_cliente"] = idCliente ? Json(idCliente->toStdString()) : Json(nullptr);
    c["folio"] = folio ? Json(folio->toStdString()) : Json(nullptr);
    c["estado"] = estado.toStdString();
    c["subtotal"] = total;
    c["descuento"] = 0;
    c["total"] = total;
    c["notas"] = nullptr;
    c["fecha_cotizacion"] = "2026-12-14T16:00:00Z";
    c["fecha_vencimiento"] = "2026-12-16T16:00:00Z";
    c["detalles"] = detalles;
    return c;
}

CotizacionesFalsas::CotizacionesFalsas(ServidorFalso &servidor, const QString &idEmpresa)
    : _estado(std::make_shared<Estado>())
{
    // Capturing the shared pointer itself would keep the state alive for as long as the server
    // holds the handlers.
    std::weak_ptr<Estado> debil = _estado;
    servidor.responderCon("GET", Ruta(u"/cotizaciones/"_s + idEmpresa), [debil](const Solicitud &s) {
        auto estado = debil.lock();
        Json lista = Json::array();
        const std::optional<QString> filtro = s.valorConsulta(u"estado"_s);
        if (estado)
            for (const Json &c : std::as_const(estado->cotizaciones))
                if (!filtro || estadoDe(c) == *filtro)
                    lista.push_back(c);
        return Respuesta::json(lista);
    });
    servidor.responderCon(
        "POST", Ruta::regex(u"^/cotizaciones/[^/]+/(apartar|reabrir|cancelar|convertir)$"_s),
        [debil](const Solicitud &s) {
            auto estado = debil.lock();
            Json *c = estado ? estado->buscar(segmento(s, 1)) : nullptr;
            if (!c)
                return Respuesta::error(404, u"Cotización no encontrada"_s);
            const QString accion = segmento(s, 2);
            const QString actual = estadoDe(*c);
            // Moves the quote to the new state only from one of the listed ones, and answers with
            // the whole quote. For example, "apartar" on a "vencida" quote gives 422 and leaves it
            // as it was.
            const auto cambiar = [&](QStringList desde, const char *hacia) {
                if (!desde.contains(actual))
                    return Respuesta::error(422, u"No se puede "_s + accion + u" una cotización "_s +
                                                     actual);
                (*c)["estado"] = hacia;
                return Respuesta::json(*c);
            };
            if (accion == u"apartar")
                return cambiar({u"abierta"_s}, "apartada");
            if (accion == u"reabrir")
                return cambiar({u"apartada"_s, u"vencida"_s}, "abierta");
            if (accion == u"cancelar")
                return cambiar({u"abierta"_s, u"apartada"_s, u"parcial"_s, u"vencida"_s},
                               "cancelada");
            // Only "convertir" gets this far: the route's pattern admits four actions and the
            // other three have returned.
            if (!QStringList{u"abierta"_s, u"apartada"_s, u"parcial"_s}.contains(actual))
                return Respuesta::error(422, u"La cotización ya no se puede convertir"_s);
            if (!s.json || !s.json->is_object() || !s.json->contains("items"))
                return Respuesta::error(422, u"Faltan los productos"_s);
            // Works on a copy, written back once every item has passed, so a bad second item also
            // discards what the first one raised.
            Json detalles = (*c)["detalles"];
            for (const Json &item : s.json->at("items")) {
                const std::string id = item.value("id_detalle_cot", std::string());
                const qint64 cantidad = item.value("cantidad", qint64(0));
                bool hallada = false;
                for (Json &d : detalles) {
                    if (d.value("id_detalle_cot", std::string()) != id)
                        continue;
                    hallada = true;
                    const qint64 vendida = d.value("cantidad_vendida", qint64(0));
                    // With 5 quoted and 2 sold, asking for 3 passes and 4 is refused. An item
                    // repeated in the same body meets the count already raised: 2 and then 2 more
                    // fails, as 4 + 2 exceeds 5.
                    if (cantidad <= 0 || vendida + cantidad > d.value("cantidad", qint64(0)))
                        return Respuesta::error(422, u"Cantidad mayor a la pendiente"_s);
                    d["cantidad_vendida"] = vendida + cantidad;
                }
                if (!hallada)
                    return Respuesta::error(422, u"Línea no encontrada"_s);
            }
            // One line with units pending is enough for "parcial": 5 of 5 and 0 of 1 is not yet
            // "vendida".
            bool todo = true;
            for (const Json &d : detalles)
                todo = todo && d.value("cantidad_vendida", qint64(0)) >= d.value("cantidad", qint64(0));
            (*c)["detalles"] = detalles;
            (*c)["estado"] = todo ? "vendida" : "parcial";
            estado->conversiones.append(*s.json);
            return Respuesta::json(Json{{"cotizacion", *c}});
        });
}

// A repeated id is not replaced: the listing shows both quotes, but actions and lookups reach the
// one added first.
void CotizacionesFalsas::agregar(const Json &cotizacion)
{
    _estado->cotizaciones.append(cotizacion);
}

// Returns a copy, so ask again after an action to see its effect.
std::optional<Json> CotizacionesFalsas::cotizacion(const QString &idCotizacion) const
{
    if (const Json *c = _estado->buscar(idCotizacion))
        return *c;
    return std::nullopt;
}

QList<Json> CotizacionesFalsas::conversiones() const
{
    return _estado->conversiones;
}

} // namespace tvx::test
