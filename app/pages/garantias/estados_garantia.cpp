/*
 * Turns state codes into labels and colours, and shows the message bars of the warranties pages.
 * The claim lookups share one table and fall back when a code is not in it, so a state added on
 * the server still displays. The bar functions differ in colour and duration but all end in
 * barraGarantias, which keeps one bar per page.
 */
#include "pages/garantias/estados_garantia.h"

#include "core/network/network_exception.h"
#include "core/utils/formato.h"
#include "core/widgets/barra_mensaje.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Raw pointers are enough here: they refer to string literals, which live as long as the program.
struct EstadoRma
{
    const char16_t *codigo;
    const char16_t *etiqueta;
    QRgb color;
};

constexpr EstadoRma kEstadosRma[] = {
    {u"recibido", u"RECIBIDO", colores::informacion},
    {u"revision_tecnica", u"REVISIÓN TÉCNICA", colores::aviso},
    {u"enviado_proveedor", u"CON PROVEEDOR", colores::morado},
    {u"aprobada", u"APROBADA", colores::exito},
    {u"rechazada", u"RECHAZADA", colores::error},
    {u"resuelta", u"RESUELTA", colores::exito},
    {u"cancelada", u"CANCELADA", colores::grisPizarra},
};

// The result points into the static table, so callers may keep it; null means the code is unknown.
const EstadoRma *buscar(const QString &codigo)
{
    for (const EstadoRma &e : kEstadosRma)
        if (codigo == QStringView(e.codigo))
            return &e;
    return nullptr;
}

} // namespace

QString labelEstadoRma(const QString &codigo)
{
    const EstadoRma *e = buscar(codigo);
    // An unlisted "en_espera" would read "EN_ESPERA".
    return e ? QString::fromUtf16(e->etiqueta) : codigo.toUpper();
}

QRgb colorEstadoRma(const QString &codigo)
{
    const EstadoRma *e = buscar(codigo);
    return e ? e->color : colores::grisPizarraClaro;
}

QString fmtGarantias(double monto)
{
    return formatearMoneda(monto);
}

QString fechaGarantias(const std::optional<QDateTime> &instante)
{
    // A missing instant becomes an invalid QDateTime, which the formatter shows as "—".
    return formatearInstante(instante.value_or(QDateTime()), u"dd/MM/yy HH:mm"_s);
}

QRgb colorEstadoCasco(const QString &codigo)
{
    if (codigo == u"devuelto")
        return colores::exito;
    if (codigo == u"perdido")
        return colores::grisPizarra;
    if (codigo == u"cancelado")
        return colores::error;
    return colores::aviso;
}

namespace {

BarraMensaje *barraGarantias(QWidget *pagina, const QString &texto, QRgb color,
                             std::chrono::milliseconds duracion = BarraMensaje::duracionNormal)
{
    if (!pagina)
        return nullptr;
    // The bar on screen closes before the new one is built, so messages replace each other instead
    // of piling up.
    if (BarraMensaje *anterior = barraActual(pagina))
        anterior->cerrar();
    return new BarraMensaje(pagina, QString(), texto, QColor(color), std::nullopt, duracion);
}

} // namespace

BarraMensaje *errorGarantias(QWidget *pagina, const QString &texto)
{
    return barraGarantias(pagina, texto, kRojoBarraGarantias);
}

BarraMensaje *errorGarantias(QWidget *pagina, const std::exception_ptr &falla)
{
    // Failures classed as a warning skip the red overload and get the orange of
    // TipoMensaje::aviso; the text comes from mensajeDeError either way.
    if (tipoMensajeDeFalla(falla) == TipoMensaje::aviso)
        return barraGarantias(pagina, mensajeDeError(falla),
                              colorDeMensaje(TipoMensaje::aviso).rgba());
    return errorGarantias(pagina, mensajeDeError(falla));
}

BarraMensaje *exitoGarantias(QWidget *pagina, const QString &texto)
{
    return barraGarantias(pagina, texto, kVerdeBarraGarantias);
}

BarraMensaje *avisoDeGuardiaGarantias(QWidget *pagina, const QString &texto, bool exito,
                                      std::chrono::milliseconds duracion)
{
    // `duracion` counts only for the orange bar; a success keeps the normal duration.
    if (exito)
        return exitoGarantias(pagina, texto);
    return barraGarantias(pagina, texto, colorDeMensaje(TipoMensaje::aviso).rgba(), duracion);
}

} // namespace tvx
