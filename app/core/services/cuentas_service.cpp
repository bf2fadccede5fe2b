/*
 * Implements both account ledgers once, as a template whose traits supply the resource, the record
 * types, the party's key and the payment action. Methods build their address with ruta, send
 * through the shared client and decode into the ledger's own types. The bodies live here and not
 * in the header, so the instantiations at the end are what other sources link against.
 */
#include "core/services/cuentas_service.h"

#include "core/network/api_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// The caller brings the leading slash: for RasgosCxC, "/resumen/abc" gives "/cxc/resumen/abc", and
// no argument gives "/cxc", the address crearCuenta posts to.
template <class Rasgos> QString ruta(const QString &resto = {})
{
    return QString::fromLatin1(Rasgos::recurso) + resto;
}

} // namespace

template <class Rasgos>
QCoro::Task<QList<typename Rasgos::Cuenta>>
ServicioCuentas<Rasgos>::listarCuentas(QString idEmpresa, bool soloPendientes)
{
    OpcionesSolicitud opciones;
    // Sent in both cases, as the text "true" or "false", so the request does not depend on a
    // server default.
    opciones.consulta.append(
        {u"solo_pendientes"_s, soloPendientes ? u"true"_s : u"false"_s});
    // Thousands of accounts: read on a worker, never on the UI thread.
    auto tarea = obtenerListaEnSegundoPlano<Cuenta>(ruta<Rasgos>(u'/' + segmento(idEmpresa)),
                                                    std::move(opciones));
    QList<Cuenta> cuentas = co_await std::move(tarea);
    co_return cuentas;
}

// The return type comes before the class scope is entered, so it must be spelled through Rasgos;
// inside the body the class's alias Resumen is enough.
template <class Rasgos>
QCoro::Task<typename Rasgos::Resumen> ServicioCuentas<Rasgos>::obtenerResumen(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(ruta<Rasgos>(u"/resumen/"_s + segmento(idEmpresa)));
    co_return Resumen::fromJson(comoObjeto(respuesta));
}

template <class Rasgos>
QCoro::Task<typename Rasgos::Cuenta>
ServicioCuentas<Rasgos>::crearCuenta(QString idEmpresa, QString idParte, QString concepto,
                                     double monto, qint64 diasCredito, std::optional<QString> notas)
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    // The key changes with the ledger, "id_cliente" for receivables and "id_proveedor" for
    // payables; the rest of the body is the same.
    cuerpo[Rasgos::claveParte] = jsonDe(idParte);
    cuerpo["concepto"] = jsonDe(concepto);
    cuerpo["monto_original"] = monto;
    cuerpo["dias_credito"] = diasCredito;
    if (notas)
        cuerpo["notas"] = jsonDe(*notas);
    const Json respuesta = co_await ApiService::client().post(ruta<Rasgos>(), std::move(cuerpo));
    co_return Cuenta::fromJson(comoObjeto(respuesta));
}

template <class Rasgos>
QCoro::Task<typename Rasgos::Cuenta>
ServicioCuentas<Rasgos>::registrarPagoCuenta(QString idCuenta, QString idUsuario,
                                             QString metodoPago, std::optional<QString> referencia,
                                             double monto)
{
    Json cuerpo = Json::object();
    cuerpo["id_usuario"] = jsonDe(idUsuario);
    cuerpo["monto"] = monto;
    cuerpo["metodo_pago"] = jsonDe(metodoPago);
    if (referencia)
        cuerpo["referencia"] = jsonDe(*referencia);
    // For account abc this posts to "/cxc/abc/abonar" or "/cxp/abc/pagar". The account is named
    // only in the address, not in the body.
    const Json respuesta = co_await ApiService::client().post(
        ruta<Rasgos>(u'/' + segmento(idCuenta) + u'/' + QString::fromLatin1(Rasgos::accionPago)),
        std::move(cuerpo));
    co_return Cuenta::fromJson(comoObjeto(respuesta));
}

template <class Rasgos>
QCoro::Task<PrevisualizacionImportacion>
ServicioCuentas<Rasgos>::previsualizarImportacionSaldos(QString idEmpresa, QByteArray bytes,
                                                        QString nombreArchivo)
{
    const Json respuesta = co_await ApiService::client().postMultipart(
        ruta<Rasgos>(u'/' + segmento(idEmpresa) + u"/importar-saldos/previsualizar"_s),
        partesImportacion(bytes, nombreArchivo));
    co_return PrevisualizacionImportacion::fromJson(comoObjeto(respuesta));
}

template <class Rasgos>
QCoro::Task<ResumenImportacionSaldos>
ServicioCuentas<Rasgos>::importarSaldosIniciales(QString idEmpresa, QByteArray bytes,
                                                 QString nombreArchivo, MapeoColumnas mapeo,
                                                 std::shared_ptr<Cancelacion> cancelacion)
{
    // Unlike the preview, this upload carries the column mapping and the cancellation handle,
    // which is moved into the request's options.
    const Json respuesta = co_await ApiService::client().postMultipart(
        ruta<Rasgos>(u'/' + segmento(idEmpresa) + u"/importar-saldos"_s),
        partesImportacion(bytes, nombreArchivo, mapeo),
        opcionesImportacion(std::move(cancelacion)));
    co_return ResumenImportacionSaldos::fromJson(comoObjeto(respuesta));
}

// These must follow the member definitions, since an explicit instantiation covers only members
// already defined. The header's extern declarations keep other sources from instantiating them;
// another ledger would need its own pair of lines, or its calls would not link.
template class ServicioCuentas<RasgosCxC>;
template class ServicioCuentas<RasgosCxP>;

} // namespace tvx
