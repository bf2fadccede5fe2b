/*
 * Checks the sales-cut and profit reports in both formats, with the CSV as the reference. The CSV
 * is compared byte for byte with golden files; the workbook is then read back by openpyxl or
 * LibreOffice and compared cell by cell with the CSV split by partirCsv. Sharing goes through a
 * recorder that init installs and cleanup removes, so the tests can inspect the name, MIME type
 * and bytes handed over. The remaining tests pin the number, margin, product and file name
 * formats.
 */
#include "core/exportacion/csv.h"
#include "core/exportacion/reporte_exportador.h"
#include "core/utils/json.h"

#include "esperar_tarea.h"
#include "herramientas_xlsx.h"
#include "impresion_falsa.h"
#include "reportes_ejemplo.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The golden files beside this test, found from the source tree CTest names.
QString golden(const QString &nombre)
{
    // With the variable unset the path is relative to the working directory.
    return QDir(qEnvironmentVariable("TOVARAL_TEST_SOURCE_DIR"))
        .filePath(u"tests/core/exportacion/golden/"_s + nombre);
}

QByteArray leer(const QString &ruta)
{
    QFile archivo(ruta);
    // A file that cannot be opened reads as empty, the same as an empty file, so a caller that
    // needs the content has to check for that.
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// Rows and fields of a CSV text: "\r\n" between rows, quoted fields may hold anything.
QList<QStringList> partirCsv(const QString &csv)
{
    // One row is open from the start, so an empty text gives one row without fields.
    QList<QStringList> filas{QStringList()};
    QString campo;
    bool citado = false;
    // Tells a blank row from one that ends in an empty field: "a," gives two fields, because the
    // comma sets this flag, while a line with nothing on it gives an empty list.
    bool hayCampo = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv.at(i);
        if (citado) {
            // Inside quotes a doubled quote stands for one. Both characters are consumed here, or
            // the second would be taken for the closing quote.
            if (c == u'"' && i + 1 < csv.size() && csv.at(i + 1) == u'"') {
                campo += u'"';
                ++i;
            } else if (c == u'"') {
                citado = false;
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            citado = true;
            // Set at the opening quote, so that a field written as "" still counts although campo
            // stays empty.
            hayCampo = true;
        } else if (c == u',') {
            filas.last().append(campo);
            campo.clear();
            // A comma promises another field, even when the row ends right after it.
            hayCampo = true;
        } else if (c == u'\r' && i + 1 < csv.size() && csv.at(i + 1) == u'\n') {
            // Only the pair ends a row; a carriage return alone falls through to the last branch
            // and stays in the field.
            if (hayCampo || !campo.isEmpty())
                filas.last().append(campo);
            // The next row opens at once, so a text ending in "\r\n" would yield one more, empty
            // row.
            filas.append(QStringList());
            campo.clear();
            hayCampo = false;
            ++i;
        } else {
            campo += c;
            hayCampo = true;
        }
    }
    // The last row has no line end to close it, so its pending field is added here.
    if (hayCampo || !campo.isEmpty())
        filas.last().append(campo);
    return filas;
}

// The workbook holds the CSV's rows: texts as texts, numbers with the very value written.
void compararConCsv(const LibroLeido &libro, const QString &csv)
{
    const QList<QStringList> filas = partirCsv(csv);
    // A failed check returns from this helper alone: the test is marked as failed, but the caller
    // carries on with its next line.
    QCOMPARE(libro.filas.size(), filas.size());
    for (qsizetype r = 0; r < filas.size(); ++r) {
        const QStringList &esperada = filas[r];
        const QList<CeldaLeida> &leida = libro.filas[r];
        // A row read back may be shorter than the CSV row, where the last fields are empty, but
        // never longer.
        QVERIFY2(leida.size() <= esperada.size(), qPrintable(u"fila %1"_s.arg(r + 1)));
        for (qsizetype c = 0; c < esperada.size(); ++c) {
            // Past the end of the row read, a default cell takes the place of the missing one.
            const CeldaLeida celda = c < leida.size() ? leida[c] : CeldaLeida();
            const QString donde = u"fila %1, columna %2: %3"_s.arg(r + 1).arg(c + 1).arg(esperada[c]);
            switch (celda.tipo) {
            case CeldaLeida::Tipo::vacia:
                QVERIFY2(esperada[c].isEmpty(), qPrintable(donde));
                break;
            case CeldaLeida::Tipo::texto:
                QVERIFY2(celda.texto == esperada[c], qPrintable(donde + u" / "_s + celda.texto));
                break;
            case CeldaLeida::Tipo::entero:
            case CeldaLeida::Tipo::decimal:
                // Compared with == and no tolerance: the number in the sheet must be the very
                // double that the CSV text parses to.
                QVERIFY2(celda.numero == esperada[c].toDouble(),
                         qPrintable(donde + u" / "_s + celda.texto));
                break;
            case CeldaLeida::Tipo::formula:
                QFAIL(qPrintable(u"fórmula en "_s + donde));
            }
        }
    }
}

// Rows and columns count from 1, as in a spreadsheet, while libro.filas counts from 0. A row past
// the end gives an empty list through value(), and so an empty cell instead of a failed index.
CeldaLeida::Tipo tipo(const LibroLeido &libro, int fila, int columna)
{
    const auto &celdas = libro.filas.value(fila - 1);
    return columna <= celdas.size() ? celdas[columna - 1].tipo : CeldaLeida::Tipo::vacia;
}

ReporteUtilidad sinMargen()
{
    // Starts from the full example and clears only the optional margin, which the reports then
    // show as a dash.
    ReporteUtilidad r = utilidadEjemplo();
    r.margenPct.reset();
    return r;
}

} // namespace

