/*
 * Spares QLabel repeated text layouts by remembering sizes under a FirmaEtiqueta, read afresh from
 * the label at each question. EtiquetaAjustada keeps heights per width for its own current
 * signature, while EtiquetaRepetida takes both size hints from one table shared by all its
 * instances. Labels without text go straight to QLabel, as do wrapped ones in EtiquetaRepetida.
 */
#include "core/widgets/etiqueta_ajustada.h"

#include "core/widgets/medidas_recordadas.h"

#include <QHash>

namespace tvx {

// Equal signatures must hash alike, so a field may enter here only if operator== compares it too.
size_t qHash(const FirmaEtiqueta &f, size_t semilla = 0)
{
    return qHashMulti(semilla, f.texto, f.fuente, f.margenes.left(), f.margenes.top(),
                      f.margenes.right(), f.margenes.bottom(), f.marco, f.margen, f.sangria,
                      int(f.alineacion), int(f.formato), f.ajuste, f.minimo.width(),
                      f.minimo.height());
}

namespace {

struct Tamanos
{
    QSize sugerido;
    QSize minimo;
};

// The sizes of a one-line label's text, worked out once for every label with its signature.
const Tamanos &tamanosDe(const QLabel &etiqueta)
{
    static MedidasRecordadas<FirmaEtiqueta, Tamanos> tamanos;
    return tamanos.obtener(FirmaEtiqueta::de(etiqueta), [&etiqueta] {
        // The qualified calls matter: virtual ones would come back through EtiquetaRepetida into
        // tamanosDe without end.
        return Tamanos{etiqueta.QLabel::sizeHint(), etiqueta.QLabel::minimumSizeHint()};
    });
}

} // namespace

FirmaEtiqueta FirmaEtiqueta::de(const QLabel &etiqueta)
{
    // Follows the field order of FirmaEtiqueta; three neighbours are plain ints, so a swap would
    // still compile.
    return {etiqueta.text(),       etiqueta.font(),       etiqueta.contentsMargins(),
            etiqueta.frameWidth(), etiqueta.margin(),     etiqueta.indent(),
            etiqueta.alignment(),  etiqueta.textFormat(), etiqueta.wordWrap(),
            etiqueta.minimumSize()};
}

int EtiquetaAjustada::heightForWidth(int ancho) const
{
    // A picture, or no text: nothing worth keeping.
    if (text().isEmpty())
        return QLabel::heightForWidth(ancho);
    FirmaEtiqueta firma = FirmaEtiqueta::de(*this);
    // QLabel's setters are not virtual, so a change is noticed here, by comparison, at the next
    // question.
    if (!(firma == _firma)) {
        _firma = std::move(firma);
        _altos.olvidar();
    }
    if (const int *alto = _altos.buscar(ancho))
        return *alto;
    return _altos.guardar(ancho, QLabel::heightForWidth(ancho));
}

QSize EtiquetaRepetida::sizeHint() const
{
    if (text().isEmpty() || wordWrap())
        return QLabel::sizeHint();
    return tamanosDe(*this).sugerido;
}

QSize EtiquetaRepetida::minimumSizeHint() const
{
    if (text().isEmpty() || wordWrap())
        return QLabel::minimumSizeHint();
    return tamanosDe(*this).minimo;
}

} // namespace tvx
