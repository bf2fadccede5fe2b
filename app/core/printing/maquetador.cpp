/*
 * Places text, rules and tables on the pages of a DocumentoPdf by moving a vertical cursor, _y,
 * down from the top margin. Text is measured and wrapped first with the free functions; the
 * resulting boxes and lines are then added to the document at the cursor. The flowing elements
 * reserve their height before drawing, which on a fixed page may start a new one, and then advance
 * the cursor. Tables go through _tablaEntre once their column edges are known. terminar() comes
 * last, since it hands the document over.
 */
#include "core/printing/maquetador.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace tvx::maqueta {

namespace {

// Text is measured on a font many times the final size so hinting and rounding at small sizes
// do not leak into the layout; the paint routine draws with the same unhinted family.
constexpr qreal kAmpliacion = 64;

// 12 points are measured at 768 pixels. Widths taken from this font are in enlarged units and must
// be divided by kAmpliacion to get points.
QFont fuenteMedida(const Estilo &e)
{
    QFont fuente(DocumentoPdf::familiaFuente());
    fuente.setPixelSize(qRound(e.puntos * kAmpliacion));
    fuente.setBold(e.negrita);
    fuente.setHintingPreference(QFont::PreferNoHinting);
    fuente.setKerning(false);
    return fuente;
}

// Keeps one metrics object per size and weight: 9 points bold has the key 90 * 2 + 1 = 181, and
// sizes that round to the same tenth of a point share an entry. The reference points into the
// hash, which a later insertion may rearrange, so use it at once and don't store it.
const QFontMetricsF &metricas(const Estilo &e)
{
    static QHash<int, QFontMetricsF> cache;
    const int clave = qRound(e.puntos * 10) * 2 + (e.negrita ? 1 : 0);
    auto it = cache.find(clave);
    if (it == cache.end())
        it = cache.insert(clave, QFontMetricsF(fuenteMedida(e)));
    return *it;
}

// The widest line of a text, and its widest word, as the table sizes its columns by them.
template <typename Medir> qreal anchoMayorLinea(const QString &texto, const Medir &medir)
{
    // "\r\n" stands first in the pattern so that the pair counts as one break, not two.
    static const QRegularExpression saltos(QStringLiteral("\\r\\n|\\r|\\n"));
    if (!texto.contains(QLatin1Char('\n')) && !texto.contains(QLatin1Char('\r')))
        return medir(texto);
    qreal mayor = 0;
    for (const QString &linea : texto.split(saltos))
        mayor = qMax(mayor, medir(linea));
    return mayor;
}

template <typename Medir> qreal anchoMayorPalabra(const QString &texto, const Medir &medir)
{
    qreal mayor = 0;
    qsizetype inicio = -1;
    // The loop runs one step past the end so that the last word is closed like the others: in "dos
    // cajas" the words are measured at i = 3 and i = 9.
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        const bool blanco = i == texto.size() || texto.at(i).isSpace();
        if (!blanco && inicio < 0)
            inicio = i;
        else if (blanco && inicio >= 0) {
            mayor = qMax(mayor, medir(texto.mid(inicio, i - inicio)));
            inicio = -1;
        }
    }
    return mayor;
}

Estilo estiloCelda(const Celda &c, const EstiloTabla &t)
{
    return estilo(t.puntos, c.negrita);
}

} // namespace

// Ascent plus descent, without extra leading, so stacked lines touch box to box.
qreal altoLinea(const Estilo &e)
{
    return metricas(e).height() / kAmpliacion;
}

qreal anchoDe(const QString &texto, const Estilo &e)
{
    return metricas(e).horizontalAdvance(texto) / kAmpliacion;
}

