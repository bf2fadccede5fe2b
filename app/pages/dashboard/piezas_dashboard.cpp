/*
 * Builds the visual pieces of the dashboard: today's sales, the metrics, the alerts, the shortcuts
 * and the stock panels. Data comes in ready through the constructors, is turned into text by the
 * formatting helpers and is laid out once; showing new data means building the piece again, except
 * for a metric's value, which is replaced in place. Clicks go out through std::function callbacks,
 * and no piece here navigates or closes anything by itself. Widgets belong to their Qt parent, so
 * none is deleted by hand. Object names and dynamic properties mark the parts that can be looked
 * up.
 */
#include "pages/dashboard/piezas_dashboard.h"

#include "core/models/dashboard_resumen.h"
#include "core/models/producto.h"
#include "core/models/resultado_alertas.h"
#include "core/navigation/seccion.h"
#include "core/utils/formato.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/tema.h"
#include "pages/dashboard/cifras_dashboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// In pixels. The round ends take half of it as their radius, so 10 gives ends of radius 5.
constexpr int kAltoBarra = 10;
constexpr int kTopProductosVisibles = 3;
constexpr int kAnchoChipPago = 220;
// A floor for the width of a figure, so that a one-digit count still takes the room of a column;
// longer amounts grow past it.
constexpr int kAnchoMinimoCifra = 110;

// An icon on a tinted rounded square, painted (no style sheet of its own).
class MosaicoIcono : public QWidget
{
public:
    MosaicoIcono(Icono cual, QRgb acento, int lado, QWidget *padre)
        : QWidget(padre), _icono(cual), _acento(acento)
    {
        // The fixed square is what lets paintEvent work from width() alone for both directions.
        setFixedSize(lado, lado);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(Qt::NoPen);
        // The same accent serves twice: faint here for the background, at full strength below for
        // the icon.
        pintor.setBrush(colorConOpacidad(_acento, 0.16));
        pintor.drawRoundedRect(rect(), 12, 12);
        // Multiplying before dividing matters, since 11 / 20 alone is 0 in integers. A side of 46
        // gives an icon of 25 and an offset of 10; a side of 36 gives 19 and 8.
        const int tamano = width() * 11 / 20;
        // The pixel ratio is asked for at each paint, so the icon follows the screen the widget is
        // on at that moment.
        const QPixmap imagen =
            pixmapIcono(_icono, tamano, QColor::fromRgba(_acento), devicePixelRatioF());
        pintor.drawPixmap((width() - tamano) / 2, (height() - tamano) / 2, imagen);
    }

private:
    Icono _icono;
    QRgb _acento;
};

// Sets size and colour together, so the secondary texts built through it keep one look.
QLabel *textoGris(const QString &texto, int tamanoPx, QWidget *padre)
{
    QLabel *etiqueta = crearEtiqueta(texto, padre);
    etiqueta->setFont(fuente(tamanoPx));
    colorearEtiqueta(etiqueta, QColor(colores::gris));
    return etiqueta;
}

// A line one pixel high that takes whatever width its layout gives it; it has no margins, so the
// gap around it is the layout's spacing.
class Separador : public QWidget
{
public:
    explicit Separador(QWidget *padre) : QWidget(padre) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(colores::contornoSuave));
    }
};

QWidget *separador(QWidget *padre)
{
    return new Separador(padre);
}

// A figure of today's card: the value large in its accent over a small grey label.
QWidget *cifra(const QString &valor, const QString &etiqueta, QRgb acento, const QString &nombre,
               QWidget *padre)
{
    // The caller's name tells the figures apart, while the number inside carries the same name in
    // each of them; to reach a number, find its figure first and search within it.
    auto *mosaico = new QWidget(padre);
    mosaico->setObjectName(nombre);
    mosaico->setMinimumWidth(kAnchoMinimoCifra);
    auto *columna = new QVBoxLayout(mosaico);
    columna->setContentsMargins(0, 0, 12, 0);
    columna->setSpacing(2);
    QLabel *numero = crearEtiqueta(valor, mosaico);
    numero->setObjectName(u"valorCifra"_s);
    // An amount broken over two lines would be hard to read as one number, so the label keeps it
    // whole and FlujoLayout places the figures around it.
    numero->setWordWrap(false);
    numero->setFont(fuente(tema::textoTitulo, QFont::ExtraBold));
    colorearEtiqueta(numero, QColor::fromRgba(acento));
    columna->addWidget(numero);
    columna->addWidget(textoGris(etiqueta, tema::textoPequeno, mosaico));
    return mosaico;
}

} // namespace

