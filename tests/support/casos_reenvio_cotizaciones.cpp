/*
 * Sets up quotes, warranty claims, their verdicts and resolutions, and deliveries for tests that
 * send a form twice. A case prepares the fake server, opens the page and fills the form up to the
 * save button, which the caller presses. The quote, claim and delivery forms are part of the page
 * instead of a dialog, so those cases report through mensaje() and formularioVacio() whether the
 * page has moved on. The typed values and the record in the later list describe the same thing, so
 * they must be changed together.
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

// ---- quotes -----------------------------------------------------------------------------------

struct CasoCotizacion : Caso
{
    // Kept ahead of pagina so that it is destroyed last. There is no dialog pointer in this case,
    // since the cart belongs to the page's editor.
    EntornoPagina e;
    std::unique_ptr<CotizacionesPage> pagina;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        e.servidor.responder(
            "GET", "/clientes/12",
            Respuesta::json(Json::array({clienteJson(u"c1"_s, u"Lupita Ortega"_s),
                                         clienteJson(u"c2"_s, u"Taller Ruiz"_s)})));
        e.servidor.responder(
            "GET", "/productos/12",
            Respuesta::json(Json::array({productoJson({u"p1"_s, u"Balata delantera"_s}),
                                         productoJson({u"p2"_s, u"Bujía de iridio"_s})})));
        e.servidor.responder("GET", "/niveles_precio/12", Respuesta::json(Json::array()));
        // The earlier quote has the same product at the same price, with 1 piece where the new one
        // has 2. A comparison by product alone would take it for the one just sent.
        const Json previa =
            cotizacionJson(u"q1"_s, u"abierta"_s, {{u"d1"_s, u"Balata delantera"_s, 1, 100}});
        // A counter quote with the cart's lines.
        Json nueva = cotizacionJson(u"q9"_s, u"abierta"_s,
                                    {{u"d9"_s, u"Balata delantera"_s, 2, 100}}, u"COT-0009"_s);
        // Replaces the helper's date, so that the quote counts as made after the send and not as
        // an older one.
        nueva["fecha_cotizacion"] = hechoTrasElEnvio();
        // The new quote comes first in the later list, so code that looks only at the end would
        // find the old one.
        e.servidor.responderCon("GET", "/cotizaciones/12",
                                lectura(Json::array({previa}), Json::array({nueva, previa})));
        e.servidor.responderCon("POST", "/cotizaciones", escritura(Respuesta::json(nueva, 201)));
        pagina = std::make_unique<CotizacionesPage>(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina->resize(1280, 900);
        pagina->show();
        if (!e.esperarCarga(*pagina))
            return false;
        EditorCotizacion *editor = pagina->editor();
        // Copied out of the filtered list, so the second call does not depend on that list staying
        // unchanged after the first. The list must not be empty here, and its first product is
        // expected to be p1.
        const Producto balata = editor->productosFiltrados().constFirst();
        editor->agregarAlCarrito(balata);
        editor->agregarAlCarrito(balata);
        // Adding the same product twice must give one line of 2 pieces, like the line d9 of the
        // stored quote, and not two lines of 1. Any other size means the cart was not filled as
        // planned.
        return editor->carrito().size() == 1;
    }
    QPushButton *boton() const override { return pagina->editor()->botonCrear(); }
    // The guard hangs on the page while the button belongs to the editor inside it.
    GuardiaReenvio *guardia() const override { return pagina->guardiaCreacion(); }
    int escrituras() const override { return servidor().cuenta("/cotizaciones", "POST"); }
    // A success line wins over an error line when both are set, and with neither the text is
    // empty.
    QString mensaje() const override
    {
        return pagina->lineaExito().value_or(pagina->lineaError().value_or(QString()));
    }
    bool formularioVacio() const override { return pagina->editor()->carrito().isEmpty(); }
};

// ---- warranty claims --------------------------------------------------------------------------

struct CasoRma : Caso
{
    // Holds the server and the page, so servidor() and the other accessors work only after abrir()
    // has created it.
    std::unique_ptr<PaginaGarantias> p;
    // Turns null when the form is deleted, which may happen after a registration. From then on
    // boton() and guardia() must not be called.
    QPointer<NuevoRmaView> f;

    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        p = std::make_unique<PaginaGarantias>();
        // The fields set below mirror the form: product C1 found by searching for balata, 4 pieces
        // and no customer. The date is moved past the send, so the claim can be told from earlier
        // ones.
        Json nueva = rmaJson(u"R9"_s);
        nueva["id_cliente"] = nullptr;
        nueva["id_producto"] = "C1";
        nueva["nombre_producto"] = "Balata";
        nueva["cantidad"] = 4;
        nueva["fecha_recepcion"] = hechoTrasElEnvio();
        Json despues = rmasJson(3);
        // The later list has 3 + 1 = 4 claims, with the new one in front of the three that were
        // already there.
        despues.insert(despues.begin(), nueva);
        servidor().responderCon("GET", "/rma/E1", lectura(rmasJson(3), despues));
        servidor().responderCon("POST", "/rma", escritura(Respuesta::json(nueva, 201)));
        if (!p->abrirRma())
            return false;
        f = p->formulario();
        if (!f)
            return false;
        teclear(f->busqueda(), u"balata"_s);
        // Takes the first match of the search typed just before, so the order of these two calls
        // matters.
        f->elegirCoincidencia(0);
        f->campoCantidad()->establecerTexto(u"4"_s);
        f->campoMotivo()->establecerTexto(u"Ruido"_s);
        // Confirms that the match was really taken. Without a product the form would be incomplete
        // and pressing the button would test something else.
        return f->productoElegido().has_value();
    }
    QPushButton *boton() const override { return f->botonRegistrar(); }
    GuardiaReenvio *guardia() const override { return f->guardia(); }
    int escrituras() const override { return servidor().cuenta("/rma", "POST"); }
    QString mensaje() const override { return p->textoBarra(); }
    // "Sí se guardó" shows the claims, as after a registration.
    bool formularioVacio() const override
    {
        // Both conditions are needed: a form that has gone does not yet show where the user ended
        // up. Index 1 is the second sub-tab.
        return !p->formulario() && p->tab()->subPestanas()->pestanaActual() == 1;
    }
};

// ---- a claim's verdict and resolution ---------------------------------------------------------

// The reloaded claim tells: the verdict or resolution is on it, or it is still in its state.
struct CasoRmaAccion : Caso
{
    // False stands for the verdict and true for the resolution. It decides route, verb, states and
    // dialog, so it must be set before abrir() and not changed later.
    bool resolver = false;
    std::unique_ptr<PaginaGarantias> p;
    QPointer<DialogoGuardado> d;

    // Used together with metodo() both to register the write and to count it, which keeps the two
    // from drifting apart.
    const char *ruta() const { return resolver ? "/rma/R1/resolver" : "/rma/R1/dictamen"; }
    const char *metodo() const { return resolver ? "POST" : "PUT"; }
    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        // A verdict takes the claim from revision_tecnica to aprobada, and a resolution takes it
        // from aprobada to resuelta. The earlier state also decides which action button the card
        // offers to reabrir().
        const Json antes = rmaJson(u"R1"_s, resolver ? "aprobada" : "revision_tecnica");
        Json despues = rmaJson(u"R1"_s, resolver ? "resuelta" : "aprobada");
        // Only a resolution stores a refund, and its 150 equals the amount typed in reabrir().
        if (resolver) {
            despues["tipo_resolucion"] = "reembolso";
            despues["monto_reembolso"] = 150;
        }
        p = std::make_unique<PaginaGarantias>(Json::array({antes}));
        servidor().responderCon("GET", "/rma/E1",
                                lectura(Json::array({antes}), Json::array({despues})));
        // The reply is the claim as the later list shows it, so a received answer and a reload
        // lead to the same state.
        servidor().responderCon(metodo(), ruta(), escritura(Respuesta::json(despues)));
        if (!p->abrirRma())
            return false;
        p->misRma();
        return reabrir();
    }
    // Opens the dialog for the chosen action from the claim's card and fills it in. It works for
    // the first attempt and again on the same page, provided the claim still offers that action.
    bool reabrir() override
    {
        const QString accion = resolver ? u"Resolver"_s : u"Aprobar"_s;
        // The card may be missing for a while or its button disabled, so all of it is checked at
        // each poll, with the null checks ahead of isEnabled().
        if (!QTest::qWaitFor([&] {
                TarjetaRma *t = p->tarjeta(u"R1"_s);
                return t && t->boton(accion) && t->boton(accion)->isEnabled();
            }))
            return false;
        // The card is fetched anew instead of being kept from the wait, because a reload could
        // have replaced it.
        p->tarjeta(u"R1"_s)->boton(accion)->click();
        if (resolver) {
            auto *dialogo = p->dialogo<DialogoResolver>();
            d = dialogo;
            if (!dialogo)
                return false;
            // The two dialogs have different fields, so filling them needs the concrete type.
            // Afterwards d holds either one by its base.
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
    // Null once the form is deleted. mensaje() therefore asks the page whether the form still
    // exists before it uses this pointer.
    QPointer<NuevaEntregaView> v;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    // Deliveries of one sale that differ only in id, folio and address: the id D1 gives the folio
    // F-D1. The date is the same for all of them, so it cannot tell a new delivery from an old
    // one. The std::string is required because two character pointers cannot be added.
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
        // Its address is the one typed at the end of abrir(), while otra goes to Av. Juárez 10.
        // The address is what separates the two.
        const Json nueva = entrega("D9", "Calle 1");
        e.servidor.responderCon("GET", "/entregas/12",
                                lectura(Json::array({otra}), Json::array({nueva, otra})));
        // This route and the next two are not affected by the write, so they keep one fixed answer
        // throughout.
        e.servidor.responder("GET", "/entregas/repartidores/12", Respuesta::json(Json::array()));
        e.servidor.responder(
            "GET", "/entregas/resumen/12",
            Respuesta::json(Json{{"por_surtir", 1}, {"en_camino", 0}, {"entregadas_hoy", 0}}));
        e.servidor.responder("GET", "/entregas/12/cobros-pendientes",
                             Respuesta::json(Json::array()));
        e.servidor.responderCon("POST", "/entregas", escritura(Respuesta::json(nueva, 201)));
        // The amounts agree across the records: 5 pieces at 10 make the subtotal of 50, which is
        // also the sale's total and the total_venta of both deliveries.
        const Json detalle{{"id_detalle", "d1"},          {"id_producto", "p"},
                           {"nombre_producto", "Balata"}, {"cantidad", 5},
                           {"precio_unitario", 10},       {"subtotal", 50}};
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
        // The board has to finish its first load before the tab changes, and it is given up to
        // twenty seconds.
        if (!QTest::qWaitFor([this] { return !pagina->cargando(); }, 20000))
            return false;
        pagina->pestanas()->mostrarPestana(1);
        // Fetched after the second tab is shown, and checked for null before use.
        v = pagina->nuevaEntrega();
        // The order of the tests matters: the wait dereferences v, and constFirst() below is
        // invalid on an empty list of sales.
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
        // While the form exists its own bar holds the message. After a creation the form is gone
        // and the message is on the page, so the lookup has to follow it.
        BarraMensaje *barra = pagina->nuevaEntrega() ? barraActual(v) : barraActual(pagina.get());
        return barra ? barra->texto() : QString();
    }
    // "Sí se guardó" shows the board, as after a creation.
    bool formularioVacio() const override { return !pagina->nuevaEntrega(); }
    // A delivery carries no time of its making: one like it may be another PC's.
    bool reconocible() const override { return false; }
};

} // namespace

// Matches the full name, spaces and accents included, and gives a null pointer for any other.
std::unique_ptr<Caso> crearCasoCotizaciones(const QString &nombre)
{
    if (nombre == u"dictamen")
        return std::make_unique<CasoRmaAccion>();
    // Shares its class with "dictamen", which leaves resolver at false. The flag is set before the
    // pointer is converted to the base type.
    if (nombre == u"resolución de garantía") {
        auto c = std::make_unique<CasoRmaAccion>();
        c->resolver = true;
        return c;
    }
    if (nombre == u"cotización")
        return std::make_unique<CasoCotizacion>();
    if (nombre == u"garantía")
        return std::make_unique<CasoRma>();
    if (nombre == u"entrega")
        return std::make_unique<CasoEntrega>();
    return {};
}

} // namespace tvx::test
