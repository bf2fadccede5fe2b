// Every save dialog and form after a write whose answer never came (the server applied it, then
// closed the connection or answered after the client's time-out, or applied it only after the
// client had reloaded): the button stays off while the page reloads; a write the reload shows
// closes the dialog as saved and is said "Sí se guardó"; one it does not show is not taken for
// lost: the amber warning stays, one more look follows, and a new send asks first. An earlier
// identical record is never taken for a later send. Invoices and device pairing too. And a
// refused save double-clicked sends one request.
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
#include "devoluciones/devoluciones_prueba.h"
#include "esperas.h"
#include "facturacion/facturacion_prueba.h"
#include "formularios_prueba.h"
#include "garantias/cascos_prueba.h"
#include "garantias/garantias_prueba.h"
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
#include "usuarios/usuarios_prueba.h"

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

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Loses the answer to one write per page and checks what the reload afterwards lets the guard
// conclude. A `Caso` opens and fills a dialog or form over a fake server whose reads change once
// the write has been applied; `crearCaso` builds it from a row's name and `probarSinRespuesta`
// takes it from the click to a second send. Two shared flags, sent and applied, link the write
// handler to the read handlers. A case's settings go in before `abrir`, since the handlers copy
// them there. Tests for invoices, quotes, claims, cores, pairings, deletions and PINs set up
// handlers of their own.
Q_DECLARE_METATYPE(tvx::Reconocimiento)

namespace {

// What the reload after the write shows.
enum class Recarga {
    conLaEscritura, // the server applied it
    // The request still arrives and counts as sent, but `aplicada` stays false, so reads go on
    // giving the data from before it.
    sinLaEscritura, // it never reached the data
    fallida,        // the reload itself fails: nothing can be told
};

// One write of one page: the page and its dialog or form open and filled, over a server whose
// reads show the write once it was applied.
struct Caso
{
    // `escritura` and `lectura` copy this into the handlers they build, so it must be set before
    // `abrir`; a change made later reaches no handler already registered.
    Recarga recarga = Recarga::conLaEscritura;
    // Held through a shared pointer because each handler keeps its own copy of the pointer: the
    // write flips the one boolean and the reads that follow see it. It stays false under
    // `sinLaEscritura` and `fallida`.
    std::shared_ptr<bool> aplicada = std::make_shared<bool>(false);
    // Set when the write handler runs, whatever the data will show. A reload that has to fail
    // looks at this flag, so the first load of the page still succeeds.
    std::shared_ptr<bool> enviada = std::make_shared<bool>(false);
    // The write refused at once with this status instead.
    int rechazo = 0;

    virtual ~Caso() = default;
    // Cases that create their page fixture inside `abrir` reach the server through that fixture,
    // so this must not be called on them earlier.
    virtual ServidorFalso &servidor() const = 0;
    // Registers the handlers, shows the page and leaves the dialog or form filled, so that the
    // next press of `boton` sends the write. It must succeed before the accessors below are used,
    // because they dereference pointers it fills. False means that something expected did not
    // appear or could not be filled.
    virtual bool abrir() = 0;
    virtual QPushButton *boton() const = 0;
    // Looked up at each call: after `reabrir` it is the guard of the new dialog, not the one whose
    // write was left in doubt.
    virtual GuardiaReenvio *guardia() const = 0;
    // Null for a form on the page.
    virtual QDialog *dialogo() const { return nullptr; }
    // Requests for this write that reached the server, counted by path and method. One whose
    // effect the server is holding back counts too: a deferred send gives 1 here and 1 in
    // `aplazadas()`.
    virtual int escrituras() const = 0;
    // What the dialog shows of the data, and what it must show after the reload.
    virtual QString figuras() const { return {}; }
    // Compared after a reload that worked but did not prove the write, so it describes the data
    // without the write, plus whatever else changed meanwhile. A case with no figures leaves both
    // texts empty and the comparison holds.
    virtual QString figurasRecargadas() const { return {}; }
    // A form on the page tells its outcome in its own words.
    virtual QString mensaje() const { return {}; }
    // What the page says once a dialog closed (none where it is not checked here).
    virtual std::optional<QString> mensajePagina() const { return std::nullopt; }
    // Asked of forms on the page once the write was found: whether the form has let go of what it
    // sent, so that the same record is not left there ready to go again.
    virtual bool formularioVacio() const { return false; }
    // Whether the reload can tell that the write landed; otherwise a new send always asks.
    virtual bool reconocible() const { return true; }
    // Whether the dialog closes once the reload shows the write (a pairing stays open: the
    // device's code never reached this PC).
    virtual bool cierraAlGuardarse() const { return true; }
    // Opens the dialog anew on the same page, filled as `abrir` filled it; false where the case
    // has no such dialog.
    virtual bool reabrir() { return false; }
    // Closes the dialog as the person would without saving.
    virtual void cerrar()
    {
        if (QDialog *d = dialogo())
            d->reject();
    }

    // The write's answer; applied unless the data must not show it.
    Respondedor escritura(Respuesta respuesta)
    {
        // Any value other than zero is used as the HTTP status: 422 swaps the success passed in
        // for an error answer with that status, and the rest of the handler stays the same.
        if (rechazo)
            respuesta = Respuesta::error(rechazo, u"No se puede registrar así"_s);
        // Everything is captured by value. The copied pointers still lead to the same two
        // booleans, while `recarga` and the answer are fixed at this moment, and the handler never
        // needs the case itself.
        return [aplicada = aplicada, enviada = enviada, recarga = recarga,
                respuesta](const Solicitud &) {
            *enviada = true;
            // This alone decides what a reload shows. With `sinLaEscritura` the handler leaves
            // sent = true and applied = false, so `lectura` goes on returning `antes`.
            if (recarga == Recarga::conLaEscritura)
                *aplicada = true;
            return respuesta;
        };
    }
    // A read: `antes` or `despues` by whether the write was applied; a failure after it was
    // sent when the reload must fail.
    Respondedor lectura(Json antes, Json despues)
    {
        return [aplicada = aplicada, enviada = enviada, recarga = recarga, antes,
                despues](const Solicitud &) {
            // Before the write `enviada` is false and the page loads normally; from then on each
            // read through this handler answers 500, including those that follow a second send.
            if (recarga == Recarga::fallida && *enviada)
                return Respuesta::error(500, u"Falla interna"_s);
            return Respuesta::json(*aplicada ? despues : antes);
        };
    }
};

// ---- returns ----------------------------------------------------------------------------------

Json ventaConDevueltas(int devueltasD1, const char *estado = "completada")
{
    // The number is the line's total, not the units of this return: V1 starts with 2 units of d1
    // already returned, so returning one more is written as 3.
    Json venta = ventaV1();
    venta["detalles"][0]["cantidad_devuelta"] = devueltasD1;
    venta["estado"] = estado;
    return venta;
}

// A partial return of sale V1 or, with `cancelar`, the cancellation of the whole sale. The two
// share the page and the sale's read, and differ in the endpoint, the dialog opened and what the
// reloaded sale shows: 3 units returned in one, 2 units and the state "cancelada" in the other.
struct CasoDevolucion : Caso
{
    std::unique_ptr<PaginaDevoluciones> p;
    QPointer<DialogoMotivo> d;
    // Read by `abrir`, `reabrir` and the accessors alike, so it is set right after construction
    // and not changed later.
    bool cancelar = false;

    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        p = std::make_unique<PaginaDevoluciones>();
        if (cancelar) {
            // The returned units stay at 2 before and after a cancellation, so the state of the
            // sale is what tells whether it landed.
            servidor().responderCon("GET", "/ventas/detalle/V1",
                                    lectura(ventaV1(), ventaConDevueltas(2, "cancelada")));
            servidor().responderCon("PUT", "/ventas/V1/cancelar",
                                    escritura(Respuesta::json(ventaV1())));
        } else {
            // One unit is returned on top of the 2 already there: the reload shows 3 if the return
            // landed and 2 if it did not.
            servidor().responderCon("GET", "/ventas/detalle/V1",
                                    lectura(ventaV1(), ventaConDevueltas(3)));
            servidor().responderCon("POST", "/devoluciones",
                                    escritura(Respuesta::json(devolucionJson(1), 201)));
        }
        // The sale is opened once its handlers are in place, so this first read already goes
        // through `lectura` and later ones can differ from it.
        p->abrir(u"V1"_s);
        return reabrir();
    }
    // Doubles as the last step of `abrir`, so a dialog opened again carries the same units and the
    // same reason as the one closed before it.
    bool reabrir() override
    {
        if (cancelar) {
            // `click()` on a disabled button does nothing in Qt, so pressing before the sale is
            // ready would leave no dialog to find.
            if (!QTest::qWaitFor([this] { return p->tab()->botonCancelarVenta()->isEnabled(); }))
                return false;
            p->tab()->botonCancelarVenta()->click();
            d = p->dialogo<DialogoCancelarVenta>();
        } else {
            // The units chosen stay in the tab after the dialog closes and after a reload. Adding
            // a step each time would turn the second send into a return of 2 units, which is
            // another write.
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
        return servidor().cuenta(cancelar ? "/ventas/V1/cancelar" : "/devoluciones",
                                 cancelar ? "PUT" : "POST");
    }
    // The sale's lines as the tab shows them, and the units still chosen.
    QString figuras() const override
    {
        // With no sale open the text is empty, which differs from the expected figures and so
        // fails the comparison instead of crashing.
        const auto &venta = p->tab()->ventaAbierta();
        return venta ? u"%1 devueltas, %2 elegidas"_s.arg(venta->detalles[0].cantidadDevuelta)
                           .arg(p->tab()->cantidadElegida(u"d1"_s))
                     : QString();
    }
    QString figurasRecargadas() const override
    {
        // Neither write landed, so d1 still has its 2 returned units. The unit chosen for the
        // return stays chosen for another try; a cancellation never chose one.
        return cancelar ? u"2 devueltas, 0 elegidas"_s : u"2 devueltas, 1 elegidas"_s;
    }
};

// ---- receivables and payables -----------------------------------------------------------------

const RutasLedger kRutasCxC{"/cxc/e1",   "/clientes/e1", "/cxc/resumen/e1",
                            "id_cuenta", "id_cliente",   "id_pago_cxc"};
// The initialiser goes by position, so both tables must keep the same order: the paths of the
// accounts, the parties and the summary, then the key names of the account, the party and the
// payment.
const RutasLedger kRutasCxP{"/cxp/e1",         "/proveedores/e1", "/cxp/resumen/e1",
                            "id_cuenta_pagar", "id_proveedor",    "id_pago_cxp"};

// Two parties, so that the one the new account is given, c2, is not the first offered: a reload
// that reset the choice to the first entry would be noticed.
Json partesLedger(const RutasLedger &r)
{
    return Json::array({Json{{r.claveParte, "c1"}, {"nombre", "Taller Ruiz"}},
                        Json{{r.claveParte, "c2"}, {"nombre", "Transportes del Bajío"}}});
}

// One summary serves both ledgers, so it holds the keys of the two: `cartera_total` and
// `cobrado_mes` beside `pasivo_total` and `pagado_mes`.
Json resumenLedger()
{
    return parsearJson(R"({"total_cuentas": 1, "cartera_total": 1000, "vencidas": 0,
                           "por_vencer_7dias": 0, "cobrado_mes": 0, "pasivo_total": 1000,
                           "pagado_mes": 0})");
}

