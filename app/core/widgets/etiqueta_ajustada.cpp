#include "core/widgets/etiqueta_ajustada.h"

#include <QHash>

namespace tvx {

namespace {

constexpr qsizetype altosRecordados = 4;
// Enough for the texts of a few pages of cards; past it the sizes are measured afresh.
constexpr qsizetype tamanosRecordados = 4096;

struct Tamanos
{
    QSize sugerido;
    QSize minimo;
};

QHash<QString, Tamanos> &tamanosPorTexto()
{
    static QHash<QString, Tamanos> tamanos;
    return tamanos;
}

} // namespace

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

QString EtiquetaRepetida::_clave() const
{
    const QMargins m = contentsMargins();
    const std::array<int, 11> valores{m.left(),      m.top(),         m.right(),
                                      m.bottom(),    frameWidth(),    margin(),
                                      indent(),      int(alignment()), minimumWidth(),
                                      minimumHeight(), int(textFormat())};
    if (_prefijo.isEmpty() || valores != _valores || !(font() == _fuente)) {
        _fuente = font();
        _valores = valores;
        _prefijo = _fuente.key();
        for (const int valor : valores) {
            _prefijo += u'|';
            _prefijo += QString::number(valor);
        }
        _prefijo += u'|';
    }
    return _prefijo + text();
}

QSize EtiquetaRepetida::sizeHint() const
{
    if (text().isEmpty() || wordWrap())
        return QLabel::sizeHint();
    auto &tamanos = tamanosPorTexto();
    const QString clave = _clave();
    const auto encontrado = tamanos.constFind(clave);
    if (encontrado != tamanos.cend())
        return encontrado->sugerido;
    if (tamanos.size() >= tamanosRecordados)
        tamanos.clear();
    const Tamanos nuevos{QLabel::sizeHint(), QLabel::minimumSizeHint()};
    tamanos.insert(clave, nuevos);
    return nuevos.sugerido;
}

QSize EtiquetaRepetida::minimumSizeHint() const
{
    if (text().isEmpty() || wordWrap())
        return QLabel::minimumSizeHint();
    auto &tamanos = tamanosPorTexto();
    const auto encontrado = tamanos.constFind(_clave());
    if (encontrado != tamanos.cend())
        return encontrado->minimo;
    return QLabel::minimumSizeHint();
}

} // namespace tvx
