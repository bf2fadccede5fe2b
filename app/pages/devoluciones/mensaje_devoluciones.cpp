/*
 * Formats what the returns tabs show and puts up their message bar. The formats delegate to the
 * shared ones and add only what returns need.
 */
#include "pages/devoluciones/mensaje_devoluciones.h"

#include "core/utils/formato.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/tema.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {
constexpr QRgb verde700 = colores::verdeOscuro;
} // namespace

QString fmtDevoluciones(double monto)
{
    return formatearMoneda(monto);
}

QString fechaDevoluciones(const std::optional<QDateTime> &instante)
{
    // No date becomes an invalid QDateTime, which leaves the text for an unknown date to the
    // shared format.
    return formatearInstante(instante.value_or(QDateTime()), u"dd/MM/yy HH:mm"_s);
}

QString etiquetaMetodoReembolso(const QString &codigo)
{
    // Handled here, before the shared payment labels are asked about the remaining codes.
    if (codigo == u"nota_credito"_s)
        return u"Nota de crédito"_s;
    return etiquetaMetodoPago(codigo);
}

BarraMensaje *mensajeDevoluciones(QWidget *pagina, const QString &texto, bool error)
{
    if (!pagina)
        return nullptr;
    // The previous bar is closed first, so a new message replaces it and does not pile up on it.
    if (BarraMensaje *anterior = barraActual(pagina))
        anterior->cerrar();
    return new BarraMensaje(pagina, QString(), texto, QColor(error ? colores::rojoOscuro : verde700),
                            std::nullopt, BarraMensaje::duracionNormal);
}

} // namespace tvx