// Splits the text at its own line breaks, then wraps each paragraph to the width in points. The
// result has at least one line, even for an empty text, which is why callers can count on a row
// height.
QStringList envolver(const QString &texto, const Estilo &e, qreal ancho)
{
    static const QRegularExpression saltos(QStringLiteral("\\r\\n|\\r|\\n"));
    static const QRegularExpression finalBlanco(QStringLiteral("\\s+$"));
    QStringList lineas;
    const bool variasLineas =
        texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r'));
    for (const QString &parrafo : variasLineas ? texto.split(saltos) : QStringList{texto}) {
        // A blank paragraph keeps its place as an empty line, so the vertical gap survives.
        if (parrafo.trimmed().isEmpty()) {
            lineas << QString();
            continue;
        }
        // Most texts fit their width: they need no line breaking, which a long table would
        // otherwise pay for in every cell. The margin keeps borderline texts on the exact path.
        if (metricas(e).horizontalAdvance(parrafo) < qMax<qreal>(ancho, 1) * kAmpliacion - 1) {
            // Trailing blanks are dropped so that right-aligned or centred text lines up on its
            // visible characters.
            lineas << QString(parrafo).remove(finalBlanco);
            continue;
        }
        QTextLayout disposicion(parrafo, fuenteMedida(e));
        QTextOption opcion;
        // Breaks between words where possible, and inside a word that is too wide for a line by
        // itself.
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        disposicion.setTextOption(opcion);
        disposicion.beginLayout();
        for (QTextLine l = disposicion.createLine(); l.isValid(); l = disposicion.createLine()) {
            // The width is scaled up like the font. The floor of one point keeps a zero or
            // negative width usable, which _filaTotal can ask for when the amount takes up nearly
            // the whole row.
            l.setLineWidth(qMax<qreal>(ancho, 1) * kAmpliacion);
            lineas << parrafo.mid(l.textStart(), l.textLength()).remove(finalBlanco);
        }
        disposicion.endLayout();
    }
    return lineas;
}

// Wraps to the block's current ancho, so that has to be set before the first call; changing it
// later does not rewrap the lines already added.
void Bloque::agregar(const QString &texto, const Estilo &e)
{
    for (const QString &l : envolver(texto, e, ancho))
        renglones.append({l, e});
}

qreal Bloque::alto() const
{
    qreal total = 0;
    for (const Renglon &r : renglones)
        total += altoLinea(r.estilo);
    return total;
}

Maquetador::Maquetador(QSizeF pagina, qreal margen, bool crece)
    : _documento(pagina), _pagina(pagina), _margen(margen), _crece(crece), _y(margen)
{}

// Call this once, at the end: the document is moved out. A growing page gets its final height
// here, so a cursor at 200.3 with a margin of 10 gives 211 points.
DocumentoPdf Maquetador::terminar()
{
    // Whole points: the PDF writer keeps page heights only to the point.
    if (_crece)
        _documento.establecerTamanoPagina(QSizeF(_pagina.width(), std::ceil(_y + _margen)));
    return std::move(_documento);
}

void Maquetador::espacio(qreal alto)
{
    // On a fixed page the space stops at the bottom margin and is not carried over; the next
    // element that asks for room starts the new page.
    _y += alto;
    if (!_crece)
        _y = qMin(_y, fondo());
}

void Maquetador::texto(const QString &texto, const Estilo &e, Qt::Alignment alineacion)
{
    for (const QString &l : envolver(texto, e, ancho())) {
        const qreal alto = altoLinea(e);
        // Room is asked for line by line, so a long paragraph can continue on the next page.
        _asegurar(alto);
        _texto(QRectF(izquierda(), _y, ancho(), alto), l, e, alineacion);
        _y += alto;
    }
}

void Maquetador::repartidos(const QStringList &textos, const Estilo &e)
{
    QList<qreal> anchos;
    qreal suma = 0;
    for (const QString &t : textos) {
        anchos.append(anchoDe(t, e));
        suma += anchos.last();
    }
    // Fewer than two texts also take this path, which keeps the division by size - 1 below from
    // dividing by zero.
    if (textos.size() < 2 || suma > ancho()) {
        for (const QString &t : textos)
            texto(t, e);
        return;
    }
    // With 300 points available and widths of 60, 80 and 40, the gap is (300 - 180) / 2 = 60, and
    // the texts start at 0, 120 and 260 from the left margin.
    const qreal hueco = (ancho() - suma) / (textos.size() - 1);
    const qreal alto = altoLinea(e);
    _asegurar(alto);
    qreal x = izquierda();
    for (qsizetype i = 0; i < textos.size(); ++i) {
        // The last one is set flush right so rounding never pushes it past the margin.
        const bool ultimo = i + 1 == textos.size();
        _texto(ultimo ? QRectF(izquierda(), _y, ancho(), alto) : QRectF(x, _y, anchos[i], alto),
               textos[i], e, ultimo ? Qt::AlignRight : Qt::AlignLeft);
        x += anchos[i] + hueco;
    }
    _y += alto;
}