// A payment on account a1 or a new account, on either ledger page. The constructor tells them
// apart by the path: "/cxc/a1/abonar" contains "/a1/" and is a payment, while "/cxc" does not and
// opens a new account. The amounts, the dialog and the expected figures all follow from that flag.
template <class Pagina> struct CasoCuentas : Caso
{
    RutasLedger rutas;
    const char *ruta;
    bool nueva;
    EscenaCuentas<Pagina> s;
    QPointer<DialogoGuardado> d;

    // `ruta`: where the write goes; a new account unless it pays "a1".
    CasoCuentas(RutasLedger r, const char *rutaEscritura)
        : rutas(r), ruta(rutaEscritura), nueva(!QByteArray(rutaEscritura).contains("/a1/")), s(r)
    {}
    // The accessor is const but the tests change the server's behaviour through it. Casting const
    // away is defined here because the cases are themselves created as non-const objects.
    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(s.e).servidor; }

    // The amount paid is derived so that the three figures agree: an original of 1200 with 900
    // left gives 300 paid. In the new-account case a1 bears the same concept as the account being
    // sent, but another party and amount, so a match on the concept alone would pick the wrong
    // record.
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
        const Json antes = Json::array({cuenta("a1", 1000)});
        // The page opens on these lists first. The handlers registered below then serve the
        // reload, which is where the write and the added party can appear.
        if (!s.abrir(antes, partesLedger(rutas), resumenLedger()))
            return false;
        // A payment of 100 takes a1 from 1000 to 900. A new account leaves a1 at 1000 and adds a
        // second record.
        Json despues = Json::array({cuenta("a1", nueva ? 1000 : 900)});
        if (nueva) {
            // Party c2, the concept and the 350 are the values `reabrir` puts in the dialog, so
            // the record in the reload can be recognised as this write.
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
            // This goes by `enviada` and not by whether the write was applied, so the third party
            // turns up even when the write did not. Seeing it in the dialog proves that the open
            // dialog took in the reloaded data.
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
    // Enters the same values at each opening, so a dialog opened after one was closed in doubt
    // stands for the same write.
    bool reabrir() override
    {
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
    // A page without a bar gives an empty text and not `nullopt`, because `nullopt` would make
    // `comprobarGuardada` skip the check altogether.
    std::optional<QString> mensajePagina() const override
    {
        BarraMensaje *barra = barraActual(s.pagina.get());
        return barra ? barra->texto() : QString();
    }
    QString figuras() const override
    {
        // The new-account dialog has no balance to show, so its figures are the parties offered
        // and the one chosen, as "A, B, C / B". That catches both a list left stale and a choice
        // lost when the list is refilled.
        if (nueva) {
            // The parties offered, and the one chosen.
            QComboBox *combo = d->findChild<CampoDropdown<QString> *>(u"parte"_s)->combo();
            QStringList partes;
            for (int i = 0; i < combo->count(); ++i)
                partes << combo->itemText(i);
            return partes.join(u", "_s) + u" / "_s + combo->currentText();
        }
        return d->findChild<QLabel *>(u"saldoPendiente"_s)->text();
    }
    // Without the payment the balance is still the 1,000.00 of before. For a new account the party
    // added meanwhile comes last and the choice stays on the second one.
    QString figurasRecargadas() const override
    {
        return nueva ? u"Taller Ruiz, Transportes del Bajío, Llantera Sánchez / "
                       u"Transportes del Bajío"_s
                     : u"Saldo pendiente: $1,000.00"_s;
    }
};

// ---- purchases --------------------------------------------------------------------------------

Json proveedoresCompras()
{
    return Json::array({Json{{"id_proveedor", "pr1"}, {"nombre", "Refacciones del Norte"}},
                        Json{{"id_proveedor", "pr2"}, {"nombre", "Autopartes Lerma"}}});
}

// The purchase case taps p1, and the order case finds p2 by typing "filtro".
Json catalogoCaso()
{
    return Json::array({productoCompra(u"p1"_s, u"Balata"_s, 12, 10, 20),
                        productoCompra(u"p2"_s, u"Filtro"_s, 3, 8, 15)});
}

// A purchase entered in the page's own form. There is no dialog to close, so the outcome is read
// from the page's two bars and from whether the form's lines were emptied.
struct CasoCompra : Caso
{
    EntornoPagina e;
    std::unique_ptr<ComprasPage> pagina;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }

    // The purchase as the form sends it: one Balata at 10 with reference FAC-77. It is static so
    // that `veredictoDeUnaEscritura` can serve the same record from a handler of its own.
    static Json registrada()
    {
        Json compra =
            compraJson(u"c9"_s, u"recibida"_s,
                       Json::array({detalleCompraJson(u"x1"_s, u"p1"_s, u"Balata"_s, 1, 10)}));
        compra["referencia"] = "FAC-77";
        return compra;
    }

    bool abrir() override
    {
        // The local takes the name of the function, so the call has to be qualified; unqualified,
        // the name would already mean the variable being initialised.
        const Json registrada = CasoCompra::registrada();
        e.servidor.responder("GET", "/productos/e1", Respuesta::json(catalogoCaso()));
        e.servidor.responder("GET", "/proveedores/e1", Respuesta::json(proveedoresCompras()));
        // The history starts empty, so a purchase found in it after the send can only come from
        // this write.
        e.servidor.responderCon("GET", "/compras/e1",
                                lectura(Json::array(), Json::array({registrada})));
        e.servidor.responderCon("POST", "/compras", escritura(Respuesta::json(registrada, 201)));
        pagina = std::make_unique<ComprasPage>(u"e1"_s);
        if (!abrirPagina(*pagina))
            return false;
        if (!tocarProducto(*pagina, u"p1"_s))
            return false;
        elegir(pagina->nueva()->proveedor(), 1); // "pr1"; the first entry is none
        teclear(pagina->nueva()->campoReferencia(), u"FAC-77"_s);
        return true;
    }
    QPushButton *boton() const override { return pagina->nueva()->botonRegistrar(); }
    GuardiaReenvio *guardia() const override { return pagina->guardiaCompra(); }
    int escrituras() const override { return servidor().cuenta("/compras", "POST"); }
    // `isHidden` tells whether the bar itself was hidden, while `isVisible` would also depend on
    // its parents being on screen. The success bar is read first; the error bar is read otherwise,
    // and it carries the amber warning as well.
    QString mensaje() const override
    {
        return !pagina->barraExito()->isHidden() ? pagina->barraExito()->text()
                                                 : pagina->barraError()->text();
    }
    bool formularioVacio() const override { return pagina->nueva()->lineas().isEmpty(); }
};

// Order o1 asks for 10 Balata, of which `recibidasD1` have arrived, and 4 Filtro, none of them
// arrived. The state follows from the number: 0 gives "pendiente", 3 or 5 give "parcial".
Json ordenAbierta(qint64 recibidasD1)
{
    Json orden = compraJson(
        u"o1"_s, recibidasD1 > 0 ? u"parcial"_s : u"pendiente"_s,
        Json::array({detalleCompraJson(u"d1"_s, u"p1"_s, u"Balata"_s, 10, 10, recibidasD1),
                     detalleCompraJson(u"d2"_s, u"p2"_s, u"Filtro"_s, 4, 8, 0)}));
    orden["folio"] = "OC-1";
    return orden;
}

// Two writes of the orders tab: receiving part of order o1 when `recepcion` is set, or creating a
// new order. They share the lists and the tab, and differ in the dialog, the endpoint and the
// figures on show.
struct CasoOrdenes : Caso
{
    EntornoPagina e;
    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool recepcion = false;
    std::unique_ptr<ComprasPage> pagina;
    QPointer<DialogoGuardado> d;

    bool abrir() override
    {
        const Json nuevaOrden = [] {
            Json o = compraJson(
                u"o2"_s, u"pendiente"_s,
                Json::array({detalleCompraJson(u"x1"_s, u"p2"_s, u"Filtro"_s, 1, 8, 0)}));
            // The dialog is filled without a reference, and the record carries none either.
            o["referencia"] = nullptr;
            return o;
        }();
        const Json antes = Json::array({ordenAbierta(3)});
        // Receiving 2 units takes d1 from 3 to 5 on the same order; a new order leaves o1 alone
        // and adds o2 beside it.
        const Json despues =
            recepcion ? Json::array({ordenAbierta(5)}) : Json::array({ordenAbierta(3), nuevaOrden});
        e.servidor.responder("GET", "/productos/e1", Respuesta::json(catalogoCaso()));
        e.servidor.responder("GET", "/proveedores/e1", Respuesta::json(proveedoresCompras()));
        Respondedor listas = lectura(antes, despues);
        // One path serves several questions, told apart by the query. Requests without `estado=`
        // and those for "parcial" get empty lists, and the remaining state gets the orders, so
        // each order is listed once. Only that last kind goes through `lectura`, so it is the one
        // that changes after the write or fails.
        e.servidor.responderCon("GET", "/compras/e1", [listas](const Solicitud &s) {
            if (!s.consultaCruda.contains("estado="))
                return Respuesta::json(Json::array());
            if (s.consultaCruda.contains("estado=parcial"))
                return Respuesta::json(Json::array());
            return listas(s);
        });
        if (recepcion)
            e.servidor.responderCon("PUT", "/compras/o1/recibir",
                                    escritura(Respuesta::json(ordenAbierta(5))));
        else
            e.servidor.responderCon("POST", "/compras/orden",
                                    escritura(Respuesta::json(nuevaOrden, 201)));
        pagina = std::make_unique<ComprasPage>(u"e1"_s);
        if (!abrirPagina(*pagina))
            return false;
        pagina->pestanas()->mostrarPestana(ComprasPage::ordenes);
        // The tab is fetched after it has been shown and then waited for, because the cards and
        // their buttons depend on its lists having arrived.
        OrdenesTab *tab = pagina->ordenesTab();
        if (!tab || !QTest::qWaitFor([tab] { return !tab->cargando(); }, 10000))
            return false;
        if (recepcion) {
            QPushButton *recibir = botonConTexto(tab->tarjetas().value(0), u"Recibir"_s);
            if (!recibir)
                return false;
            recibir->click();
            auto *dialogo = esperarDialogo<DialogoRecibirOrden>(tab);
            d = dialogo;
            if (!dialogo)
                return false;
            // One field per line of the order: 2 more of d1, which makes 3 + 2 = 5 received, and
            // none of d2.
            teclear(dialogo->campos().at(0), u"2"_s);
            teclear(dialogo->campos().at(1), u"0"_s);
        } else {
            tab->botonNueva()->click();
            auto *dialogo = esperarDialogo<DialogoNuevaOrden>(tab);
            d = dialogo;
            if (!dialogo)
                return false;
            elegir(dialogo->proveedor(), 0);
            // Typing filters the catalogue down to p2, the product of the order that the reload
            // will list.
            teclear(dialogo->busqueda(), u"filtro"_s);
            if (dialogo->resultados().isEmpty())
                return false;
            // The result gets a real mouse press, a few pixels inside its corner, because
            // `click()` exists only on buttons.
            QTest::mouseClick(dialogo->resultados().at(0), Qt::LeftButton, {}, QPoint(8, 8));
        }
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override
    {
        return recepcion ? servidor().cuenta("/compras/o1/recibir", "PUT")
                         : servidor().cuenta("/compras/orden", "POST");
    }
    // The bar is looked for in the orders tab, not in the whole page, since the dialog was opened
    // from there.
    std::optional<QString> mensajePagina() const override
    {
        BarraMensaje *barra = barraActual(pagina->ordenesTab());
        return barra ? barra->texto() : QString();
    }
    QString figuras() const override
    {
        return recepcion ? textosDe(d, u"pendiente"_s).join(u", "_s) : QString();
    }
    // What each line still lacks without this reception: 10 - 3 = 7 of d1 and 4 - 0 = 4 of d2. Had
    // the dialog counted the 2 units sent, the first figure would be 5.
    QString figurasRecargadas() const override
    {
        return recepcion ? u"Pendiente: 7 de 10, Pendiente: 4 de 4"_s : QString();
    }
};

// ---- quotes -----------------------------------------------------------------------------------

struct CasoCotizacion : Caso
{
    EntornoPagina e;
    std::unique_ptr<CotizacionesPage> pagina;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        e.servidor.responder("GET", "/clientes/12",
                             Respuesta::json(Json::array({clienteJson(u"c1"_s, u"Lupita Ortega"_s),
                                                          clienteJson(u"c2"_s, u"Taller Ruiz"_s)})));
        e.servidor.responder(
            "GET", "/productos/12",
            Respuesta::json(Json::array({productoJson({u"p1"_s, u"Balata delantera"_s}),
                                         productoJson({u"p2"_s, u"Bujía de iridio"_s})})));
        e.servidor.responder("GET", "/niveles_precio/12", Respuesta::json(Json::array()));
        // An earlier quote with the same product and price but 1 unit instead of 2: it is there
        // before and after the send and is not the quote being created.
        const Json previa = cotizacionJson(u"q1"_s, u"abierta"_s,
                                           {{u"d1"_s, u"Balata delantera"_s, 1, 100}});
        // A counter quote with the cart's lines.
        const Json nueva = cotizacionJson(u"q9"_s, u"abierta"_s,
                                          {{u"d9"_s, u"Balata delantera"_s, 2, 100}},
                                          u"COT-0009"_s);
        // The new quote goes in front of the earlier one, so the reload cannot be read by taking
        // the last record as the newest.
        e.servidor.responderCon("GET", "/cotizaciones/12",
                                lectura(Json::array({previa}), Json::array({nueva, previa})));
        e.servidor.responderCon("POST", "/cotizaciones", escritura(Respuesta::json(nueva, 201)));
        pagina = std::make_unique<CotizacionesPage>(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina->resize(1280, 900);
        pagina->show();
        if (!e.esperarCarga(*pagina))
            return false;
        EditorCotizacion *editor = pagina->editor();
        // Kept by value, so it does not depend on the filtered list while the cart changes.
        const Producto balata = editor->productosFiltrados().constFirst();
        editor->agregarAlCarrito(balata);
        // Added a second time, the product raises the quantity instead of adding a line. The size
        // check below confirms that there is one line, and its 2 units are those of the quote
        // served by the reload.
        editor->agregarAlCarrito(balata);
        return editor->carrito().size() == 1;
    }
    QPushButton *boton() const override { return pagina->editor()->botonCrear(); }
    GuardiaReenvio *guardia() const override { return pagina->guardiaCreacion(); }
    int escrituras() const override { return servidor().cuenta("/cotizaciones", "POST"); }
    QString mensaje() const override
    {
        // The success line wins, then the error line, and with neither the text is empty, so a
        // missing message fails a comparison instead of throwing.
        return pagina->lineaExito().value_or(pagina->lineaError().value_or(QString()));
    }
    bool formularioVacio() const override { return pagina->editor()->carrito().isEmpty(); }
};

// ---- warranty claims --------------------------------------------------------------------------

struct CasoRma : Caso
{
    std::unique_ptr<PaginaGarantias> p;
    QPointer<NuevoRmaView> f;

    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        p = std::make_unique<PaginaGarantias>();
        // The claim as the form sends it: no customer, product C1 and 4 units. The three claims
        // already there are in both lists, so the reload differs by this one record.
        Json nueva = rmaJson(u"R9"_s);
        nueva["id_cliente"] = nullptr;
        nueva["id_producto"] = "C1";
        nueva["nombre_producto"] = "Balata";
        nueva["cantidad"] = 4;
        Json despues = rmasJson(3);
        despues.insert(despues.begin(), nueva);
        servidor().responderCon("GET", "/rma/E1", lectura(rmasJson(3), despues));
        servidor().responderCon("POST", "/rma", escritura(Respuesta::json(nueva, 201)));
        if (!p->abrirRma())
            return false;
        f = p->formulario();
        if (!f)
            return false;
        teclear(f->busqueda(), u"balata"_s);
        // Typing only offers matches; this call takes the first one, and the return below confirms
        // that the form really holds a product.
        f->elegirCoincidencia(0);
        f->campoCantidad()->establecerTexto(u"4"_s);
        f->campoMotivo()->establecerTexto(u"Ruido"_s);
        return f->productoElegido().has_value();
    }
    QPushButton *boton() const override { return f->botonRegistrar(); }
    GuardiaReenvio *guardia() const override { return f->guardia(); }
    int escrituras() const override { return servidor().cuenta("/rma", "POST"); }
    QString mensaje() const override { return p->textoBarra(); }
    // "Sí se guardó" shows the claims, as after a registration.
    bool formularioVacio() const override
    {
        // Both halves are needed: the form is gone, and the second sub-tab, with the claims, is in
        // front. A form merely closed would satisfy only the first.
        return !p->formulario() && p->tab()->subPestanas()->pestanaActual() == 1;
    }
};

// ---- a claim's verdict and resolution ---------------------------------------------------------

