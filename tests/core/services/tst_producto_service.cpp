/*
 * Runs the product service and the catalogue download against a test server, started before each
 * test function or data row and ended after it. A test registers the answer for a method and path,
 * runs the returned task to its end with esperar, then checks the decoded result or the request
 * that the server recorded. The catalogue tests cover order and failure on both sides of a size
 * threshold. The service tests compare exact bodies, escaped paths and multipart parts. Failures
 * are kept as exception pointers, so one failure can be examined both as an HTTP error and as a
 * network exception.
 */
#include "catalogo_prueba.h"
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/offline/carga_catalogo.h"
#include "core/services/producto_service.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QTimer>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The id carries the position (p0, p1, ...), which lets a test detect reordering. Every third
// product, starting at 0, is the fuller kind with applications: for cuantos = 3, p0 is full while
// p1 and p2 are plain. Any list that is not empty therefore has a full product at index 0.
Json catalogoDe(int cuantos)
{
    Json lista = Json::array();
    for (int i = 0; i < cuantos; ++i) {
        const QString id = u"p%1"_s.arg(i);
        lista.push_back(i % 3 == 0 ? productoConAplicacionesJson(id)
                                   : productoJson({id, u"Pieza %1"_s.arg(i)}));
    }
    return lista;
}

// Rethrows the stored exception to learn its type; anything other than ErrorHttp gives nullopt.
// The pointer must not be null, because std::rethrow_exception requires a real exception, and
// fallaDe returns null for a task that ended normally.
std::optional<TipoFallaHttp> tipoDeFalla(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ErrorHttp &e) {
        return e.tipo;
    } catch (...) {
        return std::nullopt;
    }
}

