/*
 * Checks the arithmetic and wording behind the dashboard without building a page or a server. One
 * table of stocks and list sizes goes through calcularCifras twice: first with the whole product
 * list, then with ResumenStock pieces joined by unir, and both ways must agree. The remaining
 * tests cover the rounding of percentages and the text and direction of a variation.
 */
#include "core/models/cliente.h"
#include "core/models/proveedor.h"
#include "core/models/usuario.h"
#include "core/utils/formato.h"
#include "pages/dashboard/cifras_dashboard.h"
#include "registro_pruebas.h"

#include <QLocale>
#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

// Products "P1".."Pn" with the given stocks, each at $10.
QList<Producto> productos(const QList<qint64> &stocks)
{
    QList<Producto> lista;
    int i = 0;
    for (const qint64 stock : stocks) {
        Producto p;
        // The name carries the position in the list, starting at 1, so a test can tell which
        // product was chosen and whether equal stocks kept their order.
        p.nombre = QStringLiteral("P%1").arg(++i);
        p.stockActual = stock;
        p.precioVenta = 10;
        lista.append(p);
    }
    return lista;
}

} // namespace

// Rows are matched to the QFETCH and QTEST calls by column name, so renaming a column means
// changing both slots.
class TstDashboardCifras : public QObject
{
    Q_OBJECT

private slots:
    void cifras_data()
    {
        QTest::addColumn<QList<qint64>>("stocks");
        QTest::addColumn<int>("clientes");
        QTest::addColumn<int>("proveedores");
        QTest::addColumn<int>("usuarios"); // -1: the list could not be read
        // Values for this column are written as qint64(...) because Qt Test requires the streamed
        // type to match the column's exactly; a plain int would abort the test.
        QTest::addColumn<qint64>("stockBajo");
        QTest::addColumn<qint64>("stockTotal");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("salud");
        QTest::addColumn<QString>("cobertura");
        QTest::addColumn<QStringList>("criticos");
        QTest::addColumn<QStringList>("alertas");

        const QString todoBien = QStringLiteral("Todo se ve en orden por ahora.");
        // 6 is not low; -3 takes 30 off the value.
        QTest::newRow("bordes del stock bajo")
            << QList<qint64>{10, 6, 5, 0, -3} << 1 << 1 << 1 << qint64(3) << qint64(18)
            << u"$180.00"_s << u"40%"_s << u"100%"_s << QStringList{u"P5"_s, u"P4"_s, u"P3"_s}
            << QStringList{u"3 productos con stock bajo."_s};
        // Eight of the nine are 5 or less, and one healthy out of nine is 11%. The critical list
        // stops at five, lowest first: -2, -1, 0, 1 and 2, leaving out 3, 4 and 5, although the
        // alert still counts all eight.
        QTest::newRow("ocho bajos: los cinco menores")
            << QList<qint64>{3, 5, -1, 4, 0, 2, 1, -2, 9} << 1 << 1 << 1 << qint64(8)
            << qint64(21) << u"$210.00"_s << u"11%"_s << u"100%"_s
            << QStringList{u"P8"_s, u"P3"_s, u"P5"_s, u"P7"_s, u"P6"_s}
            << QStringList{u"8 productos con stock bajo."_s};
        // Equal stocks keep the server's order.
        QTest::newRow("empates en el orden del servidor")
            << QList<qint64>{2, 1, 2, 1} << 1 << 1 << 1 << qint64(4) << qint64(6) << u"$60.00"_s
            << u"0%"_s << u"100%"_s << QStringList{u"P2"_s, u"P4"_s, u"P1"_s, u"P3"_s}
            << QStringList{u"4 productos con stock bajo."_s};
        // With no products the health is 0% and not the result of a division by zero. The alerts
        // also fix their order: customers, suppliers, users, inventory.
        QTest::newRow("sin nada") << QList<qint64>{} << 0 << 0 << 0 << qint64(0) << qint64(0)
                                  << u"$0.00"_s << u"0%"_s << u"0%"_s << QStringList{}
                                  << QStringList{u"Aún no hay clientes registrados."_s,
                                                 u"Aún no hay proveedores registrados."_s,
                                                 u"No hay usuarios disponibles para esta empresa."_s,
                                                 u"El inventario aún está vacío."_s};
        // Coverage is the share of lists that have entries: products and users out of four, 50%.
        // How many entries a list has makes no difference.
        QTest::newRow("productos y usuarios") << QList<qint64>{8} << 0 << 0 << 2 << qint64(0)
                                              << qint64(8) << u"$80.00"_s << u"100%"_s << u"50%"_s
                                              << QStringList{}
                                              << QStringList{u"Aún no hay clientes registrados."_s,
                                                             u"Aún no hay proveedores registrados."_s};
        // Two healthy products out of three are 66.7%, shown as 67%.
        QTest::newRow("tres con uno bajo") << QList<qint64>{7, 1, 20} << 1 << 1 << 1 << qint64(1)
                                           << qint64(28) << u"$280.00"_s << u"67%"_s << u"100%"_s
                                           << QStringList{u"P2"_s}
                                           << QStringList{u"1 productos con stock bajo."_s};
        // The all-is-well sentence stands alone: it appears when no other alert applies.
        QTest::newRow("todo en orden") << QList<qint64>{6, 40} << 3 << 2 << 1 << qint64(0)
                                       << qint64(46) << u"$460.00"_s << u"100%"_s << u"100%"_s
                                       << QStringList{} << QStringList{todoBien};
        // A role without the users list: three lists count, no users alert.
        QTest::newRow("usuarios sin acceso") << QList<qint64>{6} << 1 << 1 << -1 << qint64(0)
                                             << qint64(6) << u"$60.00"_s << u"100%"_s << u"100%"_s
                                             << QStringList{} << QStringList{todoBien};
        // Customers are missing and the users do not count, so two of three lists give 67%; an
        // unreadable list is not reported as empty.
        QTest::newRow("usuarios sin acceso y sin clientes")
            << QList<qint64>{6} << 0 << 1 << -1 << qint64(0) << qint64(6) << u"$60.00"_s << u"100%"_s
            << u"67%"_s << QStringList{} << QStringList{u"Aún no hay clientes registrados."_s};
    }

