// Electronic invoicing: the company's fiscal settings, invoicing a sale through the simulated
// PAC, the invoice list and its cancellation, verification and confirmation.
#include "contexto_demo.h"
#include "libros_demo.h"

#include <QSqlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_facturacion {

// Facturas keeps as columns what the queries filter or sort by, and the whole invoice as JSON in
// datos. id_venta is not unique: a sale can have several invoices over time, for instance a
// cancelled one and its replacement, and generar decides when a new one is allowed.
void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS facturacion_config ("
            "id_empresa TEXT PRIMARY KEY, datos TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE TABLE IF NOT EXISTS facturas ("
            "id_factura TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, id_venta TEXT NOT NULL,"
            "fecha TEXT NOT NULL, datos TEXT NOT NULL)"_s);
}

// The company's own details, as its ticket header prints them.
Json configInicial(ContextoDemo &ctx, const QString &empresa)
{
    // Reads the company's row for the first settings. When there is none, the text fields take
    // their defaults instead of failing.
    QSqlQuery q = ctx.sql(u"SELECT rfc, razon_social, telefono, codigo_postal, zona_horaria FROM "
                          "empresas WHERE id_empresa = ?"_s,
                          {empresa});
    const bool hay = q.next();
    // A missing company and a NULL column give the same default. next() has to run first, as
    // value() needs a current row.
    const auto texto = [&](int columna, const char *porDefecto) {
        return hay && !q.value(columna).isNull() ? Json(aStd(q.value(columna).toString()))
                                                 : Json(porDefecto);
    };
    // The keys set here are also the ones that the settings' PUT route lets a client change. The
    // phone is null instead of empty when unknown, datos_completos is worked out again by
    // leerConfig, and folio_factura_actual starts at 3 to match the three invoices that sembrar
    // can create, so the next one is number 4.
    return Json{{"rfc", texto(0, "")},
                {"razon_social", texto(1, "")},
                {"telefono", hay && !q.value(2).isNull() ? texto(2, "") : Json()},
                {"regimen_fiscal", "601"},
                {"tasa_iva_default", 0.16},
                {"pac_provider", "mock"},
                {"pac_tiene_api_key", false},
                {"pac_modo_pruebas", true},
                {"serie_factura", "A"},
                {"folio_factura_actual", 3},
                {"datos_completos", true},
                {"zona_horaria", texto(4, "America/Mexico_City")},
                {"codigo_postal", texto(3, "")}};
}

// True only for a string that is not empty; a missing key, null or a number gives false. It takes
// a const object and uses find, so asking does not create the key.
bool conTexto(const Json &config, const char *clave)
{
    const auto it = config.find(clave);
    return it != config.end() && it->is_string() && !it->get<std::string>().empty();
}

// Without a stored row the initial settings are returned but not saved; the first guardarConfig
// creates the row.
Json leerConfig(ContextoDemo &ctx, const QString &empresa)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM facturacion_config WHERE id_empresa = ?"_s, {empresa});
    Json config =
        q.next() ? parsearJson(q.value(0).toString().toUtf8()) : configInicial(ctx, empresa);
    // Worked out on each read, whatever the stored object says, so a value sent by a client has no
    // effect. The four fields are all required, and generar refuses to invoice while one is empty.
    config["datos_completos"] = conTexto(config, "rfc") && conTexto(config, "razon_social") &&
                                conTexto(config, "regimen_fiscal") &&
                                conTexto(config, "codigo_postal");
    return config;
}

// The company is the primary key, so this creates or replaces its single row. The values go by
// position, so they must follow the order of the columns in crearTablas.
void guardarConfig(ContextoDemo &ctx, const QString &empresa, const Json &config)
{
    ctx.sql(u"INSERT OR REPLACE INTO facturacion_config VALUES (?, ?)"_s,
            {empresa, QString::fromStdString(config.dump())});
}

