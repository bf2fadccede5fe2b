/*
 * Checks the bytes EscPosBuilder produces for receipt printers: single commands, cleaning of text,
 * layout at 32 or 48 columns, and whole sale tickets. Tickets are built from sample or minimal
 * data, then compared with a stored golden file or stripped of printer commands and examined line
 * by line. Rows from a _data slot feed the slot of the same name. The active time zone is set
 * once, before any ticket is built.
 */
#include "core/printing/esc_pos_builder.h"
#include "core/utils/fechas.h"

#include "recibos_ejemplo.h"
#include "registro_pruebas.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;

namespace {

// Gives an empty array when the file can't be opened, so the caller must check for that before
// comparing.
QByteArray leerGolden(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return archivo.readAll();
}

// Printable form of a byte stream for failure messages: commands and controls as <1B>.
QString legible(const QByteArray &bytes)
{
    QString texto;
    for (const char c : bytes) {
        // Plain char may be signed, which would make 0xFA a negative number; the cast keeps it at
        // 250 so it prints as FA.
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n')
            texto += QStringLiteral("<0A>\n");
        else if (b >= 0x20 && b < 0x7F)
            texto += QLatin1Char(char(b));
        else
            texto += QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return texto;
}

// The text lines of a ticket with the printer commands taken out.
QList<QByteArray> lineasDeTexto(const QByteArray &bytes)
{
    // Each alternative takes a command with its parameter bytes: none after ESC @, one after ESC
    // a, E, ! and GS V, three after ESC p. A parameter left behind would count towards the line's
    // width.
    static const QRegularExpression comandos(QStringLiteral(
        "\\x1B@|\\x1B[aE!][\\x00-\\xFF]|\\x1Bp[\\x00-\\xFF]{3}|\\x1DV[\\x00-\\xFF]"));
    // Latin-1 maps every byte to one character and back, so the pattern sees values up to 0xFF
    // unchanged; decoding as UTF-8 would replace a lone 0xFA.
    QString texto = QString::fromLatin1(bytes);
    texto.remove(comandos);
    QList<QByteArray> lineas;
    // Splitting keeps empty entries, so blank lines hold their place and neighbours in the list
    // are neighbours on paper.
    for (const QString &l : texto.split(QLatin1Char('\n')))
        lineas.append(l.toLatin1());
    return lineas;
}

EmpresaTicketInfo empresaBreve()
{
    EmpresaTicketInfo e;
    e.nombre = QStringLiteral("Refacciones");
    return e;
}

ReciboData reciboBreve()
{
    ReciboData r;
    r.folio = QStringLiteral("Venta #1");
    r.fecha = QDateTime(QDate(2025, 3, 5), QTime(15, 7), Qt::UTC);
    r.subtotal = r.total = 10;
    r.lineas = {{QStringLiteral("Bujía"), 1, 10, 10}};
    return r;
}

} // namespace

class TstEscPosBuilder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { establecerZonaHorariaActiva(QStringLiteral("America/Mexico_City")); }

