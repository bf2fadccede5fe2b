// Quotes: the list by state, creating one from the catalogue's prices and the level's discount,
// and the state changes (reserve, reopen, cancel, convert units to a sale).
#include "contexto_demo.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_cotizaciones {

// Stores each quote as one JSON document, with its company, number and state repeated in columns
// for lookups. New quotes are priced by armarCotizacion from catalogue prices; later changes load
// the document with leer, alter it in memory and write the whole row back through guardar. The
// state goes from "abierta" to "apartada" and back, to "cancelada", or through convertir to
// "parcial" and "vendida". State changes and conversions here write to the quote and the audit
// log, not to product stock.
void crearTablas(ContextoDemo &ctx)
{
    // The quote is kept whole as the JSON the client reads.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS cotizaciones ("
            "id_cotizacion TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, numero INTEGER NOT NULL,"
            "estado TEXT NOT NULL, datos TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE INDEX IF NOT EXISTS cotizaciones_empresa ON cotizaciones (id_empresa)"_s);
}

// Rounds to centavos with halves away from zero: 6.375 gives 6.38.
double redondear(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

// A line before pricing. The precio field is the list price, from which armarCotizacion takes the
// discount, so it must not arrive already discounted. A quote created by request starts with
// vendida at 0; the seeds may set it higher.
struct LineaNueva
{
    QString idProducto;
    QString nombre;
    double precio = 0;
    qint64 cantidad = 0;
    qint64 vendida = 0;
};

// Prices the lines and builds the document, without saving it. The discount is a percentage
// applied to all lines alike; the caller picks the state and both dates.
Json armarCotizacion(const QString &id, const QString &folio, const QString &estado,
                     const Json &idCliente, const QList<LineaNueva> &lineas, double descuentoPct,
                     const QString &fecha, const QString &vence)
{
    Json detalles = Json::array();
    double subtotal = 0;
    // Numbers the lines so their ids become the quote's id plus -1, -2 and so on. convertir finds
    // lines by these ids, which keeps two lines of the same product apart.
    int n = 1;
    for (const LineaNueva &l : lineas) {
        // As the counter and the quote editor price a level: the list price times what is
        // left of 100 %, to the centavo.
        const double precio = std::round(l.precio * (100.0 - descuentoPct)) / 100.0;
        // The unit price is rounded before it is multiplied: 19.99 less 10 % is 17.991, stored as
        // 17.99, so ten units cost 179.90 and not 179.91.
        detalles.push_back(Json{{"id_detalle_cot", aStd(id + u"-"_s + QString::number(n++))},
                                {"id_producto", aStd(l.idProducto)},
                                {"nombre_producto", aStd(l.nombre)},
                                {"cantidad", l.cantidad},
                                {"precio_unitario", precio},
                                {"subtotal", redondear(precio * double(l.cantidad))},
                                {"cantidad_vendida", l.vendida}});
        // Adds the same rounded figure that the line shows, so the total equals the sum of the
        // visible subtotals.
        subtotal += redondear(precio * double(l.cantidad));
    }
    // The discount is already inside the unit prices, so descuento stays 0 and subtotal equals
    // total; putting the percentage here as well would suggest it is taken off twice.
    return Json{{"id_cotizacion", aStd(id)},  {"id_cliente", idCliente},
                {"folio", aStd(folio)},       {"estado", aStd(estado)},
                {"subtotal", redondear(subtotal)}, {"descuento", 0},
                {"total", redondear(subtotal)}, {"notas", nullptr},
                {"fecha_cotizacion", aStd(fecha)}, {"fecha_vencimiento", aStd(vence)},
                {"detalles", detalles}};
}

// One above the company's highest number, or 1 when it has no quotes, thanks to COALESCE. Call it
// in the transaction that saves the quote, as crear does, so the number is taken and used
// together.
int siguienteNumero(ContextoDemo &ctx, const QString &empresa)
{
    QSqlQuery q = ctx.sql(u"SELECT COALESCE(MAX(numero), 0) + 1 FROM cotizaciones WHERE "
                          "id_empresa = ?"_s,
                          {empresa});
    return q.next() ? q.value(0).toInt() : 1;
}

// Serves both new and changed quotes: a row with the same id_cotizacion is replaced whole. For an
// existing quote the caller must therefore pass its current number, which is why leer returns it.
void guardar(ContextoDemo &ctx, const QString &empresa, int numero, const Json &cotizacion)
{
    ctx.sql(u"INSERT OR REPLACE INTO cotizaciones VALUES (?,?,?,?,?)"_s,
            {deStd(cotizacion.at("id_cotizacion").get<std::string>()), empresa, numero,
             deStd(cotizacion.at("estado").get<std::string>()), deStd(cotizacion.dump())});
}

// Pads to five digits: 8 gives COT-00008. Numbers above 99999 are not cut.
QString folioDe(int numero)
{
    return u"COT-%1"_s.arg(numero, 5, 10, QChar(u'0'));
}

// Seeds quotes covering the states the routes work with, from the first products by name, so the
// catalogue must be filled first.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    QList<LineaNueva> productos;
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre, datos FROM productos WHERE id_empresa = ? "
                          "ORDER BY nombre LIMIT 6"_s,
                          {empresa});
    while (q.next()) {
        // The last argument turns off parse exceptions: unreadable text gives a value that is not
        // an object, and the price falls back to 100.0.
        const Json datos = Json::parse(q.value(2).toString().toStdString(), nullptr, false);
        productos.append({q.value(0).toString(), q.value(1).toString(),
                          datos.is_object() ? datos.value("precio_venta", 100.0) : 100.0, 1, 0});
    }
    // Needed before the % below, which would divide by zero with an empty list; it also ensures
    // the two lines of a seed are different products.
    if (productos.size() < 3)
        return;
    struct Semilla
    {
        const char *estado;
        const char *cliente;
        double horasAtras;
        // The due date lies horasAtras - vigenciaHoras hours back. 2 - 48 is -46, so 46 hours
        // ahead; 60 - 48 is 12, so it passed 12 hours ago.
        double vigenciaHoras;
        qint64 vendidas;
    };
    const Semilla semillas[] = {
        {"abierta", "cli-taller-hermanos-lopez", 2, 48, 0},
        {"abierta", nullptr, 60, 48, 0}, // past its due date: shows "Vencida"
        {"apartada", "cli-taller-hermanos-lopez", 20, 72, 0},
        {"parcial", nullptr, 30, 48, 1},
        {"vendida", nullptr, 100, 48, 2},
        {"cancelada", nullptr, 150, 48, 0},
        {"vencida", nullptr, 200, 48, 0},
    };
    int numero = 1;
    for (const Semilla &s : semillas) {
        // Picks two neighbours and wraps around: with six products, quote 1 takes positions 1 and
        // 2, and quote 6 takes 0 and 1.
        QList<LineaNueva> lineas = {productos.at(numero % productos.size()),
                                    productos.at((numero + 1) % productos.size())};
        lineas[0].cantidad = 2;
        // Spreads the sold units to fit the state: 1 gives 1 of 2 and 0 of 1, a partial sale; 2
        // gives 2 of 2 and 1 of 1, a complete one.
        lineas[0].vendida = qMin<qint64>(s.vendidas, 2);
        lineas[1].cantidad = 1;
        lineas[1].vendida = s.vendidas >= 2 ? 1 : 0;
        const Json cliente = s.cliente ? Json(s.cliente) : Json(nullptr);
        const Json cotizacion = armarCotizacion(
            u"cot-demo-%1"_s.arg(numero), folioDe(numero), QString::fromLatin1(s.estado), cliente,
            lineas, 0, haceHorasIso(s.horasAtras), haceHorasIso(s.horasAtras - s.vigenciaHoras));
        // With fixed ids and INSERT OR REPLACE, seeding again rewrites these rows instead of
        // adding more.
        guardar(ctx, empresa, numero, cotizacion);
        ++numero;
    }
}