void Maquetador::regla(qreal x, qreal anchoRegla)
{
    // The rule owns a band of 16 points, and reglaEn draws the line through its middle.
    _asegurar(16);
    reglaEn(x, _y, anchoRegla);
    _y += 16;
}

void Maquetador::_filaTotal(const QString &etiqueta, const QString &monto, bool negrita,
                            qreal tamano, std::optional<qreal> x, std::optional<qreal> anchoFila)
{
    const Estilo e = estilo(tamano, negrita);
    const qreal x0 = x.value_or(izquierda());
    const qreal w = anchoFila.value_or(ancho());
    const qreal anchoMonto = anchoDe(monto, e);
    // The label gets what the amount leaves, less a gap of 6 points: in a row of 200 with an
    // amount of 50 it wraps at 144.
    const QStringList lineas = envolver(etiqueta, e, w - anchoMonto - 6);
    const qreal alto = altoLinea(e);
    // The height of all label lines is reserved together, so the amount, drawn last at the first
    // line's height, stays on the same page as its label.
    _asegurar(alto * lineas.size());
    const qreal yMonto = _y;
    for (const QString &l : lineas) {
        _texto(QRectF(x0, _y, w - anchoMonto - 6, alto), l, e, Qt::AlignLeft);
        _y += alto;
    }
    _texto(QRectF(x0, yMonto, w, alto), monto, e, Qt::AlignRight);
}

void Maquetador::bloquesLadoALado(const Bloque &izq, const Bloque &der)
{
    const qreal alto = qMax(izq.alto(), der.alto());
    // The pair is reserved as one piece and is not split between pages.
    _asegurar(alto);
    // The shorter block is lowered by half the difference: heights of 60 and 40 put it 10 points
    // down.
    _colocar(izq, izquierda(), _y + (alto - izq.alto()) / 2, Qt::AlignLeft);
    _colocar(der, derecha() - der.ancho, _y + (alto - der.alto()) / 2, Qt::AlignRight);
    _y += alto;
}

void Maquetador::tabla(const QList<Celda> &encabezado, const QList<QList<Celda>> &filas,
                       const QList<qreal> &proporciones, const EstiloTabla &estiloTabla)
{
    qreal suma = 0;
    for (qreal p : proporciones)
        suma += p;
    // Column edges, one more than there are columns. Proportions 3 and 1 over 400 points put them
    // at 0, 300 and 400 from the left margin. The proportions must not add up to zero.
    QList<qreal> bordes{izquierda()};
    for (qreal p : proporciones)
        bordes.append(bordes.last() + ancho() * p / suma);
    _tablaEntre(encabezado, filas, bordes, estiloTabla);
}