    void cifras()
    {
        QFETCH(QList<qint64>, stocks);
        QFETCH(int, clientes);
        QFETCH(int, proveedores);
        QFETCH(int, usuarios);
        // An empty optional means the list could not be read, while an empty list inside it means
        // there are no users; the two lead to different coverage and alerts.
        std::optional<QList<Usuario>> listaUsuarios;
        if (usuarios >= 0)
            listaUsuarios = QList<Usuario>(usuarios);
        const QList<Producto> lista = productos(stocks);
        // Default-built customers, suppliers and users are enough, since the figures checked here
        // depend on how many there are.
        const CifrasDashboard c = calcularCifras(lista, QList<Cliente>(clientes),
                                                 QList<Proveedor>(proveedores), listaUsuarios);

        QCOMPARE(c.productosTotal, qint64(stocks.size()));
        QCOMPARE(c.clientesTotal, qint64(clientes));
        QCOMPARE(c.proveedoresTotal, qint64(proveedores));
        QCOMPARE(c.usuariosTotal.has_value(), usuarios >= 0);
        QTEST(c.stockBajoTotal, "stockBajo");
        QTEST(c.stockTotal, "stockTotal");
        QTEST(formatearMoneda(c.valorInventario), "valor");
        QTEST(textoPorcentaje(c.stockHealth), "salud");
        QTEST(textoPorcentaje(c.operationalCoverage), "cobertura");
        QStringList criticos;
        for (const Producto &p : c.productosCriticos)
            criticos << p.nombre;
        QTEST(criticos, "criticos");
        QTEST(c.alerts, "alertas");

        // Summed run by run, as the load reads a long catalogue, the figures are the same: ties
        // that fall in different runs keep the server's order.
        for (const qsizetype porTrozo : {1, 2, 3}) {
            // Starts from an empty summary, so the row without products, where the loop never
            // runs, also checks that this equals the summary of an empty list. The pieces are
            // joined in list order, and mid shortens the last one when the size does not divide
            // evenly.
            ResumenStock total;
            for (qsizetype desde = 0; desde < lista.size(); desde += porTrozo)
                total.unir(resumirStock(lista.mid(desde, porTrozo)));
            const CifrasDashboard t = calcularCifras(total, QList<Cliente>(clientes),
                                                     QList<Proveedor>(proveedores), listaUsuarios);
            QCOMPARE(t.productosTotal, c.productosTotal);
            QCOMPARE(t.stockBajoTotal, c.stockBajoTotal);
            QCOMPARE(t.stockTotal, c.stockTotal);
            // Compared as formatted money, so only a difference that shows in the amount fails.
            QCOMPARE(formatearMoneda(t.valorInventario), formatearMoneda(c.valorInventario));
            QStringList enTrozos;
            for (const Producto &p : t.productosCriticos)
                enTrozos << p.nombre;
            QCOMPARE(enTrozos, criticos);
            QCOMPARE(t.alerts, c.alerts);
        }
    }