// The quote of the user's company, and its number.
std::pair<Json, int> leer(ContextoDemo &ctx, const QString &id, const UsuarioDemo &usuario)
{
    // Filtering by company makes another company's quote give the same 404 as an unknown id.
    QSqlQuery q = ctx.sql(u"SELECT datos, numero FROM cotizaciones WHERE id_cotizacion = ? AND "
                          "id_empresa = ?"_s,
                          {id, usuario.idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Cotización no encontrada"_s);
    return {Json::parse(q.value(0).toString().toStdString()), q.value(1).toInt()};
}

// Checks the request and collects catalogue prices before opening the transaction. Prices are not
// taken from the request, so a client cannot set its own. Faulty fields are answered through
// errorValidacion, while unknown levels or products throw a 404.
Respuesta crear(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    const Json &cuerpo = cuerpoObjeto(s);
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    exigirEmpresa(usuario, empresa);
    if (!cuerpo.contains("detalles") || !cuerpo.at("detalles").is_array() ||
        cuerpo.at("detalles").empty())
        return errorValidacion("detalles", u"Agrega al menos un producto"_s, "value_error");
    // Stays at 0, the plain list price, when id_nivel is missing or is not text; an id that is
    // given but not found is an error.
    double descuento = 0;
    if (cuerpo.contains("id_nivel") && cuerpo.at("id_nivel").is_string()) {
        QSqlQuery n = ctx.sql(u"SELECT descuento_pct FROM niveles_precio WHERE id_nivel = ? AND "
                              "id_empresa = ?"_s,
                              {deStd(cuerpo.at("id_nivel").get<std::string>()), empresa});
        if (!n.next())
            throw ErrorDemo(404, u"Nivel de precio no encontrado"_s);
        descuento = n.value(0).toDouble();
    }
    QList<LineaNueva> lineas;
    for (const Json &d : cuerpo.at("detalles")) {
        if (!d.is_object())
            return errorValidacion("detalles", u"Línea inválida"_s, "type_error");
        const QString idProducto = textoRequerido(d, "id_producto");
        // A missing quantity reads as 0 and is turned away by the next check.
        const qint64 cantidad = d.value("cantidad", qint64(0));
        if (cantidad <= 0)
            return errorValidacion("cantidad", u"La cantidad debe ser mayor a 0"_s, "value_error");
        QSqlQuery p = ctx.sql(u"SELECT nombre, datos FROM productos WHERE id_producto = ? AND "
                              "id_empresa = ?"_s,
                              {idProducto, empresa});
        if (!p.next())
            throw ErrorDemo(404, u"Producto no encontrado"_s);
        const Json datos = Json::parse(p.value(1).toString().toStdString(), nullptr, false);
        lineas.append({idProducto, p.value(0).toString(),
                       datos.is_object() ? datos.value("precio_venta", 0.0) : 0.0, cantidad, 0});
    }
    // In hours, 48 by default and held between 1 and 2160, which is 90 days: 0 becomes 1 and 5000
    // becomes 2160.
    const qint64 vigencia =
        std::clamp<qint64>(cuerpo.value("vigencia_horas", qint64(48)), 1, 24 * 90);
    // Anything but text is stored as null, a quote without a customer.
    const Json cliente = cuerpo.contains("id_cliente") && cuerpo.at("id_cliente").is_string()
                             ? cuerpo.at("id_cliente")
                             : Json(nullptr);
    Json creada;
    ctx.enTransaccion([&] {
        const int numero = siguienteNumero(ctx, empresa);
        // haceHorasIso counts backwards, so the negative hours give a due date in the future.
        creada = armarCotizacion(nuevoUuid(), folioDe(numero), u"abierta"_s, cliente, lineas,
                                 descuento, ahoraIso(), haceHorasIso(-double(vigencia)));
        // armarCotizacion leaves notas null; text from the request replaces it before the quote is
        // saved.
        if (cuerpo.contains("notas") && cuerpo.at("notas").is_string())
            creada["notas"] = cuerpo.at("notas");
        guardar(ctx, empresa, numero, creada);
        registrarAuditoria(ctx, usuario, u"cotizacion.creada"_s, folioDe(numero));
    });
    return Respuesta::json(creada, 201);
}

// Applies one of three actions. The route's pattern admits just apartar, reabrir and cancelar, so
// the last branch can take cancelar for granted; a new action needs a branch of its own, or it
// would cancel the quote.
Respuesta cambiarEstado(ContextoDemo &ctx, const QString &id, const QString &accion,
                        const UsuarioDemo &usuario)
{
    auto [cotizacion, numero] = leer(ctx, id, usuario);
    const QString actual = deStd(cotizacion.value("estado", std::string("abierta")));
    // Throws before the document is altered if the present state is not among those the action may
    // start from, and names that state in the message.
    const auto exigir = [&](const QStringList &desde) {
        if (!desde.contains(actual))
            throw ErrorDemo(422, u"La cotización está "_s + actual);
    };
    if (accion == u"apartar") {
        exigir({u"abierta"_s});
        cotizacion["estado"] = "apartada";
    } else if (accion == u"reabrir") {
        exigir({u"apartada"_s, u"vencida"_s});
        cotizacion["estado"] = "abierta";
    } else {
        // A sold or cancelled quote is final. A partly sold one can still be cancelled, and its
        // lines keep the units already sold.
        exigir({u"abierta"_s, u"apartada"_s, u"parcial"_s, u"vencida"_s});
        cotizacion["estado"] = "cancelada";
    }
    ctx.enTransaccion([&] {
        guardar(ctx, usuario.idEmpresa, numero, cotizacion);
        // The action becomes part of the audit key, as in "cotizacion.apartar".
        registrarAuditoria(ctx, usuario, u"cotizacion."_s + accion,
                           deStd(cotizacion.value("folio", std::string())));
    });
    return Respuesta::json(cotizacion);
}

// Turns some or all pending units into sold ones, provided the payments cover them. Nothing is
// written until all items and the payment have passed, so a refusal halfway leaves the stored
// quote as it was.
Respuesta convertir(ContextoDemo &ctx, const Solicitud &s, const QString &id,
                    const UsuarioDemo &usuario)
{
    auto [cotizacion, numero] = leer(ctx, id, usuario);
    const QString actual = deStd(cotizacion.value("estado", std::string("abierta")));
    // An expired quote is not accepted here; it has to be reopened first, which makes it
    // "abierta".
    if (!QStringList{u"abierta"_s, u"apartada"_s, u"parcial"_s}.contains(actual))
        throw ErrorDemo(422, u"La cotización está "_s + actual);
    const Json &cuerpo = cuerpoObjeto(s);
    if (!cuerpo.contains("items") || !cuerpo.at("items").is_array() || cuerpo.at("items").empty())
        return errorValidacion("items", u"Elige al menos un producto"_s, "value_error");
    if (!cuerpo.contains("pagos") || !cuerpo.at("pagos").is_array() || cuerpo.at("pagos").empty())
        return errorValidacion("pagos", u"Falta el pago"_s, "value_error");
    // A working copy whose counts rise as the items are checked; it goes back into the quote after
    // the payment check.
    Json detalles = cotizacion.at("detalles");
    double monto = 0;
    for (const Json &item : cuerpo.at("items")) {
        if (!item.is_object())
            return errorValidacion("items", u"Línea inválida"_s, "type_error");
        const std::string linea = aStd(textoRequerido(item, "id_detalle_cot"));
        const qint64 cantidad = item.value("cantidad", qint64(0));
        bool hallada = false;
        for (Json &d : detalles) {
            if (d.value("id_detalle_cot", std::string()) != linea)
                continue;
            hallada = true;
            const qint64 vendida = d.value("cantidad_vendida", qint64(0));
            // cantidad_vendida rises within the copy, so repeated items add up: on a line of 2,
            // items of 1 and 2 reach 3 and the second is refused. Zero and negative quantities end
            // here too.
            if (cantidad <= 0 || vendida + cantidad > d.value("cantidad", qint64(0)))
                throw ErrorDemo(422, u"La cantidad supera lo pendiente de "_s +
                                         deStd(d.value("nombre_producto", std::string())));
            d["cantidad_vendida"] = vendida + cantidad;
            // Charges the unit price saved in the quote, discount included, so later catalogue
            // changes do not alter what is owed.
            monto += double(cantidad) * d.value("precio_unitario", 0.0);
        }
        if (!hallada)
            throw ErrorDemo(404, u"Línea de cotización no encontrada"_s);
    }
    // Several payments may cover one sale; their amounts are added, and entries that are not
    // objects count for nothing.
    double pagado = 0;
    for (const Json &pago : cuerpo.at("pagos"))
        if (pago.is_object())
            pagado += pago.value("monto", 0.0);
    // Compared in whole centavos, so payments of 0.1 and 0.2 cover 0.3 despite the tail that
    // doubles leave. Paying more than the amount is accepted.
    if (std::llround(pagado * 100) < std::llround(monto * 100))
        throw ErrorDemo(422, u"El pago no cubre el total"_s);
    // Goes over all the quote's lines, including those not in this request, so a line with units
    // pending keeps it "parcial".
    bool todo = true;
    for (const Json &d : detalles)
        todo = todo && d.value("cantidad_vendida", qint64(0)) >= d.value("cantidad", qint64(0));
    cotizacion["detalles"] = detalles;
    cotizacion["estado"] = todo ? "vendida" : "parcial";
    ctx.enTransaccion([&] {
        guardar(ctx, usuario.idEmpresa, numero, cotizacion);
        registrarAuditoria(ctx, usuario, u"cotizacion.convertida"_s,
                           deStd(cotizacion.value("folio", std::string())));
    });
    // Wrapped under the key "cotizacion", unlike crear and cambiarEstado, which answer with the
    // bare quote.
    return Respuesta::json(Json{{"cotizacion", cotizacion}});
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/cotizaciones/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      // Segment 1 is the company in this route, but the quote's id in the POST
                      // routes below.
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(usuario, empresa);
                      const std::optional<QString> estado = s.valorConsulta(u"estado"_s);
                      // Without the parameter a null QVariant is bound, so the IS NULL test holds
                      // and the state filter drops out. The value is bound twice because each ?
                      // takes its own.
                      QSqlQuery q = ctx.sql(u"SELECT datos FROM cotizaciones WHERE id_empresa = ? "
                                            "AND (? IS NULL OR estado = ?) ORDER BY numero DESC"_s,
                                            {empresa, estado ? QVariant(*estado) : QVariant(),
                                             estado ? QVariant(*estado) : QVariant()});
                      Json lista = Json::array();
                      while (q.next())
                          lista.push_back(Json::parse(q.value(0).toString().toStdString()));
                      return Respuesta::json(lista);
                  });
    ctx.protegida("POST", Ruta(u"/cotizaciones"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return crear(ctx, s, usuario);
                  });
    // The alternatives in the pattern are the full list of actions that reach cambiarEstado, which
    // receives the matched word as segment 2.
    ctx.protegida("POST", Ruta::regex(u"^/cotizaciones/[^/]+/(apartar|reabrir|cancelar)$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return cambiarEstado(ctx, segmentoRuta(s, 1), segmentoRuta(s, 2), usuario);
                  });
    ctx.protegida("POST", Ruta::regex(u"^/cotizaciones/[^/]+/convertir$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return convertir(ctx, s, segmentoRuta(s, 1), usuario);
                  });
}

// After the catalogue and the customers, whose rows the seed quotes name.
const AltaModulo alta{ModuloDemo{"cotizaciones", 38, crearTablas, sembrar, registrar}};

} // namespace rutas_cotizaciones

} // namespace tvx::demo
