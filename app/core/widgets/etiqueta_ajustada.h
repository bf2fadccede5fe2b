#pragma once

#include <QLabel>
#include <QList>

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

} // namespace tvx
