/*
 * Turns the delivery calls of the server into typed coroutines and holds the rules on which action
 * each state allows. Reads build their path from the company's id, and writes on an existing
 * delivery from its own id. The answer to a write passes through leerEntregaEscrita(), so that
 * trouble reading it is reported as a decoding error and not as a write that failed. The three
 * state changes share ponerEstado(). Failures are thrown to whoever awaits the task.
 */
#include "pages/entregas/entregas_service.h"

#include "core/models/lectura_modelos.h"
#include "core/network/api_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// A write's answer: the server has applied the write, so any reading problem is a decoding one.
Entrega leerEntregaEscrita(const Json &respuesta)
{
    try {
        return Entrega::fromJson(comoObjeto(respuesta));
    } catch (const ErrorDecodificacion &) {
        // Passed on untouched, since it already says what could not be read; the handler below
        // would replace that with the general "respuesta".
        throw;
    } catch (const std::exception &e) {
        throw ErrorDecodificacion(u"respuesta"_s, QString::fromUtf8(e.what()));
    }
}

// The texts are taken by value because the coroutine outlives the call: the frame keeps its own
// copies during the request. `accion` goes into the path as it is, so callers pass fixed words,
// while the id goes through segmento().
QCoro::Task<Entrega> ponerEstado(QString idEntrega, QString accion)
{
    // The two bytes "{}", never an empty body.
    const Json respuesta = co_await ApiService::client().put(
        u"/entregas/"_s + segmento(idEntrega) + u'/' + accion, Json::object());
    co_return leerEntregaEscrita(respuesta);
}

} // namespace

Entrega Entrega::fromJson(const Json &json)
{
    Entrega e;
    // The two ids are read with neither a default nor an optional, unlike the other fields, which
    // have a value for when the server leaves them out.
    e.idEntrega = leerTexto(json, "id_entrega");
    e.idVenta = leerTexto(json, "id_venta");
    e.idCliente = leerTextoOpcional(json, "id_cliente");
    e.nombreCliente = leerTextoOpcional(json, "nombre_cliente");
    e.idRepartidor = leerTextoOpcional(json, "id_repartidor");
    e.nombreRepartidor = leerTextoOpcional(json, "nombre_repartidor");
    e.folio = leerTextoOpcional(json, "folio");
    // Without a state the delivery counts as still to prepare, so it lands in the first column and
    // puedeIniciar() holds.
    e.estado = leerTextoO(json, "estado", estado_entrega::porSurtir);
    e.direccionEntrega = leerTextoOpcional(json, "direccion_entrega");
    e.telefonoContacto = leerTextoOpcional(json, "telefono_contacto");
    e.costoEnvio = leerDecimalO(json, "costo_envio", 0);
    e.notas = leerTextoOpcional(json, "notas");
    e.totalVenta = leerDecimalO(json, "total_venta", 0);
    e.requiereCobro = leerBandera(json, "requiere_cobro");
    // Kept optional so that "no amount given" stays different from an amount of 0, which the plain
    // costs above do not distinguish.
    e.montoACobrar = leerDecimalOpcional(json, "monto_a_cobrar");
    e.metodoCobroEsperado = leerTextoOpcional(json, "metodo_cobro_esperado");
    e.cobrado = leerBandera(json, "cobrado");
    e.montoCobrado = leerDecimalOpcional(json, "monto_cobrado");
    e.metodoCobro = leerTextoOpcional(json, "metodo_cobro");
    e.fechaCobro = leerInstanteOpcional(json, "fecha_cobro");
    e.fechaAsignacion = leerInstanteOpcional(json, "fecha_asignacion");
    e.fechaEnCamino = leerInstanteOpcional(json, "fecha_en_camino");
    e.fechaEntregado = leerInstanteOpcional(json, "fecha_entregado");
    e.fechaCancelado = leerInstanteOpcional(json, "fecha_cancelado");
    return e;
}

bool Entrega::puedeAsignar() const
{
    // Written as what is excluded: a delivery already on its way can change driver, and a state
    // outside the four is also accepted. The other three checks name the state they need and
    // refuse unknown ones.
    return estado != estado_entrega::entregado && estado != estado_entrega::cancelada;
}

bool Entrega::puedeIniciar() const
{
    return estado == estado_entrega::porSurtir;
}

bool Entrega::puedeEntregar() const
{
    return estado == estado_entrega::enCamino;
}

bool Entrega::puedeConfirmarCobro() const
{
    // The three must hold together: the delivery is finished, money was due, and it is not yet
    // collected. Once a reload brings `cobrado` as true, the action is no longer offered by this
    // check.
    return estado == estado_entrega::entregado && requiereCobro && !cobrado;
}

RepartidorInfo RepartidorInfo::fromJson(const Json &json)
{
    RepartidorInfo r;
    r.idUsuario = leerTexto(json, "id_usuario");
    r.nombre = leerTextoO(json, "nombre", QString());
    r.rol = leerTextoOpcional(json, "rol");
    r.esRepartidor = leerBandera(json, "es_repartidor");
    r.entregasActivas = leerEntero(json, "entregas_activas");
    return r;
}

ResumenEntregas ResumenEntregas::fromJson(const Json &json)
{
    ResumenEntregas r;
    r.porSurtir = leerEntero(json, "por_surtir");
    r.enCamino = leerEntero(json, "en_camino");
    r.entregadasHoy = leerEntero(json, "entregadas_hoy");
    return r;
}

