/*
 * Renders cash-cut and profit reports to PDF bytes, then reads those bytes back as page size, text
 * and word boxes and compares them with literal expected text. Two small helpers call the renderer
 * with a fixed company, wait for its task and return the finished bytes, so the slots run straight
 * through. The sharing slot also puts a recorder in place of the share handler and removes it at
 * the end.
 */
#include "core/exportacion/reporte_exportador.h"
#include "core/printing/printer_service.h"
#include "core/printing/reporte_pdf.h"

#include "esperar_tarea.h"
#include "herramientas_pdf.h"
#include "impresion_falsa.h"
#include "registro_pruebas.h"
#include "reportes_ejemplo.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray corte(const CorteCaja &c)
{
    return esperar(ReportePdf::corteCajaPdf(c, kEmpresaReportes, kZonaReportes));
}

QByteArray utilidad(const ReporteUtilidad &r, const QList<ProductoTop> &productos)
{
    return esperar(ReportePdf::utilidadPdf(r, productos, kEmpresaReportes));
}

// With TVX_VOLCAR_PDF set to a folder, the documents are also written there for review.
void volcarReporte(const QByteArray &pdf, const QString &nombre)
{
    // An unset variable reads as an empty string, so an ordinary run writes nothing.
    const QString carpeta = qEnvironmentVariable("TVX_VOLCAR_PDF");
    if (carpeta.isEmpty())
        return;
    QFile archivo(QDir(carpeta).filePath(nombre + u".pdf"_s));
    if (archivo.open(QIODevice::WriteOnly))
        archivo.write(pdf);
}

// The page's text lines, blanks squeezed.
QStringList lineas(const QString &pagina)
{
    QStringList resultado;
    // Column gaps of any width shrink to one space here, which is why a table row can be compared
    // as plain text such as "Efectivo 3 $800.50".
    for (const QString &l : pagina.split(u'\n'))
        if (!l.trimmed().isEmpty())
            resultado.append(l.simplified());
    return resultado;
}

} // namespace

class TstReportePdf : public QObject
{
    Q_OBJECT
private slots:
    void corteCaja()
    {
        const QByteArray pdf = corte(corteEjemplo());
        volcarReporte(pdf, u"corte"_s);
        const InfoPdf info = infoPdf(pdf);
        QVERIFY(info.valido);
        QCOMPARE(info.paginas, 1);
        // Sizes are in points, 72 to the inch: 612 x 792 is 8.5 x 11 inches, US Letter.
        QCOMPARE(info.tamano, QSizeF(612, 792));

        const QStringList l = lineas(textoPdf(pdf));
        // value() gives an empty string past the end, so a page with too few lines fails the
        // comparison instead of stopping on a bad index.
        QCOMPARE(l.value(0), kEmpresaReportes);
        QCOMPARE(l.value(1), u"Corte de caja — 31/05/2024"_s);
        QCOMPARE(l.value(2), u"Ventas: 5 Ingresos: $1,250.00 Efectivo esperado: $800.50"_s);
        QCOMPARE(l.value(3), u"Desglose por método de pago"_s);
        QCOMPARE(l.value(4), u"Método Operaciones Monto"_s);
        QCOMPARE(l.value(5), u"Efectivo 3 $800.50"_s);
        const QString texto = l.join(u'\n');
        // The match spans a line break, so the column header must come directly under the section
        // title.
        QVERIFY(texto.contains(u"Detalle de ventas (5)\nHora Folio Productos Cliente Vendedor "
                               u"Métodos Total"_s));
        // Read against the header: hour 13:30, a dash for the folio, "Sin detalle" for the
        // products, Mostrador as customer, a dash for the seller, then method and total.
        QVERIFY2(texto.contains(u"13:30 — Sin detalle Mostrador — efectivo $100.00"_s),
                 qPrintable(texto));
        QVERIFY(texto.contains(u"2x Balata, 1.5x Aceite"_s));
        QVERIFY(texto.contains(u"efectivo + tarjeta"_s));
        QVERIFY(!texto.contains(u"completada"_s)); // the state is not printed
        // The state shows only beside the folio of a sale that did not stand.
        QVERIFY2(texto.contains(u"A-0103 (cancelada)"_s), qPrintable(texto));
    }

    // The sales table flows over pages under its repeated header, inside the margins.
    void corteLargo()
    {
        const QByteArray pdf = corte(corteConVentas(200));
        volcarReporte(pdf, u"corte_largo"_s);
        const InfoPdf info = infoPdf(pdf);
        QVERIFY(info.paginas >= 2);
        QCOMPARE(info.tamano, QSizeF(612, 792));
        // The extracted text separates pages with a form feed, so index 1 is the second page.
        const QStringList paginas = textoPdf(pdf).split(u'\f');
        QVERIFY(lineas(paginas.value(1)).value(0).startsWith(u"Hora Folio Productos"_s));
        // All pages are searched together because the page this folio lands on depends on the row
        // heights.
        QVERIFY(paginas.join(QString()).contains(u"A-00200"_s));
        // With 32-point margins and half a point of tolerance, a word must start at 31.5 or later,
        // end by 580.5 and have its bottom edge no lower than 760.5.
        for (const PalabraPdf &p : palabrasPdf(pdf))
            QVERIFY2(p.caja.left() >= 32 - 0.5 && p.caja.right() <= 612 - 32 + 0.5 &&
                         p.caja.bottom() <= 792 - 32 + 0.5,
                     qPrintable(p.texto));
    }

