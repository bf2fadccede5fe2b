// A whole-sale discount spread over a sale's lines, as the return dialog estimates it and as the
// fake and demo servers store it: the same cases, and many random ones, for both.
#include "core/models/venta_lookup.h"
#include "core/utils/json.h"
#include "pages/devoluciones/desglose_reembolso.h"
#include "registro_pruebas.h"
#include "ventas_falsas.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace tvx;
using namespace Qt::Literals::StringLiterals;

namespace {

// The servers' copy of the rule, in centavos.
QList<qint64> repartoDelServidor(const QList<qint64> &subtotales, qint64 descuento)
{
    // The servers' function takes and gives amounts in pesos, so centavos are divided by 100 on
    // the way in and multiplied back on the way out.
    QList<double> montos;
    for (const qint64 s : subtotales)
        montos.append(double(s) / 100.0);
    QList<qint64> partes;
    // Rounding matters here: a double such as 86.89 times 100 may land just under 8689, and
    // truncating it would lose a centavo.
    for (const double parte : test::repartirDescuento(montos, double(descuento) / 100.0))
        partes.append(std::llround(parte * 100.0));
    return partes;
}

// What a sound split of `descuento` over `subtotales` must be; empty when it is one.
QString faltaDelReparto(const QList<qint64> &subtotales, qint64 descuento,
                        const QList<qint64> &partes)
{
    // Checked first, because the loop below indexes subtotales by the positions of partes.
    if (partes.size() != subtotales.size())
        return u"una parte por línea"_s;
    // A negative subtotal counts as zero, here and in the loop.
    qint64 suma = 0;
    for (const qint64 s : subtotales)
        suma += std::max<qint64>(0, s);
    // The discount to spread is held between nothing and the whole sale: 8000 over 5000 gives
    // 5000, and -300 gives 0.
    const qint64 total = std::clamp<qint64>(descuento, 0, suma);
    qint64 repartido = 0;
    // The largest remainder that stayed down, and the smallest that went up.
    qint64 mayorSinCentavo = -1;
    // Remainders are always below suma, so starting at suma, and at -1 for the other, lets the
    // last check pass when no line was rounded up or none stayed down.
    qint64 menorConCentavo = suma;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const qint64 s = std::max<qint64>(0, subtotales[i]);
        if (partes[i] < 0 || partes[i] > s)
            return u"la parte %1 de la línea %2 sale de 0..%3"_s.arg(partes[i]).arg(i).arg(s);
        repartido += partes[i];
        // There is nothing to divide by when the sale is worth zero, and the range check has
        // already held the part to 0.
        if (suma == 0)
            continue;
        // Whole-number arithmetic keeps the share exact. For 10000 over 66300 and 10000, the
        // floors are 8689 and 1310 with remainders 29300 and 47000 out of 76300, so the one
        // centavo left goes to the second line: 8689 and 1311.
        const qint64 piso = total * s / suma;
        const qint64 resto = total * s % suma;
        if (partes[i] == piso)
            mayorSinCentavo = std::max(mayorSinCentavo, resto);
        else if (partes[i] == piso + 1 && resto > 0)
            menorConCentavo = std::min(menorConCentavo, resto);
        else
            return u"la línea %1 no toma su parte exacta redondeada"_s.arg(i);
    }
    if (repartido != total)
        return u"las partes suman %1, no %2"_s.arg(repartido).arg(total);
    // Equal remainders pass whichever line got the centavo; the order of ties is fixed by the
    // table in casos_data().
    if (mayorSinCentavo > menorConCentavo)
        return u"un centavo fue a un resto menor"_s;
    return {};
}

// Builds a sale whose lines have quantity 1, so unit price and subtotal agree, with ids l0, l1 and
// so on by position. The total is the sum less the discount, all written in pesos.
Json ventaDeLineas(const QList<qint64> &subtotales, qint64 descuento)
{
    Json detalles = Json::array();
    qint64 suma = 0;
    for (qsizetype i = 0; i < subtotales.size(); ++i) {
        detalles.push_back(Json{{"id_detalle", "l" + std::to_string(i)},
                                {"id_producto", "p" + std::to_string(i)},
                                {"nombre_producto", "Pieza"},
                                {"cantidad", 1},
                                {"precio_unitario", double(subtotales[i]) / 100.0},
                                {"subtotal", double(subtotales[i]) / 100.0}});
        suma += subtotales[i];
    }
    return Json{{"id_venta", "V1"},
                {"folio_display", "V-1"},
                {"subtotal", double(suma) / 100.0},
                {"descuento_total", double(descuento) / 100.0},
                {"total", double(suma - descuento) / 100.0},
                {"fecha_venta", "2024-05-01T16:30:00Z"},
                {"detalles", detalles}};
}

} // namespace

