/*
 * Defines the look of the whole application and the helpers that apply it to single widgets.
 * aplicarTema() installs the style, font, palette and style sheet. The sheet selects by dynamic
 * properties such as tvxVariante, tvxPieza and tvxTarjeta, and the marking helpers set those
 * properties, so a value spelled differently on either side simply gets no rule. Colours that vary
 * by widget go into that widget's own sheet or palette instead. Run aplicarTema() before building
 * widgets, because fuente() copies the application font of the moment.
 */
#include "core/widgets/tema.h"

#include "core/utils/en_segundo_plano.h"
#include "core/widgets/etiqueta_ajustada.h"
#include "core/widgets/guardias_formulario.h"
#include "core/widgets/iconos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>

namespace tvx {

using namespace Qt::StringLiterals;

// Writes the alpha as an integer from 0 to 255, not as a fraction: an opaque colour at opacity
// 0.14 comes out with an alpha of about 36.
QString colorCss(QRgb color, double opacidad)
{
    const QColor c = colorConOpacidad(color, opacidad);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

namespace {

// Ties a tone to the name used in the sheet's selectors and to its colour, so that the sheet,
// nombreTono() and colorTono() cannot drift apart.
struct DefinicionTono
{
    TonoAccion tono;
    const char *nombre;
    QRgb color;
};
// The last entry doubles as the fallback of definicionTono(), so gris has to stay at the end. A
// tone added here gets its button rule in hoja() without further changes.
constexpr DefinicionTono kTonosAccion[] = {
    {TonoAccion::morado, "morado", colores::morado},
    {TonoAccion::informacion, "informacion", colores::informacion},
    {TonoAccion::exito, "exito", colores::exito},
    {TonoAccion::error, "error", colores::error},
    {TonoAccion::gris, "gris", colores::grisPizarraTenue},
};

// The reference points into the constant table, so it stays valid for the whole run.
const DefinicionTono &definicionTono(TonoAccion tono)
{
    for (const DefinicionTono &d : kTonosAccion)
        if (d.tono == tono)
            return d;
    // A tone without an entry is drawn as the last one instead of failing.
    return kTonosAccion[std::size(kTonosAccion) - 1];
}

// Returns the complete application sheet: a template with named colours, followed by rules
// generated from the tone table and the cash states. Where a border thickens on focus, the padding
// gives up the same amount so that the contents do not move: a field goes from 1px of border and
// 10px of padding to 2px and 9px, 11px either way. Among rules of equal weight the later one wins,
// so the order of the blocks matters, and a box with both an error and the focus has a rule of its
// own.
QString hoja()
{
    using namespace colores;
    // Placeholders keep the sheet readable; each %-name is replaced below.
    QString css = QStringLiteral(R"(
QDialog { background: %dialogo; }
QFrame[tvxTarjeta="true"] { background: %tarjeta; border: none; border-radius: 22px; }
QToolTip { background: %texto; color: %sobreTexto; border: none; padding: 6px 8px; }

QPushButton {
    background: %primario; color: %sobrePrimario; border: none; border-radius: 20px;
    padding: 9px 20px; font-weight: 600; min-height: 22px;
}
QPushButton:hover { background: %primarioHover; }
QPushButton:pressed { background: %primarioPresion; }
QPushButton:focus { outline: none; }
QPushButton:disabled { background: %deshabilitadoFondo; color: %deshabilitadoTexto; }
QPushButton[tvxVariante="tonal"] {
    background: %contenedorPrimario; color: %sobreContenedorPrimario;
}
QPushButton[tvxVariante="tonal"]:hover { background: %tonalHover; }
QPushButton[tvxVariante="tonal"]:disabled { background: %deshabilitadoFondo; color: %deshabilitadoTexto; }
QPushButton[tvxVariante="contorno"] {
    background: transparent; color: %primario; border: 1px solid %contorno;
}
QPushButton[tvxVariante="contorno"]:hover { background: %primarioVelo; }
QPushButton[tvxVariante="texto"] { background: transparent; color: %primario; padding: 9px 12px; }
QPushButton[tvxVariante="texto"]:hover { background: %primarioVelo; }
QPushButton[tvxVariante="texto"][tvxPeligro="true"] { color: %error; }
QPushButton[tvxVariante="contorno"]:disabled, QPushButton[tvxVariante="texto"]:disabled {
    background: transparent; color: %deshabilitadoTexto; border-color: %deshabilitadoFondo;
}

QToolButton {
    background: transparent; color: %textoSecundario; border: none; border-radius: 18px;
    padding: 6px;
}
QToolButton:hover { background: %veloClaro; }
QToolButton:pressed { background: %veloPresion; }

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit,
QDateTimeEdit, QTimeEdit {
    background: %tarjeta; color: %texto; border: 1px solid %contorno; border-radius: 16px;
    padding: 10px 14px; selection-background-color: %primario; selection-color: %sobrePrimario;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus, QDateTimeEdit:focus, QTimeEdit:focus {
    border: 2px solid %primario; padding: 9px 13px;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled, QSpinBox:disabled,
QDoubleSpinBox:disabled, QDateEdit:disabled {
    color: %deshabilitadoTexto; border-color: %deshabilitadoFondo;
}
QComboBox[tvxError="true"] { border: 1px solid %error; }
/* The list opens under the box with up to maxVisibleItems rows, not laid over the box, where
   it is cut to the few rows that fit on the window's side. */
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 30px; }
QComboBox::down-arrow, QDateEdit::down-arrow, QDateTimeEdit::down-arrow {
    image: url(:/tvx/flecha_abajo.png); width: 16px; height: 16px;
}
QDateEdit::drop-down, QDateTimeEdit::drop-down { border: none; width: 30px; }
QSpinBox, QDoubleSpinBox, QTimeEdit { padding-right: 28px; }
QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button,
QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button {
    border: none; background: transparent; width: 24px;
}
QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button {
    subcontrol-origin: border; subcontrol-position: top right; margin: 4px 6px 0px 0px;
}
QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button {
    subcontrol-origin: border; subcontrol-position: bottom right; margin: 0px 6px 4px 0px;
}
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow {
    image: url(:/tvx/flecha_arriba.png); width: 12px; height: 12px;
}
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow {
    image: url(:/tvx/flecha_abajo.png); width: 12px; height: 12px;
}

QCheckBox, QRadioButton { spacing: 10px; }
QCheckBox::indicator, QRadioButton::indicator {
    width: 16px; height: 16px; border: 2px solid %textoSecundario; background: transparent;
}
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator { border-radius: 10px; }
QCheckBox::indicator:checked {
    background: %primario; border-color: %primario; image: url(:/tvx/check.png);
}
QRadioButton::indicator:checked {
    border-color: %primario;
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
                                stop: 0 %primario, stop: 0.55 %primario, stop: 0.6 transparent);
}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %deshabilitadoTexto; }
QCheckBox:disabled, QRadioButton:disabled { color: %deshabilitadoTexto; }
QComboBox QAbstractItemView {
    background: %dialogo; color: %texto; border: 1px solid %contornoSuave;
    selection-background-color: %primarioVelo; selection-color: %texto; outline: none;
}
QCalendarWidget QWidget#qt_calendar_navigationbar { background: %superficie; }
QCalendarWidget QToolButton { color: %texto; font-weight: 600; }

QFrame[tvxCaja="true"] { background: %tarjeta; border: 1px solid %contorno; border-radius: 16px; }
QFrame[tvxCaja="true"][tvxEnfocado="true"] { border: 2px solid %primario; }
QFrame[tvxCaja="true"][tvxError="true"] { border: 1px solid %error; }
QFrame[tvxCaja="true"][tvxError="true"][tvxEnfocado="true"] { border: 2px solid %error; }
QFrame[tvxCaja="true"][tvxSoloLectura="true"] { border-color: %contornoSuave; }
QLineEdit[tvxDentroDeCaja="true"], QPlainTextEdit[tvxDentroDeCaja="true"] {
    background: transparent; border: none; padding: 0px;
}

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %barra; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: %barra; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: %barraHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QTabWidget::pane { border: none; }
QTabBar::tab {
    background: transparent; color: %textoSecundario; padding: 10px 18px;
    border: none; border-bottom: 2px solid transparent;
}
QTabBar::tab:selected { color: %primario; border-bottom: 2px solid %primario; }
QTabBar::tab:hover { background: %veloClaro; }

QTableView, QListView, QTreeView {
    background: %tarjeta; color: %texto; border: none; gridline-color: %contornoSuave;
    alternate-background-color: %superficie; selection-background-color: %primarioVelo;
    selection-color: %texto;
}
QHeaderView { background: %superficie; border: none; }
QTableCornerButton::section { background: %superficie; border: none; }
QHeaderView::section {
    background: %superficie; color: %textoSecundario; border: none; padding: 8px;
    font-weight: 600;
}

QMenu { background: %dialogo; color: %texto; border: 1px solid %contornoSuave; padding: 6px; }
QMenu::item { padding: 8px 24px; border-radius: 8px; }
QMenu::item:selected { background: %primarioVelo; }

QProgressBar {
    background: %primarioVelo; border: none; border-radius: 2px; max-height: 4px;
    text-align: center;
}
QProgressBar::chunk { background: %primario; border-radius: 2px; }

QFrame[tvxPieza="chipInfo"] {
    background: %interior; border: 1px solid %contornoSuave; border-radius: 17px;
}
QPushButton[tvxPieza="chip"] {
    background: transparent; color: %texto; border: 1px solid %contorno; border-radius: 16px;
    padding: 6px 14px; font-weight: 500; min-height: 18px;
}
QPushButton[tvxPieza="chip"]:hover { background: %veloClaro; }
QPushButton[tvxPieza="chip"]:checked {
    background: %contenedorPrimario; color: %sobreContenedorPrimario;
    border: 1px solid %contenedorPrimario;
}
/* A button reached with Tab shows a ring, drawn in part of its padding: it keeps its size. */
QPushButton[tvxFocoTeclado="true"] { border: 2px solid %sobrePrimario; padding: 7px 18px; }
QPushButton[tvxVariante="contorno"][tvxFocoTeclado="true"] {
    border: 2px solid %primario; padding: 8px 19px;
}
QPushButton[tvxVariante="texto"][tvxFocoTeclado="true"] {
    border: 2px solid %primario; padding: 7px 10px;
}
QPushButton[tvxPieza="chip"][tvxFocoTeclado="true"] { border: 2px solid %primario; padding: 5px 13px; }
QLabel[tvxPieza="pildora"] {
    background: %pildoraVelo; color: %primario; border: 1px solid %pildoraVelo; border-radius: 11px;
    padding: 3px 10px;
}
QFrame[tvxPieza="panelLateral"] {
    background: %superficie; border-top-right-radius: 16px; border-bottom-right-radius: 16px;
}
QTabBar[tvxPieza="subpestanas"]::tab:selected { border-bottom: 2px solid %semilla; }
QLineEdit[tvxPieza="campoPin"] { lineedit-password-character: 8226; }

/* The sales counter's pieces (marcarVentas). */
QFrame[tvxVentas="tarjetaLinea"] {
    background: %interior; border: 1px solid %contornoSuave; border-radius: 18px;
}
/* The product card and its stock badge draw their own rounded backgrounds (ProductCard). */
QLabel[tvxVentas="insigniaVerde"] { color: %verdeClaroAcento; padding: 4px 11px; }
QLabel[tvxVentas="insigniaRoja"] { color: %rojoAcento; padding: 4px 11px; }
QFrame[tvxVentas="aviso"] { background: %fondoAmbar; border: none; border-radius: 22px; }
QFrame[tvxVentas="pieCarrito"] { background: %superficie; border-top: 1px solid %contornoSuave; }
QFrame[tvxVentas="divisor"] {
    background: %contornoSuave; border: none; min-height: 1px; max-height: 1px;
}
QToolButton[tvxVentas="cantidad"] {
    color: %texto; border: 1px solid %contorno; border-radius: 12px; padding: 4px 12px;
    font-weight: 700; min-width: 24px;
}
QToolButton[tvxVentas="paso"] {
    color: %texto; border: 1px solid %contornoSuave; border-radius: 14px; min-width: 16px;
    min-height: 16px; font-weight: 700;
}
)");
    // For example, replacing %texto first would turn %textoSecundario into a colour followed by
    // "Secundario", and Qt could not read that declaration. A new placeholder in the template
    // needs an entry here, placed before any shorter name that it begins with.
    const QList<std::pair<QString, QString>> valores = {
        // Longer names first so a name that starts another is not replaced inside it.
        {u"%sobreContenedorPrimario"_s, colorCss(sobreContenedorPrimario)},
        {u"%sobreTexto"_s, colorCss(sobreTexto)},
        {u"%primarioHover"_s, colorCss(0xFFDAD0FF)},
        {u"%primarioPresion"_s, colorCss(0xFFB9A9FF)},
        {u"%primarioVelo"_s, colorCss(primario, 0.14)},
        {u"%pildoraVelo"_s, colorCss(primario, 0.16)},
        {u"%interior"_s, colorCss(interior)},
        {u"%primario"_s, colorCss(primario)},
        {u"%sobrePrimario"_s, colorCss(sobrePrimario)},
        {u"%contenedorPrimario"_s, colorCss(contenedorPrimario)},
        {u"%tonalHover"_s, colorCss(0xFF5A45A8)},
        {u"%deshabilitadoFondo"_s, colorCss(texto, 0.12)},
        {u"%deshabilitadoTexto"_s, colorCss(texto, 0.38)},
        {u"%textoSecundario"_s, colorCss(textoSecundario)},
        {u"%texto"_s, colorCss(texto)},
        {u"%contornoSuave"_s, colorCss(contornoSuave)},
        {u"%contorno"_s, colorCss(contorno)},
        {u"%tarjeta"_s, colorCss(tarjeta)},
        {u"%dialogo"_s, colorCss(dialogo)},
        {u"%superficie"_s, colorCss(superficie)},
        {u"%error"_s, colorCss(error)},
        {u"%veloClaro"_s, colorCss(blanco, 0.08)},
        {u"%veloPresion"_s, colorCss(blanco, 0.14)},
        {u"%barraHover"_s, colorCss(texto, 0.40)},
        {u"%barra"_s, colorCss(texto, 0.22)},
        {u"%semilla"_s, colorCss(semilla)},
        {u"%fondoAmbar"_s, colorCss(fondoAmbar)},
        {u"%rojoAcento"_s, colorCss(acentoRojo)},
        {u"%verdeClaroAcento"_s, colorCss(acentoVerdeClaro)},
    };
    // The inserted values contain no percent sign, so a later pass cannot alter an earlier result.
    for (const auto &[nombre, valor] : valores)
        css.replace(nombre, valor);
    // The deliveries board's action buttons by tone, its cash chip by state, and its total.
    for (const DefinicionTono &tono : kTonosAccion)
        css += u"#accion[tono=\"%1\"] { color: %2; background: %3; border: none; "
               u"border-radius: 8px; padding: 4px 10px; }\n"_s.arg(QString::fromLatin1(tono.nombre),
                                                                   colorCss(tono.color),
                                                                   colorCss(tono.color, 0.14));
    // The first of each pair must equal the chip's estado property; with another value the chip
    // gets neither of these rules. The background is the text colour at 15% opacity.
    for (const auto &[estado, color] :
         {std::pair{"cobrado", exito}, std::pair{"pendiente", naranja}})
        css += u"#chipCod[estado=\"%1\"] { color: %2; background: %3; border-radius: 8px; "
               u"padding: 2px 6px; }\n"_s.arg(QString::fromLatin1(estado), colorCss(color),
                                             colorCss(color, 0.15));
    css += u"#totalEntrega { color: %1; }\n"_s.arg(colorCss(exito));
    return css;
}

// Covers what is painted from the palette instead of the sheet. Both draw on the same named
// colours, so a change to one of those reaches the two; the few literal values here have to be
// changed by hand.
QPalette paleta()
{
    using namespace colores;
    QPalette p;
    // Active and inactive share one colour, so a window keeps its look when it loses the focus.
    // Only the disabled group can differ.
    const auto poner = [&p](QPalette::ColorRole rol, QColor activo, QColor deshabilitado) {
        p.setColor(QPalette::Active, rol, activo);
        p.setColor(QPalette::Inactive, rol, activo);
        p.setColor(QPalette::Disabled, rol, deshabilitado);
    };
    // The same 38% of the text colour that the sheet uses for %deshabilitadoTexto, so disabled
    // text matches whichever of the two paints it.
    const QColor textoDeshabilitado = colorConOpacidad(texto, 0.38);
    poner(QPalette::Window, QColor(fondo), QColor(fondo));
    poner(QPalette::WindowText, QColor(texto), textoDeshabilitado);
    poner(QPalette::Base, QColor(tarjeta), QColor(tarjeta));
    poner(QPalette::AlternateBase, QColor(superficie), QColor(superficie));
    poner(QPalette::Text, QColor(texto), textoDeshabilitado);
    // Placeholders start at 60% opacity and drop to half of that when disabled, so they stay
    // fainter than typed text in both states.
    poner(QPalette::PlaceholderText, colorConOpacidad(textoSecundario, 0.6),
          colorConOpacidad(textoSecundario, 0.3));
    poner(QPalette::Button, QColor(superficie), QColor(superficie));
    poner(QPalette::ButtonText, QColor(texto), textoDeshabilitado);
    poner(QPalette::BrightText, QColor(blanco), QColor(blanco));
    poner(QPalette::Highlight, QColor(primario), colorConOpacidad(primario, 0.3));
    poner(QPalette::HighlightedText, QColor(sobrePrimario), QColor(sobrePrimario));
    poner(QPalette::ToolTipBase, QColor(texto), QColor(texto));
    poner(QPalette::ToolTipText, QColor(sobreTexto), QColor(sobreTexto));
    poner(QPalette::Link, QColor(terciario), QColor(terciario));
    poner(QPalette::LinkVisited, QColor(terciario), QColor(terciario));
    poner(QPalette::Light, QColor(0xFF2A3450), QColor(0xFF2A3450));
    poner(QPalette::Midlight, QColor(superficieMedia), QColor(superficieMedia));
    poner(QPalette::Mid, QColor(contornoSuave), QColor(contornoSuave));
    poner(QPalette::Dark, QColor(0xFF070A14), QColor(0xFF070A14));
    poner(QPalette::Shadow, QColor(0xFF000000), QColor(0xFF000000));
    return p;
}

// Fusion with the app's own cross on a search field's clear button: the style's own asks the
// desktop's icon theme for it, a walk of the theme's folders on every field built (tens of
// milliseconds on each opening of the counter under X).
class EstiloTovaral : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the base style, so the caller must not delete it.
    explicit EstiloTovaral(QStyle *base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap cual, const QStyleOption *opcion,
                       const QWidget *widget) const override
    {
        // Only this one icon is replaced; every other request goes on to the base style.
        if (cual == SP_LineEditClearButton)
            return icono(Icono::cerrar);
        return QProxyStyle::standardIcon(cual, opcion, widget);
    }
};

} // namespace

