// What the warranties page tests share: claims as the server sends them, the five first-load
// answers and the page shown on its claims tab against the fake server.
#pragma once

#include "catalogo_prueba.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/pestanas_frescas.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "pages/garantias/garantias_page.h"
#include "pages/garantias/lista_rma_view.h"
#include "pages/garantias/nuevo_rma_view.h"
#include "pages/garantias/rma_tab.h"
#include "pages/garantias/tarjeta_rma.h"

#include <QtTest>

#include <memory>

namespace tvx::test {

// `id` feeds both the claim id and its folio: "R1" gives folio "RMA-R1". Customer C1 is also in
// the customer list that guionCarga() scripts.
inline Json rmaJson(const QString &id, const char *estado = "recibido")
{
    return Json{{"id_rma", aStd(id)},
                {"folio", aStd(QStringLiteral("RMA-") + id)},
                {"id_cliente", "C1"},
                {"nombre_cliente", "Taller Ruiz"},
                {"id_producto", "P1"},
                {"nombre_producto", "Alternador 12V"},
                {"cantidad", 1},
                {"motivo", "No carga"},
                {"estado", estado},
                {"fecha_recepcion", "2024-05-01T16:30:00Z"}};
}

// Claims are numbered from R1 to Rn and share the default state "recibido"; n = 0 gives an empty
// array.
inline Json rmasJson(int n)
{
    Json lista = Json::array();
    for (int i = 1; i <= n; ++i)
        lista.push_back(rmaJson(QStringLiteral("R%1").arg(i)));
    return lista;
}

inline Json resumenGarantiasJson()
{
    // "esperando_proveedor" comes as text among numbers, so the reader of this summary has to
    // accept both forms.
    return Json{{"total_abiertas", 7},
                {"en_revision", 2},
                {"esperando_proveedor", "3"},
                {"resueltas_mes", 4},
                {"reembolsado_mes", 1234.5}};
}

// Ten products that all match "filtro", then a spark plug, a bar code and an OEM number.
inline Json productosGarantia()
{
    // Thirteen products in all: F1 to F10, then B1, C1 and O1. Each of the last three can be found
    // by something different: an accented name, a bar code or an OEM number.
    Json lista = Json::array();
    for (int i = 1; i <= 10; ++i)
        lista.push_back(productoJson({.id = QStringLiteral("F%1").arg(i), .nombre = QStringLiteral("Filtro %1").arg(i),
                                      .marca = QStringLiteral("Marca %1").arg(i)}));
    lista.push_back(productoJson({.id = QStringLiteral("B1"), .nombre = QStringLiteral("Bujía iridio")}));
    lista.push_back(
        productoJson({.id = QStringLiteral("C1"), .nombre = QStringLiteral("Balata"), .codigoBarras = QStringLiteral("7501234")}));
    Json oem = productoJson({.id = QStringLiteral("O1"), .nombre = QStringLiteral("Bomba de agua")});
    // The OEM number is added to the finished object, after productoJson() has built the rest.
    oem["numero_parte_oem"] = "OEM-9988";
    lista.push_back(oem);
    return lista;
}

// Building it shows the page at once, but the claims tab still has to be opened with abrirRma()
// before misRma() or the cards are used.
struct PaginaGarantias
{
    // The routes in guionCarga() and the page's constructor spell out "E1" themselves, so changing
    // this constant alone does not move them to another company.
    static constexpr const char *kEmpresa = "E1";

    // Scripts the five first-load answers; `rmas` is the claims list.
    explicit PaginaGarantias(const Json &rmas = rmasJson(3),
                             const Json &resumen = resumenGarantiasJson())
    {
        // Runs before the page is built, so the first requests already find their answers.
        guionCarga(rmas, resumen);
        pagina = std::make_unique<GarantiasPage>(QStringLiteral("E1"), QStringLiteral("Refacciones Centro"));
        pagina->resize(1000, 900);
        pagina->show();
        (void)QTest::qWaitForWindowExposed(pagina.get());
    }
    // Destroys the page while `e` and its fake server are still there.
    ~PaginaGarantias() { pagina.reset(); }

    // Can be called again after construction to change what a later reload receives; it replaces
    // the five answers together, so the lists that do not change are scripted again as well.
    void guionCarga(const Json &rmas, const Json &resumen)
    {
        e.servidor.responder("GET", "/clientes/E1",
                             Respuesta::json(Json::array({clienteJson(QStringLiteral("C1"), QStringLiteral("Taller Ruiz")),
                                                          clienteJson(QStringLiteral("C2"), QStringLiteral("Flotilla Sur"))})));
        e.servidor.responder("GET", "/productos/E1", Respuesta::json(productosGarantia()));
        e.servidor.responder("GET", "/proveedores/E1",
                             Respuesta::json(Json::array({proveedorJson(QStringLiteral("PV1"), QStringLiteral("Autopartes Norte"))})));
        e.servidor.responder("GET", "/rma/E1", Respuesta::json(rmas));
        e.servidor.responder("GET", "/rma/resumen/E1", Respuesta::json(resumen));
    }

    // Shows "RMA / Garantías" and waits for its first load.
    bool abrirRma()
    {
        pagina->pestanas()->mostrarPestana(GarantiasPage::indiceRma);
        // The null check comes first because the lambda dereferences tab() on every poll. The
        // result is false when the tab was not created or is still loading after 20 seconds, so
        // callers should verify it.
        return tab() && QTest::qWaitFor([this] { return !tab()->cargando(); }, 20000);
    }
    RmaTab *tab() const { return pagina->rma(); }

    ListaRmaView *misRma()
    {
        // Index 1 is the claims list; showing it comes first because lista() may be null until
        // then, a case tarjeta() checks for. tab() itself is not checked here, so abrirRma() has
        // to come before.
        tab()->subPestanas()->mostrarPestana(1);
        return tab()->lista();
    }
    NuevoRmaView *formulario() const { return tab() ? tab()->formulario() : nullptr; }

    // Looks the card up by claim id on every call. Fetch it again after a reload instead of
    // keeping the pointer, since the list may have replaced its cards.
    TarjetaRma *tarjeta(const QString &idRma) const
    {
        // Null means either that the list is not there yet or, from the end of the loop, that no
        // card has this id.
        if (!tab() || !tab()->lista())
            return nullptr;
        for (TarjetaRma *t : tab()->lista()->tarjetas())
            if (t->rma().idRma == idRma)
                return t;
        return nullptr;
    }

    // Searches under the page for a dialog of type D, which the caller names:
    // dialogo<SomeDialog>().
    template <class D> D *dialogo() const { return esperarDialogo<D>(pagina.get()); }

    QString textoBarra() const
    {
        // Before the claims tab exists there is nowhere to look for a bar, so the text is empty,
        // just as when no message is shown.
        BarraMensaje *barra = tab() ? barraActual(tab()) : nullptr;
        return barra ? barra->texto() : QString();
    }
    QColor colorBarra() const
    {
        BarraMensaje *barra = tab() ? barraActual(tab()) : nullptr;
        return barra ? barra->fondo() : QColor();
    }

    // Member order matters: the environment must be built before the page and outlive it.
    EntornoPagina e;
    std::unique_ptr<GarantiasPage> pagina;
};

} // namespace tvx::test