// Also by position: id, company, sale, date and object. The columns are taken from the object
// itself, so both agree, and saving an existing id_factura replaces its row. The three keys read
// here must be strings.
void guardarFactura(ContextoDemo &ctx, const QString &empresa, const Json &f)
{
    ctx.sql(u"INSERT OR REPLACE INTO facturas VALUES (?, ?, ?, ?, ?)"_s,
            {QString::fromStdString(f["id_factura"].get<std::string>()), empresa,
             QString::fromStdString(f["id_venta"].get<std::string>()),
             QString::fromStdString(f["fecha_creacion"].get<std::string>()),
             QString::fromStdString(f.dump())});
}

// Who the invoice is made out to: the sale's customer when it has an RFC, with its own name and
// fiscal data; otherwise the general public's RFC.
Json receptorDe(ContextoDemo &ctx, const Json &venta, const QString &codigoPostalEmpresa)
{
    // A sale without a customer, or with null, skips the lookup and goes to the general public at
    // the end.
    const Json idCliente = venta.value("id_cliente", Json());
    if (idCliente.is_string()) {
        QSqlQuery q = ctx.sql(u"SELECT nombre, datos FROM clientes WHERE id_cliente = ?"_s,
                              {deStd(idCliente.get<std::string>())});
        if (q.next()) {
            const Json cliente = parsearJson(q.value(1).toString().toUtf8());
            // Gives the trimmed text, or an empty one for a missing key or another type, so a
            // field of spaces counts as empty in the tests below.
            const auto texto = [&cliente](const char *clave) {
                const auto it = cliente.find(clave);
                return it != cliente.end() && it->is_string()
                           ? deStd(it->get<std::string>()).trimmed()
                           : QString();
            };
            // The RFC decides: with none, the customer's other data is ignored and the invoice
            // goes to the general public.
            if (const QString rfc = texto("rfc").toUpper(); !rfc.isEmpty()) {
                const QString razon = texto("razon_social");
                const QString regimen = texto("regimen_fiscal");
                const QString uso = texto("uso_cfdi_default");
                const QString cp = texto("codigo_postal");
                // Each gap is filled on its own: the customer's name stands in for a missing
                // razon_social, a missing regime or postal code is null, and a missing use becomes
                // G03.
                return Json{
                    {"rfc_receptor", aStd(rfc)},
                    {"razon_social_receptor",
                     aStd(razon.isEmpty() ? q.value(0).toString() : razon)},
                    {"regimen_fiscal_receptor", regimen.isEmpty() ? Json() : Json(aStd(regimen))},
                    {"codigo_postal_receptor", cp.isEmpty() ? Json() : Json(aStd(cp))},
                    {"uso_cfdi", aStd(uso.isEmpty() ? u"G03"_s : uso)}};
            }
        }
    }
    // Reached without a customer, with an id that has no row, or with a customer that has no RFC.
    // The postal code is then that of the company that issues the invoice.
    return Json{{"rfc_receptor", "XAXX010101000"},
                {"razon_social_receptor", "PÚBLICO EN GENERAL"},
                {"regimen_fiscal_receptor", "616"},
                {"codigo_postal_receptor", aStd(codigoPostalEmpresa)},
                {"uso_cfdi", "S01"}};
}

