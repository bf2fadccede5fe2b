/*
 * Sets up purchase, stock and product forms for tests of sending a save again after its outcome is
 * in doubt. A case here registers its answers with a fake server, opens the page and fills the
 * form, but leaves the save button unpressed for the caller. Reads get a list from before the
 * write and one from after it, and the write's own reply agrees with the second. Run abrir() first
 * and go on only if it returns true, because the accessors dereference the dialog it finds. The
 * factory at the end picks a case by name.
 */
#include "caso_compra_reenvio.h"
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

// Builds one order whose state follows the pieces received on line d1: above zero it is parcial,
// otherwise pendiente. Line d2 stays at 0 of 4 throughout, so ordenAbierta(3) leaves 10 - 3 = 7
// and 4 - 0 = 4 pieces to come, the figures figurasRecargadas() expects.
Json ordenAbierta(qint64 recibidasD1)
{
    Json orden = compraJson(
        u"o1"_s, recibidasD1 > 0 ? u"parcial"_s : u"pendiente"_s,
        Json::array({detalleCompraJson(u"d1"_s, u"p1"_s, u"Balata"_s, 10, 10, recibidasD1),
                     detalleCompraJson(u"d2"_s, u"p2"_s, u"Filtro"_s, 4, 8, 0)}));
    orden["folio"] = "OC-1";
    return orden;
}

// Serves two scenarios, receiving an order and creating one, which share the page, the tab and the
// list route. The recepcion flag chooses between them in abrir() as well as in the accessors, so
// it has to be set before abrir() and left alone afterwards.
struct CasoOrdenes : Caso
{
    // Declared ahead of pagina so that it is destroyed after it: members go in reverse order, and
    // the page must not outlive the server it talks to.
    EntornoPagina e;
    // The accessor is const while callers need a server they can change. The cast is well defined
    // because the factory creates the case as a non-const object.
    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool recepcion = false;
    std::unique_ptr<ComprasPage> pagina;
    // Held by the common base so that both kinds of dialog share the accessors below. It turns
    // null by itself once the dialog is deleted, and then dialogo() returns null while boton() and
    // guardia() must not be called.
    QPointer<DialogoGuardado> d;

