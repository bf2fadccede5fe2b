/*
 * Checks the supplier service against a test server that is started and ended around each test.
 * Each test registers an answer, runs the service call to its end with esperar and then inspects
 * the decoded list, the recorded request or the exception. Reading is strict, since one bad entry
 * rejects the list, while the writing calls accept an empty reply. A server refusal must keep its
 * status and message on the way to the caller.
 */
#include "catalogo_prueba.h"
#include "core/network/api_service.h"
#include "core/services/proveedor_service.h"
#include "esperar_tarea.h"
#include "con_servidor.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

class TstProveedorService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    ProveedorService _servicio;

private slots:
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    void listar()
    {
        _servidor->responder("GET", "/proveedores/e1", Respuesta::json(proveedoresTienda()));
        const QList<Proveedor> lista = esperar(_servicio.obtenerProveedores(u"e1"_s));
        QCOMPARE(lista.size(), 3);
        QCOMPARE(lista[0].idProveedor, u"pr1"_s);
        QCOMPARE(lista[2].nombre, u"Lubricantes La Presa"_s);
        // The third supplier has no phone or email; both must read as empty optionals, not as a
        // failure.
        QVERIFY(!lista[2].telefono && !lista[2].email);

        // A list wrapped in an object is refused, even though the entries inside are the same ones
        // accepted above. Each case uses its own company path, so the earlier answers do not
        // interfere.
        _servidor->responder("GET", "/proveedores/e2",
                             Respuesta::json(Json{{"proveedores", proveedoresTienda()}}));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.obtenerProveedores(u"e2"_s)));
        // One entry of three without its id is enough to fail the whole list.
        Json sinId = proveedoresTienda();
        sinId[1].erase("id_proveedor");
        _servidor->responder("GET", "/proveedores/e3", Respuesta::json(sinId));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.obtenerProveedores(u"e3"_s)));
    }

    // Every key is sent, nulls included; the body is not read.
    void cuerpos()
    {
        _servidor->responder("*", Ruta::prefijo("/proveedores"), Respuesta::vacia());
        DatosProveedor datos;
        datos.nombre = u"Frenos de Occidente"_s;
        datos.telefono = u"3398765432"_s;
        datos.ciudad = u"Zapopan"_s;
        esperar(_servicio.crearProveedor(u"e1"_s, datos));
        QCOMPARE(_servidor->ultima().metodo, "POST"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/proveedores"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_empresa":"e1","nombre":"Frenos de Occidente","telefono":"3398765432",)"
                 R"("email":null,"direccion":null,"ciudad":"Zapopan","estado":null,)"
                 R"("codigo_postal":null})"_ba);

        // The space in the id is escaped as %20. The body matches the creation body except for
        // id_empresa, which is not sent on update.
        esperar(_servicio.actualizarProveedor(u"pr 2"_s, datos));
        QCOMPARE(_servidor->ultima().metodo, "PUT"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/proveedores/pr%202"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"nombre":"Frenos de Occidente","telefono":"3398765432","email":null,)"
                 R"("direccion":null,"ciudad":"Zapopan","estado":null,"codigo_postal":null})"_ba);

        esperar(_servicio.eliminarProveedor(u"pr2"_s));
        QCOMPARE(_servidor->ultima().metodo, "DELETE"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/proveedores/pr2"_s);
    }

    void errorDelServidorLlegaIntacto()
    {
        _servidor->responder("DELETE", "/proveedores/pr1",
                             Respuesta::error(409, u"El proveedor tiene compras registradas"_s));
        try {
            esperar(_servicio.eliminarProveedor(u"pr1"_s));
            // Reached when the deletion returns normally; without it the test would pass with no
            // error thrown.
            QFAIL("se esperaba un error");
        } catch (const ErrorHttp &e) {
            // The cause must be present before it is read: it carries the 409 and the server's own
            // message, which the caller can show as it is.
            QVERIFY(e.causa);
            QCOMPARE(e.causa->statusCode, std::optional(409));
            QCOMPARE(e.causa->mensaje, u"El proveedor tiene compras registradas"_s);
        }
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstProveedorService)
#include "tst_proveedor_service.moc"