void Maquetador::tablaAjustada(const QList<Celda> &encabezado, const QList<QList<Celda>> &filas,
                               const EstiloTabla &estiloTabla)
{
    // Each column's natural width (its longest line) and the least it can take (its longest
    // word). When the natural widths fit, the spare room is shared out in their proportion;
    // otherwise every column keeps its least width and the rest goes to the columns that need
    // it most, as a browser sizes an automatic table.
    const qsizetype columnas = encabezado.size();
    const qreal relleno = 2 * estiloTabla.margenCelda;
    // Starting from the cell margins gives a column with no text a width of its own.
    QList<qreal> natural(columnas, relleno);
    QList<qreal> minimo(columnas, relleno);
    // Long tables repeat their texts and words: each is measured once.
    QHash<QString, qreal> medidas[2];
    // Raises each column's width to its widest cell, header included, where the function passed as
    // mayor decides whether lines or words are measured. Cells beyond the header's column count
    // are ignored.
    const auto recorrer = [&](auto mayor, QList<qreal> &anchos) {
        const auto medirFila = [&](const QList<Celda> &fila) {
            for (qsizetype i = 0; i < fila.size() && i < columnas; ++i) {
                const Estilo e = estiloCelda(fila[i], estiloTabla);
                // Bold and regular text differ in width, so each weight has its own cache.
                auto &cache = medidas[e.negrita ? 1 : 0];
                const auto medir = [&](const QString &t) {
                    auto it = cache.constFind(t);
                    return it != cache.constEnd() ? *it : *cache.insert(t, anchoDe(t, e));
                };
                anchos[i] = qMax(anchos[i], mayor(fila[i].texto, medir) + relleno);
            }
        };
        medirFila(encabezado);
        for (const QList<Celda> &fila : filas)
            medirFila(fila);
    };
    recorrer([](const QString &t, const auto &m) { return anchoMayorLinea(t, m); }, natural);

    qreal sumaNatural = 0;
    for (qreal a : natural)
        sumaNatural += a;
    QList<qreal> anchos(columnas);
    if (sumaNatural <= ancho()) {
        // Natural widths of 100 and 50 in a table of 300 become 200 and 100.
        for (qsizetype i = 0; i < columnas; ++i)
            anchos[i] = natural[i] * ancho() / sumaNatural;
    } else {
        // The words are measured just in this branch, as the widths that fit never need them.
        recorrer([](const QString &t, const auto &m) { return anchoMayorPalabra(t, m); },
                 minimo);
        qreal sumaMinimo = 0;
        for (qsizetype i = 0; i < columnas; ++i) {
            // Keeps the least width from exceeding the natural one, so the room shared out below
            // can't be negative.
            minimo[i] = qMin(minimo[i], natural[i]);
            sumaMinimo += minimo[i];
        }
        // If even the least widths are too much, they shrink in proportion and words may be
        // broken. Otherwise the spare room follows the shortfall: for a width of 300, natural
        // widths 120 and 380 and least widths 60 and 140, the spare 100 covers a third of the
        // missing 300, giving 80 and 220.
        for (qsizetype i = 0; i < columnas; ++i)
            anchos[i] = sumaMinimo >= ancho()
                            ? minimo[i] * ancho() / sumaMinimo
                            : minimo[i] + (natural[i] - minimo[i]) * (ancho() - sumaMinimo) /
                                              (sumaNatural - sumaMinimo);
    }
    QList<qreal> bordes{izquierda()};
    for (qreal a : anchos)
        bordes.append(bordes.last() + a);
    // Sets the last edge exactly, so rounding in the sums leaves no gap between the outer vertical
    // line and the horizontal ones, which end at derecha().
    bordes.last() = derecha();
    _tablaEntre(encabezado, filas, bordes, estiloTabla);
}

void Maquetador::_tablaEntre(const QList<Celda> &encabezado, const QList<QList<Celda>> &filas,
                             const QList<qreal> &bordes, const EstiloTabla &estiloTabla)
{
    // One cache per column, because the same text wraps differently at another width.
    QList<CacheLineas> cache(bordes.size());
    const FilaEnvuelta cabecera = _envolverFila(encabezado, bordes, estiloTabla, cache);
    // The header is wrapped once and drawn again after each page break. It alone draws a top line;
    // other rows use the bottom line of the row above. The fill is added before the text that lies
    // on it.
    const auto ponerEncabezado = [&] {
        _asegurar(cabecera.alto);
        if (estiloTabla.fondoEncabezado)
            _documento.agregar(DocumentoPdf::Relleno{
                QRectF(izquierda(), _y, ancho(), cabecera.alto), *estiloTabla.fondoEncabezado});
        _documento.agregar(DocumentoPdf::Linea{QLineF(izquierda(), _y, derecha(), _y),
                                               estiloTabla.grosorLinea, estiloTabla.colorLinea});
        _fila(encabezado, cabecera, bordes, estiloTabla);
    };
    ponerEncabezado();
    for (const QList<Celda> &fila : filas) {
        const FilaEnvuelta envuelta = _envolverFila(fila, bordes, estiloTabla, cache);
        // Rows test for room themselves instead of calling _asegurar, because a break here must
        // also repeat the header. A row is moved whole, never split.
        if (_y + envuelta.alto > fondo() && !_crece) {
            _nuevaPagina();
            ponerEncabezado();
        }
        _fila(fila, envuelta, bordes, estiloTabla);
    }
}

void Maquetador::alPie(qreal alto, const std::function<void(qreal y)> &colocar)
{
    if (_y + alto > fondo())
        _nuevaPagina();
    // The callback receives the top of the reserved strip and does its own drawing there.
    colocar(fondo() - alto);
    // Marks the page as full, so whatever flows next starts on a new one.
    _y = fondo();
}

// Draws at a fixed place: the cursor does not move and no page break is considered. reglaEn
// behaves the same way.
void Maquetador::textoEn(const QRectF &caja, const QString &texto, const Estilo &e,
                         Qt::Alignment alineacion)
{
    _texto(caja, texto, e, alineacion);
}