QLabel *imagenIcono(Icono cual, int tamano, const QColor &color, QWidget *padre)
{
    auto *imagen = new QLabel(padre);
    // The label holds a finished pixmap, so the ratio is read once, from the parent, at creation.
    // Without a parent it falls back to 1.0, and the label is then left for the caller to own.
    imagen->setPixmap(pixmapIcono(cual, tamano, color, padre ? padre->devicePixelRatioF() : 1.0));
    imagen->setFixedSize(tamano, tamano);
    return imagen;
}

// ---- BarraProgreso -------------------------------------------------------------------------

BarraProgreso::BarraProgreso(double valor, QRgb acento, QWidget *padre)
    : QWidget(padre), _valor(std::clamp(std::isfinite(valor) ? valor : 0.0, 0.0, 1.0)),
      _acento(acento)
{
    // From here on _valor is finite and between 0 and 1, which paintEvent relies on. The finite
    // test has to come before the clamp, because NaN compares false with both limits and would
    // pass through it. So 1.4 becomes 1, -0.2 becomes 0, and NaN or an infinity becomes 0.
    setFixedHeight(kAltoBarra);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BarraProgreso::sizeHint() const
{
    return {160, kAltoBarra};
}

QSize BarraProgreso::minimumSizeHint() const
{
    // Small enough for the bar to shrink with a narrow panel instead of forcing it wider; the
    // height stays the same as in sizeHint.
    return {20, kAltoBarra};
}

void BarraProgreso::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    // Taken from the real height, so the ends stay half circles if the bar's height constant
    // changes.
    const qreal radio = height() / 2.0;
    pintor.setBrush(QColor(colores::contornoSuave));
    pintor.drawRoundedRect(QRectF(rect()), radio, radio);
    // At zero the empty track is the whole drawing.
    if (_valor <= 0)
        return;
    // Clipped to the whole track so a short fill keeps the track's round start.
    QPainterPath pista;
    pista.addRoundedRect(QRectF(rect()), radio, radio);
    pintor.setClipPath(pista);
    pintor.setBrush(QColor::fromRgba(_acento));
    // The fill is a share of the current width: 0.25 on a bar 200 wide paints 50 pixels. Its right
    // end is rounded too, and the clip set above trims what would stick out of the track.
    pintor.drawRoundedRect(QRectF(0, 0, width() * _valor, height()), radio, radio);
}

// ---- ValorAjustado -------------------------------------------------------------------------

ValorAjustado::ValorAjustado(const QString &texto, int tamanoPx, QWidget *padre)
    : QWidget(padre), _texto(texto), _tamanoPx(tamanoPx)
{
    // With the width policy Ignored, a long value does not push its card wider; the widget takes
    // the width it is given and the text shrinks to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The height comes from the nominal size, not from the drawn one, so a card keeps its height
    // when its number has to shrink.
    setFixedHeight(QFontMetrics(fuente(_tamanoPx, QFont::Bold)).height());
}

void ValorAjustado::establecerTexto(const QString &texto)
{
    // An unchanged value costs neither a new layout nor a repaint, so callers can pass every
    // refreshed figure without comparing first.
    if (texto == _texto)
        return;
    _texto = texto;
    // sizeHint is measured from the text, so the layout has to be told that it changed; update()
    // then asks for the repaint.
    updateGeometry();
    update();
}

QSize ValorAjustado::sizeHint() const
{
    // Measured at the nominal size, whatever size is being drawn, so the hint does not shrink
    // along with the widget.
    const QFontMetrics medidas(fuente(_tamanoPx, QFont::Bold));
    return {medidas.horizontalAdvance(_texto), medidas.height()};
}

QSize ValorAjustado::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout squeeze the value as far as it needs; tamanoDibujado
    // then makes up for it with a smaller font.
    return {0, sizeHint().height()};
}

