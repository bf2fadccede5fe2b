#include "core/widgets/etiqueta_ajustada.h"

namespace tvx {

namespace {
constexpr qsizetype altosRecordados = 4;
}

EtiquetaAjustada::Firma EtiquetaAjustada::_firmaActual() const
{
    return {text(),   font(),      contentsMargins(), margin(),  indent(),
            frameWidth(), alignment(), textFormat(),      wordWrap()};
}

int EtiquetaAjustada::heightForWidth(int ancho) const
{
    // A picture, or no text: nothing worth keeping.
    if (text().isEmpty())
        return QLabel::heightForWidth(ancho);
    Firma firma = _firmaActual();
    if (!(firma == _firma)) {
        _firma = std::move(firma);
        _altos.clear();
    }
    for (const auto &[medido, alto] : std::as_const(_altos))
        if (medido == ancho)
            return alto;
    const int alto = QLabel::heightForWidth(ancho);
    if (_altos.size() == altosRecordados)
        _altos.removeFirst();
    _altos.append({ancho, alto});
    return alto;
}

} // namespace tvx
