/*
 * Checks how JSON values become CSV fields and rows, and how CSV text becomes Latin-1 bytes. The
 * test slots are table-driven: a slot ending in _data fills named columns, and the slot of the
 * same name fetches them once per row. Field cases start from JSON text, so parsing is part of the
 * path, and the curly-quote cases run csvFila and then codificarLatin1, the two steps that have to
 * agree on what counts as a quote.
 */
#include "core/exportacion/csv.h"
#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;

class TstCsv : public QObject
{
    Q_OBJECT
private slots:
    void campo_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("texto") << QByteArray("\"abc\"") << QStringLiteral("abc");
        QTest::newRow("coma") << QByteArray("\"a,b\"") << QStringLiteral("\"a,b\"");
        // Past the C++ escapes the JSON string is di "hola"; the field is wrapped in quotes and
        // each inner quote is doubled.
        QTest::newRow("comilla") << QByteArray("\"di \\\"hola\\\"\"")
                                 << QStringLiteral("\"di \"\"hola\"\"\"");
        QTest::newRow("salto") << QByteArray("\"a\\nb\"") << QStringLiteral("\"a\nb\"");
        // A carriage return without a line feed is enough to need quotes.
        QTest::newRow("retorno solo") << QByteArray("\"\\r\"") << QStringLiteral("\"\r\"");
        // Tabs, semicolons and outer spaces need no quotes and are kept as they are.
        QTest::newRow("tab y punto y coma") << QByteArray("\" a\\t;b \"")
                                            << QStringLiteral(" a\t;b ");
        QTest::newRow("entero") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("decimal") << QByteArray("12.5") << QStringLiteral("12.5");
        // Parsed as a floating number, so it keeps its ".0", unlike the integer 12 above.
        QTest::newRow("decimal entero") << QByteArray("100.0") << QStringLiteral("100.0");
        QTest::newRow("nulo") << QByteArray("null") << QString();
        QTest::newRow("bandera") << QByteArray("true") << QStringLiteral("true");
    }
    void campo()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, esperado);
        QCOMPARE(csvCampo(parsearJson(json)), esperado);
    }

    void fila()
    {
        QCOMPARE(csvFila(QList<Json>{Json("a"), Json(nullptr), Json(3)}), QStringLiteral("a,,3"));
        QCOMPARE(csvFila(QList<Json>{}), QString());
        // A single null gives the same text as a row with no fields.
        QCOMPARE(csvFila(QList<Json>{Json(nullptr)}), QString());
        QCOMPARE(csvFila(QStringList{QStringLiteral("x,y"), QStringLiteral("z")}),
                 QStringLiteral("\"x,y\",z"));
    }

    // Curly quotes turn plain in the Latin-1 file, so they count as quotes when the field is made.
    void comillasCurvasEnArchivo_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split after \xFC because the "e" that follows is a hex digit and would be
        // read as part of the escape.
        QTest::newRow("con coma") << QStringLiteral("“El Güero”, S.A.")
                                  << QByteArray("\"\"\"El G\xFC"
                                                "ero\"\", S.A.\",1");
        QTest::newRow("sin coma") << QStringLiteral("„x”") << QByteArray("\"\"\"x\"\"\",1");
        QTest::newRow("sencillas") << QStringLiteral("‘y’") << QByteArray("'y',1");
    }
    void comillasCurvasEnArchivo()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, bytes);
        QCOMPARE(codificarLatin1(csvFila(QStringList{texto, QStringLiteral("1")})), bytes);
    }

    void latin1_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin-1") << QStringLiteral("Bujía ñ ÿ") << QByteArray("Buj\xED" "a \xF1 \xFF");
        QTest::newRow("rayas") << QStringLiteral("— a–b") << QByteArray("- a-b");
        QTest::newRow("comillas") << QStringLiteral("“x” ‘y’") << QByteArray("\"x\" 'y'");
        QTest::newRow("puntos") << QStringLiteral("Más…") << QByteArray("M\xE1s...");
        // The emoji takes two UTF-16 units but must give one question mark.
        QTest::newRow("otros") << QStringLiteral("€ 🔧 x") << QByteArray("? ? x");
    }
    void latin1()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, bytes);
        QCOMPARE(codificarLatin1(texto), bytes);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstCsv)
#include "tst_csv.moc"
