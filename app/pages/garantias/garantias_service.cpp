/*
 * Translates between the server's JSON and the claim and core records, and sends the requests of
 * both services. A call builds its path, query and body, awaits ApiService::client() and passes
 * the answer to a fromJson or to leerLista. The services keep no state and do not check a claim's
 * state before asking for a change; the puede... methods of RMA tell callers what to offer.
 * Failures of the request or of the reading reach the caller through the awaited task.
 */
#include "pages/garantias/garantias_service.h"

#include "core/models/lectura_modelos.h"
#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Exact, case-sensitive match against a short list of codes; the state rules of RMA below are
// built on it.
bool esUno(const QString &estado, std::initializer_list<const char16_t *> codigos)
{
    for (const char16_t *codigo : codigos)
        if (estado == QStringView(codigo))
            return true;
    return false;
}

// Shared tail of the claim actions: it takes a request already made, waits for it and reads the
// claim from the answer. By the time the reading can fail the server has answered, so an error
// from fromJson does not mean that the action was refused.
QCoro::Task<RMA> leerRma(QCoro::Task<Json> pedido)
{
    const Json respuesta = co_await std::move(pedido);
    co_return RMA::fromJson(comoObjeto(respuesta));
}

// An id of 7 and "cancelar" give "/rma/7/cancelar". Only the id goes through segmento, because the
// actions are fixed literals in this code.
QString rutaRma(const QString &idRma, const QString &accion)
{
    return u"/rma/"_s + segmento(idRma) + u'/' + accion;
}

} // namespace

RMAHistorialItem RMAHistorialItem::fromJson(const Json &json)
{
    RMAHistorialItem h;
    h.idHistorial = leerTextoO(json, "id_historial", QString());
    h.estadoAnterior = leerTextoOpcional(json, "estado_anterior");
    h.estadoNuevo = leerTextoO(json, "estado_nuevo", QString());
    h.nombreUsuario = leerTextoOpcional(json, "nombre_usuario");
    h.notas = leerTextoOpcional(json, "notas");
    h.fecha = leerInstanteOpcional(json, "fecha");
    return h;
}

// The readers set how strict each key is. Most texts fall back to a default or to none, so a
// sparse claim still loads, while "cantidad" has no fallback here. A claim without "estado" counts
// as "recibido" and therefore offers the first steps.
RMA RMA::fromJson(const Json &json)
{
    RMA r;
    r.idRma = leerTextoO(json, "id_rma", QString());
    r.folio = leerTextoOpcional(json, "folio");
    r.idCliente = leerTextoOpcional(json, "id_cliente");
    r.nombreCliente = leerTextoOpcional(json, "nombre_cliente");
    r.idVenta = leerTextoOpcional(json, "id_venta");
    r.idProducto = leerTextoO(json, "id_producto", QString());
    r.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    r.idProveedor = leerTextoOpcional(json, "id_proveedor");
    r.nombreProveedor = leerTextoOpcional(json, "nombre_proveedor");
    r.cantidad = leerEntero(json, "cantidad");
    r.motivo = leerTextoO(json, "motivo", QString());
    r.estado = leerTextoO(json, "estado", u"recibido"_s);
    r.tipoResolucion = leerTextoOpcional(json, "tipo_resolucion");
    r.montoReembolso = leerDecimalTolerante(json, "monto_reembolso");
    r.dictamen = leerTextoOpcional(json, "dictamen");
    r.fechaRecepcion = leerInstanteOpcional(json, "fecha_recepcion");
    r.fechaRevision = leerInstanteOpcional(json, "fecha_revision");
    r.fechaResolucion = leerInstanteOpcional(json, "fecha_resolucion");
    r.notas = leerTextoOpcional(json, "notas");
    r.historial = leerListaOpcional<RMAHistorialItem>(json, "historial");
    return r;
}

// Defined by exclusion: a state this client does not know counts as open. "aprobada" and
// "rechazada" are open too, since a claim with a verdict still has to be resolved.
bool RMA::estaAbierto() const
{
    return !esUno(estado, {u"resuelta", u"cancelada"});
}

bool RMA::puedeRevisar() const
{
    return estado == u"recibido"_s;
}

// Overlaps with puedeRevisar: a claim in "recibido" may go to the supplier directly, without the
// technical review in between.
bool RMA::puedeEnviarProveedor() const
{
    return esUno(estado, {u"recibido", u"revision_tecnica"});
}

// A claim in "recibido" gets no verdict yet; it has to pass through the review or the supplier
// first.
bool RMA::puedeDictaminar() const
{
    return esUno(estado, {u"revision_tecnica", u"enviado_proveedor"});
}

// Both verdicts lead here, and a rejected claim is also closed by a resolution.
bool RMA::puedeResolver() const
{
    return esUno(estado, {u"aprobada", u"rechazada"});
}

