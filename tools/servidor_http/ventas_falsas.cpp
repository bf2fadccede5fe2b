/*
 * Keeps sales and returns in memory and answers the sales routes of a ServidorFalso from them. A
 * posted sale is checked, built by crearVentaDesdeCuerpo, stored, and only then answered, so a
 * test can lose or replace the answer of a sale that exists. Listing, detail, cancelling and
 * returns work on the same stored Json, so a change made through one route shows in the others.
 * Amounts travel as doubles, but discounts and refunds are split in whole centavos so that the
 * parts add up exactly.
 */
#include "ventas_falsas.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tvx::test {

namespace {

// Rounds to two decimals, halves away from zero: 33.333 becomes 33.33. It clears the binary noise
// that products and sums of doubles leave behind.
double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

// A field that is absent, null or sent as text counts as missing and gives porDefecto; text is not
// converted.
double numero(const Json &objeto, const char *clave, double porDefecto = 0.0)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() && it->is_number() ? it->get<double>() : porDefecto;
}

// An absent key gives null, so callers treat a missing field and an explicit null alike, and can
// read optional fields without an exception.
Json copia(const Json &objeto, const char *clave)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() ? *it : Json();
}

// Here "detail" is a list of field errors, not the plain text that Respuesta::error sends, so a
// client meets both shapes.
Json faltaCampo(const char *clave)
{
    return Json{{"detail", Json::array({Json{{"loc", Json::array({"body", clave})},
                                             {"msg", "Field required"},
                                             {"type", "missing"}}})}};
}

// Rounds instead of truncating: 0.29 * 100.0 is slightly under 29 as a double, and a plain cast
// would give 28.
qint64 aCentavos(double monto)
{
    return std::llround(monto * 100.0);
}

// a × b / c in centavos, halves up, for a, b >= 0 and c > 0.
qint64 proporcion(qint64 a, qint64 b, qint64 c)
{
    // Adding c before dividing by 2c rounds to the nearest without leaving integers: 5 × 1 / 2
    // gives 12 / 4 = 3, and 1000 × 1 / 3 gives 2003 / 6 = 333.
    return (2 * a * b + c) / (2 * c);
}

} // namespace

QList<double> repartirDescuento(const QList<double> &subtotales, double descuento)
{
    QList<qint64> centavosLinea;
    centavosLinea.reserve(subtotales.size());
    qint64 suma = 0;
    for (const double s : subtotales) {
        // A negative subtotal weighs nothing, which keeps the shares and their remainders from
        // going below zero.
        centavosLinea.append(std::max<qint64>(0, aCentavos(s)));
        suma += centavosLinea.last();
    }
    // A discount larger than the sale is cut to the sum of the lines, and a negative one to zero.
    const qint64 total = std::clamp<qint64>(aCentavos(descuento), 0, suma);
    // Largest remainder: each line first takes the whole centavos of its exact share, then the
    // centavos left go one each to the lines with the largest fractions (a later line first on
    // a tie). No share is ever below 0 or above its line, and together they make the discount.
    QList<qint64> partes(centavosLinea.size(), 0);
    QList<qint64> restos(centavosLinea.size(), 0);
    qint64 repartido = 0;
    // With no lines, or all of them at zero, suma is 0: the loop is skipped to avoid dividing by
    // it, and the shares stay at zero.
    for (qsizetype i = 0; suma > 0 && i < centavosLinea.size(); ++i) {
        partes[i] = total * centavosLinea[i] / suma;
        restos[i] = total * centavosLinea[i] % suma;
        repartido += partes[i];
    }
    QList<qsizetype> orden;
    // The indexes go in backwards because the stable sort keeps that order among equal remainders;
    // this is what puts the later line first on a tie.
    for (qsizetype i = centavosLinea.size() - 1; i >= 0; --i)
        orden.append(i);
    std::stable_sort(orden.begin(), orden.end(),
                     [&](qsizetype a, qsizetype b) { return restos[a] > restos[b]; });
    // The centavos left are fewer than the lines with a non-zero remainder, so one pass is enough
    // and a line without a fraction gets none.
    for (qsizetype k = 0; k < orden.size() && repartido < total; ++k, ++repartido)
        ++partes[orden[k]];
    QList<double> resultado;
    resultado.reserve(partes.size());
    for (const qint64 parte : std::as_const(partes))
        resultado.append(double(parte) / 100.0);
    return resultado;
}

