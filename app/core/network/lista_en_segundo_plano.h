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
#include <QtConcurrent/QtConcurrentMap>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

namespace tvx {

// Folds the JSON list in `cuerpo` into one value: `resumir(const Json &)` reads and sums up a run
// of items (a JSON array, in the list's order), `unir(R &, R &&)` adds the next run's sum. A long
// list is parsed in runs, several at once on the pool's threads, so its whole tree never exists.
// When any run cannot be read the answer is read whole instead, which reports the failure as a
// whole read always has.
template <typename R, typename Resumir, typename Unir>
R resumirListaDeCuerpo(const QByteArray &cuerpo, const Resumir &resumir, const Unir &unir)
{
    // Below this splitting costs more than it saves.
    constexpr qsizetype minimoEnTrozos = 64 * 1024;
    constexpr qsizetype itemsPorTrozo = 256;
    std::optional<QList<RangoItemJson>> items;
    if (cuerpo.size() >= minimoEnTrozos)
        items = itemsDeArregloJson(cuerpo);
    if (items && !items->isEmpty()) {
        struct Trozo
        {
            qsizetype desde = 0;
            qsizetype hasta = 0;
            std::optional<R> resumen;
        };
        QList<Trozo> trozos;
        for (qsizetype desde = 0; desde < items->size(); desde += itemsPorTrozo)
            trozos.append(Trozo{desde, std::min(items->size(), desde + itemsPorTrozo), {}});
        QtConcurrent::blockingMap(trozos, [&](Trozo &trozo) {
            try {
                Json lista = Json::array();
                for (qsizetype i = trozo.desde; i < trozo.hasta; ++i) {
                    const char *inicio = cuerpo.constData() + items->at(i).inicio;
                    const char *fin = cuerpo.constData() + items->at(i).fin;
                    Json item = Json::parse(inicio, fin, nullptr, false);
                    if (item.is_discarded())
                        return;
                    lista.push_back(std::move(item));
                }
                trozo.resumen.emplace(resumir(lista));
            } catch (...) {
                // Left without a sum: the answer is read whole below.
            }
        });
        if (std::all_of(trozos.cbegin(), trozos.cend(),
                        [](const Trozo &t) { return t.resumen.has_value(); })) {
            R total = std::move(*trozos.first().resumen);
            for (qsizetype i = 1; i < trozos.size(); ++i) {
                unir(total, std::move(*trozos[i].resumen));
                trozos[i].resumen.reset();
            }
            return total;
        }
    }
    return resumir(decodificarCuerpo(cuerpo));
}

// The list in `cuerpo` as `leerLista` reads it, parsed in runs as above.
template <typename T> QList<T> leerListaEnTrozos(const QByteArray &cuerpo)
{
    return resumirListaDeCuerpo<QList<T>>(
        cuerpo, [](const Json &lista) { return leerLista<T>(lista); },
        [](QList<T> &total, QList<T> &&siguiente) { total.append(std::move(siguiente)); });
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
QCoro::Task<R> obtenerResumenEnSegundoPlano(QString ruta, Resumir resumir, Unir unir)
{
    auto leer = [resumir = std::move(resumir), unir = std::move(unir)](const QByteArray &cuerpo) {
        return resumirListaDeCuerpo<R>(cuerpo, resumir, unir);
    };
    OpcionesSolicitud opciones;
    auto tarea = leerRespuestaEnSegundoPlano(std::move(ruta), std::move(opciones), std::move(leer));
    R resumen = co_await std::move(tarea);
    co_return resumen;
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
