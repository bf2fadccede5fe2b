/*
 * Turns supplier operations into calls on the shared API client: the list comes through the
 * background list reader, while the writes wait for their request and hand nothing back.
 */
#include "core/services/proveedor_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

#include "core/network/api_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Callers pass a company id to list its suppliers and a supplier id to change or delete one; the
// path looks the same for both.
QString rutaProveedor(const QString &id)
{
    return u"/proveedores/"_s + segmento(id);
}

// Only a create passes the company. An update passes nullopt, so its body has no id_empresa key at
// all.
Json cuerpoProveedor(const DatosProveedor &d, const std::optional<QString> &idEmpresa)
{
    Json cuerpo = Json::object();
    if (idEmpresa)
        cuerpo["id_empresa"] = jsonDe(*idEmpresa);
    d.agregarA(cuerpo);
    return cuerpo;
}

} // namespace

QCoro::Task<QList<Proveedor>> ProveedorService::obtenerProveedores(QString idEmpresa)
{
    auto tarea = obtenerListaEnSegundoPlano<Proveedor>(rutaProveedor(idEmpresa));
    QList<Proveedor> lista = co_await std::move(tarea);
    co_return lista;
}

QCoro::Task<void> ProveedorService::crearProveedor(QString idEmpresa, DatosProveedor datos)
{
    co_await ApiService::client().post(u"/proveedores"_s, cuerpoProveedor(datos, idEmpresa));
}

QCoro::Task<void> ProveedorService::actualizarProveedor(QString idProveedor, DatosProveedor datos)
{
    co_await ApiService::client().put(rutaProveedor(idProveedor),
                                      cuerpoProveedor(datos, std::nullopt));
}

QCoro::Task<void> ProveedorService::eliminarProveedor(QString idProveedor)
{
    co_await ApiService::client().del(rutaProveedor(idProveedor));
}

} // namespace tvx