// The reloaded claim tells: the verdict or resolution is on it, or it is still in its state.
struct CasoRmaAccion : Caso
{
    // Chooses between a verdict on claim R1 and its resolution. It must be set before `abrir`,
    // because the claim's starting state, the route and the dialog all depend on it.
    bool resolver = false;
    std::unique_ptr<PaginaGarantias> p;
    QPointer<DialogoGuardado> d;

    // The route and the method feed both the handler and the count in `escrituras`, so the two
    // cannot drift apart.
    const char *ruta() const { return resolver ? "/rma/R1/resolver" : "/rma/R1/dictamen"; }
    const char *metodo() const { return resolver ? "POST" : "PUT"; }
    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        // The starting state decides which action the card offers: a claim in "revision_tecnica"
        // can be approved, and one already "aprobada" can be resolved. The reload moves it one
        // state on.
        const Json antes = rmaJson(u"R1"_s, resolver ? "aprobada" : "revision_tecnica");
        Json despues = rmaJson(u"R1"_s, resolver ? "resuelta" : "aprobada");
        if (resolver) {
            // A refund of 150, the same amount that `reabrir` types in the dialog, so the record
            // matches the send in more than its state.
            despues["tipo_resolucion"] = "reembolso";
            despues["monto_reembolso"] = 150;
        }
        p = std::make_unique<PaginaGarantias>(Json::array({antes}));
        servidor().responderCon("GET", "/rma/E1",
                                lectura(Json::array({antes}), Json::array({despues})));
        servidor().responderCon(metodo(), ruta(), escritura(Respuesta::json(despues)));
        if (!p->abrirRma())
            return false;
        p->misRma();
        return reabrir();
    }
    bool reabrir() override
    {
        const QString accion = resolver ? u"Resolver"_s : u"Aprobar"_s;
        // The card is looked up at each turn of the wait and again for the click, so no pointer to
        // a card is kept across a reload that may have replaced it.
        if (!QTest::qWaitFor([&] {
                TarjetaRma *t = p->tarjeta(u"R1"_s);
                return t && t->boton(accion) && t->boton(accion)->isEnabled();
            }))
            return false;
        p->tarjeta(u"R1"_s)->boton(accion)->click();
        if (resolver) {
            // The concrete type is needed only to reach its own field; `d` keeps the base class,
            // which is all the accessors use. It is assigned before the check, so a dialog that
            // never came leaves it null and not pointing at an earlier one.
            auto *dialogo = p->dialogo<DialogoResolver>();
            d = dialogo;
            if (!dialogo)
                return false;
            dialogo->campoMonto()->establecerTexto(u"150"_s);
        } else {
            auto *dialogo = p->dialogo<DialogoDictamen>();
            d = dialogo;
            if (!dialogo)
                return false;
            dialogo->campoDictamen()->establecerTexto(u"Falla de fábrica"_s);
        }
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta(ruta(), metodo()); }
    std::optional<QString> mensajePagina() const override { return p->textoBarra(); }
};

// ---- deliveries -------------------------------------------------------------------------------

struct CasoEntrega : Caso
{
    EntornoPagina e;
    std::unique_ptr<EntregasPage> pagina;
    QPointer<NuevaEntregaView> v;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    // Deliveries here are of the same sale V2 and differ in id, folio and address, so the address
    // is what can single out the one just created.
    static Json entrega(const char *id, const char *direccion)
    {
        return Json{{"id_entrega", id},
                    {"id_venta", "V2"},
                    {"folio", std::string("F-") + id},
                    {"estado", "por_surtir"},
                    {"direccion_entrega", direccion},
                    {"total_venta", 50},
                    {"fecha_asignacion", "2024-05-01T16:30:00Z"}};
    }
    bool abrir() override
    {
        // Another delivery of the same sale, elsewhere, is not this one.
        const Json otra = entrega("D1", "Av. Juárez 10");
        // "Calle 1" is the address typed into the form below, so D9 is the delivery this write
        // creates.
        const Json nueva = entrega("D9", "Calle 1");
        e.servidor.responderCon("GET", "/entregas/12",
                                lectura(Json::array({otra}), Json::array({nueva, otra})));
        e.servidor.responder("GET", "/entregas/repartidores/12", Respuesta::json(Json::array()));
        e.servidor.responder(
            "GET", "/entregas/resumen/12",
            Respuesta::json(Json{{"por_surtir", 1}, {"en_camino", 0}, {"entregadas_hoy", 0}}));
        e.servidor.responder("GET", "/entregas/12/cobros-pendientes",
                             Respuesta::json(Json::array()));
        e.servidor.responderCon("POST", "/entregas", escritura(Respuesta::json(nueva, 201)));
        const Json detalle{{"id_detalle", "d1"},          {"id_producto", "p"},
                           {"nombre_producto", "Balata"}, {"cantidad", 5},
                           {"precio_unitario", 10},       {"subtotal", 50}};
        // The one sale offered to choose from: 5 units at 10 make the 50 that its deliveries also
        // carry as the total.
        const Json venta{{"id_venta", "V2"},
                         {"folio_display", "V-102"},
                         {"total", 50},
                         {"estado", "completada"},
                         {"fecha_venta", "2024-05-01T16:30:00Z"},
                         {"detalles", Json::array({detalle})}};
        e.servidor.responder("GET", "/ventas/12", Respuesta::json(Json::array({venta})));
        pagina = std::make_unique<EntregasPage>(u"12"_s);
        pagina->resize(1280, 800);
        pagina->show();
        if (!QTest::qWaitFor([this] { return !pagina->cargando(); }, 20000))
            return false;
        pagina->pestanas()->mostrarPestana(1);
        v = pagina->nuevaEntrega();
        // The order of the conditions matters: the view must exist before it is waited on, and its
        // sales must have arrived before the first is taken, since `constFirst` on an empty list
        // is not allowed.
        if (!v || !QTest::qWaitFor([this] { return !v->cargandoVentas(); }, 10000) ||
            v->ventas().isEmpty())
            return false;
        v->elegirVenta(v->ventas().constFirst());
        v->direccion()->establecerTexto(u"Calle 1"_s);
        return true;
    }
    QPushButton *boton() const override { return v->botonCrear(); }
    GuardiaReenvio *guardia() const override { return v->guardia(); }
    int escrituras() const override { return servidor().cuenta("/entregas", "POST"); }
    QString mensaje() const override
    {
        // Once the delivery is saved the form's view goes away with its bar, and the message is
        // then on the page. While the form is still there, the warning is on its own bar.
        BarraMensaje *barra = pagina->nuevaEntrega() ? barraActual(v) : barraActual(pagina.get());
        return barra ? barra->texto() : QString();
    }
    // "Sí se guardó" shows the board, as after a creation.
    bool formularioVacio() const override { return !pagina->nuevaEntrega(); }
};

// ---- customers, suppliers and users -----------------------------------------------------------

template <class Pagina> struct CasoContacto : Caso
{
    EntornoPagina e;
    const char *lista;
    const char *alta;
    const char *clave;
    std::unique_ptr<Pagina> pagina;
    QPointer<DialogoGuardado> d;

    // Customers and suppliers run through the same steps and differ only in their two paths and
    // the key of their id. The pointers are kept as given, so they must outlive the case, as
    // string literals do.
    CasoContacto(const char *rutaLista, const char *rutaAlta, const char *claveId)
        : lista(rutaLista), alta(rutaAlta), clave(claveId)
    {}
    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        const Json existente{{clave, "k1"}, {"nombre", "Taller Ruiz"}};
        // The name and phone are those typed below, and the other contact shares neither, so the
        // reload identifies the new record without doubt.
        const Json nuevo{{clave, "k2"}, {"nombre", "Llantera Sánchez"}, {"telefono", "4421234567"}};
        e.servidor.responder("GET", "/niveles_precio/e1", Respuesta::json(Json::array()));
        e.servidor.responderCon(
            "GET", lista, this->lectura(Json::array({existente}), Json::array({existente, nuevo})));
        e.servidor.responderCon("POST", alta, this->escritura(Respuesta::json(nuevo, 201)));
        pagina = std::make_unique<Pagina>(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina->resize(1280, 900);
        pagina->show();
        if (!e.esperarCarga(*pagina))
            return false;
        pagina->botonNuevo()->click();
        QDialog *abierto = nullptr;
        // The dialog is taken from the screen and then narrowed to the type that owns a guard.
        // Another kind of dialog on top makes `abrir` return false.
        if (!QTest::qWaitFor([&] { return (abierto = dialogoVisible(pagina.get())) != nullptr; }))
            return false;
        d = qobject_cast<DialogoGuardado *>(abierto);
        if (!d)
            return false;
        // The fields are found by their position in the dialog, the name first and the phone
        // second. A field inserted before them would receive these texts instead.
        const QList<CampoTexto *> campos = d->findChildren<CampoTexto *>();
        campos.value(0)->establecerTexto(u"Llantera Sánchez"_s);
        campos.value(1)->establecerTexto(u"4421234567"_s);
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta(alta, "POST"); }
    std::optional<QString> mensajePagina() const override
    {
        BarraMensaje *barra = barraActual(pagina.get());
        return barra ? barra->texto() : QString();
    }
};

// ---- the core charge --------------------------------------------------------------------------

// A sale of yesterday whose one pending core is on line L1.
Json ventaConCasco(bool cobrado)
{
    // Only L1 follows `cobrado`: with false it is the one line still to charge, and with true the
    // sale has nothing pending left.
    Json venta =
        ventaJson("V12", "VTA-12",
                  Json::array({lineaJson("L1", 4, true, cobrado), lineaJson("L2", 1, false, true),
                               lineaJson("L3", 1, true, true)}));
    // Dated from the present moment, so the sale is one day old whenever the test runs and does
    // not slip out of a view of recent sales as time goes by.
    venta["fecha_venta"] =
        QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate).toStdString();
    return venta;
}

// Charging the core of line L1 from the list itself, with no dialog. With the list's filter on,
// the sale disappears once charged; with `todas` it stays in view without its charge button. In
// both, the missing button is the sign that the charge was taken in.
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
        if (!QTest::qWaitFor([this] { return t->cobrar() && !t->cobrar()->cargando(); }, 10000))
            return false;
        if (todas) {
            // The count is taken before the filter changes, and the wait asks for one more search
            // as well as for the end of loading. Looking at `cargando()` alone could pass at once,
            // before the new search had begun.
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
        // The button is looked up by sale and line, so this also confirms that L1 is listed and
        // can still be charged.
        return boton() != nullptr;
    }
    QPushButton *boton() const override { return t->cobrar()->botonCobro(u"V12"_s, u"L1"_s); }
    GuardiaReenvio *guardia() const override
    {
        // The guard is asked for by sale and line and not through the button, which is no longer
        // there once the charge shows.
        return t->cobrar()->guardiaCobro(u"V12"_s, u"L1"_s);
    }
    int escrituras() const override { return servidor().cuenta("/cascos", "POST"); }
    QString mensaje() const override { return t->textoBarra(); }
    // Charged: the line offers no charge any more.
    bool formularioVacio() const override { return !boton(); }
};

// ---- users ------------------------------------------------------------------------------------

struct CasoUsuario : Caso
{
    std::unique_ptr<PaginaUsuarios> p;
    QPointer<DialogoNuevoUsuario> d;

    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        const Json ana = usuarioJson(u"U1"_s, u"Ana"_s);
        // Eva has the name, role and email that `reabrir` enters, while Ana, who was there before,
        // shares none of them.
        Json eva = usuarioJson(u"U9"_s, u"Eva"_s, u"almacenista"_s);
        eva["email"] = "eva@piston.mx";
        p = std::make_unique<PaginaUsuarios>(Json::array({ana}));
        servidor().responderCon("GET", "/usuarios/E1",
                                lectura(Json::array({ana}), Json::array({ana, eva})));
        servidor().responderCon("POST", "/usuarios", escritura(Respuesta::json(eva, 201)));
        return reabrir();
    }
    bool reabrir() override
    {
        p->pagina->botonNuevo()->click();
        d = p->dialogo<DialogoNuevoUsuario>();
        if (!d)
            return false;
        d->campoNombre()->establecerTexto(u"Eva"_s);
        // The position in this list is used as the index in the combo, which relies on the dialog
        // offering the roles in the same order.
        const QList<OpcionRol> roles = rolesUsuario();
        for (int i = 0; i < roles.size(); ++i)
            if (roles.at(i).valor == u"almacenista"_s) {
                d->campoRol()->combo()->setCurrentIndex(i);
                // Qt emits `activated` when a person chooses, not when code sets the index, so it
                // is emitted by hand for whatever listens to the choice.
                emit d->campoRol()->combo()->activated(i);
            }
        d->casillaAcceso()->setChecked(true);
        d->campoEmail()->establecerTexto(u"eva@piston.mx"_s);
        d->campoPassword()->establecerTexto(u"clave12345"_s);
        return true;
    }
    QPushButton *boton() const override { return d->botonCrear(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta("/usuarios", "POST"); }
    std::optional<QString> mensajePagina() const override { return p->textoBarra(); }
};

// ---- device pairing ---------------------------------------------------------------------------

struct CasoEmparejamiento : Caso
{
    EntornoPagina e;
    std::unique_ptr<DispositivosPage> pagina;
    QPointer<DialogoEmparejar> d;

    // A paired device that is not revoked and was never used. It is static so that
    // `emparejadoSinSuCodigo` can build its list with it too.
    static Json dispositivo(const char *id, const char *nombre)
    {
        return Json{{"id_dispositivo", id},
                    {"nombre", nombre},
                    {"creado_en", "2026-01-10T15:00:00"},
                    {"ultimo_uso_en", nullptr},
                    {"revocado_en", nullptr}};
    }
    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        const Json otra = dispositivo("3", "Caja 2");
        e.servidor.responderCon(
            "GET", "/dispositivos/12",
            lectura(Json::array({otra}), Json::array({otra, dispositivo("9", "Caja 1")})));
        // The pairing answers with a numeric id while the list gives ids as text: 9 here and "9"
        // there are one device. This answer is also the only one that carries the secret, and so
        // the one thing a reload cannot bring back.
        e.servidor.responderCon(
            "POST", "/dispositivos/emparejar",
            escritura(Respuesta::json(
                Json{{"id_dispositivo", 9}, {"nombre", "Caja 1"}, {"secreto", "sec-9"}}, 201)));
        pagina = std::make_unique<DispositivosPage>(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina->resize(1200, 700);
        pagina->show();
        if (!e.esperarCarga(*pagina))
            return false;
        return reabrir();
    }
    bool reabrir() override
    {
        pagina->findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
        // A dialog closed earlier may still be a child of the page until it is deleted, but it is
        // not visible, so the wait goes on until the new one is found.
        if (!QTest::qWaitFor([this] {
                d = pagina->findChild<DialogoEmparejar *>();
                return d && d->isVisible();
            }))
            return false;
        d->findChild<CampoTexto *>(u"campoNombre"_s)->establecerTexto(u"Caja 1"_s);
        return true;
    }
    QPushButton *boton() const override { return d->botonEmparejar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta("/dispositivos/emparejar", "POST"); }
    bool cierraAlGuardarse() const override { return false; }
    // Only "Cancelar" closes it.
    void cerrar() override { d->findChild<QPushButton *>(u"botonCancelar"_s)->click(); }
};