// None of these readers is given a default, so an incomplete answer fails instead of showing a
// false zero.
ResumenRMA ResumenRMA::fromJson(const Json &json)
{
    ResumenRMA r;
    r.totalAbiertas = leerEntero(json, "total_abiertas");
    r.enRevision = leerEntero(json, "en_revision");
    r.esperandoProveedor = leerEntero(json, "esperando_proveedor");
    r.resueltasMes = leerEntero(json, "resueltas_mes");
    r.reembolsadoMes = leerDecimal(json, "reembolsado_mes");
    return r;
}

// The company, product, quantity and reason go out whatever they hold; nothing is validated here.
// The optional fields are tested for presence, not content, so one holding an empty string is
// still sent. Use nullopt to leave a key out.
Json DatosNuevoRma::toJson() const
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["id_producto"] = jsonDe(idProducto);
    if (idCliente)
        cuerpo["id_cliente"] = jsonDe(*idCliente);
    if (idVenta)
        cuerpo["id_venta"] = jsonDe(*idVenta);
    if (idProveedor)
        cuerpo["id_proveedor"] = jsonDe(*idProveedor);
    cuerpo["cantidad"] = cantidad;
    cuerpo["motivo"] = jsonDe(motivo);
    if (notas)
        cuerpo["notas"] = jsonDe(*notas);
    return cuerpo;
}

// The id is taken by value, as in the other requests: a coroutine's parameters live in its frame,
// whereas a reference could dangle once the caller moves on during the wait.
QCoro::Task<ResumenRMA> GarantiasService::obtenerResumen(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/rma/resumen/"_s + segmento(idEmpresa));
    co_return ResumenRMA::fromJson(comoObjeto(respuesta));
}

// The answer itself is the list, so it goes to leerLista whole, without comoObjeto. No state
// filter is sent.
QCoro::Task<QList<RMA>> GarantiasService::listar(QString idEmpresa)
{
    const Json respuesta = co_await ApiService::client().get(u"/rma/"_s + segmento(idEmpresa));
    co_return leerLista<RMA>(respuesta);
}

QCoro::Task<RMA> GarantiasService::crear(DatosNuevoRma datos)
{
    Json cuerpo = datos.toJson();
    co_return co_await leerRma(ApiService::client().post(u"/rma"_s, std::move(cuerpo)));
}

// The path alone says what to do, so the body is an empty object; enviarAProveedor and cancelar
// work the same way.
QCoro::Task<RMA> GarantiasService::pasarARevision(QString idRma)
{
    co_return co_await leerRma(
        ApiService::client().put(rutaRma(idRma, u"revision-tecnica"_s), Json::object()));
}

QCoro::Task<RMA> GarantiasService::enviarAProveedor(QString idRma)
{
    co_return co_await leerRma(
        ApiService::client().put(rutaRma(idRma, u"enviar-proveedor"_s), Json::object()));
}

// The verdict travels in two places: the decision as the text "true" or "false" in the query, and
// the explanation in the body. Approving with "Pieza defectuosa" sends aprobar=true and a body
// with just that text.
QCoro::Task<RMA> GarantiasService::emitirDictamen(QString idRma, bool aprobar, QString dictamen)
{
    OpcionesSolicitud opciones;
    opciones.consulta.append({u"aprobar"_s, aprobar ? u"true"_s : u"false"_s});
    Json cuerpo = Json::object();
    cuerpo["dictamen"] = jsonDe(dictamen);
    co_return co_await leerRma(ApiService::client().put(rutaRma(idRma, u"dictamen"_s),
                                                        std::move(cuerpo), std::move(opciones)));
}

// An amount or note that is absent leaves its key out rather than sending null. A replacement
// therefore posts "tipo_resolucion" and, if there are any, the notes. Unlike the other changes to
// an existing claim, this one is a POST.
QCoro::Task<RMA> GarantiasService::resolver(QString idRma, QString tipoResolucion,
                                            std::optional<double> montoReembolso,
                                            std::optional<QString> notas)
{
    Json cuerpo = Json::object();
    cuerpo["tipo_resolucion"] = jsonDe(tipoResolucion);
    if (montoReembolso)
        cuerpo["monto_reembolso"] = *montoReembolso;
    if (notas)
        cuerpo["notas"] = jsonDe(*notas);
    co_return co_await leerRma(
        ApiService::client().post(rutaRma(idRma, u"resolver"_s), std::move(cuerpo)));
}

QCoro::Task<RMA> GarantiasService::cancelar(QString idRma)
{
    co_return co_await leerRma(
        ApiService::client().put(rutaRma(idRma, u"cancelar"_s), Json::object()));
}

// The amount has no fallback, so a charge without one fails to load instead of appearing as 0. A
// missing state reads as "pendiente", which colorEstadoCasco paints amber.
Casco Casco::fromJson(const Json &json)
{
    Casco c;
    c.idCasco = leerTextoO(json, "id_casco", QString());
    c.idVenta = leerTextoO(json, "id_venta", QString());
    c.idProducto = leerTextoO(json, "id_producto", QString());
    c.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    c.idCliente = leerTextoOpcional(json, "id_cliente");
    c.nombreCliente = leerTextoOpcional(json, "nombre_cliente");
    c.monto = leerDecimal(json, "monto");
    c.estado = leerTextoO(json, "estado", u"pendiente"_s);
    c.fechaCobro = leerInstanteOpcional(json, "fecha_cobro");
    c.fechaResolucion = leerInstanteOpcional(json, "fecha_resolucion");
    c.notas = leerTextoOpcional(json, "notas");
    return c;
}