    bool abrir() override
    {
        const Json nuevaOrden = [] {
            Json o = compraJson(
                u"o2"_s, u"pendiente"_s,
                Json::array({detalleCompraJson(u"x1"_s, u"p2"_s, u"Filtro"_s, 1, 8, 0)}));
            // The steps below type no reference into the form, so the stored order has none
            // either.
            o["referencia"] = nullptr;
            // Stamped as a slow server commits it, well after the send: only so does it prove it.
            o["fecha_compra"] =
                aStd(QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODate));
            return o;
        }();
        // Both scenarios start from the same list: order o1 with 3 of its 10 Balata pieces
        // received.
        const Json antes = Json::array({ordenAbierta(3)});
        // A reception changes o1 in place, from 3 to 3 + 2 = 5 received, and the list keeps its
        // length. A new order leaves o1 as it was and adds o2 after it.
        const Json despues =
            recepcion ? Json::array({ordenAbierta(5)}) : Json::array({ordenAbierta(3), nuevaOrden});
        e.servidor.responder("GET", "/productos/e1", Respuesta::json(catalogoCaso()));
        e.servidor.responder("GET", "/proveedores/e1", Respuesta::json(proveedoresCompras()));
        Respondedor listas = lectura(antes, despues);
        // Requests without an estado filter, and those for partial orders, get an empty list. Only
        // the remaining filter reaches the before and after lists, so o1 is not served twice, even
        // though its own estado reads parcial.
        e.servidor.responderCon("GET", "/compras/e1", [listas](const Solicitud &s) {
            if (!s.consultaCruda.contains("estado="))
                return Respuesta::json(Json::array());
            if (s.consultaCruda.contains("estado=parcial"))
                return Respuesta::json(Json::array());
            return listas(s);
        });
        // The reply to the PUT is the same order the later list shows, with 5 received, so the
        // write's answer and a reload cannot contradict each other.
        if (recepcion)
            e.servidor.responderCon("PUT", "/compras/o1/recibir",
                                    escritura(Respuesta::json(ordenAbierta(5))));
        else
            e.servidor.responderCon("POST", "/compras/orden",
                                    escritura(Respuesta::json(nuevaOrden, 201)));
        // The page is built once the answers are registered, so its first requests already find
        // them.
        pagina = std::make_unique<ComprasPage>(u"e1"_s);
        if (!abrirPagina(*pagina))
            return false;
        pagina->pestanas()->mostrarPestana(ComprasPage::ordenes);
        OrdenesTab *tab = pagina->ordenesTab();
        // The null check has to come first because the polling lambda dereferences tab. A load
        // that lasts over ten seconds makes the case fail to open.
        if (!tab || !QTest::qWaitFor([tab] { return !tab->cargando(); }, 10000))
            return false;
        if (recepcion) {
            // value(0) yields a null card when the list is empty, where at(0) would assert.
            QPushButton *recibir = botonConTexto(tab->tarjetas().value(0), u"Recibir"_s);
            if (!recibir)
                return false;
            recibir->click();
            auto *dialogo = esperarDialogo<DialogoRecibirOrden>(tab);
            // Kept before the check, so d is null too when no dialog appeared. The typed pointer
            // stays local, since the fields are needed only while filling the form.
            d = dialogo;
            if (!dialogo)
                return false;
            // Two more pieces of d1 and none of d2 lead from ordenAbierta(3) to ordenAbierta(5).
            // The order has two lines, which is why the dialog must offer at least two fields
            // here.
            teclear(dialogo->campos().at(0), u"2"_s);
            teclear(dialogo->campos().at(1), u"0"_s);
        } else {
            tab->botonNueva()->click();
            auto *dialogo = esperarDialogo<DialogoNuevaOrden>(tab);
            d = dialogo;
            if (!dialogo)
                return false;
            elegir(dialogo->proveedor(), 0);
            teclear(dialogo->busqueda(), u"filtro"_s);
            // An empty result would make at(0) below assert, so a search that finds nothing counts
            // as a failure to open.
            if (dialogo->resultados().isEmpty())
                return false;
            // One click stands for the single Filtro piece in nuevaOrden. Clicking again or
            // picking another row would make the form and the stored order differ.
            QTest::mouseClick(dialogo->resultados().at(0), Qt::LeftButton, {}, QPoint(8, 8));
        }
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    // Counts by the same path and verb the write was registered under, so the list reads on the
    // other routes do not add to it. A test can compare the number before and after a second
    // press.
    int escrituras() const override
    {
        return recepcion ? servidor().cuenta("/compras/o1/recibir", "PUT")
                         : servidor().cuenta("/compras/orden", "POST");
    }
    // No bar on the tab gives an optional that holds an empty text, not an empty optional.
    std::optional<QString> mensajePagina() const override
    {
        BarraMensaje *barra = barraActual(pagina->ordenesTab());
        return barra ? barra->texto() : QString();
    }
    // Only a reception shows pending figures. For a new order both this and figurasRecargadas()
    // are empty, so comparing the two still holds.
    QString figuras() const override
    {
        return recepcion ? textosDe(d, u"pendiente"_s).join(u", "_s) : QString();
    }
    // These come from the list before the write, with 3 of 10 and 0 of 4 received. Had the
    // reception of 2 landed, the first figure would be 5 of 10. Change the text together with
    // ordenAbierta() and the argument 3 in abrir().
    QString figurasRecargadas() const override
    {
        return recepcion ? u"Pendiente: 7 de 10, Pendiente: 4 de 4"_s : QString();
    }
};

// ---- inventory adjustment ---------------------------------------------------------------------

// The movements may be filtered; the product's reloaded stock tells whether the count landed.
struct CasoAjuste : Caso
{
    // Comes before pagina for the same reason as in CasoOrdenes: the page is destroyed first.
    EntornoPagina e;
    std::unique_ptr<InventarioPage> pagina;
    QPointer<DialogoAjusteInventario> d;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        // Counting 0 pieces against a stock of 12 is a movement of 0 - 12 = -12. The count typed
        // below, this amount and the two stocks have to change together.
        const Json movimiento = movimientoJson(u"n"_s, u"b1"_s, u"ajuste"_s, -12);
        // The same product with nothing but its stock varying, so the stock is the one thing that
        // tells the two lists apart.
        const auto balata = [](qint64 stock) {
            return Json::array({productoJson({u"b1"_s, u"Balata cerámica"_s, {}, {}, 400, stock})});
        };
        // The products and the movements both get a list from before and one from after, since a
        // landed count shows in each: the stock falls from 12 to 0 and a movement appears.
        e.servidor.responderCon("GET", "/productos/12", lectura(balata(12), balata(0)));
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
        // The dialog is looked up again at each poll because it may not exist yet. Waiting for its
        // catalogue matters as well: taking the last product of an empty list below is invalid.
        if (!QTest::qWaitFor(
                [&] {
                    d = pagina->findChild<DialogoAjusteInventario *>();
                    return d && d->isVisible() && !d->cargandoCatalogo();
                },
                10000))
            return false;
        // The catalogue answer holds one product, so the last one is b1.
        d->elegirProducto(d->catalogo().constLast());
        d->campoConteo()->establecerTexto(u"0"_s);
        d->campoMotivo()->establecerTexto(u"Conteo físico"_s);
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta("/inventario/ajuste", "POST"); }
    QString figuras() const override { return d->stockElegido()->text(); }
    // The stock from before the write. If the count had landed, the reloaded product would show 0
    // instead.
    QString figurasRecargadas() const override { return u"Stock actual: 12"_s; }
};