// One concept per line still sold, at its share of the sale after the whole-sale discount: what
// came back before the invoice is not invoiced. Prices hold the VAT; each line is split into its
// base and tax, so the invoice adds up to what the sale still holds.
Json facturaDe(ContextoDemo &ctx, const QString &idVenta, const Json &venta, qint64 folio,
               const QString &fecha, const QString &codigoPostalEmpresa)
{
    // Holds one amount per line, in the order of detalles, which is why the loop below walks both
    // with the same index.
    const QList<double> restantes = importesRestantes(venta);
    Json conceptos = Json::array();
    double subtotal = 0, iva = 0, total = 0;
    qsizetype i = 0;
    for (const Json &linea : venta.value("detalles", Json::array())) {
        // The index advances before the line can be skipped, so the amounts stay matched to their
        // lines. An index past the end gives 0, and that line is then left out.
        const double importe = restantes.value(i++);
        const qint64 cantidad = unidadesNetas(linea);
        // A line returned in full has no units left and gives no concept. The test also keeps the
        // division by cantidad below away from zero.
        if (cantidad <= 0 || importe <= 0)
            continue;
        // The tax is the difference and not a second product, so base and tax add up to the line's
        // amount. For 116.00 the base is 100.00 and the tax 16.00; for 100.00 they are 86.21 and
        // 13.79.
        const double base = centavosDemo(importe / 1.16);
        const double impuesto = centavosDemo(importe - base);
        subtotal += base;
        iva += impuesto;
        total += importe;
        // The unit value keeps six decimals because it rarely divides evenly: a base of 100 over 3
        // units gives 33.333333, which times 3 is not quite 100, so importe holds the base itself.
        // The discount is 0 because it is already taken out of the amount.
        conceptos.push_back(
            Json{{"id_concepto", aStd(nuevoUuid())},
                 {"id_producto", linea.value("id_producto", Json())},
                 {"clave_prod_serv", "25174800"},
                 {"clave_unidad", "H87"},
                 {"descripcion", linea.value("nombre_producto", Json())},
                 {"cantidad", cantidad},
                 {"valor_unitario", std::round(base / double(cantidad) * 1e6) / 1e6},
                 {"importe", base},
                 {"descuento", 0.0},
                 {"base_iva", base},
                 {"tasa_iva", 0.16},
                 {"importe_iva", impuesto}});
    }
    // The totals are rounded again after adding, to drop what binary fractions leave over. The
    // series here is a default that generar replaces with the company's own.
    Json f{{"id_factura", aStd(nuevoUuid())},
           {"id_venta", aStd(idVenta)},
           {"id_cliente", venta.value("id_cliente", Json())},
           {"folio_venta_display", venta.value("folio_display", std::string("—"))},
           {"serie", "A"},
           {"folio", folio},
           {"subtotal", centavosDemo(subtotal)},
           {"total_descuento", 0},
           {"total_iva", centavosDemo(iva)},
           {"total", centavosDemo(total)},
           {"estado", "timbrada"},
           {"uuid_fiscal", aStd(nuevoUuid().toUpper())},
           {"es_error_ambiguo", false},
           {"fecha_creacion", aStd(fecha)},
           {"conceptos", conceptos}};
    // Adds the receiver's keys to the same flat object; none of them is among those set above.
    f.update(receptorDe(ctx, venta, codigoPostalEmpresa));
    return f;
}

// Needs the company, its sales and their customers to be in the tables already, since it reads
// them to build the invoices.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    const Json config = configInicial(ctx, empresa);
    guardarConfig(ctx, empresa, config);
    // Takes the three oldest sales. With fewer there are fewer invoices, while the stored folio
    // counter still says 3.
    QSqlQuery q = ctx.sql(
        u"SELECT id_venta, datos FROM ventas WHERE id_empresa = ? ORDER BY fecha LIMIT 3"_s,
        {empresa});
    qint64 folio = 0;
    while (q.next()) {
        ++folio;
        // Dates are 47, 46 and 45 hours ago for folios 1, 2 and 3, so a higher folio is also a
        // later one.
        Json f = facturaDe(ctx, q.value(0).toString(), parsearJson(q.value(1).toString().toUtf8()),
                           folio, haceHorasIso(48.0 - folio),
                           deStd(config.value("codigo_postal", std::string())));
        // Folio 1 stays timbrada, so the seeded list shows three different situations.
        if (folio == 2) {
            f["estado"] = "cancelada";
            f["estado_cancelacion_pac"] = "en_proceso";
        } else if (folio == 3) {
            // An uncertain stamping: the demo's way to show the confirmation.
            f["estado"] = "error";
            // Without a fiscal id the invoice can go through confirmar-no-timbrada, which refuses
            // one that has it.
            f.erase("uuid_fiscal");
            f["es_error_ambiguo"] = true;
            f["mensaje_error"] = "Tiempo de espera agotado con el PAC";
        }
        guardarFactura(ctx, empresa, f);
    }
}