    // The known sale on a 58 mm roll, against bytes written out by hand.
    void ticketConocido()
    {
        const QByteArray golden = leerGolden(qEnvironmentVariable("TOVARAL_TEST_SOURCE_DIR")
                                                + QStringLiteral("/tests/core/printing/golden/ticket_venta_58mm.bin"));
        // An unset TOVARAL_TEST_SOURCE_DIR makes the path start at /tests; stopping here tells an
        // unread golden file apart from a byte mismatch.
        QVERIFY(!golden.isEmpty());
        EscPosBuilder constructor(AnchoPapel::mm58);
        const QByteArray conCajon =
            constructor.construirTicketVenta(true, empresaEjemplo(), reciboEjemplo());
        QVERIFY2(conCajon == golden, qPrintable(QStringLiteral("obtenido:\n") + legible(conCajon) +
                                                QStringLiteral("\nesperado:\n") + legible(golden)));
        QVERIFY(conCajon.startsWith(QByteArray("\x1B\x40", 2)));
        QVERIFY(conCajon.contains("\nSubtotal               $1,234.50\n"));
        // Three feeds, five bytes of drawer pulse and three of cut. The length of 11 must be given
        // because the pulse holds a zero byte, where a QByteArray made from the bare literal would
        // stop.
        QVERIFY(conCajon.endsWith(QByteArray("\n\n\n\x1B\x70\x00\x19\xFA\x1D\x56\x01", 11)));

        // The builder starts over for every ticket; without the drawer only the pulse goes.
        const QByteArray sinCajon =
            constructor.construirTicketVenta(false, empresaEjemplo(), reciboEjemplo());
        QByteArray esperado = golden;
        // The ticket ends with five pulse bytes and three cut bytes, so removing five from size -
        // 8 takes out the pulse and leaves the cut.
        esperado.remove(esperado.size() - 8, 5);
        QCOMPARE(sinCajon, esperado);
        QVERIFY(sinCajon.endsWith(QByteArray("por su compra\n\n\n\n\x1D\x56\x01", 20)));
        QVERIFY(!sinCajon.contains(QByteArray("\x1B\x70", 2)));
    }

    void comandos()
    {
        EscPosBuilder b;
        b.inicializar();
        b.alinear(1);
        b.negritas(true);
        b.negritas(false);
        b.tamano(true, true);
        b.tamano(false, true);
        b.tamano(true, false);
        b.tamano(false, false);
        b.linea();
        b.cortarPapel();
        b.abrirCajon();
        // The four tamano calls give 0x30, 0x10, 0x20 and 0x00: the first argument adds 0x20 for
        // double width, the second 0x10 for double height. The 32 counts the bytes, zeros
        // included, and must change with the literal.
        QCOMPARE(b.bytes(), QByteArray("\x1B\x40\x1B\x61\x01\x1B\x45\x01\x1B\x45\x00\x1B\x21\x30"
                                       "\x1B\x21\x10\x1B\x21\x20\x1B\x21\x00\x0A\x1D\x56\x01"
                                       "\x1B\x70\x00\x19\xFA",
                                       32));
    }

