/*
 * Decodes the stock alerts answer. ResultadoAlertas::fromJson is the entry point: it hands the
 * "resumen" object to ResumenAlertas and each item of "alertas" to AlertaStock. The summary's
 * counts are taken as sent and not compared with the list.
 */
#include "core/models/resultado_alertas.h"

#include "core/models/lectura_modelos.h"
#include "core/models/producto.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ResumenAlertas ResumenAlertas::fromJson(const Json &json)
{
    ResumenAlertas r;
    r.totalAlertas = leerEntero(json, "total_alertas");
    r.sinStock = leerEntero(json, "sin_stock");
    r.critico = leerEntero(json, "critico");
    r.bajo = leerEntero(json, "bajo");
    r.valorFaltante = leerDecimalO(json, "valor_faltante", 0);
    return r;
}

AlertaStock AlertaStock::fromJson(const Json &json)
{
    AlertaStock a;
    a.idProducto = leerIdTexto(json, "id_producto");
    a.nombre = leerTextoO(json, "nombre", {});
    a.sku = leerTextoOpcional(json, "sku");
    a.numeroParteOem = leerTextoOpcional(json, "numero_parte_oem");
    a.marca = leerTextoOpcional(json, "marca");
    a.categoria = leerTextoOpcional(json, "categoria");
    a.ubicacionPasillo = leerTextoOpcional(json, "ubicacion_pasillo");
    a.ubicacionAnaquel = leerTextoOpcional(json, "ubicacion_anaquel");
    a.ubicacionNivel = leerTextoOpcional(json, "ubicacion_nivel");
    a.stockActual = leerEntero(json, "stock_actual");
    a.stockMinimo = leerEntero(json, "stock_minimo");
    a.unidadesFaltantes = leerEntero(json, "unidades_faltantes");
    // Missing prices read as 0, unlike the stock figures above, which have no fallback.
    a.precioCompra = leerDecimalO(json, "precio_compra", 0);
    a.precioVenta = leerDecimalO(json, "precio_venta", 0);
    // An alert sent without a level is taken as "bajo"; a level that is sent is kept without
    // checking it against known ones.
    a.nivelAlerta = leerTextoO(json, "nivel_alerta", u"bajo"_s);
    return a;
}

std::optional<QString> AlertaStock::ubicacionCompleta() const
{
    // Without tvx:: the name would find this member, which takes no arguments, instead of the
    // function shared with Producto.
    return tvx::ubicacionCompleta(ubicacionPasillo, ubicacionAnaquel, ubicacionNivel);
}

ResultadoAlertas ResultadoAlertas::fromJson(const Json &json)
{
    const Json &objeto = comoObjeto(json);
    ResultadoAlertas r;
    r.resumen = ResumenAlertas::fromJson(leerObjetoEstricto(objeto, "resumen"));
    // One unreadable alert fails the whole answer, so the list is not silently shorter than what
    // was sent.
    r.alertas = leerLista<AlertaStock>(leerListaEstricta(objeto, "alertas"), "alertas");
    return r;
}

} // namespace tvx
