// What the deliveries page tests share: deliveries as the server sends them and the page shown
// against the fake server with its first load done.
#pragma once

#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "pages/entregas/entregas_page.h"
#include "pages/entregas/tablero_entregas.h"

#include <QLabel>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace tvx::test {

inline Json entregaJson(const std::string &id, const char *estado)
{
    return Json{{"id_entrega", id},
                {"id_venta", "V-" + id},
                {"folio", "F-" + id},
                {"estado", estado},
                {"nombre_cliente", "Taller Ruiz"},
                {"total_venta", 350.5},
                {"fecha_asignacion", "2024-05-01T16:30:00Z"}};
}

inline Json repartidoresJson()
{
    return Json::array({Json{{"id_usuario", "U5"}, {"nombre", "Ana"}, {"es_repartidor", false},
                             {"entregas_activas", 0}},
                        Json{{"id_usuario", "U7"}, {"nombre", "Luis"}, {"es_repartidor", true},
                             {"entregas_activas", 2}}});
}

inline Json resumenJson(int porSurtir = 3)
{
    return Json{{"por_surtir", porSurtir}, {"en_camino", 1}, {"entregadas_hoy", 4}};
}

struct PaginaEntregas
{
    // Scripts the four reads; `abrir` then shows the page.
    explicit PaginaEntregas(const Json &entregas = Json::array(), const Json &cobros = Json::array())
    {
        guion(entregas, cobros);
    }
    ~PaginaEntregas() { pagina.reset(); }

    void guion(const Json &entregas, const Json &cobros = Json::array(),
               std::chrono::milliseconds demora = {})
    {
        e.servidor.responder("GET", "/entregas/12", Respuesta::json(entregas).conDemora(demora));
        e.servidor.responder("GET", "/entregas/repartidores/12",
                             Respuesta::json(repartidoresJson()).conDemora(demora));
        e.servidor.responder("GET", "/entregas/resumen/12",
                             Respuesta::json(resumenJson()).conDemora(demora));
        e.servidor.responder("GET", "/entregas/12/cobros-pendientes",
                             Respuesta::json(cobros).conDemora(demora));
    }

    void abrir(int ancho = 1280, bool esperarCarga = true)
    {
        pagina = std::make_unique<EntregasPage>(QStringLiteral("12"));
        // Taken as each last read's answer leaves, before the page can see it.
        QObject::connect(&e.servidor, &ServidorFalso::respuestaEnviada, pagina.get(),
                         [this](const QByteArray &, const QString &ruta) {
                             if (ruta != QStringLiteral("/entregas/12/cobros-pendientes"))
                                 return;
                             QList<QPointer<QWidget>> piezas;
                             if (TableroEntregas *tablero = pagina->tablero())
                                 for (QScrollArea *zona : tablero->findChildren<QScrollArea *>())
                                     piezas.append(zona);
                             _alResponder.append(
                                 {e.servidor.respondidas(ruta, "GET"), std::move(piezas)});
                         });
        pagina->resize(ancho, 800);
        pagina->show();
        QVERIFY(QTest::qWaitForWindowExposed(pagina.get()));
        if (esperarCarga)
            QVERIFY(QTest::qWaitFor([this] { return !pagina->cargando(); }, 20000));
    }

    int lecturas() const { return e.servidor.cuenta("/entregas/12", "GET"); }
    // The reads of the pending collections: the last of a reload's four.
    int ultimasLecturas() const { return e.servidor.cuenta("/entregas/12/cobros-pendientes", "GET"); }
    // Until a reload started after `antes` reads has stored its answers. The board's quiet
    // reload has no signal of its own, but storing rebuilds the board: the pieces on screen when
    // the reload's last answer left are gone once the page has taken it in.
    bool esperarRecarga(int antes) const
    {
        return QTest::qWaitFor(
            [&] {
                for (qsizetype i = _alResponder.size() - 1; i >= 0; --i) {
                    if (_alResponder[i].first != antes + 1)
                        continue;
                    const auto &piezas = _alResponder[i].second;
                    return std::none_of(piezas.begin(), piezas.end(),
                                        [](const QPointer<QWidget> &w) { return !w.isNull(); });
                }
                return false;
            },
            10000);
    }

    // The board showing the last list loaded, without the widgets it has let go.
    void tableroAlDia() const
    {
        pagina->tablero();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<TarjetaEntrega *> tarjetas() const
    {
        tableroAlDia();
        return pagina->findChildren<TarjetaEntrega *>();
    }

    TarjetaEntrega *tarjeta(const QString &id) const
    {
        for (TarjetaEntrega *t : tarjetas())
            if (t->entrega().idEntrega == id)
                return t;
        return nullptr;
    }

    QStringList textos(const QString &nombre) const
    {
        tableroAlDia();
        QStringList lista;
        for (QLabel *l : pagina->findChildren<QLabel *>(nombre))
            lista.append(l->text());
        return lista;
    }

    template <class D> D *dialogo() const { return esperarDialogo<D>(pagina.get()); }

    QString textoBarra() const
    {
        BarraMensaje *barra = barraActual(pagina.get());
        return barra ? barra->texto() : QString();
    }

    EntornoPagina e;
    std::unique_ptr<EntregasPage> pagina;

private:
    // Per answer to the last read: its number, and the board's pieces when it left.
    QList<QPair<int, QList<QPointer<QWidget>>>> _alResponder;
};

} // namespace tvx::test
