/*
 * Builds tickets, quotes and delivery slips with PdfBuilder, saves them to bytes, and reads those
 * bytes back to check what a reader would see. Page count and size come from infoPdf, the text
 * from textoPdf, and the place of each word from palabrasPdf. Wording is mostly checked with
 * enOrden, which also proves the order on the page. Expected hours are local ones, so the time
 * zone is set once before the tests run.
 */
#include "core/printing/pdf_builder.h"
#include "core/utils/fechas.h"

#include "herramientas_pdf.h"
#include "recibos_ejemplo.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;

namespace {

// Millimetres become points through the inch: divided by 25.4 and multiplied by 72.
constexpr qreal kAncho80 = 80 * 72.0 / 25.4; // 226.77 pt
constexpr qreal kAncho58 = 58 * 72.0 / 25.4; // 164.41 pt

// Fails with the missing text when `textos` do not appear in this order.
bool enOrden(const QString &texto, const QStringList &textos, QString *falta)
{
    // The search goes on from the end of the last match, so a text listed twice must occur twice.
    // After "1 x $334.00" has matched, "$334.00" has to be found again further on, as the line's
    // amount.
    qsizetype desde = 0;
    for (const QString &t : textos) {
        const qsizetype i = texto.indexOf(t, desde);
        if (i < 0) {
            *falta = t;
            return false;
        }
        // Skipping the whole match, not one character, keeps the next text from matching inside
        // it.
        desde = i + t.size();
    }
    return true;
}

// With TVX_VOLCAR_PDF set to a folder, the documents are also written there for review.
QByteArray volcar(const QByteArray &pdf, const QString &nombre)
{
    // An unset variable reads as an empty string, and then nothing is written.
    const QString carpeta = qEnvironmentVariable("TVX_VOLCAR_PDF");
    if (!carpeta.isEmpty()) {
        QFile archivo(QDir(carpeta).filePath(nombre + QStringLiteral(".pdf")));
        // A file that cannot be opened is passed over, so a bad folder does not fail the test.
        if (archivo.open(QIODevice::WriteOnly))
            archivo.write(pdf);
    }
    // The bytes come back unchanged, so a test can wrap its save call in this one.
    return pdf;
}

QList<ReciboLinea> lineasNumeradas(int cuantas)
{
    QList<ReciboLinea> lineas;
    for (int i = 1; i <= cuantas; ++i)
        lineas.append(
            {QStringLiteral("Producto %1").arg(i, 2, 10, QLatin1Char('0')), i, 10.0, 10.0 * i});
    return lineas;
}

DocumentoPdf cotizacionEjemplo(const QList<ReciboLinea> &lineas,
                               std::optional<QDateTime> vigencia = std::nullopt,
                               std::optional<QString> notas = std::nullopt)
{
    return PdfBuilder::cotizacion(empresaEjemplo(),
                                  QDateTime(QDate(2025, 3, 5), QTime(15, 7), Qt::UTC), vigencia,
                                  QStringLiteral("COT-0012"), lineas,
                                  QStringLiteral("Taller Núñez"), 50, 1234.50, 1184.50, notas);
}

} // namespace

class TstPdfBuilder : public QObject
{
    Q_OBJECT
private slots:
    // The samples are given in UTC and printed in the active zone: 15:07 comes out as 09:07.
    // Without this, the expected hours would depend on the machine.
    void initTestCase() { establecerZonaHorariaActiva(QStringLiteral("America/Mexico_City")); }