    void alertaAgrupada()
    {
        // The parentheses matter: they build 1234 stocks of 0, while braces would build a list of
        // the two numbers 1234 and 0. All are low, so the count needs its thousands separator, and
        // with every stock equal the first critical product is P1.
        const CifrasDashboard c = calcularCifras(productos(QList<qint64>(1234, 0)),
                                                 QList<Cliente>(1), QList<Proveedor>(1),
                                                 QList<Usuario>(1));
        QCOMPARE(c.alerts, QStringList{QStringLiteral("1,234 productos con stock bajo.")});
        QCOMPARE(c.productosCriticos.size(), 5);
        QCOMPARE(c.productosCriticos.first().nombre, QStringLiteral("P1"));
    }

    // Halves go away from zero, where rounding to even would go down.
    void porcentajes_data()
    {
        QTest::addColumn<double>("fraccion");
        QTest::addColumn<int>("porcentaje");
        // 0.125 and 0.625 are exact in binary, so these really are halves: 12.5 becomes 13 and
        // 62.5 becomes 63, where rounding to even would give 12 and 62.
        QTest::newRow("12.5") << 0.125 << 13;
        QTest::newRow("62.5") << 0.625 << 63;
        QTest::newRow("dos tercios") << 2.0 / 3.0 << 67;
        QTest::newRow("cero") << 0.0 << 0;
        QTest::newRow("uno") << 1.0 << 100;
    }

    void porcentajes()
    {
        QFETCH(double, fraccion);
        QTEST(porcentajeEntero(fraccion), "porcentaje");
    }

    void variacion_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("alza");
        QTest::newRow("cero") << 0.0 << u"+0.0"_s << true;
        // Negative zero counts as zero: it gets a plus sign and points up.
        QTest::newRow("cero negativo") << -0.0 << u"+0.0"_s << true;
        QTest::newRow("baja") << -12.34 << u"-12.3"_s << false;
        // The sign and direction follow the value before rounding, so -0.04 keeps its minus and
        // points down though its digits read 0.0.
        QTest::newRow("baja que redondea a cero") << -0.04 << u"-0.0"_s << false;
        QTest::newRow("alza") << 7.06 << u"+7.1"_s << true;
        // NaN gets no sign and does not count as a rise.
        QTest::newRow("no es número") << std::nan("") << u"nan"_s << false;
    }

    // One decimal and a point, also under a locale that writes a comma.
    void variacion()
    {
        QFETCH(double, valor);
        // A default-built QLocale holds the current default, which is put back below.
        const QLocale antes;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString texto = textoVariacion(valor);
        // The default locale belongs to the whole process, and QTEST leaves the function when it
        // fails, so it is restored before the checks; otherwise a failure would leave later tests
        // under the German locale.
        QLocale::setDefault(antes);
        QTEST(texto, "texto");
        QTEST(variacionAlAlza(valor), "alza");
    }
};

// The figures need no widgets, so this class is registered with the variant without a GUI.
TOVARAL_PRUEBA_SIN_GUI(TstDashboardCifras)
#include "tst_dashboard_cifras.moc"
