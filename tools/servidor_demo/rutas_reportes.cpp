// The dashboard's summary of today's and this week's sales, in the company's time zone.
#include "contexto_demo.h"
#include "libros_demo.h"

#include <QDateTime>
#include <QMap>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_reportes {

constexpr int topProductos = 5;

void crearTablas(ContextoDemo &) {}
void sembrar(ContextoDemo &, const OpcionesSiembra &) {}

double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

struct Acumulado
{
    qint64 cantidad = 0;
    double monto = 0;
};

Respuesta dashboard(ContextoDemo &ctx, const QString &idEmpresa)
{
    QSqlQuery zona =
        ctx.sql(u"SELECT zona_horaria FROM empresas WHERE id_empresa = ?"_s, {idEmpresa});
    QTimeZone tz = zona.next() ? QTimeZone(zona.value(0).toString().toUtf8()) : QTimeZone();
    if (!tz.isValid())
        tz = QTimeZone::utc();
    const QDate hoy = QDateTime::currentDateTimeUtc().toTimeZone(tz).date();
    const QDateTime inicioSemana = QDateTime(hoy.addDays(-6), QTime(0, 0), tz).toUTC();

    qint64 ventasHoy = 0;
    double ingresosHoy = 0, ingresosAyer = 0, utilidadHoy = 0;
    qint64 lineasSinCosto = 0;
    QMap<QString, Acumulado> porMetodo;
    QList<QString> ordenMetodos;
    QMap<QString, Acumulado> porProducto;
    // Yesterday is read too, for the change against it.
    QSqlQuery q = ctx.sql(
        u"SELECT fecha, datos FROM ventas WHERE id_empresa = ? AND "
        "estado = 'completada' AND fecha >= ? ORDER BY fecha"_s,
        {idEmpresa, std::min(inicioSemana, QDateTime(hoy.addDays(-1), QTime(0, 0), tz).toUTC())
                        .toString(Qt::ISODate)});
    while (q.next()) {
        const QDate dia =
            QDateTime::fromString(q.value(0).toString(), Qt::ISODate).toTimeZone(tz).date();
        const Json venta = parsearJson(q.value(1).toString().toUtf8());
        const double total = totalNeto(venta);
        if (dia == hoy.addDays(-1))
            ingresosAyer += total;
        for (const Json &linea : venta.value("detalles", Json::array())) {
            const qint64 cantidad = unidadesNetas(linea);
            if (dia >= hoy.addDays(-6) && cantidad > 0) {
                Acumulado &p = porProducto[deStd(linea.value("nombre_producto", std::string()))];
                p.cantidad += cantidad;
                p.monto += subtotalNeto(linea);
            }
            if (dia != hoy)
                continue;
            const Json costo = linea.value("costo_unitario", Json());
            if (!costo.is_number() || costo.get<double>() <= 0)
                ++lineasSinCosto;
            else
                utilidadHoy +=
                    (linea.value("precio_unitario", 0.0) - costo.get<double>()) * double(cantidad);
        }
        if (dia != hoy)
            continue;
        ++ventasHoy;
        ingresosHoy += total;
        // Net of the sale's returns, "Crédito" included: the rows add up to the income.
        const QString idVenta = deStd(venta.value("id_venta", std::string()));
        for (const auto &[metodo, monto] :
             ingresosPorMetodo(venta, reembolsosDeVenta(ctx, idVenta))) {
            if (!porMetodo.contains(metodo))
                ordenMetodos.append(metodo);
            Acumulado &m = porMetodo[metodo];
            ++m.cantidad;
            m.monto += monto;
        }
    }

    Json desglose = Json::array();
    for (const QString &metodo : ordenMetodos)
        desglose.push_back(Json{{"metodo_pago", aStd(metodo)},
                                {"monto", centavos(porMetodo[metodo].monto)},
                                {"cantidad", porMetodo[metodo].cantidad}});
    QList<QPair<QString, Acumulado>> productos;
    for (auto it = porProducto.cbegin(); it != porProducto.cend(); ++it)
        productos.append({it.key(), *it});
    std::stable_sort(productos.begin(), productos.end(), [](const auto &a, const auto &b) {
        return a.second.cantidad > b.second.cantidad;
    });
    Json top = Json::array();
    for (const auto &[nombre, acumulado] :
         productos.first(std::min<qsizetype>(topProductos, productos.size())))
        top.push_back(Json{{"nombre_producto", aStd(nombre)},
                           {"cantidad_vendida", acumulado.cantidad},
                           {"ingresos", centavos(acumulado.monto)}});
    return Respuesta::json(
        Json{{"ventas_hoy", ventasHoy},
             {"ingresos_hoy", centavos(ingresosHoy)},
             {"utilidad_hoy", centavos(utilidadHoy)},
             {"lineas_sin_costo_hoy", lineasSinCosto},
             {"variacion_ingresos_pct",
              ingresosAyer > 0 ? Json(centavos((ingresosHoy - ingresosAyer) * 100.0 / ingresosAyer))
                               : Json()},
             {"desglose_metodo_pago_hoy", desglose},
             {"top_productos_semana", top}});
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/reportes/dashboard/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      return dashboard(ctx, usuario.idEmpresa);
                  });
}

const AltaModulo alta{ModuloDemo{"reportes", 50, crearTablas, sembrar, registrar}};

} // namespace rutas_reportes

} // namespace tvx::demo
