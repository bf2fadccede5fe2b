// The catalog's product editor and a product's invoicing keys: create, update and the fiscal
// settings, on the catalog's products table.
#include "contexto_demo.h"
#include "libros_demo.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_editor_producto {

// What the editor sends, kept in the product's stored object.
const char *const kCampos[] = {"nombre",
                               "sku",
                               "codigo_barras",
                               "numero_parte_oem",
                               "marca",
                               "categoria",
                               "ubicacion_pasillo",
                               "ubicacion_anaquel",
                               "ubicacion_nivel",
                               "precio_compra",
                               "precio_venta",
                               "es_kit",
                               "compatibilidades",
                               "equivalencias",
                               "componentes_kit",
                               "observaciones"};

// Both hooks are empty because this module works on the products table without creating or seeding
// it; they fill the places that the ModuloDemo at the end of the namespace needs.
void sinTablas(ContextoDemo &) {}
void sinSemilla(ContextoDemo &, const OpcionesSiembra &) {}

// Exact match on the two roles that may edit; another role, or an empty one, ends in a 403. The
// three handlers call it before they write.
void exigirEditor(const UsuarioDemo &usuario)
{
    if (usuario.rol != u"administrador"_s && usuario.rol != u"almacenista"_s)
        throw ErrorDemo(403, u"No tienes permiso para realizar esta acción."_s);
}

// A missing key, a JSON null and a non-string value give the same null QString, which callers bind
// as SQL NULL or treat as empty. The lookup cannot throw for a wrong type.
QString textoONuloDe(const Json &cuerpo, const char *campo)
{
    const auto it = cuerpo.find(campo);
    return it != cuerpo.end() && it->is_string() ? deStd(it->get<std::string>()) : QString();
}

// Must run before the handlers copy kCampos with at(), which throws on a missing key, and before
// nombre is read as a string.
void validar(const Json &cuerpo)
{
    // The key has to be there, but null is accepted at this point: a body with sku set to null
    // passes, one without sku gets a 422.
    for (const char *campo : kCampos)
        if (!cuerpo.contains(campo))
            throw ErrorDemo(422, u"Falta el campo %1"_s.arg(QString::fromLatin1(campo)));
    // A number or null as the name becomes a null string and is refused too, so the later
    // get<std::string>() on nombre has a string to read. Trimming serves this test only; the name
    // is stored as sent.
    if (textoONuloDe(cuerpo, "nombre").trimmed().isEmpty())
        throw ErrorDemo(422, u"El nombre es obligatorio"_s);
    // The type is tested before get<double>(), which would throw on text. The limits differ: a
    // purchase price of 0 passes, a sale price of 0 does not.
    const Json &compra = cuerpo.at("precio_compra");
    const Json &venta = cuerpo.at("precio_venta");
    if (!compra.is_number() || compra.get<double>() < 0)
        throw ErrorDemo(422, u"El precio de compra no puede ser negativo"_s);
    if (!venta.is_number() || venta.get<double>() <= 0)
        throw ErrorDemo(422, u"El precio de venta debe ser mayor a cero"_s);
    // Checks only that each one is an array; an empty list is valid and the elements are not
    // looked at.
    for (const char *lista : {"compatibilidades", "equivalencias", "componentes_kit"})
        if (!cuerpo.at(lista).is_array())
            throw ErrorDemo(422, u"Se esperaba una lista en %1"_s.arg(QString::fromLatin1(lista)));
}

// Another product of the company with the same SKU.
void exigirSkuUnico(ContextoDemo &ctx, const QString &idEmpresa, const Json &cuerpo,
                    const QString &idPropio)
{
    // Products without a SKU are not compared with each other, so a company can have several of
    // them.
    const QString sku = textoONuloDe(cuerpo, "sku");
    if (sku.isEmpty())
        return;
    // A new product passes a null idPropio. COALESCE turns it into an empty string, because
    // comparing id_producto with NULL would match no row and let duplicates through. On an update
    // the product's own row is left out, so it can keep its SKU.
    if (ctx.sql(
               u"SELECT 1 FROM productos WHERE id_empresa = ? AND sku = ? AND id_producto <> COALESCE(?, '')"_s,
               {idEmpresa, sku, idPropio})
            .next())
        throw ErrorDemo(422, u"SKU duplicado"_s);
}

