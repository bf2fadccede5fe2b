/*
 * Checks how company data for a ticket is read from JSON and how its address parts are joined into
 * one line. Cases parse JSON text, pass it to fromJson and compare the resulting fields, or the
 * direccionCompleta text built from them, with the expected value.
 */
#include "core/printing/empresa_ticket_info.h"
#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;

class TstEmpresaTicketInfo : public QObject
{
    Q_OBJECT
private slots:
    void lectura()
    {
        // Mixes kinds of value in one object: null leaves a field unset, numbers become text, so
        // 4.5 reads as "4.5", and the unknown key extra is ignored.
        const Json json = parsearJson(
            "{\"nombre\": \"Refacciones El Álamo\", \"razon_social\": null, \"rfc\": 12,"
            " \"telefono\": \"\", \"codigo_postal\": 72000, \"ciudad\": 4.5, \"estado\": true,"
            " \"extra\": [1]}");
        const EmpresaTicketInfo e = EmpresaTicketInfo::fromJson(json);
        QCOMPARE(e.nombre, QStringLiteral("Refacciones El Álamo"));
        QVERIFY(!e.razonSocial);
        QCOMPARE(e.rfc, QStringLiteral("12"));
        // An empty string is kept as a set value; an unset optional would not equal QString().
        QCOMPARE(e.telefono, QString());
        QVERIFY(!e.direccion);
        QCOMPARE(e.codigoPostal, QStringLiteral("72000"));
        QCOMPARE(e.ciudad, QStringLiteral("4.5"));

        // Null and a missing key give the same empty nombre, while a root that is not an object
        // throws.
        QCOMPARE(EmpresaTicketInfo::fromJson(parsearJson("{\"nombre\": null}")).nombre, QString());
        QCOMPARE(EmpresaTicketInfo::fromJson(parsearJson("{}")).nombre, QString());
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 EmpresaTicketInfo::fromJson(parsearJson("[]")));
    }

    void direccionCompleta_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("direccion");
        QTest::newRow("completa") << QByteArray("{\"direccion\": \"Av. Juárez 10\", \"ciudad\": "
                                                "\"Puebla\", \"estado\": \"Puebla\", "
                                                "\"codigo_postal\": \"72000\"}")
                                  << QStringLiteral("Av. Juárez 10, Puebla, Puebla, CP 72000");
        // The blank city and the empty postal code drop out with their separators, but the spaces
        // around the street are kept.
        QTest::newRow("huecos") << QByteArray("{\"direccion\": \" Calle 3 \", \"ciudad\": \"   \", "
                                              "\"codigo_postal\": \"\"}")
                                << QStringLiteral(" Calle 3 ");
        QTest::newRow("solo CP") << QByteArray("{\"codigo_postal\": 72000}")
                                 << QStringLiteral("CP 72000");
        QTest::newRow("nada") << QByteArray("{}") << QString();
    }
    void direccionCompleta()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, direccion);
        QCOMPARE(EmpresaTicketInfo::fromJson(parsearJson(json)).direccionCompleta(), direccion);
    }
};

TOVARAL_PRUEBA(TstEmpresaTicketInfo)
#include "tst_empresa_ticket_info.moc"
