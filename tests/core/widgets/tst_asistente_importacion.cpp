#include "con_servidor.h"
#include "core/utils/json.h"
#include "core/widgets/asistente_importacion.h"
#include "esperar_tarea.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;

namespace {

const char *kVista = R"({"encabezados_archivo": ["Nombre", "Precio", "Clave"],
    "campos": [{"campo": "nombre", "etiqueta": "Nombre", "obligatorio": true,
                "columna_detectada_indice": 0},
               {"campo": "precio_venta", "etiqueta": "Precio", "obligatorio": true,
                "columna_detectada_indice": null},
               {"campo": "sku", "etiqueta": "SKU", "obligatorio": false,
                "columna_detectada_indice": 9}],
    "campos_obligatorios_sin_detectar": ["precio_venta"],
    "filas_muestra": [["Balata", "320"]], "total_filas": 1234})";

SeleccionarArchivo archivoFijo(ArchivoSeleccionado archivo)
{
    return [archivo]() -> QCoro::Task<std::optional<ArchivoSeleccionado>> { co_return archivo; };
}

GuardarArchivo sinGuardar()
{
    return [](QString, QByteArray) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
}

} // namespace

class TstAsistenteImportacion : public QObject
{
    Q_OBJECT
    ConServidor _servidor;

    // A products wizard on the mapping view of "lista.csv".
    std::unique_ptr<ImportarProductosDialog> enMapeo()
    {
        _servidor->responder("POST", "/productos/e1/importar/previsualizar",
                             Respuesta::json(parsearJson(kVista)));
        auto dialogo = std::make_unique<ImportarProductosDialog>(
            u"e1"_s, archivoFijo(ArchivoSeleccionado::enMemoria(u"lista.csv"_s, "a,b\n1,2\n")),
            sinGuardar());
        esperar(dialogo->elegirArchivo());
        return dialogo;
    }

private slots:
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    void revisionDelArchivo_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<qint64>("tamano");
        QTest::addColumn<QString>("aviso");
        const QString formato = u"Formato no soportado. Elige un archivo CSV o Excel (.xlsx)."_s;
        QTest::newRow("limite") << u"a.csv"_s << qint64(10'485'760) << QString();
        QTest::newRow("grande") << u"a.csv"_s << qint64(10'485'761)
                                << u"El archivo es demasiado grande (máximo 10 MB)."_s;
        QTest::newRow("mayusculas") << u"LISTA.XLSX"_s << qint64(5) << QString();
        QTest::newRow("sin punto") << u"lista"_s << qint64(5) << formato;
        QTest::newRow("punto final") << u"lista."_s << qint64(5) << formato;
        QTest::newRow("csv vacio") << u"a.csv"_s << qint64(0) << u"El archivo está vacío."_s;
        QTest::newRow("txt vacio") << u"a.txt"_s << qint64(0) << formato;
    }
    void revisionDelArchivo()
    {
        QFETCH(QString, nombre);
        QFETCH(qint64, tamano);
        QFETCH(QString, aviso);
        _servidor->responder("POST", "/productos/e1/importar/previsualizar",
                             Respuesta::json(parsearJson(kVista)));
        // The size is what is checked: the bytes of a large file are never read.
        ArchivoSeleccionado archivo{nombre, tamano > 0 ? QByteArray("x") : QByteArray(), tamano};
        ImportarProductosDialog dialogo(u"e1"_s, archivoFijo(archivo), sinGuardar());
        esperar(dialogo.elegirArchivo());
        QCOMPARE(dialogo.aviso().value_or(QString()), aviso);
        QCOMPARE(dialogo.estado() == AsistenteImportacion::Estado::mapeo, aviso.isEmpty());
    }

    void mapeoYSubida()
    {
        auto dialogo = enMapeo();
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::mapeo);
        QCOMPARE(dialogo->findChild<QLabel *>(u"totalFilas"_s)->text(),
                 u"1,234 filas con datos en \"lista.csv\""_s);
        QVERIFY(!dialogo->botonImportar()->isEnabled());
        // The index outside the headers counts as unassigned.
        QCOMPARE(dialogo->mapeo().at(2).second, std::nullopt);
        QCOMPARE(dialogo->findChildren<QLabel *>(u"faltaAsignar"_s).size(), 1);

        auto selectores = dialogo->findChildren<QComboBox *>(u"selectorColumna"_s);
        selectores.at(1)->activated(1); // "Nombre": two fields may share a column
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());

        _servidor->responder("POST", "/productos/e1/importar",
                             Respuesta::error(422, u"Columna precio inválida"_s));
        esperar(dialogo->subirArchivo());
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::mapeo);
        QCOMPARE(dialogo->error(), std::optional(u"Columna precio inválida"_s));
        const Solicitud enviada = _servidor->solicitudesA("/productos/e1/importar").constLast();
        QCOMPARE(enviada.partes.at(1).datos, QByteArray(R"({"nombre":0,"precio_venta":0})"));
        dialogo->elegirOtroArchivo();
        QCOMPARE(dialogo->error(), std::optional(u"Columna precio inválida"_s));
    }

    // The summary of a write the server applied cannot be read: tell, never invite a retry.
    void respuestaIlegibleTrasSubir()
    {
        auto dialogo = enMapeo();
        dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());
        _servidor->responder(
            "POST", "/productos/e1/importar",
            Respuesta::cruda(R"({"total_filas": 3, "productos_creados": 3.0,
                "productos_actualizados": 0, "filas_con_error": 0, "errores": []})",
                             "application/json"));
        esperar(dialogo->subirArchivo());
        QCOMPARE(dialogo->avisoInterrumpida(),
                 std::optional(AsistenteImportacion::textoInterrumpida()));
        QVERIFY(!dialogo->error());
        QVERIFY(dialogo->posibleCambioSinResumen());
        QVERIFY(!dialogo->botonImportar()->isEnabled());
    }

    void cancelarDejaAviso()
    {
        auto dialogo = enMapeo();
        dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());
        _servidor->responder("POST", "/productos/e1/importar", Respuesta::nuncaResponde());
        bool terminado = false;
        auto subida = [&]() -> QCoro::Task<> {
            co_await dialogo->subirArchivo();
            terminado = true;
        }();
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::subiendo);
        QVERIFY(!dialogo->botonCerrar()->isEnabled());
        dialogo->reject();
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::subiendo);
        QTRY_COMPARE(_servidor->cuenta("/productos/e1/importar"), 1);
        dialogo->cancelarSubida();
        QTRY_VERIFY(terminado);
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::mapeo);
        QCOMPARE(dialogo->avisoInterrumpida(),
                 std::optional(AsistenteImportacion::textoInterrumpida()));
        QVERIFY(dialogo->posibleCambioSinResumen());
    }

    void resultadoPaginado()
    {
        auto dialogo = enMapeo();
        dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());
        Json errores = Json::array();
        for (int i = 1; i <= 45; ++i)
            errores.push_back({{"fila", i + 1},
                               {"motivo", "Cliente no encontrado"},
                               {"valor_nombre", i == 1 ? Json("Juan Pérez") : Json(nullptr)}});
        Json resumen = {{"total_filas", 45}, {"productos_creados", 0},
                        {"productos_actualizados", 0}, {"filas_con_error", 45},
                        {"errores", errores}};
        _servidor->responder("POST", "/productos/e1/importar", Respuesta::json(resumen));
        esperar(dialogo->subirArchivo());
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::resultado);
        QStringList chips;
        for (QLabel *chip : dialogo->findChildren<QLabel *>(u"textoChip"_s))
            chips << chip->text();
        QCOMPARE(chips, QStringList({u"0 creados"_s, u"0 actualizados"_s, u"45 con error"_s}));
        auto filas = dialogo->findChildren<QWidget *>(u"filaError"_s);
        QCOMPARE(filas.size(), 20);
        QCOMPARE(filas.first()->property("texto").toString(),
                 u"Fila 2 (Juan Pérez): Cliente no encontrado"_s);
        QCOMPARE(filas.at(1)->property("texto").toString(), u"Fila 3: Cliente no encontrado"_s);
        QVERIFY(dialogo->resultado());
        QCOMPARE(dialogo->resultado()->filasConError, 45);
    }

    void plantillas_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("saldos cxc")
            << textoPlantilla(ImportarSaldosCxCDialog::tipo(u"e1"_s, {}).plantilla)
            << QByteArray("cliente,monto,concepto,dias_credito,notas\n"
                          "Mec\xE1nica Ejemplo,500,Saldo antes del sistema,15,\n"
                          "contacto@mecanicaejemplo.mx,1200,,30,Paga los d\xEDas 15");
        QTest::newRow("productos")
            << textoPlantilla(ImportarProductosDialog::tipo(u"e1"_s, {}).plantilla)
            << QByteArray("nombre,sku,codigo_barras,marca,categoria,precio_compra,precio_venta,"
                          "stock_actual\nBalata delantera,BAL-001,7501234567890,Bosch,Frenos,180,"
                          "320,15\nFiltro de aceite,FIL-002,,Fram,Filtros,65,120,30");
    }
    void plantillas()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QByteArray, esperado);
        QCOMPARE(texto, esperado);
    }

    void mensajesDeLosAbridores_data()
    {
        QTest::addColumn<qint64>("creados");
        QTest::addColumn<qint64>("actualizados");
        QTest::addColumn<qint64>("conError");
        QTest::addColumn<bool>("conActualizados");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esError");
        QTest::newRow("solo errores") << 0LL << 0LL << 3LL << true
                                      << u"0 creados, 0 actualizados, 3 con error"_s << true;
        QTest::newRow("mixto") << 2LL << 0LL << 1LL << true
                               << u"2 creados, 0 actualizados, 1 con error"_s << false;
        QTest::newRow("actualizados") << 0LL << 4LL << 0LL << true
                                      << u"0 creados, 4 actualizados"_s << false;
        QTest::newRow("saldos") << 1234LL << 0LL << 0LL << false << u"1,234 creadas"_s << false;
        QTest::newRow("saldos con error") << 0LL << 0LL << 2LL << false
                                          << u"0 creadas, 2 con error"_s << true;
    }
    void mensajesDeLosAbridores()
    {
        QFETCH(qint64, creados);
        QFETCH(qint64, actualizados);
        QFETCH(qint64, conError);
        QFETCH(bool, conActualizados);
        QFETCH(QString, texto);
        QFETCH(bool, esError);
        const auto [t, e] = mensajeImportacion({creados, actualizados, conError, {}},
                                               conActualizados);
        QCOMPARE(t, texto);
        QCOMPARE(e, esError);
    }
};

QTEST_MAIN(TstAsistenteImportacion)
#include "tst_asistente_importacion.moc"
