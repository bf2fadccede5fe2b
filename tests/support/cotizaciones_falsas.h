// The server's side of the quotes: GET "/cotizaciones/{empresa}" (query "estado" narrows), and
// POST "/cotizaciones/{id}/apartar", "/reabrir", "/cancelar" by the state table (422 with a
// "detail" from any other state), and "/convertir", which raises each line's
// "cantidad_vendida", leaves the quote "parcial" or "vendida" and answers {"cotizacion": ...};
// beyond the pending units it answers 422 with a "detail" and changes nothing.
//
//     CotizacionesFalsas cotizaciones(servidor);
//     cotizaciones.agregar(cotizacionJson(u"q1"_s, u"abierta"_s, ...));
//     ... the page converts q1 ...
//     QCOMPARE(cotizaciones.cotizacion(u"q1"_s)->at("estado"), "vendida");
//
// Scripting one of these routes on the server afterwards (encolar) takes precedence.
#pragma once

#include "servidor_falso.h"

#include <memory>
#include <optional>

namespace tvx::test {

class CotizacionesFalsas
{
public:
    explicit CotizacionesFalsas(ServidorFalso &servidor, const QString &idEmpresa = QStringLiteral("12"));

    void agregar(const Json &cotizacion);
    std::optional<Json> cotizacion(const QString &idCotizacion) const;
    // The bodies of the conversions the server accepted, in order.
    QList<Json> conversiones() const;

private:
    struct Estado;
    std::shared_ptr<Estado> _estado;
};

// A quote as the server sends it; lines are (id, name, quantity, unit price, sold).
struct LineaFalsa
{
    QString id;
    QString nombre;
    qint64 cantidad = 1;
    double precio = 0;
    qint64 vendida = 0;
};
Json cotizacionJson(const QString &id, const QString &estado, const QList<LineaFalsa> &lineas = {},
                    const std::optional<QString> &folio = QStringLiteral("COT-0001"),
                    const std::optional<QString> &idCliente = std::nullopt);

} // namespace tvx::test
