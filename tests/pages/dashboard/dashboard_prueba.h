// What the dashboard tests share: the company's lists and extras as the server sends them, and
// the page built against the fake server.
#pragma once

#include "catalogo_prueba.h"
#include "core/models/dashboard_resumen.h"
#include "core/models/resultado_alertas.h"
#include "core/navigation/seccion.h"
#include "entorno_pagina.h"
#include "pages/dashboard/cifras_dashboard.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/dashboard/piezas_dashboard.h"

#include <QLabel>
#include <QtTest>

#include <chrono>
#include <memory>

namespace tvx::test {

inline Json usuarioDashboardJson(const QString &id, const QString &nombre)
{
    return Json{{"id_usuario", id.toStdString()}, {"nombre", nombre.toStdString()},
                {"email", QString(id.toLower() + QStringLiteral("@sol.mx")).toStdString()},
                {"rol", "cajero"},          {"activo", true},
                {"tiene_password", true},   {"tiene_pin", false},
                {"correo_provisional", false}};
}

// Products named "P1".."Pn" with the given stocks, each at $10.
inline Json productosConStock(const QList<qint64> &stocks)
{
    Json lista = Json::array();
    int i = 0;
    for (const qint64 stock : stocks) {
        ++i;
        lista.push_back(productoJson({QStringLiteral("id%1").arg(i), QStringLiteral("P%1").arg(i),
                                      {}, {}, 10, stock}));
    }
    return lista;
}

inline Json resumenAlertasJson(qint64 total, qint64 sinStock, qint64 critico, qint64 bajo)
{
    return Json{{"resumen",
                 {{"total_alertas", total},
                  {"sin_stock", sinStock},
                  {"critico", critico},
                  {"bajo", bajo},
                  {"valor_faltante", 0}}},
                {"alertas", Json::array()}};
}

inline Json resumenHoyJson()
{
    return Json{{"ventas_hoy", 1234},
                {"ingresos_hoy", 15230.5},
                {"utilidad_hoy", 4210.25},
                {"lineas_sin_costo_hoy", 0},
                {"variacion_ingresos_pct", 8.4},
                {"desglose_metodo_pago_hoy",
                 Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 9000.5}, {"cantidad", 20}},
                              Json{{"metodo_pago", "tarjeta"}, {"monto", 6230}, {"cantidad", 9}}})},
                {"top_productos_semana",
                 Json::array({Json{{"nombre_producto", "Balata delantera"},
                                   {"cantidad_vendida", 42},
                                   {"ingresos", 2000}}})}};
}

inline Json onboardingJson(bool productos, bool ventas)
{
    return Json{{"tiene_productos", productos}, {"tiene_clientes", false},
                {"tiene_ventas", ventas},       {"tiene_equipo", false},
                {"tiene_datos_fiscales", false}};
}

// A company with everything: stocks 10, 6, 5, 0 and -3, two customers, one supplier, two users,
// today's summary, four stock alerts and the first steps half done.
inline void responderEmpresa(ServidorFalso &s)
{
    s.responder("GET", "/productos/E1", Respuesta::json(productosConStock({10, 6, 5, 0, -3})));
    s.responder("GET", "/clientes/E1",
                Respuesta::json(Json::array({clienteJson(QStringLiteral("C1"), QStringLiteral("Ana")),
                                             clienteJson(QStringLiteral("C2"), QStringLiteral("Beto"))})));
    s.responder("GET", "/proveedores/E1", Respuesta::json(proveedoresTienda()));
    s.responder("GET", "/usuarios/E1",
                Respuesta::json(Json::array({usuarioDashboardJson(QStringLiteral("U1"), QStringLiteral("Dora")),
                                             usuarioDashboardJson(QStringLiteral("U2"), QStringLiteral("Ana"))})));
    s.responder("GET", "/reportes/dashboard/E1", Respuesta::json(resumenHoyJson()));
    s.responder("GET", "/inventario/E1/alertas-stock", Respuesta::json(resumenAlertasJson(4, 0, 1, 3)));
    s.responder("GET", "/onboarding/estado", Respuesta::json(onboardingJson(true, false)));
}

// The page of company E1 with the navigate and sign-out calls it made.
struct PaginaDashboard
{
    explicit PaginaDashboard(bool emparejado = false)
    {
        pagina = std::make_unique<DashboardPage>(
            QStringLiteral("E1"), QStringLiteral("Refacciones Sol"),
            [this](Seccion seccion) { secciones << int(seccion); }, [this] { ++salidas; },
            emparejado);
    }
    ~PaginaDashboard() { pagina.reset(); }

    bool abrir(QSize tamano = QSize(1280, 900))
    {
        pagina->resize(tamano);
        pagina->show();
        return esperar();
    }
    bool recargar()
    {
        pagina->recargar();
        return esperar();
    }
    // Until the newest load has ended and its cards are on screen.
    bool esperar()
    {
        const bool termino = EntornoPagina::esperarCarga(*pagina);
        asentar();
        return termino;
    }
    // The cards of the last rebuild shown and laid out, those before it gone.
    static void asentar()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The one on screen: rebuilt cards linger hidden until deleted.
    template <typename T = QWidget> T *pieza(const QString &nombre) const
    {
        asentar();
        for (T *w : pagina->findChildren<T *>(nombre))
            if (w->isVisibleTo(pagina.get()))
                return w;
        return nullptr;
    }
    // The value shown by the metric card of that title; empty when there is none.
    QString metrica(const QString &titulo) const
    {
        asentar();
        for (MetricCard *m : pagina->findChildren<MetricCard *>())
            if (m->isVisibleTo(pagina.get()) && m->titulo() == titulo)
                return m->valor();
        return {};
    }
    QStringList textos(const QString &nombre) const
    {
        asentar();
        QStringList lista;
        for (QLabel *l : pagina->findChildren<QLabel *>(nombre))
            if (l->isVisibleTo(pagina.get()))
                lista << l->text();
        return lista;
    }

    EntornoPagina e;
    std::unique_ptr<DashboardPage> pagina;
    QList<int> secciones;
    int salidas = 0;
};

} // namespace tvx::test
