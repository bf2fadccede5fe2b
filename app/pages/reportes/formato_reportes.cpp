/*
 * Turns report dates, times and failures into the Spanish text shown in the tabs, with a dash for
 * an invalid short date or time.
 */
#include "pages/reportes/formato_reportes.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/utils/fechas.h"
#include "core/widgets/barra_mensaje.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QString fechaLargaReporte(const QDate &dia)
{
    // The quotes keep "de" literal, as its d would otherwise print the day number: 5 May 2025
    // gives "lunes 5 de mayo". The fixed locale makes the result independent of the system's
    // language.
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(dia, u"dddd d 'de' MMMM"_s);
}

QString fechaCortaReporte(const QDate &dia)
{
    return dia.isValid() ? dia.toString(u"dd/MM/yy"_s) : u"—"_s;
}

QString horaReporte(const QDateTime &instanteUtc, const QString &zona)
{
    if (!instanteUtc.isValid())
        return u"—"_s;
    return enZona(instanteUtc, zona).toString(u"HH:mm"_s);
}

QString mensajeDeCarga(const std::exception_ptr &falla)
{
    reportarSalvoConexion(falla);
    return mensajeDeError(falla);
}

void avisoReporte(QWidget *tab, const QString &texto, bool esError)
{
    mostrarMensajeAcento(tab, texto, esError ? TipoMensaje::error : TipoMensaje::exito);
}

} // namespace tvx
