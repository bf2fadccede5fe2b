#pragma once

#include <QList>

#include <utility>

namespace tvx {

// What a widget worked out for the last few widths it was asked about: a layout pass asks for a
// few widths (with and without the page's scroll bar, say), each several times.
template <typename T> class MedidasPorAncho
{
public:
    const T *buscar(int ancho) const
    {
        for (const auto &[medido, valor] : _medidas)
            if (medido == ancho)
                return &valor;
        return nullptr;
    }
    const T &guardar(int ancho, T valor)
    {
        if (_medidas.size() == kRecordadas)
            _medidas.removeFirst();
        _medidas.append({ancho, std::move(valor)});
        return _medidas.constLast().second;
    }
    void olvidar() { _medidas.clear(); }

private:
    static constexpr qsizetype kRecordadas = 4;
    QList<std::pair<int, T>> _medidas;
};

} // namespace tvx