ResumenCascos ResumenCascos::fromJson(const Json &json)
{
    ResumenCascos r;
    r.totalPendientes = leerEntero(json, "total_pendientes");
    r.pasivoPendiente = leerDecimal(json, "pasivo_pendiente");
    r.devueltosMes = leerEntero(json, "devueltos_mes");
    r.perdidosMes = leerEntero(json, "perdidos_mes");
    return r;
}

// A missing "monto_casco" becomes 0, so a product with no amount and one set to 0 look the same
// afterwards. The price has no such default and must be present.
ProductoCascoConfig ProductoCascoConfig::fromJson(const Json &json)
{
    ProductoCascoConfig c;
    c.idProducto = leerTextoO(json, "id_producto", QString());
    c.nombre = leerTextoO(json, "nombre", QString());
    c.sku = leerTextoOpcional(json, "sku");
    c.marca = leerTextoOpcional(json, "marca");
    c.precioVenta = leerDecimal(json, "precio_venta");
    c.requiereCasco = leerBandera(json, "requiere_casco");
    c.montoCasco = leerDecimalO(json, "monto_casco", 0);
    return c;
}

QCoro::Task<ResumenCascos> CascosService::obtenerResumen(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/cascos/resumen/"_s + segmento(idEmpresa));
    co_return ResumenCascos::fromJson(comoObjeto(respuesta));
}

// The state is added to the query whatever its value; this method has no form that leaves the
// filter out.
QCoro::Task<QList<Casco>> CascosService::listar(QString idEmpresa, QString estado)
{
    OpcionesSolicitud opciones;
    opciones.consulta.append({u"estado"_s, estado});
    const Json respuesta = co_await ApiService::client().get(u"/cascos/"_s + segmento(idEmpresa),
                                                             std::move(opciones));
    co_return leerLista<Casco>(respuesta);
}

// The product comes before the sale in the parameters, and both are QString, so swapped arguments
// still compile. The amount is sent as given; callers check it beforehand.
QCoro::Task<Casco> CascosService::cobrar(QString idEmpresa, QString idProducto, QString idVenta,
                                         double monto)
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["id_venta"] = jsonDe(idVenta);
    cuerpo["id_producto"] = jsonDe(idProducto);
    cuerpo["monto"] = monto;
    const Json respuesta = co_await ApiService::client().post(u"/cascos"_s, std::move(cuerpo));
    co_return Casco::fromJson(comoObjeto(respuesta));
}

// Same shape as the claim actions, but read as a Casco, so leerRma does not serve here. The
// updated charge comes back in the answer.
QCoro::Task<Casco> CascosService::devolver(QString idCasco)
{
    const Json respuesta = co_await ApiService::client().put(
        u"/cascos/"_s + segmento(idCasco) + u"/devolver"_s, Json::object());
    co_return Casco::fromJson(comoObjeto(respuesta));
}

QCoro::Task<Casco> CascosService::marcarPerdido(QString idCasco)
{
    const Json respuesta = co_await ApiService::client().put(
        u"/cascos/"_s + segmento(idCasco) + u"/marcar-perdido"_s, Json::object());
    co_return Casco::fromJson(comoObjeto(respuesta));
}

// "solo_activos" is sent as false so that the list is not limited to active products.
QCoro::Task<QList<ProductoCascoConfig>> CascosService::obtenerConfig(QString idEmpresa)
{
    OpcionesSolicitud opciones;
    opciones.consulta.append({u"solo_activos"_s, u"false"_s});
    const Json respuesta = co_await ApiService::client().get(
        u"/cascos/config/"_s + segmento(idEmpresa), std::move(opciones));
    co_return leerLista<ProductoCascoConfig>(respuesta);
}

// This path takes a product id where obtenerConfig puts the company id after the same prefix. The
// switch and the amount always travel together, so a caller changing one must pass the current
// value of the other: turning the charge off with an amount of 150 sends false and 150.
QCoro::Task<ProductoCascoConfig> CascosService::actualizarConfig(QString idProducto,
                                                                 bool requiereCasco,
                                                                 double montoCasco)
{
    // The server checks that the product belongs to the caller's company.
    Json cuerpo = Json::object();
    cuerpo["requiere_casco"] = requiereCasco;
    cuerpo["monto_casco"] = montoCasco;
    const Json respuesta = co_await ApiService::client().put(
        u"/cascos/config/"_s + segmento(idProducto), std::move(cuerpo));
    co_return ProductoCascoConfig::fromJson(comoObjeto(respuesta));
}

} // namespace tvx
