/*
 * Runs one export from start to finish. The format code picks the closure that produces the
 * content, so the other formats are never built; ReporteExportador shares CSV and Excel,
 * PrinterService shares PDF. A failure can arrive as an exception or as a result that is not ok,
 * and both are held until the work ends, then shown over the tab.
 */
#include "pages/reportes/exportar_reporte.h"

#include "core/exportacion/reporte_exportador.h"
#include "core/network/network_exception.h"
#include "core/printing/printer_service.h"
#include "core/utils/reportar_excepcion.h"
#include "pages/reportes/formato_reportes.h"

#include <QPointer>
#include <QWidget>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QCoro::Task<> exportarReporte(QWidget *tab, QString formato, FuentesExportacion fuentes)
{
    QPointer<QWidget> vivo(tab);
    std::optional<QString> fallaCompartir;
    std::exception_ptr falla;
    try {
        if (formato == u"csv"_s) {
            const QString nombre =
                ReporteExportador::nombreArchivo(fuentes.base, fuentes.fecha, formato);
            co_await ReporteExportador::compartirCsv(fuentes.csv(), nombre);
        } else if (formato == u"xlsx"_s) {
            const QString nombre =
                ReporteExportador::nombreArchivo(fuentes.base, fuentes.fecha, formato);
            co_await ReporteExportador::compartirXlsx(fuentes.xlsx(), nombre);
        } else if (formato == u"pdf"_s) {
            const QString nombre =
                ReporteExportador::nombreArchivo(fuentes.base, fuentes.fecha, formato);
            const QByteArray pdf = co_await fuentes.pdf();
            const ResultadoImpresion r = co_await PrinterService::compartirPdfBytes(pdf, nombre);
            // Sharing a PDF reports failure in its result, so the text is kept apart from caught
            // exceptions and shown without the "No se pudo exportar" prefix.
            if (!r.ok)
                fallaCompartir = r.mensaje.value_or(mensajeErrorGeneral());
        }
    } catch (...) {
        falla = std::current_exception();
    }
    // The tab may have been destroyed during the waits; then there is nowhere to show a message.
    if (!vivo)
        co_return;
    if (falla) {
        // Network failures are only shown; any other exception is also reported.
        if (!networkExceptionDe(falla))
            reportarExcepcion(falla);
        avisoReporte(tab, u"No se pudo exportar: %1"_s.arg(mensajeDeError(falla)), true);
    } else if (fallaCompartir) {
        avisoReporte(tab, *fallaCompartir, true);
    }
}

} // namespace tvx
