// Random, truncated and wrongly typed JSON fed to every model: each either decodes or fails with
// ErrorDecodificacion, never anything else (and never crashes under the sanitizers).
#include "core/models/cliente.h"
#include "core/models/config_fiscal_empresa.h"
#include "core/models/cotizacion.h"
#include "core/models/factura.h"
#include "core/models/importacion.h"
#include "core/models/movimiento_inventario.h"
#include "core/models/nivel_precio.h"
#include "core/models/producto.h"
#include "core/models/producto_sin_movimiento.h"
#include "core/models/proveedor.h"
#include "core/models/resultado_alertas.h"
#include "core/models/usuario.h"
#include "core/models/venta_creada.h"
#include "core/models/venta_lookup.h"
#include "core/utils/json.h"
#include "pages/compras/compra.h"
#include "registro_pruebas.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace tvx;

namespace {

using Decodificador = std::function<void(const Json &)>;

// One entry of the fuzz table. The decoder returns nothing: it succeeds by returning and fails by
// throwing, which lets models of unrelated types share one list.
struct Modelo
{
    // Also the name of the model's data row in the test output.
    const char *nombre;
    const char *muestra; // a valid object, with every key the model reads
    Decodificador decodificar;
};

// T has to be named by the caller, since nothing in the arguments gives it away. The decoded
// object is dropped; what counts is whether fromJson throws and what.
template <typename T> Decodificador decodificadorFuzz()
{
    return [](const Json &json) { T::fromJson(json); };
}

// The field readers on their own, each with decode-or-ErrorDecodificacion as its only outcome.
void leerCampos(const Json &json)
{
    // Swallows the expected error, so that one reader refusing the value does not keep the next
    // from running. Any other exception passes through to probar, which reports it.
    const auto intentar = [&json](auto leer) {
        try {
            leer(json);
        } catch (const ErrorDecodificacion &) {
        }
    };
    // The keys of the "lectores de campos" sample, holding a text, an integer, a decimal and a
    // list. Each reader thus meets values of the right and the wrong kind even before anything is
    // mutated.
    for (const char *clave : {"k1", "k2", "fila", "total_filas"}) {
        intentar([clave](const Json &j) { leerTexto(j, clave); });
        intentar([clave](const Json &j) { leerTextoOpcional(j, clave); });
        intentar([clave](const Json &j) { leerEntero(j, clave); });
        intentar([clave](const Json &j) { leerDecimal(j, clave); });
        intentar([clave](const Json &j) { leerBandera(j, clave); });
        intentar([clave](const Json &j) { leerCadenaEstricta(j, clave); });
        intentar([clave](const Json &j) { leerEnteroEstricto(j, clave); });
        intentar([clave](const Json &j) { leerListaEstricta(j, clave); });
    }
    // Takes the whole value instead of a key, so it meets lists when the value itself is replaced
    // by one.
    intentar([](const Json &j) { leerLista<ErrorFilaImportacion>(j); });
}

// The table that todas walks through, one data row per entry. The mutations can only reach what a
// sample contains, so a new model needs a sample with its optional keys present and at least one
// item in its nested lists. Some numbers are given as text on purpose of coverage, as in "80.5"
// beside 120, since the readers meet both forms.
const QList<Modelo> &modelos()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid while the test runs.
    static const QList<Modelo> lista = {
        {"Producto", R"({"id_producto": 1, "id_empresa": "e", "nombre": "Balata", "sku": "B1",
            "codigo_barras": "750", "numero_parte_oem": "X", "marca": "M", "categoria": "C",
            "ubicacion_pasillo": "A", "ubicacion_anaquel": 2, "ubicacion_nivel": "3",
            "precio_compra": "80.5", "precio_venta": 120, "stock_actual": "12",
            "stock_minimo": 2, "es_kit": true, "compatibilidades": [{"anio_desde": 2015,
            "anio_hasta": "2018", "marca": "Nissan", "modelo": "Versa", "motor": "1.6L"}],
            "equivalencias": [{"tipo": "OEM", "numero_parte": "44", "marca": null}],
            "componentes_kit": [{"id_producto": 2, "cantidad": 1}], "observaciones": "x",
            "clave_prod_serv": "25172504", "clave_unidad": "H87", "iva_exento": false})",
         decodificadorFuzz<Producto>()},
        {"VentaLookup", R"({"id_venta": 1, "folio_display": "A-1", "nombre_cliente": "C",
            "nombre_usuario": "U", "total": 10, "estado": "completada",
            "fecha_venta": "2025-03-01T10:00:00Z", "detalles": [{"id_detalle": 1,
            "id_producto": 2, "nombre_producto": "P", "cantidad": 1, "precio_unitario": 10,
            "subtotal": 10, "requiere_casco": true, "monto_casco": "5", "ya_tiene_casco": false,
            "cantidad_devuelta": 0}]})",
         decodificadorFuzz<VentaLookup>()},
        {"Cliente", R"({"id_cliente": 1, "nombre": "N", "telefono": "1", "email": "e",
            "direccion": "d", "ciudad": "c", "estado": "s", "codigo_postal": 12345,
            "id_nivel_precio": 2, "rfc": "R", "razon_social": "RS", "regimen_fiscal": "601",
            "uso_cfdi_default": "G03", "datos_informados_en": "2025-01-01T00:00:00-06:00"})",
         decodificadorFuzz<Cliente>()},
        {"Proveedor", R"({"id_proveedor": 1, "nombre": "N", "telefono": "1", "email": "e",
            "direccion": "d", "ciudad": "c", "estado": "s", "codigo_postal": "1"})",
         decodificadorFuzz<Proveedor>()},
        {"Usuario", R"({"id_usuario": 1, "nombre": "N", "email": "e", "rol": "cajero",
            "activo": true, "tiene_password": true, "tiene_pin": false,
            "correo_provisional": false})",
         decodificadorFuzz<Usuario>()},
        {"VentaCreada", R"({"id_venta": 1, "nombre_nivel_precio": "N", "folio": 3,
            "subtotal": 1, "descuento_total": 0, "total": 1, "cambio_total": 0,
            "fecha_venta": "2025-03-01", "detalles": [{"nombre_producto": "P", "cantidad": 1,
            "precio_unitario": 1, "subtotal": 1}], "pagos": [{"metodo_pago": "efectivo",
            "monto": 1, "monto_recibido": 2, "cambio": 1}], "id_cuenta_cobrar": "c",
            "monto_a_credito": "0"})",
         decodificadorFuzz<VentaCreada>()},
        {"Cotizacion", R"({"id_cotizacion": 1, "id_cliente": 2, "folio": "C-1",
            "estado": "abierta", "subtotal": 1, "descuento": 0, "total": 1, "notas": null,
            "fecha_cotizacion": "2025-03-01T10:00:00", "fecha_vencimiento": "2025-03-03",
            "vigencia_horas": 48, "detalles": [{"id_detalle_cot": 1, "nombre_producto": "P",
            "cantidad": 1, "precio_unitario": 1, "subtotal": 1, "cantidad_vendida": 0,
            "descuento_pct": 0}]})",
         decodificadorFuzz<Cotizacion>()},
        {"NivelPrecio", R"({"id_nivel": 1, "nombre": "N", "descuento_pct": 10})",
         decodificadorFuzz<NivelPrecio>()},
        {"ConfigFiscalEmpresa", R"({"rfc": "R", "razon_social": "RS", "telefono": "1",
            "regimen_fiscal": "601", "tasa_iva_default": 0.16, "pac_provider": "mock",
            "pac_tiene_api_key": false, "pac_modo_pruebas": true, "serie_factura": "A",
            "folio_factura_actual": 3, "datos_completos": true,
            "zona_horaria": "America/Mexico_City", "codigo_postal": "01000"})",
         decodificadorFuzz<ConfigFiscalEmpresa>()},
        {"Factura", R"({"id_factura": 1, "folio_venta_display": "A-1", "serie": "A",
            "folio": 1, "rfc_receptor": "R", "razon_social_receptor": "RS", "subtotal": 1,
            "total_descuento": 0, "total_iva": 0.16, "total": 1.16, "estado": "timbrada",
            "uuid_fiscal": "u", "mensaje_error": null, "es_error_ambiguo": false,
            "estado_cancelacion_pac": null, "fecha_creacion": "2025-03-01T10:00:00Z",
            "conceptos": [{"id_concepto": 1, "id_producto": 2, "clave_prod_serv": "1",
            "clave_unidad": "H87", "descripcion": "d", "cantidad": 1, "valor_unitario": 1,
            "importe": 1, "descuento": 0, "base_iva": 1, "tasa_iva": 0.16,
            "importe_iva": 0.16}]})",
         decodificadorFuzz<Factura>()},
        {"PrevisualizacionImportacion", R"({"encabezados_archivo": ["a"], "campos": [
            {"campo": "c", "etiqueta": "E", "obligatorio": true, "columna_detectada": "a",
            "columna_detectada_indice": 0}], "campos_obligatorios_sin_detectar": [],
            "filas_muestra": [["1", 2]], "total_filas": 1})",
         decodificadorFuzz<PrevisualizacionImportacion>()},
        {"ResumenImportacion", R"({"total_filas": 1, "productos_creados": 1,
            "productos_actualizados": 0, "filas_con_error": 0, "errores": [{"fila": 1,
            "motivo": "m", "valor_nombre": null}]})",
         decodificadorFuzz<ResumenImportacion>()},
        {"ResumenImportacionClientes", R"({"clientes_creados": 1, "clientes_actualizados": 2,
            "filas_con_error": 1, "total_filas": 3, "errores": [{"fila": 2, "motivo": "m",
            "valor_nombre": "v"}]})",
         decodificadorFuzz<ResumenImportacionClientes>()},
        {"ResumenImportacionSaldos", R"({"cuentas_creadas": 1, "filas_con_error": 0,
            "total_filas": 1, "errores": []})",
         decodificadorFuzz<ResumenImportacionSaldos>()},
        {"lectores de campos", R"({"k1": "texto", "k2": 2, "fila": 3.5, "total_filas": [1]})",
         leerCampos},
        {"ResultadoAlertas", R"({"resumen": {"total_alertas": 1, "sin_stock": "1",
            "critico": 0, "bajo": 0, "valor_faltante": "87.5"}, "alertas": [{"id_producto": 1,
            "nombre": "N", "sku": "S", "numero_parte_oem": null, "marca": "M",
            "categoria": "C", "ubicacion_pasillo": "A", "ubicacion_anaquel": 2,
            "ubicacion_nivel": null, "stock_actual": 0, "stock_minimo": "4",
            "unidades_faltantes": 4, "precio_compra": 21.875, "precio_venta": "30",
            "nivel_alerta": "sin_stock"}]})",
         decodificadorFuzz<ResultadoAlertas>()},
        {"ProductoSinMovimiento", R"({"id_producto": 1, "nombre": "N", "sku": null,
            "marca": "M", "categoria": "C", "stock_actual": 3, "precio_venta": "980",
            "valor_inventario": 1764.0, "ultima_venta": "2024-01-15T18:20:00",
            "dias_sin_movimiento": 184})",
         decodificadorFuzz<ProductoSinMovimiento>()},
        {"MovimientoInventario", R"({"id_movimiento": 1, "id_producto": "p", "producto_nombre":
            "N", "id_usuario": 2, "usuario_nombre": "U", "tipo": "ajuste", "cantidad": -2,
            "precio_unitario": null, "total": "10.5", "referencia": "R", "observaciones": null,
            "fecha_movimiento": "2024-05-01T16:00:00-06:00"})",
         decodificadorFuzz<MovimientoInventario>()},
        {"Compra", R"({"id_compra": 1, "id_empresa": "e", "id_proveedor": null,
            "id_usuario": 2, "folio": "C-1", "estado": "parcial", "subtotal": "100.50",
            "total": 116.58, "referencia": "R", "observaciones": null,
            "fecha_compra": "2024-05-01T10:30:00", "detalles": [{"id_detalle_compra": 1,
            "id_compra": 1, "id_producto": "p", "nombre_producto": "P", "cantidad": "3",
            "costo_unitario": 33.5, "subtotal": "100.50", "cantidad_recibida": 1}]})",
         decodificadorFuzz<Compra>()},
    };
    return lista;
}

