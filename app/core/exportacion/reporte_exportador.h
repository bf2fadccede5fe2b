// The cash cut and the profit report as CSV text and XLSX workbooks, and their hand-off to the
// person. The PDF forms of the same reports are laid out by ReportePdf, in the printing layer.
#pragma once

#include "core/models/corte_caja.h"
#include "core/models/producto_top.h"
#include "core/models/reporte_utilidad.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

class ReporteExportador
{
public:
    ReporteExportador() = delete;

    // "corte_caja_2024-05-31.csv"
    static QString nombreArchivo(const QString &base, const QDate &fecha,
                                 const QString &extension);
    // "2x Balata, 1.5x Aceite"; "Sin detalle" when the sale lists no products.
    static QString _formatearProductos(const QList<ProductoVendidoResumen> &productos);

    // An amount as the shortest text that reads back as the same double, always with a decimal
    // point (1250 is "1250.0"), in exponent form only below 1e-6 and from 1e21.
    static QString textoMonto(double monto);
    // One decimal, halves away from zero (12.25 is "12.3"); "—" when there is no margin.
    static QString textoMargen(std::optional<double> margen);

    // Rows joined with "\r\n", none after the last one.
    static QString corteCajaCsv(const CorteCaja &corte, const QString &empresa,
                                const QString &zona);
    static QString utilidadCsv(const ReporteUtilidad &reporte, const QList<ProductoTop> &productos,
                               const QString &empresa);
    // The same rows in a one-sheet workbook. Throws std::runtime_error when it cannot be written.
    static QByteArray corteCajaXlsx(const CorteCaja &corte, const QString &empresa,
                                    const QString &zona);
    static QByteArray utilidadXlsx(const ReporteUtilidad &reporte,
                                   const QList<ProductoTop> &productos, const QString &empresa);

    // Hand the file to the person. Dismissing the save is no failure; a failure to save is thrown.
    static QCoro::Task<void> compartirCsv(QString csv, QString nombreArchivo);
    static QCoro::Task<void> compartirXlsx(QByteArray xlsx, QString nombreArchivo);

    static QString tipoCsv();  // "text/csv"
    static QString tipoXlsx(); // the Office Open XML spreadsheet type
};

} // namespace tvx
