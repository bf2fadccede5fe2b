/*
 * Builds the sales-side cases for a resend test: each case puts a page or dialog in front of a
 * fake server, fills in the form and reports what a test must compare. Control enters through
 * crearCasoVentas, which picks a case by name, and then through abrir(), which registers the
 * answers to reads and writes and brings the form to the point where its button can be pressed.
 * Cases with a dialog fill it in reabrir(), so the same form can be filled again later. The
 * accessors dereference the page and dialog made there, so they are valid only after abrir() has
 * returned true.
 */
#include "casos_reenvio.h"

#include "../pages/devoluciones/devoluciones_prueba.h"
#include "../pages/facturacion/facturacion_prueba.h"
#include "../pages/garantias/cascos_prueba.h"
#include "../pages/garantias/garantias_prueba.h"
#include "../pages/usuarios/usuarios_prueba.h"
#include "catalogo_prueba.h"
#include "compras_page_prueba.h"
#include "compras_prueba.h"
#include "core/network/api_service.h"
#include "core/utils/fechas.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/pestanas_frescas.h"
#include "cotizaciones_falsas.h"
#include "cuentas_prueba.h"
#include "dudas_de_sesion.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "importacion_prueba.h"
#include "inventario_prueba.h"
#include "lector_pantalla.h"
#include "pages/clientes/clientes_page.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/dialogo_nueva_orden.h"
#include "pages/compras/dialogo_recibir_orden.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/compras/ordenes_tab.h"
#include "pages/compras/tarjeta_producto_compra.h"
#include "pages/cotizaciones/cotizacion_card.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/dialogo_cobrar.h"
#include "pages/cotizaciones/dialogo_convertir.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"
#include "pages/devoluciones/dialogo_motivo.h"
#include "pages/dispositivos/dialogo_emparejar.h"
#include "pages/dispositivos/dispositivos_page.h"
#include "pages/entregas/entregas_page.h"
#include "pages/entregas/nueva_entrega_view.h"
#include "pages/garantias/dialogos_rma.h"
#include "pages/garantias/lista_rma_view.h"
#include "pages/garantias/rma_tab.h"
#include "pages/garantias/tarjeta_rma.h"
#include "pages/inventario/dialogo_ajuste_inventario.h"
#include "pages/inventario/inventario_page.h"
#include "pages/inventario/movimientos_tab.h"
#include "pages/productos/dialogo_editor_producto.h"
#include "pages/productos/productos_page.h"
#include "pages/proveedores/proveedores_page.h"
#include "pages/usuarios/dialogos_usuario.h"
#include "pages/usuarios/usuarios_page.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest>

#include <functional>
#include <memory>

namespace tvx::test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// ---- returns ----------------------------------------------------------------------------------

Json ventaConDevueltas(int devueltasD1, const char *estado = "completada")
{
    // A local value is edited, so one call's changes to the sale do not reach the next call.
    Json venta = ventaV1();
    venta["detalles"][0]["cantidad_devuelta"] = devueltasD1;
    venta["estado"] = estado;
    return venta;
}

