/*
 * Turns each invoicing operation into one HTTP request through ApiService::client() and decodes
 * the JSON answer into a model where the caller needs one. Ids placed in a path go through
 * segmento, while values placed in a body go through jsonDe or, when optional, ponerSiHay. Nothing
 * is kept between calls and nothing is caught here, so whatever the client or a decoder throws
 * reaches the caller.
 */
#include "core/services/facturacion_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Without a value the key is left out altogether instead of being sent as null. An optional that
// holds an empty string does have a value, so its key is sent.
void ponerSiHay(Json &cuerpo, const char *clave, const std::optional<QString> &valor)
{
    if (valor)
        cuerpo[clave] = jsonDe(*valor);
}

// Id "F1" with action "cancelar" gives "/facturacion/F1/cancelar". The action is appended as it
// stands, so pass a literal that needs no encoding.
QString rutaFactura(const QString &idFactura, QStringView accion)
{
    return u"/facturacion/"_s + segmento(idFactura) + u'/' + accion;
}

} // namespace

QCoro::Task<ConfigFiscalEmpresa> FacturacionService::obtenerConfigEmpresa(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/facturacion/empresa/"_s + segmento(idEmpresa));
    co_return ConfigFiscalEmpresa::fromJson(comoObjeto(respuesta));
}

QCoro::Task<ConfigFiscalEmpresa>
FacturacionService::actualizarConfigEmpresa(QString idEmpresa, CambiosConfigFiscal cambios)
{
    Json cuerpo = Json::object();
    ponerSiHay(cuerpo, "rfc", cambios.rfc);
    ponerSiHay(cuerpo, "razon_social", cambios.razonSocial);
    ponerSiHay(cuerpo, "telefono", cambios.telefono);
    ponerSiHay(cuerpo, "regimen_fiscal", cambios.regimenFiscal);
    // The rate, the provider, the test mode and the time zone go out on every save. A caller that
    // leaves this one at its default sends 0, so cambios must start from the current settings.
    cuerpo["tasa_iva_default"] = cambios.tasaIvaDefault;
    cuerpo["pac_provider"] = jsonDe(cambios.pacProvider);
    ponerSiHay(cuerpo, "pac_api_key", cambios.pacApiKey);
    cuerpo["pac_modo_pruebas"] = cambios.pacModoPruebas;
    ponerSiHay(cuerpo, "serie_factura", cambios.serieFactura);
    cuerpo["zona_horaria"] = jsonDe(cambios.zonaHoraria);
    ponerSiHay(cuerpo, "codigo_postal", cambios.codigoPostal);
    const Json respuesta = co_await ApiService::client().put(
        u"/facturacion/empresa/"_s + segmento(idEmpresa), std::move(cuerpo));
    // The settings as the server answers them, not an echo of cambios.
    co_return ConfigFiscalEmpresa::fromJson(comoObjeto(respuesta));
}

QCoro::Task<Json> FacturacionService::obtenerCatalogos()
{
    Json respuesta = co_await ApiService::client().get(u"/facturacion/catalogos"_s);
    // Called for its check alone, since the whole answer is returned. respuesta is not const so
    // that co_return can move the catalogues instead of copying them.
    comoObjeto(respuesta);
    co_return respuesta;
}

// The three optionals share one type and come in a different order from the body's keys, so a
// swapped argument would still compile.
QCoro::Task<void> FacturacionService::actualizarConfigCliente(QString idCliente,
                                                              std::optional<QString> razonSocial,
                                                              std::optional<QString> regimenFiscal,
                                                              std::optional<QString> rfc,
                                                              QString usoCfdiDefault)
{
    Json cuerpo = Json::object();
    ponerSiHay(cuerpo, "rfc", rfc);
    ponerSiHay(cuerpo, "razon_social", razonSocial);
    ponerSiHay(cuerpo, "regimen_fiscal", regimenFiscal);
    // Sent even when empty, unlike the three optional texts.
    cuerpo["uso_cfdi_default"] = jsonDe(usoCfdiDefault);
    co_await ApiService::client().put(u"/facturacion/cliente/"_s + segmento(idCliente),
                                      std::move(cuerpo));
}

// The id comes third, after the two codes, and all are plain strings: keep the order. The answer
// is not read, so finishing without an exception is the only sign of success.
QCoro::Task<void> FacturacionService::actualizarConfigProducto(QString claveProdServ,
                                                               QString claveUnidad,
                                                               QString idProducto, bool ivaExento)
{
    Json cuerpo = Json::object();
    cuerpo["clave_prod_serv"] = jsonDe(claveProdServ);
    cuerpo["clave_unidad"] = jsonDe(claveUnidad);
    cuerpo["iva_exento"] = ivaExento;
    co_await ApiService::client().put(u"/facturacion/producto/"_s + segmento(idProducto),
                                      std::move(cuerpo));
}

QCoro::Task<Factura> FacturacionService::generar(QString idEmpresa, QString idVenta)
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["id_venta"] = jsonDe(idVenta);
    const Json respuesta =
        co_await ApiService::client().post(u"/facturacion/generar"_s, std::move(cuerpo));
    co_return Factura::fromJson(comoObjeto(respuesta));
}

QCoro::Task<QList<Factura>> FacturacionService::listar(QString idEmpresa)
{
    // The segment after "/facturacion/" is a company id here; in rutaFactura it is an invoice id
    // followed by an action.
    const Json respuesta =
        co_await ApiService::client().get(u"/facturacion/"_s + segmento(idEmpresa));
    co_return leerLista<Factura>(respuesta);
}

QCoro::Task<Factura> FacturacionService::cancelar(QString idFactura, QString motivo)
{
    Json cuerpo = Json::object();
    cuerpo["motivo"] = jsonDe(motivo);
    const Json respuesta =
        co_await ApiService::client().post(rutaFactura(idFactura, u"cancelar"), std::move(cuerpo));
    co_return Factura::fromJson(comoObjeto(respuesta));
}

// Like confirmarNoTimbrada, a PUT without a body: the path alone names the invoice and the action,
// and the answer is the invoice to show from then on.
QCoro::Task<Factura> FacturacionService::verificarCancelacion(QString idFactura)
{
    const Json respuesta =
        co_await ApiService::client().put(rutaFactura(idFactura, u"verificar-cancelacion"));
    co_return Factura::fromJson(comoObjeto(respuesta));
}

QCoro::Task<Factura> FacturacionService::confirmarNoTimbrada(QString idFactura)
{
    const Json respuesta =
        co_await ApiService::client().put(rutaFactura(idFactura, u"confirmar-no-timbrada"));
    co_return Factura::fromJson(comoObjeto(respuesta));
}

} // namespace tvx
