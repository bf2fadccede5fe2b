// A counter page on the page-test environment, with the counter's three lists scripted.
#pragma once

#include "catalogo_prueba.h"
#include "entorno_pagina.h"
#include "pages/ventas/ventas_page.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace tvx::test {

inline const QString kEmpresa = QStringLiteral("12");

class Mostrador : public EntornoPagina
{
public:
    // The page goes before the stores it reads.
    ~Mostrador() { pagina.reset(); }

    // The three lists answered by the server.
    void responderListas(const Json &productos, const Json &clientes = Json::array(),
                         const Json &niveles = Json::array())
    {
        servidor.responder("GET", "/productos/12", Respuesta::json(productos));
        servidor.responder("GET", "/clientes/12", Respuesta::json(clientes));
        servidor.responder("GET", "/niveles_precio/12", Respuesta::json(niveles));
    }

    // A new page, shown at the given size, once its loads have ended.
    VentasPage &abrir(int ancho = 1280, int alto = 900)
    {
        pagina = std::make_unique<VentasPage>(kEmpresa, QStringLiteral("Refaccionaria Prueba"));
        pagina->resize(ancho, alto);
        pagina->show();
        esperarCargas();
        return *pagina;
    }

    // The client retries a refused connection twice (0.5 s and 1.5 s): allow for it.
    bool esperarCargas()
    {
        return QTest::qWaitFor([this] { return pagina && !pagina->cargasEnCurso(); }, 20000);
    }

    // The page's own scroll area.
    QScrollArea *desplazable() const
    {
        return pagina->findChild<QScrollArea *>(QStringLiteral("desplazablePagina"));
    }

    // The person turns the mouse wheel over the page, up as far as it goes.
    void subirConLaRueda() const
    {
        QWidget *vista = desplazable()->viewport();
        const QPointF centro = vista->rect().center();
        QWheelEvent rueda(centro, vista->mapToGlobal(centro), QPoint(), QPoint(0, 120 * 40),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vista, &rueda);
    }

    std::unique_ptr<VentasPage> pagina;
};

} // namespace tvx::test
