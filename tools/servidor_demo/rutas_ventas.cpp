// Sales: the counter's POST "/ventas" (idempotent on "id_venta_local", lowers stock), sale
// lookups, the ticket header, the e-mailed receipt and the stock notifications.
#include "contexto_demo.h"
#include "libros_demo.h"
#include "rutas_cascos.h"
#include "ventas_falsas.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_ventas {

// Safe to run again on an existing database, since each statement carries IF NOT EXISTS. A sale's
// whole JSON lives in "datos"; the other columns hold the values that the lookups filter and sort
// by.
void crearTablas(ContextoDemo &ctx)
{
    // crearVenta inserts by position, without a column list, so a change of column order here must
    // be matched there. A sale sent without "id_venta_local" stores NULL, which UNIQUE lets
    // repeat.
    ctx.sql(
        u"CREATE TABLE IF NOT EXISTS ventas ("
        "id_venta TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, id_venta_local TEXT UNIQUE,"
        "folio INTEGER NOT NULL, id_usuario TEXT NOT NULL, id_cliente TEXT,"
        "fecha TEXT NOT NULL, total REAL NOT NULL, estado TEXT NOT NULL, datos TEXT NOT NULL)"_s);
    // Matches listarVentas, which filters by company and then by a range of dates.
    ctx.sql(u"CREATE INDEX IF NOT EXISTS ventas_empresa ON ventas (id_empresa, fecha)"_s);
    // Receipts are accepted and recorded; the demo sends no mail.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS recibos_enviados ("
            "fecha TEXT NOT NULL, id_empresa TEXT NOT NULL, destinatario TEXT NOT NULL,"
            "folio TEXT NOT NULL, bytes INTEGER NOT NULL)"_s);
}

// Sales start empty: the module entry at the end takes a seeding function, and this one has
// nothing to add.
void sembrar(ContextoDemo &, const OpcionesSiembra &) {}

// Treats a missing key and an explicit null alike, so callers handle both as "not sent". The
// pointer refers into "objeto" and is good only while that object lives unchanged.
const Json *campo(const Json &objeto, const char *clave)
{
    const auto it = objeto.find(clave);
    return it == objeto.end() || it->is_null() ? nullptr : &*it;
}

// The checks the real server's schema makes, so a bad body is a 422 and never a half sale.
std::optional<Respuesta> validar(const Json &cuerpo)
{
    // at() throws on a missing key instead of giving a 422, which is why crearVenta calls
    // test::rechazoDeCuerpoVenta before this function.
    const Json &detalles = cuerpo.at("detalles");
    if (detalles.empty())
        return errorValidacion("detalles", u"La venta no tiene productos"_s, "too_short");
    for (const Json &linea : detalles) {
        // Has to precede the field checks, which look up keys in the line.
        if (!linea.is_object())
            return errorValidacion("detalles", u"Cada detalle debe ser un objeto"_s, "dict_type");
        const Json *producto = campo(linea, "id_producto");
        if (!producto || !producto->is_string())
            return errorValidacion("id_producto", u"Input should be a valid string"_s,
                                   "string_type");
        const Json *cantidad = campo(linea, "cantidad");
        // The type is tested before get(), and the order matters. Only JSON integers from 1 up
        // pass: 2 is accepted, while 0, -1, 2.0 and "2" are refused.
        if (!cantidad || !cantidad->is_number_integer() || cantidad->get<qint64>() < 1)
            return errorValidacion("cantidad", u"Input should be a positive integer"_s, "int_type");
        // Optional: a missing or null override passes, and so does 0; only a non-number or a
        // negative amount is refused.
        if (const Json *precio = campo(linea, "precio_override");
            precio && (!precio->is_number() || precio->get<double>() < 0))
            return errorValidacion("precio_override", u"Input should be a valid number"_s,
                                   "float_type");
    }
    // A sale may come without payments, but if the key holds anything other than null it must be a
    // list. An empty list passes.
    if (const Json *pagos = campo(cuerpo, "pagos")) {
        if (!pagos->is_array())
            return errorValidacion("pagos", u"Input should be a valid list"_s, "list_type");
        for (const Json &pago : *pagos) {
            if (!pago.is_object() || !campo(pago, "metodo_pago") ||
                !pago.at("metodo_pago").is_string())
                return errorValidacion("metodo_pago", u"Input should be a valid string"_s,
                                       "string_type");
            // Unlike the received amount below, "monto" is required in each payment; 0 is allowed.
            const Json *monto = campo(pago, "monto");
            if (!monto || !monto->is_number() || monto->get<double>() < 0)
                return errorValidacion("monto", u"Input should be a valid number"_s, "float_type");
            if (const Json *recibido = campo(pago, "monto_recibido");
                recibido && !recibido->is_number())
                return errorValidacion("monto_recibido", u"Input should be a valid number"_s,
                                       "float_type");
        }
    }
    // These may be absent or null, but not another type. texto() turns a non-string into an empty
    // string, so without this check a numeric "id_cliente" would be ignored as if no customer had
    // been sent.
    for (const char *clave : {"id_venta_local", "id_cliente", "id_nivel_precio", "id_empresa"})
        if (const Json *valor = campo(cuerpo, clave); valor && !valor->is_string())
            return errorValidacion(clave, u"Input should be a valid string"_s, "string_type");
    if (const Json *descuento = campo(cuerpo, "descuento_total");
        descuento && (!descuento->is_number() || descuento->get<double>() < 0))
        return errorValidacion("descuento_total", u"Input should be a valid number"_s,
                               "float_type");
    // An empty optional means the body passed; a value is the 422 to send back.
    return std::nullopt;
}

