// A client-side list filtered as the user types and shown a page at a time. The search text of
// every item is built once, when the list is set, so that filtering a few thousand items on each
// keystroke only compares strings.
#pragma once

#include "core/utils/busqueda.h"
#include "core/utils/liberar_aparte.h"
#include "core/widgets/lote_visible.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

namespace tvx {

template <typename T> class ListaBuscable
{
public:
    // The fields an item is searched by (see calcularTextoBusqueda).
    using Campos = std::function<QStringList(const T &)>;
    // A stable key of an item, so that its search text survives a change that keeps the item
    // (e.g. a stock update); without one every text is built again each time.
    using Clave = std::function<QString(const T &)>;

    explicit ListaBuscable(Campos campos, Clave clave = {})
        : _campos(std::move(campos)), _clave(std::move(clave))
    {}
    ListaBuscable(const ListaBuscable &) = default;
    ListaBuscable &operator=(const ListaBuscable &) = default;
    ListaBuscable(ListaBuscable &&) noexcept = default;
    ListaBuscable &operator=(ListaBuscable &&) noexcept = default;
    // A large list is freed on a worker: a page left behind with a whole catalog otherwise
    // freed it on the interface thread, in the turn after the click.
    ~ListaBuscable()
    {
        if (_items.size() + _textos.size() >= kLiberarAparteDesde)
            liberarAparte(std::pair{std::move(_items), std::move(_textos)});
    }

    // Replaces the items and keeps the page. With `recalcularTextos` false, an item whose key
    // was already known keeps its search text (same items, other numbers).
    void establecer(QList<T> items, bool recalcularTextos = true)
    {
        _limite = -1;
        const QList<T> anteriores = std::exchange(_items, std::move(items));
        const QList<QString> textosAnteriores = std::exchange(_textos, {});
        const bool reusar =
            !recalcularTextos && _clave && textosAnteriores.size() == anteriores.size();
        // The previous items by key, only when one is not where it was: a stock update keeps
        // the order, and a hash of a whole catalog is costly to build.
        std::optional<QHash<QString, qsizetype>> porClave;
        _textos.reserve(_items.size());
        for (qsizetype i = 0; i < _items.size(); ++i) {
            const T &item = _items.at(i);
            std::optional<qsizetype> conocido;
            if (reusar) {
                const QString clave = _clave(item);
                if (i < anteriores.size() && _clave(anteriores.at(i)) == clave) {
                    conocido = i;
                } else {
                    if (!porClave) {
                        porClave.emplace();
                        porClave->reserve(anteriores.size());
                        for (qsizetype j = 0; j < anteriores.size(); ++j)
                            porClave->insert(_clave(anteriores.at(j)), j);
                    }
                    const auto encontrado = porClave->constFind(clave);
                    if (encontrado != porClave->cend())
                        conocido = *encontrado;
                }
            }
            _textos.append(conocido ? textosAnteriores.at(*conocido)
                                    : calcularTextoBusqueda(_campos(item)));
        }
        _ultimo.reset();
        ++_version;
    }

    // Replaces the items with their search texts already built (on a worker, for a large
    // catalog), lined up with them; texts that do not line up are built here instead.
    void establecer(QList<T> items, QList<QString> textos)
    {
        if (textos.size() != items.size()) {
            establecer(std::move(items), true);
            return;
        }
        _items = std::move(items);
        _textos = std::move(textos);
        _limite = -1;
        _ultimo.reset();
        ++_version;
    }

    // The first `cantidad` items of lists that someone else holds as well (a catalog kept from
    // the last load, arriving again unchanged): the lists are shared, not copied, and the rest
    // of them stays out of sight until a later call shows more.
    void establecerPrefijo(QList<T> items, QList<QString> textos, qsizetype cantidad)
    {
        cantidad = std::clamp<qsizetype>(cantidad, 0, items.size());
        if (textos.size() != items.size()) {
            establecer(items.first(cantidad), true);
            return;
        }
        _items = std::move(items);
        _textos = std::move(textos);
        _limite = cantidad < _items.size() ? cantidad : -1;
        _ultimo.reset();
        ++_version;
    }

    // More items at the end (a list that arrives in parts), their texts lined up with them or
    // built here; the page stays.
    void agregar(QList<T> items, QList<QString> textos = {})
    {
        if (textos.size() != items.size()) {
            textos.clear();
            textos.reserve(items.size());
            for (const T &item : std::as_const(items))
                textos.append(calcularTextoBusqueda(_campos(item)));
        }
        _propias();
        if (_items.isEmpty()) {
            _items = std::move(items);
            _textos = std::move(textos);
        } else {
            _items.append(std::move(items));
            _textos.append(std::move(textos));
        }
        // The last filtering stays: the positions it found are still right, and only the new
        // items are looked through (a cashier who typed while a catalog arrives).
        ++_version;
    }

    // A new query: back to the first page.
    void establecerConsulta(const QString &consulta)
    {
        _consulta = consulta;
        _lote.reiniciar();
    }
    const QString &consulta() const { return _consulta; }

    // A list shown in part (establecerPrefijo) is copied first: prefer size() and item().
    const QList<T> &items() const
    {
        _propias();
        return _items;
    }
    const QList<QString> &textos() const
    {
        _propias();
        return _textos;
    }
    const T &item(qsizetype i) const { return _items.at(i); }
    // For building the texts elsewhere (textosBusquedaEnSegundoPlano).
    const Campos &campos() const { return _campos; }
    const Clave &clave() const { return _clave; }
    qsizetype size() const { return _limite < 0 ? _items.size() : _limite; }
    // Changes each time the items are replaced, so what was worked out from them can tell.
    quint64 version() const { return _version; }

    // The positions in items() of those that match the query, in order. A query that extends
    // the previous one (a cashier typing on) looks only through the previous matches, and the
    // same query only through the items added at the end since (a catalog's lots).
    QList<qsizetype> indicesFiltrados() const
    {
        const qsizetype total = size();
        const bool previo = _ultimo && _ultimo->vistos <= total;
        const bool mismaConsulta = previo && _ultimo->texto == _consulta;
        if (mismaConsulta && _ultimo->vistos == total)
            return _ultimo->indices;
        const ConsultaBusqueda consulta =
            mismaConsulta ? _ultimo->consulta : ConsultaBusqueda(_consulta);
        QList<qsizetype> indices;
        qsizetype desde = 0;
        if (consulta.vacia()) {
            indices.resize(total);
            std::iota(indices.begin(), indices.end(), qsizetype(0));
            desde = total;
        } else if (mismaConsulta) {
            indices = _ultimo->indices;
            desde = _ultimo->vistos;
        } else if (previo && !_ultimo->consulta.vacia() && consulta.restringe(_ultimo->consulta)) {
            indices = consulta.coincidencias(_textos, _ultimo->indices);
            desde = _ultimo->vistos;
        }
        if (desde == 0)
            indices = consulta.coincidencias(_textos, 0, total);
        else if (desde < total)
            indices.append(consulta.coincidencias(_textos, desde, total));
        _ultimo = Filtrado{_consulta, consulta, indices, total};
        return indices;
    }

    qsizetype cantidadFiltrados() const { return indicesFiltrados().size(); }

    QList<T> filtrados() const
    {
        QList<T> resultado;
        for (const qsizetype i : indicesFiltrados())
            resultado.append(_items.at(i));
        return resultado;
    }

    // The page on screen of the filtered items; only its own items are copied.
    PaginaVisible<T> paginaVisible()
    {
        return itemsDePagina(_lote.paginar(indicesFiltrados()), _items);
    }
    void avanzar() { _lote.avanzar(); }
    void retroceder() { _lote.retroceder(); }
    LoteVisible &lote() { return _lote; }
    const LoteVisible &lote() const { return _lote; }

private:
    static constexpr qsizetype kLiberarAparteDesde = 8192;

    // The part shown becomes lists of its own.
    void _propias() const
    {
        if (_limite < 0)
            return;
        _items = _items.first(_limite);
        _textos = _textos.first(_limite);
        _limite = -1;
    }

    Campos _campos;
    Clave _clave;
    // Mutable only to become its own copy of a part shown (_propias), same items.
    mutable QList<T> _items;
    mutable QList<QString> _textos; // lined up with _items
    mutable qsizetype _limite = -1; // items shown of _items, or -1 for all
    QString _consulta;
    LoteVisible _lote;
    // The last filtering, kept for the next keystroke; dropped when the items change.
    struct Filtrado
    {
        QString texto;
        ConsultaBusqueda consulta;
        QList<qsizetype> indices;
        qsizetype vistos = 0; // the items it looked through: the first ones
    };
    mutable std::optional<Filtrado> _ultimo;
    quint64 _version = 0;
};

} // namespace tvx
