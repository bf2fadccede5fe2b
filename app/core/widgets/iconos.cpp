/*
 * Turns an Icono value into a picture by wrapping its strokes in a small SVG document and
 * rendering that with QSvgRenderer. A QIcon from icono() carries an engine that draws on demand,
 * either straight onto a painter or as a pixmap, while pixmapIcono() returns a pixmap at once.
 * Both pixmap routes meet in pixmapGuardado, which builds the key, and pixmapPintado, which draws
 * only when QPixmapCache lacks it. The direct painter route skips the cache and reads the SVG on
 * each call. QPixmapCache belongs to the application's main thread, so the pixmap functions must
 * be called there.
 */
#include "core/widgets/iconos.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace tvx {

namespace {

// Drawn on a 24 by 24 grid with 2-pixel round strokes.
const char *trazos(Icono cual)
{
    // There is no default label, so a compiler that checks enum switches can warn when a new Icono
    // has no case. Every case returns, and only a value without one reaches the end of the
    // function.
    switch (cual) {
    case Icono::dashboard:
        return R"(<rect x="3" y="3" width="7" height="9" rx="1.5"/><rect x="14" y="3" width="7" height="5" rx="1.5"/><rect x="14" y="12" width="7" height="9" rx="1.5"/><rect x="3" y="16" width="7" height="5" rx="1.5"/>)";
    case Icono::puntoDeVenta:
        return R"(<rect x="5" y="3" width="11" height="6" rx="1"/><path d="M10.5 9v3"/><rect x="3" y="12" width="18" height="9" rx="1.5"/><path d="M7 16.5h1M11.5 16.5h1M16 16.5h1"/>)";
    case Icono::documento:
        return R"(<path d="M6 2.5h8l4.5 4.5v14.5H6z"/><path d="M14 2.5V7h4.5M9 12.5h6.5M9 16.5h6.5"/>)";
    case Icono::recibo:
        return R"(<path d="M5 2.5h14v19l-2.3-1.5-2.4 1.5-2.3-1.5-2.3 1.5-2.4-1.5L5 21.5z"/><path d="M9 8h6M9 12h6M9 16h4"/>)";
    case Icono::cartera:
        // A segment of length 0.01 is how these shapes draw a dot: the round caps at its ends turn
        // it into a disc as wide as the stroke, here 2 units. With butt caps it would all but
        // vanish.
        return R"(<path d="M19 7V5.5a1.5 1.5 0 0 0-1.5-1.5h-12A2.5 2.5 0 0 0 3 6.5v11A2.5 2.5 0 0 0 5.5 20h14a1.5 1.5 0 0 0 1.5-1.5v-10A1.5 1.5 0 0 0 19.5 7H5.5"/><path d="M16 13.5h.01"/>)";
    case Icono::pagos:
        return R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><circle cx="12" cy="12" r="2.5"/><path d="M6 9.5h.01M18 14.5h.01"/>)";
    case Icono::caja:
        return R"(<path d="M3 7.5l9-4.5 9 4.5v9l-9 4.5-9-4.5z"/><path d="M3 7.5l9 4.5 9-4.5M12 12v9"/>)";
    case Icono::personas:
        return R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20c.5-3.5 3-5.5 6.5-5.5s6 2 6.5 5.5"/><path d="M15.5 4.8a3.2 3.2 0 0 1 0 6.4M18 14.8c2 .6 3.2 2.3 3.5 5.2"/>)";
    case Icono::camion:
        return R"(<path d="M2.5 5.5h11.5v11H2.5zM14 9h4l3.5 3.5v4H14"/><circle cx="6.5" cy="18" r="2"/><circle cx="17.5" cy="18" r="2"/>)";
    case Icono::gafete:
        return R"(<rect x="3" y="6" width="18" height="15" rx="2"/><path d="M9.5 6V3h5v3"/><circle cx="9" cy="12.5" r="2"/><path d="M5.8 17.5c.5-1.4 1.7-2 3.2-2s2.7.6 3.2 2M14.5 11.5h3.5M14.5 15h2.5"/>)";
    case Icono::engrane:
        // The teeth override the width and caps inherited from the root. The ring of radius 6.5
        // with stroke 2 spans y 4.5 to 6.5 at the top, so a tooth from 2 to 5.5 overlaps it and
        // leaves no gap. Round caps would push the tooth 1.5 units further out, to 0.5.
        return R"(<circle cx="12" cy="12" r="3"/><circle cx="12" cy="12" r="6.5"/><path stroke-width="3" stroke-linecap="butt" d="M12 2v3.5M12 18.5V22M2 12h3.5M18.5 12H22M4.9 4.9l2.5 2.5M16.6 16.6l2.5 2.5M4.9 19.1l2.5-2.5M16.6 7.4l2.5-2.5"/>)";
    case Icono::categoria:
        return R"(<path d="M12 3l4.5 7.5h-9z"/><circle cx="17" cy="17" r="3.5"/><rect x="3.5" y="13.5" width="7" height="7" rx="1"/>)";
    case Icono::usuarioVerificado:
        return R"(<path d="M12 2.5l8 3v6c0 4.8-3.3 8.8-8 10.5-4.7-1.7-8-5.7-8-10.5v-6z"/><path d="M8.5 12l2.5 2.5 4.5-5"/>)";
    case Icono::graficaBarras:
        // Butt caps end the bars exactly at y 17. The base line, centred on 20.5 with stroke 2,
        // begins at 19.5, which leaves a gap of 2.5 units; round caps would cut it to 1.
        return R"(<path d="M3.5 20.5h17"/><path stroke-width="3" stroke-linecap="butt" d="M7 17v-6M12 17V5M17 17V9"/>)";
    case Icono::devolucion:
        return R"(<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M16.5 12h-9M11 8.5L7.5 12l3.5 3.5"/>)";
    case Icono::escudo:
        return R"(<path d="M12 2.5l8 3v6c0 4.8-3.3 8.8-8 10.5-4.7-1.7-8-5.7-8-10.5v-6z"/>)";
    case Icono::panelAdmin:
        // SVG path numbers may run together: `1.7.1 2.5.4` reads as 1.7, 0.1, 2.5 and 0.4. Keep
        // this in mind when editing a path by hand, since one dot or space more changes how the
        // numbers pair up.
        return R"(<circle cx="10" cy="7.5" r="4"/><path d="M3 21c0-4 3-6.5 7-6.5 .9 0 1.7.1 2.5.4"/><circle cx="18" cy="18" r="2.2"/><path d="M18 13.5v1.3M18 21.2v1.3M13.5 18h1.3M21.2 18h1.3"/>)";
    case Icono::historial:
        // The arc flags `1 0` choose the long way round, anticlockwise from (4, 12) to (6.4, 6.3).
        // Swapping the first would leave only the short piece between those points.
        return R"(<path d="M4 12a8 8 0 1 0 2.4-5.7"/><path d="M3.5 3.5v4.5H8"/><path d="M12 7.5V12l3 2"/>)";
    case Icono::negocio:
        return R"(<path d="M3 21V6.5L10 3v18M10 21h11V10l-11-2.5"/><path d="M6.5 9h.01M6.5 13h.01M6.5 17h.01M14 13h3.5M14 17h3.5"/>)";
    case Icono::tienda:
        return R"(<path d="M3 9l1.5-5h15L21 9a3 3 0 0 1-6 0 3 3 0 0 1-6 0 3 3 0 0 1-6 0z"/><path d="M5 12v8.5h14V12M10 20.5v-5h4v5"/>)";
    case Icono::info:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6M12 7.5h.01"/>)";
    case Icono::ayuda:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.6 2.2c-.7.4-1.1 1-1.1 1.8v.5M12 17h.01"/>)";
    case Icono::chevronIzquierda:
        return R"(<path d="M14.5 5.5L8 12l6.5 6.5"/>)";
    case Icono::chevronDerecha:
        return R"(<path d="M9.5 5.5L16 12l-6.5 6.5"/>)";
    case Icono::cerrar:
        return R"(<path d="M6 6l12 12M18 6L6 18"/>)";
    case Icono::advertencia:
        return R"(<path d="M12 3.5L2.5 20h19z"/><path d="M12 10v4.5M12 17.2h.01"/>)";
    case Icono::error:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5M12 16.5h.01"/>)";
    case Icono::exito:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.2l2.8 2.8 5.2-6"/>)";
    case Icono::tendenciaAlza:
        return R"(<path d="M3 17l6-6 4 4 8-8"/><path d="M15 7h6v6"/>)";
    case Icono::candado:
        return R"(<rect x="5" y="10.5" width="14" height="10.5" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3M12 14.5v2.5"/>)";
    case Icono::buscar:
        return R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/>)";
    case Icono::refrescar:
        return R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path d="M19.5 4v4.5H15"/>)";
    case Icono::persona:
        return R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c.7-4 3.8-6.5 8-6.5s7.3 2.5 8 6.5"/>)";
    case Icono::cerrarSesion:
        return R"(<path d="M10 4H5v16h5"/><path d="M15 8l4 4-4 4M19 12H9"/>)";
    case Icono::cambiarUsuario:
        return R"(<circle cx="8.5" cy="7.5" r="3.5"/><path d="M2.5 19.5c.5-3.5 2.8-5.5 6-5.5"/><path d="M13 12.5h8M18 9.5l3 3-3 3M21 19h-8M16 16l-3 3 3 3"/>)";
    case Icono::menu:
        return R"(<path d="M4 6.5h16M4 12h16M4 17.5h16"/>)";
    case Icono::agregar:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case Icono::editar:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13 7l4 4"/>)";
    case Icono::eliminar:
        return R"(<path d="M4 7h16M10 11v6M14 11v6M6 7l1 14h10l1-14M9 7V4h6v3"/>)";
    case Icono::correo:
        return R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3.5 7l8.5 6 8.5-6"/>)";
    case Icono::impresora:
        return R"(<path d="M7 9V3h10v6"/><rect x="3" y="9" width="18" height="8" rx="2"/><path d="M7 14h10v7H7z"/>)";
    case Icono::ojo:
        return R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)";
    case Icono::ojoTachado:
        return R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/><path d="M3.5 3.5l17 17"/>)";
    case Icono::bandejaVacia:
        return R"(<path d="M3 13.5L6 5h12l3 8.5V19H3z"/><path d="M3 13.5h5l1.2 2.5h5.6l1.2-2.5h5"/>)";
    case Icono::sinConexion:
        return R"(<path d="M7 18.5h10a4 4 0 0 0 .6-8 6 6 0 0 0-11.4 1.5A3.3 3.3 0 0 0 7 18.5z"/><path d="M3.5 3.5l17 17"/>)";
    case Icono::cohete:
        return R"(<path d="M12 2.5c3 2 4.5 5 4.5 8.5v5h-9v-5c0-3.5 1.5-6.5 4.5-8.5z"/><circle cx="12" cy="9.5" r="1.8"/><path d="M7.5 12.5L4.5 16v3l3-2.5M16.5 12.5l3 3.5v3l-3-2.5M10 19.5l2 2.5 2-2.5"/>)";
    case Icono::circuloVacio:
        return R"(<circle cx="12" cy="12" r="9"/>)";
    case Icono::agregarPersona:
        return R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20c.5-3.5 3-5.5 6.5-5.5s6 2 6.5 5.5"/><path d="M19 8v6M16 11h6"/>)";
    case Icono::correoNoLeido:
        return R"(<path d="M14 5H5a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2v-6"/><path d="M3.5 7l8.5 6 4-2.8"/><circle cx="19" cy="5.5" r="2.5"/>)";
    case Icono::enlaceRoto:
        return R"(<path d="M9 7H7a5 5 0 0 0 0 10h2M15 7h2a5 5 0 0 1 1.8 9.7M8 12h3"/><path d="M3 3l18 18"/>)";
    case Icono::agregarEnlace:
        return R"(<path d="M10 7H7a5 5 0 0 0 0 10h3M14 7h3a5 5 0 0 1 3.5 1.5M8 12h8"/><path d="M19 14v6M16 17h6"/>)";
    case Icono::guardar:
        return R"(<path d="M4 4h12.5L20 7.5V20H4z"/><path d="M8 4v5h7V4M7.5 20v-6.5h9V20"/>)";
    case Icono::dispositivos:
        return R"(<rect x="2.5" y="4" width="14" height="10" rx="1.5"/><path d="M6 18h7M9.5 14v4"/><rect x="16.5" y="8.5" width="5" height="11" rx="1"/>)";
    case Icono::codigoQr:
        return R"(<rect x="3.5" y="3.5" width="6.5" height="6.5" rx="1"/><rect x="14" y="3.5" width="6.5" height="6.5" rx="1"/><rect x="3.5" y="14" width="6.5" height="6.5" rx="1"/><path d="M14 14h2.5v2.5M20.5 14v.01M14 20.5h.01M17.5 20.5h3v-3"/>)";
    case Icono::teclado:
        return R"(<path d="M6 4.5h.01M12 4.5h.01M18 4.5h.01M6 10h.01M12 10h.01M18 10h.01M6 15.5h.01M12 15.5h.01M18 15.5h.01M12 21h.01" stroke-width="3"/>)";
    case Icono::escudoCheck:
        // The same strokes as usuarioVerificado, held as a separate copy: a change to one does not
        // reach the other.
        return R"(<path d="M12 2.5l8 3v6c0 4.8-3.3 8.8-8 10.5-4.7-1.7-8-5.7-8-10.5v-6z"/><path d="M8.5 12l2.5 2.5 4.5-5"/>)";
    case Icono::escudoApagado:
        return R"(<path d="M6 4.3L12 2.5l8 3v6c0 1.5-.3 2.9-.9 4.2M17.3 19.3A11 11 0 0 1 12 22c-4.7-1.7-8-5.7-8-10.5V6"/><path d="M3 3l18 18"/>)";
    case Icono::telefono:
        return R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2"/><path d="M11 18.5h2"/>)";
    case Icono::computadora:
        return R"(<rect x="3" y="4" width="18" height="12" rx="1.5"/><path d="M8.5 20h7M12 16v4"/>)";
    case Icono::llave:
        return R"(<circle cx="7.5" cy="15.5" r="4"/><path d="M10.5 12.5L20 3M16.5 6.5l2.5 2.5M14 9l2 2"/>)";
    case Icono::copiar:
        return R"(<rect x="8.5" y="8.5" width="12" height="12" rx="2"/><path d="M15.5 8.5V5a1.5 1.5 0 0 0-1.5-1.5H5A1.5 1.5 0 0 0 3.5 5v9A1.5 1.5 0 0 0 5 15.5h3.5"/>)";
    case Icono::etiquetaPrecio:
        return R"(<path d="M3 3.5h8.5l9.5 9.5-8 8-9.5-9.5z"/><circle cx="7.5" cy="8" r="1.5"/>)";
    case Icono::laptop:
        return R"(<rect x="4.5" y="5" width="15" height="10.5" rx="1.5"/><path d="M2 19h20"/>)";
    case Icono::wifi:
        return R"(<path d="M2.5 9a14 14 0 0 1 19 0M5.5 12.5a9.5 9.5 0 0 1 13 0M8.7 15.8a5 5 0 0 1 6.6 0M12 19.5h.01"/>)";
    case Icono::subir:
        return R"(<path d="M12 15.5V4M7.5 8.5L12 4l4.5 4.5"/><path d="M4 15v4a1.5 1.5 0 0 0 1.5 1.5h13A1.5 1.5 0 0 0 20 19v-4"/>)";
    case Icono::filtro:
        return R"(<path d="M3.5 4.5h17l-6.5 8v6.5l-4 2v-8.5z"/>)";
    case Icono::escaner:
        return R"(<path d="M3 8V4.5A1.5 1.5 0 0 1 4.5 3H8M16 3h3.5A1.5 1.5 0 0 1 21 4.5V8M21 16v3.5a1.5 1.5 0 0 1-1.5 1.5H16M8 21H4.5A1.5 1.5 0 0 1 3 19.5V16"/><path d="M7 8v8M10 8v8M13.5 8v8M17 8v8"/>)";
    case Icono::relojArena:
        return R"(<path d="M6 2.5h12M6 21.5h12"/><path d="M7 2.5v3.5l5 6 5-6V2.5M7 21.5V18l5-6 5 6v3.5"/>)";
    case Icono::ubicacion:
        return R"(<path d="M12 21.5s-7-6.2-7-11.5a7 7 0 0 1 14 0c0 5.3-7 11.5-7 11.5z"/><circle cx="12" cy="10" r="2.5"/>)";
    case Icono::etiqueta:
        return R"(<path d="M3 3h8.5l9.5 9.5-8.5 8.5L3 11.5z"/><path d="M7.5 7.5h.01"/>)";
    case Icono::chevronArriba:
        return R"(<path d="M5.5 14.5L12 8l6.5 6.5"/>)";
    case Icono::chevronAbajo:
        return R"(<path d="M5.5 9.5L12 16l6.5-6.5"/>)";
    case Icono::limpiar:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>)";
    case Icono::calendario:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4M8 14h.01M12 14h.01M16 14h.01M8 17.5h.01M12 17.5h.01"/>)";
    case Icono::hoy:
        return R"(<rect x="3.5" y="5" width="17" height="16" rx="2"/><path d="M3.5 10h17M8 3v4M16 3v4"/><rect x="7.5" y="13.5" width="4" height="4" rx=".5"/>)";
    case Icono::tendenciaBaja:
        return R"(<path d="M3 7l6 6 4-4 8 8"/><path d="M15 17h6v-6"/>)";
    }
    return "";
}