// ---- import -----------------------------------------------------------------------------------

// Rows may have been added or updated in part: the list cannot tell, so a new upload asks.
struct CasoImportacion : Caso
{
    EntornoPagina e;
    RutinasFalsas rutinas;
    std::unique_ptr<ClientesPage> pagina;
    QPointer<AsistenteImportacion> d;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        const Json ana{{"id_cliente", "k1"}, {"nombre", "Ana Ruiz"}};
        const Json balata{{"id_cliente", "k2"}, {"nombre", "Balata"}};
        e.servidor.responder("GET", "/niveles_precio/e1", Respuesta::json(Json::array()));
        // The reload does list the imported row, yet that settles nothing: this case reports
        // itself as not recognisable, and a new send has to ask even when the data shows the row.
        e.servidor.responderCon("GET", "/clientes/e1",
                                lectura(Json::array({ana}), Json::array({ana, balata})));
        // The preview is a POST too, but on its own path, so it does not add to `escrituras`,
        // which counts only the import itself.
        e.servidor.responder("POST", "/clientes/e1/importar/previsualizar",
                             Respuesta::json(vistaDetectada()));
        e.servidor.responderCon(
            "POST", "/clientes/e1/importar",
            escritura(Respuesta::json(parsearJson(
                R"({"total": 1, "exitosos": 1, "creados": 1, "actualizados": 0, "errores": []})"))));
        pagina = std::make_unique<ClientesPage>(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina->resize(1280, 900);
        pagina->show();
        if (!e.esperarCarga(*pagina))
            return false;
        return reabrir();
    }
    bool reabrir() override
    {
        d = abrirAsistente(pagina.get(), pagina->botonImportar());
        if (!d)
            return false;
        // The choice of file has to finish before the state is read. Only in the mapping state is
        // the assistant ready for the import button, so any other state counts as a failed
        // opening.
        esperar(d->elegirArchivo());
        return d->estado() == AsistenteImportacion::Estado::mapeo;
    }
    QPushButton *boton() const override { return d->botonImportar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta("/clientes/e1/importar", "POST"); }
    bool reconocible() const override { return false; }
};

// ---- inventory adjustment ---------------------------------------------------------------------

// The movements may be filtered; the product's reloaded stock tells whether the count landed.
struct CasoAjuste : Caso
{
    EntornoPagina e;
    std::unique_ptr<InventarioPage> pagina;
    QPointer<DialogoAjusteInventario> d;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        const Json movimiento = movimientoJson(u"n"_s, u"b1"_s, u"ajuste"_s, -12);
        // The same product with only its stock changed: 12 before the count and 0 after it.
        const auto balata = [](qint64 stock) {
            return Json::array({productoJson({u"b1"_s, u"Balata cerámica"_s, {}, {}, 400, stock})});
        };
        e.servidor.responderCon("GET", "/productos/12", lectura(balata(12), balata(0)));
        // The movement is 0 - 12 = -12, the difference that a count of 0 makes over a stock of 12.
        // This list and the product list change on the same flag, so a reload never shows one
        // without the other.
        e.servidor.responderCon("GET", "/inventario/12/movimientos",
                                lectura(Json::array(), Json::array({movimiento})));
        e.servidor.responderCon("POST", "/inventario/ajuste",
                                escritura(Respuesta::json(movimiento, 201)));
        pagina = std::make_unique<InventarioPage>(u"12"_s);
        pagina->resize(1100, 800);
        pagina->show();
        pagina->pestanas()->mostrarPestana(int(InventarioPage::Pestana::movimientos));
        MovimientosTab *tab = pagina->movimientosTab();
        if (!tab || !QTest::qWaitFor([tab] { return !tab->cargando(); }, 10000))
            return false;
        tab->botonAjuste()->click();
        // The dialog loads a catalogue of its own after it opens. Being visible is not enough,
        // since a product can be chosen only once that list has arrived.
        if (!QTest::qWaitFor(
                [&] {
                    d = pagina->findChild<DialogoAjusteInventario *>();
                    return d && d->isVisible() && !d->cargandoCatalogo();
                },
                10000))
            return false;
        d->elegirProducto(d->catalogo().constLast());
        // Zero is a valid count and is sent as such; it must not be confused with a field left
        // empty.
        d->campoConteo()->establecerTexto(u"0"_s);
        d->campoMotivo()->establecerTexto(u"Conteo físico"_s);
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta("/inventario/ajuste", "POST"); }
    QString figuras() const override { return d->stockElegido()->text(); }
    // With the count not applied the reload still gives 12. Showing 0 here would present the count
    // sent as if it were the stock recorded.
    QString figurasRecargadas() const override { return u"Stock actual: 12"_s; }
};

// ---- product save -----------------------------------------------------------------------------

struct CasoProducto : Caso
{
    EntornoPagina e;
    std::unique_ptr<ProductosPage> pagina;
    QPointer<DialogoEditorProducto> d;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        const Json bujia = productoJson({u"a"_s, u"Bujía"_s, u"BUJ-1"_s, {}, 90, 10});
        // Another product of the same name is not this one: the SKU tells them apart.
        const Json otra = productoJson({u"z"_s, u"Balata trasera"_s, u"BT-9"_s, {}, 120, 2});
        const Json nueva = productoJson({u"n"_s, u"Balata trasera"_s, u"BT-1"_s, {}, 125, 7});
        // The reload brings two products named "Balata trasera", neither of them there before, so
        // a match by name alone, or by there being something new, would not be proof.
        e.servidor.responderCon("GET", "/productos/e1",
                                lectura(Json::array({bujia}), Json::array({bujia, otra, nueva})));
        e.servidor.responderCon("POST", "/productos",
                                escritura(Respuesta::json(Json{{"id_producto", "n"}}, 201)));
        pagina = std::make_unique<ProductosPage>(u"e1"_s, u"Refaccionaria Centro"_s, true);
        pagina->resize(1280, 900);
        pagina->show();
        if (!e.esperarCarga(*pagina))
            return false;
        pagina->botonNuevo()->click();
        if (!QTest::qWaitFor([this] {
                d = qobject_cast<DialogoEditorProducto *>(dialogoVisible(pagina.get()));
                return d != nullptr;
            }))
            return false;
        QWidget *formulario = d->findChild<QWidget *>(u"formularioProducto"_s);
        const QList<QPair<QString, QString>> valores{{u"nombre"_s, u"Balata trasera"_s},
                                                     {u"sku"_s, u"BT-1"_s},
                                                     {u"precioCompra"_s, u"80"_s},
                                                     {u"precioVenta"_s, u"125"_s},
                                                     {u"stockActual"_s, u"7"_s}};
        for (const auto &[nombre, valor] : valores) {
            // The search stops at the form's direct children, so a field of the same name deeper
            // inside is not taken by mistake. A missing field ends the opening instead of sending
            // an incomplete product.
            auto *campo = formulario->findChild<CampoTexto *>(nombre, Qt::FindDirectChildrenOnly);
            if (!campo)
                return false;
            campo->establecerTexto(valor);
        }
        return true;
    }
    QPushButton *boton() const override { return d->botonGuardar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta("/productos", "POST"); }
};

// Turns the name in a test row into its case. Variant flags are set here, before the caller runs
// `abrir`, which reads them. An unknown name gives null, which the tests check before anything
// else, so a misspelt row fails instead of crashing.
std::unique_ptr<Caso> crearCaso(const QString &nombre)
{
    if (nombre == u"cobro de casco")
        return std::make_unique<CasoCasco>();
    if (nombre == u"cobro de casco, todas las ventas") {
        auto c = std::make_unique<CasoCasco>();
        c->todas = true;
        return c;
    }
    if (nombre == u"dictamen")
        return std::make_unique<CasoRmaAccion>();
    if (nombre == u"resolución de garantía") {
        auto c = std::make_unique<CasoRmaAccion>();
        c->resolver = true;
        return c;
    }
    if (nombre == u"usuario")
        return std::make_unique<CasoUsuario>();
    if (nombre == u"emparejamiento")
        return std::make_unique<CasoEmparejamiento>();
    if (nombre == u"importación")
        return std::make_unique<CasoImportacion>();
    if (nombre == u"ajuste")
        return std::make_unique<CasoAjuste>();
    if (nombre == u"producto")
        return std::make_unique<CasoProducto>();
    if (nombre == u"cliente")
        return std::make_unique<CasoContacto<ClientesPage>>("/clientes/e1", "/clientes",
                                                            "id_cliente");
    if (nombre == u"proveedor")
        return std::make_unique<CasoContacto<ProveedoresPage>>("/proveedores/e1", "/proveedores",
                                                               "id_proveedor");
    if (nombre == u"devolución parcial")
        return std::make_unique<CasoDevolucion>();
    if (nombre == u"cancelación") {
        auto c = std::make_unique<CasoDevolucion>();
        c->cancelar = true;
        return c;
    }
    // The path alone picks the operation: with "/a1/" in it the case pays account a1, and the
    // shorter paths further down open a new account on the same page.
    if (nombre == u"abono por cobrar")
        return std::make_unique<CasoCuentas<CuentasPorCobrarPage>>(kRutasCxC, "/cxc/a1/abonar");
    if (nombre == u"pago por pagar")
        return std::make_unique<CasoCuentas<CuentasPorPagarPage>>(kRutasCxP, "/cxp/a1/pagar");
    if (nombre == u"cuenta por cobrar")
        return std::make_unique<CasoCuentas<CuentasPorCobrarPage>>(kRutasCxC, "/cxc");
    if (nombre == u"cuenta por pagar")
        return std::make_unique<CasoCuentas<CuentasPorPagarPage>>(kRutasCxP, "/cxp");
    if (nombre == u"compra")
        return std::make_unique<CasoCompra>();
    if (nombre == u"recepción") {
        auto c = std::make_unique<CasoOrdenes>();
        c->recepcion = true;
        return c;
    }
    if (nombre == u"orden de compra")
        return std::make_unique<CasoOrdenes>();
    if (nombre == u"cotización")
        return std::make_unique<CasoCotizacion>();
    if (nombre == u"garantía")
        return std::make_unique<CasoRma>();
    if (nombre == u"entrega")
        return std::make_unique<CasoEntrega>();
    return {};
}

// Each name must have its branch in `crearCaso`, as the two are matched by text alone. The
// double-click and closed-dialog tests list their own names, so one added here joins
// `sinRespuesta` only.
const QStringList kCasos{u"devolución parcial"_s,
                         u"cancelación"_s,
                         u"abono por cobrar"_s,
                         u"pago por pagar"_s,
                         u"cuenta por cobrar"_s,
                         u"cuenta por pagar"_s,
                         u"compra"_s,
                         u"recepción"_s,
                         u"orden de compra"_s,
                         u"cliente"_s,
                         u"proveedor"_s,
                         u"cotización"_s,
                         u"garantía"_s,
                         u"entrega"_s,
                         u"usuario"_s,
                         u"emparejamiento"_s,
                         u"importación"_s,
                         u"ajuste"_s,
                         u"producto"_s,
                         u"cobro de casco"_s,
                         u"cobro de casco, todas las ventas"_s,
                         u"dictamen"_s,
                         u"resolución de garantía"_s};

// The question before a new send, once it is on screen.
QDialog *pregunta(QWidget *ventana)
{
    QDialog *encontrada = nullptr;
    // Visibility is checked as well as presence, because a question already dismissed can remain a
    // child of the window for a while. Without it, a second question could be answered on the
    // first one's buttons.
    const bool vista = QTest::qWaitFor([&] {
        encontrada = ventana->findChild<QDialog *>(u"tvxConfirmarAccion"_s);
        return encontrada && encontrada->isVisible();
    });
    // Null when no question came into view in the time `qWaitFor` allows, so callers must check
    // before reaching for its buttons.
    return vista ? encontrada : nullptr;
}

// The write shown by the reload: the dialog closed as saved and its page, or the form, says
// "Sí se guardó"; it went out once.
void comprobarGuardada(const Caso &c, const QPointer<QDialog> &dialogo, bool conDialogo)
{
    // `conDialogo` comes apart from the pointer because a closed dialog may already be deleted,
    // and the null pointer would then look like a form that never had one. A failed check returns
    // from this helper only, so callers make it their last step.
    if (conDialogo) {
        QTRY_VERIFY(!dialogo || !dialogo->isVisible());
        // If the dialog object is still there it must have ended as accepted: a dialog that was
        // rejected is hidden as well, but it would not mean saved.
        if (dialogo)
            QCOMPARE(dialogo->result(), int(QDialog::Accepted));
        // Retried, since the page may show its message a moment after the dialog closes. A case
        // that gives no message is not checked.
        if (c.mensajePagina())
            QTRY_COMPARE(*c.mensajePagina(), GuardiaReenvio::textoGuardada());
    } else {
        QCOMPARE(c.mensaje(), GuardiaReenvio::textoGuardada());
        QVERIFY(c.formularioVacio());
    }
    // Requests are left to settle before counting, so that a second send already under way would
    // still be seen.
    QVERIFY(esperarCalma());
    QCOMPARE(c.escrituras(), 1);
}