// Gives an empty string for a missing key, a null or a value of another type, so callers test
// isEmpty() and an explicit "" also counts as not sent.
QString texto(const Json &objeto, const char *clave)
{
    const Json *valor = campo(objeto, clave);
    return valor && valor->is_string() ? deStd(valor->get<std::string>()) : QString();
}

// Gives back the JSON stored when the sale was made, so a replay sees the folio and prices of that
// moment. The company is part of the search, which keeps one company from reading another's sale.
std::optional<Json> ventaPorIdLocal(ContextoDemo &ctx, const QString &idEmpresa,
                                    const QString &idLocal)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? AND id_venta_local = ?"_s,
                          {idEmpresa, idLocal});
    if (!q.next())
        return std::nullopt;
    return parsearJson(q.value(0).toString().toUtf8());
}

// Refusals that need no product data come first, outside the transaction: body, company, replay,
// customer and price level. The transaction then numbers and builds the sale, lowers stock, opens
// any receivable and inserts the row. Cache and notifications follow once it has returned, so they
// speak of stored data.
Respuesta crearVenta(ContextoDemo &ctx, const Solicitud &solicitud, const UsuarioDemo &usuario)
{
    // Must stay ahead of the line below, which dereferences the JSON body without a check of its
    // own.
    if (auto rechazo = test::rechazoDeCuerpoVenta(solicitud))
        return *rechazo;
    const Json &cuerpo = *solicitud.json;
    if (auto rechazo = validar(cuerpo))
        return *rechazo;
    // The company in the body is only compared with the user's; what gets written below uses
    // usuario.idEmpresa.
    if (const QString empresa = texto(cuerpo, "id_empresa"); !empresa.isEmpty())
        exigirEmpresa(usuario, empresa);
    // A replay answers 200 and a new sale 201. As this comes before the customer and price level
    // lookups, a replay still gets its sale if either has since been removed, and it moves neither
    // stock nor folio.
    const QString idLocal = texto(cuerpo, "id_venta_local");
    // A replay of a sale already made gets that sale back, never a second one.
    if (!idLocal.isEmpty())
        if (auto previa = ventaPorIdLocal(ctx, usuario.idEmpresa, idLocal))
            return Respuesta::json(*previa, 200);

    // The name is copied into the sale, so a later lookup shows it without reading "clientes"
    // again. The search includes the company, so another company's customer is a 404 too.
    const QString idCliente = texto(cuerpo, "id_cliente");
    QString nombreCliente;
    if (!idCliente.isEmpty()) {
        QSqlQuery q = ctx.sql(u"SELECT nombre FROM clientes WHERE id_cliente = ? AND "
                              "id_empresa = ?"_s,
                              {idCliente, usuario.idEmpresa});
        if (!q.next())
            throw ErrorDemo(404, u"Cliente no encontrado"_s);
        nombreCliente = q.value(0).toString();
    }
    const QString idNivel = texto(cuerpo, "id_nivel_precio");
    QString nombreNivel;
    // A percentage; 0 when no level was sent, which leaves the list price as it is apart from
    // rounding to cents.
    double descuentoNivel = 0;
    if (!idNivel.isEmpty()) {
        QSqlQuery q = ctx.sql(u"SELECT nombre, descuento_pct FROM niveles_precio WHERE "
                              "id_nivel = ? AND id_empresa = ?"_s,
                              {idNivel, usuario.idEmpresa});
        if (!q.next())
            throw ErrorDemo(404, u"Nivel de precio no encontrado"_s);
        nombreNivel = q.value(0).toString();
        descuentoNivel = q.value(1).toDouble();
    }

    // A product as it stood just after one sale line lowered its stock, kept so the notifications
    // can be sent after the transaction.
    struct Vendido
    {
        QString nombre;
        qint64 stock;
        qint64 minimo;
    };
    // One entry per sale line, in order, so a product sold on two lines appears twice.
    QList<QPair<QString, Vendido>> vendidos;
    // Declared outside the transaction because the 201 answer returns it afterwards.
    Json venta;
    ctx.enTransaccion([&] {
        // Folios run per company. With no sales yet MAX gives NULL, COALESCE makes it 1000 and the
        // first folio is 1001; the next is 1002. Reading the maximum and inserting the row belong
        // in the same transaction, so a number is chosen and taken together.
        QSqlQuery folio = ctx.sql(u"SELECT COALESCE(MAX(folio), 1000) + 1 FROM ventas WHERE "
                                  "id_empresa = ?"_s,
                                  {usuario.idEmpresa});
        folio.next();
        const int numero = folio.value(0).toInt();
        // For the first sale the second argument is 1001 - 1000 = 1. The callback supplies name,
        // price and cost for a product id, and it throws a 404 for an id that this company does
        // not have.
        venta = test::crearVentaDesdeCuerpo(cuerpo, numero - 1000, [&](const QString &idProducto) {
            QSqlQuery q = ctx.sql(u"SELECT nombre, datos FROM productos WHERE "
                                  "id_producto = ? AND id_empresa = ?"_s,
                                  {idProducto, usuario.idEmpresa});
            if (!q.next())
                throw ErrorDemo(404, u"Producto no encontrado: "_s + idProducto);
            const Json datos = parsearJson(q.value(1).toString().toUtf8());
            const double lista = datos.value("precio_venta", 0.0);
            // Multiplying by (100 - percentage) gives the price in cents, so round() works to the
            // cent before the division. A list price of 199.99 at 15% gives 199.99 * 85 =
            // 16999.15, then 16999, then 169.99.
            const double precio = std::round(lista * (100.0 - descuentoNivel)) / 100.0;
            // The line keeps the product's cost as it stands now: a price level lowers the
            // price, never the cost.
            return test::ProductoVendido{q.value(0).toString(), precio, costoDeProducto(datos)};
        });
        // From here to the INSERT the fields are set on the same JSON that is stored and returned,
        // so each must be in place before the row is written.
        const QString idVenta = nuevoUuid();
        venta["id_venta"] = aStd(idVenta);
        venta["id_empresa"] = aStd(usuario.idEmpresa);
        venta["id_usuario"] = aStd(usuario.idUsuario);
        venta["nombre_usuario"] = aStd(usuario.nombre);
        // Without a customer an empty optional is passed, not an empty string; the price level and
        // the local id below follow the same pattern.
        venta["nombre_cliente"] =
            jsonDe(nombreCliente.isEmpty() ? std::optional<QString>() : nombreCliente);
        venta["nombre_nivel_precio"] =
            jsonDe(nombreNivel.isEmpty() ? std::optional<QString>() : nombreNivel);
        venta["folio"] = numero;
        venta["folio_display"] = aStd(u"V-%1"_s.arg(numero));
        venta["id_venta_local"] = jsonDe(idLocal.isEmpty() ? std::optional<QString>() : idLocal);
        // Stock may go below zero: the counter sells what is on the shelf, whatever the count.
        for (const Json &linea : venta.at("detalles")) {
            const QString idProducto = deStd(linea.at("id_producto").get<std::string>());
            const qint64 cantidad = linea.at("cantidad").get<qint64>();
            // The subtraction is done in SQL on the current value, so two lines for the same
            // product add up: stock 10 with lines of 2 and 3 goes to 8 and then 5.
            ctx.sql(u"UPDATE productos SET stock_actual = stock_actual - ? WHERE "
                    "id_producto = ? AND id_empresa = ?"_s,
                    {cantidad, idProducto, usuario.idEmpresa});
            // The quantity is signed: selling 3 records -3. It takes the sale's own date, so the
            // movement and the sale agree.
            registrarMovimiento(ctx, Movimiento{usuario.idEmpresa,
                                                idProducto,
                                                usuario.idUsuario,
                                                usuario.nombre,
                                                u"salida"_s,
                                                -cantidad,
                                                u"Venta V-%1"_s.arg(numero),
                                                {},
                                                deStd(venta.at("fecha_venta").get<std::string>())});
            // Read after the UPDATE, so the value already includes this line.
            QSqlQuery q = ctx.sql(u"SELECT nombre, stock_actual, stock_minimo FROM productos "
                                  "WHERE id_producto = ?"_s,
                                  {idProducto});
            q.next();
            vendidos.append({idProducto, Vendido{q.value(0).toString(), q.value(1).toLongLong(),
                                                 q.value(2).toLongLong()}});
        }
        // What the payments leave owed on a credit sale becomes the customer's receivable.
        const double aCredito = venta.value("monto_a_credito", 0.0);
        // An account needs someone to owe it, so it opens only with both a positive credit amount
        // and a customer. The term is 30 days when "dias_credito" is missing or gives no integer.
        // It must run before the INSERT so that the stored JSON carries the account's id.
        if (aCredito > 0 && !idCliente.isEmpty()) {
            venta["id_cuenta_cobrar"] = aStd(abrirCuenta(
                ctx, u"cxc"_s, usuario.idEmpresa, idCliente, idVenta, u"Venta V-%1"_s.arg(numero),
                aCredito, enteroDe(cuerpo.value("dias_credito", Json(30))).value_or(30)));
        } else {
            venta["id_cuenta_cobrar"] = nullptr;
        }
        // Ten values in the column order of crearTablas. An empty local id or customer goes in as
        // NULL, which the UNIQUE column needs in order to accept several sales without a local id.
        ctx.sql(u"INSERT INTO ventas VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                {idVenta, usuario.idEmpresa, idLocal.isEmpty() ? QVariant() : QVariant(idLocal),
                 numero, usuario.idUsuario, idCliente.isEmpty() ? QVariant() : QVariant(idCliente),
                 deStd(venta.at("fecha_venta").get<std::string>()), venta.at("total").get<double>(),
                 u"completada"_s, QString::fromUtf8(serializarJson(venta))});
    });
    ctx.ventaGuardada();
    // The sale changed this company's stock, so product data cached under this key is out of date.
    ctx.olvidarCache(u"productos/"_s + usuario.idEmpresa);
    // Strictly below the minimum: with a minimum of 5, a stock of 5 stays quiet and 4 notifies. It
    // looks at the level, not at the crossing, so further sales of a product already below notify
    // again.
    for (const auto &[idProducto, vendido] : vendidos)
        if (vendido.stock < vendido.minimo)
            ctx.notificar(Json{
                {"tipo", "stock_critico"},
                {"titulo", "Stock crítico"},
                {"detalle", aStd(u"%1: quedan %2 (mínimo %3)"_s.arg(vendido.nombre)
                                     .arg(vendido.stock)
                                     .arg(vendido.minimo))},
                {"datos", {{"id_producto", aStd(idProducto)}, {"stock_actual", vendido.stock}}}});
    return Respuesta::json(venta, 201);
}

