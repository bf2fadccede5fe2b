#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QApplication;
class QLabel;
class QPushButton;
class QWidget;

namespace tvx {

// The app's colours, in one place. Pages that paint take them from here.
namespace colores {
inline constexpr QRgb semilla = 0xFF7C5CFF;
inline constexpr QRgb primario = 0xFFCBBEFF; // the seed lifted for a dark background
inline constexpr QRgb sobrePrimario = 0xFF32168F;
inline constexpr QRgb contenedorPrimario = 0xFF4A3695;
inline constexpr QRgb secundario = 0xFF22C55E;
inline constexpr QRgb terciario = 0xFF38BDF8;
inline constexpr QRgb superficie = 0xFF101828;
inline constexpr QRgb fondo = 0xFF0B1020;
inline constexpr QRgb tarjeta = 0xFF121A2D;
inline constexpr QRgb texto = 0xFFE6E1EC;
inline constexpr QRgb textoSecundario = 0xFFCAC4D0;
inline constexpr QRgb contorno = 0xFF938F99;
inline constexpr QRgb contornoSuave = 0xFF2B3550;
inline constexpr QRgb error = 0xFFEF4444;
inline constexpr QRgb exito = 0xFF22C55E;
inline constexpr QRgb aviso = 0xFFF59E0B;
inline constexpr QRgb informacion = 0xFF38BDF8;
inline constexpr QRgb gris = 0xFF9E9E9E;
inline constexpr QRgb blanco = 0xFFFFFFFF;
// Accents of the back-office pages (message bars, stock pills).
inline constexpr QRgb acentoRojo = 0xFFFF5252;
inline constexpr QRgb acentoVerde = 0xFF69F0AE;
inline constexpr QRgb acentoNaranja = 0xFFFFAB40;
inline constexpr QRgb acentoVerdeClaro = 0xFFB2FF59;
// Status pills and badges that need a hue of their own.
inline constexpr QRgb morado = 0xFF7C5CFF;
inline constexpr QRgb naranja = 0xFFF97316;
inline constexpr QRgb rojoOscuro = 0xFFD32F2F;
} // namespace colores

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

// Marks a QFrame so the style sheet paints it as a flat card.
void marcarComoTarjeta(QWidget *marco);

// A widget's text colour through its palette (no style sheet of its own).
void colorearTexto(QWidget *widget, const QColor &color);
// Marks a widget for one of the kit's pieces in the app's style sheet ("chipInfo", "chip",
// "pildora").
void marcarPieza(QWidget *widget, const char *marca);
// A label for outside text: never rich text, wraps.
QLabel *crearEtiqueta(const QString &texto, QWidget *padre = nullptr);
// Gives a label one colour (alpha included) through the palette.
void colorearEtiqueta(QLabel *etiqueta, const QColor &color);

} // namespace tvx