// The font size that makes the text fit the present width, worked out anew on each call. Nothing
// is cached, so a new text or a resize needs no further bookkeeping.
int ValorAjustado::tamanoDibujado() const
{
    const int ancho = QFontMetrics(fuente(_tamanoPx, QFont::Bold)).horizontalAdvance(_texto);
    // An empty text measures 0 and must leave here, before the division below.
    if (ancho <= width() || ancho == 0)
        return _tamanoPx;
    // Text width grows about in line with font size, so the size is scaled by the same ratio. At
    // 26 px, a text 260 wide in a widget 130 wide is drawn at 13. Rounding down leans towards
    // fitting. Below 8 it stops shrinking: a width of 50 would give 5, is drawn at 8, and the end
    // of the text is cut off at the widget's edge.
    return std::max(8, int(std::floor(_tamanoPx * double(width()) / ancho)));
}

void ValorAjustado::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setFont(fuente(tamanoDibujado(), QFont::Bold));
    // The colour is read from the palette at paint time, so a change of palette reaches the number
    // without a call here.
    pintor.setPen(palette().color(QPalette::WindowText));
    pintor.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _texto);
}

// ---- BannerAlertasStock --------------------------------------------------------------------

BannerAlertasStock::BannerAlertasStock(const ResumenAlertas &resumen,
                                       std::function<void()> verDetalle,
                                       std::function<void()> cerrar, QWidget *padre)
    : QFrame(padre)
{
    setObjectName(u"bannerAlertas"_s);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 12, 10, 12);
    fila->setSpacing(12);
    fila->addWidget(imagenIcono(Icono::advertencia, 26, QColor(colores::aviso), this), 0,
                    Qt::AlignVCenter);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    QLabel *tituloBanner = crearEtiqueta(titulo(resumen), this);
    tituloBanner->setObjectName(u"tituloBanner"_s);
    tituloBanner->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(tituloBanner);
    QLabel *lineaContadores = crearEtiqueta(contadores(resumen), this);
    lineaContadores->setObjectName(u"contadoresBanner"_s);
    colorearEtiqueta(lineaContadores, colorConOpacidad(colores::texto, 0.8));
    textos->addWidget(lineaContadores);
    // The texts take the spare width, which keeps the two buttons against the right edge.
    fila->addLayout(textos, 1);

    QPushButton *detalle = crearBoton(u"Ver detalle"_s, VarianteBoton::texto, this);
    detalle->setObjectName(u"verDetalle"_s);
    // The callback is moved into the connection and lives as long as it does. Calling an empty
    // std::function throws, hence the test; with no callback the button does nothing.
    connect(detalle, &QPushButton::clicked, this, [verDetalle = std::move(verDetalle)] {
        if (verDetalle)
            verDetalle();
    });
    fila->addWidget(detalle, 0, Qt::AlignVCenter);

    auto *botonCerrar = new QToolButton(this);
    botonCerrar->setObjectName(u"cerrarBanner"_s);
    botonCerrar->setIcon(icono(Icono::cerrar));
    botonCerrar->setToolTip(u"Cerrar"_s);
    botonCerrar->setAutoRaise(true);
    // The click only reports the wish to close. The banner neither hides nor deletes itself, so
    // the owner has to take it off the screen.
    connect(botonCerrar, &QToolButton::clicked, this, [cerrar = std::move(cerrar)] {
        if (cerrar)
            cerrar();
    });
    fila->addWidget(botonCerrar, 0, Qt::AlignVCenter);
}

void BannerAlertasStock::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(colorConOpacidad(colores::aviso, 0.5), 1));
    pintor.setBrush(colorConOpacidad(colores::aviso, 0.14));
    // The half-pixel inset centres the 1 px pen on whole pixels inside the widget; drawn on the
    // bare rect, half of the border would fall outside and be cut.
    pintor.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

QString BannerAlertasStock::titulo(const ResumenAlertas &resumen)
{
    // The total is used as it comes in the summary, not added up from the three counters shown
    // under it.
    return u"%1 producto(s) con stock bajo"_s.arg(formatearEntero(resumen.totalAlertas));
}

// Joins the counters above zero, from most to least severe. With 2 out of stock, 0 critical and 5
// low it gives "2 sin stock · 5 bajo"; with all three at zero the result is an empty string.
QString BannerAlertasStock::contadores(const ResumenAlertas &resumen)
{
    QStringList partes;
    if (resumen.sinStock > 0)
        partes << u"%1 sin stock"_s.arg(formatearEntero(resumen.sinStock));
    if (resumen.critico > 0)
        partes << u"%1 en nivel crítico"_s.arg(formatearEntero(resumen.critico));
    if (resumen.bajo > 0)
        partes << u"%1 bajo"_s.arg(formatearEntero(resumen.bajo));
    return partes.join(u" · "_s);
}

