// A purchase registered on "Nueva compra", for the tests that need its page.
#pragma once

#include "casos_reenvio.h"
#include "compras_page_prueba.h"
#include "compras_prueba.h"
#include "core/widgets/campo_dropdown.h"
#include "entorno_pagina.h"
#include "formularios_prueba.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/nueva_compra_tab.h"

#include <QLabel>

namespace tvx::test {

// Plays one purchase through the page's own form against a fake server, as a `Caso` the resend
// checks can drive. `abrir()` sets the server's answers, opens the page and fills the form; the
// other overrides then read that page, so they need `abrir()` first. `dialogo()` stays null, which
// sends `comprobarGuardada` down its form branch.
inline Json proveedoresCompras()
{
    return Json::array({Json{{"id_proveedor", "pr1"}, {"nombre", "Refacciones del Norte"}},
                        Json{{"id_proveedor", "pr2"}, {"nombre", "Autopartes Lerma"}}});
}

inline Json catalogoCaso()
{
    return Json::array({productoCompra(QStringLiteral("p1"), QStringLiteral("Balata"), 12, 10, 20),
                        productoCompra(QStringLiteral("p2"), QStringLiteral("Filtro"), 3, 8, 15)});
}

struct CasoCompra : Caso
{
    // Declared before the page so that it is destroyed after it: the server outlives its client.
    EntornoPagina e;
    std::unique_ptr<ComprasPage> pagina;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }

    static Json registrada()
    {
        Json compra =
            compraJson(QStringLiteral("c9"), QStringLiteral("recibida"),
                       Json::array({detalleCompraJson(QStringLiteral("x1"), QStringLiteral("p1"),
                                                      QStringLiteral("Balata"), 1, 10)}));
        // The same reference `abrir()` types into the form.
        compra["referencia"] = "FAC-77";
        compra["fecha_compra"] = hechoTrasElEnvio();
        return compra;
    }

    bool abrir() override
    {
        // Built once, so the list and the POST answer carry the same `fecha_compra`; a second call
        // could stamp a later one.
        const Json registrada = CasoCompra::registrada();
        e.servidor.responder("GET", "/productos/e1", Respuesta::json(catalogoCaso()));
        e.servidor.responder("GET", "/proveedores/e1", Respuesta::json(proveedoresCompras()));
        // Empty until the write is applied. `recarga` and `rechazo` are copied into these answers,
        // so set them before `abrir()`.
        e.servidor.responderCon("GET", "/compras/e1",
                                lectura(Json::array(), Json::array({registrada})));
        e.servidor.responderCon("POST", "/compras", escritura(Respuesta::json(registrada, 201)));
        pagina = std::make_unique<ComprasPage>(QStringLiteral("e1"));
        if (!abrirPagina(*pagina))
            return false;
        if (!tocarProducto(*pagina, QStringLiteral("p1")))
            return false;
        elegir(pagina->nueva()->proveedor(), 1); // "pr1"; the first entry is none
        teclear(pagina->nueva()->campoReferencia(), QStringLiteral("FAC-77"));
        return true;
    }
    QPushButton *boton() const override { return pagina->nueva()->botonRegistrar(); }
    GuardiaReenvio *guardia() const override { return pagina->guardiaCompra(); }
    int escrituras() const override { return servidor().cuenta("/compras", "POST"); }
    QString mensaje() const override
    {
        // `isHidden()` looks at the bar's own state, not at whether its parents are on screen.
        return !pagina->barraExito()->isHidden() ? pagina->barraExito()->text()
                                                 : pagina->barraError()->text();
    }
    // Judged by the product lines alone; supplier and reference are not looked at.
    bool formularioVacio() const override { return pagina->nueva()->lineas().isEmpty(); }
};

} // namespace tvx::test