// A stored sale in the lookup shape.
Json consulta(const Json &venta)
{
    Json resultado = venta;
    // Read from the stored JSON, not from the "estado" column; a sale whose JSON lacks the key
    // shows as "completada".
    resultado["estado"] = venta.value("estado", "completada");
    return resultado;
}

// Builds the WHERE text and the list of values side by side: each condition that adds a "?" must
// append its value at the same point, because binding is by position.
Respuesta listarVentas(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    const QString empresa = segmentoRuta(s, 1);
    exigirEmpresa(usuario, empresa);
    bool ok = false;
    // Without the parameter the window is 30 days. toInt() reports text that is not a number
    // through "ok", which is reused for the limit below and so must be tested before that.
    const int dias = s.valorConsulta(u"dias"_s).value_or(u"30"_s).toInt(&ok);
    if (!ok || dias < 0)
        return Respuesta::error(422, u"\"dias\" debe ser un entero"_s);
    // Parsed and bounded here because it is written into the SQL as a number instead of being
    // bound.
    const int limite = s.valorConsulta(u"limit"_s).value_or(u"50"_s).toInt(&ok);
    if (!ok || limite < 1 || limite > 1000)
        return Respuesta::error(422, u"\"limit\" debe ser un entero entre 1 y 1000"_s);

    QString condiciones = u"id_empresa = ? AND fecha >= ?"_s;
    // Dates are compared as text, which follows time order for ISO strings of one format. This
    // lower bound stays in force when "fecha_desde" is sent too, so an older start date also needs
    // a larger "dias".
    QList<QVariant> valores{empresa,
                            QDateTime::currentDateTimeUtc().addDays(-dias).toString(Qt::ISODate)};
    if (const auto cliente = s.valorConsulta(u"id_cliente"_s)) {
        condiciones += u" AND id_cliente = ?"_s;
        valores.append(*cliente);
    }
    // Text that is not a number converts to 0, which matches no sale, since folios start at 1001.
    if (const auto folio = s.valorConsulta(u"folio"_s)) {
        condiciones += u" AND folio = ?"_s;
        valores.append(folio->toLongLong());
    }
    if (const auto desde = s.valorConsulta(u"fecha_desde"_s)) {
        condiciones += u" AND fecha >= ?"_s;
        valores.append(*desde);
    }
    // Cutting to the first ten characters makes the end day inclusive. "2026-03-05T18:00:00"
    // compared whole is greater than "2026-03-05" and would drop out; cut to "2026-03-05" it is
    // equal and stays.
    if (const auto hasta = s.valorConsulta(u"fecha_hasta"_s)) {
        condiciones += u" AND substr(fecha, 1, 10) <= ?"_s;
        valores.append(*hasta);
    }
    // Only the exact text "true" turns this on. The condition is added with no value, so it must
    // not contain a "?".
    if (s.valorConsulta(u"solo_con_casco_pendiente"_s) == u"true"_s)
        condiciones += u" AND "_s + condicionCascoPendiente();
    QSqlQuery q(ctx.db());
    q.prepare(u"SELECT datos FROM ventas WHERE "_s + condiciones +
              u" ORDER BY fecha DESC, folio DESC LIMIT "_s + QString::number(limite));
    for (const QVariant &valor : valores)
        q.addBindValue(valor);
    if (!q.exec())
        throw std::runtime_error("no se pudieron leer las ventas");
    // Starts as an array so that no matches gives [] and not null.
    Json lista = Json::array();
    while (q.next()) {
        Json venta = consulta(parsearJson(q.value(0).toString().toUtf8()));
        anotarCascos(ctx, venta);
        lista.push_back(std::move(venta));
    }
    return Respuesta::json(lista);
}

