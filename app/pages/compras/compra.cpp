/*
 * Reads purchases from the server's JSON and compares them by content. The comparison works on
 * sorted pairs of product and quantity, so both sides must pass through ordenarLineas before they
 * are tested for equality.
 */
#include "pages/compras/compra.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DetalleCompra DetalleCompra::fromJson(const Json &json)
{
    DetalleCompra d;
    d.idDetalleCompra = leerTexto(json, "id_detalle_compra");
    d.idCompra = leerTexto(json, "id_compra");
    d.idProducto = leerTexto(json, "id_producto");
    d.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    d.cantidad = leerEntero(json, "cantidad");
    d.costoUnitario = leerImporte(json, "costo_unitario");
    d.subtotal = leerImporte(json, "subtotal");
    d.cantidadRecibida = leerEnteroO(json, "cantidad_recibida", 0);
    return d;
}

Compra Compra::fromJson(const Json &json)
{
    Compra c;
    c.idCompra = leerTexto(json, "id_compra");
    c.idEmpresa = leerTexto(json, "id_empresa");
    c.idProveedor = leerTextoOpcional(json, "id_proveedor");
    c.idUsuario = leerTexto(json, "id_usuario");
    c.folio = leerTextoOpcional(json, "folio");
    // A record without a state is taken as already received.
    c.estado = leerTextoO(json, "estado", estadoRecibida());
    c.subtotal = leerImporte(json, "subtotal");
    c.total = leerImporte(json, "total");
    c.referencia = leerTextoOpcional(json, "referencia");
    c.observaciones = leerTextoOpcional(json, "observaciones");
    c.fechaCompra = leerInstanteOpcional(json, "fecha_compra");
    c.detalles = leerListaOpcional<DetalleCompra>(json, "detalles");
    return c;
}

LineasCompra ordenarLineas(LineasCompra lineas)
{
    // Pairs compare by product first and then by quantity, so (B, 2), (A, 1) becomes (A, 1), (B,
    // 2).
    std::sort(lineas.begin(), lineas.end());
    return lineas;
}

LineasCompra lineasDe(const Compra &compra)
{
    LineasCompra lineas;
    // Uses the quantity ordered, not the one received, so a purchase compares the same before and
    // after its goods arrive.
    for (const DetalleCompra &d : compra.detalles)
        lineas.append({d.idProducto, d.cantidad});
    return ordenarLineas(std::move(lineas));
}

int comprasNuevas(const QList<Compra> &ahora, const QSet<QString> &antes,
                  const std::optional<QString> &proveedor, const QString &referencia,
                  const LineasCompra &lineas)
{
    // `lineas` must already be sorted, as lineasDe returns its own sorted. A missing reference
    // equals an empty one, but the supplier is compared as an optional, so none matches only none.
    return int(std::count_if(ahora.cbegin(), ahora.cend(), [&](const Compra &c) {
        return !antes.contains(c.idCompra) && c.idProveedor == proveedor &&
               c.referencia.value_or(QString()) == referencia && lineasDe(c) == lineas;
    }));
}

} // namespace tvx
