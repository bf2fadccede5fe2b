// The server's side of POST "/ventas", idempotent on "id_venta_local" as the offline queue needs:
// a sale sent again (a replay after a lost answer) gets the sale already created, not a new one.
//
//     VentasFalsas ventas(servidor);
//     ventas.fijarProducto(u"p1"_s, u"Balata delantera"_s, 450.0);
//     ... the client sends sales ...
//     QCOMPARE(ventas.cantidad(), 1);
//     QCOMPARE(ventas.porIdLocal(idLocal)->at("folio"), 1001);
//
// A new sale answers 201, a repeated one 200, both with the created sale: id, folio, totals,
// and the lines and payments of the body. Lines without "precio_override" take the product's
// price (100.0 unless set). Scripting "POST /ventas" on the server afterwards (encolar) takes
// precedence, e.g. to lose one answer.
//
// The stored sales are also looked up, cancelled and returned, as the returns page does:
// GET "/ventas/{empresa}" (newest first, within "dias" and "limit"; a "folio" or a date range
// "fecha_desde"/"fecha_hasta" replaces "dias"; "id_cliente" narrows), GET "/ventas/detalle/{id}",
// PUT "/ventas/{id}/cancelar" (state "cancelada"; 400 when it already is), POST "/devoluciones"
// (raises each line's "cantidad_devuelta" and prices the units by montoDeDevolucion; 422 with a
// "detail" beyond the units still there) and
// GET "/devoluciones/{empresa}" (newest first).
#pragma once

#include "servidor_falso.h"

#include <functional>
#include <memory>
#include <optional>

namespace tvx::test {

// The sale the server creates from a POST "/ventas" body, shared with the demo server: `orden`
// numbers it (id "venta-<orden>", folio 1000 + orden) and `producto` names and prices a product id.
// A line's cost is the product's cost when it is given; without one this fake takes 60 % of the
// price.
struct ProductoVendido
{
    QString nombre;
    double precio = 100.0;
    std::optional<double> costo;
};
Json crearVentaDesdeCuerpo(const Json &cuerpo, int orden,
                           const std::function<ProductoVendido(const QString &)> &producto);
// The 422 answer for a body that is not a sale (not an object, no list "detalles"), if any.
std::optional<Respuesta> rechazoDeCuerpoVenta(const Solicitud &solicitud);

// The whole-sale discount shared out over the lines in proportion to their subtotals, in whole
// centavos by largest remainder: each share lies between 0 and its line's subtotal and the
// shares add up to the discount. A created sale carries each line's share as "descuento".
QList<double> repartirDescuento(const QList<double> &subtotales, double descuento);
// What each line of a sale brought in: its "subtotal" less its share of "descuento_total".
QList<double> importesNetos(const Json &venta);
// What `cantidad` more units of a line bring back when `devueltas` already went back: the line's
// net amount for all the units returned so far, less what was returned before (each in centavos,
// halves up). So the returns of a line add up to its net amount, never more.
double montoDeDevolucion(double importeNeto, qint64 vendidas, qint64 devueltas, qint64 cantidad);

class VentasFalsas
{
public:
    explicit VentasFalsas(ServidorFalso &servidor);

    void fijarProducto(const QString &idProducto, const QString &nombre, double precio);
    // The next `n` new sales are stored but never answered: the client times out although the
    // server holds the sale.
    void perderRespuestas(int n);
    // The next new sales are stored and answered with these instead, one each (an unreadable
    // 200, a 500 after the store kept the sale).
    void responderTrasGuardar(QList<Respuesta> respuestas);

    // A sale stored as is, e.g. one made days ago: its "id_venta", "id_empresa", "fecha_venta"
    // and "detalles" (each with "id_detalle") are what the lookups use.
    void agregar(const Json &venta);

    int cantidad() const;
    QList<Json> ventas() const;       // the answers, in order of creation
    QList<Json> devoluciones() const; // as registered, in order
    std::optional<Json> porIdLocal(const QString &idVentaLocal) const;

private:
    struct Estado;
    std::shared_ptr<Estado> _estado;
};

} // namespace tvx::test