class TstReporteExportador : public QObject
{
    Q_OBJECT
    std::shared_ptr<CompartirGrabador> _compartir;

private slots:
    // Qt Test runs init before and cleanup after each test function and each data row. The
    // compartir test indexes the recorded shares from 0, so it depends on starting with none.
    void init() { _compartir = CompartirGrabador::instalar(); }
    void cleanup()
    {
        // The installed recorder is replaced by an empty value before this class lets go of its
        // own pointer.
        CompartirArchivo::establecer({});
        _compartir.reset();
    }

    void textoMonto_data()
    {
        QTest::addColumn<double>("monto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("entero") << 1250.0 << u"1250.0"_s;
        QTest::newRow("cero") << 0.0 << u"0.0"_s;
        // The sign of a negative zero is dropped; the read-back check still holds because 0.0
        // equals -0.0.
        QTest::newRow("menos cero") << -0.0 << u"0.0"_s;
        QTest::newRow("decimal") << 199.9 << u"199.9"_s;
        QTest::newRow("negativo") << -20.0 << u"-20.0"_s;
        QTest::newRow("1e16") << 1e16 << u"10000000000000000.0"_s;
        // These two rows fix the switch to exponent form at 1e21: the largest amounts below it are
        // still written out in full, and a whole mantissa keeps its ".0".
        QTest::newRow("casi 1e21") << 9.99e20 << u"999000000000000000000.0"_s;
        QTest::newRow("1e21") << 1e21 << u"1.0e+21"_s;
        QTest::newRow("0.00001") << 0.00001 << u"0.00001"_s;
        // The same switch at the small end: 0.000001 is written out, 1e-7 is not.
        QTest::newRow("0.000001") << 0.000001 << u"0.000001"_s;
        QTest::newRow("1e-7") << 1e-7 << u"1.0e-7"_s;
        QTest::newRow("-1.5e-7") << -1.5e-7 << u"-1.5e-7"_s;
        // The sum is not exactly 0.3, and it takes 17 digits to tell the two apart.
        QTest::newRow("17 cifras") << 0.1 + 0.2 << u"0.30000000000000004"_s;
    }
    void textoMonto()
    {
        QFETCH(double, monto);
        QFETCH(QString, texto);
        QCOMPARE(ReporteExportador::textoMonto(monto), texto);
        // Checks the table itself: the expected text must parse back to the amount. QCOMPARE
        // compares doubles with a small relative tolerance.
        QCOMPARE(texto.toDouble(), monto);
    }

    void textoMargen_data()
    {
        QTest::addColumn<std::optional<double>>("margen");
        QTest::addColumn<QString>("texto");
        // 12.25 is exact in binary, so this is a true tie. It goes away from zero, to 12.3, as
        // -12.25 goes to -12.3 below; rounding to even would give 12.2.
        QTest::newRow("12.25") << std::optional(12.25) << u"12.3"_s;
        QTest::newRow("23.456") << std::optional(23.456) << u"23.5"_s;
        // The double nearest 0.15 lies slightly below it, so rounding the stored value exactly
        // would give 0.1. The result must follow the decimal digits; 9.95 below is the same case
        // and also carries into a new digit.
        QTest::newRow("0.15") << std::optional(0.15) << u"0.2"_s;
        QTest::newRow("9.95") << std::optional(9.95) << u"10.0"_s;
        QTest::newRow("entero") << std::optional(40.0) << u"40.0"_s;
        QTest::newRow("negativo") << std::optional(-12.25) << u"-12.3"_s;
        // Rounds to zero and must not keep the minus sign.
        QTest::newRow("negativo a cero") << std::optional(-0.04) << u"0.0"_s;
        QTest::newRow("sin margen") << std::optional<double>() << u"—"_s;
    }
    void textoMargen()
    {
        QFETCH(std::optional<double>, margen);
        QFETCH(QString, texto);
        QCOMPARE(ReporteExportador::textoMargen(margen), texto);
    }

    void productosYNombres()
    {
        QCOMPARE(ReporteExportador::_formatearProductos({}), u"Sin detalle"_s);
        // A whole quantity loses its decimals, 2 giving "2x", while a fraction keeps the digits it
        // needs, as in "0.125x".
        QCOMPARE(ReporteExportador::_formatearProductos(
                     {{u"Balata"_s, 2}, {u"Aceite"_s, 1.5}, {u"Cable"_s, 0.125}}),
                 u"2x Balata, 1.5x Aceite, 0.125x Cable"_s);

        const QDate dia(2024, 5, 31);
        QCOMPARE(ReporteExportador::nombreArchivo(u"corte_caja"_s, dia, u"csv"_s),
                 u"corte_caja_2024-05-31.csv"_s);
        QCOMPARE(ReporteExportador::nombreArchivo(u"reporte_utilidad"_s, dia, u"xlsx"_s),
                 u"reporte_utilidad_2024-05-31.xlsx"_s);
    }

    void csvIgualAlGolden_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("golden");
        QTest::newRow("corte")
            << ReporteExportador::corteCajaCsv(corteEjemplo(), kEmpresaReportes, kZonaReportes)
            << golden(u"corte_caja_2024-05-31.csv"_s);
        QTest::newRow("utilidad") << ReporteExportador::utilidadCsv(
                                         utilidadEjemplo(), productosTopEjemplo(), kEmpresaReportes)
                                  << golden(u"reporte_utilidad_2024-05-31.csv"_s);
    }
    void csvIgualAlGolden()
    {
        QFETCH(QString, csv);
        // This local variable hides the golden() function, so leer(golden) below receives the path
        // fetched from the row.
        QFETCH(QString, golden);
        const QByteArray esperado = leer(golden);
        // A golden file that is missing or unreadable fails here, not as a difference in bytes.
        QVERIFY(!esperado.isEmpty());
        const QByteArray bytes = codificarLatin1(csv);
        if (bytes != esperado) {
            // Percent-encoding makes line ends and Latin-1 bytes visible in the log; the
            // characters listed are left as they are to keep it readable.
            qWarning().noquote() << "obtenido:" << bytes.toPercentEncoding(" ,:/.+=\"");
            qWarning().noquote() << "esperado:" << esperado.toPercentEncoding(" ,:/.+=\"");
        }
        QCOMPARE(bytes, esperado);
    }