// ---- product save -----------------------------------------------------------------------------

struct CasoProducto : Caso
{
    // Outlives pagina through the order of declaration, as in the other cases here.
    EntornoPagina e;
    std::unique_ptr<ProductosPage> pagina;
    QPointer<DialogoEditorProducto> d;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        // Present in both lists, so finding some product after a reload proves nothing about the
        // save.
        const Json bujia = productoJson({u"a"_s, u"Bujía"_s, u"BUJ-1"_s, {}, 90, 10});
        // Another product of the same name is not this one: the SKU tells them apart.
        const Json otra = productoJson({u"z"_s, u"Balata trasera"_s, u"BT-9"_s, {}, 120, 2});
        // Carries what is typed below: the SKU BT-1, the sale price 125 and the stock 7. The decoy
        // otra shares only the name and differs with BT-9, 120 and 2.
        const Json nueva = productoJson({u"n"_s, u"Balata trasera"_s, u"BT-1"_s, {}, 125, 7});
        e.servidor.responderCon("GET", "/productos/e1",
                                lectura(Json::array({bujia}), Json::array({bujia, otra, nueva})));
        // The reply gives the id and nothing else, so the rest of the product can be seen only by
        // reading the list again.
        e.servidor.responderCon("POST", "/productos",
                                escritura(Respuesta::json(Json{{"id_producto", "n"}}, 201)));
        pagina = std::make_unique<ProductosPage>(u"e1"_s, u"Refaccionaria Centro"_s, true);
        pagina->resize(1280, 900);
        pagina->show();
        if (!e.esperarCarga(*pagina))
            return false;
        pagina->botonNuevo()->click();
        // The cast gives null for a dialog of another type, so the wait goes on until the editor
        // itself is visible or the default time limit of qWaitFor runs out.
        if (!QTest::qWaitFor([this] {
                d = qobject_cast<DialogoEditorProducto *>(dialogoVisible(pagina.get()));
                return d != nullptr;
            }))
            return false;
        QWidget *formulario = d->findChild<QWidget *>(u"formularioProducto"_s);
        // The first of each pair is the object name of a field, the second the text to enter. A
        // renamed field makes abrir() return false instead of leaving a value out unnoticed.
        const QList<QPair<QString, QString>> valores{{u"nombre"_s, u"Balata trasera"_s},
                                                     {u"sku"_s, u"BT-1"_s},
                                                     {u"precioCompra"_s, u"80"_s},
                                                     {u"precioVenta"_s, u"125"_s},
                                                     {u"stockActual"_s, u"7"_s}};
        for (const auto &[nombre, valor] : valores) {
            // Only direct children of the form are searched, so a nested field with the same name
            // cannot be picked by mistake.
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
    // A product carries no time of its making: one like it may be another PC's.
    bool reconocible() const override { return false; }
};
} // namespace

// Names are compared exactly, accents included, so "recepcion" without its accent finds nothing.
// An unknown name gives a null pointer, which the caller has to check before use.
std::unique_ptr<Caso> crearCasoCompras(const QString &nombre)
{
    if (nombre == u"ajuste")
        return std::make_unique<CasoAjuste>();
    if (nombre == u"producto")
        return std::make_unique<CasoProducto>();
    if (nombre == u"compra")
        return std::make_unique<CasoCompra>();
    if (nombre == u"recepción") {
        // The flag belongs to CasoOrdenes, so it is set while the pointer still has that type. The
        // return then converts it to the base.
        auto c = std::make_unique<CasoOrdenes>();
        c->recepcion = true;
        return c;
    }
    // The same class as for a reception, with recepcion left at false.
    if (nombre == u"orden de compra")
        return std::make_unique<CasoOrdenes>();
    return {};
}

} // namespace tvx::test