// One case for two writes on the same sale: a POST of a partial return or, with `cancelar`, a PUT
// that cancels the sale. The flag selects the answers, the button, the dialog and the counted
// route, so it must be set before abrir() and stay unchanged.
struct CasoDevolucion : Caso
{
    // Owns the page and, through it, the fake server that servidor() hands out. It is null until
    // abrir().
    std::unique_ptr<PaginaDevoluciones> p;
    // Does not own the dialog: the pointer turns null by itself when the dialog is destroyed, and
    // reabrir() then fills it again.
    QPointer<DialogoMotivo> d;
    bool cancelar = false;

    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        p = std::make_unique<PaginaDevoluciones>();
        if (cancelar) {
            servidor().responderCon("GET", "/ventas/detalle/V1",
                                    lectura(ventaV1(), ventaConDevueltas(2, "cancelada")));
            servidor().responderCon("PUT", "/ventas/V1/cancelar",
                                    escritura(Respuesta::json(ventaV1())));
        } else {
            servidor().responderCon("GET", "/ventas/detalle/V1",
                                    lectura(ventaV1(), ventaConDevueltas(3)));
            servidor().responderCon("POST", "/devoluciones",
                                    escritura(Respuesta::json(devolucionJson(1), 201)));
        }
        // The sale is opened only after its answers are registered, so that the first load already
        // finds them.
        p->abrir(u"V1"_s);
        return reabrir();
    }
    bool reabrir() override
    {
        if (cancelar) {
            // click() does nothing on a disabled button, so the case waits for the page to enable
            // it and gives up if that does not happen in time.
            if (!QTest::qWaitFor([this] { return p->tab()->botonCancelarVenta()->isEnabled(); }))
                return false;
            p->tab()->botonCancelarVenta()->click();
            d = p->dialogo<DialogoCancelarVenta>();
        } else {
            // The chosen quantity can outlive the dialog. Stepping only from 0 keeps it at one
            // unit when the form is reopened; an unconditional step would ask for two the second
            // time.
            if (p->tab()->cantidadElegida(u"d1"_s) == 0)
                p->pasos(u"d1"_s, 1);
            if (!QTest::qWaitFor([this] { return p->tab()->botonDevolver()->isEnabled(); }))
                return false;
            p->tab()->botonDevolver()->click();
            d = p->dialogo<DialogoDevolucion>();
        }
        if (!d)
            return false;
        d->campoMotivo()->establecerTexto(u"Pieza equivocada"_s);
        return true;
    }
    QPushButton *boton() const override { return d->botonConfirmar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override
    {
        // Route and method must both switch with the mode, since the count covers just that pair.
        return servidor().cuenta(cancelar ? "/ventas/V1/cancelar" : "/devoluciones",
                                 cancelar ? "PUT" : "POST");
    }
    // The sale's lines as the tab shows them, and the units still chosen.
    QString figuras() const override
    {
        const auto &venta = p->tab()->ventaAbierta();
        return venta ? u"%1 devueltas, %2 elegidas"_s.arg(venta->detalles[0].cantidadDevuelta)
                           .arg(p->tab()->cantidadElegida(u"d1"_s))
                     : QString();
    }
    // Cancelling picks no units, so 0 chosen are expected. A return expects the one unit picked in
    // reabrir() to be still chosen after the reload.
    QString figurasRecargadas() const override
    {
        return cancelar ? u"2 devueltas, 0 elegidas"_s : u"2 devueltas, 1 elegidas"_s;
    }
};

// ---- receivables and payables -----------------------------------------------------------------

const RutasLedger kRutasCxC{"/cxc/e1",   "/clientes/e1", "/cxc/resumen/e1",
                            "id_cuenta", "id_cliente",   "id_pago_cxc"};
const RutasLedger kRutasCxP{"/cxp/e1",         "/proveedores/e1", "/cxp/resumen/e1",
                            "id_cuenta_pagar", "id_proveedor",    "id_pago_cxp"};

// The same two parties serve both ledgers; only the id's key differs, "id_cliente" for receivables
// and "id_proveedor" for payables.
Json partesLedger(const RutasLedger &r)
{
    return Json::array({Json{{r.claveParte, "c1"}, {"nombre", "Taller Ruiz"}},
                        Json{{r.claveParte, "c2"}, {"nombre", "Transportes del Bajío"}}});
}

// One body answers both ledgers, so it carries the receivable keys next to the payable ones. The
// total of 1000 matches the opening balance of account a1.
Json resumenLedger()
{
    return parsearJson(R"({"total_cuentas": 1, "cartera_total": 1000, "vencidas": 0,
                           "por_vencer_7dias": 0, "cobrado_mes": 0, "pasivo_total": 1000,
                           "pagado_mes": 0})");
}