    // Section titles and headers stay when their lists are empty; nothing follows the last row.
    void corteSinVentasNiDesglose()
    {
        CorteCaja corte = corteEjemplo();
        // Both lists are emptied, so the text must end with the headers of the second section,
        // with one blank row between the sections and no line end after the last header.
        corte.ventas.clear();
        corte.desgloseMetodoPago.clear();
        const QString csv = ReporteExportador::corteCajaCsv(corte, kEmpresaReportes, kZonaReportes);
        QVERIFY2(
            csv.endsWith(u"\r\nDesglose por método de pago\r\nMétodo,Operaciones,Monto\r\n\r\n"
                         u"Detalle de ventas\r\n"
                         u"Hora,Folio,Productos,Cliente,Vendedor,Métodos de pago,Estado,Total"_s),
            qPrintable(csv));

        ReporteUtilidad utilidad = sinMargen();
        utilidad.desgloseDiario.clear();
        const QList<QStringList> filas =
            partirCsv(ReporteExportador::utilidadCsv(utilidad, {}, kEmpresaReportes));
        // With no daily rows and no top products, the eleven rows end in the product headers at
        // index 10. Index 4 holds the totals with the margin in its fourth field, and index 8 is
        // the blank row before the product section, which partirCsv returns as a list without
        // fields.
        QCOMPARE(filas.size(), 11);
        QCOMPARE(filas[4][3], u"—"_s);
        QCOMPARE(filas[8], QStringList());
        QCOMPARE(filas[10],
                 (QStringList{u"Producto"_s, u"SKU"_s, u"Cantidad vendida"_s, u"Ingresos"_s}));
    }