// Scales the alpha the colour already has instead of replacing it: a half-transparent colour at
// 0.5 ends up about a quarter opaque. Opacities outside 0 to 1 are clamped, so 1.5 leaves the
// colour as it was.
QColor colorConOpacidad(QRgb color, double opacidad)
{
    QColor c = QColor::fromRgba(color);
    c.setAlphaF(static_cast<float>(qBound(0.0, opacidad, 1.0) * c.alphaF()));
    return c;
}

// Keeps the families of the application font and changes only size and weight. The size is in
// pixels and must be above zero, or Qt rejects it.
QFont fuente(int tamanoPx, QFont::Weight peso)
{
    QFont f = QApplication::font();
    f.setPixelSize(tamanoPx);
    f.setWeight(peso);
    return f;
}

// Meant for start-up, once the QApplication exists. Widgets made afterwards take the style, font,
// palette and sheet from the application without any call of their own.
void aplicarTema(QApplication &aplicacion)
{
    // If Qt cannot create Fusion, the current style stays and the rest of the theme is still
    // applied. The application takes ownership of the new style.
    if (QStyle *estilo = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new EstiloTovaral(estilo));
    QFont base;
    // Segoe UI on Windows; the free families elsewhere.
    base.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    base.setPixelSize(tema::textoNormal);
    QApplication::setFont(base);
    QApplication::setPalette(paleta());
    aplicacion.setStyleSheet(hoja());
    instalarGuardiasFormulario(aplicacion);
    limitarPoolGlobalAlPintado();
}