// Checks the form's parts, then leaves a row with the recipient, folio and size; the PDF itself is
// not kept.
Respuesta enviarRecibo(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    // A missing part and a blank one both come out empty, so the checks below need not tell them
    // apart.
    const auto valor = [&s](const char *nombre) {
        const test::ParteRecibida *parte = s.parte(QString::fromLatin1(nombre));
        return parte ? QString::fromUtf8(parte->datos).trimmed() : QString();
    };
    const QString destinatario = valor("destinatario");
    const QString folio = valor("folio_display");
    const test::ParteRecibida *archivo = s.parte(u"archivo"_s);
    // A light check: there must be an "@" that is neither first nor last. "a@b" passes, "@b" and
    // "a@" do not.
    if (!destinatario.contains(u'@') || destinatario.startsWith(u'@') ||
        destinatario.endsWith(u'@'))
        return errorValidacion("destinatario", u"Correo electrónico inválido"_s, "value_error");
    // Judged by the first four bytes, not by the file's name or declared type. The null test comes
    // first, as the part may be missing.
    if (!archivo || !archivo->datos.startsWith("%PDF"))
        return errorValidacion("archivo", u"Se esperaba un PDF"_s, "value_error");
    if (const QString empresa = valor("id_empresa"); !empresa.isEmpty())
        exigirEmpresa(usuario, empresa);
    ctx.sql(u"INSERT INTO recibos_enviados VALUES (?,?,?,?,?)"_s,
            {ahoraIso(), usuario.idEmpresa, destinatario, folio, archivo->datos.size()});
    qInfo("recibo %s aceptado (%lld bytes); el servidor demo no envía correo", qPrintable(folio),
          qint64(archivo->datos.size()));
    return Respuesta::json(Json{{"mensaje", "Recibo enviado"}});
}