CobroPendienteRepartidor CobroPendienteRepartidor::fromJson(const Json &json)
{
    CobroPendienteRepartidor c;
    // Optional because an outside person has no user id; `es_externo` is read as its own flag and
    // not worked out from the missing id.
    c.idRepartidor = leerTextoOpcional(json, "id_repartidor");
    c.nombre = leerTextoO(json, "nombre", QString());
    c.esExterno = leerBandera(json, "es_externo");
    c.cantidadEntregas = leerEntero(json, "cantidad_entregas");
    c.montoTotal = leerDecimal(json, "monto_total");
    return c;
}

Json NuevaEntrega::toJson() const
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["id_venta"] = jsonDe(idVenta);
    // An empty optional leaves its key out of the body instead of sending null. The fee and the
    // collection flag are sent in every case, so a free delivery with nothing due still carries
    // `costo_envio` 0 and `requiere_cobro` false.
    if (direccionEntrega)
        cuerpo["direccion_entrega"] = jsonDe(*direccionEntrega);
    if (telefonoContacto)
        cuerpo["telefono_contacto"] = jsonDe(*telefonoContacto);
    cuerpo["costo_envio"] = costoEnvio;
    if (notas)
        cuerpo["notas"] = jsonDe(*notas);
    cuerpo["requiere_cobro"] = requiereCobro;
    if (montoACobrar)
        cuerpo["monto_a_cobrar"] = *montoACobrar;
    if (metodoCobroEsperado)
        cuerpo["metodo_cobro_esperado"] = jsonDe(*metodoCobroEsperado);
    return cuerpo;
}

const QList<MetodoCobro> &metodosCobro()
{
    // Built once on the first call and kept until the program ends, so the reference returned
    // stays valid for callers that hold it.
    static const QList<MetodoCobro> metodos{
        {u"efectivo"_s, u"Efectivo"_s},
        {u"tarjeta"_s, u"Tarjeta"_s},
        {u"transferencia"_s, u"Transferencia"_s},
    };
    return metodos;
}

QCoro::Task<QList<Entrega>> EntregasService::listar(QString idEmpresa)
{
    // A store's whole history: read on the pool, so the board opens without a freeze.
    auto lectura = obtenerListaEnSegundoPlano<Entrega>(u"/entregas/"_s + segmento(idEmpresa));
    QList<Entrega> entregas = co_await std::move(lectura);
    co_return entregas;
}

QCoro::Task<QList<RepartidorInfo>> EntregasService::listarRepartidores(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/entregas/repartidores/"_s + segmento(idEmpresa));
    co_return leerLista<RepartidorInfo>(respuesta);
}

QCoro::Task<ResumenEntregas> EntregasService::obtenerResumen(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/entregas/resumen/"_s + segmento(idEmpresa));
    co_return ResumenEntregas::fromJson(comoObjeto(respuesta));
}

QCoro::Task<QList<CobroPendienteRepartidor>>
EntregasService::obtenerCobrosPendientes(QString idEmpresa)
{
    // Here the company's id sits in the middle of the path, while the drivers and the summary have
    // it at the end.
    const Json respuesta = co_await ApiService::client().get(u"/entregas/"_s + segmento(idEmpresa)
                                                             + u"/cobros-pendientes"_s);
    co_return leerLista<CobroPendienteRepartidor>(respuesta);
}

QCoro::Task<Entrega> EntregasService::crear(NuevaEntrega nueva)
{
    // The body is built before the request is awaited, from the coroutine's own copy of `nueva`,
    // so the caller may discard or change its own meanwhile.
    const Json respuesta = co_await ApiService::client().post(u"/entregas"_s, nueva.toJson());
    co_return leerEntregaEscrita(respuesta);
}

QCoro::Task<Entrega> EntregasService::asignarRepartidor(QString idEntrega,
                                                        std::optional<QString> idRepartidor,
                                                        std::optional<QString> nombreExterno)
{
    Json cuerpo = Json::object();
    // Each value is sent only if present. Nothing here forces exactly one: with both, both keys go
    // out, and with neither the body is "{}", so the choice belongs to the caller.
    if (idRepartidor)
        cuerpo["id_repartidor"] = jsonDe(*idRepartidor);
    if (nombreExterno)
        cuerpo["nombre_repartidor_externo"] = jsonDe(*nombreExterno);
    const Json respuesta = co_await ApiService::client().put(
        u"/entregas/"_s + segmento(idEntrega) + u"/asignar"_s, std::move(cuerpo));
    co_return leerEntregaEscrita(respuesta);
}

QCoro::Task<Entrega> EntregasService::marcarEnCamino(QString idEntrega)
{
    // Not a coroutine itself: it hands over the task of ponerEstado(), which owns the moved id, so
    // nothing here has to stay alive during the request.
    return ponerEstado(std::move(idEntrega), u"en-camino"_s);
}

QCoro::Task<Entrega> EntregasService::marcarEntregado(QString idEntrega)
{
    return ponerEstado(std::move(idEntrega), u"entregado"_s);
}

QCoro::Task<Entrega> EntregasService::cancelar(QString idEntrega)
{
    // The path takes the verb "cancelar"; the resulting state is the one read from the answer.
    return ponerEstado(std::move(idEntrega), u"cancelar"_s);
}

QCoro::Task<Entrega> EntregasService::confirmarCobro(QString idEntrega, QString metodo,
                                                     double monto)
{
    Json cuerpo = Json::object();
    // Sent as the double received, without rounding; huellaCobro() is what rounds to cents when
    // the page later compares the collection.
    cuerpo["monto_cobrado"] = monto;
    cuerpo["metodo_cobro"] = jsonDe(metodo);
    const Json respuesta = co_await ApiService::client().put(
        u"/entregas/"_s + segmento(idEntrega) + u"/confirmar-cobro"_s, std::move(cuerpo));
    co_return leerEntregaEscrita(respuesta);
}

} // namespace tvx
