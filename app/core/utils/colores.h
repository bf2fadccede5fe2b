#pragma once

#include <QtGui/qrgb.h>

namespace tvx {

// The app's colours, in one place: nothing else names a colour (a test scans for it). Pages
// that paint take them from here; the theme (core/widgets/tema.h) builds its style sheet on them.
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
inline constexpr QRgb rojoProfundo = 0xFFB71C1C;
inline constexpr QRgb rojo = 0xFFF44336;
inline constexpr QRgb rojoClaro = 0xFFF87171;
inline constexpr QRgb rojoSuave = 0xFFE57373;
inline constexpr QRgb verde = 0xFF4CAF50;
inline constexpr QRgb verdeOscuro = 0xFF388E3C;
inline constexpr QRgb verdeProfundo = 0xFF1B5E20;
inline constexpr QRgb ambar = 0xFFFFCA28;
inline constexpr QRgb naranjaClaro = 0xFFFFB74D;
inline constexpr QRgb naranjaOscuro = 0xFFEF6C00;
inline constexpr QRgb azul = 0xFF3B82F6;
inline constexpr QRgb celesteOscuro = 0xFF0EA5E9;
inline constexpr QRgb celesteClaro = 0xFF7DD3FC;
inline constexpr QRgb lavanda = 0xFFC4B5FD;
inline constexpr QRgb grisClaro = 0xFFBDBDBD;
inline constexpr QRgb grisPerla = 0xFFE0E0E0;
inline constexpr QRgb grisPizarra = 0xFF6B7280;
inline constexpr QRgb grisPizarraClaro = 0xFF9CA3AF;
inline constexpr QRgb grisPizarraTenue = 0xFFD1D5DB;
// Text and icons on a tonal button or a selected chip.
inline constexpr QRgb sobreContenedorPrimario = 0xFFE9DDFF;
// Text on the amber of a warning-coloured button.
inline constexpr QRgb sobreAviso = 0xFF1F1300;
// Text on the light tooltip.
inline constexpr QRgb sobreTexto = 0xFF1C1B1F;
// Backgrounds between the card and the page.
inline constexpr QRgb interior = 0xFF18223A;
inline constexpr QRgb dialogo = 0xFF172036;
inline constexpr QRgb superficieMedia = 0xFF1E2740;
inline constexpr QRgb fondoImagen = 0xFF1A2338;
inline constexpr QRgb fondoAmbar = 0xFF2A2410;
// Codes to copy by hand (pairing secret, recovery codes) sit on the darkest background.
inline constexpr QRgb fondoCodigo = 0xFF05080F;
// The shade over the page behind a side panel.
inline constexpr QRgb veloModal = 0x8A000000;
} // namespace colores

} // namespace tvx
