/*
 * Stores sales in memory behind the fake server's POST "/ventas". The route's handler and the
 * VentasFalsas object share one Estado, so prices and failures set on the object act on later
 * requests. A request is checked, then looked up by its local id, and if new it is built and
 * stored by `crear`; the scripted failures come after that, so a sale whose answer fails is still
 * held. Sales are appended and not removed, which keeps the positions in `porIdLocal` right.
 */
#include "ventas_falsas.h"

#include <QDateTime>
#include <QHash>

#include <cmath>

namespace tvx::test {

namespace {

// Rounds to two decimals, so that amounts computed in binary compare equal to the ones a test
// writes: 0.1 + 0.2 becomes 0.3.
double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

// Null and text count as missing: a line with "precio_override": null takes the product's price.
double numero(const Json &objeto, const char *clave, double porDefecto = 0.0)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() && it->is_number() ? it->get<double>() : porDefecto;
}

// A missing key reads as null, so callers handle both alike; looping over a null runs no times, as
// with a body without "pagos".
Json copia(const Json &objeto, const char *clave)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() ? *it : Json();
}

Json faltaCampo(const char *clave)
{
    return Json{{"detail", Json::array({Json{{"loc", Json::array({"body", clave})},
                                             {"msg", "Field required"},
                                             {"type", "missing"}}})}};
}

} // namespace

struct VentasFalsas::Estado
{
    struct Producto
    {
        QString nombre;
        double precio = 100.0;
    };
    QHash<QString, Producto> productos;
    QList<Json> ventas;
    // From local id to the sale's position in `ventas`.
    QHash<QString, qsizetype> porIdLocal;
    int respuestasPorPerder = 0;
    QList<Respuesta> trasGuardar;

    // Needs "detalles" in the body: `at` throws without it, so the handler checks first.
    Json crear(const Json &cuerpo)
    {
        // Counted before the sale is appended: the first gets 1, hence "venta-1" and folio 1001.
        const int orden = int(ventas.size()) + 1;
        const QString sufijo = QString::number(orden);
        Json detalles = Json::array();
        double subtotal = 0.0;
        int linea = 0;
        for (const Json &pedido : cuerpo.at("detalles")) {
            const QString idProducto = formaTexto(copia(pedido, "id_producto")).value_or(QString());
            const Producto producto = productos.value(
                idProducto, Producto{QStringLiteral("Producto ") + idProducto, 100.0});
            // A quantity that cannot be read counts as 0, and the line then adds nothing to the
            // subtotal.
            const qint64 cantidad = enteroDe(copia(pedido, "cantidad")).value_or(0);
            const double precio = numero(pedido, "precio_override", producto.precio);
            // The line is rounded before it is added: 75.25 × 2 gives 150.5.
            const double importe = centavos(precio * double(cantidad));
            subtotal += importe;
            detalles.push_back(
                Json{{"id_detalle", aStd(QStringLiteral("det-%1-%2").arg(sufijo).arg(++linea))},
                     {"id_producto", aStd(idProducto)},
                     {"nombre_producto", aStd(producto.nombre)},
                     {"cantidad", cantidad},
                     {"precio_unitario", precio},
                     {"costo_unitario", centavos(precio * 0.6)},
                     {"subtotal", importe}});
        }
        subtotal = centavos(subtotal);
        const double descuento = numero(cuerpo, "descuento_total");
        const double total = centavos(subtotal - descuento);

        Json pagos = Json::array();
        double pagado = 0.0;
        double cambioTotal = 0.0;
        int pago = 0;
        for (const Json &pedido : copia(cuerpo, "pagos")) {
            const double monto = numero(pedido, "monto");
            const Json recibido = copia(pedido, "monto_recibido");
            Json cambio;
            if (recibido.is_number()) {
                // 200.0 received for 150.5 gives 49.5 back; receiving less than the amount gives
                // 0, not a negative change. Without a number received, `cambio` stays null.
                const double vuelto = std::max(0.0, centavos(recibido.get<double>() - monto));
                cambio = vuelto;
                cambioTotal += vuelto;
            }
            pagado += monto;
            pagos.push_back(
                Json{{"id_pago", aStd(QStringLiteral("pago-%1-%2").arg(sufijo).arg(++pago))},
                     {"metodo_pago", copia(pedido, "metodo_pago")},
                     {"monto", monto},
                     {"monto_recibido", recibido},
                     {"cambio", cambio}});
        }

        // Just the JSON value true opens an account; a missing key or a null does not.
        const bool credito = copia(cuerpo, "generar_cxc") == Json(true);
        const Json nivel = copia(cuerpo, "id_nivel_precio");
        Json venta{
            {"id_venta", aStd(QStringLiteral("venta-") + sufijo)},
            {"id_empresa", copia(cuerpo, "id_empresa")},
            {"id_cliente", copia(cuerpo, "id_cliente")},
            {"id_usuario", "usuario-1"},
            {"id_nivel_precio", nivel},
            {"nombre_nivel_precio",
             nivel.is_null() ? Json()
                             : Json(std::string("Nivel ") +
                                    (nivel.is_string() ? nivel.get<std::string>() : nivel.dump()))},
            {"folio", 1000 + orden},
            {"estado", "completada"},
            {"subtotal", subtotal},
            {"descuento_total", descuento},
            {"total", total},
            {"cambio_total", centavos(cambioTotal)},
            {"fecha_venta", aStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))},
            {"detalles", detalles},
            {"pagos", pagos},
            {"id_cuenta_cobrar", credito ? Json(aStd(QStringLiteral("cxc-") + sufijo)) : Json()},
            {"monto_a_credito", credito ? std::max(0.0, centavos(total - pagado)) : 0.0},
        };
        ventas.append(venta);
        return venta;
    }
};

