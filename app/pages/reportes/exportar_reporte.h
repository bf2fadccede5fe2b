// The export flow both report tabs run: write the chosen format, hand the file to the person and
// say what went wrong in a message bar over the tab.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace tvx {

struct FuentesExportacion
{
    QString base; // "corte_caja", "reporte_utilidad"
    QDate fecha;
    std::function<QString()> csv;
    std::function<QByteArray()> xlsx;
    std::function<QCoro::Task<QByteArray>()> pdf;
};

// Never throws. A format other than "csv", "xlsx" or "pdf" exports nothing; once `tab` is gone
// nothing is shown.
QCoro::Task<> exportarReporte(QWidget *tab, QString formato, FuentesExportacion fuentes);

} // namespace tvx