void Maquetador::reglaEn(qreal x, qreal y, qreal anchoRegla)
{
    _documento.agregar(DocumentoPdf::Linea{QLineF(x, y + 8, x + anchoRegla, y + 8), 1, Qt::black});
}

// Call this before reading _y, since a break sends it back to the top margin. At the top of a page
// it does nothing, otherwise an element taller than the page would leave an empty page behind it.
void Maquetador::_asegurar(qreal alto)
{
    if (!_crece && _y + alto > fondo() && _y > _margen)
        _nuevaPagina();
}

void Maquetador::_nuevaPagina()
{
    _documento.nuevaPagina();
    _y = _margen;
}

void Maquetador::_texto(const QRectF &caja, const QString &texto, const Estilo &e,
                        Qt::Alignment alineacion)
{
    _documento.agregar(DocumentoPdf::Texto{caja, texto, e.puntos, e.negrita, e.color, alineacion});
}

// Moves just its own copy of y; the caller reserves the room and advances the cursor.
void Maquetador::_colocar(const Bloque &bloque, qreal x, qreal y, Qt::Alignment alineacion)
{
    for (const Renglon &r : bloque.renglones) {
        const qreal alto = altoLinea(r.estilo);
        _texto(QRectF(x, y, bloque.ancho, alto), r.texto, r.estilo, alineacion);
        y += alto;
    }
}

// Wraps the cells without drawing, so the height is known before the page is chosen. The tallest
// cell decides: two lines of 12 points with cell margins of 6 make a row of 36. Cells without a
// column are dropped.
Maquetador::FilaEnvuelta Maquetador::_envolverFila(const QList<Celda> &fila,
                                                  const QList<qreal> &bordes,
                                                  const EstiloTabla &estiloTabla,
                                                  QList<CacheLineas> &cache) const
{
    const qreal margen = estiloTabla.margenCelda;
    FilaEnvuelta envuelta;
    qreal alto = 0;
    for (qsizetype i = 0; i < fila.size() && i + 1 < bordes.size(); ++i) {
        const Estilo e = estiloCelda(fila[i], estiloTabla);
        const qreal anchoTexto = bordes[i + 1] - bordes[i] - 2 * margen;
        // Header cells are bold; they never share the body's entries.
        const QString clave = fila[i].negrita ? QString(u'\x01' + fila[i].texto) : fila[i].texto;
        // The key holds no width, which works because a cache serves one table whose column edges
        // stay fixed.
        auto it = cache[i].constFind(clave);
        if (it == cache[i].constEnd())
            it = cache[i].insert(clave, envolver(fila[i].texto, e, anchoTexto));
        envuelta.lineas.append(*it);
        alto = qMax(alto, envuelta.lineas.last().size() * altoLinea(e));
    }
    envuelta.alto = alto + 2 * margen;
    return envuelta;
}

// Each cell's lines, then the cell borders below and between them.
void Maquetador::_fila(const QList<Celda> &fila, const FilaEnvuelta &envuelta,
                       const QList<qreal> &bordes, const EstiloTabla &estiloTabla)
{
    const qreal margen = estiloTabla.margenCelda;
    // Goes by the wrapped cells, not by fila, which may hold more cells than there are columns.
    for (qsizetype i = 0; i < envuelta.lineas.size(); ++i) {
        const Estilo e = estiloCelda(fila[i], estiloTabla);
        const qreal x = bordes[i] + margen;
        const qreal anchoTexto = bordes[i + 1] - bordes[i] - 2 * margen;
        qreal y = _y + margen;
        for (const QString &l : envuelta.lineas[i]) {
            _texto(QRectF(x, y, anchoTexto, altoLinea(e)), l, e, fila[i].alinear);
            y += altoLinea(e);
        }
    }
    const auto linea = [&](const QLineF &l) {
        _documento.agregar(DocumentoPdf::Linea{l, estiloTabla.grosorLinea, estiloTabla.colorLinea});
    };
    // Vertical lines follow the column edges, not the cells, so a row with too few cells still
    // gets its full grid.
    for (qreal x : bordes)
        linea(QLineF(x, _y, x, _y + envuelta.alto));
    linea(QLineF(izquierda(), _y + envuelta.alto, derecha(), _y + envuelta.alto));
    _y += envuelta.alto;
}

} // namespace tvx::maqueta