// The dialog of that kind on screen over `padre`, if any.
template <class D> D *abiertoDe(QWidget *padre)
{
    // Looks once, without waiting, so a caller that expects a dialog has to retry the call. Hidden
    // ones are passed over, as a closed dialog can stay in the tree until it is deleted.
    for (D *d : padre->findChildren<D *>())
        if (d->isVisible())
            return d;
    return nullptr;
}

// The last thing a guard said about its write.
QString ultimoAviso(const QSignalSpy &avisos)
{
    // The first argument of the signal is the text; the second, read by the callers, is true once
    // the write is known to be saved. Before any notice the text is empty.
    return avisos.isEmpty() ? QString() : avisos.constLast().at(0).toString();
}

// One write whose answer never comes, from the click to the dialog or form's last state.
void probarSinRespuesta(const QString &caso, ServidorFalso::Entrega entrega, Recarga recarga,
                        bool conRaton = false)
{
    std::unique_ptr<Caso> c = crearCaso(caso);
    QVERIFY(c);
    // Has to come before `abrir`, where the handlers take their copy of it.
    c->recarga = recarga;
    QVERIFY(c->abrir());
    // Shortened only after the page has loaded, so that a slow first load is not cut off. The late
    // answer comes after 1500 ms, well past the 300 ms given here, so the client gives up on it
    // first.
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
    QPointer<QDialog> dialogo = c->dialogo();
    // Noted now because the pointer empties itself once the dialog is deleted, and the final
    // checks differ between a dialog and a form.
    const bool conDialogo = dialogo;
    // A dialog that closes as saved takes its guard with it.
    QPointer<GuardiaReenvio> guardia = c->guardia();
    QVERIFY(guardia);
    // Both spies are in place before the click, so the clearing of the old notice is recorded as
    // the first entry and the warning as the second.
    QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
    QSignalSpy avisos(guardia.data(), &GuardiaReenvio::avisoCambiado);
    c->servidor().fijarEntrega(entrega, 1500ms);
    // Pressed with the mouse, the button takes the focus, as in use.
    if (conRaton)
        QTest::mouseClick(c->boton(), Qt::LeftButton);
    else
        c->boton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(c->escrituras(), 1, 10000);
    // While the reload runs nothing goes out, however often the button is pressed.
    QTRY_VERIFY_WITH_TIMEOUT(revisada.count() == 1 || (guardia && guardia->recargando()),
                             10000);
    // A quick reload may already be over when this is reached, and then there is nothing to
    // interrupt. The button is tried only when the reload was caught in progress.
    if (revisada.isEmpty()) {
        QVERIFY(!c->boton()->isEnabled());
        // The button is off, so this press must go nowhere. The counts checked later, still 1, are
        // what prove it.
        c->boton()->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
    // Restored before anything else is sent, so that the second send, further down, gets a proper
    // answer.
    c->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
    const auto visto = revisada.at(0).at(0).value<Reconocimiento>();
    // The send cleared what was said before; then the amber warning came first, as the
    // outcome became unknown.
    QVERIFY(avisos.size() >= 2);
    // The notices are checked in order: an empty one as the send leaves, then the amber warning
    // marked as not saved. The verdict of the reload is the last entry.
    QCOMPARE(avisos.at(0).at(0).toString(), QString());
    QVERIFY(avisos.at(1).at(0).toString().startsWith(u"No sabemos si se guardó"_s));
    QVERIFY(!avisos.at(1).at(1).toBool());

    if (c->reconocible() && recarga == Recarga::conLaEscritura) {
        QCOMPARE(visto, Reconocimiento::guardada);
        QVERIFY(avisos.last().at(0).toString().startsWith(u"Sí se guardó"_s));
        QVERIFY(avisos.last().at(1).toBool());
        if (!c->cierraAlGuardarse()) {
            // Paired without its code reaching this PC: it stays open to say so, and
            // "Emparejar" gives way to revoking it.
            QVERIFY(dialogo && dialogo->isVisible());
            // With the device already paired, a visible "Emparejar" would invite a second pairing.
            QVERIFY(!c->boton()->isVisible());
            QVERIFY(esperarCalma());
            QCOMPARE(c->escrituras(), 1);
            return;
        }
        comprobarGuardada(*c, dialogo, conDialogo);
        return;
    }
    // Not in the reload, or the reload failed: nothing is proven either way. The warning
    // stays in amber with a second line, the figures are the reloaded ones, and a new send
    // asks first.
    QVERIFY(visto != Reconocimiento::guardada);
    // A failed reload and one that lacks the write are different verdicts: the first read nothing,
    // the second read the data and did not find it. The import is left out, since the list cannot
    // settle it either way.
    if (c->reconocible())
        QCOMPARE(visto, recarga == Recarga::fallida ? Reconocimiento::incierta
                                                    : Reconocimiento::noAparece);
    // The exact second line is required only when the write was looked for and not found. After a
    // failed reload it is enough that a second line explains it.
    const QString aviso = avisos.last().at(0).toString();
    QVERIFY2(aviso.startsWith(u"No sabemos si se guardó"_s), qPrintable(aviso));
    QVERIFY(!avisos.last().at(1).toBool());
    QVERIFY(!aviso.contains(u"No se guardó"_s));
    if (visto == Reconocimiento::noAparece)
        QVERIFY(aviso.endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()));
    else
        QVERIFY2(aviso.contains(u'\n') || !c->reconocible(), qPrintable(aviso));
    // The form must repeat the guard's text in full, both lines, and not a message of its own.
    // Dialogs are left out, since their warning is inside them.
    if (!dialogo && visto == Reconocimiento::noAparece && !c->mensaje().isEmpty())
        QCOMPARE(c->mensaje(), aviso);
    if (dialogo)
        QVERIFY(dialogo->isVisible());
    // The button comes back even though the doubt remains: the person may decide to send again,
    // and the question, not a dead button, is what protects against a duplicate.
    QVERIFY(c->boton()->isEnabled());
    // After a failed reload there are no new figures to compare with.
    if (recarga != Recarga::fallida)
        QCOMPARE(c->figuras(), c->figurasRecargadas());
    QVERIFY(guardia->dudosa());
    QVERIFY(guardia->otraMiradaPendiente());
    // The question is looked for below the button's own window, which is the dialog for a dialog
    // and the page for a form, so the same steps serve both.
    QWidget *ventana = c->boton()->window();
    // The guard turns clicks away for a moment after an outcome shows, and a press made too early
    // would be swallowed without any question.
    QTRY_VERIFY(guardia->admiteClic());
    c->boton()->click();
    QDialog *duda = pregunta(ventana);
    QVERIFY(duda);
    // The wording is written out here instead of being taken from `textoPregunta()`, so a change
    // to the text itself is noticed too.
    QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(),
             u"Puede que ya se haya registrado. Revisa la lista; ¿registrarlo de nuevo?"_s);
    c->boton()->click(); // a click behind the question sends nothing
    duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
    QVERIFY(esperarCalma());
    // Still 1 after the press behind the question and after the refusal: opening the question
    // sends nothing by itself.
    QCOMPARE(c->escrituras(), 1);
    QTRY_VERIFY(guardia->admiteClic()); // past the double-click pause
    c->boton()->click();
    duda = pregunta(ventana);
    QVERIFY(duda);
    duda->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
    // Confirming is what lets the second request go, and it leaves under normal delivery, so it
    // raises no new doubt.
    QTRY_COMPARE_WITH_TIMEOUT(c->escrituras(), 2, 10000);
    // The send leaving takes the verdict of the one before with it.
    QCOMPARE(avisos.last().at(0).toString(), QString());
    QVERIFY(esperarCalma());
    QCOMPARE(c->escrituras(), 2);
    // The second send was answered, so the dialog may have closed and been deleted by itself; only
    // one still there needs closing.
    if (dialogo)
        dialogo->reject();
}

} // namespace