// ---- ResumenVentasHoyCard ------------------------------------------------------------------

ResumenVentasHoyCard::ResumenVentasHoyCard(const DashboardResumen &resumen,
                                           std::function<void()> verReportes, QWidget *padre)
    : QFrame(padre)
{
    setObjectName(u"resumenVentasHoy"_s);
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 18, 20, 18);
    columna->setSpacing(14);

    auto *encabezado = new QHBoxLayout;
    encabezado->setSpacing(10);
    encabezado->addWidget(imagenIcono(Icono::hoy, 22, QColor(colores::primario), this));
    QLabel *titulo = crearEtiqueta(u"Ventas de hoy"_s, this);
    titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    encabezado->addWidget(titulo, 1);
    QPushButton *reportes = crearBoton(u"Ver reportes"_s, VarianteBoton::texto, this);
    reportes->setObjectName(u"verReportes"_s);
    reportes->setIcon(icono(Icono::graficaBarras, QColor(colores::primario)));
    // Same arrangement as in the banner: the connection owns the callback, and an empty one makes
    // the click do nothing.
    connect(reportes, &QPushButton::clicked, this, [verReportes = std::move(verReportes)] {
        if (verReportes)
            verReportes();
    });
    encabezado->addWidget(reportes);
    columna->addLayout(encabezado);

    // The three figures sit in a flow layout so they can move to another row when the card is
    // narrow.
    auto *cifras = new QWidget(this);
    auto *flujo = new FlujoLayout(cifras, 16, 12);
    flujo->setContentsMargins(0, 0, 0, 0);
    flujo->addWidget(cifra(formatearEntero(resumen.ventasHoy), u"Ventas"_s, colores::primario,
                           u"cifraVentas"_s, cifras));
    flujo->addWidget(cifra(formatearMoneda(resumen.ingresosHoy), u"Ingresos"_s, colores::exito,
                           u"cifraIngresos"_s, cifras));
    flujo->addWidget(cifra(formatearMoneda(resumen.utilidadHoy), u"Utilidad"_s,
                           colores::informacion, u"cifraUtilidad"_s, cifras));
    columna->addWidget(cifras);

    // No value means there is no comparison to show, and the whole row is left out. A variation of
    // exactly 0 is still a value and does get its row.
    if (resumen.variacionIngresosPct) {
        const double variacion = *resumen.variacionIngresosPct;
        // One answer decides icon, colour and property, so the three cannot disagree.
        const bool alza = variacionAlAlza(variacion);
        const QRgb color = alza ? colores::acentoVerdeClaro : colores::error;
        auto *tendencia = new QWidget(this);
        tendencia->setObjectName(u"tendencia"_s);
        // Lets the direction be read from the widget without going by its icon or colour.
        tendencia->setProperty("alAlza", alza);
        auto *fila = new QHBoxLayout(tendencia);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(6);
        fila->addWidget(imagenIcono(alza ? Icono::tendenciaAlza : Icono::tendenciaBaja, 18,
                                    QColor::fromRgba(color), tendencia));
        // Only "%1" is a placeholder; the second percent sign is printed as it stands, right after
        // the number.
        QLabel *texto = crearEtiqueta(u"%1% vs. ayer"_s.arg(textoVariacion(variacion)), tendencia);
        texto->setObjectName(u"textoTendencia"_s);
        texto->setFont(fuente(tema::textoNormal, QFont::DemiBold));
        colorearEtiqueta(texto, QColor::fromRgba(color));
        fila->addWidget(texto, 1);
        columna->addWidget(tendencia);
    }

    // Shown when some of today's lines had no cost, so the reader knows that the profit above does
    // not cover them.
    if (resumen.lineasSinCostoHoy > 0) {
        QLabel *nota = textoGris(u"Utilidad calculada sin %1 línea(s) sin costo registrado."_s.arg(
                                     formatearEntero(resumen.lineasSinCostoHoy)),
                                 tema::textoPequeno, this);
        nota->setObjectName(u"notaSinCosto"_s);
        columna->addWidget(nota);
    }

    // The separator is added inside the condition, so a day without payments leaves no stray line.
    if (!resumen.desgloseMetodoPagoHoy.isEmpty()) {
        columna->addWidget(separador(this));
        auto *chips = new QWidget(this);
        auto *flujoChips = new FlujoLayout(chips, 8, 8);
        flujoChips->setContentsMargins(0, 0, 0, 0);
        for (const DesglosePago &pago : resumen.desgloseMetodoPagoHoy) {
            auto *chip = new QFrame(chips);
            chip->setObjectName(u"chipMetodoPago"_s);
            marcarPieza(chip, "chipInfo");
            auto *fila = new QHBoxLayout(chip);
            fila->setContentsMargins(12, 6, 12, 6);
            auto *texto = new EtiquetaRecortada(
                etiquetaMetodoPago(pago.metodoPago) + u": "_s + formatearMoneda(pago.monto), chip);
            texto->setObjectName(u"textoMetodoPago"_s);
            // Its own width up to the chip's cap, then the ellipsis.
            texto->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            // The 24 are the chip's side margins, 12 + 12, which leaves 196 for the text. If the
            // margins change, this number has to change with them, or the label and the chip will
            // no longer reach their limits together.
            texto->setMaximumWidth(kAnchoChipPago - 24);
            fila->addWidget(texto);
            chip->setMaximumWidth(kAnchoChipPago);
            flujoChips->addWidget(chip);
        }
        columna->addWidget(chips);
    }

    if (!resumen.topProductosSemana.isEmpty()) {
        columna->addWidget(separador(this));
        columna->addWidget(textoGris(u"Más vendidos esta semana"_s, tema::textoPequeno, this));
        // The type is spelled out because size() and the constant have different integer types and
        // std::min would not deduce one. Five products give 3 rows, two give 2. The rows follow
        // the order of the list; nothing is sorted here.
        const auto cuantos =
            std::min<qsizetype>(resumen.topProductosSemana.size(), kTopProductosVisibles);
        for (qsizetype i = 0; i < cuantos; ++i) {
            const ProductoTop &top = resumen.topProductosSemana.at(i);
            auto *fila = new QWidget(this);
            fila->setObjectName(u"filaTopProducto"_s);
            auto *linea = new QHBoxLayout(fila);
            linea->setContentsMargins(0, 0, 0, 0);
            linea->setSpacing(12);
            auto *nombre = new EtiquetaRecortada(top.nombreProducto, fila);
            nombre->setObjectName(u"nombreTop"_s);
            // The name takes the spare width and is shortened when there is too little, so the
            // units at the right stay whole.
            linea->addWidget(nombre, 1);
            QLabel *unidades =
                crearEtiqueta(u"%1 uds."_s.arg(formatearEntero(top.cantidadVendida)), fila);
            unidades->setObjectName(u"unidadesTop"_s);
            unidades->setWordWrap(false);
            unidades->setFont(fuente(tema::textoNormal, QFont::DemiBold));
            linea->addWidget(unidades);
            columna->addWidget(fila);
        }
    }
}