// The root element sets the fill, width, caps and colour once, and the shapes inherit whatever
// they do not set themselves. With fill "none", closed shapes stay hollow and show what lies
// behind them. Widths are in grid units and scale with the icon: a stroke of 2 is 4 pixels wide at
// 48 pixels and 1 at 12.
QByteArray svg(Icono cual, const QColor &color)
{
    // HexRgb leaves the alpha out, so it travels separately as stroke-opacity; without that, a
    // disabled icon would look the same as an enabled one.
    const QByteArray trazo = color.name(QColor::HexRgb).toLatin1();
    // QByteArray::number ignores the locale and writes a decimal point, as SVG needs, even where
    // the system uses a comma. An alpha of 0.38 becomes "0.380".
    const QByteArray opacidad = QByteArray::number(color.alphaF(), 'f', 3);
    return QByteArray(
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
               R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round" stroke=")") +
           trazo + QByteArray(R"(" stroke-opacity=")") + opacidad + QByteArray(R"(">)") +
           QByteArray(trazos(cual)) + QByteArray("</svg>");
}

// QSvgRenderer stretches the drawing to fill `rect`, so callers pass a square; any other shape
// would turn circles into ovals.
void pintar(QPainter *pintor, const QRectF &rect, Icono cual, const QColor &color)
{
    QSvgRenderer render(svg(cual, color));
    render.render(pintor, rect);
}

