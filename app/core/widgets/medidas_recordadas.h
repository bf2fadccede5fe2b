// What many widgets of one kind worked out for the same input (a text in a font), kept for all
// of them: a list's cards show the same texts again and again.
#pragma once

#include <QHash>

#include <utility>

namespace tvx {

// At most `kRecordadas` inputs: enough for the texts of a few pages of cards; past it, they are
// worked out afresh.
template <typename Clave, typename Valor> class MedidasRecordadas
{
public:
    template <typename Medir> const Valor &obtener(Clave clave, Medir &&medir)
    {
        if (const auto hallada = _medidas.constFind(clave); hallada != _medidas.cend())
            return *hallada;
        if (_medidas.size() >= kRecordadas)
            _medidas.clear();
        return *_medidas.insert(std::move(clave), std::forward<Medir>(medir)());
    }

private:
    static constexpr qsizetype kRecordadas = 4096;
    QHash<Clave, Valor> _medidas;
};

} // namespace tvx