    void compartir()
    {
        const QString csv = ReporteExportador::corteCajaCsv(corteEjemplo(), kEmpresaReportes,
                                                            kZonaReportes);
        // The indexes checked below follow the order of these three shares.
        esperar(ReporteExportador::compartirCsv(csv, u"corte_caja_2024-05-31.csv"_s));
        const QByteArray xlsx =
            ReporteExportador::corteCajaXlsx(corteEjemplo(), kEmpresaReportes, kZonaReportes);
        esperar(ReporteExportador::compartirXlsx(xlsx, u"corte_caja_2024-05-31.xlsx"_s));
        esperar(ReporteExportador::compartirCsv(u"x"_s, u"reporte_utilidad_2024-05-31.csv"_s));

        QCOMPARE(_compartir->compartidos.size(), 3);
        QCOMPARE(_compartir->compartidos[0].nombre, u"corte_caja_2024-05-31.csv"_s);
        QCOMPARE(_compartir->compartidos[0].tipoMime, u"text/csv"_s);
        // The CSV goes in as a QString and must come out as the golden bytes, so the Latin-1
        // encoding happens within compartirCsv. The workbook is already bytes and must arrive
        // unchanged.
        QCOMPARE(_compartir->compartidos[0].datos,
                 leer(golden(u"corte_caja_2024-05-31.csv"_s)));
        QCOMPARE(_compartir->compartidos[1].nombre, u"corte_caja_2024-05-31.xlsx"_s);
        QCOMPARE(_compartir->compartidos[1].tipoMime,
                 u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s);
        QCOMPARE(_compartir->compartidos[1].datos, xlsx);
        QCOMPARE(_compartir->compartidos[2].nombre, u"reporte_utilidad_2024-05-31.csv"_s);

        // Set after the successful shares, since from here on both kinds must fail. The error has
        // to travel through the awaited task and reach the caller as a std::runtime_error.
        _compartir->falla = u"sin espacio"_s;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 esperar(ReporteExportador::compartirCsv(csv, u"x.csv"_s)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 esperar(ReporteExportador::compartirXlsx(xlsx, u"x.xlsx"_s)));
    }