// ---- MetricCard ----------------------------------------------------------------------------

MetricCard::MetricCard(const QString &titulo, const QString &valor, const QString &leyenda,
                       Icono icono, QRgb acento, QWidget *padre)
    : QFrame(padre)
{
    setObjectName(u"metrica"_s);
    marcarComoTarjeta(this);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(18, 16, 18, 16);
    fila->setSpacing(14);
    // Inside this constructor the parameter icono hides the function of the same name; an icon
    // made with that function would need it qualified.
    fila->addWidget(new MosaicoIcono(icono, acento, 46, this), 0, Qt::AlignVCenter);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    // The value is the one part kept for later changes, through establecerValor. 26 is its largest
    // size, used whenever the text fits.
    _valor = new ValorAjustado(valor, 26, this);
    _valor->setObjectName(u"valorMetrica"_s);
    textos->addWidget(_valor);
    _titulo = new EtiquetaRecortada(titulo, this);
    _titulo->setObjectName(u"tituloMetrica"_s);
    _titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(_titulo);
    auto *caption = new EtiquetaRecortada(leyenda, this);
    caption->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(caption, QColor(colores::gris));
    textos->addWidget(caption);
    fila->addLayout(textos, 1);
}

QString MetricCard::titulo() const
{
    // The cast holds because the constructor puts an EtiquetaRecortada in _titulo; storing another
    // kind of label there would make it undefined behaviour. textoCompleto gives the title in full
    // even when the screen shows it shortened.
    return static_cast<EtiquetaRecortada *>(_titulo)->textoCompleto();
}

QString MetricCard::valor() const
{
    return _valor->texto();
}

