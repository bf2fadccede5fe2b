// The reports page: the cash cut of a day, the profit and best sellers over a range, and the
// offline sales that sold more than the stock held. Read from the recorded sales, in the
// company's time zone.
#include "contexto_demo.h"

#include <QDateTime>
#include <QMap>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace {

void crearTablas(ContextoDemo &) {}
void sembrar(ContextoDemo &, const OpcionesSiembra &) {}

double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

QTimeZone zonaDe(ContextoDemo &ctx, const QString &idEmpresa)
{
    QSqlQuery q = ctx.sql(u"SELECT zona_horaria FROM empresas WHERE id_empresa = ?"_s, {idEmpresa});
    QTimeZone tz = q.next() ? QTimeZone(q.value(0).toString().toUtf8()) : QTimeZone();
    return tz.isValid() ? tz : QTimeZone::utc();
}

QDate fechaParametro(const Solicitud &s, const QString &nombre)
{
    const QDate d = QDate::fromString(
        QUrlQuery(QString::fromUtf8(s.consultaCruda)).queryItemValue(nombre), Qt::ISODate);
    if (!d.isValid())
        throw ErrorDemo(422, u"Fecha inválida: "_s + nombre);
    return d;
}

// The completed sales whose local day falls in [desde, hasta], oldest first.
QList<Json> ventasEntre(ContextoDemo &ctx, const QString &idEmpresa, const QTimeZone &tz,
                        QDate desde, QDate hasta)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? AND estado = "
                          "'completada' AND fecha >= ? AND fecha < ? ORDER BY fecha"_s,
                          {idEmpresa, QDateTime(desde, QTime(0, 0), tz).toUTC().toString(Qt::ISODate),
                           QDateTime(hasta.addDays(1), QTime(0, 0), tz).toUTC().toString(Qt::ISODate)});
    QList<Json> ventas;
    while (q.next())
        ventas.append(parsearJson(q.value(0).toString().toUtf8()));
    return ventas;
}

Respuesta corteCaja(ContextoDemo &ctx, const QString &idEmpresa, QDate dia)
{
    const QList<Json> ventas = ventasEntre(ctx, idEmpresa, zonaDe(ctx, idEmpresa), dia, dia);
    double ingresos = 0, efectivo = 0;
    QList<QString> orden;
    QMap<QString, std::pair<double, qint64>> porMetodo;
    Json lista = Json::array();
    for (const Json &v : ventas) {
        ingresos += v.value("total", 0.0);
        Json metodos = Json::array();
        for (const Json &pago : v.value("pagos", Json::array())) {
            const QString metodo = deStd(pago.value("metodo_pago", std::string()));
            const double monto = pago.value("monto", 0.0);
            if (!porMetodo.contains(metodo))
                orden.append(metodo);
            porMetodo[metodo].first += monto;
            ++porMetodo[metodo].second;
            if (metodo == u"efectivo"_s)
                efectivo += monto;
            metodos.push_back(aStd(metodo));
        }
        // The change handed back leaves the drawer too.
        if (std::find(metodos.begin(), metodos.end(), Json("efectivo")) != metodos.end())
            efectivo -= v.value("cambio_total", 0.0);
        Json productos = Json::array();
        for (const Json &linea : v.value("detalles", Json::array()))
            productos.push_back(Json{{"nombre_producto", linea.value("nombre_producto", std::string())},
                                     {"cantidad", linea.value("cantidad", 0.0)}});
        lista.push_back(Json{{"id_venta", v.value("id_venta", std::string())},
                             {"folio_display", v.value("folio_display", std::string())},
                             {"hora", v.value("fecha_venta", std::string())},
                             {"nombre_cliente", v.value("nombre_cliente", Json())},
                             {"nombre_usuario", v.value("nombre_usuario", std::string())},
                             {"total", v.value("total", 0.0)},
                             {"estado", "completada"},
                             {"metodos_pago", metodos},
                             {"productos", productos}});
    }
    Json desglose = Json::array();
    for (const QString &m : orden)
        desglose.push_back(Json{{"metodo_pago", aStd(m)},
                                {"monto", centavos(porMetodo[m].first)},
                                {"cantidad", porMetodo[m].second}});
    return Respuesta::json(Json{{"fecha", aStd(dia.toString(Qt::ISODate))},
                                {"ventas_count", ventas.size()},
                                {"ingresos_total", centavos(ingresos)},
                                {"efectivo_esperado", centavos(efectivo)},
                                {"desglose_metodo_pago", desglose},
                                {"ventas", lista}});
}

