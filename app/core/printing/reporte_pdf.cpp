/*
 * Builds the cash closing report and the profit report as Letter PDFs and returns their bytes.
 * Each public coroutine lays out its whole document through one local function and serialises it
 * with guardar(). Both layouts run the same way: titles, a row of key figures, then titled tables
 * in a shared style. The figures come from the report objects and are only formatted here, so
 * totals are not checked against the rows.
 */
#include "core/printing/reporte_pdf.h"

#include "core/exportacion/reporte_exportador.h"
#include "core/printing/maquetador.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

using namespace maqueta;

// In points, 72 to the inch, as are the margin and the text size below.
const QSizeF kHojaCarta(612, 792);
constexpr qreal kMargen = 32;
constexpr qreal kCuerpo = 10;
const QString kFormatoFecha = u"dd/MM/yyyy"_s;

// One style for every table in both reports; its text size is the kCuerpo also used by the figures
// and the section headings.
const EstiloTabla kTabla{1, Qt::black, 5, std::nullopt, kCuerpo};

Celda encabezado(const QString &texto)
{
    return Celda{texto, true, Qt::AlignHCenter};
}

QList<Celda> encabezados(const QStringList &textos)
{
    QList<Celda> celdas;
    for (const QString &t : textos)
        celdas.append(encabezado(t));
    return celdas;
}

void titulos(Maquetador &m, const QString &empresa, const QString &titulo)
{
    m.texto(empresa, estilo(16, true));
    m.texto(titulo, estilo(13, true));
    m.espacio(16);
}

// A section heading and its table, both left out when told so.
void seccion(Maquetador &m, const QString &titulo, const QStringList &columnas,
             const QList<QList<Celda>> &filas)
{
    // Draws without looking at the rows, so a caller that wants no empty table must test first.
    // The column names must match the cells of each row in number and order.
    m.texto(titulo, estilo(kCuerpo, true));
    m.espacio(6);
    m.tablaAjustada(encabezados(columnas), filas, kTabla);
}

// The zone comes in as an argument and is used for the sale times, so the report does not depend
// on which company zone is active while it is built.
DocumentoPdf corteCaja(const CorteCaja &corte, const QString &empresa, const QString &zona)
{
    Maquetador m(kHojaCarta, kMargen, false);
    titulos(m, empresa, u"Corte de caja — %1"_s.arg(corte.fecha.toString(kFormatoFecha)));
    m.repartidos({u"Ventas: %1"_s.arg(corte.ventasCount),
                  u"Ingresos: %1"_s.arg(formatearMoneda(corte.ingresosTotal)),
                  u"Efectivo esperado: %1"_s.arg(formatearMoneda(corte.efectivoEsperado))},
                 estilo(kCuerpo));
    m.espacio(16);

    // Without a breakdown the heading, the table and the space after it are all skipped, so no gap
    // is left behind.
    if (!corte.desgloseMetodoPago.isEmpty()) {
        QList<QList<Celda>> filas;
        for (const DesglosePago &d : corte.desgloseMetodoPago)
            filas.append({Celda{etiquetaMetodoPago(d.metodoPago)},
                          Celda{formatearEntero(d.cantidad)}, Celda{formatearMoneda(d.monto)}});
        seccion(m, u"Desglose por método de pago"_s, {u"Método"_s, u"Operaciones"_s, u"Monto"_s},
                filas);
        m.espacio(16);
    }

    QList<QList<Celda>> filas;
    filas.reserve(corte.ventas.size());
    for (const VentaResumenCorte &v : corte.ventas) {
        // The document prints no state column: a sale that did not stand says so by its folio.
        const QString nota = v.notaDeEstado();
        // A folio "Venta #12" with the note "Cancelada" prints as "Venta #12 (cancelada)"; an
        // empty note leaves the folio as it is.
        const QString folio =
            nota.isEmpty() ? v.folioDisplay : u"%1 (%2)"_s.arg(v.folioDisplay, nota.toLower());
        // A sale without a customer is listed as "Mostrador", and one paid in two ways shows both
        // methods joined by a plus sign.
        filas.append({Celda{enZona(v.hora, zona).toString(u"HH:mm"_s)}, Celda{folio},
                      Celda{ReporteExportador::_formatearProductos(v.productos)},
                      Celda{v.nombreCliente.value_or(u"Mostrador"_s)}, Celda{v.nombreUsuario},
                      Celda{v.metodosPago.join(u" + "_s)}, Celda{formatearMoneda(v.total)}});
    }
    // Drawn even when there are no sales: the heading then shows a count of zero over a table
    // without rows. The count is the length of this list, while the figure at the top comes from
    // ventasCount.
    seccion(m, u"Detalle de ventas (%1)"_s.arg(formatearEntero(corte.ventas.size())),
            {u"Hora"_s, u"Folio"_s, u"Productos"_s, u"Cliente"_s, u"Vendedor"_s, u"Métodos"_s,
             u"Total"_s},
            filas);
    return m.terminar();
}

