/*
 * Builds inventory records as JSON, with the caller's values in the fields tests vary and fixed
 * ones in the rest. The derived figures are computed from those inputs, so a record agrees with
 * itself. alertasJson() takes an array of what alertaJson() returns and sums it up by reading the
 * fields back.
 */
#include "inventario_prueba.h"

#include <algorithm>

namespace tvx::test {

Json alertaJson(const QString &idProducto, const QString &nombre, qint64 stock, qint64 stockMinimo,
                const QString &nivel)
{
    // The shortage stops at zero: stock 3 with a minimum of 10 lacks 7 units, while stock 12 lacks
    // 0, not -2.
    return Json{{"id_producto", aStd(idProducto)},
                {"nombre", aStd(nombre)},
                {"sku", "SKU-" + aStd(idProducto)},
                {"numero_parte_oem", nullptr},
                {"marca", "Gonher"},
                {"categoria", "Filtros"},
                {"ubicacion_pasillo", "A"},
                {"ubicacion_anaquel", "2"},
                {"ubicacion_nivel", nullptr},
                {"stock_actual", stock},
                {"stock_minimo", stockMinimo},
                {"unidades_faltantes", std::max<qint64>(0, stockMinimo - stock)},
                {"precio_compra", 87.0},
                {"precio_venta", 145.0},
                {"nivel_alerta", aStd(nivel)}};
}

Json alertasJson(const Json &alertas)
{
    // A missing or unknown level counts as "bajo", so the three counters add up to the number of
    // alerts.
    qint64 sinStock = 0, critico = 0, bajo = 0;
    double faltante = 0;
    for (const Json &a : alertas) {
        const std::string nivel = a.value("nivel_alerta", "bajo");
        (nivel == "sin_stock" ? sinStock : nivel == "critico" ? critico : bajo) += 1;
        // Shortage is valued at purchase price: 7 missing units at 87.0 add 609.0.
        faltante += a.value("unidades_faltantes", 0) * a.value("precio_compra", 0.0);
    }
    return Json{{"resumen",
                 {{"total_alertas", qint64(alertas.size())},
                  {"sin_stock", sinStock},
                  {"critico", critico},
                  {"bajo", bajo},
                  {"valor_faltante", faltante}}},
                {"alertas", alertas}};
}

Json sinMovimientoJson(const QString &idProducto, const QString &nombre, qint64 stock, qint64 dias,
                       const Json &ultimaVenta)
{
    // Stock is valued at 588.0 a unit, not at the sale price: 3 units give 1764.0.
    return Json{{"id_producto", aStd(idProducto)},
                {"nombre", aStd(nombre)},
                {"sku", nullptr},
                {"marca", "Monroe"},
                {"categoria", "Suspensión"},
                {"stock_actual", stock},
                {"precio_venta", 980.0},
                {"valor_inventario", 588.0 * double(stock)},
                {"ultima_venta", ultimaVenta},
                {"dias_sin_movimiento", dias}};
}

Json movimientoJson(const QString &idMovimiento, const QString &idProducto, const QString &tipo,
                    qint64 cantidad, const Json &fecha)
{
    // Only an "ajuste" carries a note; both branches are wrapped in Json because text and null
    // share no other type.
    return Json{
        {"id_movimiento", aStd(idMovimiento)},
        {"id_producto", aStd(idProducto)},
        {"producto_nombre", "Filtro de aceite"},
        {"id_usuario", "u1"},
        {"usuario_nombre", "Ana López"},
        {"tipo", aStd(tipo)},
        {"cantidad", cantidad},
        {"precio_unitario", nullptr},
        {"total", nullptr},
        {"referencia", nullptr},
        {"observaciones", tipo == QStringLiteral("ajuste") ? Json("Conteo físico") : Json(nullptr)},
        {"fecha_movimiento", fecha}};
}

} // namespace tvx::test
