// The counter's one load routine: the server's list, kept in the catalog cache, or the cached
// copy when the server cannot be reached.
#pragma once

#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tvx {

template <typename T> struct CargaConCache
{
    QList<T> datos;
    bool desdeCache = false;
};

// Reads a whole list; one unreadable item fails it.
template <typename T> using DecodificadorLista = std::function<QList<T>(const Json &)>;

template <typename T> DecodificadorLista<T> decodificadorDe()
{
    return [](const Json &lista) { return leerLista<T>(lista); };
}

// Lists this long are read on a worker so that the counter stays responsive while they load.
inline constexpr qsizetype umbralListaEnSegundoPlano = 200;

// `lista` must outlive the returned task (the caller keeps it in its own frame).
template <typename T>
QCoro::Task<QList<T>> decodificarLista(const Json &lista, DecodificadorLista<T> decodificar)
{
    if (!lista.is_array() || qsizetype(lista.size()) < umbralListaEnSegundoPlano)
        co_return decodificar(lista);
    struct Resultado
    {
        QList<T> datos;
        std::exception_ptr error;
    };
    const Json *fuente = &lista;
    // Its own statement: GCC 12 destroys the temporaries of a co_await expression twice.
    QFuture<Resultado> futuro = QtConcurrent::run([fuente, decodificar] {
        Resultado r;
        try {
            r.datos = decodificar(*fuente);
        } catch (...) {
            r.error = std::current_exception();
        }
        return r;
    });
    Resultado resultado = co_await futuro;
    if (resultado.error)
        std::rethrow_exception(resultado.error);
    co_return std::move(resultado.datos);
}

// GET `ruta`; the answer must be a list whose every item decodes. Only then is it kept in the
// cache: an answer that cannot be read must not replace a good offline copy. On a connection
// problem the cached copy of `espacio` and `idEmpresa` is served instead, when there is one;
// every other failure passes on unchanged.
template <typename T>
QCoro::Task<CargaConCache<T>> cargarConCache(QString ruta, QString espacio, QString idEmpresa,
                                             DecodificadorLista<T> decodificar)
{
    std::exception_ptr falla;
    try {
        const Json respuesta = co_await ApiService::client().get(ruta);
        comoLista(respuesta);
        QList<T> datos = co_await decodificarLista<T>(respuesta, decodificar);
        CatalogoCacheService::guardar(espacio, idEmpresa, respuesta);
        co_return CargaConCache<T>{std::move(datos), false};
    } catch (...) {
        falla = std::current_exception();
    }
    if (!esProblemaDeConexion(falla) || !CatalogoCacheService::tieneDatos(espacio, idEmpresa))
        std::rethrow_exception(falla);

    // A cached copy that cannot be read serves nothing: the cashier is told about the
    // connection, which is what is wrong.
    std::optional<QList<T>> guardados;
    try {
        const std::optional<Json> guardado = CatalogoCacheService::leer(espacio, idEmpresa);
        if (guardado && guardado->is_array())
            guardados = co_await decodificarLista<T>(*guardado, decodificar);
    } catch (...) {
        guardados.reset();
    }
    if (!guardados)
        std::rethrow_exception(falla);
    co_return CargaConCache<T>{std::move(*guardados), true};
}

} // namespace tvx
