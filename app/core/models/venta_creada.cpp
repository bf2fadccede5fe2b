/*
 * Builds a newly returned sale from JSON, with its lines and payments read by their own fromJson
 * through the list reader. The folio has a reader of its own, because it may be missing, whole or
 * decimal; a value that is present but cannot become a qint64 is an error, not a missing folio.
 */
#include "core/models/venta_creada.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// A JSON number; a decimal is cut to its integer part.
std::optional<qint64> leerFolio(const Json &json)
{
    const Json *valor = opcional(json, "folio");
    if (!valor)
        return std::nullopt;
    if (valor->is_number_integer()) {
        // An integer for which enteroDe gives no value skips the float branch and reaches the
        // throw below.
        if (const auto entero = enteroDe(*valor))
            return entero;
    } else if (valor->is_number_float()) {
        // The cut is toward zero: 1043.9 gives 1043 and -2.5 gives -2. The range test has to
        // precede the conversion, since casting an out-of-range double to qint64 is undefined
        // behaviour.
        const double truncado = std::trunc(valor->get<double>());
        // 2^63 itself is out of range; anything below converts exactly.
        if (truncado >= -9223372036854775808.0 && truncado < 9223372036854775808.0)
            return qint64(truncado);
    }
    throw ErrorDecodificacion(u"folio"_s, u"se esperaba un número"_s);
}

} // namespace

DetalleVentaCreada DetalleVentaCreada::fromJson(const Json &json)
{
    DetalleVentaCreada d;
    d.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    d.cantidad = leerEntero(json, "cantidad");
    d.precioUnitario = leerDecimal(json, "precio_unitario");
    d.subtotal = leerDecimal(json, "subtotal");
    return d;
}

PagoCreado PagoCreado::fromJson(const Json &json)
{
    PagoCreado p;
    p.metodoPago = leerTextoO(json, "metodo_pago", {});
    p.monto = leerDecimal(json, "monto");
    // These two stay optional, so a payment without them differs from one with zero change.
    p.montoRecibido = leerDecimalTolerante(json, "monto_recibido");
    p.cambio = leerDecimalTolerante(json, "cambio");
    return p;
}

VentaCreada VentaCreada::fromJson(const Json &json)
{
    VentaCreada v;
    v.idVenta = leerTexto(json, "id_venta");
    v.nombreNivelPrecio = leerTextoOpcional(json, "nombre_nivel_precio");
    v.folio = leerFolio(json);
    v.subtotal = leerDecimal(json, "subtotal");
    v.descuentoTotal = leerDecimal(json, "descuento_total");
    v.total = leerDecimal(json, "total");
    v.cambioTotal = leerDecimal(json, "cambio_total");
    v.fechaVenta = leerInstanteOAhora(json, "fecha_venta");
    v.detalles = leerListaOpcional<DetalleVentaCreada>(json, "detalles");
    v.pagos = leerListaOpcional<PagoCreado>(json, "pagos");
    v.idCuentaCobrar = leerTextoOpcional(json, "id_cuenta_cobrar");
    // Here a missing amount is folded into 0, unlike the optional amounts of a payment.
    v.montoACredito = leerDecimalTolerante(json, "monto_a_credito").value_or(0);
    return v;
}

} // namespace tvx
