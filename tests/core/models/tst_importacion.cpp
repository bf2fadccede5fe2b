/*
 * Feeds literal JSON to the decoders of the import preview and of the product, client and balance
 * summaries, then checks the decoded fields or the ErrorDecodificacion they throw. The product
 * summary is table driven: resumen_data pairs a JSON text with whether it must decode, and resumen
 * runs once per row. The tests share no state, so they can run in any order.
 */
#include "core/models/importacion.h"
#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;

class TstImportacion : public QObject
{
    Q_OBJECT
private slots:
    void previsualizacion()
    {
        // The second field has a detected column but a null index, and the second sample row has
        // one cell more than the first, so one document covers present, null and uneven data.
        const Json json = parsearJson(R"({
            "encabezados_archivo": ["Nombre", "Precio"],
            "campos": [
                {"campo": "nombre", "etiqueta": "Nombre", "obligatorio": true,
                 "columna_detectada": "Nombre", "columna_detectada_indice": 0},
                {"campo": "precio", "etiqueta": "Precio", "obligatorio": false,
                 "columna_detectada": "Precio", "columna_detectada_indice": null}
            ],
            "campos_obligatorios_sin_detectar": [],
            "filas_muestra": [["Bujía", 15], ["Filtro", 12.5, null]],
            "total_filas": 2})");
        const auto p = PrevisualizacionImportacion::fromJson(json);
        QVERIFY(p.todoDetectadoAutomaticamente());
        QCOMPARE(p.campos.size(), 2);
        QCOMPARE(p.campos[0].columnaDetectadaIndice, std::optional<qint64>(0));
        // A null index must stay an empty optional: 0 would point at the first column of the file.
        QVERIFY(!p.campos[1].columnaDetectadaIndice);
        // Cells are kept as text whatever their JSON type: 15 gains no decimals and 12.5 keeps its
        // own.
        QCOMPARE(p.filasMuestra[0][1], QStringLiteral("15"));
        QCOMPARE(p.filasMuestra[1][1], QStringLiteral("12.5"));
        QCOMPARE(p.filasMuestra[1][2], QString()); // shown empty, as in the file

        // The copy differs just in the list of undetected mandatory fields. The answer turns false
        // although "nombre" still has its detected column, so that list decides it.
        Json faltante = json;
        faltante["campos_obligatorios_sin_detectar"] = Json::array({"nombre"});
        QVERIFY(!PrevisualizacionImportacion::fromJson(faltante).todoDetectadoAutomaticamente());
    }

    void resumen_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valido");
        QTest::newRow("enteros") << QByteArray(R"({"productos_creados":3,"productos_actualizados":0,
            "filas_con_error":0,"total_filas":3,"errores":[]})") << true;
        // Counts must be written as integers: 3.0 is refused even though its value is whole.
        QTest::newRow("3.0") << QByteArray(R"({"productos_creados":3.0,"productos_actualizados":0,
            "filas_con_error":0,"total_filas":3,"errores":[]})") << false;
        QTest::newRow("texto") << QByteArray(R"({"productos_creados":"3","productos_actualizados":0,
            "filas_con_error":0,"total_filas":3,"errores":[]})") << false;
        // A missing error list is a failure, not an empty list.
        QTest::newRow("sin errores") << QByteArray(R"({"productos_creados":3,
            "productos_actualizados":0,"filas_con_error":0,"total_filas":3})") << false;
        QTest::newRow("total decimal") << QByteArray(R"({"productos_creados":3,
            "productos_actualizados":0,"filas_con_error":0,"total_filas":3.5,"errores":[]})") << false;
        // The counts are valid here; the text "2" in fila is what fails, so one badly typed error
        // entry rejects the whole summary.
        QTest::newRow("error mal tipado") << QByteArray(R"({"productos_creados":3,
            "productos_actualizados":0,"filas_con_error":1,"total_filas":3,
            "errores":[{"fila":"2","motivo":"x"}]})") << false;
    }
    void resumen()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valido);
        if (valido) {
            const auto r = ResumenImportacion::fromJson(parsearJson(json));
            QCOMPARE(r.productosCreados, 3);
            QVERIFY(r.errores.isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                     ResumenImportacion::fromJson(parsearJson(json)));
        }
    }

    void otrosResumenes()
    {
        const auto c = ResumenImportacionClientes::fromJson(parsearJson(R"({"clientes_creados":1,
            "clientes_actualizados":2,"filas_con_error":1,"total_filas":4,
            "errores":[{"fila":4,"motivo":"RFC inválido","valor_nombre":null}]})"));
        QCOMPARE(c.clientesActualizados, 2);
        QCOMPARE(c.errores[0].motivo, QStringLiteral("RFC inválido"));
        // A null valor_nombre is accepted and gives an empty optional.
        QVERIFY(!c.errores[0].valorNombre);
        const auto s = ResumenImportacionSaldos::fromJson(parsearJson(
            R"({"cuentas_creadas":5,"filas_con_error":0,"total_filas":5,"errores":[]})"));
        QCOMPARE(s.cuentasCreadas, 5);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp, not
// in a header.
TOVARAL_PRUEBA_SIN_GUI(TstImportacion)
#include "tst_importacion.moc"