// Covers four cases: a payment on an existing account or a new account, in receivables or
// payables. `Pagina` and the routes must belong to the same ledger, because the template does not
// check it.
template <class Pagina> struct CasoCuentas : Caso
{
    RutasLedger rutas;
    // Not copied, so the text must outlive the case; the string literals passed by crearCasoVentas
    // do.
    const char *ruta;
    // Derived from the write's route: "/cxc/a1/abonar" contains "/a1/" and gives false, a payment,
    // while "/cxc" gives true, a new account.
    bool nueva;
    EscenaCuentas<Pagina> s;
    QPointer<DialogoGuardado> d;

    // `ruta`: where the write goes; a new account unless it pays "a1".
    CasoCuentas(RutasLedger r, const char *rutaEscritura)
        : rutas(r), ruta(rutaEscritura), nueva(!QByteArray(rutaEscritura).contains("/a1/")), s(r)
    {}
    // The scene is a direct member, so it is const inside this const method, unlike the pages that
    // other cases hold by pointer. The cast is valid because the cases are created as non-const
    // objects.
    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(s.e).servidor; }

    // The paid amount is derived so that the three figures agree: with an original of 1200, a
    // balance of 1000 means 200 paid and a balance of 900 means 300. For a new account, a1 already
    // bears the same concept as the one typed in reabrir(), but with another party and amount.
    Json cuenta(const char *id, double saldo, double original = 1200)
    {
        return cuentaJson(rutas, QString::fromLatin1(id), u"c1"_s, u"parcial"_s,
                          Json{{"saldo", saldo},
                               {"monto_original", original},
                               {"monto_pagado", original - saldo},
                               {"concepto", nueva ? "Refacciones mayo" : "Venta a crédito"}});
    }

    bool abrir() override
    {
        // The page loads first with this state; the answers registered further down replace it for
        // later reads.
        const Json antes = Json::array({cuenta("a1", 1000)});
        if (!s.abrir(antes, partesLedger(rutas), resumenLedger()))
            return false;
        // What the list holds once the write has taken effect. A payment of 100 brings a1 from
        // 1000 down to 900; a new account leaves a1 alone and adds a9, whose party c2, concept and
        // 350 repeat what reabrir() types.
        Json despues = Json::array({cuenta("a1", nueva ? 1000 : 900)});
        if (nueva) {
            Json otra = cuentaJson(rutas, u"a9"_s, u"c2"_s, u"pendiente"_s,
                                   Json{{"concepto", "Refacciones mayo"},
                                        {"monto_original", 350},
                                        {"monto_pagado", 0},
                                        {"saldo", 350}});
            despues.push_back(otra);
        }
        s.e.servidor.responderCon("GET", rutas.cuentas, this->lectura(antes, despues));
        if (nueva) {
            // A party added meanwhile: the dialog offers it once the page has reloaded.
            Json partes = partesLedger(rutas);
            // The handler runs long after abrir() has returned, so it captures copies of the list
            // and routes. The `enviada` flag is shared instead, and is read at each request: until
            // it is set the answer has two parties, afterwards three.
            s.e.servidor.responderCon(
                "GET", rutas.partes,
                [enviada = this->enviada, partes, r = rutas](const Solicitud &) {
                    Json lista = partes;
                    if (*enviada)
                        lista.push_back(Json{{r.claveParte, "c3"}, {"nombre", "Llantera Sánchez"}});
                    return Respuesta::json(lista);
                });
        }
        s.e.servidor.responderCon("POST", ruta,
                                  this->escritura(Respuesta::json(cuenta("a1", 900), 201)));
        return reabrir();
    }
    bool reabrir() override
    {
        // In payment mode a1 is the only account both before and after the write, so position 0
        // cannot mean another one.
        d = nueva ? s.abrirNueva() : s.abrirPago(0);
        if (!d)
            return false;
        if (nueva) {
            d->findChild<CampoDropdown<QString> *>(u"parte"_s)->establecerValor(u"c2"_s);
            campo(d, "concepto")->establecerTexto(u"Refacciones mayo"_s);
            campo(d, "monto")->establecerTexto(u"350"_s);
        } else {
            campo(d, "monto")->establecerTexto(u"100"_s);
        }
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta(ruta, "POST"); }
    // A new account carries no time of its making: one like it may be another PC's.
    bool reconocible() const override { return !nueva; }
    std::optional<QString> mensajePagina() const override
    {
        // The optional holds a value even when no bar is showing; the text is then empty.
        BarraMensaje *barra = barraActual(s.pagina.get());
        return barra ? barra->texto() : QString();
    }
    QString figuras() const override
    {
        if (nueva) {
            // The parties offered, and the one chosen.
            QComboBox *combo = d->findChild<CampoDropdown<QString> *>(u"parte"_s)->combo();
            // The items are joined in the combo's order, so the comparison also notices a party
            // that is missing, repeated or moved.
            QStringList partes;
            for (int i = 0; i < combo->count(); ++i)
                partes << combo->itemText(i);
            return partes.join(u", "_s) + u" / "_s + combo->currentText();
        }
        return d->findChild<QLabel *>(u"saldoPendiente"_s)->text();
    }
    // For a new account the reload must add the third party and still keep c2 selected. For a
    // payment the expected balance is the 1000 the dialog opened with, not the 900 of the later
    // list.
    QString figurasRecargadas() const override
    {
        return nueva ? u"Taller Ruiz, Transportes del Bajío, Llantera Sánchez / "
                       u"Transportes del Bajío"_s
                     : u"Saldo pendiente: $1,000.00"_s;
    }
};

