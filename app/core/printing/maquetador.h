// Flowing layout of the printed documents: wrapped text, rules and gridded tables placed down
// pages of a DocumentoPdf, in points.
#pragma once

#include "core/printing/documento_pdf.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tvx::maqueta {

struct Estilo
{
    qreal puntos = 12;
    bool negrita = false;
    QColor color = Qt::black;
};

inline Estilo estilo(qreal puntos, bool negrita = false)
{
    return Estilo{puntos, negrita, Qt::black};
}

qreal altoLinea(const Estilo &e);
qreal anchoDe(const QString &texto, const Estilo &e);
// The lines a text takes in the given width; explicit line breaks are kept.
QStringList envolver(const QString &texto, const Estilo &e, qreal ancho);

struct Renglon
{
    QString texto;
    Estilo estilo;
};

// A block of wrapped lines laid out before it is placed (header columns).
struct Bloque
{
    QList<Renglon> renglones;
    qreal ancho = 0;

    void agregar(const QString &texto, const Estilo &e);
    qreal alto() const;
};

struct Celda
{
    QString texto;
    bool negrita = false;
    Qt::Alignment alinear = Qt::AlignLeft;
};

// How a table is drawn: its grid lines, the room inside each cell and its text size.
struct EstiloTabla
{
    qreal grosorLinea = 0.5;
    QColor colorLinea = QColor(0xBD, 0xBD, 0xBD);
    qreal margenCelda = 6;
    std::optional<QColor> fondoEncabezado = QColor(0xEE, 0xEE, 0xEE);
    qreal puntos = 10;
};

// Flows content down the page. A growing page (the roll) never breaks; a fixed page breaks
// before an element that would cross its bottom margin.
class Maquetador
{
public:
    Maquetador(QSizeF pagina, qreal margen, bool crece);

    qreal izquierda() const { return _margen; }
    qreal ancho() const { return _pagina.width() - 2 * _margen; }
    qreal derecha() const { return _margen + ancho(); }
    qreal fondo() const { return _pagina.height() - _margen; }

    DocumentoPdf terminar();

    void espacio(qreal alto);
    void texto(const QString &texto, const Estilo &e, Qt::Alignment alineacion = Qt::AlignLeft);
    // Single-line texts spread over the width: the first flush left, the last flush right, the
    // same room between neighbours. Texts that do not fit side by side go one under another.
    void repartidos(const QStringList &textos, const Estilo &e);

    void regla(qreal x, qreal anchoRegla);
    void regla() { regla(izquierda(), ancho()); }

    // A label | amount row; the label wraps beside the amount when it is too long.
    void _filaTotal(const QString &etiqueta, const QString &monto, bool negrita, qreal tamano = 9,
                    std::optional<qreal> x = std::nullopt,
                    std::optional<qreal> anchoFila = std::nullopt);

    // Two blocks side by side, centred on each other vertically.
    void bloquesLadoALado(const Bloque &izq, const Bloque &der);

    // A gridded table with columns in the given proportions of the width; on a page break the
    // header row is repeated above the rows that follow.
    void tabla(const QList<Celda> &encabezado, const QList<QList<Celda>> &filas,
               const QList<qreal> &proporciones, const EstiloTabla &estiloTabla = {});
    // The same, with each column as wide as its content asks, the table filling the width.
    void tablaAjustada(const QList<Celda> &encabezado, const QList<QList<Celda>> &filas,
                       const EstiloTabla &estiloTabla);

    // Something that sits at the foot of the last page, on a page of its own if it must.
    void alPie(qreal alto, const std::function<void(qreal y)> &colocar);

    void textoEn(const QRectF &caja, const QString &texto, const Estilo &e,
                 Qt::Alignment alineacion);
    void reglaEn(qreal x, qreal y, qreal anchoRegla);

private:
    void _asegurar(qreal alto);
    void _nuevaPagina();
    void _texto(const QRectF &caja, const QString &texto, const Estilo &e,
                Qt::Alignment alineacion);
    void _colocar(const Bloque &bloque, qreal x, qreal y, Qt::Alignment alineacion);
    void _tablaEntre(const QList<Celda> &encabezado, const QList<QList<Celda>> &filas,
                     const QList<qreal> &bordes, const EstiloTabla &estiloTabla);
    // A row's cells wrapped to their columns, and the height they take.
    struct FilaEnvuelta
    {
        QList<QStringList> lineas;
        qreal alto = 0;
    };
    // Wrapped cells of a table by column and text: long tables repeat most of their texts.
    using CacheLineas = QHash<QString, QStringList>;
    FilaEnvuelta _envolverFila(const QList<Celda> &fila, const QList<qreal> &bordes,
                               const EstiloTabla &estiloTabla, QList<CacheLineas> &cache) const;
    void _fila(const QList<Celda> &fila, const FilaEnvuelta &envuelta, const QList<qreal> &bordes,
               const EstiloTabla &estiloTabla);

    DocumentoPdf _documento;
    QSizeF _pagina;
    qreal _margen;
    bool _crece;
    qreal _y;
};

} // namespace tvx::maqueta
