#include "core/network/dispositivo_session.h"

#include "core/plataforma/almacen_secretos.h"
#include "core/plataforma/preferencias.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QString kId = u"dispositivo_id"_s;
const QString kNombre = u"dispositivo_nombre"_s;
const QString kSecreto = u"dispositivo_secreto"_s; // protected store

} // namespace

QCoro::Task<> DispositivoSession::guardar(Datos datos)
{
    escribirPreferencia(kId, datos.idDispositivo);
    co_await almacenSecretos().escribir(kSecreto, datos.secreto);
    escribirPreferencia(kNombre, datos.nombre);
}

QCoro::Task<std::optional<DispositivoEmparejado>> DispositivoSession::cargar()
{
    const std::optional<QString> id = leerPreferencia(kId);
    const std::optional<QString> secreto = co_await almacenSecretos().leer(kSecreto);
    if (!id || !secreto)
        co_return std::nullopt;
    co_return DispositivoEmparejado{*id, *secreto,
                                    leerPreferencia(kNombre).value_or(u"Este dispositivo"_s)};
}

QCoro::Task<> DispositivoSession::olvidar()
{
    quitarPreferencia(kId);
    co_await almacenSecretos().borrar(kSecreto);
    quitarPreferencia(kNombre);
}

} // namespace tvx