// The handlers keep a reference to "ctx", so it must outlive the routes.
void registrar(ContextoDemo &ctx)
{
    ctx.protegida("POST", "/ventas", [&ctx](const Solicitud &s, const UsuarioDemo &u) {
        return crearVenta(ctx, s, u);
    });
    // "[^/]+" takes a single segment, so "/ventas/detalle/<id>" does not match here and the order
    // of these two routes does not matter.
    ctx.protegida(
        "GET", Ruta::regex(u"^/ventas/[^/]+$"_s),
        [&ctx](const Solicitud &s, const UsuarioDemo &u) { return listarVentas(ctx, s, u); });
    // Segments count from 0, so the sale's id is number 2. A sale of another company gives the
    // same 404 as one that does not exist.
    ctx.protegida("GET", Ruta::regex(u"^/ventas/detalle/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_venta = ? AND "
                                            "id_empresa = ?"_s,
                                            {segmentoRuta(s, 2), u.idEmpresa});
                      if (!q.next())
                          return Respuesta::error(404, u"Venta no encontrada"_s);
                      Json venta = consulta(parsearJson(q.value(0).toString().toUtf8()));
                      anotarCascos(ctx, venta);
                      return Respuesta::json(venta);
                  });
    ctx.protegida("GET", Ruta::regex(u"^/impresion/empresa/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(u, empresa);
                      QSqlQuery q = ctx.sql(u"SELECT nombre, razon_social, rfc, telefono, "
                                            "direccion, ciudad, estado, codigo_postal FROM "
                                            "empresas WHERE id_empresa = ?"_s,
                                            {empresa});
                      if (!q.next())
                          return Respuesta::error(404, u"Empresa no encontrada"_s);
                      Json datos = Json::object();
                      // Same order as the columns in the SELECT, since each value is paired with
                      // its key by index. A new column needs its key here and a higher loop bound.
                      const char *claves[] = {"nombre",   "razon_social", "rfc",
                                              "telefono", "direccion",    "ciudad",
                                              "estado",   "codigo_postal"};
                      for (int i = 0; i < 8; ++i)
                          datos[claves[i]] = aStd(q.value(i).toString());
                      return Respuesta::json(datos);
                  });
    ctx.protegida(
        "POST", "/impresion/enviar-recibo-email",
        [&ctx](const Solicitud &s, const UsuarioDemo &u) { return enviarRecibo(ctx, s, u); });
    // The notifications socket opens only with a valid access token in its query.
    ctx.publica("GET", "/ws/notificaciones", [&ctx](const Solicitud &s) {
        // A public route hands its handler no user, so the token has to be resolved here, before
        // the socket opens.
        if (!ctx.usuarioDeToken(s.valorConsulta(u"token"_s).value_or(QString())))
            return Respuesta::error(401, u"Token inválido o expirado"_s);
        return Respuesta::abreWebSocket();
    });
}

// A namespace-scope object: its constructor runs during static initialization, which is why
// nothing here calls it by name.
const AltaModulo alta{ModuloDemo{"ventas", 30, crearTablas, sembrar, registrar}};

} // namespace rutas_ventas

} // namespace tvx::demo
