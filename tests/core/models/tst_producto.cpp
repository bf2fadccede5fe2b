/*
 * Checks two ways of reading products from JSON: through a parsed tree, and directly from the
 * bytes of a list. The tree reading is the reference, with its rules fixed by tests on mandatory
 * keys, defaults and number formats; the direct one must return equal products or give up with an
 * empty result so the tree can take over. Other tests cover location and fitment texts, what the
 * editor sends back, string sharing between products and the background reading of long lists. The
 * cases build their JSON from a minimal product, altering a key or adding to it.
 */
#include "core/models/lectura_directa_productos.h"
#include "core/models/producto.h"
#include "core/utils/json.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace Qt::Literals::StringLiterals;

namespace {

// The smallest product the server may send.
Json productoMinimo()
{
    // Purchase price and stock are text while the sale price is a number, so the base itself
    // exercises both notations.
    return parsearJson(R"({"id_producto": 7, "precio_compra": "80", "precio_venta": 120.5,
                           "stock_actual": "12"})");
}

// The minimal product with one key replaced (or removed when the value is empty).
Json productoCon(const QByteArray &clave, const QByteArray &valor)
{
    // The value is parsed as JSON, not stored as text: 12 becomes a number, while a text must
    // bring its own quotes, as in R"("12")". An empty value can't be confused with an empty text,
    // which would be written as two quotes.
    Json json = productoMinimo();
    if (valor.isEmpty())
        json.erase(clave.toStdString());
    else
        json[clave.toStdString()] = parsearJson(valor);
    return json;
}

} // namespace

