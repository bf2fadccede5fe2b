/*
 * Builds the JSON of purchase lines and of the purchase that holds them. Lines come first, since
 * the purchase adds up the subtotals they already carry.
 */
#include "compras_prueba.h"

namespace tvx::test {

Json detalleCompraJson(const QString &idDetalle, const QString &idProducto, const QString &nombre,
                       qint64 cantidad, double costo, qint64 cantidadRecibida)
{
    Json d{{"id_detalle_compra", aStd(idDetalle)},
           {"id_compra", "c1"},
           {"id_producto", aStd(idProducto)},
           {"nombre_producto", aStd(nombre)},
           {"cantidad", cantidad},
           {"costo_unitario", costo},
           {"subtotal", costo * double(cantidad)}};
    // Zero still writes the key, so a line with nothing received differs from one without the
    // figure.
    if (cantidadRecibida >= 0)
        d["cantidad_recibida"] = cantidadRecibida;
    return d;
}

Json compraJson(const QString &id, const QString &estado, const Json &detalles, const Json &fecha)
{
    double subtotal = 0;
    // A line without a subtotal counts as 0. Lines of 3 at 10 and 1 at 5 give 35, used for both
    // subtotal and total.
    for (const Json &d : detalles)
        subtotal += d.value("subtotal", 0.0);
    return Json{{"id_compra", aStd(id)},    {"id_empresa", "e1"},       {"id_proveedor", "pr1"},
                {"id_usuario", "u1"},       {"folio", "C-" + aStd(id)}, {"estado", aStd(estado)},
                {"subtotal", subtotal},     {"total", subtotal},        {"referencia", "FAC-2291"},
                {"observaciones", nullptr}, {"fecha_compra", fecha},    {"detalles", detalles}};
}

} // namespace tvx::test
