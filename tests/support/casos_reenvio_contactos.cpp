/*
 * Sets up forms for customers, suppliers, users, device pairing and imports, so that tests can
 * press save, lose the answer and try again. A case gives the fake server a list without the new
 * record and one with it, opens the page and fills in values equal to that record, so a reload can
 * be compared with what was typed. Some cases split the form filling into reabrir(), which abrir()
 * ends with and which can open and fill a fresh dialog on the same page. The accessors rely on the
 * dialog those steps leave behind.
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

// A device with no last use and no revocation, as one just paired would be listed. It sits outside
// the unnamed namespace and so can be called from elsewhere. The call below with two arguments
// relies on a default for creado given in its declaration.
Json dispositivoEmparejado(const char *id, const char *nombre, std::string creado)
{
    return Json{{"id_dispositivo", id},
                {"nombre", nombre},
                {"creado_en", creado},
                {"ultimo_uso_en", nullptr},
                {"revocado_en", nullptr}};
}

namespace {

// ---- customers, suppliers and users -----------------------------------------------------------

template <class Pagina> struct CasoContacto : Caso
{
    // One template covers customers and suppliers, whose cases differ only in page type, routes
    // and id key. A page type must take two strings in its constructor and offer botonNuevo().
    // This member precedes pagina so that the server is destroyed after the page.
    EntornoPagina e;
    // These three pointers are kept without copying the text. The factory passes string literals,
    // which last for the whole program; a temporary string's buffer would dangle.
    const char *lista;
    const char *alta;
    // The JSON key of the record's id, which is id_cliente for customers and id_proveedor for
    // suppliers.
    const char *clave;
    std::unique_ptr<Pagina> pagina;
    QPointer<DialogoGuardado> d;

    CasoContacto(const char *rutaLista, const char *rutaAlta, const char *claveId)
        : lista(rutaLista), alta(rutaAlta), clave(claveId)
    {}
    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        const Json existente{{clave, "k1"}, {"nombre", "Taller Ruiz"}};
        // The name and the phone are the ones typed into the dialog below. Change them in both
        // places, or the reloaded contact no longer matches the form.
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
        // The lambda stores each result in abierto through its reference capture, so once the wait
        // succeeds the pointer is the dialog that ended it.
        if (!QTest::qWaitFor([&] { return (abierto = dialogoVisible(pagina.get())) != nullptr; }))
            return false;
        // A visible dialog of any other kind gives null here and fails the case, because boton()
        // and guardia() need this base.
        d = qobject_cast<DialogoGuardado *>(abierto);
        if (!d)
            return false;
        // The fields are taken by position: the first gets the name, the second the phone. Putting
        // another text field ahead of them in the dialog would send these values to the wrong
        // places, and the dialog needs at least two.
        const QList<CampoTexto *> campos = d->findChildren<CampoTexto *>();
        campos.value(0)->establecerTexto(u"Llantera Sánchez"_s);
        campos.value(1)->establecerTexto(u"4421234567"_s);
        return true;
    }
    QPushButton *boton() const override { return d->botonAceptar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    // The write has a route of its own, apart from the list's. For a customer, POST /clientes is
    // counted while reads go to /clientes/e1.
    int escrituras() const override { return servidor().cuenta(alta, "POST"); }
    std::optional<QString> mensajePagina() const override
    {
        // The bar is looked up on the page itself, as there is no tab in between. Without a bar
        // the result is an empty text inside the optional.
        BarraMensaje *barra = barraActual(pagina.get());
        return barra ? barra->texto() : QString();
    }
    // A contact carries no time of its making: one like it may be another PC's.
    bool reconocible() const override { return false; }
};

// ---- users ------------------------------------------------------------------------------------

struct CasoUsuario : Caso
{
    // Owns the environment, the server and the page together. All accessors go through it,
    // servidor() included, so none may be called before abrir() has created it.
    std::unique_ptr<PaginaUsuarios> p;
    QPointer<DialogoNuevoUsuario> d;

    // No cast is needed here, unlike in the cases that hold the environment by value: constness
    // does not pass through a unique_ptr to what it points at.
    ServidorFalso &servidor() const override { return p->e.servidor; }
    bool abrir() override
    {
        const Json ana = usuarioJson(u"U1"_s, u"Ana"_s);
        // The role and the email repeat what reabrir() enters. The email is set separately on the
        // finished object.
        Json eva = usuarioJson(u"U9"_s, u"Eva"_s, u"almacenista"_s);
        eva["email"] = "eva@piston.mx";
        // The server lives inside this object, so the routes can be registered only after the page
        // environment exists. It starts out with Ana alone, the same list the read below gives as
        // its earlier state.
        p = std::make_unique<PaginaUsuarios>(Json::array({ana}));
        servidor().responderCon("GET", "/usuarios/E1",
                                lectura(Json::array({ana}), Json::array({ana, eva})));
        servidor().responderCon("POST", "/usuarios", escritura(Respuesta::json(eva, 201)));
        return reabrir();
    }
    // Opens a new dialog on the existing page and enters the same user again. It registers no
    // answers, so the server's state carries over from the attempt before.
    bool reabrir() override
    {
        p->pagina->botonNuevo()->click();
        d = p->dialogo<DialogoNuevoUsuario>();
        if (!d)
            return false;
        d->campoNombre()->establecerTexto(u"Eva"_s);
        // The index in this list is used as the index in the combo box, which holds only while the
        // combo shows the roles in the same order.
        const QList<OpcionRol> roles = rolesUsuario();
        for (int i = 0; i < roles.size(); ++i)
            if (roles.at(i).valor == u"almacenista"_s) {
                d->campoRol()->combo()->setCurrentIndex(i);
                // Setting the index from code does not make QComboBox emit activated, which is
                // reserved for a choice by the user. Sending it by hand lets whatever listens to
                // that signal see the role as chosen.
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
    // A user carries no time of its making: one like it may be another PC's.
    bool reconocible() const override { return false; }
};

// ---- device pairing ---------------------------------------------------------------------------

struct CasoEmparejamiento : Caso
{
    // Declared first so that the page, destroyed before it, never outlives the server.
    EntornoPagina e;
    std::unique_ptr<DispositivosPage> pagina;
    QPointer<DialogoEmparejar> d;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        const Json otra = dispositivoEmparejado("3", "Caja 2");
        // Both lists hold Caja 2, and the second adds Caja 1 with a time from hechoTrasElEnvio().
        // That time is what sets this case apart from contacts and users, and reconocible() is not
        // overridden here.
        e.servidor.responderCon(
            "GET", "/dispositivos/12",
            lectura(Json::array({otra}),
                    Json::array({otra, dispositivoEmparejado("9", "Caja 1", hechoTrasElEnvio())})));
        // The secret appears in this reply and in neither list, so reloading the devices can show
        // that the pairing happened but cannot bring the secret back.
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
    // Repeats the pairing form on the same page. Both the button and the name field are found by
    // object name, so renaming either in the interface breaks this step.
    bool reabrir() override
    {
        pagina->findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
        // The visibility test keeps a dialog that exists but is hidden, such as one just closed,
        // from passing for the newly opened one.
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
    // A successful save leaves this dialog on screen, so the caller has to end it through
    // cerrar().
    bool cierraAlGuardarse() const override { return false; }
    // Only "Cancelar" closes it.
    void cerrar() override { d->findChild<QPushButton *>(u"botonCancelar"_s)->click(); }
};

// ---- import -----------------------------------------------------------------------------------

// Rows may have been added or updated in part: the list cannot tell, so a new upload asks.
struct CasoImportacion : Caso
{
    EntornoPagina e;
    // Not touched again in this case. Its place before pagina puts it there ahead of the page and
    // keeps it until the page is gone.
    RutinasFalsas rutinas;
    std::unique_ptr<ClientesPage> pagina;
    QPointer<AsistenteImportacion> d;

    ServidorFalso &servidor() const override { return const_cast<EntornoPagina &>(e).servidor; }
    bool abrir() override
    {
        // Ana is in both lists and Balata only in the later one, which matches the single created
        // row in the import's reply.
        const Json ana{{"id_cliente", "k1"}, {"nombre", "Ana Ruiz"}};
        const Json balata{{"id_cliente", "k2"}, {"nombre", "Balata"}};
        e.servidor.responder("GET", "/niveles_precio/e1", Respuesta::json(Json::array()));
        e.servidor.responderCon("GET", "/clientes/e1",
                                lectura(Json::array({ana}), Json::array({ana, balata})));
        // The preview is a step on the way and not the write under test, so it gets one fixed
        // answer. escrituras() asks for the import route alone.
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
    // Brings the wizard back to the point where the import can be sent: open it, choose the file,
    // and check that it stands at the mapping step.
    bool reabrir() override
    {
        d = abrirAsistente(pagina.get(), pagina->botonImportar());
        if (!d)
            return false;
        // The choice of file finishes asynchronously. Reading the state without waiting for it
        // could still find the step before.
        esperar(d->elegirArchivo());
        // Any other state, for instance after a failed preview, counts as a failure to open.
        return d->estado() == AsistenteImportacion::Estado::mapeo;
    }
    QPushButton *boton() const override { return d->botonImportar(); }
    GuardiaReenvio *guardia() const override { return d->guardia(); }
    QDialog *dialogo() const override { return d; }
    int escrituras() const override { return servidor().cuenta("/clientes/e1/importar", "POST"); }
    bool reconocible() const override { return false; }
};

} // namespace

// Returns null for a name it does not know. The two contact cases share a template and get their
// routes and id key here.
std::unique_ptr<Caso> crearCasoContactos(const QString &nombre)
{
    if (nombre == u"usuario")
        return std::make_unique<CasoUsuario>();
    if (nombre == u"emparejamiento")
        return std::make_unique<CasoEmparejamiento>();
    if (nombre == u"importación")
        return std::make_unique<CasoImportacion>();
    // The e1 at the end of the list route has to equal the id abrir() gives the page, or the page
    // would ask for a route with no answer. The write route carries no such id.
    if (nombre == u"cliente")
        return std::make_unique<CasoContacto<ClientesPage>>("/clientes/e1", "/clientes",
                                                            "id_cliente");
    if (nombre == u"proveedor")
        return std::make_unique<CasoContacto<ProveedoresPage>>("/proveedores/e1", "/proveedores",
                                                               "id_proveedor");
    return {};
}

} // namespace tvx::test