// What each line really cost after its part of the whole-sale discount, in the order of
// "detalles". Lines of 100 and 50 with a discount of 15 give 90 and 45. A sale without a list of
// lines gives an empty list.
QList<double> importesNetos(const Json &venta)
{
    QList<double> subtotales;
    const Json lineas = copia(venta, "detalles");
    if (lineas.is_array())
        for (const Json &linea : lineas)
            // A sale stored by hand may leave out the line's subtotal.
            subtotales.append(numero(linea, "subtotal",
                                     numero(linea, "precio_unitario") *
                                         double(enteroDe(copia(linea, "cantidad")).value_or(0))));
    const QList<double> descuentos =
        repartirDescuento(subtotales, numero(venta, "descuento_total"));
    QList<double> netos;
    netos.reserve(subtotales.size());
    // Subtracts in centavos, so that the net amounts carry no error from subtracting doubles.
    for (qsizetype i = 0; i < subtotales.size(); ++i)
        netos.append(double(aCentavos(subtotales[i]) - aCentavos(descuentos[i])) / 100.0);
    return netos;
}

// Takes the refund due for all pieces returned so far and subtracts what was due before this
// return. Rounding therefore never accumulates: a net 10.00 for 3 pieces returned one by one gives
// 3.33, 3.34 and 3.33, exactly 10.00 in all.
double montoDeDevolucion(double importeNeto, qint64 vendidas, qint64 devueltas, qint64 cantidad)
{
    // Also keeps proporcion from dividing by zero pieces sold.
    if (vendidas <= 0 || cantidad <= 0)
        return 0;
    const qint64 neto = std::max<qint64>(0, aCentavos(importeNeto));
    const qint64 antes = std::clamp<qint64>(devueltas, 0, vendidas);
    const qint64 despues = std::clamp<qint64>(antes + cantidad, 0, vendidas);
    return double(proporcion(neto, despues, vendidas) - proporcion(neto, antes, vendidas)) / 100.0;
}

// The body must be an object with "detalles", since at() throws otherwise: rechazoDeCuerpoVenta
// has to pass first. orden numbers the sale and its parts: 1 gives "venta-1", "det-1-1",
// "pago-1-1" and folio 1001. Nothing is stored here; that is left to the caller.
Json crearVentaDesdeCuerpo(const Json &cuerpo, int orden,
                           const std::function<ProductoVendido(const QString &)> &producto)
{
    const QString sufijo = QString::number(orden);
    Json detalles = Json::array();
    double subtotal = 0.0;
    int linea = 0;
    for (const Json &pedido : cuerpo.at("detalles")) {
        const QString idProducto = formaTexto(copia(pedido, "id_producto")).value_or(QString());
        const ProductoVendido vendido = producto(idProducto);
        const qint64 cantidad = enteroDe(copia(pedido, "cantidad")).value_or(0);
        // A numeric precio_override wins over the product's own price; when it is null or absent,
        // the product's price stands.
        const double precio = numero(pedido, "precio_override", vendido.precio);
        const double importe = centavos(precio * double(cantidad));
        subtotal += importe;
        // Without a known cost, 60% of the price charged is used, override included: a price of
        // 100 gives a cost of 60.
        detalles.push_back(
            Json{{"id_detalle", aStd(QStringLiteral("det-%1-%2").arg(sufijo).arg(++linea))},
                 {"id_producto", aStd(idProducto)},
                 {"nombre_producto", aStd(vendido.nombre)},
                 {"cantidad", cantidad},
                 {"precio_unitario", precio},
                 {"costo_unitario", centavos(vendido.costo.value_or(precio * 0.6))},
                 {"subtotal", importe}});
    }
    subtotal = centavos(subtotal);
    const double descuento = numero(cuerpo, "descuento_total");
    const double total = centavos(subtotal - descuento);
    QList<double> subtotales;
    for (const Json &l : detalles)
        subtotales.append(l.at("subtotal").get<double>());
    // The shares come back in the order of the subtotals, which were read from detalles in order,
    // so the index alone pairs each share with its line.
    const QList<double> partes = repartirDescuento(subtotales, descuento);
    for (qsizetype i = 0; i < partes.size(); ++i)
        detalles[size_t(i)]["descuento"] = partes[i];

    Json pagos = Json::array();
    double pagado = 0.0;
    double cambioTotal = 0.0;
    int pago = 0;
    // Without "pagos" this loops over null, which has no elements: the sale simply has no
    // payments.
    for (const Json &pedido : copia(cuerpo, "pagos")) {
        const double monto = numero(pedido, "monto");
        const Json recibido = copia(pedido, "monto_recibido");
        Json cambio;
        // Change exists only when the cash handed over was given: 100 received for 80 gives 20,
        // and less than the amount gives 0. Otherwise "cambio" stays null.
        if (recibido.is_number()) {
            const double vuelto = std::max(0.0, centavos(recibido.get<double>() - monto));
            cambio = vuelto;
            cambioTotal += vuelto;
        }
        // Counts the amount applied to the sale, not the cash received, so change never lowers the
        // credit worked out below.
        pagado += monto;
        pagos.push_back(
            Json{{"id_pago", aStd(QStringLiteral("pago-%1-%2").arg(sufijo).arg(++pago))},
                 {"metodo_pago", copia(pedido, "metodo_pago")},
                 {"monto", monto},
                 {"monto_recibido", recibido},
                 {"cambio", cambio}});
    }

    // Only a literal true asks for credit. The amount owed is then what the payments leave
    // uncovered: a total of 100 with 40 paid leaves 60, and overpaying leaves 0.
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
    return venta;
}

