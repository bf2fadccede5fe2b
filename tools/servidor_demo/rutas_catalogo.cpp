// The catalog the counter loads: products (with their stock) and price levels.
#include "contexto_demo.h"
#include "semilla_productos.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_catalogo {

// IF NOT EXISTS lets this run again over a database that already has its tables. A table that
// exists keeps its columns, so a change to this text does not reach it.
void crearTablas(ContextoDemo &ctx)
{
    // The product's own fields are kept as its JSON; stock, which sales change, stands apart.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS productos ("
            "id_producto TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, nombre TEXT NOT NULL,"
            "sku TEXT, codigo_barras TEXT, stock_actual INTEGER NOT NULL,"
            "stock_minimo INTEGER NOT NULL, datos TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE INDEX IF NOT EXISTS productos_empresa ON productos (id_empresa)"_s);
    ctx.sql(u"CREATE TABLE IF NOT EXISTS niveles_precio ("
            "id_nivel TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, nombre TEXT NOT NULL,"
            "descuento_pct REAL NOT NULL)"_s);
}

// These are plain INSERTs with fixed ids, so the tables must not hold the rows yet: a second run
// would collide on the primary key.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &opciones)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    sembrarProductos(ctx, empresa, opciones.productos);
    struct Nivel
    {
        const char *id;
        const char *nombre;
        double descuento;
    };
    // The customer seed refers to these ids in "id_nivel_precio", so rename them in both places.
    // The values are positional and follow the column order of crearTablas.
    for (const Nivel &nivel :
         {Nivel{"nivel-mayoreo", "Mayoreo", 10.0}, Nivel{"nivel-taller", "Taller mecánico", 15.0},
          Nivel{"nivel-flotilla", "Flotilla", 8.0}})
        ctx.sql(u"INSERT INTO niveles_precio VALUES (?,?,?,?)"_s,
                {QString::fromLatin1(nivel.id), empresa, QString::fromUtf8(nivel.nombre),
                 nivel.descuento});
}

// Builds the JSON array as text, without parsing the stored objects. A row with stock 7 and datos
// {"sku":"A"} comes out as {"stock_actual":7,"sku":"A"}; with no rows the result is [].
QByteArray listaProductos(ContextoDemo &ctx, const QString &idEmpresa)
{
    QSqlQuery q = ctx.sql(u"SELECT stock_actual, datos FROM productos WHERE id_empresa = ? "
                          "ORDER BY nombre"_s,
                          {idEmpresa});
    QByteArray salida;
    salida.reserve(1024 * 1024);
    salida += '[';
    bool primero = true;
    while (q.next()) {
        const QByteArray datos = q.value(1).toString().toUtf8();
        // The splice below cuts off the first character, so it must be a brace. Skipping before
        // the comma is written keeps a skipped row from leaving a stray comma.
        if (!datos.startsWith('{'))
            continue;
        if (!primero)
            salida += ',';
        primero = false;
        // The stored object with the current stock put in front.
        salida += "{\"stock_actual\":" + QByteArray::number(q.value(0).toLongLong()) + ',';
        salida += QByteArrayView(datos).sliced(1);
    }
    salida += ']';
    return salida;
}

// A product already sold stays: its sales and tickets point at it.
Respuesta eliminarProducto(ContextoDemo &ctx, const QString &idProducto, const UsuarioDemo &usuario)
{
    // The role is checked before the lookup, so a cashier gets 403 whether or not the product
    // exists.
    if (usuario.rol == u"cajero"_s)
        throw ErrorDemo(403, u"No tienes permiso para realizar esta acción."_s);
    // The company is part of the search, so another company's product gives the same 404 as a
    // missing one.
    QSqlQuery q =
        ctx.sql(u"SELECT nombre FROM productos WHERE id_producto = ? AND id_empresa = ?"_s,
                {idProducto, usuario.idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Producto no encontrado"_s);
    // Read before the delete, because the audit entry still needs the name once the row is gone.
    const QString nombre = q.value(0).toString();
    // Sales keep their lines as JSON: look for the id as a whole JSON string.
    const QString enVenta = u"\"id_producto\":"_s + deStd(Json(aStd(idProducto)).dump());
    // The closing quote is part of the searched text, so id p-1 does not match a line with p-10.
    // The search relies on sales being stored in compact JSON, with no space after the colon.
    // Sales count whatever their state.
    if (ctx.sql(u"SELECT 1 FROM ventas WHERE id_empresa = ? AND instr(datos, ?) > 0 LIMIT 1"_s,
                {usuario.idEmpresa, enVenta})
            .next())
        throw ErrorDemo(409, u"No se puede eliminar: el producto tiene ventas registradas"_s);
    ctx.enTransaccion([&] {
        ctx.sql(u"DELETE FROM productos WHERE id_producto = ?"_s, {idProducto});
        registrarAuditoria(ctx, usuario, u"producto.eliminado"_s, nombre);
    });
    // Must be the key the GET route below uses, or that route would go on serving the list with
    // the deleted product.
    ctx.olvidarCache(u"productos/"_s + usuario.idEmpresa);
    return Respuesta::json(Json{{"mensaje", "Producto eliminado"}});
}

void registrar(ContextoDemo &ctx)
{
    // The company check stays outside the cached builder, so it runs on each request, even when
    // the list is already built. The cached text includes the stock, so code that changes stock
    // has to forget this key too.
    ctx.protegida("GET", Ruta::regex(u"^/productos/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(usuario, empresa);
                      return Respuesta::cruda(
                          ctx.enCache(u"productos/"_s + empresa,
                                      [&] { return listaProductos(ctx, empresa); }),
                          "application/json");
                  });
    // Same path shape as the GET, but here the segment is a product id, not a company. The company
    // limit comes from the queries in eliminarProducto.
    ctx.protegida("DELETE", Ruta::regex(u"^/productos/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return eliminarProducto(ctx, segmentoRuta(s, 1), usuario);
                  });
    ctx.protegida("GET", Ruta::regex(u"^/niveles_precio/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(usuario, empresa);
                      QSqlQuery q = ctx.sql(u"SELECT id_nivel, nombre, descuento_pct FROM "
                                            "niveles_precio WHERE id_empresa = ? ORDER BY nombre"_s,
                                            {empresa});
                      Json lista = Json::array();
                      while (q.next())
                          lista.push_back(Json{{"id_nivel", aStd(q.value(0).toString())},
                                               {"nombre", aStd(q.value(1).toString())},
                                               {"descuento_pct", q.value(2).toDouble()}});
                      return Respuesta::json(lista);
                  });
}

const AltaModulo alta{ModuloDemo{"catalogo", 10, crearTablas, sembrar, registrar}};

} // namespace rutas_catalogo

} // namespace tvx::demo