    void conteos()
    {
        CorteCaja c = corteConVentas(1234);
        const QStringList l = lineas(textoPdf(corte(c)));
        // The summary prints the count without grouping, 1234, while the section title groups it
        // as 1,234.
        QVERIFY(l.value(2).startsWith(u"Ventas: 1234 "_s));
        QVERIFY(l.contains(u"Detalle de ventas (1,234)"_s));
        QVERIFY(!l.contains(u"Desglose por método de pago"_s)); // no breakdown, no section

        c.ventas.clear();
        const QStringList vacio = lineas(textoPdf(corte(c)));
        // mid(3) skips company, title and totals. The exact list shows that an empty sales section
        // keeps its title and header and has nothing after them.
        QCOMPARE(vacio.mid(3), (QStringList{u"Detalle de ventas (0)"_s,
                                            u"Hora Folio Productos Cliente Vendedor Métodos Total"_s}));
    }

    void utilidad_data()
    {
        QTest::addColumn<ReporteUtilidad>("reporte");
        QTest::addColumn<QList<ProductoTop>>("productos");
        QTest::addColumn<QStringList>("esperadas"); // from the third line on
        ReporteUtilidad sinNada = utilidadEjemplo();
        sinNada.margenPct.reset();
        sinNada.desgloseDiario.clear();
        // The margin is the report's own field, not worked out from the other figures: 5,999.75 of
        // 15,000.00 would be about 40%, yet 12.3% is expected. A loss puts the minus before the
        // currency sign.
        QTest::newRow("completo")
            << utilidadEjemplo() << productosTopEjemplo()
            << QStringList{
                   u"Ingresos: $15,000.00 Costo: $9,000.25 Utilidad: $5,999.75 Margen: 12.3%"_s,
                   u"Tendencia diaria"_s,
                   u"Fecha Ingresos Utilidad Ventas"_s,
                   u"01/05/2024 $1,000.00 $250.50 3"_s,
                   u"02/05/2024 $0.00 -$20.00 0"_s,
                   u"Productos más vendidos"_s,
                   u"Producto SKU Cantidad vendida Ingresos"_s,
                   u"Balata cerámica BAL-CER-01 12 $3,600.00"_s,
                   u"— 5 $10,000,000,000,000,000.00"_s};
        // Unlike the sales section of the cash cut, these sections vanish with their titles when
        // they have no rows, and a margin without a value drops its label too.
        QTest::newRow("sin margen, días ni productos")
            << sinNada << QList<ProductoTop>()
            << QStringList{u"Ingresos: $15,000.00 Costo: $9,000.25 Utilidad: $5,999.75"_s};
    }
    void utilidad()
    {
        QFETCH(ReporteUtilidad, reporte);
        QFETCH(QList<ProductoTop>, productos);
        QFETCH(QStringList, esperadas);
        // The leading :: is needed because the slot of the same name hides the free function
        // inside the class.
        const QByteArray pdf = ::utilidad(reporte, productos);
        // The row name goes into the file name so that one row's dump does not overwrite
        // another's.
        volcarReporte(pdf, u"utilidad_"_s + QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(infoPdf(pdf).tamano, QSizeF(612, 792));
        const QStringList l = lineas(textoPdf(pdf));
        QCOMPARE(l.value(1), u"Reporte de utilidad — 01/05/2024 al 31/05/2024"_s);
        QCOMPARE(l.mid(2), esperadas);
    }

    void compartir()
    {
        // The recorder must be in place before the share call, since it is what captures the file
        // name, type and bytes checked below.
        const auto grabador = CompartirGrabador::instalar();
        const CorteCaja c = corteEjemplo();
        const QByteArray pdf = corte(c);
        const ResultadoImpresion r = esperar(PrinterService::compartirPdfBytes(
            pdf, ReporteExportador::nombreArchivo(u"corte_caja"_s, c.fecha, u"pdf"_s)));
        QVERIFY(r.ok);
        // A failed comparison leaves the slot, so the indexing below runs only when there is an
        // entry.
        QCOMPARE(grabador->compartidos.size(), 1);
        QCOMPARE(grabador->compartidos[0].nombre, u"corte_caja_2024-05-31.pdf"_s);
        QCOMPARE(grabador->compartidos[0].tipoMime, u"application/pdf"_s);
        QCOMPARE(grabador->compartidos[0].datos, pdf);
        // Clears the handler so that the recorder does not stay installed for later tests.
        CompartirArchivo::establecer({});
    }
};

TOVARAL_PRUEBA(TstReportePdf)
#include "tst_reporte_pdf.moc"