// Returns the 422 to send, or nullopt when crearVentaDesdeCuerpo can read the lines. An empty list
// of lines passes.
std::optional<Respuesta> rechazoDeCuerpoVenta(const Solicitud &solicitud)
{
    if (!solicitud.json || !solicitud.json->is_object())
        return Respuesta::error(422, QStringLiteral("El cuerpo debe ser un objeto JSON"));
    const Json &cuerpo = *solicitud.json;
    if (!cuerpo.contains("detalles") || !cuerpo.at("detalles").is_array())
        return Respuesta::json(faltaCampo("detalles"), 422);
    return std::nullopt;
}

// Everything the route callbacks and the VentasFalsas object share. Sales and returns are kept in
// the order they were stored.
struct VentasFalsas::Estado
{
    struct Producto
    {
        QString nombre;
        double precio = 100.0;
    };
    QHash<QString, Producto> productos;
    QList<Json> ventas;
    QList<Json> devoluciones;
    // Maps the client's own sale id to an index in ventas. The indexes hold because sales are only
    // ever appended, never removed or reordered.
    QHash<QString, qsizetype> porIdLocal;
    int respuestasPorPerder = 0;
    QList<Respuesta> trasGuardar;

    // Numbers the sale by the count of those stored, so sales put in with agregar use up numbers
    // too: after one of them, the next is "venta-2".
    Json crear(const Json &cuerpo)
    {
        Json venta =
            crearVentaDesdeCuerpo(cuerpo, int(ventas.size()) + 1, [this](const QString &id) {
                // A product no test has set still sells, at 100.0 and with a name made from its
                // id, so tests need not declare products they don't care about.
                const Producto p =
                    productos.value(id, Producto{QStringLiteral("Producto ") + id, 100.0});
                return ProductoVendido{p.nombre, p.precio, std::nullopt};
            });
        ventas.append(venta);
        return venta;
    }

    // Gives the stored sale itself, so the caller's changes last. The pointer must not be kept
    // past a change to the list, as an append may move the elements.
    Json *porId(const QString &idVenta)
    {
        for (Json &venta : ventas)
            if (formaTexto(copia(venta, "id_venta")) == idVenta)
                return &venta;
        return nullptr;
    }

    Respuesta listar(const Solicitud &s) const;
    Respuesta devolver(const Solicitud &s);
};

