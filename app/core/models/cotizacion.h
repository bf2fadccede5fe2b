#pragma once

#include "core/utils/json_fwd.h"
#include "core/utils/reloj.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvx {

struct DetalleCotizacionItem
{
    QString idDetalleCot;
    QString nombreProducto;
    qint64 cantidad = 0;
    double precioUnitario = 0;
    double subtotal = 0;
    qint64 cantidadVendida = 0; // already sold through conversions

    static DetalleCotizacionItem fromJson(const Json &json);
};

// A quote. States: "abierta", "apartada", "parcial", "vendida", "cancelada", "vencida".
struct Cotizacion
{
    QString idCotizacion;
    std::optional<QString> idCliente; // none: a quote for the counter
    std::optional<QString> folio;
    QString estado;
    double subtotal = 0;
    double descuento = 0;
    double total = 0;
    std::optional<QString> notas;
    QDateTime fechaCotizacion;
    std::optional<QDateTime> fechaVencimiento; // none: the quote does not expire
    QList<DetalleCotizacionItem> detalles;

    static Cotizacion fromJson(const Json &json);
    bool estaVencida(const QDateTime &ahora = ahoraUtc()) const;
};

} // namespace tvx