VentasFalsas::VentasFalsas(ServidorFalso &servidor) : _estado(std::make_shared<Estado>())
{
    // The handler's own copy of the shared pointer keeps the state alive even if the VentasFalsas
    // object is destroyed before the server.
    servidor.responderCon("POST", "/ventas", [estado = _estado](const Solicitud &solicitud) {
        if (!solicitud.json || !solicitud.json->is_object())
            return Respuesta::error(422, QStringLiteral("El cuerpo debe ser un objeto JSON"));
        const Json &cuerpo = *solicitud.json;
        if (!cuerpo.contains("detalles") || !cuerpo.at("detalles").is_array())
            return Respuesta::json(faltaCampo("detalles"), 422);
        const Json idLocal = copia(cuerpo, "id_venta_local");
        // A missing, non-text or empty id gives an empty key, which is not indexed: such requests
        // create a new sale each time.
        const QString clave = idLocal.is_string() ? deStd(idLocal.get<std::string>()) : QString();
        // Answered before the scripted failures below, so a repeated sale does not use one up.
        if (!clave.isEmpty() && estado->porIdLocal.contains(clave))
            return Respuesta::json(estado->ventas.at(estado->porIdLocal.value(clave)), 200);
        Json venta = estado->crear(cuerpo);
        // `crear` has just appended the sale, so it is the last one.
        if (!clave.isEmpty())
            estado->porIdLocal.insert(clave, estado->ventas.size() - 1);
        // Lost answers go first; the list of `responderTrasGuardar` waits until they are used up.
        if (estado->respuestasPorPerder > 0) {
            --estado->respuestasPorPerder;
            return Respuesta::nuncaResponde();
        }
        if (!estado->trasGuardar.isEmpty())
            return estado->trasGuardar.takeFirst();
        return Respuesta::json(venta, 201);
    });
}

void VentasFalsas::fijarProducto(const QString &idProducto, const QString &nombre, double precio)
{
    _estado->productos.insert(idProducto, Estado::Producto{nombre, precio});
}

void VentasFalsas::perderRespuestas(int n)
{
    // Sets the count; it does not add to what was left.
    _estado->respuestasPorPerder = n;
}

void VentasFalsas::responderTrasGuardar(QList<Respuesta> respuestas)
{
    _estado->trasGuardar = std::move(respuestas);
}

int VentasFalsas::cantidad() const
{
    return int(_estado->ventas.size());
}

QList<Json> VentasFalsas::ventas() const
{
    return _estado->ventas;
}

std::optional<Json> VentasFalsas::porIdLocal(const QString &idVentaLocal) const
{
    const auto it = _estado->porIdLocal.constFind(idVentaLocal);
    if (it == _estado->porIdLocal.constEnd())
        return std::nullopt;
    return _estado->ventas.at(*it);
}

} // namespace tvx::test
