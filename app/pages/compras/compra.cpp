#include "pages/compras/compra.h"

#include "core/models/lectura_modelos.h"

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
    c.estado = leerTextoO(json, "estado", estadoRecibida());
    c.subtotal = leerImporte(json, "subtotal");
    c.total = leerImporte(json, "total");
    c.referencia = leerTextoOpcional(json, "referencia");
    c.observaciones = leerTextoOpcional(json, "observaciones");
    c.fechaCompra = leerInstanteOpcional(json, "fecha_compra");
    c.detalles = leerListaOpcional<DetalleCompra>(json, "detalles");
    return c;
}

} // namespace tvx