void MetricCard::establecerValor(const QString &valor)
{
    // Replaces the number without touching the rest of the card, so a card can outlive many
    // refreshes; equal text is dropped further down.
    _valor->establecerTexto(valor);
}

// ---- PanelCard -----------------------------------------------------------------------------

PanelCard::PanelCard(const QString &titulo, QWidget *contenido, QWidget *padre) : QFrame(padre)
{
    setObjectName(u"panel"_s);
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 18, 20, 20);
    columna->setSpacing(14);
    _titulo = crearEtiqueta(titulo, this);
    _titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    columna->addWidget(_titulo);
    // The panel takes ownership of the content, which is therefore destroyed with it. The pointer
    // is used without a test and must not be null.
    contenido->setParent(this);
    columna->addWidget(contenido);
    // When a panel is made taller than its content needs, the surplus goes to this stretch, and
    // title and content stay together at the top.
    columna->addStretch(1);
}

QString PanelCard::titulo() const
{
    return _titulo->text();
}

// ---- DashboardQuickActions -----------------------------------------------------------------

DashboardQuickActions::DashboardQuickActions(std::function<void(Seccion)> onNavegar,
                                             std::function<void()> onCerrarSesion,
                                             bool esDispositivoEmparejado, QWidget *padre)
    : QWidget(padre)
{
    struct Atajo
    {
        QString etiqueta;
        Icono icono;
        Seccion seccion;
    };
    // The order here is the order on screen and also that of _secciones.
    const QList<Atajo> atajos{
        {u"Nueva venta"_s, Icono::puntoDeVenta, Seccion::ventas},
        {u"Compras"_s, Icono::recibo, Seccion::compras},
        {u"Cuentas por cobrar"_s, Icono::cartera, Seccion::cuentasPorCobrar},
        {u"Cuentas por pagar"_s, Icono::pagos, Seccion::cuentasPorPagar},
        {u"Inventario"_s, Icono::caja, Seccion::inventario},
        {u"Clientes"_s, Icono::personas, Seccion::clientes},
    };
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);
    // One callable shared by all the shortcut buttons instead of a copy for each; it is freed when
    // the last connection holding it goes.
    auto navegar = std::make_shared<std::function<void(Seccion)>>(std::move(onNavegar));
    for (const Atajo &atajo : atajos) {
        QPushButton *boton = crearBoton(atajo.etiqueta, VarianteBoton::tonal, this);
        boton->setIcon(icono(atajo.icono, QColor(colores::sobreContenedorPrimario)));
        // The target section travels with the button as a plain int, so a button can be recognised
        // without relying on its text.
        boton->setProperty("seccion", int(atajo.seccion));
        boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The section is captured by value because the list of shortcuts is local and gone by the
        // time of a click.
        connect(boton, &QPushButton::clicked, this, [navegar, seccion = atajo.seccion] {
            if (*navegar)
                (*navegar)(seccion);
        });
        columna->addWidget(boton);
        _secciones.append(boton);
    }
    // Pairing changes the wording and the icon alone; either way the click runs the same callback,
    // and what leaving means is up to the caller.
    _salida = crearBoton(esDispositivoEmparejado ? u"Cambiar de usuario"_s : u"Cerrar sesión"_s,
                         VarianteBoton::contorno, this);
    _salida->setObjectName(u"botonSalida"_s);
    _salida->setIcon(
        icono(esDispositivoEmparejado ? Icono::cambiarUsuario : Icono::cerrarSesion,
              QColor(colores::primario)));
    _salida->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_salida, &QPushButton::clicked, this, [cerrar = std::move(onCerrarSesion)] {
        if (cerrar)
            cerrar();
    });
    columna->addWidget(_salida);
}

// ---- DashboardEmptyStateCard ---------------------------------------------------------------

DashboardEmptyStateCard::DashboardEmptyStateCard(QWidget *padre) : QFrame(padre)
{
    setObjectName(u"sinCriticos"_s);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 20, 16, 20);
    columna->setSpacing(10);
    columna->addWidget(imagenIcono(Icono::caja, 36, QColor(colores::gris), this), 0,
                       Qt::AlignHCenter);
    // The message for an empty list of critical products, which CriticalProductsList puts in place
    // of its rows.
    QLabel *texto = textoGris(u"Aún no hay productos críticos por mostrar."_s, tema::textoNormal,
                              this);
    texto->setObjectName(u"textoSinCriticos"_s);
    texto->setAlignment(Qt::AlignHCenter);
    columna->addWidget(texto);
}