Respuesta utilidad(ContextoDemo &ctx, const QString &idEmpresa, QDate desde, QDate hasta)
{
    const QTimeZone tz = zonaDe(ctx, idEmpresa);
    struct Dia
    {
        double ingresos = 0, utilidad = 0;
        qint64 ventas = 0;
    };
    QMap<QDate, Dia> dias;
    for (QDate d = desde; d <= hasta && dias.size() < 400; d = d.addDays(1))
        dias.insert(d, Dia{});
    double ingresos = 0, costo = 0;
    qint64 sinCosto = 0, cuenta = 0;
    for (const Json &v : ventasEntre(ctx, idEmpresa, tz, desde, hasta)) {
        const QDate dia = QDateTime::fromString(deStd(v.value("fecha_venta", std::string())),
                                                Qt::ISODate)
                              .toTimeZone(tz)
                              .date();
        Dia &d = dias[dia];
        const double total = v.value("total", 0.0);
        d.ingresos += total;
        ++d.ventas;
        ingresos += total;
        ++cuenta;
        for (const Json &linea : v.value("detalles", Json::array())) {
            const Json c = linea.value("costo_unitario", Json());
            if (!c.is_number() || c.get<double>() <= 0) {
                ++sinCosto;
                continue;
            }
            const double cantidad = linea.value("cantidad", 0.0);
            costo += c.get<double>() * cantidad;
            d.utilidad += (linea.value("precio_unitario", 0.0) - c.get<double>()) * cantidad;
        }
    }
    Json desglose = Json::array();
    double utilidadTotal = 0;
    for (auto it = dias.cbegin(); it != dias.cend(); ++it) {
        utilidadTotal += it->utilidad;
        desglose.push_back(Json{{"fecha", aStd(it.key().toString(Qt::ISODate))},
                                {"ingresos", centavos(it->ingresos)},
                                {"utilidad", centavos(it->utilidad)},
                                {"ventas_count", it->ventas}});
    }
    return Respuesta::json(
        Json{{"fecha_inicio", aStd(desde.toString(Qt::ISODate))},
             {"fecha_fin", aStd(hasta.toString(Qt::ISODate))},
             {"ingresos_totales", centavos(ingresos)},
             {"costo_total", centavos(costo)},
             {"utilidad_bruta", centavos(utilidadTotal)},
             {"margen_pct", ingresos > 0 ? Json(centavos(utilidadTotal * 100.0 / ingresos)) : Json()},
             {"ventas_count", cuenta},
             {"lineas_sin_costo", sinCosto},
             {"desglose_diario", desglose}});
}

Respuesta productosTop(ContextoDemo &ctx, const QString &idEmpresa, QDate desde, QDate hasta,
                       int limite)
{
    QMap<QString, std::pair<double, double>> porProducto;
    for (const Json &v : ventasEntre(ctx, idEmpresa, zonaDe(ctx, idEmpresa), desde, hasta))
        for (const Json &linea : v.value("detalles", Json::array())) {
            auto &p = porProducto[deStd(linea.value("nombre_producto", std::string()))];
            p.first += linea.value("cantidad", 0.0);
            p.second += linea.value("subtotal", 0.0);
        }
    QList<std::pair<QString, std::pair<double, double>>> lista;
    for (auto it = porProducto.cbegin(); it != porProducto.cend(); ++it)
        lista.append({it.key(), *it});
    std::stable_sort(lista.begin(), lista.end(),
                     [](const auto &a, const auto &b) { return a.second.first > b.second.first; });
    Json top = Json::array();
    for (const auto &[nombre, p] : lista.first(std::min<qsizetype>(limite, lista.size())))
        top.push_back(Json{{"nombre_producto", aStd(nombre)},
                           {"cantidad_vendida", qint64(std::llround(p.first))},
                           {"ingresos", centavos(p.second)}});
    return Respuesta::json(top);
}

// Sales that came from the offline queue and left one of their products below zero.
Respuesta ventasPorRevisar(ContextoDemo &ctx, const QString &idEmpresa)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? AND estado = "
                          "'completada' AND id_venta_local IS NOT NULL ORDER BY fecha DESC"_s,
                          {idEmpresa});
    Json lista = Json::array();
    while (q.next()) {
        const Json v = parsearJson(q.value(0).toString().toUtf8());
        bool faltante = false;
        for (const Json &linea : v.value("detalles", Json::array())) {
            QSqlQuery s = ctx.sql(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s,
                                  {deStd(linea.value("id_producto", std::string()))});
            faltante = faltante || (s.next() && s.value(0).toLongLong() < 0);
        }
        if (faltante)
            lista.push_back(Json{{"id_venta", v.value("id_venta", std::string())},
                                 {"folio_display", v.value("folio_display", std::string())},
                                 {"fecha_venta", v.value("fecha_venta", std::string())},
                                 {"nombre_cliente", v.value("nombre_cliente", Json())},
                                 {"nombre_usuario", v.value("nombre_usuario", std::string())},
                                 {"total", v.value("total", 0.0)}});
    }
    return Respuesta::json(lista);
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/reportes/corte-caja/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      return corteCaja(ctx, usuario.idEmpresa, fechaParametro(s, u"fecha"_s));
                  });
    ctx.protegida("GET", Ruta::regex(u"^/reportes/utilidad/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      return utilidad(ctx, usuario.idEmpresa, fechaParametro(s, u"fecha_inicio"_s),
                                      fechaParametro(s, u"fecha_fin"_s));
                  });
    ctx.protegida("GET", Ruta::regex(u"^/reportes/productos-top/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      const int limite = std::clamp(
                          QUrlQuery(QString::fromUtf8(s.consultaCruda)).queryItemValue(u"limit"_s).toInt(),
                          1, 100);
                      return productosTop(ctx, usuario.idEmpresa,
                                          fechaParametro(s, u"fecha_inicio"_s),
                                          fechaParametro(s, u"fecha_fin"_s), limite);
                  });
    ctx.protegida("GET", Ruta::regex(u"^/reportes/ventas-por-revisar/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      return ventasPorRevisar(ctx, usuario.idEmpresa);
                  });
}

const AltaModulo alta{ModuloDemo{"reportes_pagina", 52, crearTablas, sembrar, registrar}};

} // namespace

} // namespace tvx::demo