// An icon drawn once per shape, size, color and scale: reading its SVG is the costly part, and
// a page draws the same few icons many times (one on each card).
QPixmap pixmapGuardado(Icono cual, const QSize &tamano, const QColor &color, qreal escala)
{
    // Whatever changes the pixels must be part of the key, or one icon would come back in place of
    // another. The colour goes in with its alpha, so a disabled icon has its own entry. For
    // dashboard at 24 by 24, opaque black and scale 2, the key is "tvx-icono-0-24x24-ff000000-2".
    const QString clave = QStringLiteral("tvx-icono-%1-%2x%3-%4-%5")
                              .arg(int(cual))
                              .arg(tamano.width())
                              .arg(tamano.height())
                              .arg(color.rgba(), 0, 16)
                              .arg(escala);
    // The lambda runs, if at all, before pixmapPintado returns, so the arguments it captures by
    // reference are still alive.
    return pixmapPintado(clave, tamano, escala, [&](QPainter *pintor) {
        // Centred on the pixmap's own whole pixels.
        const QSize pixeles = tamano * escala;
        const qreal lado = qMin(pixeles.width(), pixeles.height());
        // For 24 by 16 logical pixels at 1.5, the pixmap has 36 by 24 pixels, the side is 24 and
        // the square starts at (6, 0).
        const QRectF enPixeles((pixeles.width() - lado) / 2.0, (pixeles.height() - lado) / 2.0,
                               lado, lado);
        // The painter works in logical units, so the square is divided by the scale: (6, 0) and
        // side 24 at 1.5 become (4, 0) and side 16. Starting from whole pixels matters when the
        // size was rounded: 17 at 1.25 gives 21 pixels, and the square is 16.8 units, not 17,
        // which would spill past the edge.
        pintar(pintor, QRectF(enPixeles.topLeft() / escala, enPixeles.size() / escala), cual,
               color);
    });
}