// ---- CriticalProductsList ------------------------------------------------------------------

CriticalProductsList::CriticalProductsList(const QList<Producto> &productos, QWidget *padre)
    : QWidget(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    // An empty list is a normal case and gets the empty-state card, so the panel around it is not
    // left blank.
    if (productos.isEmpty()) {
        columna->addWidget(new DashboardEmptyStateCard(this));
        return;
    }
    // One row for each product received, in the order received. There is no filter, sorting or
    // limit here, so the caller decides which products count as critical and how many to pass.
    for (const Producto &producto : productos) {
        auto *fila = new QWidget(this);
        fila->setObjectName(u"filaCritico"_s);
        auto *linea = new QHBoxLayout(fila);
        linea->setContentsMargins(0, 0, 0, 0);
        linea->setSpacing(12);
        linea->addWidget(new MosaicoIcono(Icono::caja, colores::aviso, 36, fila), 0,
                         Qt::AlignVCenter);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto *nombre = new EtiquetaRecortada(producto.nombre, fila);
        nombre->setObjectName(u"nombreCritico"_s);
        nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
        textos->addWidget(nombre);
        // Stock and price go in through a single arg call, which fills both places at once. For a
        // stock of 4 the line starts with "Stock: 4 · Venta:".
        auto *detalle = new EtiquetaRecortada(
            u"Stock: %1 · Venta: %2"_s.arg(formatearEntero(producto.stockActual),
                                           formatearMoneda(producto.precioVenta)),
            fila);
        detalle->setObjectName(u"detalleCritico"_s);
        colorearEtiqueta(detalle, QColor(colores::textoSecundario));
        textos->addWidget(detalle);
        linea->addLayout(textos, 1);
        columna->addWidget(fila);
    }
}

// ---- OperationalSnapshot -------------------------------------------------------------------

OperationalSnapshot::OperationalSnapshot(const QList<Fila> &filas, QWidget *padre)
    : QWidget(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);
    for (const Fila &f : filas) {
        auto *bloque = new QWidget(this);
        bloque->setObjectName(u"filaSnapshot"_s);
        // The rows share one object name, so this property is what tells them apart.
        bloque->setProperty("etiqueta", f.etiqueta);
        auto *pila = new QVBoxLayout(bloque);
        pila->setContentsMargins(0, 0, 0, 0);
        pila->setSpacing(6);
        auto *linea = new QHBoxLayout;
        linea->setSpacing(8);
        linea->addWidget(imagenIcono(f.icono, 18, QColor(colores::primario), bloque));
        QLabel *etiqueta = crearEtiqueta(f.etiqueta, bloque);
        linea->addWidget(etiqueta, 1);
        // The text gets the value as it came, while the bar below limits its own copy to the range
        // 0 to 1. With 0.75 the bar is three quarters full; with 1.2 it is simply full.
        QLabel *valor = crearEtiqueta(textoPorcentaje(f.valor), bloque);
        valor->setObjectName(u"valorSnapshot"_s);
        valor->setWordWrap(false);
        valor->setFont(fuente(tema::textoNormal, QFont::Bold));
        linea->addWidget(valor);
        pila->addLayout(linea);
        pila->addWidget(new BarraProgreso(f.valor, colores::primario, bloque));
        columna->addWidget(bloque);
    }
}

// ---- AlertsList ----------------------------------------------------------------------------

AlertsList::AlertsList(const QStringList &alertas, QWidget *padre) : QWidget(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    // With no alerts the list stays empty: unlike CriticalProductsList, it puts nothing in place
    // of the rows.
    for (const QString &alerta : alertas) {
        // Each row is a bare layout, so its icon and label are children of the list itself and are
        // destroyed with it.
        auto *fila = new QHBoxLayout;
        fila->setSpacing(10);
        // Aligned to the top so the icon stays beside the first line when a message takes several.
        fila->addWidget(imagenIcono(Icono::info, 20, QColor(colores::informacion), this), 0,
                        Qt::AlignTop);
        QLabel *texto = crearEtiqueta(alerta, this);
        texto->setObjectName(u"textoAlerta"_s);
        texto->setFont(fuente(tema::textoNormal, QFont::DemiBold));
        fila->addWidget(texto, 1);
        columna->addLayout(fila);
    }
}

} // namespace tvx