// ---- the core charge --------------------------------------------------------------------------

// A sale of yesterday whose one pending core is on line L1.
Json ventaConCasco(bool cobrado)
{
    Json venta =
        ventaJson("V12", "VTA-12",
                  Json::array({lineaJson("L1", 4, true, cobrado), lineaJson("L2", 1, false, true),
                               lineaJson("L3", 1, true, true)}));
    // Taken from the clock, so the sale is one day old whenever the tests run. The time is in UTC,
    // and the ISO text says so with its final Z.
    venta["fecha_venta"] =
        QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate).toStdString();
    return venta;
}

// The form here is a button on the sale's line, not a dialog, so button and guard are looked up by
// sale and line on each call instead of being kept.
struct CasoCasco : Caso
{
    // Every sale listed, not only those with a pending core: the charged line stays in view.
    bool todas = false;
    std::unique_ptr<TabCascos> t;

    ServidorFalso &servidor() const override { return t->e.servidor; }
    bool abrir() override
    {
        t = std::make_unique<TabCascos>();
        // With "solo con casco pendiente" the charged sale leaves the list.
        const Json despues = todas ? Json::array({ventaConCasco(true)}) : Json::array();
        servidor().responderCon("GET", "/ventas/E1",
                                lectura(Json::array({ventaConCasco(false)}), despues));
        servidor().responderCon("POST", "/cascos", escritura(Respuesta::json(cascoJson(1), 201)));
        t->abrir();
        // The tab may not exist yet right after opening, hence the null check before asking
        // whether it is loading.
        if (!QTest::qWaitFor([this] { return t->cobrar() && !t->cobrar()->cargando(); }, 10000))
            return false;
        if (todas) {
            // Counted before the box is cleared. Waiting on cargando() alone could succeed before
            // the new search has started, and the case would go on with the old list; a higher
            // count proves that the request reached the server.
            const int busquedas = servidor().cuenta("/ventas/E1");
            t->cobrar()->soloPendientes()->setChecked(false);
            if (!QTest::qWaitFor(
                    [&] {
                        return servidor().cuenta("/ventas/E1") > busquedas &&
                               !t->cobrar()->cargando();
                    },
                    10000))
                return false;
        }
        return boton() != nullptr;
    }
    // Null when the line offers no charge; abrir() and formularioVacio() both rely on that.
    QPushButton *boton() const override { return t->cobrar()->botonCobro(u"V12"_s, u"L1"_s); }
    GuardiaReenvio *guardia() const override
    {
        return t->cobrar()->guardiaCobro(u"V12"_s, u"L1"_s);
    }
    int escrituras() const override { return servidor().cuenta("/cascos", "POST"); }
    QString mensaje() const override { return t->textoBarra(); }
    // Charged: the line offers no charge any more.
    bool formularioVacio() const override { return !boton(); }
};

} // namespace

// Names are compared exactly, accents included, and an unknown one yields a null pointer that the
// caller must check. Flags such as `todas` and `cancelar` are set here, before anyone calls
// abrir(), because abrir() chooses the answers from them.
std::unique_ptr<Caso> crearCasoVentas(const QString &nombre)
{
    if (nombre == u"cobro de casco")
        return std::make_unique<CasoCasco>();
    if (nombre == u"cobro de casco, todas las ventas") {
        auto c = std::make_unique<CasoCasco>();
        c->todas = true;
        return c;
    }
    if (nombre == u"devolución parcial")
        return std::make_unique<CasoDevolucion>();
    if (nombre == u"cancelación") {
        auto c = std::make_unique<CasoDevolucion>();
        c->cancelar = true;
        return c;
    }
    if (nombre == u"abono por cobrar")
        return std::make_unique<CasoCuentas<CuentasPorCobrarPage>>(kRutasCxC, "/cxc/a1/abonar");
    if (nombre == u"pago por pagar")
        return std::make_unique<CasoCuentas<CuentasPorPagarPage>>(kRutasCxP, "/cxp/a1/pagar");
    if (nombre == u"cuenta por cobrar")
        return std::make_unique<CasoCuentas<CuentasPorCobrarPage>>(kRutasCxC, "/cxc");
    if (nombre == u"cuenta por pagar")
        return std::make_unique<CasoCuentas<CuentasPorPagarPage>>(kRutasCxP, "/cxp");
    return {};
}

} // namespace tvx::test
