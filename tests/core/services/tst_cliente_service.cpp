// Customer requests against the fake server: the list, the exact bodies of create and update
// (consent flag and public price), delete, and the two import steps.
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/services/cliente_service.h"
#include "core/utils/json.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The customer the body rows share. Values set here reappear literally in cuerpos_data, and the
// fields left unset (email, direccion, estado, codigo_postal) are the ones expected as JSON null,
// so a change here must be made there too.
DatosCliente datosEjemplo()
{
    DatosCliente datos;
    datos.nombre = u"Taller López"_s;
    datos.telefono = u"3312345678"_s;
    datos.ciudad = u"Zapopan"_s;
    datos.idNivelPrecio = u"n1"_s;
    return datos;
}

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so cuerpos starts
// and ends the server four times. The service object, in contrast, lives through the whole run.
class TstClienteService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    ClienteService _servicio;

private slots:
    // A failed check in init makes Qt Test skip the test that follows, so no request goes out when
    // the server did not start.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    void listar()
    {
        // Each record lacks what the other has: c1 comes without rfc, c2 without telefono and
        // datos_informados_en. The list must still decode, with the missing keys tolerated.
        _servidor->responder("GET", "/clientes/e1",
                             Respuesta::json(parsearJson(
                                 R"([{"id_cliente": "c1", "nombre": "Ana", "telefono": "555 1234",
                     "datos_informados_en": "2025-03-06T02:00:00Z"},
                    {"id_cliente": "c2", "nombre": "Beto", "rfc": "BETO800101AB1"}])")));
        const QList<Cliente> lista = esperar(_servicio.obtenerClientes(u"e1"_s));
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].idCliente, u"c1"_s);
        QVERIFY(lista[0].datosInformadosEn);
        QCOMPARE(lista[1].rfc, std::optional(u"BETO800101AB1"_s));

        // An object where the list belongs fails the call.
        _servidor->responder("GET", "/clientes/e2",
                             Respuesta::json(Json{{"clientes", Json::array()}}));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.obtenerClientes(u"e2"_s)));
    }

    // Each row holds the complete body as bytes, so key order, spacing and the choice between null
    // and an absent key all count.
    void cuerpos_data()
    {
        QTest::addColumn<bool>("crear");
        // Three states are needed: true and false are sent as given, and no value means the key is
        // left out. Rows that create must hold a value, because cuerpos dereferences it for
        // crearCliente.
        QTest::addColumn<std::optional<bool>>("informar");
        QTest::addColumn<bool>("publico");
        QTest::addColumn<QByteArray>("cuerpo");
        // The part that create and update have in common. It ends in a comma because the price
        // level follows in each row.
        const QByteArray contacto =
            R"("nombre":"Taller López","telefono":"3312345678","email":null,"direccion":null,)"
            R"("ciudad":"Zapopan","estado":null,"codigo_postal":null,)"_ba;
        QTest::newRow("alta sin aviso")
            << true << std::optional(false) << false
            << R"({"id_empresa":"e1",)"_ba + contacto +
                   R"("id_nivel_precio":"n1","informar_datos":false})"_ba;
        QTest::newRow("alta con aviso, precio público")
            << true << std::optional(true) << true
            << R"({"id_empresa":"e1",)"_ba + contacto +
                   R"("id_nivel_precio":null,"informar_datos":true})"_ba;
        // An update carries no id_empresa, and without a consent answer it carries no
        // informar_datos either. The public price is still written out as null, not omitted.
        QTest::newRow("cambio sin aviso") << false << std::optional<bool>() << true
                                          << "{"_ba + contacto + R"("id_nivel_precio":null})"_ba;
        QTest::newRow("cambio con aviso")
            << false << std::optional(true) << false
            << "{"_ba + contacto + R"("id_nivel_precio":"n1","informar_datos":true})"_ba;
    }
    void cuerpos()
    {
        QFETCH(bool, crear);
        QFETCH(std::optional<bool>, informar);
        QFETCH(bool, publico);
        QFETCH(QByteArray, cuerpo);
        // One answer for any method on any path under the prefix, so a wrong method or path is
        // still recorded and shows up in the comparisons below instead of as a failed call.
        _servidor->responder("*", Ruta::prefijo("/clientes"), Respuesta::vacia());
        DatosCliente datos = datosEjemplo();
        // The public price is the absence of a level: clearing "n1" must turn the field into null
        // in the body.
        if (publico)
            datos.idNivelPrecio.reset();
        if (crear)
            esperar(_servicio.crearCliente(u"e1"_s, datos, *informar));
        else
            esperar(_servicio.actualizarCliente(u"c/1"_s, datos, informar));
        const Solicitud s = _servidor->ultima();
        QCOMPARE(s.metodo, crear ? "POST"_ba : "PUT"_ba);
        // The slash in the id "c/1" has to travel as %2F; sent as it is, it would split the id
        // into two path segments.
        QCOMPARE(s.ruta, crear ? u"/clientes"_s : u"/clientes/c%2F1"_s);
        QCOMPARE(s.cuerpo, cuerpo);
    }

    void eliminar()
    {
        _servidor->responder("DELETE", "/clientes/c1", Respuesta::vacia());
        esperar(_servicio.eliminarCliente(u"c1"_s));
        QCOMPARE(_servidor->cuenta("/clientes/c1", "DELETE"), 1);
        // The id travels in the path alone, so the request must have no body.
        QVERIFY(_servidor->ultima().cuerpo.isEmpty());

        // A refusal by the server must reach the caller as an exception. The check accepts any
        // std::exception, so it does not fix the type or the message.
        _servidor->responder("DELETE", "/clientes/c2", Respuesta::error(409, u"Tiene ventas"_s));
        QVERIFY_THROWS_EXCEPTION(std::exception, esperar(_servicio.eliminarCliente(u"c2"_s)));
    }

    void importacion()
    {
        _servidor->responder(
            "POST", "/clientes/e1/importar/previsualizar",
            Respuesta::json(parsearJson(
                R"({"encabezados_archivo": ["Nombre", "Tel"], "campos": [{"campo": "nombre",
                    "etiqueta": "Nombre", "obligatorio": true, "columna_detectada": "Nombre",
                    "columna_detectada_indice": 0}], "campos_obligatorios_sin_detectar": [],
                    "filas_muestra": [["Ana", "555"]], "total_filas": 1})")));
        // These counts are canned and do not follow from the file sent: it has one data row, while
        // the answer speaks of three. The test checks that they are read, not computed.
        _servidor->responder(
            "POST", "/clientes/e1/importar",
            Respuesta::json(parsearJson(
                R"({"total_filas": 3, "clientes_creados": 2, "clientes_actualizados": 0,
                    "filas_con_error": 1, "errores": [{"fila": 3, "motivo": "Sin nombre",
                    "valor_nombre": null}]})")));
        const QByteArray archivo = "Nombre,Tel\nAna,555\n";

        const PrevisualizacionImportacion vista =
            esperar(_servicio.previsualizarImportacionClientes(u"e1"_s, archivo, u"c.csv"_s));
        QCOMPARE(vista.encabezadosArchivo, (QStringList{u"Nombre"_s, u"Tel"_s}));
        const Solicitud previa = _servidor->ultima();
        // The preview uploads the file by itself, unchanged, while the import below adds a second
        // part with the mapping.
        QCOMPARE(previa.partes.size(), 1);
        QCOMPARE(previa.partes[0].nombre, u"archivo"_s);
        QCOMPARE(previa.partes[0].datos, archivo);

        // No assigned field still sends the mapping, as an empty object.
        const ResumenImportacionClientes r =
            esperar(_servicio.importarClientes(u"e1"_s, archivo, u"c.csv"_s, {}, nullptr));
        QCOMPARE(r.clientesCreados, 2);
        QCOMPARE(r.filasConError, 1);
        const Solicitud s = _servidor->ultima();
        // The order of the parts matters to this check: the file comes first and the mapping
        // second, so index 1 is the mapping.
        QCOMPARE(s.partes.size(), 2);
        QCOMPARE(s.partes[1].nombre, u"mapeo_manual"_s);
        QCOMPARE(s.partes[1].datos, "{}"_ba);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstClienteService)
#include "tst_cliente_service.moc"