// Runs the task to its end and hands back what it threw, or null if it threw nothing; a normal
// result is discarded. The returned pointer keeps the exception alive after the catch block, so
// the caller can inspect it more than once.
template <typename T> std::exception_ptr fallaDe(QCoro::Task<T> tarea)
{
    try {
        esperar(std::move(tarea));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

class TstProductoService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    // Lives as long as the test object, while the server is started and ended around each test
    // function or row.
    ProductoService _servicio;

private slots:
    // Qt Test calls this before each row too. If the server does not start, the check fails here
    // and the test body is not run.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    // Both sides of the worker threshold give the same products, in the server's order.
    void catalogoEnOrden_data()
    {
        QTest::addColumn<int>("cuantos");
        QTest::newRow("199, en el hilo") << 199;
        QTest::newRow("200, en segundo plano") << 200;
        // An empty array is a valid catalogue, not a failure: it must give zero products.
        QTest::newRow("vacío") << 0;
    }
    void catalogoEnOrden()
    {
        QFETCH(int, cuantos);
        _servidor->responder("GET", "/productos/e1", Respuesta::json(catalogoDe(cuantos)));
        const QList<Producto> productos = esperar(productosDelCatalogo(u"e1"_s, nullptr));
        QCOMPARE(productos.size(), cuantos);
        for (int i = 0; i < cuantos; ++i)
            QCOMPARE(productos[i].idProducto, u"p%1"_s.arg(i));
        // Index 0 exists only in a non-empty list. It is the full product, since 0 % 3 == 0, so
        // its nested lists must come through whichever way the list was read.
        if (cuantos > 0) {
            QCOMPARE(productos[0].compatibilidades.size(), 2);
            QCOMPARE(productos[0].equivalencias.size(), 1);
        }
        // The catalogue is requested without paging or filter parameters.
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());
    }

    // Each row has one defect, and the whole call must throw instead of returning the products
    // that could be read.
    void catalogoIlegibleFallaEntero_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("objeto en vez de lista") << R"({"productos": []})"_ba;
        Json conPrecioMalo = catalogoDe(3);
        conPrecioMalo[1]["precio_venta"] = "abc";
        QTest::newRow("un precio ilegible") << serializarJson(conPrecioMalo);
        // 250 is above the 200 of the order test, so the decoding error has to travel from the
        // background work back to the waiting caller. 240 readable products come before the bad
        // one.
        Json largoConPrecioMalo = catalogoDe(250);
        largoConPrecioMalo[240]["precio_venta"] = "abc";
        QTest::newRow("un precio ilegible, en segundo plano") << serializarJson(largoConPrecioMalo);
    }
    void catalogoIlegibleFallaEntero()
    {
        QFETCH(QByteArray, cuerpo);
        _servidor->responder("GET", "/productos/e1", Respuesta::cruda(cuerpo, "application/json"));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(productosDelCatalogo(u"e1"_s, nullptr)));
    }

    // Bodies are compared byte for byte, so key order, explicit nulls and number format are all
    // part of what is checked.
    void cuerpos()
    {
        // One prefix route answers the three calls below. Its text is not JSON, so a call that
        // tried to parse the reply would fail here.
        _servidor->responder("*", Ruta::prefijo("/productos"), Respuesta::cruda("no es JSON"));

        // Fields left unset must still be sent: optional texts as null, lists as [] and the kit
        // flag as false. A price of 10 goes out as 10.0, while the stock argument 0 stays an
        // integer.
        DatosProducto vacio;
        vacio.nombre = u"Tapón"_s;
        vacio.precioCompra = 10;
        vacio.precioVenta = 15.5;
        esperar(_servicio.crearProducto(u"e1"_s, vacio, 0));
        QCOMPARE(_servidor->ultima().metodo, "POST"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/productos"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_empresa":"e1","nombre":"Tapón","sku":null,"codigo_barras":null,)"
                 R"("numero_parte_oem":null,"marca":null,"categoria":null,)"
                 R"("ubicacion_pasillo":null,"ubicacion_anaquel":null,"ubicacion_nivel":null,)"
                 R"("precio_compra":10.0,"precio_venta":15.5,"stock_actual":0,"es_kit":false,)"
                 R"("compatibilidades":[],"equivalencias":[],"componentes_kit":[],)"
                 R"("observaciones":null})"_ba);

        // The nested lists are read from JSON and written again below, so this also checks that
        // reading and writing agree.
        const Producto conTodo = Producto::fromJson(productoConAplicacionesJson(u"p1"_s));
        DatosProducto lleno;
        lleno.nombre = conTodo.nombre;
        lleno.sku = conTodo.sku;
        lleno.ubicacionPasillo = conTodo.ubicacionPasillo;
        lleno.precioCompra = 413.4;
        lleno.precioVenta = 689;
        lleno.esKit = true;
        lleno.compatibilidades = conTodo.compatibilidades;
        lleno.equivalencias = conTodo.equivalencias;
        lleno.componentesKit = {{u"p7"_s, 2}, {u"p8"_s, 1}};
        lleno.observaciones = u"Par"_s;
        // The product id goes in the path. Unlike creation, the body has no id_empresa and no
        // stock_actual.
        esperar(_servicio.actualizarProducto(u"p1"_s, lleno));
        QCOMPARE(_servidor->ultima().metodo, "PUT"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/productos/p1"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"nombre":"Balatas delanteras cerámicas","sku":"BAL-310",)"
                 R"("codigo_barras":null,"numero_parte_oem":null,"marca":null,"categoria":null,)"
                 R"("ubicacion_pasillo":"B","ubicacion_anaquel":null,"ubicacion_nivel":null,)"
                 R"("precio_compra":413.4,"precio_venta":689.0,"es_kit":true,)"
                 R"("compatibilidades":[{"anio_desde":2015,"anio_hasta":2018,"marca":"Nissan",)"
                 R"("modelo":"Versa","motor":"1.6L"},{"anio_desde":2020,"anio_hasta":2020,)"
                 R"("marca":"Nissan","modelo":"March","motor":null}],)"
                 R"("equivalencias":[{"tipo":"OEM","numero_parte":"41060-3AW0A",)"
                 R"("marca":"Nissan"}],"componentes_kit":[{"id_producto":"p7","cantidad":2},)"
                 R"({"id_producto":"p8","cantidad":1}],"observaciones":"Par"})"_ba);
        // Creation sends 18 keys; without the company and the stock, 16 remain.
        QCOMPARE(_servidor->ultima().json->size(), std::size_t(16));

        // The slash must be escaped as %2F to keep the id in one path segment; unescaped, it would
        // address /productos/a/b.
        esperar(_servicio.eliminarProducto(u"a/b"_s));
        QCOMPARE(_servidor->ultima().metodo, "DELETE"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/productos/a%2Fb"_s);
        QVERIFY(_servidor->ultima().cuerpo.isEmpty());
    }

    void partesDeImportacion_data()
    {
        QTest::addColumn<MapeoColumnas>("mapeo");
        QTest::addColumn<QByteArray>("texto");
        // An empty mapping is still sent, as an empty object.
        QTest::newRow("sin columnas") << MapeoColumnas() << "{}"_ba;
        QTest::newRow("en su orden")
            << MapeoColumnas{{u"nombre"_s, 0}, {u"sku"_s, 2}} << R"({"nombre":0,"sku":2})"_ba;
    }
    void partesDeImportacion()
    {
        QFETCH(MapeoColumnas, mapeo);
        QFETCH(QByteArray, texto);
        // The counts agree (2 created + 0 updated + 1 with error = 3 rows), but they are a fixed
        // answer, not derived from the file sent below. The null valor_nombre must not stop the
        // error entry from being read.
        const Json resumen = parsearJson(
            R"({"total_filas": 3, "productos_creados": 2, "productos_actualizados": 0,
                "filas_con_error": 1, "errores": [{"fila": 3, "motivo": "Sin nombre",
                "valor_nombre": null}]})");
        _servidor->responder("POST", "/productos/e1/importar", Respuesta::json(resumen));
        const QByteArray archivo = "nombre,precio,sku\nBujía,89.5,BUJ-1\n";
        const ResumenImportacion r = esperar(_servicio.importarProductos(
            u"e1"_s, archivo, u"lista \"x\".csv"_s, mapeo, std::make_shared<Cancelacion>()));
        QCOMPARE(r.productosCreados, 2);
        QCOMPARE(r.errores.size(), 1);

        const Solicitud &s = _servidor->ultima();
        QCOMPARE(s.partes.size(), 2);
        QCOMPARE(s.partes[0].nombre, u"archivo"_s);
        // A raw quote would end the quoted file name in the part's header, so each one is sent as
        // %22.
        QCOMPARE(s.partes[0].nombreArchivo, std::optional(u"lista %22x%22.csv"_s));
        QVERIFY(s.partes[0].tipoContenido.isEmpty());
        // The file travels unchanged, accented bytes and final line break included.
        QCOMPARE(s.partes[0].datos, archivo);
        QCOMPARE(s.partes[1].nombre, u"mapeo_manual"_s);
        // The mapping is a plain form field, so it has no file name.
        QVERIFY(!s.partes[1].nombreArchivo);
        QCOMPARE(s.partes[1].datos, texto);
    }

    // Only the import waits longer than the shared client's ordinary limits.
    void tiemposDeImportacion()
    {
        // Both limits are far below the 1 s delay of the two answers, so a call that uses the
        // ordinary limits must fail and one with longer limits can finish.
        ApiService::establecerTiemposPorDefectoParaPruebas(300ms, 300ms);
        const Json vista = parsearJson(
            R"({"encabezados_archivo": ["nombre"], "campos": [{"campo": "nombre",
                "etiqueta": "Nombre", "obligatorio": true, "columna_detectada": "nombre",
                "columna_detectada_indice": 0}], "campos_obligatorios_sin_detectar": [],
                "filas_muestra": [["Bujía"]], "total_filas": 1})");
        const Json resumen = parsearJson(
            R"({"total_filas": 1, "productos_creados": 1, "productos_actualizados": 0,
                "filas_con_error": 0, "errores": []})");
        _servidor->responder("POST", "/productos/e1/importar",
                             Respuesta::json(resumen).conDemora(1s));
        _servidor->responder("POST", "/productos/e1/importar/previsualizar",
                             Respuesta::json(vista).conDemora(1s));

        const ResumenImportacion r = esperar(_servicio.importarProductos(
            u"e1"_s, "nombre\nBujía\n", u"a.csv"_s, {{u"nombre"_s, 0}}, nullptr));
        QCOMPARE(r.productosCreados, 1);

        // The preview is also a POST with a file, but it keeps the ordinary limits and gives up
        // before the answer arrives.
        const auto falla =
            fallaDe(_servicio.previsualizarImportacionProductos(u"e1"_s, "x", u"a.csv"_s));
        const auto excepcion = networkExceptionDe(falla);
        QVERIFY(excepcion);
        QCOMPARE(excepcion->tipo, TipoErrorRed::tiempoAgotado);
        // The request was recorded although the client stopped waiting. It holds the file alone,
        // with no mapping part.
        const Solicitud vistaEnviada =
            _servidor->solicitudesA("/productos/e1/importar/previsualizar").constFirst();
        QCOMPARE(vistaEnviada.partes.size(), 1);
        QCOMPARE(vistaEnviada.partes[0].nombre, u"archivo"_s);
    }

    void cancelarImportacion()
    {
        // With no answer coming, the cancellation is what ends the wait; the 300 ms delay gives
        // the request time to reach the server.
        _servidor->responder("POST", "/productos/e1/importar", Respuesta::nuncaResponde());
        auto cancelacion = std::make_shared<Cancelacion>();
        // The token is also the timer's context object: if it were destroyed first, Qt would drop
        // the shot.
        QTimer::singleShot(300ms, cancelacion.get(), &Cancelacion::cancelar);
        const auto falla =
            fallaDe(_servicio.importarProductos(u"e1"_s, "x", u"a.csv"_s, {}, cancelacion));
        // The same failure has two readings: cancelled at the HTTP level, result unknown at the
        // network level.
        QCOMPARE(tipoDeFalla(falla), std::optional(TipoFallaHttp::cancelado));
        // Stopped after it went out: the server may have imported it.
        const auto excepcion = networkExceptionDe(falla);
        QVERIFY(excepcion);
        QCOMPARE(excepcion->tipo, TipoErrorRed::resultadoDesconocido);
        // A single request: sending it again could import the file twice.
        QCOMPARE(_servidor->cuenta("/productos/e1/importar"), 1);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstProductoService)
#include "tst_producto_service.moc"
