// Requests of the server's reports: today's summary, the cash cut, the profit over a range, the
// best sellers and the sales to review. Request failures reach the caller unchanged; an answer of
// the wrong shape fails with ErrorDecodificacion and gives nothing partial.
#pragma once

#include "core/models/corte_caja.h"
#include "core/models/dashboard_resumen.h"
#include "core/models/producto_top.h"
#include "core/models/reporte_utilidad.h"
#include "core/models/venta_por_revisar.h"

#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

class ReportesService
{
public:
    QCoro::Task<DashboardResumen> obtenerDashboard(QString idEmpresa);
    // Days are the company's calendar days; they go out as they are.
    QCoro::Task<CorteCaja> obtenerCorteCaja(QString idEmpresa, QDate dia);
    QCoro::Task<ReporteUtilidad> obtenerUtilidad(QString idEmpresa, QDate inicio, QDate fin);
    QCoro::Task<QList<ProductoTop>> obtenerProductosTop(QString idEmpresa, QDate inicio, QDate fin);
    QCoro::Task<QList<VentaPorRevisar>> obtenerVentasPorRevisar(QString idEmpresa);
};

} // namespace tvx