// Multiplies the alpha the colour already has instead of replacing it: an opaque colour goes to
// 0.38 and one at 0.5 to 0.19. Active and Selected keep the colour as given.
QColor colorDelModo(QColor color, QIcon::Mode modo)
{
    if (modo == QIcon::Disabled)
        color.setAlphaF(color.alphaF() * 0.38f);
    return color;
}

// Keeps only the shape and the base colour, so each size and scale is drawn afresh from the
// strokes and never enlarged from a smaller bitmap. The on and off states look the same.
class MotorIcono : public QIconEngine
{
public:
    MotorIcono(Icono cual, QColor color) : _cual(cual), _color(color) {}

    // `rect` is already in the painter's own units, so no scale is applied here. The icon takes
    // the largest centred square: in a rectangle 40 by 24 at x 10, the side is 24 and it starts at
    // x 18.
    void paint(QPainter *pintor, const QRect &rect, QIcon::Mode modo, QIcon::State) override
    {
        const QColor color = colorDelModo(_color, modo);
        const int lado = qMin(rect.width(), rect.height());
        const QRectF cuadro(rect.x() + (rect.width() - lado) / 2.0,
                            rect.y() + (rect.height() - lado) / 2.0, lado, lado);
        pintar(pintor, cuadro, _cual, color);
    }

