#pragma once

#include <QLabel>
#include <QList>

#include <array>

namespace tvx {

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
    // What the height depends on, besides the width; a change forgets the heights.
    struct Firma
    {
        QString texto;
        QFont fuente;
        QMargins margenes;
        int margen = 0;
        int sangria = 0;
        int marco = 0;
        Qt::Alignment alineacion;
        Qt::TextFormat formato = Qt::AutoText;
        bool ajuste = false;
        bool operator==(const Firma &) const = default;
    };
    Firma _firmaActual() const;

    mutable Firma _firma;
    mutable QList<std::pair<int, int>> _altos;
};

// A one-line label whose texts repeat from card to card (prices, stock, fitments): the size of a
// text is kept for every such label with the same font and margins, so rebinding a page of
// cards measures only the texts not seen before.
class EtiquetaRepetida : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QString _clave() const;

    // The key's part besides the text, made again only when what it holds changes.
    mutable QFont _fuente;
    mutable std::array<int, 11> _valores{};
    mutable QString _prefijo;
};

} // namespace tvx