    void ticketRollo_data()
    {
        QTest::addColumn<bool>("ancho80");
        QTest::addColumn<qreal>("ancho");
        QTest::newRow("80 mm") << true << kAncho80;
        QTest::newRow("58 mm") << false << kAncho58;
    }
    void ticketRollo()
    {
        QFETCH(bool, ancho80);
        QFETCH(qreal, ancho);
        const DocumentoPdf doc =
            PdfBuilder::ticketVenta(empresaEjemplo(), reciboEjemplo(), ancho80);
        // The row's tag is part of the name, so the two widths do not overwrite each other's file.
        const QByteArray pdf =
            volcar(doc.guardar(),
                   QString(QStringLiteral("ticket_") + QString::fromUtf8(QTest::currentDataTag())));
        const InfoPdf info = infoPdf(pdf);
        QVERIFY(info.valido);
        QCOMPARE(info.paginas, 1);
        // The small tolerance allows for the rounding of numbers in the saved file.
        QVERIFY2(qAbs(info.tamano.width() - ancho) < 0.01,
                 qPrintable(QString::number(info.tamano.width())));
        // As tall as the content: the thanks line sits just above the 4 mm bottom margin.
        QCOMPARE(info.tamano.height(), doc.tamanoPagina().height());
        // The last word of the text is used to find where the content ends.
        const auto palabras = palabrasPdf(pdf);
        QVERIFY(!palabras.isEmpty());
        QCOMPARE(palabras.last().texto, QStringLiteral("compra"));
        // Word boxes are measured from the top of the page, so the height less the box's bottom is
        // the blank left below. The 4 mm margin is 11.34 pt, and the range from 10 to 16 leaves
        // room for the box being a little higher or lower than the line.
        const qreal margenInferior = info.tamano.height() - palabras.last().caja.bottom();
        QVERIFY2(margenInferior > 10 && margenInferior < 16,
                 qPrintable(QString::number(margenInferior)));

        const QString texto = textoPdf(pdf);
        QString falta;
        // One list serves both widths. The address and the first product are looked up in pieces,
        // since the narrow roll may break the line between them.
        QVERIFY2(enOrden(texto,
                         {QStringLiteral("Refacciones El Álamo"),
                          QStringLiteral("Av. Juárez 10,"),
                          QStringLiteral("72000"),
                          QStringLiteral("RFC: RAL010101AB1"),
                          QStringLiteral("Tel: 222 123 4567"),
                          QStringLiteral("Venta #57"),
                          QStringLiteral("05/03/2025 09:07"),
                          QStringLiteral("Atiende: Laura Méndez"),
                          QStringLiteral("Cliente: Taller Núñez"),
                          QStringLiteral("Balata"),
                          QStringLiteral("compacto"),
                          QStringLiteral("2 x $450.25"),
                          QStringLiteral("$900.50"),
                          QStringLiteral("Filtro de aceite"),
                          QStringLiteral("1 x $334.00"),
                          QStringLiteral("$334.00"),
                          QStringLiteral("Subtotal"),
                          QStringLiteral("$1,234.50"),
                          QStringLiteral("Descuento"),
                          QStringLiteral("-$34.50"),
                          QStringLiteral("TOTAL"),
                          QStringLiteral("$1,200.00"),
                          QStringLiteral("Efectivo"),
                          QStringLiteral("$700.00"),
                          QStringLiteral("Recibido"),
                          QStringLiteral("$800.00"),
                          QStringLiteral("Tarjeta"),
                          QStringLiteral("$500.00"),
                          QStringLiteral("Cambio"),
                          QStringLiteral("$100.00"),
                          QStringLiteral("Gracias por su compra")},
                         &falta),
                 qPrintable(falta + QStringLiteral(" en:\n") + texto));
        // The roll ticket leaves out what only the receipt printer shows; the cash handed over
        // it prints too, so the change reads against it.
        QVERIFY(!texto.contains(QLatin1String("SA de CV")));
        QVERIFY(!texto.contains(QLatin1String("Mayoreo")));
    }

    void ticketLargoEsUnaSolaPagina()
    {
        ReciboData corto = reciboEjemplo();
        ReciboData largo = reciboEjemplo();
        // Ninety lines would take several pages on ordinary paper; a roll has to grow instead.
        largo.lineas = lineasNumeradas(90);
        const DocumentoPdf docCorto = PdfBuilder::ticketVenta(empresaEjemplo(), corto);
        const DocumentoPdf docLargo = PdfBuilder::ticketVenta(empresaEjemplo(), largo);
        const QByteArray pdf = docLargo.guardar();
        const InfoPdf info = infoPdf(pdf);
        QCOMPARE(info.paginas, 1);
        // The sample receipt has 2 lines, so this one has 88 more. At 20 pt or more for each, the
        // page must be over 1760 pt taller.
        QVERIFY(info.tamano.height() > docCorto.tamanoPagina().height() + 88 * 20);
        const QString texto = textoPdf(pdf);
        // Finding the first and the last product shows that neither end was cut off.
        QVERIFY(texto.contains(QLatin1String("Producto 01")));
        QVERIFY(texto.contains(QLatin1String("Producto 90")));
    }

    void ticketFilasOpcionales()
    {
        EmpresaTicketInfo empresa = empresaEjemplo();
        ReciboData recibo = reciboEjemplo();
        // A zero discount or change, and an absent customer or phone, must each drop its row,
        // label included.
        recibo.descuento = 0;
        recibo.cambio = 0;
        recibo.cliente.reset();
        // This assignment leaves an optional that holds an empty text, which is not the same as
        // reset(). The label is still printed in this case.
        empresa.rfc = QString();
        empresa.telefono.reset();
        QString texto = textoPdf(PdfBuilder::ticketVenta(empresa, recibo).guardar());
        QVERIFY(!texto.contains(QLatin1String("Descuento")));
        QVERIFY(!texto.contains(QLatin1String("Cambio")));
        QVERIFY(!texto.contains(QLatin1String("Cliente")));
        QVERIFY(!texto.contains(QLatin1String("Tel:")));
        QVERIFY(texto.contains(QLatin1String("RFC:"))); // present, even empty

        // Now the value is truly absent, and the label has to go as well.
        empresa.rfc.reset();
        recibo.descuento = 50;
        texto = textoPdf(PdfBuilder::ticketVenta(empresa, recibo).guardar());
        QVERIFY(!texto.contains(QLatin1String("RFC")));
        // The discount is given as a positive 50, and the minus sign is added when printing. Label
        // and amount sit on one row, so they read as one text.
        QVERIFY(texto.contains(QLatin1String("Descuento -$50.00")));
    }

