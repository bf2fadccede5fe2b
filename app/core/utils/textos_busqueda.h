// The search texts of a long list built on the worker pool, several runs of items at once, so a
// page that loads 20,000 rows never builds them on the UI thread.
#pragma once

#include "core/utils/busqueda.h"
#include "core/utils/en_segundo_plano.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>

namespace tvx {

// On the calling thread, helped by idle pool threads (see repartir): the text of each item, lined
// up with the items.
template <typename T>
QList<QString> textosBusquedaEnParalelo(const QList<T> &items,
                                        const std::function<QStringList(const T &)> &campos)
{
    constexpr qsizetype porTrozo = 512;
    QList<QString> textos(items.size());
    repartir((items.size() + porTrozo - 1) / porTrozo, [&](qsizetype trozo) {
        const qsizetype desde = trozo * porTrozo;
        const qsizetype hasta = std::min(items.size(), desde + porTrozo);
        for (qsizetype i = desde; i < hasta; ++i)
            textos[i] = calcularTextoBusqueda(campos(items.at(i)));
    });
    return textos;
}

// Awaits the texts built off the UI thread. The items are shared, not copied.
template <typename T>
QCoro::Task<QList<QString>>
textosBusquedaEnSegundoPlano(QList<T> items, std::function<QStringList(const T &)> campos)
{
    auto trabajo = [items = std::move(items), campos = std::move(campos)] {
        return textosBusquedaEnParalelo<T>(items, campos);
    };
    auto tarea = enSegundoPlano(std::move(trabajo));
    QList<QString> textos = co_await std::move(tarea);
    co_return textos;
}

} // namespace tvx