    void xlsxConOpenpyxl_data()
    {
        QTest::addColumn<QByteArray>("xlsx");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("hoja");
        // Each row pairs a workbook with the CSV made from the same data, so the two formats
        // cannot drift apart unnoticed.
        QTest::newRow("corte")
            << ReporteExportador::corteCajaXlsx(corteEjemplo(), kEmpresaReportes, kZonaReportes)
            << ReporteExportador::corteCajaCsv(corteEjemplo(), kEmpresaReportes, kZonaReportes)
            << u"Corte de caja"_s;
        QTest::newRow("utilidad")
            << ReporteExportador::utilidadXlsx(utilidadEjemplo(), productosTopEjemplo(),
                                               kEmpresaReportes)
            << ReporteExportador::utilidadCsv(utilidadEjemplo(), productosTopEjemplo(),
                                              kEmpresaReportes)
            << u"Utilidad"_s;
        QTest::newRow("utilidad sin margen")
            << ReporteExportador::utilidadXlsx(sinMargen(), {}, kEmpresaReportes)
            << ReporteExportador::utilidadCsv(sinMargen(), {}, kEmpresaReportes) << u"Utilidad"_s;
    }
    void xlsxConOpenpyxl()
    {
        QFETCH(QByteArray, xlsx);
        QFETCH(QString, csv);
        QFETCH(QString, hoja);
        const LibroLeido libro = leerConOpenpyxl(xlsx);
        // Checked before the contents, so that a reader that failed reports its own error text.
        QVERIFY2(libro.valido, qPrintable(libro.error));
        QCOMPARE(libro.hojas, QStringList{hoja});
        compararConCsv(libro, csv);

        // In the sheet itself: shared-string cells for texts, plain number cells, no formula.
        QCOMPARE(libro.formulasXml, 0);
        // Counts the cells by the type the reader gave them, to compare with the types written in
        // the sheet's XML.
        int textos = 0;
        int numeros = 0;
        for (const auto &fila : libro.filas)
            for (const CeldaLeida &c : fila) {
                textos += c.tipo == CeldaLeida::Tipo::texto;
                numeros += c.tipo == CeldaLeida::Tipo::entero || c.tipo == CeldaLeida::Tipo::decimal;
            }
        // In the sheet a shared string has the type "s" and a plain number has no type, read here
        // as an empty string. The sum of both must account for the whole list, which rules out a
        // third kind such as inline strings.
        QCOMPARE(libro.tiposXml.count(u"s"_s), textos);
        QCOMPARE(libro.tiposXml.count(QString()), numeros);
        QCOMPARE(libro.tiposXml.size(), textos + numeros);

        if (hoja == u"Corte de caja"_s) {
            QCOMPARE(tipo(libro, 5, 1), CeldaLeida::Tipo::entero);  // ventas
            QCOMPARE(tipo(libro, 9, 2), CeldaLeida::Tipo::entero);  // breakdown count
            QCOMPARE(tipo(libro, 5, 3), CeldaLeida::Tipo::decimal); // 800.5
            QCOMPARE(tipo(libro, 16, 1), CeldaLeida::Tipo::texto);  // "12:05"
            // These indexes count from 0, unlike those of tipo(), so this is row 20, column 4. A
            // text that begins with "=" must stay a text and not become a formula.
            QCOMPARE(libro.filas[19][3].texto, u"=1+1"_s);
            // XML readers turn a raw carriage return into a line feed, so it survives only if it
            // was written in an escaped form.
            QCOMPARE(libro.filas[18][3].texto, u"Taller\rSur"_s);
        } else {
            QCOMPARE(tipo(libro, 5, 5), CeldaLeida::Tipo::entero);
            // Text in both utility rows, as the margin may be a dash instead of a number.
            QCOMPARE(tipo(libro, 5, 4), CeldaLeida::Tipo::texto); // the margin is text
            QCOMPARE(tipo(libro, 2, 2), CeldaLeida::Tipo::texto); // dates are text
        }
    }

    // As users' spreadsheet programs open it.
    void xlsxConLibreOffice()
    {
        if (!hayLibreOffice()) {
            // CI installs it: there a missing reader is a broken set-up, not a reason to skip.
            if (qEnvironmentVariable("CI") == u"true"_s)
                QFAIL("LibreOffice no está instalado");
            // Reached only outside CI, since QFAIL returns from the test.
            QSKIP("LibreOffice no está instalado");
        }
        const LibroLeido corte = leerConLibreOffice(
            ReporteExportador::corteCajaXlsx(corteEjemplo(), kEmpresaReportes, kZonaReportes));
        QVERIFY2(corte.valido, qPrintable(corte.error));
        QCOMPARE(corte.hojas, QStringList{u"Corte de caja"_s});
        compararConCsv(corte, ReporteExportador::corteCajaCsv(corteEjemplo(), kEmpresaReportes,
                                                              kZonaReportes));
        QCOMPARE(tipo(corte, 19, 4), CeldaLeida::Tipo::texto); // "=1+1" stays a text
        qInfo("LibreOffice leyó la hoja «%s»: %d filas", qPrintable(corte.hojas.value(0)),
              int(corte.filas.size()));

        // A missing margin together with top products is a mix that the openpyxl rows do not
        // cover.
        const LibroLeido utilidad = leerConLibreOffice(
            ReporteExportador::utilidadXlsx(sinMargen(), productosTopEjemplo(), kEmpresaReportes));
        QVERIFY2(utilidad.valido, qPrintable(utilidad.error));
        QCOMPARE(utilidad.hojas, QStringList{u"Utilidad"_s});
        compararConCsv(utilidad, ReporteExportador::utilidadCsv(sinMargen(), productosTopEjemplo(),
                                                                kEmpresaReportes));
        // Row 5, column 4 is the margin; its dash lies outside ASCII and must survive the trip
        // through LibreOffice.
        QCOMPARE(utilidad.filas[4][3].texto, u"—"_s);
        qInfo("LibreOffice leyó la hoja «%s»: %d filas", qPrintable(utilidad.hojas.value(0)),
              int(utilidad.filas.size()));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstReporteExportador)
#include "tst_reporte_exportador.moc"