namespace {

// The path starts with "/", so the first piece of the split is empty and the index is shifted by
// one: index 2 of "/ventas/detalle/venta-3" is "venta-3". Decoding comes after the split, so an
// encoded slash stays inside its segment. A missing segment gives an empty string.
QString segmentoDe(const Solicitud &s, int indice)
{
    return QUrl::fromPercentEncoding(s.ruta.split(u'/').value(indice + 1).toUtf8());
}

// Gives an invalid date when the field is missing or unreadable; listar allows for that.
QDateTime fechaDe(const Json &venta)
{
    return QDateTime::fromString(formaTexto(copia(venta, "fecha_venta")).value_or(QString()),
                                 Qt::ISODate);
}

// The lookup shape: the stored sale with its state and display folio.
Json consulta(const Json &venta)
{
    // Works on a copy and fills only what is absent, so the stored sale is left alone and a
    // hand-written folio_display is kept.
    Json resultado = venta;
    if (!resultado.contains("estado"))
        resultado["estado"] = "completada";
    if (!resultado.contains("folio_display") && resultado.contains("folio"))
        resultado["folio_display"] =
            aStd(QStringLiteral("V-") + formaTexto(resultado.at("folio")).value_or(QString()));
    return resultado;
}

} // namespace

// The filters have a precedence: a folio ignores all dates, a date range ignores "dias", and
// "dias" (30 by default) applies only when neither is given. Company and customer filter in all
// three cases.
Respuesta VentasFalsas::Estado::listar(const Solicitud &s) const
{
    const QString empresa = segmentoDe(s, 1);
    const auto folio = s.valorConsulta(QStringLiteral("folio"));
    const auto desde = s.valorConsulta(QStringLiteral("fecha_desde"));
    const auto hasta = s.valorConsulta(QStringLiteral("fecha_hasta"));
    const auto cliente = s.valorConsulta(QStringLiteral("id_cliente"));
    const int dias = s.valorConsulta(QStringLiteral("dias")).value_or(QStringLiteral("30")).toInt();
    const int limite =
        s.valorConsulta(QStringLiteral("limit")).value_or(QStringLiteral("50")).toInt();
    const QDateTime corte = QDateTime::currentDateTimeUtc().addDays(-dias);

    QList<Json> elegidas;
    for (const Json &venta : ventas) {
        if (formaTexto(copia(venta, "id_empresa")) != empresa)
            continue;
        if (cliente && formaTexto(copia(venta, "id_cliente")) != *cliente)
            continue;
        const QDateTime fecha = fechaDe(venta);
        const QString dia = fecha.date().toString(Qt::ISODate);
        if (folio) {
            if (formaTexto(copia(venta, "folio")) != *folio)
                continue;
        } else if (desde || hasta) {
            // ISO days (yyyy-MM-dd) sort as text in calendar order, so strings can be compared.
            // Both ends are included. An undated sale has an empty day, which falls before any
            // real "fecha_desde".
            if ((desde && dia < *desde) || (hasta && dia > *hasta))
                continue;
        } else if (fecha.isValid() && fecha < corte) {
            continue;
        }
        elegidas.append(consulta(venta));
    }
    // Newest first; the stable sort keeps sales of the same second in stored order, as the dates
    // carry no fractions.
    std::stable_sort(elegidas.begin(), elegidas.end(),
                     [](const Json &a, const Json &b) { return fechaDe(a) > fechaDe(b); });
    // The limit is cut after sorting, so it keeps the newest sales. Zero, a negative value or text
    // that is no number gives an empty list.
    Json lista = Json::array();
    for (const Json &venta : elegidas.mid(0, qMax(0, limite)))
        lista.push_back(venta);
    return Respuesta::json(lista);
}