// Records the variant as a property that the sheet's selectors read. It can be called again on a
// live button to change its look; a null button is ignored.
void aplicarVariante(QAbstractButton *boton, VarianteBoton variante)
{
    if (!boton)
        return;
    // Indexed by the enum's numeric value, so the names must follow the order of VarianteBoton,
    // and a new variant needs its name here. The sheet has no rule for "lleno": such a button
    // keeps the plain QPushButton look.
    static const char *const nombres[] = {"lleno", "contorno", "texto", "tonal"};
    boton->setProperty("tvxVariante", QString::fromLatin1(nombres[static_cast<int>(variante)]));
    // Qt does not evaluate property selectors again when a property changes. Unpolishing and
    // polishing makes it match the rules anew; without this, a button already polished would keep
    // its old look.
    boton->style()->unpolish(boton);
    boton->style()->polish(boton);
}

// The parent, when given, owns the button. With a null parent that falls to the caller or to the
// layout that later places it.
QPushButton *crearBoton(const QString &texto, VarianteBoton variante, QWidget *padre)
{
    auto *boton = new QPushButton(texto, padre);
    boton->setCursor(Qt::PointingHandCursor);
    aplicarVariante(boton, variante);
    return boton;
}

// Reads the variant to decide what the colour applies to, so aplicarVariante() must come first.
// The result replaces the button's own sheet, including one set by darAspecto().
void colorearBoton(QAbstractButton *boton, QRgb color)
{
    // name() gives the #rrggbb form, so any transparency in the colour is dropped.
    const QString nombre = QColor(color).name();
    const QString variante = boton->property("tvxVariante").toString();
    // An outlined button takes the colour on its text and border, a text button on its text alone.
    // The others, tonal or unmarked ones included, are filled with it and get white text.
    if (variante == u"contorno")
        boton->setStyleSheet(u"QPushButton { color: %1; border-color: %1; }"_s.arg(nombre));
    else if (variante == u"texto")
        boton->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(nombre));
    else
        boton->setStyleSheet(u"QPushButton { background: %1; color: %2; }"_s.arg(
            nombre, QColor(colores::blanco).name()));
}

