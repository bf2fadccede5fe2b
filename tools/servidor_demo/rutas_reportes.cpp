// The dashboard's summary of today's and this week's sales, in the company's time zone.
#include "contexto_demo.h"
#include "libros_demo.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_reportes {

// Passed to masVendidos as the limit of the week's list.
constexpr int topProductos = 5;

void crearTablas(ContextoDemo &) {}
void sembrar(ContextoDemo &, const OpcionesSiembra &) {}

// Rounds to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then 10.13. The
// sums run unrounded and pass through here on output, so rounding errors don't pile up.
double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

// Today as the cash cut sees it (sales at what they took, then what went back today, whichever
// day its sale was), and the week's best sellers by product.
Respuesta dashboard(ContextoDemo &ctx, const QString &idEmpresa)
{
    QSqlQuery zona =
        ctx.sql(u"SELECT zona_horaria FROM empresas WHERE id_empresa = ?"_s, {idEmpresa});
    // A missing company or an unknown zone name leaves tz invalid, and the days are then cut in
    // UTC.
    QTimeZone tz = zona.next() ? QTimeZone(zona.value(0).toString().toUtf8()) : QTimeZone();
    if (!tz.isValid())
        tz = QTimeZone::utc();
    // The date is taken after the change of zone: at 03:00 UTC, a company six hours behind is
    // still on the previous day.
    const QDate hoy = QDateTime::currentDateTimeUtc().toTimeZone(tz).date();
    // Each border is a local midnight built from its date, not 24 hours subtracted, so it holds on
    // days when the clock changes. Six days back plus today make the week of seven.
    const QDateTime inicioHoy(hoy, QTime(0, 0), tz);
    const QDateTime inicioAyer(hoy.addDays(-1), QTime(0, 0), tz);
    const QDateTime inicioSemana(hoy.addDays(-6), QTime(0, 0), tz);
    const QList<Asiento> asientos =
        asientosEntre(ctx, idEmpresa, std::min(inicioSemana, inicioAyer),
                      QDateTime(hoy.addDays(1), QTime(0, 0), tz));

    qint64 ventasHoy = 0;
    double ingresosHoy = 0, ingresosAyer = 0, utilidadHoy = 0;
    qint64 lineasSinCosto = 0;
    Desglose desglose;
    QList<Asiento> semana;
    for (const Asiento &a : asientos) {
        // No else here: an entry of today or yesterday also belongs to the week.
        if (a.fecha >= inicioSemana)
            semana.append(a);
        if (a.fecha < inicioHoy) {
            if (a.fecha >= inicioAyer)
                ingresosAyer += a.importe;
            continue;
        }
        ingresosHoy += a.importe;
        // Uses importeConCosto and not importe, or lines without a cost would count as pure
        // profit.
        utilidadHoy += a.importeConCosto - a.costo;
        lineasSinCosto += a.lineasSinCosto;
        desglose.sumar(a);
        if (a.tipo == Asiento::Tipo::venta)
            ++ventasHoy;
    }
    // The variation is null when yesterday's income was zero or less, as there is nothing to
    // divide by. With 800 yesterday and 1000 today it is 25.
    return Respuesta::json(
        Json{{"ventas_hoy", ventasHoy},
             {"ingresos_hoy", centavos(ingresosHoy)},
             {"utilidad_hoy", centavos(utilidadHoy)},
             {"lineas_sin_costo_hoy", lineasSinCosto},
             {"variacion_ingresos_pct",
              ingresosAyer > 0 ? Json(centavos((ingresosHoy - ingresosAyer) * 100.0 / ingresosAyer))
                               : Json()},
             {"desglose_metodo_pago_hoy", desglose.json()},
             {"top_productos_semana", masVendidos(ctx, semana, topProductos)}});
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/reportes/dashboard/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      // The check on the path's company comes before any query, and the report
                      // then runs on the user's own idEmpresa.
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      return dashboard(ctx, usuario.idEmpresa);
                  });
}

const AltaModulo alta{ModuloDemo{"reportes", 50, crearTablas, sembrar, registrar}};

} // namespace rutas_reportes

} // namespace tvx::demo