    // Whatever text the server sends, only printable ASCII reaches the printer.
    void texto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("acentos") << QStringLiteral("Cañón Múltiple ÁÉÍÓÚ üÜ Ñ")
                                 << QByteArray("Canon Multiple AEIOU uU N");
        QTest::newRow("acento separado") << QStringLiteral("Cafe\u0301") << QByteArray("Cafe");
        // A control character becomes one space, while the letters after it stay as text. The
        // literal is split because \x01 followed directly by C would be read as one longer hex
        // escape.
        QTest::newRow("ESC y GS") << QStringLiteral("A\x1B@B\x1DV\x01"
                                                    "C")
                                  << QByteArray("A @B V C");
        // ESC, the zero byte and 0x19 turn into spaces and ú into u. The two spaces in a row stay,
        // as linea does not collapse them.
        QTest::newRow("pulso de cajon")
            << QStringLiteral("x\x1Bp\x00\x19\u00FAy") << QByteArray("x p  uy");
        QTest::newRow("saltos, tab y DEL") << QStringLiteral("a\nb\rc\td\x7F"
                                                             "e")
                                           << QByteArray("a b c d e");
        QTest::newRow("controles C1") << QStringLiteral("a\u0085b\u009Bc") << QByteArray("a b c");
        QTest::newRow("guiones") << QStringLiteral("— – ‐ −") << QByteArray("- - - -");
        QTest::newRow("espacio duro") << QStringLiteral("10\u00A0pzas") << QByteArray("10 pzas");
        // Not every accented letter has a replacement: ö and Ç give a question mark although ü
        // gives u. The emoji takes two UTF-16 units yet yields a single mark, hence five.
        QTest::newRow("sin equivalente") << QStringLiteral("Ç€ß😀ö") << QByteArray("?????");
    }
    void texto()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, bytes);
        EscPosBuilder b;
        b.linea(texto);
        QCOMPARE(b.bytes(), bytes + '\n');
    }

    // A product name carrying printer commands prints as plain text.
    void nombreConComandos()
    {
        ReciboData recibo = reciboBreve();
        // Built before the name changes, to learn how many ESC and GS bytes the layout itself
        // uses; a valid ticket already holds both, so the test compares counts instead of looking
        // for absence.
        const QByteArray limpio =
            EscPosBuilder().construirTicketVenta(false, empresaBreve(), recibo);
        recibo.lineas[0].nombre = QStringLiteral("Bujía\x1Bp\x00\x19\u00FA\x1DV\x01 fin");
        const QByteArray bytes =
            EscPosBuilder().construirTicketVenta(false, empresaBreve(), recibo);
        QCOMPARE(bytes.count('\x1B'), limpio.count('\x1B'));
        QCOMPARE(bytes.count('\x1D'), limpio.count('\x1D'));
        // The zero byte and 0x19 between p and u leave one space here, not two as in linea:
        // product names lose repeated spaces.
        QVERIFY2(bytes.contains("\nBujia p u V fin\n"), qPrintable(legible(bytes)));
    }

    void anchos_data()
    {
        QTest::addColumn<AnchoPapel>("ancho");
        QTest::addColumn<int>("columnas");
        QTest::newRow("58 mm") << AnchoPapel::mm58 << 32;
        QTest::newRow("80 mm") << AnchoPapel::mm80 << 48;
    }
    // Wrapped and two-column lines never pass the roll's width; the others go whole.
    void anchos()
    {
        QFETCH(AnchoPapel, ancho);
        QFETCH(int, columnas);
        EmpresaTicketInfo empresa = empresaEjemplo();
        empresa.razonSocial.reset();
        empresa.direccion = QStringLiteral("Boulevard Hermanos Serdán número 1234 interior B, "
                                           "colonia Amor, entre calle Norte y calle Sur");
        ReciboData recibo = reciboEjemplo();
        recibo.lineas.append({QString(70, QLatin1Char('A')) + QStringLiteral(" eje"), 999999,
                              123456.78, 123456780000.5});
        recibo.pagos.append({QStringLiteral("vales de despensa de la empresa"), 1e9, 2e9});
        const QByteArray bytes = EscPosBuilder(ancho).construirTicketVenta(true, empresa, recibo);
        const QList<QByteArray> lineas = lineasDeTexto(bytes);
        QVERIFY(lineas.contains(QByteArray(columnas, '-')));
        for (const QByteArray &l : lineas) {
            if (l == "Refacciones El Alamo")
                continue; // the company name is sent whole, on double width
            QVERIFY2(l.size() <= columnas, l.constData());
        }
        // The label's 8 characters and the amount's 9 make 17, so 15 spaces fill a 32-column line
        // and 31 a 48-column one.
        const QByteArray subtotal = "Subtotal" + QByteArray(columnas - 17, ' ') + "$1,234.50";
        QVERIFY(lineas.contains(subtotal));
        // A 70-character word fills whole lines and its rest opens the next one.
        const qsizetype i = lineas.indexOf(QByteArray(columnas, 'A'));
        QVERIFY(i > 0);
        // The 70 letters split as 32 + 32 + 6 on the narrow roll and 48 + 22 on the wide one, and
        // eje still fits after the remainder.
        if (columnas == 32) {
            QCOMPARE(lineas[i + 1], QByteArray(32, 'A'));
            QCOMPARE(lineas[i + 2], QByteArray("AAAAAA eje"));
        } else {
            QCOMPARE(lineas[i + 1], QByteArray("AAAAAAAAAAAAAAAAAAAAAA eje"));
        }
    }

    void dosColumnas_data()
    {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<double>("monto");
        QTest::addColumn<QByteArray>("linea");
        QTest::newRow("cabe") << QStringLiteral("efectivo") << 10.0
                              << QByteArray("Efectivo                  $10.00");
        // A left text that leaves no space before the amount goes on its own line, whole.
        QTest::newRow("izquierda larga")
            << QString(30, QLatin1Char('x')) << 10.0
            << QByteArray(30, 'x') + '\n' + QByteArray(26, ' ') + "$10.00";
        // 26 characters plus the 6 of $10.00 make exactly 32, with no space between them, so the
        // amount moves to its own line. With 25 the pair still fits.
        QTest::newRow("justo") << QString(26, QLatin1Char('x')) << 10.0
                               << QByteArray(26, 'x') + '\n' + QByteArray(26, ' ') + "$10.00";
        QTest::newRow("con un espacio") << QString(25, QLatin1Char('x')) << 10.0
                                        << QByteArray(25, 'x') + " $10.00";
        QTest::newRow("dos montos largos")
            << QStringLiteral("$12,345.67 en vales") << 12345670.0
            << QByteArray("$12,345.67 en vales\n") + QByteArray(18, ' ') + "$12,345,670.00";
        // The full amount, ending in .00, has 33 characters, one more than the line. The expected
        // text is its first 32, and the loop in dosColumnas holds the line with the $ to that
        // length.
        QTest::newRow("derecha de 33")
            << QStringLiteral("otro") << 1e21 << QByteArray("$1,000,000,000,000,000,000,000.0");
    }
    void dosColumnas()
    {
        QFETCH(QString, metodo);
        QFETCH(double, monto);
        QFETCH(QByteArray, linea);
        ReciboData recibo = reciboBreve();
        recibo.pagos = {{metodo, monto, std::nullopt}};
        const QList<QByteArray> lineas = lineasDeTexto(
            EscPosBuilder(AnchoPapel::mm58).construirTicketVenta(false, empresaBreve(), recibo));
        const QByteArray texto = lineas.join('\n');
        QVERIFY2(texto.contains(linea), qPrintable(QString::fromLatin1(texto)));
        for (const QByteArray &l : lineas)
            QVERIFY(l.size() <= 32 || !l.contains('$'));
    }

    // Lines that only show when they carry something.
    void lineasOpcionales()
    {
        EmpresaTicketInfo empresa = empresaEjemplo();
        // A legal name equal to the company name is printed once, which the count of 1 below
        // checks.
        empresa.razonSocial = empresa.nombre;
        empresa.rfc = QString();
        empresa.telefono.reset();
        empresa.direccion.reset();
        empresa.ciudad.reset();
        empresa.estado.reset();
        empresa.codigoPostal.reset();
        ReciboData recibo = reciboEjemplo();
        recibo.descuento = 0;
        recibo.cambio = 0;
        recibo.cliente = QString();
        recibo.nivelPrecio.reset();
        // A dash is text, not an empty value, so the line still prints, with the long dash turned
        // into a hyphen.
        recibo.atiende = QStringLiteral("—");
        // A payment of zero still prints. transferencia gains a capital letter while cheque comes
        // out as given, and with no third value there is no Recibido line.
        recibo.pagos = {{QStringLiteral("transferencia"), 1200, std::nullopt},
                        {QStringLiteral("cheque"), 0, std::nullopt}};
        recibo.lineas.append({QString(), 1, 0, 0});
        const QByteArray bytes =
            EscPosBuilder(AnchoPapel::mm58).construirTicketVenta(false, empresa, recibo);
        const QList<QByteArray> lineas = lineasDeTexto(bytes);
        QCOMPARE(bytes.count("Refacciones El Alamo"), 1);
        for (const char *ausente :
             {"RFC", "Tel:", "Descuento", "Cambio", "Recibido", "Cliente", "Precio:", "CP"})
            QVERIFY2(!bytes.contains(ausente), ausente);
        QVERIFY(lineas.contains("Atiende: -"));
        QVERIFY(lineas.contains("Transferencia          $1,200.00"));
        QVERIFY(lineas.contains("cheque                     $0.00"));
        // An empty product name still takes its line.
        const qsizetype vacia = lineas.indexOf("  1 x $0.00                $0.00");
        QVERIFY(vacia > 0);
        QCOMPARE(lineas[vacia - 1], QByteArray());
    }
};

TOVARAL_PRUEBA(TstEscPosBuilder)
#include "tst_esc_pos_builder.moc"