class TstRepartoDescuento : public QObject
{
    Q_OBJECT
private slots:
    void casos_data()
    {
        QTest::addColumn<QList<qint64>>("subtotales");
        QTest::addColumn<qint64>("descuento");
        QTest::addColumn<QList<qint64>>("partes");
        const QList<qint64> seis(6, 11700);
        // Each share is exactly half a centavo, so all remainders tie and the three centavos go to
        // the last three lines.
        QTest::newRow("seis de 117 con 0.03")
            << seis << qint64(3) << QList<qint64>{0, 0, 0, 1, 1, 1};
        QTest::newRow("proporcional")
            << QList<qint64>{66300, 10000} << qint64(10000) << QList<qint64>{8689, 1311};
        // One centavo over 30001: every floor is 0 and the remainders are 10001, 10000 and 10000,
        // so the first line takes it.
        QTest::newRow("el mayor resto, no la última")
            << QList<qint64>{10001, 10000, 10000} << qint64(1) << QList<qint64>{1, 0, 0};
        // Each floor is 3333, which places 9999; the tie sends the missing centavo to the last
        // line.
        QTest::newRow("tres tercios") << QList<qint64>{10000, 10000, 10000} << qint64(10000)
                                      << QList<qint64>{3333, 3333, 3334};
        QTest::newRow("mayor que el subtotal")
            << QList<qint64>{5000} << qint64(8000) << QList<qint64>{5000};
        QTest::newRow("línea en cero")
            << QList<qint64>{0, 10000} << qint64(50) << QList<qint64>{0, 50};
        // With no amount to share against, every part must be 0 and nothing may be divided by the
        // zero sum.
        QTest::newRow("todo en cero") << QList<qint64>{0, 0} << qint64(5) << QList<qint64>{0, 0};
        QTest::newRow("sin descuento")
            << QList<qint64>{2000, 3000} << qint64(0) << QList<qint64>{0, 0};
        QTest::newRow("descuento negativo")
            << QList<qint64>{2000} << qint64(-300) << QList<qint64>{0};
        QTest::newRow("sin líneas") << QList<qint64>{} << qint64(100) << QList<qint64>{};
    }

    void casos()
    {
        QFETCH(QList<qint64>, subtotales);
        QFETCH(qint64, descuento);
        QFETCH(QList<qint64>, partes);
        // Both sides are held to figures written by hand, so they cannot pass by sharing the same
        // mistake.
        QCOMPARE(repartirDescuentoCentavos(subtotales, descuento), partes);
        QCOMPARE(repartoDelServidor(subtotales, descuento), partes);
    }

    void aleatorios()
    {
        // The seed is fixed, so a failure comes back on the next run in the same round, which the
        // message names.
        QRandomGenerator azar(20261217);
        for (int vuelta = 0; vuelta < 3000; ++vuelta) {
            QList<qint64> subtotales;
            qint64 suma = 0;
            // The upper bound is exclusive: 1 to 12 lines.
            const int lineas = azar.bounded(1, 13);
            for (int i = 0; i < lineas; ++i) {
                // Many small lines and equal ones: where rounding bites.
                const qint64 s = azar.bounded(4) == 0 ? 11700 : azar.bounded(0, 500001);
                subtotales.append(s);
                suma += s;
            }
            // A third of the rounds use at most 99 centavos, fewer than many sales can share
            // evenly; the rest reach up to 1000 centavos above the sum, so the cap is tried too.
            const qint64 descuento =
                azar.bounded(3) == 0 ? azar.bounded(0, 100) : azar.bounded(0, int(suma) + 1001);
            const QList<qint64> cliente = repartirDescuentoCentavos(subtotales, descuento);
            const QString falta = faltaDelReparto(subtotales, descuento, cliente);
            QVERIFY2(falta.isEmpty(), qPrintable(falta + u" (vuelta %1)"_s.arg(vuelta)));
            // Stricter than the check above: the two must agree part by part, ties included.
            QCOMPARE(repartoDelServidor(subtotales, descuento), cliente);
        }
    }

    // Six $117.00 lines with $0.03 off: no line is worth more than its subtotal, neither in the
    // dialog's estimate nor in what the servers store.
    void ningunaLineaValeMasQueSuSubtotal()
    {
        const Json venta = ventaDeLineas(QList<qint64>(6, 11700), 3);
        // The estimate goes through the decoded sale, while the servers' figures come straight
        // from the same JSON.
        const QList<double> estimados = netosPorLinea(VentaLookup::fromJson(venta));
        const QList<double> servidor = test::importesNetos(venta);
        QCOMPARE(estimados, servidor);
        double suma = 0;
        for (const double neto : estimados) {
            // Three lines keep 117.00 and three drop to 116.99; no other value is right.
            QVERIFY2(neto <= 117.0 && neto >= 116.99, qPrintable(QString::number(neto)));
            suma += neto;
        }
        // Six times 11700 is 70200, less the 3 centavos of discount.
        QCOMPARE(std::llround(suma * 100), 70197);
        const VentaLookup leida = VentaLookup::fromJson(venta);
        // Line l5 is the sixth, one of those that took a centavo, so returning its only unit gives
        // back 116.99 and not 117.00.
        QCOMPARE(montoDevolucion(leida, {{u"l5"_s, 1}}), 116.99);
    }
};

TOVARAL_PRUEBA(TstRepartoDescuento)
#include "tst_reparto_descuento.moc"
