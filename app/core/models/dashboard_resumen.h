// Today's summary of the company, as the dashboard shows it.
#pragma once

#include "core/models/corte_caja.h"
#include "core/models/producto_top.h"
#include "core/utils/json_fwd.h"

#include <QList>

#include <optional>

namespace tvx {

struct DashboardResumen
{
    qint64 ventasHoy = 0;
    double ingresosHoy = 0;
    double utilidadHoy = 0;
    qint64 lineasSinCostoHoy = 0;
    // Against yesterday, in percent; none also when the server sent no number.
    std::optional<double> variacionIngresosPct;
    QList<DesglosePago> desgloseMetodoPagoHoy;
    QList<ProductoTop> topProductosSemana;

    static DashboardResumen fromJson(const Json &json);
};

} // namespace tvx