// The company comes from the user, so another company's invoice is reported as not found.
Json leerFactura(ContextoDemo &ctx, const UsuarioDemo &u, const QString &id)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM facturas WHERE id_factura = ? AND id_empresa = ?"_s,
                          {id, u.idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Factura no encontrada"_s);
    return parsearJson(q.value(0).toString().toUtf8());
}

// Checks the company, its fiscal data, the sale, its earlier invoices and what is left of it, in
// that order. Nothing is saved before the transaction at the end, so a refusal uses up no folio.
Respuesta generar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &u)
{
    const Json &cuerpo = cuerpoObjeto(s);
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    const QString idVenta = textoRequerido(cuerpo, "id_venta");
    exigirEmpresa(u, empresa);
    Json config = leerConfig(ctx, empresa);
    if (!config["datos_completos"].get<bool>())
        throw ErrorDemo(422, u"Completa los datos fiscales de la empresa antes de facturar"_s);
    // The state is read from its column and the content from datos, both from the same row.
    QSqlQuery q = ctx.sql(u"SELECT datos, estado FROM ventas WHERE id_venta = ? AND id_empresa = ?"_s,
                          {idVenta, empresa});
    if (!q.next())
        throw ErrorDemo(404, u"Venta no encontrada"_s);
    if (q.value(1).toString() == u"cancelada"_s)
        throw ErrorDemo(422, u"La venta está cancelada"_s);
    // A sale may have earlier invoices; each is looked at, not just the latest.
    QSqlQuery previas = ctx.sql(u"SELECT datos FROM facturas WHERE id_venta = ?"_s, {idVenta});
    while (previas.next()) {
        const Json previa = parsearJson(previas.value(0).toString().toUtf8());
        const std::string estado = previa.value("estado", std::string());
        // An uncertain error blocks as well, since that invoice may have been stamped. A cancelled
        // one, or an error confirmed as not stamped, lets the sale be invoiced again. One whose
        // cancellation is still held by the PAC is timbrada and goes on blocking.
        if (estado == "timbrada" || estado == "pendiente" ||
            (estado == "error" && previa.value("es_error_ambiguo", false)))
            throw ErrorDemo(422, u"La venta ya tiene una factura"_s);
    }
    const Json venta = parsearJson(q.value(0).toString().toUtf8());
    // Stops a sale with nothing left, for which facturaDe would give an invoice without concepts
    // and with totals of 0.
    if (totalNeto(venta) <= 0)
        throw ErrorDemo(422, u"La venta se devolvió completa: no queda importe por facturar"_s);
    // The counter holds the last folio used: 3 gives 4, and a missing counter gives 1. The new
    // value is only in memory until guardarConfig.
    const qint64 folio = config.value("folio_factura_actual", qint64(0)) + 1;
    config["folio_factura_actual"] = folio;
    Json f = facturaDe(ctx, idVenta, venta, folio, ahoraIso(),
                       deStd(config.value("codigo_postal", std::string())));
    f["serie"] = config.value("serie_factura", std::string("A"));
    // The counter and the invoice are saved in one transaction, so that a failure between them
    // does not leave a folio used without its invoice, or an invoice whose folio would be given
    // out again. The audit entry names it as series and folio, such as A-4.
    ctx.enTransaccion([&] {
        guardarConfig(ctx, empresa, config);
        guardarFactura(ctx, empresa, f);
        registrarAuditoria(ctx, u, u"factura.generada"_s,
                           QString::fromStdString(f["serie"].get<std::string>()) + u'-' +
                               QString::number(folio));
    });
    return Respuesta::json(f);
}

// Shared by the three routes that change an invoice: load, apply cambio, save and return. cambio
// refuses by throwing, which skips the save and leaves the row as it was. The invoice id must be
// segment 1 of the route.
Respuesta actualizar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &u,
                     const std::function<void(Json &)> &cambio)
{
    Json f = leerFactura(ctx, u, segmentoRuta(s, 1));
    cambio(f);
    guardarFactura(ctx, u.idEmpresa, f);
    return Respuesta::json(f);
}