    void cotizacionDeUnaPagina()
    {
        const QByteArray pdf =
            cotizacionEjemplo(lineasNumeradas(3),
                              QDateTime(QDate(2025, 3, 7), QTime(15, 7), Qt::UTC),
                              QStringLiteral("Entrega en mostrador"))
                .guardar();
        // The return value is not needed here; the call is made for the optional copy on disk.
        volcar(pdf, QStringLiteral("cotizacion"));
        const InfoPdf info = infoPdf(pdf);
        QCOMPARE(info.paginas, 1);
        // US Letter, 8.5 by 11 inches at 72 points to the inch.
        QCOMPARE(info.tamano, QSizeF(612, 792));
        const QString texto = textoPdf(pdf);
        QString falta;
        QVERIFY2(enOrden(texto,
                         {QStringLiteral("Refacciones El Álamo"),
                          QStringLiteral("COTIZACIÓN"),
                          QStringLiteral("COT-0012"),
                          QStringLiteral("Fecha: 05/03/2025 09:07"),
                          QStringLiteral("Vigencia: 07/03/2025 09:07"),
                          QStringLiteral("Cliente: Taller Núñez"),
                          QStringLiteral("Producto"),
                          QStringLiteral("Cant."),
                          QStringLiteral("Precio unit."),
                          QStringLiteral("Importe"),
                          QStringLiteral("Producto 01"),
                          QStringLiteral("$10.00"),
                          QStringLiteral("Producto 03"),
                          QStringLiteral("$30.00"),
                          QStringLiteral("Subtotal $1,234.50"),
                          QStringLiteral("Descuento -$50.00"),
                          QStringLiteral("Total $1,184.50"),
                          QStringLiteral("Notas:"),
                          QStringLiteral("Entrega en mostrador"),
                          QStringLiteral("Esta cotización no representa una factura")},
                         &falta),
                 qPrintable(falta + QStringLiteral(" en:\n") + texto));
        // The notice sits at the foot of the page.
        const auto palabras = palabrasPdf(pdf);
        // The page is 792 pt high with a bottom margin of 32, so the text area ends at 760. The
        // last word must reach below 758, which leaves 2 pt for the shape of the letters.
        QVERIFY(palabras.last().caja.bottom() > 792 - 32 - 2);
    }

    void cotizacionSinVigenciaNiNotas()
    {
        // Notes that are absent and notes that are empty must look the same: no heading in either
        // case.
        for (const auto &notas : {std::optional<QString>(), std::optional<QString>(QString())}) {
            const QString texto =
                textoPdf(cotizacionEjemplo(lineasNumeradas(2), std::nullopt, notas).guardar());
            QVERIFY(!texto.contains(QLatin1String("Vigencia")));
            QVERIFY(!texto.contains(QLatin1String("Notas")));
            // The date is still expected, which also shows that the text was read and the checks
            // above did not pass on an empty string.
            QVERIFY(texto.contains(QLatin1String("Fecha: 05/03/2025 09:07")));
        }
    }

    // A quote longer than a page goes on over more pages, each table part under its header.
    void cotizacionLargaSigueEnOtraPagina()
    {
        // Eighty lines are too many for one Letter page, so the table has to be split.
        const QByteArray pdf = volcar(cotizacionEjemplo(lineasNumeradas(80)).guardar(),
                                      QStringLiteral("cotizacion_larga"));
        const InfoPdf info = infoPdf(pdf);
        QVERIFY2(info.paginas > 1, qPrintable(QString::number(info.paginas)));
        const QString texto = textoPdf(pdf);
        // Looking for every product catches a row lost where one page ends and the next begins.
        for (int i = 1; i <= 80; ++i)
            QVERIFY2(texto.contains(QStringLiteral("Producto %1").arg(i, 2, 10, QLatin1Char('0'))),
                     qPrintable(QString::number(i)));
        // The extracted text parts its pages with a form feed. Empty pieces are skipped because a
        // closing form feed would otherwise count as one page more.
        const QStringList paginas = texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(paginas.size(), info.paginas);
        // The last page is left out, since it may hold just the totals with no table rows above
        // them.
        for (const QString &pagina : paginas.mid(0, info.paginas - 1))
            QVERIFY(pagina.contains(QLatin1String("Precio unit.")));
        QVERIFY(paginas.last().contains(QLatin1String("Total $1,184.50")));
        QVERIFY(paginas.last().contains(QStringLiteral("Esta cotización no representa")));
        // Found on the last page just above, and once in the whole text, so the earlier pages do
        // not carry it.
        QCOMPARE(texto.count(QStringLiteral("Esta cotización no representa")), 1);
        // No row is drawn into the bottom margin.
        for (const PalabraPdf &p : palabrasPdf(pdf))
            QVERIFY2(p.caja.bottom() <= 792 - 32 + 1, qPrintable(p.texto));
    }

