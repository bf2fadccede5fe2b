#pragma once

#include "core/widgets/medidas_por_ancho.h"

#include <QLabel>

namespace tvx {

// What a label's size depends on besides the width it is given.
struct FirmaEtiqueta
{
    QString texto;
    QFont fuente;
    QMargins margenes;
    int marco = 0;
    int margen = 0;
    int sangria = 0;
    Qt::Alignment alineacion;
    Qt::TextFormat formato = Qt::AutoText;
    bool ajuste = false;
    QSize minimo;

    static FirmaEtiqueta de(const QLabel &etiqueta);
    bool operator==(const FirmaEtiqueta &) const = default;
};

// A wrapped label that keeps its height per width. A layout pass asks each label of a page for
// its height several times and at more than one width (with and without the scroll bar), and
// QLabel lays its text out afresh for every question.
class EtiquetaAjustada : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    int heightForWidth(int ancho) const override;

private:
    // A change of signature forgets the heights.
    mutable FirmaEtiqueta _firma;
    mutable MedidasPorAncho<int> _altos;
};

// A one-line label whose texts repeat from card to card (prices, stock, fitments): the size of a
// text is kept for every such label with the same signature, so rebinding a page of cards
// measures only the texts not seen before.
class EtiquetaRepetida : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace tvx
