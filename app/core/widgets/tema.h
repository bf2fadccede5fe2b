#pragma once

#include "core/utils/colores.h"

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QApplication;
class QLabel;
class QPushButton;
class QWidget;

namespace tvx {

namespace tema {
inline constexpr int radioTarjeta = 22;
inline constexpr int radioCampo = 16;

// Text sizes in logical pixels.
inline constexpr int textoNormal = 14;
inline constexpr int textoPequeno = 12;
inline constexpr int textoGrande = 18;
inline constexpr int textoTitulo = 24;
} // namespace tema

// `opacidad` from 0 to 1.
QColor colorConOpacidad(QRgb color, double opacidad);
// The same colour written for a style sheet: "rgba(r, g, b, a)".
QString colorCss(QRgb color, double opacidad = 1.0);

// Installs the dark palette, the fonts and the one style sheet of the app.
void aplicarTema(QApplication &aplicacion);

// The app's font at a pixel size and weight.
QFont fuente(int tamanoPx = tema::textoNormal, QFont::Weight peso = QFont::Normal);

enum class VarianteBoton { lleno, contorno, texto, tonal };

// Marks a button so the style sheet draws it as the given variant (a plain QPushButton is filled).
void aplicarVariante(QAbstractButton *boton, VarianteBoton variante);
QPushButton *crearBoton(const QString &texto, VarianteBoton variante = VarianteBoton::lleno,
                        QWidget *padre = nullptr);

// Colours a button beyond its variant: a filled one takes `color` as its background (white
// text), an outlined one as its text and border, a text one as its text. `color` is a role from
// `colores`.
void colorearBoton(QAbstractButton *boton, QRgb color);

// The look of one piece: what is set is drawn by a style sheet of the piece's own that reaches
// none of its children. Colours come from `colores`.
struct Aspecto
{
    QColor fondo{};
    QColor texto{};
    QColor borde{};         // 1 px, all round
    QColor bordeInferior{}; // 1 px, the bottom side only
    bool sinBorde = false;
    int radio = -1;
    int rellenoV = -1; // padding, top and bottom
    int rellenoH = -1; // padding, left and right (the vertical one when unset)
    QColor fondoDeshabilitado{};
};
void darAspecto(QWidget *pieza, const Aspecto &aspecto);

// Marks a QFrame so the style sheet paints it as a flat card.
void marcarComoTarjeta(QWidget *marco);

// A widget's text colour through its palette (no style sheet of its own).
void colorearTexto(QWidget *widget, const QColor &color);
// Marks a widget for one of the kit's pieces in the app's style sheet ("chipInfo", "chip",
// "pildora", "panelLateral", "subpestanas", "campoPin").
void marcarPieza(QWidget *widget, const char *marca);
// A label for outside text: never rich text, wraps.
QLabel *crearEtiqueta(const QString &texto, QWidget *padre = nullptr);
// Gives a label one colour (alpha included) through the palette.
void colorearEtiqueta(QLabel *etiqueta, const QColor &color);

// The tones of the deliveries board's action buttons. The app's style sheet colours a button by
// the name set as its "tono" property; the icon takes the same colour.
enum class TonoAccion { morado, informacion, exito, error, gris };
QString nombreTono(TonoAccion tono);
QRgb colorTono(TonoAccion tono);

} // namespace tvx