// Turns the fields that are set into one rule on the piece's own sheet. An invalid colour or a
// negative measure means "not set" and writes nothing. The sheet is rebuilt from scratch each
// time, so a second call does not keep what the first one set.
void darAspecto(QWidget *pieza, const Aspecto &aspecto)
{
    // The #aarrggbb form keeps the transparency, which plain name() would lose.
    const auto css = [](const QColor &c) { return c.name(QColor::HexArgb); };
    QStringList reglas;
    if (aspecto.fondo.isValid())
        reglas << u"background: "_s + css(aspecto.fondo);
    if (aspecto.texto.isValid())
        reglas << u"color: "_s + css(aspecto.texto);
    // The three border rules go from general to specific because a later declaration overrides an
    // earlier one. With sinBorde and bordeInferior set, the result is "border: none;
    // border-bottom: 1px solid ...", a single line at the bottom; in the reverse order the line
    // would vanish.
    if (aspecto.sinBorde)
        reglas << u"border: none"_s;
    if (aspecto.borde.isValid())
        reglas << u"border: 1px solid "_s + css(aspecto.borde);
    if (aspecto.bordeInferior.isValid())
        reglas << u"border-bottom: 1px solid "_s + css(aspecto.bordeInferior);
    if (aspecto.radio >= 0)
        reglas << u"border-radius: %1px"_s.arg(aspecto.radio);
    // The vertical padding governs: without it no padding is written, and it stands in for a
    // missing horizontal one. With rellenoV 6 and rellenoH -1 the rule is "padding: 6px 6px".
    if (aspecto.rellenoV >= 0)
        reglas << u"padding: %1px %2px"_s.arg(aspecto.rellenoV)
                      .arg(aspecto.rellenoH >= 0 ? aspecto.rellenoH : aspecto.rellenoV);
    // A mark of the piece's own: unlike its name or class, no child shares it and a later
    // rename does not lose it.
    QVariant marca = pieza->property("tvxAspecto");
    // A piece keeps its first mark on later calls, so restyling reused widgets does not use up
    // numbers.
    if (!marca.isValid()) {
        // The counter is shared by all pieces and numbers them from 1. It has no lock, in keeping
        // with Qt's rule that widgets are handled only in the GUI thread.
        static int siguiente = 0;
        marca = ++siguiente;
        pieza->setProperty("tvxAspecto", marca);
    }
    const QString selector = u"[tvxAspecto=\"%1\"]"_s.arg(marca.toInt());
    QString hoja = selector + u" { "_s + reglas.join(u"; "_s) + u"; }"_s;
    // A separate rule that changes only the background; the other declarations still hold while
    // the piece is disabled.
    if (aspecto.fondoDeshabilitado.isValid())
        hoja += u" "_s + selector + u":disabled { background: "_s +
                css(aspecto.fondoDeshabilitado) + u"; }"_s;
    pieza->setStyleSheet(hoja);
}

