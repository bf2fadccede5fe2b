// The cash cut and the profit report as US Letter PDF documents, for sharing.
#pragma once

#include "core/models/corte_caja.h"
#include "core/models/producto_top.h"
#include "core/models/reporte_utilidad.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

class ReportePdf
{
public:
    ReportePdf() = delete;

    // Sale times are shown in the company's zone. The bytes are the whole document; a failure to
    // lay it out or write it is thrown.
    static QCoro::Task<QByteArray> corteCajaPdf(CorteCaja corte, QString empresa, QString zona);
    static QCoro::Task<QByteArray> utilidadPdf(ReporteUtilidad reporte,
                                               QList<ProductoTop> productos, QString empresa);
};

} // namespace tvx