// Values of every JSON kind and the edges of the readers.
const QList<Json> &reemplazos()
{
    // Parsed once, on the first call, and then shared by the mutations and by valorAleatorio.
    static const QList<Json> lista = [] {
        QList<Json> l;
        // The large integers are the limits of signed 64-bit numbers and the largest unsigned one,
        // which does not fit in a signed 64-bit integer; 1e308 is still a finite double but far
        // beyond any integer type. The texts include numbers in several spellings, a date with
        // month 13 and a year of five digits. The last ones nest an empty object or a null inside
        // a list, where a reader may expect a full item.
        for (const char *texto : {"null",
                                  "true",
                                  "false",
                                  "0",
                                  "-1",
                                  "1.5",
                                  "12.0",
                                  "1e308",
                                  "-1e308",
                                  "18446744073709551615",
                                  "-9223372036854775808",
                                  "9223372036854775807",
                                  R"("")",
                                  R"(" ")",
                                  R"("12")",
                                  R"("12.0")",
                                  R"("1e5")",
                                  R"("NaN")",
                                  R"("-")",
                                  R"("2025-03-01T10:00:00Z")",
                                  R"("2025-13-45")",
                                  R"("+99999-01-01")",
                                  R"("á")",
                                  "[]",
                                  "[1]",
                                  "[{}]",
                                  "[null]",
                                  "{}",
                                  R"({"a": 1})"})
            l.append(parsearJson(QByteArray(texto)));
        return l;
    }();
    return lista;
}