void registrar(ContextoDemo &ctx)
{
    // A user of the company can read the settings; changing them, in the next route, takes an
    // administrator.
    ctx.protegida("GET", Ruta::regex(u"^/facturacion/empresa/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(u, empresa);
                      return Respuesta::json(leerConfig(ctx, empresa));
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/facturacion/empresa/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(u, empresa);
                      exigirAdministrador(u);
                      // Starts from the full settings, so a body with a few keys changes just
                      // those. Keys that the settings do not already have are ignored.
                      Json config = leerConfig(ctx, empresa);
                      for (const auto &[clave, valor] : cuerpoObjeto(s).items()) {
                          // The credential is kept as "there is one", never echoed back.
                          if (clave == "pac_api_key")
                              config["pac_tiene_api_key"] = true;
                          else if (config.contains(clave))
                              config[clave] = valor;
                      }
                      guardarConfig(ctx, empresa, config);
                      // Read again instead of returning config, so that datos_completos in the
                      // reply reflects the values just saved.
                      return Respuesta::json(leerConfig(ctx, empresa));
                  });
    ctx.protegida("POST", "/facturacion/generar",
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) { return generar(ctx, s, u); });
    // Not the catalogues, which share the prefix.
    ctx.protegida("GET", Ruta::regex(u"^/facturacion/(?!catalogos$)[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      // In this route segment 1 is the company, while in the routes that change an
                      // invoice it is the invoice's id.
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(u, empresa);
                      QSqlQuery q = ctx.sql(u"SELECT datos FROM facturas WHERE id_empresa = ? "
                                            "ORDER BY fecha DESC"_s,
                                            {empresa});
                      return Respuesta::json(registrosDe(q));
                  });
    ctx.protegida("POST", Ruta::regex(u"^/facturacion/[^/]+/cancelar$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      // Read before the invoice is loaded, so a request without a reason is
                      // refused first. The lambda can hold motivo by reference because actualizar
                      // calls it before returning.
                      const QString motivo = textoRequerido(cuerpoObjeto(s), "motivo");
                      return actualizar(ctx, s, u, [&motivo](Json &f) {
                          // An invoice already cancelled, or one in error, cannot be cancelled
                          // again.
                          if (f.value("estado", std::string()) != "timbrada")
                              throw ErrorDemo(422, u"Solo se cancela una factura timbrada"_s);
                          // Above $5,000 the receiver must accept: the PAC holds it pending.
                          if (f.value("total", 0.0) > 5000) {
                              // The state stays timbrada until verificar-cancelacion. With a total
                              // of 6000 this branch applies; exactly 5000 is cancelled at once.
                              f["estado_cancelacion_pac"] = "en_proceso";
                          } else {
                              f["estado"] = "cancelada";
                              f["estado_cancelacion_pac"] = "cancelado";
                          }
                          // Kept in both cases, also while the cancellation is pending.
                          f["motivo_cancelacion"] = aStd(motivo);
                      });
                  });
    // Plays the PAC's answer: the cancellation that was en_proceso becomes final, and generar then
    // accepts the sale again.
    ctx.protegida("PUT", Ruta::regex(u"^/facturacion/[^/]+/verificar-cancelacion$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      return actualizar(ctx, s, u, [](Json &f) {
                          f["estado"] = "cancelada";
                          f["estado_cancelacion_pac"] = "cancelado";
                      });
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/facturacion/[^/]+/confirmar-no-timbrada$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      return actualizar(ctx, s, u, [](Json &f) {
                          // A fiscal id is taken as proof of stamping, whatever the state says, so
                          // either of the two is enough to refuse.
                          if (f.contains("uuid_fiscal") || f.value("estado", std::string()) == "timbrada")
                              throw ErrorDemo(422, u"La factura está timbrada"_s);
                          // The state remains error; only the doubt is removed. That is what
                          // generar looks at, so the sale can be invoiced again under a new folio.
                          f["es_error_ambiguo"] = false;
                      });
                  });
}

// Hands over the hooks by address; the invoicing keys of a single product are handled by the
// product editor's module, under the same /facturacion prefix.
const AltaModulo alta{ModuloDemo{"facturacion", 38, crearTablas, sembrar, registrar}};

} // namespace rutas_facturacion

} // namespace tvx::demo
