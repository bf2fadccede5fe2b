#pragma once

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <variant>

class QPagedPaintDevice;
class QPainter;

namespace tvx {

// A laid-out document: pages of positioned text, lines and fills in points. One paint routine
// draws it on any paged device, so the same layout becomes the PDF file and the printed job.
class DocumentoPdf
{
public:
    struct Texto
    {
        QRectF caja; // one line of text, aligned inside the box
        QString texto;
        qreal puntos = 12;
        bool negrita = false;
        QColor color = Qt::black;
        Qt::Alignment alineacion = Qt::AlignLeft;
    };
    struct Linea
    {
        QLineF linea;
        qreal grosor = 1;
        QColor color = Qt::black;
    };
    struct Relleno
    {
        QRectF caja;
        QColor color;
    };
    using Elemento = std::variant<Texto, Linea, Relleno>;

    DocumentoPdf() = default;
    explicit DocumentoPdf(QSizeF tamanoPuntos);

    QSizeF tamanoPagina() const { return _tamano; }
    void establecerTamanoPagina(QSizeF tamanoPuntos) { _tamano = tamanoPuntos; }
    QPageSize tamanoPaginaQt() const;
    qsizetype paginas() const { return _paginas.size(); }
    const QList<Elemento> &pagina(qsizetype indice) const { return _paginas.at(indice); }

    void nuevaPagina() { _paginas.append(QList<Elemento>()); }
    void agregar(Elemento elemento); // onto the last page

    // Sets the device's page to this document's size without margins and paints every page.
    // Throws std::runtime_error when the device cannot be painted on.
    void pintar(QPagedPaintDevice &dispositivo) const;
    // The document as a PDF file.
    QByteArray guardar() const;

    // The family every document is set in: metrically the PDF standard Helvetica.
    static QString familiaFuente();

private:
    void _anchoExacto(QByteArray &pdf) const;
    void _pintarPagina(QPainter &pintor, const QList<Elemento> &elementos, qreal escala) const;

    QSizeF _tamano;
    QList<QList<Elemento>> _paginas;
};

} // namespace tvx