// Every JSON pointer inside `valor`, the root excluded.
void rutas(const Json &valor, const Json::json_pointer &base, QList<Json::json_pointer> &salida)
{
    // Walks the tree from the top, adding a child before its own children. For {"a": [1, 2]} the
    // result is /a, /a/0, /a/1. A plain value adds nothing by itself, because its parent has
    // already added it, and this is also why the root never appears.
    if (valor.is_object()) {
        for (const auto &[clave, hijo] : valor.items()) {
            salida.append(base / clave);
            rutas(hijo, base / clave, salida);
        }
    } else if (valor.is_array()) {
        for (std::size_t i = 0; i < valor.size(); ++i) {
            // An index is appended to the pointer as a number but comes back as text from back(),
            // which matters when the item is erased in todas.
            salida.append(base / i);
            rutas(valor[i], base / i, salida);
        }
    }
}

// Decodes; a failure other than ErrorDecodificacion fails the test with its text.
QString probar(const Modelo &modelo, const Json &json)
{
    // Handlers are tried in order, so the expected error is named before the general ones. Success
    // and ErrorDecodificacion both end at the empty string below, and callers take a non-empty
    // result as a failure.
    try {
        modelo.decodificar(json);
    } catch (const ErrorDecodificacion &) {
    } catch (const std::exception &e) {
        // The JSON is included so that a failure found by a random value can be repeated from the
        // log.
        return QString::fromUtf8(e.what()) + QStringLiteral(" con ") +
               QString::fromUtf8(serializarJson(json));
    } catch (...) {
        return QStringLiteral("excepción desconocida con ") +
               QString::fromUtf8(serializarJson(json));
    }
    return {};
}