// Refuses in order: a malformed body (422), an unknown sale (404), a cancelled one (400), then its
// lines. The first loop only collects index and quantity; the second writes the new counts to the
// stored sale and prices them.
Respuesta VentasFalsas::Estado::devolver(const Solicitud &s)
{
    if (!s.json || !s.json->is_object() || !s.json->contains("detalles") ||
        !s.json->at("detalles").is_array())
        return Respuesta::json(faltaCampo("detalles"), 422);
    const Json &cuerpo = *s.json;
    Json *venta = porId(formaTexto(copia(cuerpo, "id_venta")).value_or(QString()));
    if (!venta)
        return Respuesta::error(404, QStringLiteral("Venta no encontrada"));
    if (copia(*venta, "estado") == Json("cancelada"))
        return Respuesta::error(400, QStringLiteral("La venta está cancelada"));
    // A reference into the stored sale, so the returned counts written through it last and limit
    // later returns.
    Json &lineas = (*venta)["detalles"];
    // Every line is checked before any changes: a refused return changes nothing.
    QList<QPair<size_t, qint64>> cambios;
    for (const Json &pedido : cuerpo.at("detalles")) {
        const QString id = formaTexto(copia(pedido, "id_detalle_venta")).value_or(QString());
        const qint64 cantidad = enteroDe(copia(pedido, "cantidad")).value_or(0);
        std::optional<size_t> indice;
        for (size_t i = 0; i < lineas.size(); ++i)
            if (formaTexto(copia(lineas[i], "id_detalle")) == id)
                indice = i;
        if (!indice)
            return Respuesta::error(404, QStringLiteral("Línea de venta no encontrada"));
        const qint64 vendida = enteroDe(copia(lineas[*indice], "cantidad")).value_or(0);
        const qint64 devuelta = enteroDe(copia(lineas[*indice], "cantidad_devuelta")).value_or(0);
        // With 5 sold and 2 already returned, 3 is the most a line accepts; zero and unreadable
        // quantities are refused too.
        if (cantidad < 1 || cantidad > vendida - devuelta)
            return Respuesta::error(422, QStringLiteral("Ya no hay piezas por devolver"));
        cambios.append({*indice, cantidad});
    }
    Json detalles = Json::array();
    double total = 0.0;
    // Each line brings back its share of the sale after the whole-sale discount.
    const QList<double> netos = importesNetos(*venta);
    for (const auto &[indice, cantidad] : cambios) {
        Json *linea = &lineas[indice];
        const qint64 vendida = enteroDe(copia(*linea, "cantidad")).value_or(0);
        // The earlier count is read before it is overwritten, because montoDeDevolucion needs the
        // state before this return.
        const qint64 antes = enteroDe(copia(*linea, "cantidad_devuelta")).value_or(0);
        (*linea)["cantidad_devuelta"] = antes + cantidad;
        // netos follows the order of the sale's lines, so the index found while checking picks the
        // right amount.
        const double monto =
            montoDeDevolucion(netos.value(qsizetype(indice)), vendida, antes, cantidad);
        total += monto;
        detalles.push_back(Json{{"id_detalle_venta", copia(*linea, "id_detalle")},
                                {"id_producto", copia(*linea, "id_producto")},
                                {"nombre_producto", copia(*linea, "nombre_producto")},
                                {"cantidad", cantidad},
                                {"monto", monto}});
    }
    const int n = int(devoluciones.size()) + 1;
    // The first return is "dev-1" with folio "DEV-0001". The dash stands in for a sale that has
    // neither a folio nor a folio_display.
    Json devolucion{
        {"id_devolucion", aStd(QStringLiteral("dev-%1").arg(n))},
        {"id_venta", copia(*venta, "id_venta")},
        {"folio", aStd(QStringLiteral("DEV-%1").arg(n, 4, 10, QLatin1Char('0')))},
        {"folio_venta", consulta(*venta).value("folio_display", Json("—"))},
        {"nombre_usuario", "Cajero de prueba"},
        {"motivo", copia(cuerpo, "motivo")},
        {"monto_total", centavos(total)},
        {"metodo_reembolso", copia(cuerpo, "metodo_reembolso")},
        {"estado", "completada"},
        {"fecha", aStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))},
        {"id_empresa", copia(cuerpo, "id_empresa")},
        {"detalles", detalles},
    };
    devoluciones.append(devolucion);
    return Respuesta::json(devolucion, 201);
}

