/*
 * Builds the JSON records that the fake server hands to the pages: products, kits, suppliers,
 * customers and price levels. The single-record functions fix the keys and fill in constant
 * values, and the shop lists at the end are put together from them. Nothing is shared between
 * calls, so a test may alter its result freely. The lists refer to one another by id, so changing
 * an id in one can break a link from another.
 */
#include "catalogo_prueba.h"

namespace tvx::test {

using namespace Qt::StringLiterals;

namespace {
// A missing text becomes an explicit null, so the key is still present in the record. A text that
// is present but empty stays an empty string.
Json textoONulo(const std::optional<QString> &texto)
{
    return texto ? Json(texto->toStdString()) : Json(nullptr);
}
} // namespace

Json productoJson(const ProductoPrueba &p)
{
    // The purchase price is derived as 60 % of the sale price: 100 gives 60. The minimum stock is
    // fixed at 2, so a test moves a product across that limit through `stock` alone.
    return Json{{"id_producto", p.id.toStdString()},
                {"nombre", p.nombre.toStdString()},
                {"sku", textoONulo(p.sku)},
                {"codigo_barras", textoONulo(p.codigoBarras)},
                {"numero_parte_oem", nullptr},
                {"marca", textoONulo(p.marca)},
                {"categoria", textoONulo(p.categoria)},
                {"precio_compra", p.precio * 0.6},
                {"precio_venta", p.precio},
                {"stock_actual", p.stock},
                {"stock_minimo", 2},
                {"es_kit", false}};
}

Json productoConAplicacionesJson(const QString &id)
{
    // The fields are given by position: the empty braces leave out the bar code, then come price
    // 689 and stock 12.
    Json p = productoJson({id, u"Balatas delanteras cerámicas"_s, u"BAL-310"_s, {}, 689, 12,
                           u"Brembo"_s, u"Frenos"_s});
    p["ubicacion_pasillo"] = "B";
    p["ubicacion_anaquel"] = "4";
    p["ubicacion_nivel"] = nullptr;
    // The years come as numbers in the first fitment and as strings in the second, so a reader of
    // this record has to accept both. The second also covers a single-year range and a null
    // engine.
    p["compatibilidades"] = Json::array(
        {Json{{"anio_desde", 2015}, {"anio_hasta", 2018}, {"marca", "Nissan"},
              {"modelo", "Versa"}, {"motor", "1.6L"}},
         Json{{"anio_desde", "2020"}, {"anio_hasta", "2020"}, {"marca", "Nissan"},
              {"modelo", "March"}, {"motor", nullptr}}});
    p["equivalencias"] =
        Json::array({Json{{"tipo", "OEM"}, {"numero_parte", "41060-3AW0A"}, {"marca", "Nissan"}}});
    return p;
}

Json kitJson(const QString &id, const QString &idA, qint64 cantidadA, const QString &idB,
             qint64 cantidadB)
{
    // Starts as a plain product and then overwrites `es_kit`. The components carry only id and
    // quantity, so a test that needs their names or stock must also serve those products.
    Json p = productoJson({id, u"Kit de afinación"_s, u"KIT-100"_s, {}, 1450, 3});
    p["es_kit"] = true;
    p["componentes_kit"] =
        Json::array({Json{{"id_producto", idA.toStdString()}, {"cantidad", cantidadA}},
                     Json{{"id_producto", idB.toStdString()}, {"cantidad", cantidadB}}});
    return p;
}

// Phone comes before e-mail here, whereas clienteJson takes the e-mail first and the phone last.
// Both are optional strings, so a swap would compile unnoticed.
Json proveedorJson(const QString &id, const QString &nombre, std::optional<QString> telefono,
                   std::optional<QString> email)
{
    return Json{{"id_proveedor", id.toStdString()},
                {"id_empresa", "e1"},
                {"nombre", nombre.toStdString()},
                {"telefono", textoONulo(telefono)},
                {"email", textoONulo(email)},
                {"direccion", nullptr},
                {"ciudad", "Guadalajara"},
                {"estado", "Jalisco"},
                {"codigo_postal", "44100"}};
}

Json proveedoresTienda()
{
    return Json::array({
        proveedorJson(u"pr1"_s, u"Refaccionaria Mayorista del Centro"_s, u"3312345678"_s,
                      u"ventas@mayoristacentro.mx"_s),
        proveedorJson(u"pr2"_s, u"Distribuidora de Frenos de Occidente"_s, u"3398765432"_s),
        proveedorJson(u"pr3"_s, u"Lubricantes La Presa"_s),
    });
}

Json clienteJson(const QString &id, const QString &nombre, std::optional<QString> email,
                 std::optional<QString> idNivel, std::optional<QString> telefono)
{
    return Json{{"id_cliente", id.toStdString()},
                {"nombre", nombre.toStdString()},
                {"email", textoONulo(email)},
                {"telefono", textoONulo(telefono)},
                {"id_nivel_precio", textoONulo(idNivel)}};
}

Json nivelJson(const QString &id, const QString &nombre, double descuentoPct)
{
    return Json{{"id_nivel", id.toStdString()},
                {"nombre", nombre.toStdString()},
                {"descuento_pct", descuentoPct}};
}

Json catalogoTienda()
{
    using P = ProductoPrueba;
    // Wraps a literal as a present value, decoding it as UTF-8 so that accents as in "Líquidos"
    // survive.
    const auto s = [](const char *t) { return std::optional<QString>(QString::fromUtf8(t)); };
    // Only p4, with stock 0, is at or below the minimum of 2; p2 with 5 and p6 with 6 lie a little
    // above it, and p5 has a four-digit stock.
    return Json::array({
        productoJson(P{u"p1"_s, u"Bujía de iridio NGK"_s, s("BUJ-001"), s("7501000000011"), 89.5,
                       48, s("NGK"), s("Encendido")}),
        productoJson(P{u"p2"_s, u"Filtro de aceite para motor 1.6L Nissan Versa y March"_s,
                       s("FIL-220"), s("7501000000028"), 145, 5, s("Gonher"), s("Filtros")}),
        productoJson(P{u"p3"_s, u"Balatas delanteras cerámicas"_s, s("BAL-310"), s("7501000000035"),
                       689, 12, s("Brembo"), s("Frenos")}),
        productoJson(P{u"p4"_s, u"Anticongelante 50/50 galón"_s, s("ANT-050"), s("7501000000042"),
                       219.9, 0, s("Bardahl"), s("Líquidos")}),
        productoJson(P{u"p5"_s, u"Banda de distribución"_s, s("BAN-777"), s("7501000000059"), 1250,
                       1234, s("Gates"), s("Motor")}),
        productoJson(P{u"p6"_s, u"Amortiguador trasero"_s, s("AMO-404"), s("7501000000066"), 980, 6,
                       s("Monroe"), s("Suspensión")}),
    });
}

Json clientesTienda()
{
    // The three cover the price level's cases: c1 points to n2, a 15 % discount in
    // nivelesTienda(); c2 points to n9, which that list does not contain; c3 has no level at all.
    return Json::array({
        clienteJson(u"c1"_s, u"Taller Mecánico Hernández"_s, u"taller@hernandez.mx"_s, u"n2"_s,
                    u"5512345678"_s),
        clienteJson(u"c2"_s, u"Transportes del Bajío"_s, {}, u"n9"_s),
        clienteJson(u"c3"_s, u"Lucía Ramírez"_s, u"lucia@correo.mx"_s),
    });
}

Json nivelesTienda()
{
    return Json::array({nivelJson(u"n1"_s, u"Mayoreo"_s, 10), nivelJson(u"n2"_s, u"Taller"_s, 15),
                        nivelJson(u"n3"_s, u"Distribuidor"_s, 22.5)});
}

} // namespace tvx::test