// The stock lives in its own column, so replies join it to the stored object here. The loop runs
// after the stock is set, so a stock_actual inside datos would replace the argument. The values
// are moved out of datos, which is this function's own copy.
Json conStock(Json datos, qint64 stock)
{
    Json producto{{"stock_actual", stock}};
    for (auto &[clave, valor] : datos.items())
        producto[clave] = std::move(valor);
    return producto;
}

// nombre, sku and codigo_barras exist both as columns and inside datos; writing them in one
// statement keeps the two in step, and exigirSkuUnico depends on the sku column. The stock columns
// are left out on purpose.
void guardar(ContextoDemo &ctx, const QString &id, const Json &datos)
{
    ctx.sql(u"UPDATE productos SET nombre = ?, sku = ?, codigo_barras = ?, datos = ? "
            "WHERE id_producto = ?"_s,
            {deStd(datos.at("nombre").get<std::string>()), textoONuloDe(datos, "sku"),
             textoONuloDe(datos, "codigo_barras"), QString::fromUtf8(serializarJson(datos)), id});
}

// The stored object and stock of one of the user's company's products; 404 otherwise.
std::pair<Json, qint64> productoDe(ContextoDemo &ctx, const UsuarioDemo &usuario, const QString &id)
{
    // The company is part of the condition, so another company's product gives the same 404 as an
    // id that does not exist.
    QSqlQuery q = ctx.sql(
        u"SELECT datos, stock_actual FROM productos WHERE id_producto = ? AND id_empresa = ?"_s,
        {id, usuario.idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Producto no encontrado"_s);
    return {parsearJson(q.value(0).toString().toUtf8()), q.value(1).toLongLong()};
}

// The checks run from company to role, body, stock and SKU, and nothing is written until they have
// passed.
Respuesta crear(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    const Json &cuerpo = cuerpoObjeto(s);
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    exigirEmpresa(usuario, empresa);
    exigirEditor(usuario);
    validar(cuerpo);
    // A missing stock becomes null and fails the integer test, so it must be sent explicitly. 0
    // and 10 pass; 10.5, -1 and the text 10 do not.
    const Json stock = cuerpo.value("stock_actual", Json());
    if (!stock.is_number_integer() || stock.get<qint64>() < 0)
        throw ErrorDemo(422, u"El stock actual debe ser un entero no negativo"_s);
    exigirSkuUnico(ctx, empresa, cuerpo, QString());
    const QString id = u"prod-"_s + nuevoUuid();
    Json datos{{"id_producto", aStd(id)}};
    // Only the listed fields are copied, so other keys in the body never reach the stored object.
    for (const char *campo : kCampos)
        datos[campo] = cuerpo.at(campo);
    // These four keys are outside kCampos: actualizar leaves them as they are, and
    // configurarFiscal replaces the last three.
    datos["stock_minimo"] = 0;
    datos["clave_prod_serv"] = "25172504";
    datos["clave_unidad"] = "H87";
    datos["iva_exento"] = false;
    ctx.enTransaccion([&] {
        ctx.sql(u"INSERT INTO productos (id_producto, id_empresa, nombre, sku, codigo_barras, "
                "stock_actual, stock_minimo, datos) VALUES (?,?,?,?,?,?,0,?)"_s,
                {id, empresa, deStd(datos.at("nombre").get<std::string>()),
                 textoONuloDe(datos, "sku"), textoONuloDe(datos, "codigo_barras"),
                 stock.get<qint64>(), QString::fromUtf8(serializarJson(datos))});
        // An opening stock of 0 leaves no movement; a positive one is logged as an entry by the
        // user who created the product.
        if (stock.get<qint64>() > 0)
            registrarMovimiento(ctx, Movimiento{empresa,
                                                id,
                                                usuario.idUsuario,
                                                usuario.nombre,
                                                u"entrada"_s,
                                                stock.get<qint64>(),
                                                {},
                                                u"Existencia inicial"_s,
                                                {}});
        registrarAuditoria(ctx, usuario, u"producto.creado"_s,
                           deStd(datos.at("nombre").get<std::string>()));
    });
    // Comes after the transaction, so the company's cached products are dropped once the new row
    // is written; an exception above skips it.
    ctx.olvidarCache(u"productos/"_s + empresa);
    return Respuesta::json(conStock(datos, stock.get<qint64>()), 201);
}

// Never touches the stock: that changes through sales, purchases and adjustments only.
Respuesta actualizar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    exigirEditor(usuario);
    const QString id = segmentoRuta(s, 1);
    auto [datos, stock] = productoDe(ctx, usuario, id);
    const Json &cuerpo = cuerpoObjeto(s);
    validar(cuerpo);
    // Passing the product's own id lets an edit that keeps the same SKU through.
    exigirSkuUnico(ctx, usuario.idEmpresa, cuerpo, id);
    // Lays the editor's fields over the stored object instead of building a new one, so
    // id_producto, stock_minimo and the fiscal keys survive the edit.
    for (const char *campo : kCampos)
        datos[campo] = cuerpo.at(campo);
    ctx.enTransaccion([&] {
        guardar(ctx, id, datos);
        registrarAuditoria(ctx, usuario, u"producto.actualizado"_s,
                           deStd(datos.at("nombre").get<std::string>()));
    });
    ctx.olvidarCache(u"productos/"_s + usuario.idEmpresa);
    return Respuesta::json(conStock(datos, stock));
}

Respuesta configurarFiscal(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    exigirEditor(usuario);
    // Segments count from 0: in /facturacion/producto/{id} the id is number 2, while in
    // /productos/{id} it is number 1.
    const QString id = segmentoRuta(s, 2);
    auto [datos, stock] = productoDe(ctx, usuario, id);
    const Json &cuerpo = cuerpoObjeto(s);
    // Static, so the pattern is built once. Eight digits pass; five digits, or a letter among
    // them, do not.
    static const QRegularExpression clave(u"^[0-9]{6,8}$"_s);
    const QString prodServ = textoRequerido(cuerpo, "clave_prod_serv");
    if (!clave.match(prodServ).hasMatch())
        throw ErrorDemo(422, u"La clave de producto/servicio debe tener entre 6 y 8 dígitos"_s);
    const QString unidad = textoRequerido(cuerpo, "clave_unidad");
    // No default is assumed: a missing iva_exento becomes null and is refused like any other value
    // that is not a boolean.
    const Json exento = cuerpo.value("iva_exento", Json());
    if (!exento.is_boolean())
        throw ErrorDemo(422, u"iva_exento debe ser verdadero o falso"_s);
    // Only these three keys change; guardar writes the rest of the object back as it was read.
    datos["clave_prod_serv"] = aStd(prodServ);
    datos["clave_unidad"] = aStd(unidad);
    datos["iva_exento"] = exento;
    ctx.enTransaccion([&] {
        guardar(ctx, id, datos);
        registrarAuditoria(ctx, usuario, u"producto.fiscal"_s,
                           deStd(datos.at("nombre").get<std::string>()));
    });
    ctx.olvidarCache(u"productos/"_s + usuario.idEmpresa);
    return Respuesta::json(Json{{"mensaje", "Configuración fiscal actualizada"}});
}

// The handlers hold ctx by reference, so the context has to outlive its routes. The patterns
// accept exactly one segment for the id.
void registrar(ContextoDemo &ctx)
{
    ctx.protegida("POST", "/productos", [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
        return crear(ctx, s, usuario);
    });
    ctx.protegida("PUT", Ruta::regex(u"^/productos/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return actualizar(ctx, s, usuario);
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/facturacion/producto/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return configurarFiscal(ctx, s, usuario);
                  });
}

// A namespace-scope constant, so it is constructed at program start with the module's name and its
// three hooks.
const AltaModulo alta{ModuloDemo{"editor_producto", 12, sinTablas, sinSemilla, registrar}};

} // namespace rutas_editor_producto

} // namespace tvx::demo