// Builds a random value from a generator owned by the caller, so the sequence depends on the seed
// and on the order of the calls. Objects take their names from claves, which gives the decoders
// keys they look up, holding values they may not expect.
Json valorAleatorio(QRandomGenerator &azar, const QStringList &claves, int profundidad)
{
    // The upper bound is exclusive. Down to depth 3 the six kinds are open; from depth 4 on only 0
    // to 3 remain, which do not recurse, so the nesting has an end. Kind 0 may still bring one of
    // the small lists or objects from reemplazos.
    const int tipo = azar.bounded(profundidad > 3 ? 4 : 6);
    switch (tipo) {
    case 0:
        return reemplazos()[azar.bounded(int(reemplazos().size()))];
    case 1:
        // From -1000000 to 999999, as the upper bound is left out.
        return azar.bounded(-1000000, 1000000);
    case 2: {
        // Texts that look like numbers, a date or a flag, as well as plain ones. The bound in the
        // next line must match the number of entries.
        const char *textos[] = {"", "7", "-3", "4.25", "abc", "2025-03-01", "true"};
        return textos[azar.bounded(7)];
    }
    case 3:
        // Spreads the range from 0 to 1 over -500000 to 500000.
        return azar.generateDouble() * 1e6 - 5e5;
    case 4: {
        // Created as a list explicitly: a default Json is null, and would stay null when the loop
        // below draws zero items.
        Json lista = Json::array();
        // Zero to three items.
        for (int i = azar.bounded(4); i > 0; --i)
            lista.push_back(valorAleatorio(azar, claves, profundidad + 1));
        return lista;
    }
    default: {
        Json objeto = Json::object();
        // Draws up to as many names as there are keys. A name drawn twice overwrites its value, so
        // the object may end up smaller than the count. With no keys the count is 0 and the loop
        // body, which would need a key to pick, does not run.
        for (int i = azar.bounded(claves.size() + 1); i > 0; --i)
            objeto[aStd(claves[azar.bounded(int(claves.size()))])] =
                valorAleatorio(azar, claves, profundidad + 1);
        return objeto;
    }
    }
}

} // namespace

