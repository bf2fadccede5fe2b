/*
 * Reads an invoice from the server's JSON and builds the folio shown for it. Keys the record has
 * no place for are read all the same and their results dropped, so that a malformed one fails the
 * reading as a kept one would.
 */
#include "core/models/factura.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

// The readers run only for the errors they raise, and the returned line is empty. A new required
// key belongs here even if nothing shows it.
ConceptoFactura ConceptoFactura::fromJson(const Json &json)
{
    leerTextoOpcional(json, "id_concepto");
    leerTextoOpcional(json, "id_producto");
    leerTextoOpcional(json, "clave_prod_serv");
    leerTextoOpcional(json, "clave_unidad");
    leerTextoOpcional(json, "descripcion");
    leerEntero(json, "cantidad");
    for (const char *clave :
         {"valor_unitario", "importe", "descuento", "base_iva", "tasa_iva", "importe_iva"})
        leerDecimal(json, clave);
    return {};
}

Factura Factura::fromJson(const Json &json)
{
    Factura f;
    f.idFactura = leerTexto(json, "id_factura");
    f.folioVentaDisplay = leerTextoO(json, "folio_venta_display", u"—"_s);
    // Kept to tell which sale an invoice is for; a value of another shape is left unread, as
    // the key is not required.
    if (const Json *venta = opcional(json, "id_venta");
        venta && (venta->is_string() || venta->is_number_integer()))
        f.idVenta = leerTextoOpcional(json, "id_venta");
    f.serie = leerTextoO(json, "serie", u"A"_s);
    // A folio that cannot be read becomes 0 instead of failing the invoice; with the default
    // series it then shows as "A-0".
    f.folio = leerEnteroTolerante(json, "folio", 0);
    f.rfcReceptor = leerTextoO(json, "rfc_receptor", {});
    f.razonSocialReceptor = leerTextoO(json, "razon_social_receptor", {});
    f.subtotal = leerDecimal(json, "subtotal");
    leerDecimal(json, "total_descuento"); // not kept, but required
    f.totalIva = leerDecimal(json, "total_iva");
    f.total = leerDecimal(json, "total");
    f.estado = leerTextoO(json, "estado", u"pendiente"_s);
    f.uuidFiscal = leerTextoOpcional(json, "uuid_fiscal");
    f.mensajeError = leerTextoOpcional(json, "mensaje_error");
    f.esErrorAmbiguo = leerBandera(json, "es_error_ambiguo");
    f.estadoCancelacionPac = leerTextoOpcional(json, "estado_cancelacion_pac");
    f.fechaCreacion = leerInstanteOpcional(json, "fecha_creacion");
    // Read to check each line; the resulting list is discarded.
    leerListaOpcional<ConceptoFactura>(json, "conceptos");
    return f;
}

// The number is neither padded nor grouped: series "B" and folio 12500 give "B-12500".
QString Factura::folioDisplay() const
{
    return serie + u'-' + QString::number(folio);
}

} // namespace tvx
