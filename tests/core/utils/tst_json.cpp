/*
 * Pins down where the JSON helpers are lenient and where they are strict. Some readers take a
 * number written as text and the strict ones refuse it; parsearDecimal reads what a person types
 * and importeDe what a server sends, so "12,5" is 12.5 for the first and nothing for the second.
 * Readers that refuse a value throw ErrorDecodificacion, while itemsDeArregloJson, parsearDecimal
 * and importeDe return an empty optional. In the tables with a valido column, the expected value
 * of an invalid row is not used.
 */
#include "core/utils/items_arreglo_json.h"
#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;

class TstJson : public QObject
{
    Q_OBJECT
private slots:
    // The items of an array's text, joined by "|", or "—" when the text is not one array.
    void itemsDeArreglo_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QString>("esperado");
        // An array without items is not a refusal: the result is a list with nothing in it, not an
        // empty optional.
        QTest::newRow("vacío") << QByteArray(" [ ] ") << QString();
        // Items come without the blanks around them and with their text as written: -2.5e3 is not
        // converted.
        QTest::newRow("valores") << QByteArray("[1, \"a\" ,true,null, -2.5e3]")
                                 << QStringLiteral("1|\"a\"|true|null|-2.5e3");
        // The "]" inside the text of c must close nothing, and the commas inside the first object
        // must not split it, so there are two items.
        QTest::newRow("anidados") << QByteArray("\n[ {\"a\":[1,2],\"b\":{\"c\":\"]\"}} ,[[]] ]\n")
                                  << QStringLiteral("{\"a\":[1,2],\"b\":{\"c\":\"]\"}}|[[]]");
        // An escaped quote, an escaped backslash before the closing quote, and both together.
        QTest::newRow("comillas escapadas")
            << QByteArray("[\"a\\\"],[\", \"b\\\\\", \"\\\\\\\"\"]")
            << QStringLiteral("\"a\\\"],[\"|\"b\\\\\"|\"\\\\\\\"\"");
        QTest::newRow("no es arreglo") << QByteArray("{\"a\":1}") << QStringLiteral("—");
        QTest::newRow("sin cerrar") << QByteArray("[1,2") << QStringLiteral("—");
        QTest::newRow("texto sin cerrar") << QByteArray("[\"abc]") << QStringLiteral("—");
        QTest::newRow("coma final") << QByteArray("[1,2,]") << QStringLiteral("—");
        QTest::newRow("item vacío") << QByteArray("[1,,2]") << QStringLiteral("—");
        // Blanks may follow the array, as in the "anidados" row, but nothing else may.
        QTest::newRow("algo después") << QByteArray("[1] x") << QStringLiteral("—");
        // A brace cannot close what a bracket opened, so counting depth without the kind of
        // bracket would accept this text.
        QTest::newRow("llave de más") << QByteArray("[1}") << QStringLiteral("—");
        QTest::newRow("nada") << QByteArray("  ") << QStringLiteral("—");
    }
    void itemsDeArreglo()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QString, esperado);
        const auto items = itemsDeArregloJson(texto);
        // The dash stands for a refusal and is not compared as text.
        if (esperado == u"—") {
            QVERIFY(!items);
            return;
        }
        QVERIFY(items);
        QStringList partes;
        // The ranges are byte offsets into texto with fin left out: in "[1,2]" the first item goes
        // from 1 to 2. Cut the bytes first and decode afterwards, since offsets into a QString
        // would differ after a non-ASCII letter.
        for (const RangoItemJson &r : *items)
            partes.append(QString::fromUtf8(texto.mid(r.inicio, r.fin - r.inicio)));
        QCOMPARE(partes.join(u'|'), esperado);
    }

    void formaTexto_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("esperado");
        // The inner quotes belong to the JSON text and must not appear in the result.
        QTest::newRow("texto") << QByteArray(R"("abc")") << QStringLiteral("abc");
        QTest::newRow("entero") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("negativo") << QByteArray("-7") << QStringLiteral("-7");
        QTest::newRow("decimal") << QByteArray("12.5") << QStringLiteral("12.5");
        // A decimal that happens to be whole keeps its ".0"; it does not become "100".
        QTest::newRow("decimal entero") << QByteArray("100.0") << QStringLiteral("100.0");
        QTest::newRow("verdadero") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("falso") << QByteArray("false") << QStringLiteral("false");
    }
    void formaTexto()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, esperado);
        // The qualifier is needed: inside the class the plain name finds this slot, which hides
        // the function being tested.
        QCOMPARE(tvx::formaTexto(parsearJson(json)).value(), esperado);
    }

    void entero_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<qint64>("esperado");
        QTest::newRow("12") << QByteArray(R"({"n":12})") << true << qint64(12);
        QTest::newRow("\"12\"") << QByteArray(R"({"n":"12"})") << true << qint64(12);
        QTest::newRow("\"-3\"") << QByteArray(R"({"n":"-3"})") << true << qint64(-3);
        // A whole value is not enough: 12.0 is refused as a number and, in the next row, as text.
        QTest::newRow("12.0") << QByteArray(R"({"n":12.0})") << false << qint64(0);
        QTest::newRow("\"12.0\"") << QByteArray(R"({"n":"12.0"})") << false << qint64(0);
        QTest::newRow("\"\"") << QByteArray(R"({"n":""})") << false << qint64(0);
        // A boolean is not taken as 1.
        QTest::newRow("true") << QByteArray(R"({"n":true})") << false << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"n":null})") << false << qint64(0);
        QTest::newRow("falta") << QByteArray(R"({})") << false << qint64(0);
        // Larger than 9223372036854775807, the top of qint64: it must be refused, not cut or
        // wrapped around.
        QTest::newRow("desborde") << QByteArray(R"({"n":"99999999999999999999"})") << false
                                  << qint64(0);
    }
    void entero()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valido);
        QFETCH(qint64, esperado);
        const Json objeto = parsearJson(json);
        if (valido) {
            QCOMPARE(leerEntero(objeto, "n"), esperado);
        } else {
            // Caught by hand to look at the exception: it must name the key that failed, even when
            // that key is missing from the object.
            try {
                leerEntero(objeto, "n");
                QFAIL("se esperaba ErrorDecodificacion");
            } catch (const ErrorDecodificacion &e) {
                QCOMPARE(e.clave(), QStringLiteral("n"));
            }
        }
    }

    void decimal_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<double>("esperado");
        QTest::newRow("numero") << QByteArray(R"({"d":12.5})") << true << 12.5;
        QTest::newRow("entero") << QByteArray(R"({"d":3})") << true << 3.0;
        // Text is accepted here, and its trailing zero does not matter: "12.50" gives 12.5.
        QTest::newRow("texto") << QByteArray(R"({"d":"12.50"})") << true << 12.5;
        // A common number parser would read this as 1000; as text, the exponent form is refused.
        QTest::newRow("exponente") << QByteArray(R"({"d":"1e3"})") << false << 0.0;
        QTest::newRow("nan") << QByteArray(R"({"d":"NaN"})") << false << 0.0;
        QTest::newRow("bandera") << QByteArray(R"({"d":false})") << false << 0.0;
        QTest::newRow("lista") << QByteArray(R"({"d":[1]})") << false << 0.0;
    }
    void decimal()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valido);
        QFETCH(double, esperado);
        const Json objeto = parsearJson(json);
        if (valido)
            QCOMPARE(leerDecimal(objeto, "d"), esperado);
        else
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, leerDecimal(objeto, "d"));
    }

    void bandera()
    {
        // Only a JSON true reads as true. The text "true", the number 1, null and a missing key
        // all give false, and none of them throws.
        const Json objeto = parsearJson(R"({"a":true,"b":"true","c":1,"d":null,"e":false})");
        QVERIFY(leerBandera(objeto, "a"));
        QVERIFY(!leerBandera(objeto, "b"));
        QVERIFY(!leerBandera(objeto, "c"));
        QVERIFY(!leerBandera(objeto, "d"));
        QVERIFY(!leerBandera(objeto, "e"));
        QVERIFY(!leerBandera(objeto, "falta"));
        QVERIFY(leerBanderaO(objeto, "falta", true));
        // The default true serves for the missing key above but not for b, which is present: its
        // text still reads as false.
        QVERIFY(!leerBanderaO(objeto, "b", true));
    }

    void estrictos()
    {
        const Json objeto = parsearJson(R"({"s":"x","n":3,"f":3.0,"b":true,"l":[1]})");
        QCOMPARE(leerCadenaEstricta(objeto, "s"), QStringLiteral("x"));
        QCOMPARE(leerEnteroEstricto(objeto, "n"), 3);
        // Strict goes by the JSON type: 3.0 is stored as a decimal, so it is refused although its
        // value is whole.
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, leerEnteroEstricto(objeto, "f"));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, leerCadenaEstricta(objeto, "n"));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, leerBooleanoEstricto(objeto, "s"));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, leerListaEstricta(objeto, "s"));
        QCOMPARE(leerListaEstricta(objeto, "l").size(), 1u);
        // In the optional form a missing key gives an empty result instead of an exception.
        QVERIFY(!leerEnteroEstrictoOpcional(objeto, "falta"));
    }

    void ordenDeClaves()
    {
        // Keys come out in the order they were added: sorted, alfa would be first. Tests that
        // compare request bodies byte by byte depend on this.
        Json cuerpo;
        cuerpo["zeta"] = 1;
        cuerpo["alfa"] = 2;
        cuerpo["media"] = 3.0;
        QCOMPARE(serializarJson(cuerpo), QByteArray(R"({"zeta":1,"alfa":2,"media":3.0})"));
        // Text cut short throws the same type as a value of the wrong type, so a caller can handle
        // both in one place.
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, parsearJson("{\"a\":"));
    }

    void parsearDecimalHumano_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<double>("esperado");
        // Either mark works as the decimal one, and in the next row the blanks around the number
        // are ignored.
        QTest::newRow("coma") << QStringLiteral("12,5") << true << 12.5;
        QTest::newRow("punto") << QStringLiteral(" 7.25 ") << true << 7.25;
        QTest::newRow("solo coma") << QStringLiteral(",5") << true << 0.5;
        QTest::newRow("vacio") << QString() << false << 0.0;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("exp") << QStringLiteral("1e5") << false << 0.0;
        QTest::newRow("dos puntos") << QStringLiteral("1.2.3") << false << 0.0;
        // A cashier's "1,500" means a thousand and a half: with two readings it has none.
        QTest::newRow("coma y tres cifras") << QStringLiteral("1,500") << false << 0.0;
        // With both marks present the text is refused, whatever the digits around them.
        QTest::newRow("miles con decimales") << QStringLiteral("1,234.50") << false << 0.0;
        QTest::newRow("mil con centavos") << QStringLiteral("1,000.00") << false << 0.0;
        QTest::newRow("signo de pesos") << QStringLiteral("$100") << false << 0.0;
        QTest::newRow("espacio de miles") << QStringLiteral("1 000") << false << 0.0;
        // The comma is ambiguous only before exactly three digits. Two or four cannot be a group
        // of thousands, so "1,50" and "1,5000" both give 1.5.
        QTest::newRow("coma y dos cifras") << QStringLiteral("1,50") << true << 1.5;
        QTest::newRow("coma y cuatro cifras") << QStringLiteral("1,5000") << true << 1.5;
        // The point has no such rule: "1.500" is read as 1.5, while "1,500" is refused.
        QTest::newRow("punto y tres cifras") << QStringLiteral("1.500") << true << 1.5;
    }
    void parsearDecimalHumano()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QFETCH(double, esperado);
        const auto valor = parsearDecimal(texto);
        QCOMPARE(valor.has_value(), valido);
        if (valido)
            QCOMPARE(*valor, esperado);
    }

    // Server amounts take "." only: a grouped "1,200" must not read as 1.2.
    void importeConPunto_data()
    {
        QTest::addColumn<Json>("valor");
        QTest::addColumn<std::optional<double>>("esperado");
        QTest::newRow("número") << Json(1200.5) << std::optional(1200.5);
        QTest::newRow("entero") << Json(3) << std::optional(3.0);
        QTest::newRow("texto con punto") << Json("-0.75") << std::optional(-0.75);
        QTest::newRow("texto con coma") << Json("1,200") << std::optional<double>();
        // parsearDecimal takes this same text as 12.5; here the comma is refused wherever it
        // stands.
        QTest::newRow("coma decimal") << Json("12,5") << std::optional<double>();
        QTest::newRow("vacío") << Json("") << std::optional<double>();
        QTest::newRow("exponente") << Json("1e3") << std::optional<double>();
        QTest::newRow("booleano") << Json(true) << std::optional<double>();
        QTest::newRow("nulo") << Json(nullptr) << std::optional<double>();
    }
    void importeConPunto()
    {
        QFETCH(Json, valor);
        QFETCH(std::optional<double>, esperado);
        // Compares the optionals whole, so an unexpected value and a missing one both fail.
        QCOMPARE(importeDe(valor), esperado);
        // The outer braces hold one key and value pair, which the JSON library turns into an
        // object. The same rows then check that leerImporte accepts what importeDe accepts and
        // throws for the rest.
        Json objeto{{"total", valor}};
        if (esperado)
            QCOMPARE(leerImporte(objeto, "total"), *esperado);
        else
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, leerImporte(objeto, "total"));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstJson)
#include "tst_json.moc"
