// List requests whose answer is parsed and decoded on the worker pool: a list of 20,000 rows never
// holds the UI thread, and a long one is read in runs of items, so neither its whole JSON tree nor,
// when it is only summed up, its whole decoded list is ever held.
#pragma once

#include "core/network/api_service.h"
#include "core/plataforma/memoria_libre.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/items_arreglo_json.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tvx {

// How many items one run of a long list holds (see leerListaEnCorridas).
inline constexpr qsizetype kItemsPorCorrida = 256;

// Reads the long JSON list in `cuerpo` run by run, several runs at once (see repartir), so
// its whole tree never exists: `empezar(qsizetype cantidad)` is told the item count first, then
// `leer(const Json &corrida, qsizetype desde)` gets each run of kItemsPorCorrida items (a JSON
// array; `desde` is the position of its first item) and may write into slots of its own. False
// when `cuerpo` is short or not one array (nothing was read), or when a run could not be parsed
// or `leer` threw: the caller then reads the answer whole, which reports the failure as a whole
// read always has.
template <typename Empezar, typename Leer>
bool leerListaEnCorridas(const QByteArray &cuerpo, const Empezar &empezar, const Leer &leer)
{
    // Below this splitting costs more than it saves.
    constexpr qsizetype minimoEnCorridas = 64 * 1024;
    if (cuerpo.size() < minimoEnCorridas)
        return false;
    const std::optional<QList<RangoItemJson>> items = itemsDeArregloJson(cuerpo);
    if (!items || items->isEmpty())
        return false;
    empezar(items->size());
    const qsizetype corridas = (items->size() + kItemsPorCorrida - 1) / kItemsPorCorrida;
    std::atomic_bool fallo = false;
    repartir(corridas, [&](qsizetype corrida) {
        if (fallo.load(std::memory_order_relaxed))
            return;
        const qsizetype desde = corrida * kItemsPorCorrida;
        try {
            const qsizetype hasta = std::min(items->size(), desde + kItemsPorCorrida);
            Json lista = Json::array();
            for (qsizetype i = desde; i < hasta; ++i) {
                const char *inicio = cuerpo.constData() + items->at(i).inicio;
                const char *fin = cuerpo.constData() + items->at(i).fin;
                Json item = Json::parse(inicio, fin, nullptr, false);
                if (item.is_discarded()) {
                    fallo = true;
                    return;
                }
                lista.push_back(std::move(item));
            }
            leer(std::as_const(lista), desde);
        } catch (...) {
            fallo = true;
        }
    });
    return !fallo;
}

// Folds the JSON list in `cuerpo` into one value: `resumir(const Json &)` reads and sums up a run
// of items (a JSON array, in the list's order), `unir(R &, R &&)` adds the next run's sum. A long
// list is read in runs (see leerListaEnCorridas); any other is read whole.
template <typename R, typename Resumir, typename Unir>
R resumirListaDeCuerpo(const QByteArray &cuerpo, const Resumir &resumir, const Unir &unir)
{
    QList<std::optional<R>> resumenes;
    std::optional<R> *ranuras = nullptr;
    const bool leida = leerListaEnCorridas(
        cuerpo,
        [&](qsizetype cantidad) {
            resumenes.resize((cantidad + kItemsPorCorrida - 1) / kItemsPorCorrida);
            ranuras = resumenes.data();
        },
        [&](const Json &lista, qsizetype desde) {
            ranuras[desde / kItemsPorCorrida].emplace(resumir(lista));
        });
    if (leida) {
        R total = std::move(*resumenes.first());
        for (qsizetype i = 1; i < resumenes.size(); ++i) {
            unir(total, std::move(*resumenes[i]));
            resumenes[i].reset();
        }
        return total;
    }
    resumenes.clear();
    return resumir(decodificarCuerpo(cuerpo));
}

