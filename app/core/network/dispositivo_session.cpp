/*
 * Keeps the pairing in two places, with the secret awaited from the protected store between the
 * two preference writes. Saving and forgetting emit the shared notice last, so a listener that
 * calls cargar finds the finished state. If the store throws, the exception leaves the coroutine
 * and no notice is sent.
 */
#include "core/network/dispositivo_session.h"

#include "core/plataforma/almacen_secretos.h"
#include "core/plataforma/preferencias.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QString kClaveIdDispositivo = u"dispositivo_id"_s;
const QString kClaveNombreDispositivo = u"dispositivo_nombre"_s;
const QString kSecreto = u"dispositivo_secreto"_s; // protected store

} // namespace

AvisoEmparejamiento &AvisoEmparejamiento::instancia()
{
    static AvisoEmparejamiento aviso;
    return aviso;
}

QCoro::Task<> DispositivoSession::guardar(Datos datos)
{
    escribirPreferencia(kClaveIdDispositivo, datos.idDispositivo);
    co_await almacenSecretos().escribir(kSecreto, datos.secreto);
    escribirPreferencia(kClaveNombreDispositivo, datos.nombre);
    emit AvisoEmparejamiento::instancia().cambiado();
}

QCoro::Task<std::optional<DispositivoEmparejado>> DispositivoSession::cargar()
{
    const std::optional<QString> id = leerPreferencia(kClaveIdDispositivo);
    // A PC never paired has nothing in the protected store: a store that does not answer must
    // not keep it from the sign-in page.
    if (!id)
        co_return std::nullopt;
    const std::optional<QString> secreto = co_await almacenSecretos().leer(kSecreto);
    if (!secreto)
        co_return std::nullopt;
    // The name is optional: a pairing without one still loads, under a default name.
    co_return DispositivoEmparejado{*id, *secreto,
                                    leerPreferencia(kClaveNombreDispositivo).value_or(u"Este dispositivo"_s)};
}

QCoro::Task<> DispositivoSession::olvidar()
{
    // The id goes first because cargar stops when it is absent: even if the store then fails to
    // erase the secret, the pairing no longer loads.
    quitarPreferencia(kClaveIdDispositivo);
    co_await almacenSecretos().borrar(kSecreto);
    quitarPreferencia(kClaveNombreDispositivo);
    emit AvisoEmparejamiento::instancia().cambiado();
}

} // namespace tvx
