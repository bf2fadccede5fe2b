/*
 * Checks the date, clock, number, money and search helpers against literal expected results. Most
 * tests are a pair: the slot ending in _data fills a table and Qt Test runs its partner once for
 * each row. Two settings outlive a single test: the replaced clock, which cleanup resets, and the
 * active time zone, which a test that changes it has to put back or set for itself. Invalid dates
 * are part of the contract, so many rows expect an invalid QDateTime or a placeholder text.
 */
#include "core/utils/busqueda.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/reloj.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;

namespace {
// The time defaults to midnight, so a date alone gives the value expected for date-only input and
// for "today".
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}
} // namespace

class TstUtilidades : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each row, even a failed one, so the fixed clock of hoyYAhora does
    // not leak into the next test.
    void cleanup() { establecerRelojParaPruebas({}); }

    void parsearFecha_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDateTime>("esperado");
        const QDateTime diez = utc(2025, 3, 1, 10);
        QTest::newRow("sin zona") << QStringLiteral("2025-03-01T10:00:00") << diez;
        QTest::newRow("Z") << QStringLiteral("2025-03-01T10:00:00Z") << diez;
        // 10:00 at six hours behind UTC is 16:00 UTC: the offset is applied, not dropped.
        QTest::newRow("desfase") << QStringLiteral("2025-03-01T10:00:00-06:00")
                                 << utc(2025, 3, 1, 16);
        // QDateTime holds milliseconds, so .123456 is cut to 123 ms.
        QTest::newRow("espacio y fraccion") << QStringLiteral("2025-03-01 10:00:00.123456")
                                            << diez.addMSecs(123);
        QTest::newRow("solo fecha") << QStringLiteral("2025-03-01") << utc(2025, 3, 1);
        QTest::newRow("sin guiones") << QStringLiteral("20250301T1000") << diez;
        // An offset without a colon and a lowercase z are refused, although -06:00 and Z are
        // accepted. Refusal shows as an invalid QDateTime, not as an exception.
        QTest::newRow("+0000") << QStringLiteral("2025-03-01T10:00:00+0000") << QDateTime();
        QTest::newRow("z minuscula") << QStringLiteral("2025-03-01T10:00:00z") << QDateTime();
        QTest::newRow("vacio") << QString() << QDateTime();
        QTest::newRow("texto") << QStringLiteral("ayer") << QDateTime();
        QTest::newRow("mes 13") << QStringLiteral("2025-13-01") << QDateTime();
    }
    void parsearFecha()
    {
        QFETCH(QString, texto);
        QFETCH(QDateTime, esperado);
        const QDateTime leido = parsearFechaUtc(texto);
        QCOMPARE(leido.isValid(), esperado.isValid());
        if (esperado.isValid()) {
            QCOMPARE(leido, esperado);
            // QDateTime equality compares instants, so a result held in another zone would pass
            // the line above. The spec needs its own check.
            QCOMPARE(leido.timeSpec(), Qt::UTC);
        }
    }

    void parsearFechaDeJson()
    {
        QVERIFY(!parsearFechaUtc(Json(nullptr)).isValid());
        QCOMPARE(parsearFechaUtc(Json("2025-03-01T10:00:00")), utc(2025, 3, 1, 10));
    }

    void zonas()
    {
        // enZona returns a shifted value whose UTC fields read as the zone's wall clock: 10:00 UTC
        // becomes 04:00. The same instant merely labelled with the zone would still equal 10:00
        // UTC and fail here.
        QCOMPARE(enZona(utc(2025, 3, 1, 10), QStringLiteral("America/Mexico_City")),
                 utc(2025, 3, 1, 4));
        // An unknown zone falls back to Mexico City.
        QCOMPARE(enZona(utc(2025, 3, 1, 10), QStringLiteral("Marte/Olimpo")), utc(2025, 3, 1, 4));
        // A local date-time's clock fields are read as UTC.
        const QDateTime local(QDate(2025, 3, 1), QTime(10, 0), Qt::LocalTime);
        QCOMPARE(enZona(local, QStringLiteral("America/Mexico_City")), utc(2025, 3, 1, 4));
        // Tijuana is eight hours behind UTC on this date, so 10:00 becomes 02:00, which tells it
        // apart from the default zone's 04:00.
        establecerZonaHorariaActiva(QStringLiteral("America/Tijuana"));
        QCOMPARE(enZonaActiva(utc(2025, 3, 1, 10)), utc(2025, 3, 1, 2));
        // cleanup does not touch the active zone, so it is put back here for the tests that
        // follow.
        establecerZonaHorariaActiva(kZonaPorDefecto);
    }

    void hoyYAhora()
    {
        // 03:00 UTC on 2 March is still 21:00 on 1 March in Mexico City. "Today" therefore differs
        // between the two zones, and a version that took the UTC date would fail.
        establecerRelojParaPruebas([] { return utc(2025, 3, 2, 3); });
        QCOMPARE(hoyEnZona(QStringLiteral("America/Mexico_City")), utc(2025, 3, 1));
        QCOMPARE(ahoraEnZona(QStringLiteral("America/Mexico_City")), utc(2025, 3, 1, 21));
        QCOMPARE(hoyEnZona(QStringLiteral("UTC")), utc(2025, 3, 2));
    }

    void enteros_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0");
        QTest::newRow("999") << qint64(999) << QStringLiteral("999");
        QTest::newRow("1000") << qint64(1000) << QStringLiteral("1,000");
        QTest::newRow("millon") << qint64(1234567) << QStringLiteral("1,234,567");
        QTest::newRow("negativo") << qint64(-1234) << QStringLiteral("-1,234");
        // The positive counterpart of this value does not fit in qint64, so a formatter that
        // negates first and groups digits afterwards would overflow.
        QTest::newRow("minimo") << std::numeric_limits<qint64>::min()
                                << QStringLiteral("-9,223,372,036,854,775,808");
    }
    void enteros()
    {
        QFETCH(qint64, n);
        QFETCH(QString, texto);
        QCOMPARE(formatearEntero(n), texto);
    }

    void moneda_data()
    {
        QTest::addColumn<double>("monto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("miles") << 1234.5 << QStringLiteral("$1,234.50");
        QTest::newRow("negativo") << -50.0 << QStringLiteral("-$50.00");
        QTest::newRow("cero") << 0.0 << QStringLiteral("$0.00");
        // Rounded to two decimals this is zero, and the minus sign has to go with the lost digits:
        // "-$0.00" is not accepted.
        QTest::newRow("casi cero negativo") << -0.001 << QStringLiteral("$0.00");
        QTest::newRow("millon") << 1000000.0 << QStringLiteral("$1,000,000.00");
        QTest::newRow("centavos") << 0.07 << QStringLiteral("$0.07");
        QTest::newRow("redondeo") << 2.675 << QStringLiteral("$2.67"); // 2.67499999... in binary
        QTest::newRow("nan") << std::nan("") << QStringLiteral("$0.00");
    }
    void moneda()
    {
        QFETCH(double, monto);
        QFETCH(QString, texto);
        QCOMPARE(formatearMoneda(monto), texto);
    }

    void fechasCortas()
    {
        // 2024-05-01T16:30:00Z is 10:30 in Mexico City; the wall clock keeps the zone's fields.
        const QDateTime instante = parsearFechaUtc(QStringLiteral("2024-05-01T16:30:00Z"));
        const QDateTime reloj = enZona(instante, kZonaPorDefecto);
        QCOMPARE(formatearFechaCorta(reloj), QStringLiteral("01/05/24"));
        QCOMPARE(formatearFechaHoraCorta(reloj), QStringLiteral("01/05/24 10:30"));
        QCOMPARE(formatearFechaSinCeros(reloj), QStringLiteral("1/5/2024"));
        QCOMPARE(formatearFechaCorta(QDateTime()), QString());
        // formatearInstante takes the raw instant and no zone, so it depends on the active one.
        // Setting it here keeps the test independent of the order of the others.
        establecerZonaHorariaActiva(kZonaPorDefecto);
        QCOMPARE(formatearInstante(instante, QStringLiteral("dd/MM/yy HH:mm")),
                 QStringLiteral("01/05/24 10:30"));
        // An invalid date gives a dash here, whereas formatearFechaCorta gives an empty string.
        QCOMPARE(formatearInstante(QDateTime(), QStringLiteral("dd/MM/yy")), QStringLiteral("—"));
        QCOMPARE(formatearInstante(parsearFechaUtc(QStringLiteral("ayer")), QStringLiteral("d/M")),
                 QStringLiteral("—"));
    }

    void busqueda_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<bool>("coincide");
        const QStringList bujia{QStringLiteral("BUJIA PLATINO"), QStringLiteral("ngk"), QString()};
        QTest::newRow("acentos y blancos") << QStringLiteral("  Bujía   NGK ") << bujia << true;
        // Words are looked for one by one, so their order and the field holding each do not
        // matter, but every word has to be found.
        QTest::newRow("otro orden") << QStringLiteral("ngk bujía") << bujia << true;
        QTest::newRow("palabra ausente") << QStringLiteral("bujia denso") << bujia << false;
        QTest::newRow("piñon en PINON") << QStringLiteral("piñon") << QStringList{QStringLiteral("PINON")} << true;
        QTest::newRow("PINON en piñon") << QStringLiteral("PINON") << QStringList{QStringLiteral("piñon")} << true;
        // Folding covers a limited set of letters: í, ñ and Ü lose their marks, à keeps its own
        // and so does not match a plain a.
        QTest::newRow("à sin plegar") << QStringLiteral("a") << QStringList{QStringLiteral("à")} << false;
        QTest::newRow("Ü") << QStringLiteral("guero") << QStringList{QStringLiteral("GÜERO")} << true;
        // A query with no words matches everything, even a record whose text is empty.
        QTest::newRow("vacia con campos vacios") << QStringLiteral(" ") << QStringList{QString(), QStringLiteral("  ")} << true;
        QTest::newRow("algo con campos vacios") << QStringLiteral("a") << QStringList{QString(), QStringLiteral("  ")} << false;
        // The fields are joined as "a | b", so a word cannot match across the end of one field and
        // the start of the next.
        QTest::newRow("no cruza separador") << QStringLiteral("ab") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << false;
        // The word's first letter found earlier than the real match, or where the word no
        // longer fits.
        QTest::newRow("primera letra repetida") << QStringLiteral("aab") << QStringList{QStringLiteral("xaaab")} << true;
        QTest::newRow("al final") << QStringLiteral("ngk") << QStringList{QStringLiteral("bujia ngk")} << true;
        QTest::newRow("todo el texto") << QStringLiteral("ngk") << QStringList{QStringLiteral("NGK")} << true;
        QTest::newRow("mas larga que el texto") << QStringLiteral("ngkx") << QStringList{QStringLiteral("ngk")} << false;
        QTest::newRow("corta al final") << QStringLiteral("kx") << QStringList{QStringLiteral("ngk")} << false;
        QTest::newRow("una letra al final") << QStringLiteral("k") << QStringList{QStringLiteral("ngk")} << true;
    }
    void busqueda()
    {
        QFETCH(QString, consulta);
        QFETCH(QStringList, campos);
        QFETCH(bool, coincide);
        QCOMPARE(coincideBusqueda(consulta, campos), coincide);
        // The same row goes through the prepared query and the precomputed text, which must agree
        // with the one-call form above.
        QCOMPARE(ConsultaBusqueda(consulta).coincide(calcularTextoBusqueda(campos)), coincide);
    }

    // The fields normalised one by one and joined: plain ASCII takes a quicker way that must
    // give the same text as every other field.
    void textoBusqueda_data()
    {
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QString>("esperado");
        // Blank fields vanish together with their separator: four fields give two parts and one
        // bar.
        QTest::newRow("acentos y vacios")
            << QStringList{QStringLiteral(" Ábaco "), QString(), QStringLiteral(" "), QStringLiteral("Ñu")}
            << QStringLiteral("abaco | nu");
        // @, [, ` and { sit just outside the A-Z and a-z ranges in ASCII, so a range check that is
        // off by one would alter them.
        QTest::newRow("ascii") << QStringList{QStringLiteral("\tBUJIA NGK-12\r\n"), QStringLiteral("Z@[`{")}
                               << QStringLiteral("bujia ngk-12 | z@[`{");
        QTest::newRow("espacio no separable") << QStringList{QStringLiteral("\u00a0AB\u00a0"), QStringLiteral("x")}
                                              << QStringLiteral("ab | x");
        // Ä is not folded, unlike Á and Ñ. The expected words come from QString::toLower, so the
        // row follows Qt's own case mapping for İ as well.
        QTest::newRow("mezcla") << QStringList{QStringLiteral("Amortiguador DELANTERO"), QStringLiteral("Ärger"), QStringLiteral("İZMİR")}
                                << QStringLiteral("amortiguador delantero | ") + QStringLiteral("Ärger").toLower() + QStringLiteral(" | ") + QStringLiteral("İZMİR").toLower();
        QTest::newRow("solo blancos") << QStringList{QStringLiteral("  "), QStringLiteral("\n")} << QString();
    }
    void textoBusqueda()
    {
        QFETCH(QStringList, campos);
        QFETCH(QString, esperado);
        QCOMPARE(calcularTextoBusqueda(campos), esperado);
    }

    // Every Latin-1 character, which the quick way handles itself, as normalizarTexto does.
    void textoBusquedaLatino()
    {
        // The character sits between two letters so that trimming cannot remove it, and the Z
        // shows that lowercasing goes on after it. The 16-bit counter can pass 0xFF and end the
        // loop, where an 8-bit one would wrap to 0.
        for (char16_t u = 0; u <= 0xFF; ++u) {
            const QString campo = QStringLiteral("a") + QChar(u) + QStringLiteral("Z");
            QCOMPARE(calcularTextoBusqueda({campo}), normalizarTexto(campo));
        }
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstUtilidades)
#include "tst_utilidades.moc"