    QPixmap pixmap(const QSize &tamano, QIcon::Mode modo, QIcon::State estado) override
    {
        return scaledPixmap(tamano, modo, estado, 1.0);
    }

    // Treats `tamano` as logical pixels: 24 by 24 at scale 2 gives a pixmap of 48 by 48.
    QPixmap scaledPixmap(const QSize &tamano, QIcon::Mode modo, QIcon::State, qreal escala) override
    {
        return pixmapGuardado(_cual, tamano, colorDelModo(_color, modo), escala);
    }

    // QIcon asks for this when a shared icon has to be separated, and the new engine belongs to
    // the caller. Pictures already drawn are not lost, since they live in QPixmapCache and not in
    // the engine.
    QIconEngine *clone() const override { return new MotorIcono(_cual, _color); }
    // Names the kind of engine, so it is the same for every icon; it is not the key that pictures
    // are cached under.
    QString key() const override { return QStringLiteral("tvx-icono"); }

private:
    Icono _cual;
    // The colour before the mode is applied; fading happens at each draw, so one engine serves
    // enabled and disabled widgets.
    QColor _color;
};

} // namespace

// Only `clave` is compared: a hit returns the stored picture without looking at the size, scale or
// `pintar`, so callers must write all that matters into the key. The cache may drop entries when
// it fills up, so `pintar` can run again for the same key and must then draw the same thing.
QPixmap pixmapPintado(const QString &clave, const QSize &tamano, qreal escala,
                      const std::function<void(QPainter *)> &pintar)
{
    QPixmap pixmap;
    if (QPixmapCache::find(clave, &pixmap))
        return pixmap;
    // Each side is rounded to a whole pixel: 17 at 1.25 is 21.25 and becomes 21.
    const QSize pixeles = tamano * escala;
    // A style asks for an icon at its button's inner size, which a squeezed button leaves at
    // nothing: no picture, rather than a painter on an empty pixmap.
    if (pixeles.isEmpty())
        return QPixmap();
    pixmap = QPixmap(pixeles);
    // Must come before the painter opens, as it takes its scale from here; `pintar` can then draw
    // in logical units at any scale.
    pixmap.setDevicePixelRatio(escala);
    // A new pixmap holds undefined pixels, so they are cleared before anything is drawn over them.
    pixmap.fill(Qt::transparent);
    {
        // The inner block destroys the painter, which finishes the drawing before the pixmap is
        // shared with the cache and the caller.
        QPainter pintor(&pixmap);
        pintar(&pintor);
    }
    // A picture the cache refuses, for instance one over its limit, is still returned; it is just
    // drawn again next time.
    QPixmapCache::insert(clave, pixmap);
    return pixmap;
}

QIcon icono(Icono cual, const QColor &color)
{
    // QIcon takes ownership of the engine. Nothing is drawn until the icon is painted or asked for
    // a pixmap.
    return QIcon(new MotorIcono(cual, color));
}

// Uses the colour as given, with no disabled fading: a caller that wants it passes a fainter
// colour. A size of zero or less gives a null pixmap.
QPixmap pixmapIcono(Icono cual, int tamanoPx, const QColor &color, qreal escala)
{
    return pixmapGuardado(cual, QSize(tamanoPx, tamanoPx), color, escala);
}

// Unlike the icons above, this is text drawn once into a fixed bitmap of 32 by 32 pixels, with
// neither engine nor cache. Each call draws it again, and its disabled look is left to Qt.
QIcon iconoPesos()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter pintor(&pixmap);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QColor(colores::textoSecundario));
    pintor.setFont(fuente(24));
    pintor.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("$"));
    return QIcon(pixmap);
}

} // namespace tvx
