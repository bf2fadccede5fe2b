// The receivables and payables pages against the fake server: the accounts with one card open,
// the summary, the payment and new-account dialogs and the red band over loaded data.
#include "registro_render.h"

#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "entorno_pruebas.h"
#include "formularios_prueba.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_cuentas {

using tvx::render::esperarHasta;
using tvx::render::servidorEn;

namespace {


Json usuarios()
{
    return parsearJson(R"([{"id_usuario": "u1", "nombre": "Laura Méndez"}])");
}

// In each account paid plus balance gives the original amount: for a1 the payments 1000 + 500 make
// 1500, and 4850 - 1500 = 3350. Keep this when editing, along with the summary in cxc(). The four
// states each appear once, and a4 has a client id that clientes() does not list, so one account
// has no name to show.
Json cuentasCxC()
{
    return parsearJson(R"([
        {"id_cuenta": "a1", "id_empresa": "12", "id_cliente": "c1",
         "concepto": "Venta a crédito V-1042: balatas y discos", "monto_original": 4850,
         "monto_pagado": 1500, "saldo": 3350, "estado": "parcial",
         "fecha_emision": "2026-11-20T17:00:00Z", "fecha_vencimiento": "2026-12-20T17:00:00Z",
         "pagos": [{"id_pago_cxc": "p1", "id_cuenta": "a1", "monto": 1000,
                    "metodo_pago": "transferencia", "fecha_pago": "2026-11-28T16:30:00Z"},
                   {"id_pago_cxc": "p2", "id_cuenta": "a1", "monto": 500,
                    "metodo_pago": "efectivo", "fecha_pago": "2026-12-05T19:10:00Z"}]},
        {"id_cuenta": "a2", "id_empresa": "12", "id_cliente": "c2",
         "concepto": "Flotilla: afinación de 4 unidades", "monto_original": 12600,
         "monto_pagado": 0, "saldo": 12600, "estado": "vencida",
         "fecha_vencimiento": "2026-11-30T17:00:00Z"},
        {"id_cuenta": "a3", "id_empresa": "12", "id_cliente": "c3",
         "concepto": "Saldo inicial", "monto_original": 2300, "monto_pagado": 0,
         "saldo": 2300, "estado": "pendiente", "fecha_vencimiento": "2027-01-14T17:00:00Z"},
        {"id_cuenta": "a4", "id_empresa": "12", "id_cliente": "0f9e8d7c-6b5a",
         "concepto": "Acumuladores", "monto_original": 3100, "monto_pagado": 3100,
         "saldo": 0, "estado": "pagada", "fecha_vencimiento": "2026-11-10T17:00:00Z"}])");
}

// Holds c1 to c3 only. Adding the client of a4 would remove the one case of an account whose
// client cannot be found.
Json clientes()
{
    return parsearJson(R"([{"id_cliente": "c1", "nombre": "Taller Mecánico Hermanos López"},
                           {"id_cliente": "c2", "nombre": "Transportes del Valle"},
                           {"id_cliente": "c3", "nombre": "María Fernández"}])");
}

// For b1, 18450.5 - 8000 leaves 10450.5, and its single payment is the whole 8000. It is also the
// only one tied to a purchase; b2 has neither id_compra nor a list of payments, so it covers the
// absent fields.
Json cuentasCxP()
{
    return parsearJson(R"([
        {"id_cuenta_pagar": "b1", "id_empresa": "12", "id_proveedor": "pr1",
         "id_compra": "1a2b3c4d-5e6f-7081", "concepto": "Compra a crédito C-311",
         "monto_original": 18450.5, "monto_pagado": 8000, "saldo": 10450.5, "estado": "parcial",
         "fecha_vencimiento": "2026-12-28T17:00:00Z",
         "pagos": [{"id_pago_cxp": "q1", "id_cuenta_pagar": "b1", "monto": 8000,
                    "metodo_pago": "cheque", "fecha_pago": "2026-12-01T18:00:00Z"}]},
        {"id_cuenta_pagar": "b2", "id_empresa": "12", "id_proveedor": "pr2",
         "concepto": "Lubricantes, pedido de noviembre", "monto_original": 6200,
         "monto_pagado": 0, "saldo": 6200, "estado": "vencida",
         "fecha_vencimiento": "2026-12-01T17:00:00Z"}])");
}

Json proveedores()
{
    return parsearJson(R"([{"id_proveedor": "pr1", "nombre": "Frenos y Embragues del Bajío"},
                           {"id_proveedor": "pr2", "nombre": "Lubricantes La Presa"}])");
}