DocumentoPdf utilidad(const ReporteUtilidad &r, const QList<ProductoTop> &productos,
                      const QString &empresa)
{
    Maquetador m(kHojaCarta, kMargen, false);
    titulos(m, empresa,
            u"Reporte de utilidad — %1 al %2"_s.arg(r.fechaInicio.toString(kFormatoFecha),
                                                    r.fechaFin.toString(kFormatoFecha)));
    QStringList cifras{u"Ingresos: %1"_s.arg(formatearMoneda(r.ingresosTotales)),
                       u"Costo: %1"_s.arg(formatearMoneda(r.costoTotal)),
                       u"Utilidad: %1"_s.arg(formatearMoneda(r.utilidadBruta))};
    // The margin is optional, so the row carries three or four figures. In the pattern only %1 is
    // replaced; the last percent sign is printed.
    if (r.margenPct)
        cifras.append(u"Margen: %1%"_s.arg(ReporteExportador::textoMargen(r.margenPct)));
    m.repartidos(cifras, estilo(kCuerpo));
    m.espacio(16);

    // Each of the two tables appears only when it has rows. With neither, the report consists of
    // the titles and the key figures.
    if (!r.desgloseDiario.isEmpty()) {
        QList<QList<Celda>> filas;
        filas.reserve(r.desgloseDiario.size());
        for (const UtilidadDia &d : r.desgloseDiario)
            filas.append({Celda{d.fecha.toString(kFormatoFecha)}, Celda{formatearMoneda(d.ingresos)},
                          Celda{formatearMoneda(d.utilidad)},
                          Celda{QString::number(d.ventasCount)}});
        seccion(m, u"Tendencia diaria"_s, {u"Fecha"_s, u"Ingresos"_s, u"Utilidad"_s, u"Ventas"_s},
                filas);
        m.espacio(16);
    }

    if (!productos.isEmpty()) {
        QList<QList<Celda>> filas;
        filas.reserve(productos.size());
        for (const ProductoTop &p : productos)
            filas.append({Celda{p.nombreProducto}, Celda{p.sku.value_or(QString())},
                          Celda{formatearEntero(p.cantidadVendida)},
                          Celda{formatearMoneda(p.ingresos)}});
        seccion(m, u"Productos más vendidos"_s,
                {u"Producto"_s, u"SKU"_s, u"Cantidad vendida"_s, u"Ingresos"_s}, filas);
    }
    return m.terminar();
}

} // namespace

// The arguments are held by value in the coroutine. Its body awaits nothing, so layout and
// serialising run in one stretch without a turn for the event loop, and an exception from them
// reaches whoever awaits the task.
QCoro::Task<QByteArray> ReportePdf::corteCajaPdf(CorteCaja corte, QString empresa, QString zona)
{
    co_return corteCaja(corte, empresa, zona).guardar();
}

QCoro::Task<QByteArray> ReportePdf::utilidadPdf(ReporteUtilidad reporte,
                                                QList<ProductoTop> productos, QString empresa)
{
    // The temporary document lives until guardar() has returned its bytes, so the result does not
    // depend on it afterwards.
    co_return utilidad(reporte, productos, empresa).guardar();
}

} // namespace tvx
