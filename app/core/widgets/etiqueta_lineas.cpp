/*
 * Wraps a text with QTextLayout and draws the lines itself. Measuring and painting both take their
 * lines from _lineasPara, which keeps them per width. Those lines and the one-line width in
 * _anchoTexto hold for one text and font, so a change of either must go through _olvidarLineas
 * before a new layout is requested.
 */
#include "core/widgets/etiqueta_lineas.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace tvx {

// A limit below 1 counts as 1; otherwise the last-line test in _lineasPara would never match and
// the text would run on unlimited.
EtiquetaLineas::EtiquetaLineas(const QString &texto, int lineasMaximas, QWidget *padre)
    : QWidget(padre), _texto(texto), _lineasMaximas(qMax(1, lineasMaximas))
{
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

void EtiquetaLineas::establecerTexto(const QString &texto)
{
    if (texto == _texto)
        return;
    _texto = texto;
    _olvidarLineas();
    updateGeometry();
    update();
}

// Colour alters no measure, so the kept lines stay and a repaint is enough.
void EtiquetaLineas::establecerColor(const QColor &color)
{
    _color = color;
    update();
}

void EtiquetaLineas::_olvidarLineas()
{
    _porAncho.olvidar();
    _anchoTexto = -1;
}

QStringList EtiquetaLineas::_lineasPara(int ancho) const
{
    if (const QStringList *medidas = _porAncho.buscar(ancho))
        return *medidas;
    QStringList lineas;
    // An empty text or a width of 0 gives an empty list, which is kept like any other.
    if (!_texto.isEmpty() && ancho > 0) {
        const QFontMetrics medidas(font());
        QTextLayout disposicion(_texto, font());
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        disposicion.setTextOption(opcion);
        disposicion.beginLayout();
        while (true) {
            QTextLine linea = disposicion.createLine();
            if (!linea.isValid())
                break;
            linea.setLineWidth(ancho);
            // With a limit of 3 this holds once two lines are stored, so the third takes all that
            // remains; with a limit of 1 it holds at once.
            if (lineas.size() == _lineasMaximas - 1) {
                // The last line takes the rest of the text, cut to fit.
                const QString resto = _texto.mid(linea.textStart()).simplified();
                // Text that fits comes back whole, without an ellipsis.
                lineas << medidas.elidedText(resto, Qt::ElideRight, ancho);
                break;
            }
            lineas << _texto.mid(linea.textStart(), linea.textLength()).trimmed();
        }
        disposicion.endLayout();
    }
    return _porAncho.guardar(ancho, std::move(lineas));
}

QStringList EtiquetaLineas::lineasVisibles() const
{
    return _lineasPara(contentsRect().width());
}

// Asks for the whole text on one line; when the layout grants less width, heightForWidth supplies
// the greater height.
QSize EtiquetaLineas::sizeHint() const
{
    const QFontMetrics medidas(font());
    // Even an empty text measures 2 here, so a negative value can only mean not measured yet.
    if (_anchoTexto < 0)
        _anchoTexto = medidas.horizontalAdvance(_texto) + 2;
    return QSize(_anchoTexto, medidas.lineSpacing());
}

// Room for one wide letter and the ellipsis, which lets a layout squeeze the text far below its
// full width.
QSize EtiquetaLineas::minimumSizeHint() const
{
    const QFontMetrics medidas(font());
    return QSize(medidas.horizontalAdvance(QStringLiteral("W…")), medidas.lineSpacing());
}

int EtiquetaLineas::heightForWidth(int ancho) const
{
    // An empty text still takes the height of one line, so its row does not collapse.
    const int lineas = qMax(1, int(_lineasPara(ancho).size()));
    return lineas * QFontMetrics(font()).lineSpacing();
}

void EtiquetaLineas::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setFont(font());
    // _color starts out invalid, and the text uses the palette's colour until a valid one is set.
    pintor.setPen(_color.isValid() ? _color : palette().color(QPalette::WindowText));
    const QFontMetrics medidas(font());
    const QRect area = contentsRect();
    int y = area.top();
    for (const QString &linea : lineasVisibles()) {
        pintor.drawText(QRect(area.left(), y, area.width(), medidas.lineSpacing()),
                        Qt::AlignLeft | Qt::AlignVCenter, linea);
        y += medidas.lineSpacing();
    }
}

void EtiquetaLineas::changeEvent(QEvent *evento)
{
    // The kept lines and width were measured with the old font.
    if (evento->type() == QEvent::FontChange) {
        _olvidarLineas();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(evento);
}

} // namespace tvx
