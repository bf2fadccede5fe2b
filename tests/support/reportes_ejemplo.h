// A cash cut and a profit report that hold the cases the export writers must get right: accents,
// quotes, a bare carriage return, a formula-like name, missing names, exponent amounts.
#pragma once

#include "core/models/corte_caja.h"
#include "core/models/producto_top.h"
#include "core/models/reporte_utilidad.h"

#include <QList>
#include <QString>

namespace tvx::test {

inline const QString kEmpresaReportes = QStringLiteral("Refacciones Pérez");
inline const QString kZonaReportes = QStringLiteral("America/Mexico_City");

CorteCaja corteEjemplo();
ReporteUtilidad utilidadEjemplo();
QList<ProductoTop> productosTopEjemplo();

// A cut of 31 May 2024 with `ventas` numbered sales and no breakdown.
CorteCaja corteConVentas(int ventas);

} // namespace tvx::test
