#include "catalogo_prueba.h"

namespace tvx::test {

using namespace Qt::StringLiterals;

namespace {
Json textoONulo(const std::optional<QString> &texto)
{
    return texto ? Json(texto->toStdString()) : Json(nullptr);
}
} // namespace

Json productoJson(const ProductoPrueba &p)
{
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
    const auto s = [](const char *t) { return std::optional<QString>(QString::fromUtf8(t)); };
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