// Builds either page from its own data and routes; Pagina needs a constructor taking company and
// parent, plus ocupada(), tarjetas() and recargar(). The company id 12 is fixed here and in the
// user route, so the routes passed in must end in 12 as well.
template <class Pagina>
Pagina *mostrar(QWidget *ventana, const Json &cuentas, const Json &partes, const Json &resumen,
                const char *ruta, const char *rutaPartes, const char *rutaResumen,
                bool conFalla = false)
{
    // Set before the page exists, so that its dates are worked out in the same zone on any machine
    // and after any scene that changed it.
    establecerZonaHorariaActiva(kZonaPorDefecto);
    ServidorFalso *servidor = servidorEn(ventana);
    // All four routes are scripted before the page is built, because its first load would
    // otherwise find nothing to answer it.
    servidor->responder("GET", ruta, Respuesta::json(cuentas));
    servidor->responder("GET", rutaPartes, Respuesta::json(partes));
    servidor->responder("GET", "/usuarios/12", Respuesta::json(usuarios()));
    servidor->responder("GET", rutaResumen, Respuesta::json(resumen));
    ventana->resize(1280, 900);
    auto *pagina = new Pagina(u"12"_s, ventana);
    pagina->resize(ventana->size());
    pagina->show();
    // The cards are made from the answers, so they can be opened only once the page is no longer
    // busy.
    esperarHasta([pagina] { return !pagina->ocupada(); }, 8000);
    // constFirst() must not be called on an empty list, hence the check. The first card is opened
    // so that the picture includes its details.
    if (!pagina->tarjetas().isEmpty())
        pagina->tarjetas().constFirst()->establecerExpandida(true);
    // The failure comes only after a good load: the list route is switched to a 503 and the page
    // reloaded. Failing from the start would give an empty page, not an error over data that is
    // already there. The other three routes keep answering.
    if (conFalla) {
        servidor->responder("GET", ruta, Respuesta::error(503, u"Mantenimiento"_s));
        pagina->recargar();
        esperarHasta([pagina] { return !pagina->ocupada(); }, 8000);
        // The card is taken from the page again after the reload and opened once more, without
        // counting on the earlier one being kept or still open.
        if (!pagina->tarjetas().isEmpty())
            pagina->tarjetas().constFirst()->establecerExpandida(true);
    }
    return pagina;
}

CuentasPorCobrarPage *cxc(QWidget *ventana, bool conFalla = false)
{
    // The figures agree with cuentasCxC(): 3350 + 12600 + 2300 + 0 = 18250 owed over four
    // accounts, the paid one included in the count, with a2 as the overdue one. cobrado_mes stands
    // alone and is not the sum of the payments listed.
    const Json resumen = parsearJson(R"({"total_cuentas": 4, "cartera_total": 18250,
        "vencidas": 1, "por_vencer_7dias": 1, "cobrado_mes": 6500})");
    return mostrar<CuentasPorCobrarPage>(ventana, cuentasCxC(), clientes(), resumen, "/cxc/12",
                                         "/clientes/12", "/cxc/resumen/12", conFalla);
}

CuentasPorPagarPage *cxp(QWidget *ventana, bool conFalla = false)
{
    // Matches cuentasCxP(): 10450.5 + 6200 = 16650.5 owed, b2 is the overdue one and the 8000 paid
    // is the payment of b1.
    const Json resumen = parsearJson(R"({"total_cuentas": 2, "pasivo_total": 16650.5,
        "vencidas": 1, "por_vencer_7dias": 0, "pagado_mes": 8000})");
    return mostrar<CuentasPorPagarPage>(ventana, cuentasCxP(), proveedores(), resumen, "/cxp/12",
                                        "/proveedores/12", "/cxp/resumen/12", conFalla);
}

// Works for both pages through their common PaginaCuentas type. The button is searched for inside
// the first card, not the page, since other cards may have one of the same name. The page needs at
// least one card, which the data above gives it.
QDialog *pago(PaginaCuentas *pagina)
{
    pagina->tarjetas().constFirst()->findChild<QPushButton *>(u"botonPago"_s)->click();
    QDialog *d = nullptr;
    esperarHasta([&] { return (d = dialogoVisible(pagina)) != nullptr; }, 8000);
    // 1500 is below the balance of the first account of either list, 3350 for a1 and 10450.5 for
    // b1, so it is a partial payment in both. If no dialog appeared, the field is left alone and
    // null is returned.
    if (d)
        d->findChild<CampoTexto *>(u"monto"_s)->establecerTexto(u"1500"_s);
    return d;
}

// Uses the page's own button, so no card is involved. The dialog is returned with its fields as
// they open.
QDialog *nueva(PaginaCuentas *pagina)
{
    pagina->botonNuevaCuenta()->click();
    QDialog *d = nullptr;
    esperarHasta([&] { return (d = dialogoVisible(pagina)) != nullptr; }, 8000);
    return d;
}

} // namespace

TVX_RENDER(cxc_cuentas)
{
    return cxc(ventana);
}

TVX_RENDER(cxc_resumen)
{
    auto *pagina = cxc(ventana);
    // The tab is changed after cxc() has waited for the load, and nothing waits afterwards, so the
    // summary has to be among what that load brought.
    pagina->pestanas()->setCurrentIndex(1);
    return pagina;
}

TVX_RENDER(cxc_abono)
{
    // The argument is evaluated first, so the page is loaded and its first card open before pago()
    // presses anything.
    return pago(cxc(ventana));
}

TVX_RENDER(cxc_nueva)
{
    return nueva(cxc(ventana));
}

TVX_RENDER(cxc_error)
{
    // The flag makes mostrar() load twice, first with the accounts and then with the 503.
    return cxc(ventana, true);
}

TVX_RENDER(cxp_cuentas)
{
    return cxp(ventana);
}

TVX_RENDER(cxp_resumen)
{
    auto *pagina = cxp(ventana);
    // The summary sits at the same tab position on both pages, so the index here and in
    // cxc_resumen go together.
    pagina->pestanas()->setCurrentIndex(1);
    return pagina;
}

TVX_RENDER(cxp_pago)
{
    // Fills in the same 1500 as cxc_abono, here against the 10450.5 still owed on b1.
    return pago(cxp(ventana));
}

TVX_RENDER(cxp_nueva)
{
    return nueva(cxp(ventana));
}

TVX_RENDER(cxp_error)
{
    return cxp(ventana, true);
}

} // namespace render_cuentas
