/*
 * Sends the customer requests: list, create, update, delete and the two import steps. Addresses
 * come from rutaCliente and the JSON of both writes from cuerpoCliente, so create and update
 * differ only in the optional keys they pass. The import steps upload the file as multipart parts
 * instead.
 */
#include "core/services/cliente_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

#include "core/network/api_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// The id is a company's or a customer's, depending on the request: GET "/clientes/abc" lists the
// customers of company abc, while PUT or DELETE on the same form addresses customer abc.
QString rutaCliente(const QString &id)
{
    return u"/clientes/"_s + segmento(id);
}

Json cuerpoCliente(const DatosCliente &d, const std::optional<QString> &idEmpresa,
                   std::optional<bool> informarDatos)
{
    Json cuerpo = Json::object();
    if (idEmpresa)
        cuerpo["id_empresa"] = jsonDe(*idEmpresa);
    d.agregarA(cuerpo);
    // Set whether or not there is a level, unlike the two conditional keys, so an update can also
    // take a customer's level away.
    cuerpo["id_nivel_precio"] = jsonDe(d.idNivelPrecio);
    if (informarDatos)
        cuerpo["informar_datos"] = *informarDatos;
    return cuerpo;
}

} // namespace

QCoro::Task<QList<Cliente>> ClienteService::obtenerClientes(QString idEmpresa)
{
    auto tarea = obtenerListaEnSegundoPlano<Cliente>(rutaCliente(idEmpresa));
    QList<Cliente> lista = co_await std::move(tarea);
    co_return lista;
}

QCoro::Task<void> ClienteService::crearCliente(QString idEmpresa, DatosCliente datos,
                                               bool informarDatos)
{
    // The plain bool becomes an optional that holds a value, so false is sent as false and not
    // left out.
    co_await ApiService::client().post(u"/clientes"_s,
                                       cuerpoCliente(datos, idEmpresa, informarDatos));
}

QCoro::Task<void> ClienteService::actualizarCliente(QString idCliente, DatosCliente datos,
                                                    std::optional<bool> informarDatos)
{
    co_await ApiService::client().put(rutaCliente(idCliente),
                                      cuerpoCliente(datos, std::nullopt, informarDatos));
}

QCoro::Task<void> ClienteService::eliminarCliente(QString idCliente)
{
    co_await ApiService::client().del(rutaCliente(idCliente));
}

QCoro::Task<PrevisualizacionImportacion>
ClienteService::previsualizarImportacionClientes(QString idEmpresa, QByteArray bytes,
                                                 QString nombreArchivo)
{
    const Json respuesta = co_await ApiService::client().postMultipart(
        rutaCliente(idEmpresa) + u"/importar/previsualizar"_s,
        partesImportacion(bytes, nombreArchivo));
    co_return PrevisualizacionImportacion::fromJson(comoObjeto(respuesta));
}

QCoro::Task<ResumenImportacionClientes>
ClienteService::importarClientes(QString idEmpresa, QByteArray bytes, QString nombreArchivo,
                                 MapeoColumnas mapeo, std::shared_ptr<Cancelacion> cancelacion)
{
    // The whole file is uploaded again, now with the column mapping, so the caller must keep the
    // bytes after the preview.
    const Json respuesta = co_await ApiService::client().postMultipart(
        rutaCliente(idEmpresa) + u"/importar"_s, partesImportacion(bytes, nombreArchivo, mapeo),
        opcionesImportacion(std::move(cancelacion)));
    co_return ResumenImportacionClientes::fromJson(comoObjeto(respuesta));
}

} // namespace tvx