// Runs the shared cases through `probarSinRespuesta` and then the situations that need steps or
// servers of their own, such as two identical sends, a tab rebuilt while in doubt or a pairing
// whose secret was lost. Each row builds its own page and server, so rows depend on each other
// only through what `initTestCase` sets for the whole process.
class TstSinSegundoEnvio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fixes the zone the application works in, so dates do not depend on the machine running
        // the tests.
        establecerZonaHorariaActiva(u"America/Mexico_City"_s);
        // `QSignalSpy` stores arguments through the metatype system, so the type must be known to
        // it before a spy can record the verdicts of `revisada` and the tests can read them back.
        qRegisterMetaType<tvx::Reconocimiento>();
        // The later look is taken by the tests themselves (mirarOtraVez), never by the clock.
        GuardiaReenvio::fijarEsperaOtraMirada(std::chrono::hours(1));
    }

    void sinRespuesta_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::addColumn<Recarga>("recarga");
        const QList<QPair<const char *, ServidorFalso::Entrega>> entregas{
            {"cierra", ServidorFalso::Entrega::aplicarYCerrar},
            {"tarde", ServidorFalso::Entrega::aplicarYResponderTarde}};
        const QList<QPair<const char *, Recarga>> recargas{
            {"se guardó", Recarga::conLaEscritura},
            {"no se guardó", Recarga::sinLaEscritura},
            {"no se sabe", Recarga::fallida}};
        // Each case meets both deliveries and the three reloads. That is 23 × 2 × 3 = 138
        // combinations, less the 3 late ones of the import: 135 rows.
        for (const QString &caso : kCasos)
            for (const auto &[nombreEntrega, entrega] : entregas)
                for (const auto &[nombreRecarga, recarga] : recargas)
                    // An upload waits minutes for its answer: it never times out in a test.
                    if (caso != u"importación"_s ||
                        entrega != ServidorFalso::Entrega::aplicarYResponderTarde)
                        QTest::addRow("%s, %s, %s", qPrintable(caso), nombreEntrega, nombreRecarga)
                            << caso << entrega << recarga;
    }

    void sinRespuesta()
    {
        QFETCH(QString, caso);
        QFETCH(ServidorFalso::Entrega, entrega);
        QFETCH(Recarga, recarga);
        probarSinRespuesta(caso, entrega, recarga);
    }

    // The same with a screen reader at work and the button pressed with the mouse: every change
    // it hears of, it reads at once (the object, its parent and its children) and again a turn
    // later, walking the windows, as an assistive client does through the platform. Nothing it
    // reads may be gone.
    void sinRespuestaConLector_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::addColumn<Recarga>("recarga");
        // Each of the two dialogs meets both endings: one closes under the reader as the write is
        // found, and the other stays open with a warning that changes while it is being read.
        for (const char *caso : {"producto", "cliente"}) {
            QTest::addRow("%s, tarde, se guardó", caso)
                << QString::fromUtf8(caso) << ServidorFalso::Entrega::aplicarYResponderTarde
                << Recarga::conLaEscritura;
            QTest::addRow("%s, cierra, no se sabe", caso)
                << QString::fromUtf8(caso) << ServidorFalso::Entrega::aplicarYCerrar
                << Recarga::fallida;
        }
    }
    void sinRespuestaConLector()
    {
        QFETCH(QString, caso);
        QFETCH(ServidorFalso::Entrega, entrega);
        QFETCH(Recarga, recarga);
        // Created before the page and destroyed after it, because the page lives inside
        // `probarSinRespuesta`. The reader is therefore still listening while the dialog and the
        // page are torn down.
        const LectorPantalla lector;
        QVERIFY(lector.activo());
        // The counter is static and runs on from one row to the next, so only the difference shows
        // that this row was read.
        const int antes = LectorPantalla::leidos();
        // The last argument presses with the mouse, which also moves the focus to the button and
        // gives the reader that change to follow.
        probarSinRespuesta(caso, entrega, recarga, true);
        // On a desktop platform the client on the accessibility bus reads instead.
        if (QGuiApplication::platformName() == u"offscreen"_s)
            QVERIFY(LectorPantalla::leidos() > antes);
    }

    // The server applies the write only after the client has reloaded: the reload does not show
    // it, which proves nothing; the amber warning stays, the figures are the reloaded ones, and
    // the later look shows it and says "Sí se guardó".
    void aplicadaTrasLaRecarga_data()
    {
        QTest::addColumn<QString>("caso");
        // One dialog that adds a record, one that changes an existing account, and one form on the
        // page with no dialog at all.
        QTest::newRow("alta de proveedor") << u"proveedor"_s;
        QTest::newRow("abono por cobrar") << u"abono por cobrar"_s;
        QTest::newRow("compra") << u"compra"_s;
    }
    void aplicadaTrasLaRecarga()
    {
        QFETCH(QString, caso);
        std::unique_ptr<Caso> c = crearCaso(caso);
        QVERIFY(c);
        QVERIFY(c->abrir());
        QPointer<QDialog> dialogo = c->dialogo();
        const bool conDialogo = dialogo;
        QPointer<GuardiaReenvio> guardia = c->guardia();
        QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
        QSignalSpy avisos(guardia.data(), &GuardiaReenvio::avisoCambiado);
        // Holds the write back: the request is received and counted, but its handler does not run
        // until `aplicarAplazadas`. The applied flag is still false when the page reloads, so that
        // read gives the old data.
        c->servidor().fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        c->boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        c->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(c->servidor().aplazadas(), 1);
        // The page did read its data and did not find the write. The same verdict would follow had
        // the write been lost, which is why nothing may be concluded from it.
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        const QString aviso = ultimoAviso(avisos);
        QVERIFY2(aviso.startsWith(u"No sabemos si se guardó"_s), qPrintable(aviso));
        QVERIFY(aviso.endsWith(u"\nTodavía no aparece en la información actualizada; puede que "
                               u"el servidor aún lo esté guardando."_s));
        // A null dialog means the purchase form, which cannot be closed and is checked through the
        // page's message instead.
        QVERIFY(!dialogo || dialogo->isVisible());
        if (!dialogo)
            QCOMPARE(c->mensaje(), aviso);
        QCOMPARE(c->figuras(), c->figurasRecargadas());
        QVERIFY(c->boton()->isEnabled());
        QVERIFY(guardia->dudosa());

        // It lands; the later look finds it.
        QVERIFY(guardia->otraMiradaPendiente());
        // Runs the handler held since the click, which sets the applied flag; the reads from here
        // on include the write. The 1 returned confirms that there was exactly one to run.
        QCOMPARE(c->servidor().aplicarAplazadas(), 1);
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 2, 20000);
        // The same guard changes its verdict without any new send, and `comprobarGuardada` then
        // confirms that the count is still 1.
        QCOMPARE(revisada.at(1).at(0).value<Reconocimiento>(), Reconocimiento::guardada);
        comprobarGuardada(*c, dialogo, conDialogo);
    }

    // A dialog closed while its write is in doubt: the one opened next for the same write asks
    // before sending, and nothing goes when the person says no.
    void dudaTrasCerrarElDialogo_data()
    {
        QTest::addColumn<QString>("caso");
        // Only cases that implement `reabrir` can be listed here: with the default one, which
        // returns false, the row would fail as soon as the dialog is to be opened again.
        for (const char *caso : {"devolución parcial", "cancelación", "abono por cobrar",
                                 "pago por pagar", "cuenta por cobrar", "dictamen",
                                 "resolución de garantía", "usuario", "emparejamiento",
                                 "importación"})
            QTest::newRow(caso) << QString::fromUtf8(caso);
    }
    void dudaTrasCerrarElDialogo()
    {
        QFETCH(QString, caso);
        std::unique_ptr<Caso> c = crearCaso(caso);
        QVERIFY(c);
        QVERIFY(c->abrir());
        QPointer<QDialog> dialogo = c->dialogo();
        QSignalSpy revisada(c->guardia(), &GuardiaReenvio::revisada);
        // The write stays held to the very end of this test, so the doubt cannot be settled while
        // the second dialog is being tried.
        c->servidor().fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        c->boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        c->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        QTRY_VERIFY(c->boton()->isEnabled());
        c->cerrar();
        QTRY_VERIFY(!dialogo || !dialogo->isVisible());
        // Whatever the closed dialog left running must be over before the new one opens, or its
        // requests could be taken for those of the new dialog.
        QVERIFY(esperarCalma());

        QVERIFY(c->reabrir());
        QPointer<QDialog> nuevo = c->dialogo();
        // It has to be another object and not the old one shown again, because the question must
        // then come from a doubt kept outside the dialog.
        QVERIFY(nuevo && nuevo != dialogo);
        QTRY_VERIFY(c->boton()->isEnabled());
        c->boton()->click();
        // Sent with no question, it would close as saved.
        QDialog *duda = nullptr;
        // Either outcome ends the wait; the check below tells them apart.
        (void)QTest::qWaitFor([&] {
            // The new dialog is checked on each turn because it may be deleted during the wait:
            // had it sent without asking, it would have closed as saved.
            duda = nuevo ? nuevo->findChild<QDialog *>(u"tvxConfirmarAccion"_s) : nullptr;
            return !nuevo || (duda && duda->isVisible());
        });
        QVERIFY2(nuevo && duda, "enviado de nuevo sin preguntar");
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // One request in all, and it is still held: the second press sent nothing, and the first
        // send did not land meanwhile.
        QCOMPARE(c->escrituras(), 1);
        QCOMPARE(c->servidor().aplazadas(), 1);
    }

    // A supplier sent again after the question, identical to the first send and to one that was
    // there before: the first send's record, landed meanwhile, does not prove the second. Only
    // as many new records as sends in doubt do.
    void segundoEnvioIdentico()
    {
        EntornoPagina e;
        const Json anterior{
            {"id_proveedor", "k1"}, {"nombre", "Llantera Sánchez"}, {"telefono", "4421234567"}};
        // The list is shared by both handlers and grows with each write applied, so the reads
        // always show the number of suppliers that really landed. A single applied flag could not
        // tell one landing from two.
        auto lista = std::make_shared<Json>(Json::array({anterior}));
        e.servidor.responderCon("GET", "/proveedores/e1",
                                [lista](const Solicitud &) { return Respuesta::json(*lista); });
        e.servidor.responderCon("POST", "/proveedores", [lista](const Solicitud &) {
            // The id comes from the size of the list before adding: with k1 there the first write
            // becomes k2 and the second k3. In all else the three suppliers are equal.
            Json nuevo{{"id_proveedor", "k" + std::to_string(lista->size() + 1)},
                       {"nombre", "Llantera Sánchez"},
                       {"telefono", "4421234567"}};
            lista->push_back(nuevo);
            return Respuesta::json(nuevo, 201);
        });
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina.resize(1280, 900);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        pagina.botonNuevo()->click();
        QPointer<DialogoGuardado> d;
        QTRY_VERIFY((d = qobject_cast<DialogoGuardado *>(dialogoVisible(&pagina))));
        const QList<CampoTexto *> campos = d->findChildren<CampoTexto *>();
        campos.value(0)->establecerTexto(u"Llantera Sánchez"_s);
        campos.value(1)->establecerTexto(u"4421234567"_s);
        GuardiaReenvio *guardia = d->guardia();
        QSignalSpy revisada(guardia, &GuardiaReenvio::revisada);
        QSignalSpy avisos(guardia, &GuardiaReenvio::avisoCambiado);

        // Stays in force for both sends, so each waits until the test lets it land.
        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        d->botonAceptar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        // The supplier k1 has the same name and phone, but it was there before the send and
        // therefore proves nothing.
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        // The first send lands before the second leaves.
        QCOMPARE(e.servidor.aplicarAplazadas(), 1);
        QTRY_VERIFY(guardia->admiteClic());
        d->botonAceptar()->click();
        QDialog *duda = pregunta(d);
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 2, 20000);
        // At this point there are two sends in doubt and the list holds k1 and k2: one new record
        // for two sends. It cannot be said which of them it belongs to, so it must not settle the
        // doubt.
        QCOMPARE(e.servidor.cuenta("/proveedores", "POST"), 2);
        QCOMPARE(e.servidor.aplazadas(), 1);
        // The reload holds the first send's record: not this one.
        QCOMPARE(revisada.at(1).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        QVERIFY(d && d->isVisible());
        QVERIFY2(!ultimoAviso(avisos).contains(u"Sí se guardó"_s), qPrintable(ultimoAviso(avisos)));
        QVERIFY(guardia->dudosa());

        // The second lands too: now the reload shows both.
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        // The second held write lands as k3.
        QCOMPARE(e.servidor.aplicarAplazadas(), 1);
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 3, 20000);
        // Two sends in doubt and two new records, k2 and k3, so now each send is accounted for and
        // the dialog may close as saved.
        QCOMPARE(revisada.at(2).at(0).value<Reconocimiento>(), Reconocimiento::guardada);
        QTRY_VERIFY(!d || !d->isVisible());
        // The bar is looked up at each try because it may appear only after the dialog has closed.
        QTRY_COMPARE(barraActual(&pagina) ? barraActual(&pagina)->texto() : QString(),
                     GuardiaReenvio::textoGuardada());
        QCOMPARE(e.servidor.cuenta("/proveedores", "POST"), 2);
    }

    // "Facturar" with no answer: the invoices reload and tell whether that sale got one (an
    // invoice of it cancelled earlier does not count); otherwise, or when the reload fails, the
    // warning stays and the next "Facturar" of that sale asks first.
    void facturaSinRespuesta_data()
    {
        // Three endings: the invoice is there at the first reload, it lands only after it, or the
        // reload cannot be read although the invoice exists.
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::addColumn<bool>("recargaFalla");
        QTest::newRow("la recarga la muestra") << ServidorFalso::Entrega::aplicarYCerrar << false;
        QTest::newRow("llega tras la recarga") << ServidorFalso::Entrega::aplicarDespues << false;
        QTest::newRow("la recarga falla") << ServidorFalso::Entrega::aplicarYCerrar << true;
    }
    void facturaSinRespuesta()
    {
        QFETCH(ServidorFalso::Entrega, entrega);
        QFETCH(bool, recargaFalla);
        auto emitida = std::make_shared<bool>(false);
        auto enviada = std::make_shared<bool>(false);
        // A cancelled invoice of the same sale, V7, is in the list from the start. Looking only
        // for an invoice of that sale would take it for the answer.
        Json cancelada = factura(3, "cancelada");
        cancelada["id_venta"] = "V7";
        cancelada["folio_venta_display"] = "V-107";
        const Json nueva = factura(7);
        PaginaFacturacion p(
            [=](ServidorFalso &s) {
                s.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(ventas(7)));
                s.responderCon("GET", kRutaFacturas, [=](const Solicitud &) {
                    // Goes by `enviada`, so the tab's first load works and only the reads after
                    // the send fail.
                    if (recargaFalla && *enviada)
                        return Respuesta::error(500, u"Falla interna"_s);
                    Json lista = Json::array({cancelada});
                    if (*emitida)
                        lista.push_back(nueva);
                    return Respuesta::json(lista);
                });
                s.responderCon("POST", "/facturacion/generar", [=](const Solicitud &) {
                    *enviada = true;
                    *emitida = true;
                    return Respuesta::json(nueva);
                });
            },
            1);
        QVERIFY(QTest::qWaitFor([&p] { return p.generar() && !p.generar()->buscando(); }, 20000));
        GenerarFacturaTab *tab = p.generar();
        p.e.servidor.fijarEntrega(entrega);
        tab->tarjetas()[6].facturar->click();
        // The seven sales make V7 the card at index 6. The guard is asked for only after the
        // press, and the spy still misses nothing, since the answer cannot be handled until
        // control returns to the event loop.
        QPointer<GuardiaReenvio> guardia = tab->guardiaFactura(u"V7"_s);
        QVERIFY(guardia);
        QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        const QString barra = PaginaFacturacion::textoBarra(tab);
        if (entrega == ServidorFalso::Entrega::aplicarYCerrar && !recargaFalla) {
            QCOMPARE(barra,
                     u"Sí se guardó: la información actualizada ya incluye la factura A-7."_s);
            QCOMPARE(PaginaFacturacion::colorBarra(tab), colorDeMensaje(TipoMensaje::exito));
            // Once the invoice is found the doubt is settled, so a later press has no reason to
            // ask.
            QVERIFY(!guardia->dudosa());
            QTRY_VERIFY(tab->tarjetas()[6].facturar->isEnabled());
            return;
        }
        QVERIFY2(barra.startsWith(u"No sabemos si se guardó"_s), qPrintable(barra));
        QCOMPARE(PaginaFacturacion::colorBarra(tab), colorDeMensaje(TipoMensaje::aviso));
        // Everything after the first line break, that is, the explanation below the warning.
        const QString segunda = barra.section(u'\n', 1);
        // After a failed reload there must be an explanation, but not the one that says the
        // invoice does not appear yet, because the list was never read.
        if (recargaFalla)
            QVERIFY2(!segunda.isEmpty() && segunda != GuardiaReenvio::textoTodaviaNo(),
                     qPrintable(barra));
        else
            QCOMPARE(segunda, GuardiaReenvio::textoTodaviaNo());
        // The next "Facturar" of that sale asks; dismissed, nothing goes.
        QTRY_VERIFY(guardia->admiteClic());
        // The guard and the button are waited for separately: one may still be in its pause while
        // the other is already on, and both are needed for the press to raise the question.
        QTRY_VERIFY(tab->tarjetas()[6].facturar->isEnabled());
        tab->tarjetas()[6].facturar->click();
        QDialog *duda = pregunta(tab->window());
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        // Only the deferred row has something left to land. In the row with the failing reload the
        // invoice was applied at the start.
        if (entrega != ServidorFalso::Entrega::aplicarDespues)
            return;
        // It landed after all: the later look names the invoice.
        QCOMPARE(p.e.servidor.aplicarAplazadas(), 1);
        QTRY_VERIFY(guardia->admiteClic()); // the question has gone
        // The look is taken on the same guard, which remembers the sale it was for, so the message
        // can name the invoice found and not just say that something was saved.
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 2, 20000);
        QCOMPARE(PaginaFacturacion::textoBarra(tab),
                 u"Sí se guardó: la información actualizada ya incluye la factura A-7."_s);
    }

    // "Generar factura" is built anew each time it is shown: a doubt left by a "Facturar" with
    // no answer outlives the tab, and that sale's next "Facturar" asks first.
    void facturaDudaTrasCambiarDePestana()
    {
        auto emitida = std::make_shared<bool>(false);
        PaginaFacturacion p(
            [=](ServidorFalso &s) {
                s.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(ventas(7)));
                s.responder("GET", "/facturacion/empresa/12", Respuesta::json(configFiscal()));
                s.responder("GET", "/facturacion/catalogos", Respuesta::json(catalogos()));
                s.responderCon("GET", kRutaFacturas, [=](const Solicitud &) {
                    return Respuesta::json(*emitida ? Json::array({factura(7)}) : Json::array());
                });
                s.responderCon("POST", "/facturacion/generar", [=](const Solicitud &) {
                    *emitida = true;
                    return Respuesta::json(factura(7));
                });
            },
            1);
        // The tab is asked for again on each turn, because it is replaced when it is shown again;
        // the same wait serves before and after the change.
        const auto listo = [&p] {
            return QTest::qWaitFor([&p] { return p.generar() && !p.generar()->buscando(); },
                                   20000);
        };
        QVERIFY(listo());
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        p.generar()->tarjetas()[6].facturar->click();
        // Held in a `QPointer` so that the test can see it die when the tab goes.
        QPointer<GuardiaReenvio> guardia = p.generar()->guardiaFactura(u"V7"_s);
        QVERIFY(guardia);
        QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);

        // "Historial", then back: the tab and its guards are new.
        p.pagina->pestanas()->mostrarPestana(2);
        p.pagina->pestanas()->mostrarPestana(1);
        // The old guard must really be gone before going on. Otherwise the question below could
        // come from it, and would not prove that the doubt is kept elsewhere.
        QTRY_VERIFY(!guardia);
        QVERIFY(listo());
        GenerarFacturaTab *tab = p.generar();
        QTRY_VERIFY(tab->tarjetas()[6].facturar->isEnabled());
        tab->tarjetas()[6].facturar->click();
        QDialog *duda = pregunta(tab->window());
        QVERIFY(duda);
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // The write is still held and no other went out, so the count stays at 1.
        QCOMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        // Another sale has no doubt: it goes at once.
        QTRY_VERIFY(tab->tarjetas()[5].facturar->isEnabled());
        // The card at index 5 is another sale. Its request goes with no question and takes the
        // count from 1 to 2, so the doubt belongs to one sale and not to the tab.
        tab->tarjetas()[5].facturar->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.e.servidor.cuenta("/facturacion/generar", "POST"), 2, 20000);
    }

    // An action on a quote with no answer: a conversion (a sale, money) and a change of state.
    // The reloaded quote tells: its lines sold the units sent, or it is in the new state, and
    // the page says "Sí se guardó"; otherwise the warning stays, the card offers the action
    // again and it asks before anything goes, and the later look finds what landed meanwhile.
    void accionDeCotizacionSinRespuesta_data()
    {
        // A conversion and a change of state, each seen at the first reload or only later. They
        // are recognised differently: the first by the units its lines sold, the second by the
        // quote's state.
        QTest::addColumn<bool>("convertir");
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::newRow("conversión, la recarga la muestra")
            << true << ServidorFalso::Entrega::aplicarYCerrar;
        QTest::newRow("conversión, llega tras la recarga")
            << true << ServidorFalso::Entrega::aplicarDespues;
        QTest::newRow("apartado, la recarga lo muestra")
            << false << ServidorFalso::Entrega::aplicarYCerrar;
        QTest::newRow("apartado, llega tras la recarga")
            << false << ServidorFalso::Entrega::aplicarDespues;
    }
    void accionDeCotizacionSinRespuesta()
    {
        QFETCH(bool, convertir);
        QFETCH(ServidorFalso::Entrega, entrega);
        EntornoPagina e;
        CotizacionesFalsas cotizaciones(e.servidor);
        e.servidor.responder("GET", "/clientes/12", Respuesta::json(Json::array()));
        e.servidor.responder("GET", "/productos/12", Respuesta::json(Json::array()));
        e.servidor.responder("GET", "/niveles_precio/12", Respuesta::json(Json::array()));
        cotizaciones.agregar(cotizacionJson(
            u"q1"_s, u"abierta"_s,
            {{u"d1"_s, u"Amortiguador"_s, 2, 120.50}, {u"d2"_s, u"Rótula"_s, 1, 80}}));
        CotizacionesPage pagina(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina.resize(1280, 900);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        const QString accion = convertir ? u"Convertir a venta"_s : u"Apartar"_s;
        // The card is searched for at each call, because a reload may rebuild the cards. It gives
        // null while the quote is not listed, so waits must test the result before using it.
        const auto boton = [&]() -> QPushButton * {
            for (CotizacionCard *t : pagina.tarjetas())
                if (t->cotizacion().idCotizacion == u"q1"_s)
                    return t->boton(accion);
            return nullptr;
        };
        const char *ruta = convertir ? "/cotizaciones/q1/convertir" : "/cotizaciones/q1/apartar";
        // A conversion creates a sale, so its message names it; the change of state uses the plain
        // one.
        const QString guardado =
            GuardiaReenvio::textoGuardada(convertir ? u"la venta de la cotización COT-0001"_s
                                                    : QString());

        e.servidor.fijarEntrega(entrega);
        QTRY_VERIFY(boton() && boton()->isEnabled());
        boton()->click();
        // A conversion goes through two dialogs, the units and then the payment, and the request
        // leaves only after the second. Setting the quote aside sends at once.
        if (convertir) {
            DialogoConvertir *cantidades = nullptr;
            QTRY_VERIFY((cantidades = abiertoDe<DialogoConvertir>(&pagina)));
            cantidades->botonConvertir()->click();
            DialogoCobrar *cobro = nullptr;
            QTRY_VERIFY((cobro = abiertoDe<DialogoCobrar>(&pagina)));
            cobro->botonCobrar()->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(e.servidor.cuenta(ruta, "POST"), 1, 20000);
        const auto aviso = [&pagina] {
            return barraActual(&pagina) ? barraActual(&pagina)->texto() : QString();
        };
        if (entrega == ServidorFalso::Entrega::aplicarYCerrar) {
            // Here the success line is the end of the story; the count below then confirms that
            // the recovery was done by reading and not by sending again.
            QTRY_COMPARE_WITH_TIMEOUT(pagina.lineaExito(), std::optional(guardado), 20000);
            e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
            QVERIFY(esperarCalma());
            QCOMPARE(e.servidor.cuenta(ruta, "POST"), 1);
            return;
        }
        // The wait is for the second line. The warning itself appears before the reload has
        // finished, so waiting for that alone would let the test go on too early.
        QTRY_VERIFY_WITH_TIMEOUT(aviso().endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()), 20000);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY2(aviso().startsWith(u"No sabemos si se guardó"_s), qPrintable(aviso()));
        QVERIFY(!pagina.lineaExito());

        // Offered again, it asks first; dismissed, nothing opens and nothing goes.
        const auto tipo = convertir ? CotizacionesPage::Accion::convertir
                                    : CotizacionesPage::Accion::apartar;
        // The guard is kept per quote and action, so a doubt about converting q1 is not one about
        // setting it aside.
        QPointer<GuardiaReenvio> guardia = pagina.guardiaAccion(u"q1"_s, tipo);
        QVERIFY(guardia);
        QTRY_VERIFY(boton() && boton()->isEnabled() && guardia->admiteClic());
        boton()->click();
        QDialog *duda = pregunta(&pagina);
        QVERIFY(duda);
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // The question comes before the dialog of units, so dismissing it leaves nothing open and
        // the person has not filled anything in vain.
        QVERIFY(!abiertoDe<DialogoConvertir>(&pagina));
        QCOMPARE(e.servidor.cuenta(ruta, "POST"), 1);

        // It lands; the later look finds it.
        QCOMPARE(e.servidor.aplicarAplazadas(), 1);
        QTRY_VERIFY(guardia->admiteClic());
        // The page recovers the outcome with no new press, and the single request counted below is
        // the one sent at the start.
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(pagina.lineaExito(), std::optional(guardado), 20000);
        QCOMPARE(e.servidor.cuenta(ruta, "POST"), 1);
    }

    // A claim sent for technical review with no answer: the reloaded claim in review says
    // "Sí se guardó"; one still received proves nothing, and the next press asks first.
    void accionDeGarantiaSinRespuesta_data()
    {
        QTest::addColumn<bool>("seVe");
        QTest::newRow("la recarga la muestra") << true;
        QTest::newRow("no aparece") << false;
    }
    void accionDeGarantiaSinRespuesta()
    {
        QFETCH(bool, seVe);
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s)}));
        auto aplicada = std::make_shared<bool>(false);
        // The state of the claim is the only thing that changes between reads, so it is the only
        // evidence the page has.
        p.e.servidor.responderCon("GET", "/rma/E1", [aplicada](const Solicitud &) {
            return Respuesta::json(
                Json::array({rmaJson(u"R1"_s, *aplicada ? "revision_tecnica" : "recibido")}));
        });
        // In the row where it does not appear, the request arrives and is handled but the claim
        // stays "recibido". The connection is closed in both rows, so the page cannot tell them
        // apart until it reloads.
        p.e.servidor.responderCon("PUT", "/rma/R1/revision-tecnica", [=](const Solicitud &) {
            *aplicada = seVe;
            return Respuesta::json(rmaJson(u"R1"_s, "revision_tecnica"));
        });
        QVERIFY(p.abrirRma());
        QVERIFY(p.misRma());
        const QString accion = u"Iniciar revisión técnica"_s;
        // The card must both exist and offer this action, which depends on the state the claim was
        // read in.
        QTRY_VERIFY(p.tarjeta(u"R1"_s) && p.tarjeta(u"R1"_s)->boton(accion));
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        p.tarjeta(u"R1"_s)->boton(accion)->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.e.servidor.cuenta("/rma/R1/revision-tecnica", "PUT"), 1, 20000);
        if (seVe) {
            QTRY_COMPARE_WITH_TIMEOUT(p.textoBarra(), GuardiaReenvio::textoGuardada(), 20000);
            return;
        }
        // This second line means the reload is over and was read; only then is the delivery put
        // back to normal for what follows.
        QTRY_VERIFY_WITH_TIMEOUT(p.textoBarra().endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()),
                                 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY2(p.textoBarra().startsWith(u"No sabemos si se guardó"_s), qPrintable(p.textoBarra()));
        // The action is offered again because the claim was read as still received. The card is
        // fetched anew, as the reload may have replaced it.
        QTRY_VERIFY(p.tarjeta(u"R1"_s) && p.tarjeta(u"R1"_s)->boton(accion)->isEnabled());
        // The guard is found by claim and by the label of the action, the same label used to find
        // the button.
        QPointer<GuardiaReenvio> guardia = p.tab()->lista()->guardiaAccion(u"R1"_s, accion);
        QVERIFY(guardia);
        QTRY_VERIFY(guardia->admiteClic());
        p.tarjeta(u"R1"_s)->boton(accion)->click();
        QDialog *duda = pregunta(p.pagina.get());
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(p.e.servidor.cuenta("/rma/R1/revision-tecnica", "PUT"), 1);
    }

    // A core returned or marked lost with no answer: the charge read in the state it leads to
    // says "Sí se guardó"; one still pending proves nothing, and the next press, even on the
    // list built again, asks first.
    void accionDeCascoSinRespuesta_data()
    {
        QTest::addColumn<bool>("devolver");
        QTest::addColumn<bool>("seVe");
        QTest::newRow("devolver, la recarga lo muestra") << true << true;
        QTest::newRow("devolver, no aparece") << true << false;
        QTest::newRow("perdido, la recarga lo muestra") << false << true;
        QTest::newRow("perdido, no aparece") << false << false;
    }
    void accionDeCascoSinRespuesta()
    {
        QFETCH(bool, devolver);
        QFETCH(bool, seVe);
        TabCascos t;
        // Used twice: as the state the core ends in and as the value of the query that must then
        // list it.
        const QString hacia = devolver ? u"devuelto"_s : u"perdido"_s;
        const char *ruta = devolver ? "/cascos/K1/devolver" : "/cascos/K1/marcar-perdido";
        auto aplicada = std::make_shared<bool>(false);
        // The view asks for one state at a time, and the core is in exactly one list: that of
        // "pendiente" before the write and that of `hacia` after it. A request with no state
        // matches neither and gets an empty list.
        t.e.servidor.responderCon("GET", "/cascos/E1", [=](const Solicitud &s) {
            const QString estado = s.valorConsulta(u"estado"_s).value_or(QString());
            const bool ahi = estado == (*aplicada ? hacia : u"pendiente"_s);
            // The converted text lives until the end of this expression, long enough for the call
            // that takes its pointer.
            return Respuesta::json(ahi ? Json::array({cascoJson(1, estado.toUtf8().constData())})
                                       : Json::array());
        });
        // Where the change must not be seen the flag stays false, and the core goes on being
        // listed as pending.
        t.e.servidor.responderCon("PUT", ruta, [=](const Solicitud &) {
            *aplicada = seVe;
            return Respuesta::json(cascoJson(1, hacia.toUtf8().constData()));
        });
        t.abrir();
        QPointer<CascosPendientesView> v = t.pendientes();
        // Null while there is no view, it is loading or it has no cards, so a retried check on it
        // waits for all three. It captures `v` by reference and so follows the pointer when a new
        // view is assigned below.
        const auto boton = [&]() -> QPushButton * {
            if (!v || v->cargando() || v->tarjetas().isEmpty())
                return nullptr;
            return v->tarjetas().constFirst()->findChild<QPushButton *>(devolver ? u"devolver"_s
                                                                                 : u"perdido"_s);
        };
        QTRY_VERIFY(boton());
        t.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(t.e.servidor.cuenta(ruta, "PUT"), 1, 20000);
        if (seVe) {
            QTRY_COMPARE_WITH_TIMEOUT(t.textoBarra(), GuardiaReenvio::textoGuardada(), 20000);
            // The core has left the pending list, so the action cannot be pressed again for it.
            QVERIFY(v && v->cascos().isEmpty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(t.textoBarra().endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()),
                                 20000);
        t.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY2(t.textoBarra().startsWith(u"No sabemos si se guardó"_s), qPrintable(t.textoBarra()));
        QTRY_VERIFY(v && v->guardiaAccion(u"K1"_s, devolver)->admiteClic() && boton() &&
                    boton()->isEnabled());

        // The tab built again keeps the doubt: dismissed, nothing goes.
        t.tab->subPestanas()->mostrarPestana(CascosTab::indiceConfigurar);
        // The old view must be destroyed first; otherwise the guard asking could be the old one.
        QTRY_VERIFY(!v);
        // A new view with new guards. The question it raises can only come from a doubt kept
        // outside both.
        v = t.pendientes();
        QTRY_VERIFY(boton() && boton()->isEnabled());
        boton()->click();
        QDialog *duda = pregunta(t.tab.get());
        QVERIFY(duda);
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(t.e.servidor.cuenta(ruta, "PUT"), 1);
    }

    // A pairing with no answer that the reload shows: its code never reached this PC. The dialog
    // says so and offers, only on the person's word, to revoke it and pair again.
    void emparejadoSinSuCodigo()
    {
        EntornoPagina e;
        // Each pairing takes the next id, beginning at 9, and revoking only marks a device. The
        // list can therefore show how many were paired and which of them still count.
        auto emparejados = std::make_shared<int>(0);
        auto revocados = std::make_shared<QSet<int>>();
        e.servidor.responderCon("GET", "/dispositivos/12", [=](const Solicitud &) {
            // Device 3 already bears the name being paired. The dialog must neither take it for
            // the new one nor offer to revoke it.
            Json lista = Json::array({CasoEmparejamiento::dispositivo("3", "Caja 1")});
            for (int i = 0; i < *emparejados; ++i) {
                // The temporary string lives until the end of the statement, so its pointer is
                // good for the call.
                Json d = CasoEmparejamiento::dispositivo(std::to_string(9 + i).c_str(), "Caja 1");
                if (revocados->contains(9 + i))
                    d["revocado_en"] = "2026-01-11T10:00:00";
                lista.push_back(d);
            }
            return Respuesta::json(lista);
        });
        e.servidor.responderCon("POST", "/dispositivos/emparejar", [=](const Solicitud &) {
            // The counter is read before it grows: the first pairing gets 9 and the second 10,
            // with secrets "sec-9" and "sec-10".
            const int id = 9 + (*emparejados)++;
            return Respuesta::json(Json{{"id_dispositivo", id},
                                        {"nombre", "Caja 1"},
                                        {"secreto", "sec-" + std::to_string(id)}},
                                   201);
        });
        e.servidor.responderCon("POST", Ruta::regex("^/dispositivos/\\d+/revocar$"),
                                [=](const Solicitud &s) {
                                    // The path splits at its slashes into an empty part,
                                    // "dispositivos", the id and "revocar", so part 2 is the id:
                                    // "/dispositivos/9/revocar" gives 9.
                                    revocados->insert(s.ruta.section(u'/', 2, 2).toInt());
                                    return Respuesta::vacia(204);
                                });
        DispositivosPage pagina(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina.resize(1200, 700);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        pagina.findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
        QPointer<DialogoEmparejar> d;
        QTRY_VERIFY((d = pagina.findChild<DialogoEmparejar *>()) && d->isVisible());
        d->findChild<CampoTexto *>(u"campoNombre"_s)->establecerTexto(u"Caja 1"_s);
        QSignalSpy revisada(d->guardia(), &GuardiaReenvio::revisada);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        d->botonEmparejar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        // The device was found, so the write counts as saved; what remains lost is the secret,
        // which only the answer carried.
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::guardada);

        // Still open, saying what it means for this PC; "Emparejar" gives way to the offer.
        QVERIFY(d && d->isVisible());
        const QString texto = d->findChild<QLabel *>(u"errorEmparejar"_s)->text();
        QVERIFY2(texto.startsWith(u"Sí se guardó"_s), qPrintable(texto));
        QVERIFY(texto.contains(u"Caja 1"_s));
        QVERIFY(texto.endsWith(DialogoEmparejar::textoRevocarYEmparejar()));
        // One device, number 9, and not 3, which has the same name but was there before. Revoking
        // the wrong one would cut off a device in use.
        QCOMPARE(d->emparejadosSinCodigo().size(), 1);
        QCOMPARE(d->emparejadosSinCodigo().constFirst().idDispositivo, u"9"_s);
        QVERIFY(!d->botonEmparejar()->isVisible());
        QVERIFY(d->botonRevocarYEmparejar()->isVisible());
        d->botonEmparejar()->click(); // out of sight, and it would pair a second one
        QVERIFY(esperarCalma());
        QCOMPARE(e.servidor.cuenta("/dispositivos/emparejar", "POST"), 1);

        // Only on the person's word.
        d->botonRevocarYEmparejar()->click();
        QDialog *duda = pregunta(d);
        QVERIFY(duda);
        QVERIFY(duda->findChild<QLabel *>(u"mensaje"_s)->text().contains(u"Caja 1"_s));
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // The pattern covers the revocation of any device, so a zero shows that none was touched
        // and not merely that 9 was spared.
        QCOMPARE(e.servidor.cuenta(Ruta::regex("^/dispositivos/\\d+/revocar$")), 0);
        d->botonRevocarYEmparejar()->click();
        duda = pregunta(d);
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
        // The data of the pairing are there only when a pairing was answered in full, after the
        // revocation and the new request.
        QTRY_VERIFY_WITH_TIMEOUT(d->datos().has_value(), 20000);
        QCOMPARE(e.servidor.cuenta("/dispositivos/9/revocar", "POST"), 1);
        QCOMPARE(e.servidor.cuenta("/dispositivos/emparejar", "POST"), 2);
        // The secret is the one of the second pairing, id 10; the one of device 9 never reached
        // the dialog.
        QCOMPARE(d->datos()->secreto, u"sec-10"_s);
    }

    // A verdict belongs to one write: amber while the reload runs, then the verdict, and both
    // go when another tab shows.
    void veredictoDeUnaEscritura()
    {
        // Built directly and not through `crearCaso`, because the test needs the purchases page
        // itself, its tabs and bars, beyond what the base class offers.
        CasoCompra c;
        QVERIFY(c.abrir());
        ComprasPage *pagina = c.pagina.get();
        // The reload's history is held until the test lets it go.
        auto compuerta = std::make_shared<Compuerta>();
        const QByteArray historial = serializarJson(Json::array({CasoCompra::registrada()}));
        // Replaces the history read of the case once the page has loaded. It always contains the
        // purchase, but the gate holds the answer, which leaves time to look at the page in the
        // middle of its reload.
        c.servidor().responderCon("GET", "/compras/e1", [compuerta, historial](const Solicitud &) {
            return Respuesta::enPartes(historial, 0, compuerta);
        });
        // The baseline for the wait below: one more history request means that the reload has
        // started, although its answer is still held.
        const int cargas = c.servidor().cuenta("/compras/e1", "GET");
        c.servidor().fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        c.boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(c.servidor().cuenta("/compras/e1", "GET"), cargas + 1, 20000);
        QVERIFY(c.guardia()->recargando());
        QVERIFY(!pagina->barraError()->isHidden());
        QVERIFY2(pagina->barraError()->text().startsWith(u"No sabemos si se guardó"_s),
                 qPrintable(pagina->barraError()->text()));
        // The bar is the one used for errors, so its colour has to be checked as well: an unknown
        // outcome is amber and not shown as a failure.
        QCOMPARE(pagina->barraError()->palette().color(QPalette::Window),
                 colorDeMensaje(TipoMensaje::aviso));
        compuerta->abrir();
        QTRY_VERIFY_WITH_TIMEOUT(!c.guardia()->recargando(), 20000);
        // The reload is over and nothing else will be sent; what follows only looks at the bars.
        c.servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(pagina->barraExito()->text(), GuardiaReenvio::textoGuardada());
        QVERIFY(!pagina->barraExito()->isHidden());
        // The verdict takes the place of the warning, so the two bars are never on show together.
        QVERIFY(pagina->barraError()->isHidden());

        pagina->pestanas()->mostrarPestana(ComprasPage::historial);
        QVERIFY(pagina->barraExito()->isHidden());
        // Going back must not bring the message back either: by then it would seem to speak of the
        // new, empty form.
        pagina->pestanas()->mostrarPestana(ComprasPage::nuevaCompra);
        QVERIFY(pagina->barraExito()->isHidden());
        QVERIFY(pagina->barraError()->isHidden());
    }

    // A customer deleted with no answer: amber at once, before the reload; the reload showing
    // the customer gone then says "Sí se guardó".
    void eliminadoSinRespuesta()
    {
        EntornoPagina e;
        const Json ruiz{{"id_cliente", "k1"}, {"nombre", "Taller Ruiz"}};
        const Json llantera{{"id_cliente", "k2"}, {"nombre", "Llantera Sánchez"}};
        auto borrado = std::make_shared<bool>(false);
        auto compuerta = std::make_shared<Compuerta>();
        e.servidor.responder("GET", "/niveles_precio/e1", Respuesta::json(Json::array()));
        // The gate applies only after the deletion, so the first load goes straight through and
        // the reload stays held until the test has read the warning.
        e.servidor.responderCon("GET", "/clientes/e1", [=](const Solicitud &) {
            if (!*borrado)
                return Respuesta::json(Json::array({ruiz, llantera}));
            return Respuesta::enPartes(serializarJson(Json::array({ruiz})), 0, compuerta);
        });
        e.servidor.responderCon("DELETE", "/clientes/k2", [borrado](const Solicitud &) {
            *borrado = true;
            return Respuesta::vacia(204);
        });
        ClientesPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina.resize(1280, 900);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        const auto mensaje = [&pagina] {
            BarraMensaje *barra = barraActual(&pagina);
            return barra ? barra->texto() : QString();
        };
        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        // Started without waiting, because it does not end until the person confirms, and the
        // confirmation is given by the lines below. Index 1 is the second customer served, k2.
        lanzarSinEsperar(pagina.eliminar(pagina.clientes().at(1)));
        QDialog *confirmar = nullptr;
        QTRY_VERIFY((confirmar = pagina.findChild<QDialog *>(u"tvxConfirmarEliminar"_s)) &&
                    confirmar->isVisible());
        confirmar->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
        // The first request is the page's load and the second the reload. Its answer is still held
        // here, so the warning read next was shown before the reload could tell anything.
        QTRY_COMPARE_WITH_TIMEOUT(e.servidor.cuenta("/clientes/e1", "GET"), 2, 20000);
        QVERIFY2(mensaje().startsWith(u"No sabemos si se guardó"_s), qPrintable(mensaje()));
        compuerta->abrir();
        // For a deletion the proof is reversed: the record's absence from the reload is what shows
        // that it was done.
        QTRY_COMPARE_WITH_TIMEOUT(mensaje(), GuardiaReenvio::textoGuardada(), 20000);
        QCOMPARE(e.servidor.cuenta("/clientes/k2", "DELETE"), 1);
    }

    // A PIN set with no answer: the dialog keeps the PIN typed while the users reload; a user
    // who now has a PIN shows it saved.
    void pinSinRespuesta_data()
    {
        QTest::addColumn<bool>("seVe");
        QTest::newRow("la recarga lo muestra") << true;
        QTest::newRow("no aparece") << false;
    }
    void pinSinRespuesta()
    {
        QFETCH(bool, seVe);
        const Json ana = usuarioJson(u"U1"_s, u"Ana"_s);
        PaginaUsuarios p(Json::array({ana}));
        auto puesto = std::make_shared<bool>(false);
        p.e.servidor.responderCon("GET", "/usuarios/E1", [=](const Solicitud &) {
            Json conPin = ana;
            // The PIN itself is never sent back, so the only evidence is this yes or no. In the
            // row where it does not appear it stays false although the request was handled.
            conPin["tiene_pin"] = *puesto && seVe;
            return Respuesta::json(Json::array({conPin}));
        });
        p.e.servidor.responderCon("POST", "/usuarios/U1/establecer-pin",
                                  [puesto](const Solicitud &) {
                                      *puesto = true;
                                      return Respuesta::vacia(204);
                                  });
        // Started without waiting, since it stays open on a dialog that this test has yet to fill.
        lanzarSinEsperar(p.pagina->configurarPin(p.pagina->usuarios().at(0)));
        QPointer<DialogoPinUsuario> d = p.dialogo<DialogoPinUsuario>();
        QVERIFY(d);
        d->campoPin()->establecerTexto(u"654321"_s);
        QSignalSpy revisada(d->guardia(), &GuardiaReenvio::revisada);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        d->botonGuardar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        if (seVe) {
            // The dialog may be hidden or already deleted; both count as closed.
            QTRY_VERIFY(!d || !d->isVisible());
            QTRY_COMPARE(p.textoBarra(), GuardiaReenvio::textoGuardada());
            return;
        }
        QVERIFY(d->isVisible());
        // The PIN typed is still there, so trying again does not mean typing it once more.
        QCOMPARE(d->campoPin()->texto(), u"654321"_s);
        QVERIFY(d->avisoError()->texto().startsWith(u"No sabemos si se guardó"_s));
        QVERIFY(d->avisoError()->texto().endsWith(GuardiaReenvio::textoTodaviaNo()));
        QVERIFY(d->guardia()->dudosa());
        d->reject();
    }

    // A refused save comes back at once; the second click of a double click must not send it
    // again.
    void dobleClicTrasRechazo_data()
    {
        // The statuses vary, 400, 409 and 422, because a refusal of any of these kinds must be
        // handled in the same way: a definite no, with no doubt left behind.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("estado");
        QTest::newRow("cuenta por cobrar, 422") << u"cuenta por cobrar"_s << 422;
        QTest::newRow("abono por cobrar, 400") << u"abono por cobrar"_s << 400;
        QTest::newRow("devolución parcial, 422") << u"devolución parcial"_s << 422;
        QTest::newRow("compra, 400") << u"compra"_s << 400;
        QTest::newRow("recepción, 409") << u"recepción"_s << 409;
        QTest::newRow("cotización, 422") << u"cotización"_s << 422;
        QTest::newRow("garantía, 400") << u"garantía"_s << 400;
        QTest::newRow("entrega, 400") << u"entrega"_s << 400;
        QTest::newRow("usuario, 400") << u"usuario"_s << 400;
        QTest::newRow("producto, 422") << u"producto"_s << 422;
        QTest::newRow("cobro de casco, 409") << u"cobro de casco"_s << 409;
        QTest::newRow("dictamen, 400") << u"dictamen"_s << 400;
        QTest::newRow("ajuste, 422") << u"ajuste"_s << 422;
    }

    void dobleClicTrasRechazo()
    {
        QFETCH(QString, caso);
        QFETCH(int, estado);
        QStyleHints *sugerencias = QGuiApplication::styleHints();
        const int intervalo = sugerencias->mouseDoubleClickInterval();
        // Long enough that a loaded machine still clicks within it.
        sugerencias->setMouseDoubleClickInterval(60000);
        // The interval belongs to the whole application, so it is put back on every way out,
        // including a check that fails and returns early.
        const auto restaurar =
            qScopeGuard([&] { sugerencias->setMouseDoubleClickInterval(intervalo); });
        std::unique_ptr<Caso> c = crearCaso(caso);
        QVERIFY(c);
        // Must be set before `abrir`, where the answer is built from it.
        c->rechazo = estado;
        QVERIFY(c->abrir());
        ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
        GuardiaReenvio *guardia = c->guardia();
        c->boton()->click();
        // Refusing clicks just after the outcome shows is how the guard absorbs the second half of
        // a double click.
        QTRY_VERIFY_WITH_TIMEOUT(!guardia->admiteClic(), 10000); // the refusal is shown
        // The pause follows the system's double-click interval, raised to 60000 ms above, so it
        // fits what the person has set and not a fixed time.
        QCOMPARE(guardia->pausaMs(), 60000);
        // The button is already on again, so the next press does reach the guard and it is the
        // guard that has to drop it.
        QVERIFY(c->boton()->isEnabled());
        c->boton()->click();
        QVERIFY(esperarCalma());
        QCOMPARE(c->escrituras(), 1);
        QVERIFY(!guardia->dudosa()); // a refusal is no doubt: no question later
        if (QDialog *d = c->dialogo())
            d->reject();
    }
};

TOVARAL_PRUEBA(TstSinSegundoEnvio)
#include "tst_sin_segundo_envio.moc"