// The list in `cuerpo` read by `decodificar(const Json &lista)`, which gives a QList<T> of one
// item per item of `lista`. A long list is read in runs (see leerListaEnCorridas), each moved
// straight into its place, so the decoded list is never held twice. A caller that keeps
// something beside each item passes `alEmpezar(qsizetype cantidad)`, told the count before any
// item is read, and `alColocar(const T &item, qsizetype i)`, run for each item on the thread
// that read it.
template <typename T, typename Decodificar>
QList<T> leerListaEnRanuras(const QByteArray &cuerpo, const Decodificar &decodificar,
                            const std::function<void(qsizetype)> &alEmpezar = {},
                            const std::function<void(const T &, qsizetype)> &alColocar = {})
{
    QList<T> lista;
    T *ranuras = nullptr;
    const bool leida = leerListaEnCorridas(
        cuerpo,
        [&](qsizetype cantidad) {
            // Exactly the items' room: a list grown by appending may take twice that.
            lista.reserve(cantidad);
            lista.resize(cantidad);
            ranuras = lista.data();
            if (alEmpezar)
                alEmpezar(cantidad);
        },
        [&](const Json &corrida, qsizetype desde) {
            QList<T> leidos = decodificar(corrida);
            if (leidos.size() != qsizetype(corrida.size()))
                throw ErrorDecodificacion(QStringLiteral("lista"),
                                          QStringLiteral("faltan elementos"));
            for (qsizetype i = 0; i < leidos.size(); ++i) {
                if (alColocar)
                    alColocar(leidos.at(i), desde + i);
                ranuras[desde + i] = std::move(leidos[i]);
            }
        });
    if (leida)
        return lista;
    lista = QList<T>();
    QList<T> leidos = decodificar(decodificarCuerpo(cuerpo));
    if (alEmpezar)
        alEmpezar(leidos.size());
    if (alColocar)
        for (qsizetype i = 0; i < leidos.size(); ++i)
            alColocar(leidos.at(i), i);
    return leidos;
}

// The list in `cuerpo` as `leerLista` reads it, a long one in runs as above.
template <typename T> QList<T> leerListaEnTrozos(const QByteArray &cuerpo)
{
    return leerListaEnRanuras<T>(cuerpo, [](const Json &lista) { return leerLista<T>(lista); });
}

// GET `ruta` and read its answer on a worker with `leer(const QByteArray &)`; the answer's bytes
// are given back as soon as they are read.
template <typename Leer>
QCoro::Task<std::invoke_result_t<Leer &, const QByteArray &>>
leerRespuestaEnSegundoPlano(QString ruta, OpcionesSolicitud opciones, Leer leer)
{
    QByteArray cuerpo = co_await ApiService::client().getCuerpo(ruta, std::move(opciones));
    auto trabajo = [cuerpo = std::move(cuerpo), leer = std::move(leer)]() mutable {
        const LiberarAlSalir liberar(cuerpo);
        return leer(std::as_const(cuerpo));
    };
    auto tarea = enSegundoPlano(std::move(trabajo));
    auto leido = co_await std::move(tarea);
    co_return leido;
}

// GET `ruta` and fold its list on a worker (see resumirListaDeCuerpo).
template <typename R, typename Resumir, typename Unir>
QCoro::Task<R> obtenerResumenEnSegundoPlano(QString ruta, Resumir resumir, Unir unir,
                                            OpcionesSolicitud opciones)
{
    auto leer = [resumir = std::move(resumir), unir = std::move(unir)](const QByteArray &cuerpo) {
        return resumirListaDeCuerpo<R>(cuerpo, resumir, unir);
    };
    auto tarea = leerRespuestaEnSegundoPlano(std::move(ruta), std::move(opciones), std::move(leer));
    R resumen = co_await std::move(tarea);
    co_return resumen;
}
template <typename R, typename Resumir, typename Unir>
QCoro::Task<R> obtenerResumenEnSegundoPlano(QString ruta, Resumir resumir, Unir unir)
{
    OpcionesSolicitud opciones;
    return obtenerResumenEnSegundoPlano<R>(std::move(ruta), std::move(resumir), std::move(unir),
                                           std::move(opciones));
}

// GET `ruta`; the answer must be a list whose every item decodes, as `leerLista` reads it.
template <typename T>
QCoro::Task<QList<T>> obtenerListaEnSegundoPlano(QString ruta, OpcionesSolicitud opciones)
{
    auto leer = [](const QByteArray &cuerpo) { return leerListaEnTrozos<T>(cuerpo); };
    auto tarea = leerRespuestaEnSegundoPlano(std::move(ruta), std::move(opciones), leer);
    QList<T> lista = co_await std::move(tarea);
    co_return lista;
}
template <typename T> QCoro::Task<QList<T>> obtenerListaEnSegundoPlano(QString ruta)
{
    OpcionesSolicitud opciones;
    auto tarea = obtenerListaEnSegundoPlano<T>(std::move(ruta), std::move(opciones));
    QList<T> lista = co_await std::move(tarea);
    co_return lista;
}

} // namespace tvx