// Takes each model through the same stages: its sample as it is, the sample with one place removed
// or replaced, whole values of other kinds, damaged text and finally random values. A stage passes
// when probar returns an empty string.
class TstFuzzModelos : public QObject
{
    Q_OBJECT
private slots:
    void todas_data()
    {
        QTest::addColumn<int>("indice");
        // The row carries just the index; the entry itself is looked up again in modelos().
        for (int i = 0; i < modelos().size(); ++i)
            QTest::newRow(modelos()[i].nombre) << i;
    }
    void todas()
    {
        QFETCH(int, indice);
        const Modelo &modelo = modelos()[indice];
        const QByteArray bytes(modelo.muestra);
        const Json muestra = parsearJson(bytes);
        QCOMPARE(probar(modelo, muestra), QString());
        // The check above also accepts an ErrorDecodificacion, so it cannot tell whether the
        // sample is good. Here nothing catches the error, and a sample that no longer decodes
        // fails the test instead of making the mutations below meaningless.
        modelo.decodificar(muestra); // the sample itself must decode

        // Each key and item, removed or replaced by a value of every kind.
        QList<Json::json_pointer> punteros;
        // Pointers are taken from the untouched sample and used on copies of it, so they always
        // lead to something that exists. The root is left out and gets its own loop further down.
        rutas(muestra, Json::json_pointer(), punteros);
        for (const auto &puntero : punteros) {
            // A fresh copy for each pointer, so that one change is tested at a time.
            Json sin = muestra;
            // The parent decides how to erase: /nombre is removed from an object by key, while
            // /compatibilidades/0 is removed from a list by position, for which the text "0" has
            // to become a number. The casts to void give both branches the same type, as the two
            // erase calls return different things.
            sin.at(puntero.parent_pointer()).is_object()
                ? void(sin.at(puntero.parent_pointer()).erase(puntero.back()))
                : void(sin.at(puntero.parent_pointer()).erase(std::stoul(puntero.back())));
            QCOMPARE(probar(modelo, sin), QString());
            for (const Json &valor : reemplazos()) {
                Json cambiado = muestra;
                // Replacing goes deeper than leaf values: a pointer to a nested list or object
                // swaps the whole of it.
                cambiado.at(puntero) = valor;
                QCOMPARE(probar(modelo, cambiado), QString());
            }
        }
        // The whole value of another kind.
        for (const Json &valor : reemplazos())
            QCOMPARE(probar(modelo, valor), QString());

        // Truncated and byte-flipped text: unreadable text is an ErrorDecodificacion too.
        const QByteArray compacto = serializarJson(muestra);
        // Text that cannot be parsed must fail with the same error as a value that cannot be
        // decoded, and counts as a pass. Another exception thrown by the parser is not caught here
        // and ends the test.
        auto probarTexto = [&](const QByteArray &texto) {
            try {
                return probar(modelo, parsearJson(texto));
            } catch (const ErrorDecodificacion &) {
                return QString();
            }
        };
        // Each proper prefix, from the empty text to the one that lacks just the last brace.
        for (qsizetype n = 0; n < compacto.size(); ++n)
            QCOMPARE(probarTexto(compacto.left(n)), QString());
        // The seed depends only on the index, so a model gets the same sequence on every run and a
        // failure can be repeated. Moving an entry in modelos() changes its sequence.
        QRandomGenerator azar(quint32(0x7ab0 + indice));
        for (int i = 0; i < 2000; ++i) {
            QByteArray texto = compacto;
            // Overwrites one to three bytes with values from 0 to 255. A position may come up
            // twice, or receive the byte it already had, so a few texts can remain valid JSON.
            for (int j = azar.bounded(1, 4); j > 0; --j)
                texto[azar.bounded(int(texto.size()))] = char(azar.bounded(256));
            QCOMPARE(probarTexto(texto), QString());
        }

        // Random objects over the model's own keys.
        QStringList claves;
        // Drops list positions, which look like numbers, and keeps the object keys of all levels.
        // A key found at several levels is listed several times and so is drawn more often, as
        // id_producto in the Producto sample. The cast matters because isdigit takes no negative
        // values other than EOF.
        for (const auto &puntero : punteros)
            if (!puntero.back().empty() && !std::isdigit(uchar(puntero.back()[0])))
                claves.append(deStd(puntero.back()));
        // Continues the sequence of the generator used for the damaged bytes, so changing the
        // number of rounds there changes the values made here. At depth 0 an object is one of six
        // kinds, so roughly 500 of the 3000 values are built from the model's keys.
        for (int i = 0; i < 3000; ++i)
            QCOMPARE(probar(modelo, valorAleatorio(azar, claves, 0)), QString());
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstFuzzModelos)
#include "tst_fuzz_modelos.moc"
