// The profit over a range of days as the reports read it.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDate>
#include <QList>

#include <optional>

namespace tvx {

struct UtilidadDia
{
    QDate fecha;
    double ingresos = 0;
    double utilidad = 0;
    qint64 ventasCount = 0;

    static UtilidadDia fromJson(const Json &json);
};

struct ReporteUtilidad
{
    QDate fechaInicio;
    QDate fechaFin;
    double ingresosTotales = 0;
    double costoTotal = 0;
    double utilidadBruta = 0;
    std::optional<double> margenPct; // none also when the server sent no number
    qint64 ventasCount = 0;
    // Sale lines without a recorded cost: counted in the income, left out of the profit.
    qint64 lineasSinCosto = 0;
    QList<UtilidadDia> desgloseDiario;

    static ReporteUtilidad fromJson(const Json &json);
};

} // namespace tvx
