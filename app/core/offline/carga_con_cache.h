// The counter's one load routine: the server's list, kept in the catalog cache, or the cached
// copy when the server cannot be reached. A catalog can hold 100,000 products: parsing, decoding,
// the cache write and the search texts all run on a worker, so the interface keeps turning.
#pragma once

#include "core/network/api_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/network/network_exception.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/memoria_libre.h"
#include "core/utils/busqueda.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/json.h"
#include "core/utils/reportar_excepcion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace tvx {

template <typename T> struct CargaConCache
{
    QList<T> datos;
    bool desdeCache = false;
    // The search text of each item, lined up with datos; empty unless the load was given the
    // fields to search by.
    QList<QString> textosBusqueda;
};

// Reads a whole list; one unreadable item fails it.
template <typename T> using DecodificadorLista = std::function<QList<T>(const Json &)>;
// The fields an item is searched by (see calcularTextoBusqueda).
template <typename T> using CamposBusqueda = std::function<QStringList(const T &)>;

template <typename T> DecodificadorLista<T> decodificadorDe()
{
    return [](const Json &lista) { return leerLista<T>(lista); };
}

namespace detalle {

// Parses and decodes on the calling thread and, for a long list, in runs on the pool's threads
// (see leerListaEnRanuras): neither the whole answer's tree nor a second copy of the decoded list
// is ever held. Each search text is built beside its item, on the thread that read it.
template <typename T>
CargaConCache<T> leerCuerpo(const QByteArray &cuerpo, const DecodificadorLista<T> &decodificar,
                            const CamposBusqueda<T> &campos)
{
    CargaConCache<T> carga;
    QString *textos = nullptr;
    auto leer = [&](const Json &lista) { return decodificar(comoLista(lista)); };
    std::function<void(qsizetype)> empezar;
    std::function<void(const T &, qsizetype)> colocar;
    if (campos) {
        empezar = [&](qsizetype cantidad) {
            carga.textosBusqueda = QList<QString>();
            carga.textosBusqueda.reserve(cantidad);
            carga.textosBusqueda.resize(cantidad);
            textos = carga.textosBusqueda.data();
        };
        colocar = [&](const T &item, qsizetype i) {
            textos[i] = calcularTextoBusqueda(campos(item));
        };
    }
    carga.datos = leerListaEnRanuras<T>(cuerpo, leer, empezar, colocar);
    return carga;
}

// On a worker: the list read from `cuerpo`, or from the cached copy when there is no body (read
// on the cache's writer thread, after the writes queued before it). A body that decoded is then
// queued for the cache when `guardarEnCaja`: the list does not wait for the file.
template <typename T>
QCoro::Task<CargaConCache<T>>
leerEnSegundoPlano(std::optional<QByteArray> cuerpo, QString espacio, QString idEmpresa,
                   bool guardarEnCaja, DecodificadorLista<T> decodificar, CamposBusqueda<T> campos)
{
    if (!cuerpo) {
        auto lectura = CatalogoCacheService::leerAparteEnCola(espacio, idEmpresa);
        cuerpo = co_await std::move(lectura);
        if (!cuerpo)
            throw ErrorDecodificacion(espacio, QStringLiteral("no hay copia guardada"));
    }
    auto trabajo = [cuerpo = std::move(*cuerpo), espacio, idEmpresa, guardarEnCaja, decodificar,
                    campos]() mutable {
        // Given back whether the list decoded or not: the answer may be most of the heap.
        const LiberarAlSalir liberar(cuerpo);
        CargaConCache<T> carga = leerCuerpo<T>(cuerpo, decodificar, campos);
        if (guardarEnCaja)
            CatalogoCacheService::guardarAparteEnCola(espacio, idEmpresa, std::move(cuerpo));
        return carga;
    };
    auto tarea = enSegundoPlano(std::move(trabajo));
    CargaConCache<T> carga = co_await std::move(tarea);
    co_return carga;
}

// After a load failed with `falla`: on a connection problem the cached copy of `espacio` and
// `idEmpresa` when there is one, else `falla` again. A cached copy that cannot be read serves
// nothing: the cashier is told about the connection, which is what is wrong.
template <typename T>
QCoro::Task<CargaConCache<T>> copiaTrasFalla(std::exception_ptr falla, QString espacio,
                                             QString idEmpresa, DecodificadorLista<T> decodificar,
                                             CamposBusqueda<T> campos)
{
    if (!esProblemaDeConexion(falla) || !CatalogoCacheService::tieneDatos(espacio, idEmpresa))
        std::rethrow_exception(falla);
    std::optional<CargaConCache<T>> guardados;
    try {
        auto lectura =
            leerEnSegundoPlano<T>(std::nullopt, espacio, idEmpresa, false, decodificar, campos);
        guardados = co_await std::move(lectura);
    } catch (...) {
        reportarExcepcionActual();
    }
    if (!guardados)
        std::rethrow_exception(falla);
    guardados->desdeCache = true;
    co_return std::move(*guardados);
}

} // namespace detalle

// A list's bytes parsed and decoded on the calling thread (and the pool's, when it is long);
// throws as the load does when it cannot be read.
template <typename T>
QList<T> leerListaDeCuerpo(const QByteArray &cuerpo, const DecodificadorLista<T> &decodificar)
{
    return detalle::leerCuerpo<T>(cuerpo, decodificar, {}).datos;
}

// GET `ruta`; the answer must be a list whose every item decodes. Only then are its bytes kept
// in the cache: an answer that cannot be read must not replace a good offline copy. On a
// connection problem the cached copy of `espacio` and `idEmpresa` is served instead, when there
// is one; every other failure passes on unchanged. With `campos`, the search texts come too.
template <typename T>
QCoro::Task<CargaConCache<T>> cargarConCache(QString ruta, QString espacio, QString idEmpresa,
                                             DecodificadorLista<T> decodificar,
                                             CamposBusqueda<T> campos = {})
{
    std::exception_ptr falla;
    try {
        QByteArray cuerpo = co_await ApiService::client().getCuerpo(ruta);
        const bool guardar = CatalogoCacheService::abierta();
        // Tasks in named locals: GCC 12 mishandles temporaries inside a co_await expression.
        auto lectura = detalle::leerEnSegundoPlano<T>(std::move(cuerpo), espacio, idEmpresa,
                                                      guardar, decodificar, campos);
        CargaConCache<T> carga = co_await std::move(lectura);
        co_return carga;
    } catch (...) {
        falla = std::current_exception();
    }
    auto respaldo = detalle::copiaTrasFalla<T>(falla, espacio, idEmpresa, decodificar, campos);
    CargaConCache<T> carga = co_await std::move(respaldo);
    co_return carga;
}

} // namespace tvx
