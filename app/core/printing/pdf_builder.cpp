/*
 * Lays out a roll ticket, a quotation and a delivery receipt by drawing from top to bottom on a
 * Maquetador and returning what its terminar() yields. Each method creates its own Maquetador, so
 * nothing carries over between documents and the order of the calls is the order on paper. Amounts
 * arrive already computed: apart from the minus sign put on a discount they are only formatted, so
 * a subtotal that disagrees with its lines prints as given. Missing optional data drops its text
 * instead of leaving a blank. Foot content goes through alPie(), which is told its height before
 * it is drawn.
 */
#include "core/printing/pdf_builder.h"

#include "core/printing/maquetador.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"

namespace tvx {

namespace {

using namespace maqueta;

// A point is 1/72 inch and an inch is 25.4 mm, so 80 mm becomes about 226.8 points, 58 mm about
// 164.4 and the 4 mm margin about 11.3.
constexpr qreal kPuntosPorMm = 72.0 / 25.4;
constexpr qreal kRollo80 = 80 * kPuntosPorMm;
constexpr qreal kRollo58 = 58 * kPuntosPorMm;
constexpr qreal kMargenRollo = 4 * kPuntosPorMm;
// Already in points: 8.5 by 11 inches at 72 points to the inch.
const QSizeF kCarta(612, 792);
constexpr qreal kMargenCarta = 32;

const QColor kGrisPie(0x75, 0x75, 0x75);

QString moneda(double monto)
{
    return formatearMoneda(monto);
}

QString fechaCompleta(const QDateTime &instante)
{
    // A past sale without a known date arrives here as an invalid QDateTime (see
    // ReciboData::desdeVentaLookup); it prints as a dash and skips the zone conversion.
    if (!instante.isValid())
        return QStringLiteral("—");
    return formatearFechaHora(enZonaActiva(instante));
}

// No value and an empty string both count as no text, so neither prints a label for the notes. A
// string of blanks still counts as text.
bool conTexto(const std::optional<QString> &texto)
{
    return texto && !texto->isEmpty();
}

} // namespace

DocumentoPdf PdfBuilder::ticketVenta(const EmpresaTicketInfo &empresa, const ReciboData &recibo,
                                     bool ancho80mm)
{
    // The roll's height is only known at the end; the page grows with the content.
    Maquetador m(QSizeF(ancho80mm ? kRollo80 : kRollo58, 0), kMargenRollo, true);

    m.texto(empresa.nombre, estilo(12, true), Qt::AlignHCenter);
    const QString direccion = empresa.direccionCompleta();
    if (!direccion.isEmpty())
        m.texto(direccion, estilo(8), Qt::AlignHCenter);
    if (empresa.rfc)
        m.texto(QStringLiteral("RFC: %1").arg(*empresa.rfc), estilo(8), Qt::AlignHCenter);
    if (empresa.telefono)
        m.texto(QStringLiteral("Tel: %1").arg(*empresa.telefono), estilo(8), Qt::AlignHCenter);
    m.espacio(6);

    m.texto(recibo.folio, estilo(9));
    m.texto(fechaCompleta(recibo.fecha), estilo(9));
    m.texto(QStringLiteral("Atiende: %1").arg(recibo.atiende), estilo(9));
    if (recibo.cliente)
        m.texto(QStringLiteral("Cliente: %1").arg(*recibo.cliente), estilo(9));
    m.regla();

    for (const ReciboLinea &l : recibo.lineas) {
        m.texto(l.nombre, estilo(9));
        // The importe is printed as received, not multiplied here: 3 pieces at 10 with an importe
        // of 30 put "3 x" and the formatted 10 on the left and the formatted 30 on the right. The
        // two leading spaces set the row in under the product name.
        m._filaTotal(QString(QStringLiteral("  ") + QString::number(l.cantidad) +
                             QStringLiteral(" x ") + moneda(l.precioUnitario)),
                     moneda(l.importe), false);
        m.espacio(3);
    }
    m.regla();

    m._filaTotal(QStringLiteral("Subtotal"), moneda(recibo.subtotal), false);
    // A discount is held as a positive number and negated only for print, so 15 shows as minus 15.
    // Zero leaves the row out, which is the case for a ticket built by desdeVentaLookup.
    if (recibo.descuento > 0)
        m._filaTotal(QStringLiteral("Descuento"), moneda(-recibo.descuento), false);
    m._filaTotal(QStringLiteral("TOTAL"), moneda(recibo.total), true, 12);
    m.espacio(6);

    // The cash handed over, as the roll printer shows it: the change below reads against it.
    for (const ReciboPago &pago : recibo.pagos) {
        // A payment with monto 80 and recibido 100 takes two rows, and a cambio of 20 adds one
        // more after the last payment. Without recibido the payment takes a single row.
        m._filaTotal(etiquetaMetodoPago(pago.metodo), moneda(pago.monto), false);
        if (pago.recibido)
            m._filaTotal(QStringLiteral("  Recibido"), moneda(*pago.recibido), false);
    }
    if (recibo.cambio > 0)
        m._filaTotal(QStringLiteral("Cambio"), moneda(recibo.cambio), true);
    m.espacio(10);

    m.texto(QStringLiteral("Gracias por su compra"), estilo(9), Qt::AlignHCenter);
    return m.terminar();
}

DocumentoPdf PdfBuilder::cotizacion(const EmpresaTicketInfo &empresa, const QDateTime &fecha,
                                    const std::optional<QDateTime> &vigencia, const QString &folio,
                                    const QList<ReciboLinea> &lineas, const QString &cliente,
                                    double descuento, double subtotal, double total,
                                    const std::optional<QString> &notas)
{
    Maquetador m(kCarta, kMargenCarta, false);

    Bloque titulo;
    const QString cotizacionTexto = QStringLiteral("COTIZACIÓN");
    // The title block is measured first because the company block gets what is left. It is as wide
    // as the wider of its two texts, but at most half the line, so a very long folio cannot
    // squeeze the company out.
    titulo.ancho = qMin(m.ancho() / 2, qMax(anchoDe(cotizacionTexto, estilo(16, true)),
                                            anchoDe(folio, estilo(11))));
    titulo.agregar(cotizacionTexto, estilo(16, true));
    titulo.agregar(folio, estilo(11));
    Bloque compania;
    // The 16 points are the gap between the blocks. On a line of 548 points with a title of 130,
    // the company gets 548 - 130 - 16 = 402.
    compania.ancho = m.ancho() - titulo.ancho - 16;
    compania.agregar(empresa.nombre, estilo(18, true));
    const QString direccion = empresa.direccionCompleta();
    if (!direccion.isEmpty())
        compania.agregar(direccion, estilo(10));
    if (empresa.rfc)
        compania.agregar(QStringLiteral("RFC: %1").arg(*empresa.rfc), estilo(10));
    if (empresa.telefono)
        compania.agregar(QStringLiteral("Tel: %1").arg(*empresa.telefono), estilo(10));
    m.bloquesLadoALado(compania, titulo);
    m.espacio(20);

    // With an expiry the two dates share one row, at its two ends; without one the date stands
    // alone as plain text, so no empty right side is laid out.
    if (vigencia)
        m._filaTotal(QStringLiteral("Fecha: %1").arg(fechaCompleta(fecha)),
                     QStringLiteral("Vigencia: %1").arg(fechaCompleta(*vigencia)), false, 12);
    else
        m.texto(QStringLiteral("Fecha: %1").arg(fechaCompleta(fecha)), estilo(12));
    m.texto(QStringLiteral("Cliente: %1").arg(cliente), estilo(12));
    m.espacio(16);

    // Each row holds four cells in the order of the header cells given to tabla() below, with the
    // same alignments. A new column has to be added to the rows, the header and the list of four
    // widths together.
    QList<QList<Celda>> filas;
    filas.reserve(lineas.size());
    for (const ReciboLinea &l : lineas)
        filas.append({Celda{l.nombre}, Celda{QString::number(l.cantidad), false, Qt::AlignHCenter},
                      Celda{moneda(l.precioUnitario), false, Qt::AlignRight},
                      Celda{moneda(l.importe), false, Qt::AlignRight}});
    m.tabla({Celda{QStringLiteral("Producto"), true},
             Celda{QStringLiteral("Cant."), true, Qt::AlignHCenter},
             Celda{QStringLiteral("Precio unit."), true, Qt::AlignRight},
             Celda{QStringLiteral("Importe"), true, Qt::AlignRight}},
            filas, {4, 1, 1.5, 1.5});
    m.espacio(12);

    // The totals form a column 220 points wide that ends at the right edge. The rows and the rule
    // all take the same start and width, so changing one of them alone would break the alignment.
    const qreal anchoTotales = 220;
    const qreal xTotales = m.derecha() - anchoTotales;
    m._filaTotal(QStringLiteral("Subtotal"), moneda(subtotal), false, 11, xTotales, anchoTotales);
    if (descuento > 0)
        m._filaTotal(QStringLiteral("Descuento"), moneda(-descuento), false, 11, xTotales,
                     anchoTotales);
    m.regla(xTotales, anchoTotales);
    m._filaTotal(QStringLiteral("Total"), moneda(total), true, 13, xTotales, anchoTotales);

    if (conTexto(notas)) {
        m.espacio(20);
        m.texto(QStringLiteral("Notas:"), estilo(12, true));
        m.texto(*notas, estilo(12));
    }

    // The notice is wrapped before the foot is placed, because the number of lines decides the
    // height to ask for. The same style and width serve for wrapping and drawing, so the lines fit
    // where they are drawn.
    const Estilo pie{8, false, kGrisPie};
    const QStringList aviso = envolver(
        QStringLiteral("Esta cotización no representa una factura ni un comprobante de pago. "
                       "Precios sujetos a cambio sin previo aviso una vez vencida la vigencia."),
        pie, m.ancho());
    // The height must match what the callback uses: 16 points from the rule to the text, then one
    // line height per wrapped line, so two lines need 16 + 2 line heights. The callback captures
    // by reference, and the locals it uses stay alive until terminar() has returned.
    m.alPie(16 + aviso.size() * altoLinea(pie), [&](qreal y) {
        m.reglaEn(m.izquierda(), y, m.ancho());
        y += 16;
        for (const QString &l : aviso) {
            m.textoEn(QRectF(m.izquierda(), y, m.ancho(), altoLinea(pie)), l, pie, Qt::AlignLeft);
            y += altoLinea(pie);
        }
    });
    return m.terminar();
}

// Follows the quotation's pattern of body first and foot last, but with no table: the sale appears
// only as its total, and the page ends in two signature lines.
DocumentoPdf PdfBuilder::comprobanteEntrega(const std::optional<QString> &direccion,
                                            const EmpresaTicketInfo &empresa,
                                            const QDateTime &fecha, const QString &folio,
                                            const std::optional<QString> &cliente,
                                            const std::optional<QString> &repartidor,
                                            double totalVenta, const std::optional<QString> &notas)
{
    Maquetador m(kCarta, kMargenCarta, false);

    m.texto(empresa.nombre, estilo(16, true));
    m.espacio(4);
    m.texto(QStringLiteral("COMPROBANTE DE ENTREGA"), estilo(14, true));
    m.texto(folio, estilo(12));
    m.espacio(20);

    m.texto(QStringLiteral("Fecha: %1").arg(fechaCompleta(fecha)), estilo(12));
    if (cliente)
        m.texto(QStringLiteral("Cliente: %1").arg(*cliente), estilo(12));
    if (direccion)
        m.texto(QStringLiteral("Dirección de entrega: %1").arg(*direccion), estilo(12));
    if (repartidor)
        m.texto(QStringLiteral("Repartidor: %1").arg(*repartidor), estilo(12));
    m.espacio(10);
    m.texto(QStringLiteral("Total de la venta: %1").arg(moneda(totalVenta)), estilo(12, true));
    if (conTexto(notas)) {
        m.espacio(10);
        m.texto(QStringLiteral("Notas: %1").arg(*notas), estilo(12));
    }

    const Estilo leyenda = estilo(12);
    const qreal anchoFirma = 200;
    // Asks for the 16 points between rule and caption plus one caption line. Both signatures start
    // from the same y, so the height is counted once, not twice.
    m.alPie(16 + altoLinea(leyenda), [&](qreal y) {
        // Draws one signature: a rule 200 points wide with its caption centred under it across the
        // same width.
        const auto firma = [&](qreal x, const QString &texto) {
            m.reglaEn(x, y, anchoFirma);
            m.textoEn(QRectF(x, y + 16, anchoFirma, altoLinea(leyenda)), texto, leyenda,
                      Qt::AlignHCenter);
        };
        firma(m.izquierda(), QStringLiteral("Firma de quien entrega"));
        // Starting 200 points before the right edge makes this rule end exactly on it.
        firma(m.derecha() - anchoFirma, QStringLiteral("Firma de quien recibe"));
    });
    return m.terminar();
}

} // namespace tvx
