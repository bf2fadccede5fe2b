/*
 * Elements are added in points to the last page, and pintar later walks the pages in order,
 * scaling each position to the device's resolution. guardar runs that same pintar on a PDF writer
 * over a memory buffer, then corrects the page width in the finished bytes. Painting leaves the
 * document unchanged, so one layout can be drawn several times. The font family is picked once and
 * kept for the rest of the process.
 */
#include "core/printing/documento_pdf.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <optional>
#include <stdexcept>
#include <utility>

namespace tvx {

namespace {

const QString kLiberation = QStringLiteral("Liberation Sans");

// Where Liberation Sans lives when the system's font list does not offer it by name.
const char *const kCarpetasLiberation[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
};

// One face that loads is enough to end the search, so a folder with just the regular file hides
// the next folder's bold. The family list is asked again at the end, because a file can load under
// another family name.
bool cargarLiberation()
{
    bool cargada = false;
    for (const char *carpeta : kCarpetasLiberation) {
        const QDir dir(QString::fromLatin1(carpeta));
        for (const char *archivo : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"}) {
            const QString ruta = dir.filePath(QString::fromLatin1(archivo));
            if (QFile::exists(ruta) && QFontDatabase::addApplicationFont(ruta) >= 0)
                cargada = true;
        }
        if (cargada)
            break;
    }
    return cargada && QFontDatabase::families().contains(kLiberation);
}

} // namespace

// Opens the first page at once: calling nuevaPagina before adding anything leaves that page blank.
DocumentoPdf::DocumentoPdf(QSizeF tamanoPuntos) : _tamano(tamanoPuntos)
{
    _paginas.append(QList<Elemento>());
}

QString DocumentoPdf::familiaFuente()
{
    // Liberation Sans and Arial share Helvetica's widths, so the layout holds on every system.
    static const QString familia = [] {
        const QStringList familias = QFontDatabase::families();
        if (familias.contains(kLiberation) || cargarLiberation())
            return kLiberation;
        if (familias.contains(QStringLiteral("Arial")))
            return QStringLiteral("Arial");
        return QStringLiteral("Helvetica");
    }();
    return familia;
}

QPageSize DocumentoPdf::tamanoPaginaQt() const
{
    return QPageSize(_tamano, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

void DocumentoPdf::agregar(Elemento elemento)
{
    // A document built by default starts with no pages, and last() needs one.
    if (_paginas.isEmpty())
        _paginas.append(QList<Elemento>());
    _paginas.last().append(std::move(elemento));
}

void DocumentoPdf::pintar(QPagedPaintDevice &dispositivo) const
{
    // The page must be set before the painter begins, or the first page would start with the
    // device's old size.
    const QPageLayout disposicion(tamanoPaginaQt(), QPageLayout::Portrait, QMarginsF(),
                                  QPageLayout::Point);
    // A printer that refuses the size still gets the document, from the top left corner.
    dispositivo.setPageLayout(disposicion);
    QPainter pintor;
    if (!pintor.begin(&dispositivo))
        throw std::runtime_error("No se pudo empezar a dibujar el documento");
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    // Device units per point: at 1200 dpi the scale is 16.67, so x = 36 pt lands at 600.
    const qreal escala = dispositivo.logicalDpiX() / 72.0;
    for (qsizetype i = 0; i < _paginas.size(); ++i) {
        // The device already starts on its first page, so three pages need two calls. A document
        // with no pages still begins and ends the painter.
        if (i > 0 && !dispositivo.newPage())
            throw std::runtime_error("No se pudo agregar una página al documento");
        _pintarPagina(pintor, _paginas.at(i), escala);
    }
    if (!pintor.end())
        throw std::runtime_error("No se pudo terminar el documento");
}

// Elements are painted in the order they were added, so a fill must be added before the text that
// goes over it.
void DocumentoPdf::_pintarPagina(QPainter &pintor, const QList<Elemento> &elementos,
                                 qreal escala) const
{
    const auto aDispositivo = [escala](const QRectF &r) {
        return QRectF(r.x() * escala, r.y() * escala, r.width() * escala, r.height() * escala);
    };
    // Setting the same font again for every text costs a font lookup each time.
    std::optional<std::pair<qreal, bool>> fuenteActual;
    for (const Elemento &elemento : elementos) {
        if (const auto *relleno = std::get_if<Relleno>(&elemento)) {
            pintor.fillRect(aDispositivo(relleno->caja), relleno->color);
        } else if (const auto *linea = std::get_if<Linea>(&elemento)) {
            QPen pluma(linea->color, linea->grosor * escala);
            // Qt's default square cap would lengthen the line by half its width at each end.
            pluma.setCapStyle(Qt::FlatCap);
            pintor.setPen(pluma);
            pintor.drawLine(QLineF(linea->linea.p1() * escala, linea->linea.p2() * escala));
        } else if (const auto *texto = std::get_if<Texto>(&elemento)) {
            const std::pair<qreal, bool> clave{texto->puntos, texto->negrita};
            if (fuenteActual != clave) {
                QFont fuente(familiaFuente());
                // Stays in points, unlike the boxes: Qt applies the device's resolution to it, and
                // multiplying by the scale would enlarge it twice.
                fuente.setPointSizeF(texto->puntos);
                fuente.setBold(texto->negrita);
                fuente.setHintingPreference(QFont::PreferNoHinting);
                fuente.setKerning(false);
                pintor.setFont(fuente);
                fuenteActual = clave;
            }
            pintor.setPen(texto->color);
            // Text wider than its box runs past the edge, neither wrapped nor cut.
            pintor.drawText(aDispositivo(texto->caja),
                            int(texto->alineacion | Qt::AlignTop) | Qt::TextSingleLine |
                                Qt::TextDontClip,
                            texto->texto);
        }
    }
}

QByteArray DocumentoPdf::guardar() const
{
    QByteArray bytes;
    {
        // This block destroys the writer and then its buffer before the bytes they write to are
        // edited.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&buffer);
        escritor.setCreator(QStringLiteral("Tovaral"));
        pintar(escritor);
    }
    _anchoExacto(bytes);
    return bytes;
}

// Qt's writer rounds the page box to whole points, which would make an 80 mm roll 227 pt wide.
// It writes each number with six decimals, so the exact width fits in the same bytes and the
// file's offsets stay valid.
void DocumentoPdf::_anchoExacto(QByteArray &pdf) const
{
    const qreal ancho = _tamano.width();
    const QByteArray redondeado = QByteArray::number(qreal(qRound(ancho)), 'f', 6);
    const QByteArray exacto = QByteArray::number(ancho, 'f', 6);
    // For 80 mm, "227.000000" becomes "226.771654", ten characters each. A width of 99.6 would
    // turn "100.000000" into the shorter "99.600000" and shift the offsets, so it stays rounded.
    if (redondeado == exacto || redondeado.size() != exacto.size())
        return;
    const QByteArray caja("/MediaBox [0 0 ");
    pdf.replace(QByteArray(caja + redondeado + ' '), QByteArray(caja + exacto + ' '));
}

} // namespace tvx