// Each callback holds its own reference to the shared state, so the routes go on answering after
// this object is destroyed.
VentasFalsas::VentasFalsas(ServidorFalso &servidor) : _estado(std::make_shared<Estado>())
{
    servidor.responderCon("POST", "/ventas", [estado = _estado](const Solicitud &solicitud) {
        if (auto rechazo = rechazoDeCuerpoVenta(solicitud))
            return *rechazo;
        const Json &cuerpo = *solicitud.json;
        const Json idLocal = copia(cuerpo, "id_venta_local");
        const QString clave = idLocal.is_string() ? deStd(idLocal.get<std::string>()) : QString();
        // A re-sent sale is recognised by its id_venta_local and gets the stored one with 200, not
        // a second sale with 201. This comes before the scripted losses, so a retry after a lost
        // answer does get through.
        if (!clave.isEmpty() && estado->porIdLocal.contains(clave))
            return Respuesta::json(estado->ventas.at(estado->porIdLocal.value(clave)), 200);
        Json venta = estado->crear(cuerpo);
        // Must directly follow crear, which has just appended the sale: the last index is its own.
        if (!clave.isEmpty())
            estado->porIdLocal.insert(clave, estado->ventas.size() - 1);
        // The sale is already stored here, so the client times out on a write that did happen.
        // Losses go before the trasGuardar answers, which wait unused in the meantime.
        if (estado->respuestasPorPerder > 0) {
            --estado->respuestasPorPerder;
            return Respuesta::nuncaResponde();
        }
        if (!estado->trasGuardar.isEmpty())
            return estado->trasGuardar.takeFirst();
        return Respuesta::json(venta, 201);
    });
    // The pattern takes exactly one segment after "/ventas/", the company id, so
    // "/ventas/detalle/venta-1" does not land here.
    servidor.responderCon("GET", Ruta::regex(QStringLiteral("^/ventas/[^/]+$")),
                          [estado = _estado](const Solicitud &s) { return estado->listar(s); });
    servidor.responderCon("GET", Ruta::regex(QStringLiteral("^/ventas/detalle/[^/]+$")),
                          [estado = _estado](const Solicitud &s) {
                              const Json *venta = estado->porId(segmentoDe(s, 2));
                              return venta ? Respuesta::json(consulta(*venta))
                                           : Respuesta::error(
                                                 404, QStringLiteral("Venta no encontrada"));
                          });
    servidor.responderCon(
        "PUT", Ruta::regex(QStringLiteral("^/ventas/[^/]+/cancelar$")),
        [estado = _estado](const Solicitud &s) {
            // The change is made on the stored sale: later listings show it cancelled, returns on
            // it are refused, and a second cancel gets 400.
            Json *venta = estado->porId(segmentoDe(s, 1));
            if (!venta)
                return Respuesta::error(404, QStringLiteral("Venta no encontrada"));
            if (copia(*venta, "estado") == Json("cancelada"))
                return Respuesta::error(400, QStringLiteral("La venta ya está cancelada"));
            (*venta)["estado"] = "cancelada";
            return Respuesta::json(consulta(*venta));
        });
    servidor.responderCon("POST", "/devoluciones",
                          [estado = _estado](const Solicitud &s) { return estado->devolver(s); });
    servidor.responderCon("GET", Ruta::regex(QStringLiteral("^/devoluciones/[^/]+$")),
                          [estado = _estado](const Solicitud &s) {
                              const QString empresa = segmentoDe(s, 1);
                              Json lista = Json::array();
                              // Walks backwards to list the latest return first.
                              for (auto it = estado->devoluciones.crbegin();
                                   it != estado->devoluciones.crend(); ++it)
                                  if (formaTexto(copia(*it, "id_empresa")) == empresa)
                                      lista.push_back(*it);
                              return Respuesta::json(lista);
                          });
}

// Stores the sale as given, unchecked. Its id_venta_local is not indexed, so porIdLocal won't find
// it and a POST with the same id makes a new sale.
void VentasFalsas::agregar(const Json &venta)
{
    _estado->ventas.append(venta);
}

QList<Json> VentasFalsas::devoluciones() const
{
    return _estado->devoluciones;
}

// Affects later sales only, since name and price are copied into each sale when it is made.
void VentasFalsas::fijarProducto(const QString &idProducto, const QString &nombre, double precio)
{
    _estado->productos.insert(idProducto, Estado::Producto{nombre, precio});
}

// Sets the count instead of adding to it, so 0 calls off the losses still pending.
void VentasFalsas::perderRespuestas(int n)
{
    _estado->respuestasPorPerder = n;
}

// Replaces the queue. Each answer serves one newly stored sale, in order; once they run out, the
// usual 201 returns.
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

// Finds only sales that came through POST with a non-empty id_venta_local, and gives them in their
// current state, cancellations and returns included.
std::optional<Json> VentasFalsas::porIdLocal(const QString &idVentaLocal) const
{
    const auto it = _estado->porIdLocal.constFind(idVentaLocal);
    if (it == _estado->porIdLocal.constEnd())
        return std::nullopt;
    return _estado->ventas.at(*it);
}

} // namespace tvx::test