    void comprobanteEntrega()
    {
        const QDateTime fecha(QDate(2025, 3, 5), QTime(15, 7), Qt::UTC);
        // The first slip has every optional value, to fix the order of its rows from the heading
        // to the signatures.
        QByteArray pdf = PdfBuilder::comprobanteEntrega(
                             QStringLiteral("Calle 5 de Mayo 20, Cholula"), empresaEjemplo(), fecha,
                             QStringLiteral("Venta #57"), QStringLiteral("Taller Núñez"),
                             QStringLiteral("Pedro Ruiz"), 1200, QStringLiteral("Tocar el timbre"))
                             .guardar();
        volcar(pdf, QStringLiteral("comprobante"));
        QCOMPARE(infoPdf(pdf).paginas, 1);
        QString texto = textoPdf(pdf);
        QString falta;
        QVERIFY2(enOrden(texto,
                         {QStringLiteral("Refacciones El Álamo"),
                          QStringLiteral("COMPROBANTE DE ENTREGA"), QStringLiteral("Venta #57"),
                          QStringLiteral("Fecha: 05/03/2025 09:07"),
                          QStringLiteral("Cliente: Taller Núñez"),
                          QStringLiteral("Dirección de entrega: Calle 5 de Mayo 20, Cholula"),
                          QStringLiteral("Repartidor: Pedro Ruiz"),
                          QStringLiteral("Total de la venta: $1,200.00"),
                          QStringLiteral("Notas: Tocar el timbre"),
                          QStringLiteral("Firma de quien entrega"),
                          QStringLiteral("Firma de quien recibe")},
                         &falta),
                 qPrintable(falta + QStringLiteral(" en:\n") + texto));
        // The sample company does have an RFC, as the ticket test shows, so its absence here comes
        // from the slip and not from the data.
        QVERIFY(!texto.contains(QLatin1String("RFC"))); // no other company data

        // The same slip with the address, customer, driver and notes all absent.
        pdf = PdfBuilder::comprobanteEntrega(std::nullopt, empresaEjemplo(), fecha,
                                             QStringLiteral("Venta #57"), std::nullopt,
                                             std::nullopt, 1200, std::nullopt)
                  .guardar();
        texto = textoPdf(pdf);
        // A missing value must take its label with it, so no label is left with nothing after it.
        for (const char *ausente : {"Cliente:", "Dirección de entrega:", "Repartidor:", "Notas"})
            QVERIFY2(!texto.contains(QString::fromUtf8(ausente)), ausente);
        const auto palabras = palabrasPdf(pdf);
        // With so little above them, the signatures must still stand at the foot of the page: the
        // last word has to end below 758 of 792 pt.
        QCOMPARE(palabras.last().texto, QStringLiteral("recibe"));
        QVERIFY(palabras.last().caja.bottom() > 792 - 32 - 2);
    }

    void comprobanteConNotasLargasSigue()
    {
        // Seventy separate lines of notes do not fit on one page above the signatures.
        QStringList renglones;
        for (int i = 1; i <= 70; ++i)
            renglones << QStringLiteral("Indicación %1 para el repartidor").arg(i);
        // The current time will do here because the printed date is not checked.
        const QByteArray pdf = PdfBuilder::comprobanteEntrega(
                                   std::nullopt, empresaEjemplo(), QDateTime::currentDateTimeUtc(),
                                   QStringLiteral("Venta #57"), std::nullopt, std::nullopt, 10,
                                   renglones.join(QLatin1Char('\n')))
                                   .guardar();
        volcar(pdf, QStringLiteral("comprobante_largo"));
        QVERIFY(infoPdf(pdf).paginas > 1);
        const QString texto = textoPdf(pdf);
        QVERIFY(texto.contains(QStringLiteral("Indicación 70 para el repartidor")));
        // The signatures come after the last note, at the very end. Trimming removes a closing
        // form feed or line break before the comparison.
        QVERIFY(texto.trimmed().endsWith(QLatin1String("Firma de quien recibe")));
    }
};

TOVARAL_PRUEBA(TstPdfBuilder)
#include "tst_pdf_builder.moc"