class TstProducto : public QObject
{
    Q_OBJECT
private slots:
    void lectura_data()
    {
        QTest::addColumn<QByteArray>("clave");
        QTest::addColumn<QByteArray>("valor"); // empty: the key is left out
        QTest::addColumn<bool>("valido");
        QTest::newRow("stock texto") << "stock_actual"_ba
                                     << R"("12")"_ba << true;
        QTest::newRow("stock entero") << "stock_actual"_ba
                                      << "12"_ba << true;
        // Negative stock is a legitimate value, not an error.
        QTest::newRow("stock negativo") << "stock_actual"_ba
                                        << "-3"_ba << true;
        // Stock must be a whole number in its notation too: 12 and "12" pass, 12.0 and "12.0"
        // don't.
        QTest::newRow("stock 12.0") << "stock_actual"_ba
                                    << "12.0"_ba << false;
        QTest::newRow("stock texto 12.0") << "stock_actual"_ba
                                          << R"("12.0")"_ba << false;
        QTest::newRow("stock palabra") << "stock_actual"_ba
                                       << R"("doce")"_ba << false;
        QTest::newRow("stock nulo") << "stock_actual"_ba
                                    << "null"_ba << false;
        QTest::newRow("sin stock") << "stock_actual"_ba
                                   << ""_ba << false;
        QTest::newRow("precio palabra") << "precio_venta"_ba
                                        << R"("caro")"_ba << false;
        QTest::newRow("sin precio compra") << "precio_compra"_ba
                                           << ""_ba << false;
        QTest::newRow("sin id") << "id_producto"_ba
                                << ""_ba << false;
        QTest::newRow("nombre numero") << "nombre"_ba
                                       << "5"_ba << false;
        QTest::newRow("nombre nulo") << "nombre"_ba
                                     << "null"_ba << true;
        QTest::newRow("sku lista") << "sku"_ba
                                   << "[1]"_ba << false;
        // Minimum stock is lenient where stock is strict: the same 12.0 decodes here, though
        // valores shows that it reads as 0 and not as 12.
        QTest::newRow("stock minimo 12.0") << "stock_minimo"_ba
                                           << "12.0"_ba << true;
        // For the lists, null means empty but an object is an error.
        QTest::newRow("lista que es objeto") << "equivalencias"_ba
                                             << "{}"_ba << false;
        QTest::newRow("lista nula") << "equivalencias"_ba
                                    << "null"_ba << true;
        QTest::newRow("elemento no objeto") << "componentes_kit"_ba
                                            << "[1]"_ba << false;
        // The fitment has no anio_hasta; a single bad element refuses the whole product.
        QTest::newRow("elemento sin requerido")
            << "compatibilidades"_ba
            << R"([{"anio_desde": 2015, "marca": "Nissan"}])"_ba << false;
        QTest::newRow("componente sin cantidad") << "componentes_kit"_ba
                                                 << R"([{"id_producto": "9"}])"_ba << false;
    }
    void lectura()
    {
        QFETCH(QByteArray, clave);
        QFETCH(QByteArray, valor);
        QFETCH(bool, valido);
        const Json json = productoCon(clave, valor);
        // No assertion is needed for valid rows: an exception would leave the function and fail
        // the test.
        if (valido)
            Producto::fromJson(json);
        else
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, Producto::fromJson(json));
    }

    void valores()
    {
        QCOMPARE(Producto::fromJson(productoCon("stock_actual", "12")).stockActual, 12);
        QCOMPARE(Producto::fromJson(productoCon("stock_actual", R"("12")")).stockActual, 12);
        QCOMPARE(Producto::fromJson(productoCon("precio_venta", R"("199.90")")).precioVenta, 199.9);
        QCOMPARE(Producto::fromJson(productoCon("precio_venta", "199.9")).precioVenta, 199.9);
        // An unusable minimum, fractional or not a number, gives the default 0 without an error;
        // text with an integer is read normally.
        QCOMPARE(Producto::fromJson(productoCon("stock_minimo", "12.0")).stockMinimo, 0);
        QCOMPARE(Producto::fromJson(productoCon("stock_minimo", R"("poco")")).stockMinimo, 0);
        QCOMPARE(Producto::fromJson(productoCon("stock_minimo", R"("4")")).stockMinimo, 4);
        // A numeric SKU is accepted and turned into text, whereas a numeric name is refused.
        QCOMPARE(Producto::fromJson(productoCon("sku", "123")).sku, u"123"_s);
        // Just the JSON value true makes a kit. Lookalikes such as "true" or 1 read as false and
        // don't refuse the product.
        for (const auto *valor : {R"("true")", "1", "null"})
            QVERIFY(!Producto::fromJson(productoCon("es_kit", valor)).esKit);
        QVERIFY(Producto::fromJson(productoCon("es_kit", "true")).esKit);
    }

    void valoresPorDefecto()
    {
        const Producto p = Producto::fromJson(productoMinimo());
        QCOMPARE(p.idProducto, u"7"_s);
        QCOMPARE(p.nombre, QString());
        QCOMPARE(p.claveProdServ, u"25172504"_s);
        QCOMPARE(p.claveUnidad, u"H87"_s);
        QVERIFY(!p.sku && !p.marca && !p.observaciones && !p.esKit && !p.ivaExento);
        QVERIFY(p.compatibilidades.isEmpty() && p.equivalencias.isEmpty());
        QVERIFY(p.componentesKit.isEmpty());

        // An explicit null must give the same two default codes as a missing key, not an empty
        // text.
        Json nulos = productoMinimo();
        nulos["clave_prod_serv"] = nullptr;
        nulos["clave_unidad"] = nullptr;
        const Producto n = Producto::fromJson(nulos);
        QCOMPARE(n.claveProdServ, u"25172504"_s);
        QCOMPARE(n.claveUnidad, u"H87"_s);
    }

    void ubicacion_data()
    {
        QTest::addColumn<QByteArray>("partes");
        QTest::addColumn<QString>("esperada"); // null: no location
        QTest::newRow("solo nivel") << R"({"ubicacion_nivel": 3})"_ba << u"Nivel 3"_s;
        QTest::newRow("pasillo y anaquel")
            << R"({"ubicacion_pasillo": "B", "ubicacion_anaquel": "4"})"_ba
            << u"Pasillo B / Anaquel 4"_s;
        QTest::newRow("las tres")
            << R"({"ubicacion_pasillo": "B", "ubicacion_anaquel": "4", "ubicacion_nivel": "1"})"_ba
            << u"Pasillo B / Anaquel 4 / Nivel 1"_s;
        // An empty text counts as a given part, so the label appears with nothing after it and the
        // trailing space is expected. Just null or a missing key drops a part.
        QTest::newRow("vacio cuenta") << R"({"ubicacion_anaquel": ""})"_ba << u"Anaquel "_s;
        QTest::newRow("ninguna") << R"({"ubicacion_nivel": null})"_ba << QString();
    }
    void ubicacion()
    {
        QFETCH(QByteArray, partes);
        QFETCH(QString, esperada);
        Json json = productoMinimo();
        // Merges the row's keys into the minimal product, so that the mandatory keys are still
        // there.
        json.update(parsearJson(partes));
        const auto ubicacion = Producto::fromJson(json).ubicacionCompleta();
        // The expectation is tested with isNull, not isEmpty, so that a null string alone stands
        // for no location.
        QCOMPARE(ubicacion.has_value(), !esperada.isNull());
        if (ubicacion)
            QCOMPARE(*ubicacion, esperada);
    }

    void partes()
    {
        Json json = productoMinimo();
        // The first fitment mixes a text year with a numeric one and has an engine; the second has
        // equal years and no engine, to cover the short form of the summary.
        json["compatibilidades"] = parsearJson(R"([{"anio_desde": "2015", "anio_hasta": 2018,
            "marca": "Nissan", "modelo": "Versa", "motor": "1.6L"},
            {"anio_desde": 2020, "anio_hasta": 2020, "marca": "Nissan", "modelo": "Versa"}])");
        json["equivalencias"] = parsearJson(R"([{"numero_parte": 4471, "tipo": "OEM"}])");
        json["componentes_kit"] = parsearJson(R"([{"id_producto": 9, "cantidad": "2"}])");
        const Producto p = Producto::fromJson(json);

        // Different years are shown as a range and the engine in brackets; equal years collapse
        // into one and a missing engine leaves no brackets.
        QCOMPARE(p.compatibilidades[0].resumen(), u"Nissan Versa 2015–2018 (1.6L)"_s);
        QCOMPARE(p.compatibilidades[1].resumen(), u"Nissan Versa 2020"_s);
        // Keys in a fixed order, numbers as numbers, absent texts as null.
        QCOMPARE(
            serializarJson(p.compatibilidades[1].toJson()),
            R"({"anio_desde":2020,"anio_hasta":2020,"marca":"Nissan","modelo":"Versa","motor":null})"_ba);
        // The part number came as the number 4471 but goes out as text, since it is kept as text;
        // the kit quantity below makes the opposite trip, from "2" to 2.
        QCOMPARE(serializarJson(p.equivalencias[0].toJson()),
                 R"({"tipo":"OEM","numero_parte":"4471","marca":null})"_ba);
        QCOMPARE(serializarJson(p.componentesKit[0].toJson()),
                 R"({"id_producto":"9","cantidad":2})"_ba);
        // What the editor sends reads back the same.
        QCOMPARE(CompatibilidadVehiculo::fromJson(p.compatibilidades[0].toJson()).resumen(),
                 p.compatibilidades[0].resumen());
    }

    // The direct reading gives exactly what the tree gives, or leaves the list to the tree.
    void lecturaDirecta_data()
    {
        QTest::addColumn<QByteArray>("producto");
        QTest::addColumn<bool>("directa"); // the direct reading takes it
        // Mandatory keys alone, without braces, so that a row can append its own keys and even
        // repeat one of these.
        const QByteArray base =
            R"("id_producto": "p1", "precio_compra": 80, "precio_venta": 120.5, "stock_actual": 3)";
        // Adds the separating comma just when there is something to append; otherwise the object
        // would end in a comma and not be valid JSON.
        auto con = [&base](const QByteArray &resto) -> QByteArray {
            return "{" + base + (resto.isEmpty() ? QByteArray() : ", " + resto) + "}";
        };
        QTest::newRow("mínimo") << con({}) << true;
        QTest::newRow("completo")
            << con(R"("nombre": "Bujía", "sku": "B-1", "codigo_barras": "750", "numero_parte_oem":
                "OEM9", "marca": "NGK", "categoria": "Encendido", "ubicacion_pasillo": "B",
                "ubicacion_anaquel": "", "ubicacion_nivel": "2", "stock_minimo": 4, "es_kit": true,
                "iva_exento": false, "observaciones": "ok", "clave_prod_serv": "1", "clave_unidad":
                "KGM", "compatibilidades": [{"anio_desde": 2015, "anio_hasta": "2018", "marca":
                "Nissan", "modelo": "Versa", "motor": "1.6L"}, {"anio_desde": 2020, "anio_hasta":
                2020, "motor": null}], "equivalencias": [{"tipo": "OEM", "numero_parte": "X",
                "marca": null}, {}], "componentes_kit": [{"id_producto": "9", "cantidad": "2"}])")
            << true;
        // Signed numbers inside texts, "+12.50" or "-12", are within reach of the direct reading
        // and must give the tree's values.
        QTest::newRow("números como texto")
            << R"({"id_producto": "p1", "precio_compra": "80", "precio_venta": "+12.50",
                   "stock_actual": "-12", "stock_minimo": "+4"})"_ba
            << true;
        QTest::newRow("nulos") << con(R"("nombre": null, "sku": null, "stock_minimo": null,
                "es_kit": null, "compatibilidades": null, "equivalencias": null,
                "componentes_kit": null, "clave_prod_serv": null, "clave_unidad": null)")
                               << true;
        QTest::newRow("unicode y escapes")
            << con("\"nombre\": \"Balata ñandú 🚗 \\u00e1\\\"\\\\\\/\\n\\t\", "
                   "\"marca\": \"Citroën\""_ba)
            << true;
        // Values the tree replaces with a default, here and in the next rows, aren't a reason to
        // give up: the direct reading must reach the same default itself.
        QTest::newRow("mínimo ilegible") << con(R"("stock_minimo": "tres")") << true;
        QTest::newRow("mínimo decimal") << con(R"("stock_minimo": 1.5)") << true;
        QTest::newRow("mínimo bandera") << con(R"("stock_minimo": true)") << true;
        QTest::newRow("banderas no booleanas")
            << con(R"("es_kit": 1, "iva_exento": "true")") << true;
        // JSON allows a key to appear twice, as stock_actual does here, first 3 in the base and
        // then 9. Both readings must settle on the same occurrence, also when one of the two is
        // null.
        QTest::newRow("claves repetidas")
            << con(R"("sku": "a", "sku": null, "marca": null, "marca": "b", "stock_actual": 9)")
            << true;
        // The largest unsigned 64-bit integer doesn't fit in a signed one, so it must reach the
        // price as a double without wrapping to a negative.
        QTest::newRow("precio sin signo enorme")
            << con(R"("precio_venta": 18446744073709551615)") << true;
        QTest::newRow("precio con exponente") << con(R"("precio_compra": 1.5e2)") << true;
        // A comma followed by one digit is read directly, but "1,500" further down is left to the
        // tree.
        QTest::newRow("precio con coma") << con(R"("precio_compra": "12,5")") << true;
        // Unknown keys are skipped whole, nested lists and objects included, without upsetting the
        // keys around them.
        QTest::newRow("claves ajenas")
            << con(R"("extra": {"a": [1, {"b": null}], "c": 1e5})") << true;
        // Left to the tree: it spells numbers as text its way, or fails.
        QTest::newRow("id número") << R"({"id_producto": 7, "precio_compra": 1, "precio_venta": 1,
                                          "stock_actual": 1})"_ba
                                   << false;
        QTest::newRow("sku número") << con(R"("sku": 123)") << false;
        QTest::newRow("clave sat número") << con(R"("clave_unidad": 5)") << false;
        QTest::newRow("stock decimal") << con(R"("stock_actual": 12.0)") << false;
        QTest::newRow("sin id")
            << R"({"precio_compra": 1, "precio_venta": 1, "stock_actual": 1})"_ba << false;
        QTest::newRow("precio ambiguo") << con(R"("precio_compra": "1,500")") << false;
        // Negative zero is handed over to the tree even though it is a valid number.
        QTest::newRow("precio menos cero") << con(R"("precio_compra": -0.0)") << false;
        QTest::newRow("nombre número") << con(R"("nombre": 5)") << false;
        QTest::newRow("año decimal")
            << con(R"("compatibilidades": [{"anio_desde": 2015.0, "anio_hasta": 2016}])") << false;
        QTest::newRow("lista objeto") << con(R"("equivalencias": {})") << false;
        // Half of a surrogate pair isn't a character, so the text can't be decoded.
        QTest::newRow("sustituto solo") << con(R"("nombre": "\ud800")") << false;
        // 1e999 overflows a double. It makes the direct reading give up even under a key the
        // product doesn't use.
        QTest::newRow("número enorme") << con(R"("extra": 1e999)") << false;
    }
    void lecturaDirecta()
    {
        QFETCH(QByteArray, producto);
        QFETCH(bool, directa);
        // The product goes twice, separated by a comma and a newline, so that anything the first
        // leaves behind would show up in the second.
        const QByteArray lista = "[" + producto + ",\n" + producto + "]";
        const auto directos = leerProductosDirecto(lista);
        QCOMPARE(directos.has_value(), directa);
        // Compared just when the direct reading succeeds, because several of the rejected rows
        // would make the tree throw.
        if (directos)
            QCOMPARE(*directos, parsearProductos(parsearJson(lista)));
        // A run of the catalog, read in the buffer its thread keeps: twice, the second time
        // over what the first left there.
        for (int vez = 0; vez < 2; ++vez)
            QCOMPARE(leerCorridaDirecto(QByteArray(producto + ",\n" + producto)), directos);
        // Not a list, not an object inside, cut short, trailing text and no bytes: each must give
        // an empty result, not an exception or a partial list.
        for (const QByteArray &ajena : {"{}"_ba, "[1]"_ba, "[{"_ba, "[]x"_ba, ""_ba})
            QVERIFY(!leerProductosDirecto(ajena));
    }

    // A run's brands, categories, shelves and fitments are one string each, not one per product;
    // what tells one product from another stays its own.
    void lecturaDirectaComparteLoRepetido()
    {
        // %1 marks what differs between the two products, the id and the name; the remaining
        // values are identical and are candidates for sharing.
        const QByteArray producto =
            R"({"id_producto": "%1", "nombre": "Balata %1", "precio_compra": 1,
                "precio_venta": 2, "stock_actual": 3, "marca": "Frenomax", "categoria": "Frenos",
                "ubicacion_pasillo": "B", "clave_unidad": "H87", "compatibilidades":
                [{"anio_desde": 2015, "anio_hasta": 2018, "marca": "Nissan", "modelo": "Versa"}]})";
        // A run is the products separated by commas without the enclosing brackets, unlike the
        // list leerProductosDirecto takes.
        const QByteArray corrida =
            QByteArray(producto).replace("%1", "a") + "," + QByteArray(producto).replace("%1", "b");
        const auto leidos = leerCorridaDirecto(corrida);
        // Ends the test if the reading gave up, before the accesses below dereference an empty
        // optional or go past the end.
        QVERIFY(leidos && leidos->size() == 2);
        const Producto &a = leidos->at(0);
        const Producto &b = leidos->at(1);
        // Compares the addresses of the characters, not the text. Equal texts in separate buffers
        // would pass QCOMPARE, but just a shared QString buffer gives the same pointer.
        auto mismo = [](const QString &x, const QString &y) {
            return x.constData() == y.constData();
        };
        QVERIFY(mismo(*a.marca, *b.marca));
        QVERIFY(mismo(*a.categoria, *b.categoria));
        QVERIFY(mismo(*a.ubicacionPasillo, *b.ubicacionPasillo));
        QVERIFY(mismo(a.claveUnidad, b.claveUnidad));
        QVERIFY(mismo(a.compatibilidades[0].modelo, b.compatibilidades[0].modelo));
        // Sharing must not mix up products: each keeps its own name and id.
        QCOMPARE(a.nombre, u"Balata a"_s);
        QCOMPARE(b.nombre, u"Balata b"_s);
        QCOMPARE(b.idProducto, u"b"_s);
    }

    void listaFallaPorUnProducto()
    {
        // The first product is valid and the second has a stock of 12.0. The list fails as a whole
        // instead of returning the good one.
        Json lista = Json::array({productoMinimo(), productoCon("stock_actual", "12.0")});
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, parsearProductos(lista));
        // An element that isn't an object and a product that isn't inside a list fail with the
        // same exception type.
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, parsearProductos(Json::array({1})));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, parsearProductos(productoMinimo()));
    }

    // Long lists go through a worker; the result and the failure must be those of a plain read.
    void listaLarga_data()
    {
        QTest::addColumn<int>("cantidad");
        // Sizes just below and at 200, plus a much longer list, must behave alike.
        QTest::newRow("199") << 199;
        QTest::newRow("200") << 200;
        QTest::newRow("1000") << 1000;
    }
    void listaLarga()
    {
        QFETCH(int, cantidad);
        Json lista = Json::array();
        for (int i = 0; i < cantidad; ++i) {
            Json p = productoMinimo();
            // Ids follow the position, so the last product of 199 must be "198"; a lost or
            // reordered element would show in the check on the last id.
            p["id_producto"] = i;
            lista.push_back(std::move(p));
        }
        const QList<Producto> productos = test::esperar(parsearProductosAsync(lista));
        QCOMPARE(productos.size(), cantidad);
        QCOMPARE(productos.last().idProducto, QString::number(cantidad - 1));

        // The fault goes in the last product, so the reading has to get to the end of the list to
        // find it. The list is changed after the first reading has finished.
        lista.back().erase("precio_venta");
        // A plain try is used because the exception's key is checked too: it must survive the trip
        // from the worker and still name the missing precio_venta.
        try {
            test::esperar(parsearProductosAsync(lista));
            QFAIL("se esperaba ErrorDecodificacion");
        } catch (const ErrorDecodificacion &e) {
            QCOMPARE(e.clave(), u"precio_venta"_s);
        }
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstProducto)
#include "tst_producto.moc"
