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
#pragma once

#include "servidor_falso.h"

#include <memory>
#include <optional>

namespace tvx::test {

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

    int cantidad() const;
    QList<Json> ventas() const; // the answers, in order of creation
    std::optional<Json> porIdLocal(const QString &idVentaLocal) const;

private:
    struct Estado;
    std::shared_ptr<Estado> _estado;
};

} // namespace tvx::test
