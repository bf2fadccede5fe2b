// What the dashboard asks beyond the lists and today's summary: the stock alerts, counted from
// the catalog's stock against each product's minimum.
#include "contexto_demo.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace {

// This module keeps no data of its own and only reads productos, yet its ModuloDemo is still given
// functions for tables and seeding.
void crearTablas(ContextoDemo &) {}
void sembrar(ContextoDemo &, const OpcionesSiembra &) {}

// Zero or less is tested first, as it would also pass the next test. Doubling the stock finds half
// the minimum without dividing: with a minimum of 5, a stock of 2 is "critico" (4 <= 5) and 3 is
// "bajo" (6 > 5).
QString nivelAlerta(qint64 stock, qint64 minimo)
{
    if (stock <= 0)
        return u"sin_stock"_s;
    if (stock * 2 <= minimo)
        return u"critico"_s;
    return u"bajo"_s;
}

Respuesta alertasStock(ContextoDemo &ctx, const QString &idEmpresa)
{
    // Lowest stock first; a product is on the list once it is at or under its minimum.
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre, stock_actual, stock_minimo, datos "
                          "FROM productos WHERE id_empresa = ? AND stock_actual <= stock_minimo "
                          "ORDER BY stock_actual, nombre"_s,
                          {idEmpresa});
    Json alertas = Json::array();
    // Each row adds to exactly one of these, so together they equal total_alertas.
    qint64 sinStock = 0, critico = 0, bajo = 0;
    double valorFaltante = 0;
    while (q.next()) {
        const qint64 stock = q.value(2).toLongLong();
        const qint64 minimo = q.value(3).toLongLong();
        // Stock figures come from the table's columns, the rest from this JSON. A missing text
        // field goes out as null and a missing price as 0.
        const Json datos = parsearJson(q.value(4).toString().toUtf8());
        const QString nivel = nivelAlerta(stock, minimo);
        (nivel == u"sin_stock"_s ? sinStock : nivel == u"critico"_s ? critico : bajo) += 1;
        // Enough to bring the product back to its minimum, and at least one.
        const qint64 faltantes = std::max<qint64>(1, minimo - stock);
        // A product exactly at its minimum has a difference of 0 and still asks for one unit; a
        // stock of -2 against 3 asks for 5. Without a purchase price it adds nothing to the
        // missing value.
        const double compra = datos.value("precio_compra", 0.0);
        valorFaltante += double(faltantes) * compra;
        alertas.push_back(Json{{"id_producto", aStd(q.value(0).toString())},
                               {"nombre", aStd(q.value(1).toString())},
                               {"sku", datos.value("sku", Json())},
                               {"numero_parte_oem", datos.value("numero_parte_oem", Json())},
                               {"marca", datos.value("marca", Json())},
                               {"categoria", datos.value("categoria", Json())},
                               {"ubicacion_pasillo", datos.value("ubicacion_pasillo", Json())},
                               {"ubicacion_anaquel", datos.value("ubicacion_anaquel", Json())},
                               {"ubicacion_nivel", datos.value("ubicacion_nivel", Json())},
                               {"stock_actual", stock},
                               {"stock_minimo", minimo},
                               {"unidades_faltantes", faltantes},
                               {"precio_compra", compra},
                               {"precio_venta", datos.value("precio_venta", 0.0)},
                               {"nivel_alerta", aStd(nivel)}});
    }
    // The value is rounded to cents once, after the sum, so rounding errors do not pile up per
    // product: 1234.5678 becomes 1234.57.
    return Respuesta::json(Json{{"resumen",
                                 {{"total_alertas", qint64(alertas.size())},
                                  {"sin_stock", sinStock},
                                  {"critico", critico},
                                  {"bajo", bajo},
                                  {"valor_faltante", std::round(valorFaltante * 100.0) / 100.0}}},
                                {"alertas", alertas}});
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/inventario/[^/]+/alertas-stock$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString idEmpresa = segmentoRuta(s, 1);
                      // Must precede the query, which trusts the company id from the path as
                      // given.
                      exigirEmpresa(usuario, idEmpresa);
                      return alertasStock(ctx, idEmpresa);
                  });
}

const AltaModulo alta{ModuloDemo{"dashboard", 55, crearTablas, sembrar, registrar}};

} // namespace

} // namespace tvx::demo