// The sheet's card rule is written for QFrame, so the widget has to be one for the rounded
// background to appear. Unlike marcarPieza() it does not polish again, so call it before the
// widget is first shown, as the card constructors do.
void marcarComoTarjeta(QWidget *marco)
{
    marco->setProperty("tvxTarjeta", true);
    // Lets a QWidget subclass paint the background given by the sheet, which Qt otherwise leaves
    // out for some of them.
    marco->setAttribute(Qt::WA_StyledBackground, true);
}

// Works through the palette, so the widget's own sheet is left alone. The disabled group gets the
// colour too: the text does not fade when the widget is disabled.
void colorearTexto(QWidget *widget, const QColor &color)
{
    QPalette paleta = widget->palette();
    for (const auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Labels draw with WindowText and input fields with Text, so setting both covers either
        // kind.
        paleta.setColor(grupo, QPalette::WindowText, color);
        paleta.setColor(grupo, QPalette::Text, color);
    }
    widget->setPalette(paleta);
}

// The mark must match a tvxPieza value in hoja(), and the widget must be of the class named there
// or derive from it. A QLabel marked "chipInfo" matches the QFrame rule because QLabel is a
// QFrame.
void marcarPieza(QWidget *widget, const char *marca)
{
    widget->setProperty("tvxPieza", QString::fromLatin1(marca));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    // Matches the selectors again, so the mark also takes effect on a widget that was already
    // polished.
    if (widget->style()) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

QLabel *crearEtiqueta(const QString &texto, QWidget *padre)
{
    auto *etiqueta = new EtiquetaAjustada(padre);
    // Set before the text so that names or notes containing markup are shown literally and not
    // read as rich text.
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setText(texto);
    etiqueta->setWordWrap(true);
    return etiqueta;
}

// Replaces the label's own sheet with this single colour, alpha included. Anything darAspecto()
// had set on the label is lost.
void colorearEtiqueta(QLabel *etiqueta, const QColor &color)
{
    const QString hoja = QStringLiteral("color: rgba(%1, %2, %3, %4);")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha());
    // Qt polishes the label again even for the same sheet; reused list rows pass it often.
    if (etiqueta->styleSheet() != hoja)
        etiqueta->setStyleSheet(hoja);
}

// The name to put in a widget's tono property so that the sheet's #accion rules match it; a tone
// without an entry gives "gris".
QString nombreTono(TonoAccion tono)
{
    return QString::fromLatin1(definicionTono(tono).nombre);
}

// Shares the lookup with nombreTono(), so the name and the colour of a tone come from the same
// entry, the fallback included.
QRgb colorTono(TonoAccion tono)
{
    return definicionTono(tono).color;
}

} // namespace tvx
