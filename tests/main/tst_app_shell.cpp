/*
 * Opens the application shell on a real navigator against a fake local server and checks what a
 * signed-in person can see and do: access by role, page building, layout by width, notifications,
 * sending of queued sales, and sign-out. A test usually stores a sign-in with guardar(), opens a
 * shell with abrir(), acts on its widgets, then checks the widgets, the stores and the requests
 * the server counted. The navigator, sales queue, sync manager and box folder are shared by the
 * whole process, so init() sets them up and cleanup() takes them down around each data row. Since
 * the shell reads its stored state after it opens, server replies and stored data are prepared
 * before abrir() unless the test is about a later change.
 */
#include "catalogo_prueba.h"
#include "con_servidor.h"
#include "core/navigation/navegador.h"
#include "core/network/auth_session.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/network/company_session.h"
#include "core/network/connection_status.h"
#include "core/network/dispositivo_session.h"
#include "core/network/user_session.h"
#include "core/offline/carga_catalogo.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/services/notificaciones_service.h"
#include "core/utils/fechas.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/etiqueta_lineas.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "main/acceso_restringido.h"
#include "main/app_shell.h"
#include "main/auth_gate.h"
#include "main/nav_drawer.h"
#include "main/nav_rail.h"
#include "main/secciones.h"
#include "main/top_bar.h"
#include "pages/auth/login_page.h"
#include "pages/auth/pin_login_page.h"
#include "pages/configuracion/configuracion_page.h"
#include "pages/cuenta/seguridad_cuenta_page.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/productos/productos_page.h"
#include "pages/reportes/reportes_page.h"
#include "pages/ventas/ventas_page.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "sesion_de_prueba.h"
#include "ventas_de_prueba.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;

namespace {

// What guardar() stores. The defaults describe an administrator on an unpaired PC with a refresh
// token, so a test names just the fields it varies. Designated initializers must keep the order of
// declaration: .rol may precede .emparejado, not follow it.
struct Usuario
{
    QString rol = QStringLiteral("administrador");
    bool esSuperAdmin = false;
    // True makes guardar() store a device pairing as well. False writes no pairing; it does not
    // remove one that is already there.
    bool emparejado = false;
    // Left empty, the sign-out has no token to hand to the server, and
    // salidaSinTokenDeRenovacion() expects no logout request.
    QString refresh = QStringLiteral("refresh-1");
};

} // namespace

// Qt Test runs the private slots: initTestCase() once, a slot ending in _data to supply rows to
// its namesake, and init() and cleanup() around each row. A test therefore starts from a fresh
// server and navigator container even when it is the second row of the same function.
class TstAppShell : public QObject
{
    Q_OBJECT

private:
    // Also gives access to the test environment: its entorno() holds the secret store that some
    // tests set to fail and the path of the preferences file. It is stopped last in cleanup(),
    // after everything that may still talk to it.
    ConServidor _servidor;
    // Owned here while the navigator is given a plain pointer to it, so it has to outlive each
    // push and pop of a test.
    std::unique_ptr<QStackedWidget> _pila;
    // A new folder for each row, so a sale left pending by one row is not found by the next.
    // cleanup() leaves the object alone; the next init() replaces it, by which time the queue has
    // been closed.
    std::unique_ptr<QTemporaryDir> _cajas;

    // Writes the sign-in through the session classes themselves and waits for each write to end,
    // so that a shell opened afterwards finds the tokens, the user and the company complete.
    void guardar(const Usuario &usuario)
    {
        // Starts from the shared test sign-in and overrides three fields; whatever else that
        // sign-in carries stays as it is.
        AuthSession::Datos datos = sesionDePrueba();
        datos.esSuperAdmin = usuario.esSuperAdmin;
        datos.refreshToken = usuario.refresh;
        datos.rol = usuario.rol;
        guardarSesionDePrueba(datos);
        esperar(UserSession().guardar(QStringLiteral("u1"), QStringLiteral("Ana Torres")));
        esperar(CompanySession().guardar(QStringLiteral("e1"), QStringLiteral("Refacciones Sol")));
        if (usuario.emparejado)
            esperar(DispositivoSession().guardar(
                {QStringLiteral("d1"), QStringLiteral("Caja 1"), QStringLiteral("secreto")}));
    }

    // A shell on the navigator's stack, shown at the given width, its stored state read.
    AppShell *abrir(int ancho = 1280)
    {
        // Created without a parent and handed to the navigator. Tests do not delete it; those that
        // care whether it is gone watch it through a QPointer.
        auto *shell = new AppShell(QStringLiteral("e1"), QStringLiteral("Refacciones Sol"),
                                   QStringLiteral("America/Monterrey"));
        navegador().push(shell);
        // The container is resized, not the shell, because the shell takes its width from the
        // stack; anchos() checks that both agree.
        _pila->resize(ancho, 720);
        // The wait turns the event loop until the stored role and pairing have been read. A
        // timeout can just warn here, because QVERIFY returns without a value and so cannot be
        // used in a function that returns a pointer; the checks of the calling test then show the
        // failure.
        if (!QTest::qWaitFor([shell] { return shell->estadoLeido(); }, 10000))
            qWarning("el estado guardado no se leyó a tiempo");
        QCoreApplication::processEvents(); // the layout the stored state asked for
        return shell;
    }

    // This lookup and the next two search the shell's whole widget tree by type, so the tests do
    // not depend on where the layout places the bar, the rail or the drawer.
    static shell::TopBar *barra(AppShell *shell) { return shell->findChild<shell::TopBar *>(); }
    static shell::NavRail *rail(AppShell *shell) { return shell->findChild<shell::NavRail *>(); }
    static shell::NavDrawer *drawer(AppShell *shell)
    {
        return shell->findChild<shell::NavDrawer *>();
    }

    // Polls for up to 10 s, because a dialog may appear some turns of the event loop after the
    // click that asks for it. One that exists but is still hidden does not count, and a timeout
    // gives null, which callers check with QVERIFY before using it.
    static QDialog *dialogoAbierto(QWidget *padre, const QString &nombre)
    {
        QDialog *dialogo = nullptr;
        const bool visible = QTest::qWaitFor(
            [&] {
                dialogo = padre->findChild<QDialog *>(nombre);
                return dialogo && dialogo->isVisible();
            },
            10000);
        return visible ? dialogo : nullptr;
    }

private slots:
    // Registering the notification type lets the meta-object system carry it by value, as queued
    // signals need. The 300 ms retry wait makes an unwanted reconnection come soon, while the
    // tests that expect none are still looking.
    void initTestCase()
    {
        qRegisterMetaType<NotificacionTiempoReal>();
        NotificacionesService::establecerEsperaReintentoParaPruebas(300ms);
    }

    // The order matters: the server and its environment come first, then the box folder, then the
    // queue, and the navigator gets its container and its gate route before a test pushes a page.
    void init()
    {
        QVERIFY(_servidor.iniciar());
        _servidor->responder("GET", "/onboarding/estado",
                             Respuesta::error(500, QStringLiteral("x")));
        _cajas = std::make_unique<QTemporaryDir>();
        // Set before the queue is initialised and cleared after it is closed, so the queue does
        // not run without the temporary folder in place.
        CajaClaveValor::establecerCarpetaParaPruebas(_cajas->path());
        ColaVentasService::inicializar();
        _pila = std::make_unique<QStackedWidget>();
        _pila->resize(1280, 720);
        _pila->show();
        navegador().establecerContenedor(_pila.get());
        // Builds a new gate each time the route is opened. The sign-out tests find that gate as
        // the current page once the shell has closed the session.
        navegador().registrarRuta(kRutaPuerta, [] { return new AuthGate; });
    }

    // Takes things down from the outside in: pages, deferred deletions, synchronisation, queue,
    // folder, server. Closing the queue or the server earlier would pull them from under a widget
    // or a sync run that is still using them.
    void cleanup()
    {
        _pila.reset();
        // Objects passed to deleteLater() would otherwise wait for an event loop to get to them. A
        // null receiver with this event type deletes all those pending in this thread now, before
        // the queue and the server go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        syncManager().detener();
        // A run that was under way when detener() was called may need some time to end, so the
        // queue is closed after it has.
        QTRY_VERIFY_WITH_TIMEOUT(!syncManager().sincronizando(), 30000);
        ColaVentasService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
        _servidor.terminar();
    }

    // Sections are plain numbers so that 18, which has no row in the section table, can be asked
    // for too. The rows fix three rules: section 19 depends on the superAdmin flag and not on the
    // role, a missing or unknown role still opens an unlimited section such as 6, and a number
    // without a row counts as open.
    void tablaDeRoles_data()
    {
        QTest::addColumn<int>("seccion");
        QTest::addColumn<QString>("rol"); // "-" for none
        QTest::addColumn<bool>("superAdmin");
        QTest::addColumn<bool>("acceso");
        QTest::newRow("compras cajero") << 3 << "cajero" << false << false;
        QTest::newRow("compras almacenista") << 3 << "almacenista" << false << true;
        // The role text is matched with its case. "cajero" may open section 1, as its list in
        // cadaRolRecorreLaTabla_data() shows, while "Cajero" is refused.
        QTest::newRow("ventas Cajero con mayúscula") << 1 << "Cajero" << false << false;
        QTest::newRow("reportes sin rol") << 14 << "-" << false << false;
        QTest::newRow("inventario sin rol") << 6 << "-" << false << true;
        QTest::newRow("inventario rol extraño") << 6 << "gerente" << false << true;
        QTest::newRow("panel administrador") << 19 << "administrador" << false << false;
        QTest::newRow("panel operador cajero") << 19 << "cajero" << true << true;
        QTest::newRow("panel operador sin rol") << 19 << "-" << true << true;
        QTest::newRow("número sin fila") << 18 << "-" << false << true;
        QTest::newRow("dispositivos administrador") << 21 << "administrador" << false << true;
    }

    void tablaDeRoles()
    {
        QFETCH(int, seccion);
        QFETCH(QString, rol);
        QFETCH(bool, superAdmin);
        // "-" stands for no role and becomes an empty optional. Other texts, "gerente" included,
        // go through rolDesdeServidor() as a role sent by the server would.
        const std::optional<Rol> conRol =
            rol == u"-" ? std::nullopt : std::optional(rolDesdeServidor(rol));
        // QTEST fetches the expected value from the named column itself, which is why "acceso" has
        // no QFETCH above.
        QTEST(tieneAccesoAPagina(Seccion(seccion), conRol, superAdmin), "acceso");
    }

    // Every row of the section table, walked as each kind of user: an open section builds its
    // own page, a closed one the restricted page, and the list of closed ones is the role's.
    void cadaRolRecorreLaTabla_data()
    {
        QTest::addColumn<QString>("rol"); // "-" for an unreadable user
        QTest::addColumn<bool>("superAdmin");
        // Must follow the order of tablaSecciones(), because the test collects the closed sections
        // while walking that table and compares the lists whole: {3, 4} and {4, 3} would differ.
        QTest::addColumn<QList<int>>("cerradas");
        QTest::newRow("administrador") << "administrador" << false << QList<int>{19};
        QTest::newRow("cajero") << "cajero" << false << QList<int>{3, 4, 5, 8, 9, 14, 19, 20, 21};
        QTest::newRow("almacenista")
            << "almacenista" << false << QList<int>{1, 2, 4, 5, 9, 12, 13, 14, 15, 19, 20, 21};
        // The cashier's list without 19: being the operator opens the administration panel but
        // lifts none of the limits of the role, so eight sections stay closed instead of nine.
        QTest::newRow("operador con rol de cajero")
            << "cajero" << true << QList<int>{3, 4, 5, 8, 9, 14, 20, 21};
        // Exactly the sections closed to the cashier or to the storekeeper, taken together. With
        // no role known, a section limited for either one stays closed.
        QTest::newRow("sin usuario legible")
            << "-" << false << QList<int>{1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15, 19, 20, 21};
    }

    void cadaRolRecorreLaTabla()
    {
        QFETCH(QString, rol);
        QFETCH(bool, superAdmin);
        QFETCH(QList<int>, cerradas);
        guardar({.rol = rol, .esSuperAdmin = superAdmin});
        // The store has to fail after guardar() has written to it and before the shell reads it.
        // Set earlier, the writes themselves would fail; set later, the shell would already know
        // its user.
        if (rol == u"-")
            _servidor.entorno().secretos().establecerFallando(true);
        AppShell *shell = abrir();
        QList<int> vistas;
        for (const EntradaSeccion &entrada : tablaSecciones()) {
            const int numero = int(entrada.seccion);
            shell->seleccionarSeccion(entrada.seccion);
            // A selection puts off building the page, but asking for paginaActual() right after it
            // gives the new page with no turn of the event loop in between. The walk relies on
            // this to inspect each section in step.
            QWidget *pagina = shell->paginaActual();
            QVERIFY(pagina);
            QCOMPARE(pagina->property("seccion").toInt(), numero);
            QCOMPARE(barra(shell)->titulo()->texto(), entrada.etiqueta);
            // What is shown and what tieneAcceso() answers are checked separately: the pages seen
            // go into vistas, which is compared with the expected list after the loop.
            if (qobject_cast<shell::AccesoRestringido *>(pagina))
                vistas << numero;
            QCOMPARE(shell->tieneAcceso(entrada.seccion), !cerradas.contains(numero));
        }
        QCOMPARE(vistas, cerradas);
    }

    // A cashier sees "Compras" listed in red and gets the restricted page naming role and
    // section; the navigate callback of the dashboard leads there too.
    void cajeroEnCompras()
    {
        guardar({.rol = QStringLiteral("cajero")});
        AppShell *shell = abrir();
        // Red marks a section closed to the role and green an open one. The rail button is checked
        // below for the same red, so the shell's answer and the drawn colour cannot drift apart.
        QCOMPARE(shell->colorAccesoNav(Seccion::compras), QColor(0xFFEF4444));
        QCOMPARE(shell->colorAccesoNav(Seccion::ventas), QColor(0xFF22C55E));
        const auto botones = rail(shell)->botones();
        // Looked up by section and not by position, since the position depends on which sections
        // the user is shown.
        auto compras = std::find_if(botones.begin(), botones.end(),
                                    [](shell::BotonNav *b) { return b->seccion() == Seccion::compras; });
        QVERIFY(compras != botones.end());
        QCOMPARE((*compras)->color(), QColor(0xFFEF4444));
        QCOMPARE((*compras)->text(), QStringLiteral("Compras"));

        // The shell opens on the dashboard, so the click that follows really changes the section.
        auto *dashboard = qobject_cast<DashboardPage *>(shell->paginaActual());
        QVERIFY(dashboard);
        (*compras)->click();
        QCOMPARE(shell->seccionActual(), Seccion::compras);
        auto *restringido = qobject_cast<shell::AccesoRestringido *>(shell->paginaActual());
        QVERIFY(restringido);
        QCOMPARE(restringido->texto(),
                 QStringLiteral("Tu cuenta (Cajero) no tiene acceso a \"Compras\". Si necesitas "
                                "entrar aquí, pide a un administrador que ajuste tu rol."));
        QVERIFY(restringido->findChild<QLabel *>(QStringLiteral("encabezadoRestringido"))->text() ==
                QStringLiteral("Acceso restringido"));
        QCOMPARE(barra(shell)->titulo()->texto(), QStringLiteral("Compras"));
    }

    // The same question for two people: the role of administrator does not bring the panel, while
    // the operator gets it even with a cashier's role.
    void panelDeAdministracion_data()
    {
        QTest::addColumn<QString>("rol");
        QTest::addColumn<bool>("superAdmin");
        QTest::newRow("administrador") << "administrador" << false;
        QTest::newRow("operador con rol de cajero") << "cajero" << true;
    }

    void panelDeAdministracion()
    {
        QFETCH(QString, rol);
        QFETCH(bool, superAdmin);
        guardar({.rol = rol, .esSuperAdmin = superAdmin});
        AppShell *shell = abrir();
        // The panel is left out of the navigation instead of being listed in red: 20 entries
        // without it, 21 with it. The rail must hold one button for each visible section, because
        // other tests match the two lists by index.
        QCOMPARE(shell->seccionesVisibles().contains(Seccion::panelAdmin), superAdmin);
        QCOMPARE(shell->seccionesVisibles().size(), superAdmin ? 21 : 20);
        QVERIFY(!shell->seccionesVisibles().contains(Seccion(18)));
        QCOMPARE(int(rail(shell)->botones().size()), int(shell->seccionesVisibles().size()));

        // The navigate callback can still ask for it: the restricted page says why.
        shell->seleccionarSeccion(Seccion::panelAdmin);
        if (superAdmin) {
            // Compares the class name through the meta-object, which needs no header of that page
            // here. The name must include its namespace.
            QVERIFY(shell->paginaActual()->inherits("tvx::PanelSuperAdminPage"));
        } else {
            auto *restringido = qobject_cast<shell::AccesoRestringido *>(shell->paginaActual());
            QVERIFY(restringido);
            QVERIFY(restringido->texto().startsWith(QStringLiteral(
                "Esta sección es exclusiva de la cuenta que administra la plataforma")));
        }
    }

    // Without a readable stored user every limited section is closed; the dashboard opens.
    void sinUsuarioLegible()
    {
        guardar({.rol = QStringLiteral("administrador")});
        // The user was stored as an administrator, yet once the store cannot be read that role
        // must not count: the shell has to behave as if it had none.
        _servidor.entorno().secretos().establecerFallando(true);
        AppShell *shell = abrir();
        QVERIFY(!shell->rol());
        QVERIFY(qobject_cast<DashboardPage *>(shell->paginaActual()));
        QCOMPARE(shell->colorAccesoNav(Seccion::cuentasPorCobrar), QColor(0xFFEF4444));
        QCOMPARE(shell->colorAccesoNav(Seccion::inventario), QColor(0xFF22C55E));
        // isVisibleTo() asks whether the chip would show if the bar did, so the answer depends on
        // the chip having been hidden and not on the state of the window.
        QVERIFY(!barra(shell)->chipUsuario()->isVisibleTo(barra(shell)));
        shell->seleccionarSeccion(Seccion::cuentasPorCobrar);
        auto *restringido = qobject_cast<shell::AccesoRestringido *>(shell->paginaActual());
        QVERIFY(restringido);
        // "Usuario" takes the place of the role's name when there is none; barraSuperior_data()
        // expects the same word for an unknown role.
        QVERIFY(restringido->texto().startsWith(QStringLiteral("Tu cuenta (Usuario) no tiene")));
    }

    // Each choice builds its page anew with what the table gives it.
    void paginasConSusArgumentos()
    {
        guardar({.rol = QStringLiteral("almacenista")});
        AppShell *shell = abrir();
        // Opening the shell sets the time zone for the whole process from its constructor
        // argument, so code that formats dates needs no pointer to the shell.
        QCOMPARE(zonaHorariaActiva(), QStringLiteral("America/Monterrey"));
        shell->seleccionarSeccion(Seccion::catalogo);
        // A QPointer turns null when the widget is destroyed. That is how the test tells that
        // coming back to the catalog builds a second page instead of showing the first one again.
        QPointer<QWidget> primera = shell->paginaActual();
        auto *productos = qobject_cast<ProductosPage *>(primera);
        QVERIFY(productos);
        QVERIFY(productos->puedeEditar());
        QCOMPARE(productos->companyId(), QStringLiteral("e1"));
        QCOMPARE(productos->companyName(), QStringLiteral("Refacciones Sol"));
        shell->seleccionarSeccion(Seccion::dashboard);
        shell->seleccionarSeccion(Seccion::catalogo);
        // The old page is deleted a little later than it is replaced, so its end has to be waited
        // for.
        QTRY_VERIFY(!primera);
        QVERIFY(qobject_cast<ProductosPage *>(shell->paginaActual()));

        // The comma operator selects the section first and then yields the page, which by then is
        // the dashboard's.
        auto *dashboard =
            qobject_cast<DashboardPage *>((shell->seleccionarSeccion(Seccion::dashboard), shell->paginaActual()));
        QVERIFY(dashboard);
        QCOMPARE(dashboard->companyId(), QStringLiteral("e1"));
    }

    // A click takes the old page down at once and builds the new one on the next turn; two
    // clicks before it is built build only the last section's page.
    void unClicConstruyeLaPaginaDespues()
    {
        guardar({.rol = QStringLiteral("administrador")});
        AppShell *shell = abrir();
        QPointer<QWidget> dashboard = shell->paginaActual();
        QVERIFY(qobject_cast<DashboardPage *>(dashboard));
        shell->seleccionarSeccion(Seccion::catalogo);
        QVERIFY(dashboard->isHidden());
        // Searched with findChild() and not with paginaActual(), because asking the shell for its
        // current page would build the pending one and spoil the check.
        QVERIFY(!shell->findChild<ProductosPage *>());
        // Chosen before the event loop has turned, so it replaces the pending catalog. When the
        // settings page appears, no catalog page may have been built on the way.
        shell->seleccionarSeccion(Seccion::configuracion);
        QTRY_VERIFY(shell->findChild<ConfiguracionPage *>());
        QVERIFY(!shell->findChild<ProductosPage *>());
        QCOMPARE(shell->paginaActual(), shell->findChild<ConfiguracionPage *>());
        QTRY_VERIFY(!dashboard);
    }

    // Every section that needs the catalog while it loads takes that load: one download,
    // however often the person moves between them. A load that every section has left goes.
    void unaDescargaDelCatalogoEntreSecciones()
    {
        guardar({.rol = QStringLiteral("administrador")});
        Json catalogo = Json::array();
        // With 3000 products the final count shows that the counter received the whole list and
        // not just the part that came before the gate opened.
        for (int i = 0; i < 3000; ++i)
            catalogo.push_back(
                productoJson({QStringLiteral("p%1").arg(i), QStringLiteral("Pieza %1").arg(i)}));
        const QByteArray cuerpo = serializarJson(catalogo);
        // Holds the reply back unfinished, so the load stays under way during the whole walk.
        // Without it the download could end early and the sharing would not be tested.
        auto compuerta = std::make_shared<Compuerta>();
        const Ruta ruta(QStringLiteral("/productos/e1"));
        _servidor->responder("GET", ruta,
                             Respuesta::enPartes(cuerpo, cuerpo.size() / 3, compuerta));
        AppShell *shell = abrir();
        // The dashboard sums the catalog up as it reads it, for itself.
        QTRY_COMPARE(_servidor->cuenta(ruta, "GET"), 1);
        const QList<Seccion> recorrido{Seccion::ventas,       Seccion::catalogo,
                                       Seccion::inventario,   Seccion::dashboard,
                                       Seccion::cotizaciones, Seccion::compras};
        for (int vuelta = 0; vuelta < 4; ++vuelta)
            for (const Seccion seccion : recorrido) {
                shell->seleccionarSeccion(seccion);
                // Asking for the page makes the shell build it. Otherwise each selection would
                // simply replace the one before and few pages would ever ask for the catalog.
                QVERIFY(shell->paginaActual());
                QCoreApplication::processEvents(); // the page left behind goes
            }
        shell->seleccionarSeccion(Seccion::ventas);
        auto *mostrador = qobject_cast<VentasPage *>(shell->paginaActual());
        QVERIFY(mostrador);
        // Confirms that the load is still running after 24 changes of section, 4 rounds of 6,
        // before the gate lets it finish.
        QVERIFY(catalogoEnCurso(QStringLiteral("e1")));
        compuerta->abrir();
        QTRY_COMPARE_WITH_TIMEOUT(mostrador->cantidadProductos(), 3000, 20000);
        QTRY_VERIFY(!mostrador->cargandoProductos());
        QVERIFY(esperarCalma());
        // One request is the dashboard's own from the opening, the other the load that the
        // sections shared. A third would mean that some page had started a download of its own.
        QCOMPARE(_servidor->cuenta(ruta, "GET"), 2);

        // Left for a section that does not need it, a load is cancelled; back, a new one starts.
        const auto gracia = graciaCargaSinInteresados();
        // A load without interested pages is kept for a grace period before it is cancelled; 50 ms
        // keeps the test short. The guard puts the previous value back even when a failed check
        // leaves the function early, so later tests do not inherit it.
        establecerGraciaCargaParaPruebas(50ms);
        const auto restaurar = qScopeGuard([gracia] { establecerGraciaCargaParaPruebas(gracia); });
        // Nobody keeps a handle to open this gate, so the third load cannot finish by itself: if
        // it ends, it was cancelled.
        _servidor->responder(
            "GET", ruta,
            Respuesta::enPartes(cuerpo, cuerpo.size() / 3, std::make_shared<Compuerta>()));
        shell->seleccionarSeccion(Seccion::catalogo);
        QVERIFY(shell->paginaActual());
        QTRY_COMPARE(_servidor->cuenta(ruta, "GET"), 3);
        shell->seleccionarSeccion(Seccion::configuracion);
        QVERIFY(shell->paginaActual());
        QTRY_VERIFY(!catalogoEnCurso(QStringLiteral("e1")));
        QVERIFY(esperarCalma());
        shell->seleccionarSeccion(Seccion::catalogo);
        QVERIFY(shell->paginaActual());
        // The fourth request shows that the cancelled load is not taken up again: a page that
        // returns to the catalog starts a new one.
        QTRY_COMPARE(_servidor->cuenta(ruta, "GET"), 4);
    }

    // The catalog is open to a cashier, but for reading. The storekeeper in
    // paginasConSusArgumentos() gets the same page with editing allowed.
    void catalogoDeCajeroSinEdicion()
    {
        guardar({.rol = QStringLiteral("cajero")});
        AppShell *shell = abrir();
        shell->seleccionarSeccion(Seccion::catalogo);
        auto *productos = qobject_cast<ProductosPage *>(shell->paginaActual());
        QVERIFY(productos);
        QVERIFY(!productos->puedeEditar());
    }

    // The page receives the zone that abrir() gave to the shell's constructor, so reports follow
    // the company's time and not that of the PC.
    void reportesConLaZona()
    {
        guardar({});
        AppShell *shell = abrir();
        shell->seleccionarSeccion(Seccion::reportes);
        auto *reportes = qobject_cast<ReportesPage *>(shell->paginaActual());
        QVERIFY(reportes);
        QCOMPARE(reportes->zonaHoraria(), QStringLiteral("America/Monterrey"));
    }

    // Each pair of rows sits on both sides of a limit. From 1200 the rail is extended, from 900
    // there is a rail at all, and from 720 the top bar fits in one row; one pixel less gives the
    // narrower form.
    void anchos_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<bool>("extendido");
        QTest::addColumn<bool>("unaFila");
        QTest::newRow("1200") << 1200 << true << true << true;
        QTest::newRow("1199") << 1199 << true << false << true;
        QTest::newRow("900") << 900 << true << false << true;
        QTest::newRow("899") << 899 << false << false << true;
        QTest::newRow("720") << 720 << false << false << true;
        QTest::newRow("719") << 719 << false << false << false;
    }

    void anchos()
    {
        QFETCH(int, ancho);
        QFETCH(bool, rail);
        QFETCH(bool, extendido);
        guardar({});
        AppShell *shell = abrir(ancho);
        // The limits are exact to the pixel, so the shell must really have the width asked for. A
        // minimum size that forced it wider would make the rows test something else.
        QCOMPARE(shell->width(), ancho);
        auto *marco = shell->findChild<QWidget *>(QStringLiteral("marcoRail"));
        QCOMPARE(marco->isVisible(), rail);
        QCOMPARE(barra(shell)->botonMenu()->isVisible(), !rail);
        QTEST(barra(shell)->enUnaFila(), "unaFila");
        if (rail) {
            // The local bool hides the static function of the same name, so the call needs this->.
            QCOMPARE(this->rail(shell)->extendido(), extendido);
            // Ranges in place of exact widths: 220 to 399 when extended, 56 to 119 when compact.
            QVERIFY(this->rail(shell)->width() >= (extendido ? 220 : 56));
            QVERIFY(this->rail(shell)->width() < (extendido ? 400 : 120));
        } else {
            QVERIFY(!drawer(shell)->abierto());
            QTest::mouseClick(barra(shell)->botonMenu(), Qt::LeftButton);
            QTRY_VERIFY(drawer(shell)->isVisible());
            const auto filas = drawer(shell)->filas();
            // An administrator who is not the operator, so the drawer lists 20 sections, the panel
            // left out, just as the rail does.
            QCOMPARE(int(filas.size()), 20);
            QVERIFY(filas[0]->actual());
            QCOMPARE(filas[7]->text(), QStringLiteral("Clientes"));
            filas[7]->click();
            // Choosing a row closes the drawer at once and marks that row as current. The rows are
            // fetched again below, so the check does not rest on the pointers taken before the
            // choice.
            QVERIFY(!drawer(shell)->abierto());
            QCOMPARE(shell->seccionActual(), Seccion::clientes);
            QVERIFY(drawer(shell)->filas()[7]->actual());
        }
    }

    // On a short window the rail scrolls: a click opens that very section and the rail stays
    // where it was, so the next click lands where the cashier aims.
    void rielQuietoAlElegir()
    {
        guardar({});
        AppShell *shell = abrir(1280);
        // At 420 pixels high the rail no longer fits. Its scroll range appears once the layout has
        // run, hence the wait before a position is chosen.
        _pila->resize(1280, 420);
        auto *marco = shell->findChild<QScrollArea *>(QStringLiteral("marcoRail"));
        QScrollBar *barraRail = marco->verticalScrollBar();
        QTRY_VERIFY(barraRail->maximum() > 0);
        // Halfway down, so that an unwanted scroll could show in either direction; at an end, one
        // direction would go unnoticed.
        barraRail->setValue(barraRail->maximum() / 2);
        const int posicion = barraRail->value();
        // The second round clicks the same point with the button already chosen by the first. It
        // reaches the intended section just when the rail has not moved.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            // The destination under a point near the middle of the visible rail.
            const QPoint punto(marco->viewport()->width() / 2, marco->viewport()->height() / 2);
            QWidget *bajo = marco->viewport()->childAt(punto);
            shell::BotonNav *boton = nullptr;
            // childAt() gives the innermost widget under the point, which may be part of a button,
            // so the loop climbs through the parents until it meets the button itself or runs out
            // of them.
            for (QWidget *w = bajo; w && !boton; w = w->parentWidget())
                boton = qobject_cast<shell::BotonNav *>(w);
            QVERIFY(boton);
            const int indice = int(rail(shell)->botones().indexOf(boton));
            QVERIFY(indice >= 0);
            QTest::mouseClick(boton, Qt::LeftButton);
            // Buttons and visible sections share their order, so the index of the button under the
            // point names the section that has to open.
            QTRY_COMPARE(shell->seccionActual(), shell->seccionesVisibles().at(indice));
            QVERIFY(esperarCalma()); // a late scroll must not follow
            QCOMPARE(barraRail->value(), posicion);
            QVERIFY(rail(shell)->botones().at(indice)->actual());
        }
    }

    // Widening the window takes the drawer away and brings the rail.
    void cambioDeAncho()
    {
        guardar({});
        // The three widths fall into different layouts: 800 is below 900 and uses the drawer, 1300
        // is above 1200 and extends the rail, and 1000 lies between them and leaves it compact.
        AppShell *shell = abrir(800);
        barra(shell)->botonMenu()->click();
        QVERIFY(drawer(shell)->abierto());
        _pila->resize(1300, 720);
        QTRY_VERIFY(rail(shell)->isVisible());
        QVERIFY(rail(shell)->extendido());
        QVERIFY(!drawer(shell)->abierto());
        QVERIFY(!barra(shell)->botonMenu()->isVisible());
        _pila->resize(1000, 720);
        QTRY_VERIFY(!rail(shell)->extendido());
    }

    // The pairing of the PC decides the sign-out wording, not the role: emparejarEnLaMismaSesion()
    // gets "Cambiar de usuario" for an administrator. A role the application does not know is
    // shown as "Usuario".
    void barraSuperior_data()
    {
        QTest::addColumn<QString>("rol");
        QTest::addColumn<bool>("emparejado");
        QTest::addColumn<QString>("etiquetaRol");
        QTest::addColumn<QString>("textoSalida");
        QTest::newRow("administrador") << "administrador" << false << "Administrador"
                                       << "Cerrar sesión";
        QTest::newRow("cajero en caja") << "cajero" << true << "Cajero"
                                        << "Cambiar de usuario";
        QTest::newRow("otro rol") << "gerente" << false << "Usuario"
                                  << "Cerrar sesión";
    }

    void barraSuperior()
    {
        QFETCH(QString, rol);
        QFETCH(bool, emparejado);
        guardar({.rol = rol, .emparejado = emparejado});
        AppShell *shell = abrir();
        shell::TopBar *b = barra(shell);
        QCOMPARE(b->findChild<QLabel *>(QStringLiteral("nombreUsuario"))->text(),
                 QStringLiteral("Ana Torres"));
        QTEST(b->findChild<QLabel *>(QStringLiteral("rolUsuario"))->text(), "etiquetaRol");
        QTEST(b->botonCerrarSesion()->text(), "textoSalida");
        QCOMPARE(b->botonAyuda()->toolTip(), QStringLiteral("Ayuda sobre esta sección"));
        QCOMPARE(b->botonCuenta()->toolTip(), QStringLiteral("Seguridad de mi cuenta"));
        // Read as a property of a plain QWidget, so the label's own class does not matter. A
        // widget without a "text" property would give an invalid QVariant and fail the comparison.
        QCOMPARE(b->findChild<QWidget *>(QStringLiteral("subtituloBarra"))->property("text"),
                 QVariant(QStringLiteral("Sistema administrativo para refaccionaria")));
        // The dashboard and the settings page must receive the same pairing flag that chose the
        // wording in the bar.
        QCOMPARE(qobject_cast<DashboardPage *>(shell->paginaActual())->esDispositivoPin(),
                 emparejado);
        shell->seleccionarSeccion(Seccion::configuracion);
        auto *configuracion = qobject_cast<ConfiguracionPage *>(shell->paginaActual());
        QVERIFY(configuracion);
        QCOMPARE(configuracion->esDispositivoPin(), emparejado);
        QCOMPARE(configuracion->companyName(), QStringLiteral("Refacciones Sol"));
    }

    // Pairing this PC (or forgetting it) while signed in changes the sign-out wording at once.
    void emparejarEnLaMismaSesion()
    {
        guardar({.rol = QStringLiteral("administrador")});
        AppShell *shell = abrir();
        shell::TopBar *b = barra(shell);
        QCOMPARE(b->botonCerrarSesion()->text(), QStringLiteral("Cerrar sesión"));
        // Stored while the shell is already open, which is the point here. The change reaches the
        // bar and the open dashboard through the event loop, so each effect is waited for.
        esperar(DispositivoSession().guardar(
            {QStringLiteral("d1"), QStringLiteral("Caja 1"), QStringLiteral("secreto")}));
        QTRY_COMPARE(b->botonCerrarSesion()->text(), QStringLiteral("Cambiar de usuario"));
        QTRY_VERIFY(qobject_cast<DashboardPage *>(shell->paginaActual())->esDispositivoPin());
        esperar(DispositivoSession().olvidar());
        QTRY_COMPARE(b->botonCerrarSesion()->text(), QStringLiteral("Cerrar sesión"));
    }

    // A limited section chosen before the stored role is read names the role once it is.
    void restringidaAntesDeLeerElRol()
    {
        guardar({.rol = QStringLiteral("cajero")});
        // Built by hand because abrir() waits until the stored state has been read, and this test
        // has to choose the section before that.
        auto *shell = new AppShell(QStringLiteral("e1"), QStringLiteral("Refacciones Sol"),
                                   QStringLiteral("America/Monterrey"));
        navegador().push(shell);
        _pila->resize(1280, 720);
        shell->seleccionarSeccion(Seccion::cuentasPorPagar);
        QVERIFY(QTest::qWaitFor([shell] { return shell->estadoLeido(); }, 10000));
        // Had the page kept what was known at the time of the choice, it would name "Usuario" as
        // the role instead of "Cajero".
        auto *restringido = qobject_cast<shell::AccesoRestringido *>(shell->paginaActual());
        QVERIFY(restringido);
        QVERIFY2(restringido->texto().startsWith(QStringLiteral("Tu cuenta (Cajero) no tiene "
                                                                "acceso a \"Cuentas por pagar\"")),
                 qPrintable(restringido->texto()));
    }

    void ayudaYCuenta()
    {
        guardar({});
        AppShell *shell = abrir();
        shell->seleccionarSeccion(Seccion::inventario);
        barra(shell)->botonAyuda()->click();
        QDialog *ayuda = dialogoAbierto(shell, QStringLiteral("tvxAyudaSeccion"));
        QVERIFY(ayuda);
        ayuda->reject();

        barra(shell)->botonCuenta()->click();
        // The account page goes on top of the shell instead of replacing it. Going back therefore
        // finds the same shell object, with its section still chosen.
        QCOMPARE(navegador().profundidad(), 2);
        QVERIFY(qobject_cast<SeguridadCuentaPage *>(navegador().paginaActual()));
        navegador()
            .paginaActual()
            ->findChild<QPushButton *>(QStringLiteral("botonVolver"))
            ->click();
        QCOMPARE(navegador().paginaActual(), shell);
        QCOMPARE(shell->seccionActual(), Seccion::inventario);
    }

    // Notifications: a red bar for critical stock, green for anything else, for 6 s.
    void notificaciones()
    {
        guardar({});
        AppShell *shell = abrir();
        // The shell connects by itself after opening. A message sent before the socket is up would
        // have no receiver, so every notification test has to wait here first.
        QVERIFY(_servidor->esperarWebSockets(1));
        QCOMPARE(_servidor->tokensWebSocket(), QStringList{QStringLiteral("acceso-1")});

        _servidor->enviarJson(Json{{"tipo", "stock_critico"},
                                   {"titulo", "Stock crítico"},
                                   {"detalle", "Balata delantera: quedan 2"}});
        QTRY_VERIFY(barraActual(shell));
        // The bar may be destroyed once it has been shown, so it is held by a QPointer and the
        // later checks accept either a null pointer or a hidden bar.
        QPointer<BarraMensaje> roja = barraActual(shell);
        QCOMPARE(roja->titulo(), QStringLiteral("Stock crítico"));
        QCOMPARE(roja->texto(), QStringLiteral("Balata delantera: quedan 2"));
        QCOMPARE(roja->fondo(), QColor(0xFFEF4444));
        // A critical message stays up for five seconds: a precise timer at 4.5 s still finds
        // it, and timers fire in the order they are due however loaded the machine is.
        bool visibleA45 = false;
        // If the bar goes before this moment, the flag stays false and the test fails; if it is
        // still there after 10 s, the wait below fails. Together they bound its life from both
        // sides.
        QTimer::singleShot(std::chrono::milliseconds(4500), Qt::PreciseTimer, this,
                           [&] { visibleA45 = roja && roja->isVisible(); });
        QTRY_VERIFY_WITH_TIMEOUT(!roja || !roja->isVisible(), 10000);
        QVERIFY(visibleA45);

        // Not of the critical type, so the bar is green, and the message brings no detail: a title
        // is enough to show one.
        _servidor->enviarJson(Json{{"tipo", ""}, {"titulo", "Venta grande"}});
        QTRY_VERIFY(barraActual(shell) && barraActual(shell)->isVisible());
        QCOMPARE(barraActual(shell)->fondo(), QColor(0xFF22C55E));
        QCOMPARE(barraActual(shell)->titulo(), QStringLiteral("Venta grande"));
    }

    // The message counts the sales accepted, not those queued: 3 of 5 gives "3 ventas". One sale
    // takes the singular, and none accepted gives no message, which the empty text stands for.
    void sincronizacion_data()
    {
        QTest::addColumn<int>("encoladas");
        QTest::addColumn<int>("aceptadas");
        QTest::addColumn<bool>("alAbrir"); // the run starts with the shell, else on reconnection
        QTest::addColumn<QString>("texto");
        QTest::newRow("3 de 5") << 5 << 3 << false
                                << "Se sincronizaron 3 ventas que estaban pendientes.";
        QTest::newRow("1 de 2") << 2 << 1 << false << "Se sincronizó 1 venta que estaba pendiente.";
        QTest::newRow("ninguna") << 2 << 0 << false << "";
        QTest::newRow("al abrir, 2 de 2")
            << 2 << 2 << true << "Se sincronizaron 2 ventas que estaban pendientes.";
    }

    void sincronizacion()
    {
        QFETCH(int, encoladas);
        QFETCH(int, aceptadas);
        QFETCH(bool, alAbrir);
        QFETCH(QString, texto);
        guardar({});
        QList<Respuesta> respuestas;
        for (int i = 0; i < encoladas; ++i) {
            // Replies are handed out in the order queued: for 3 of 5, the requests 0, 1 and 2 get
            // a 201 and the requests 3 and 4 a 422.
            respuestas << (i < aceptadas
                               ? Respuesta::json(ventaCreadaDePrueba(), 201)
                               : Respuesta::error(422, QStringLiteral("Stock insuficiente")));
        }
        _servidor->encolar("POST", "/ventas", respuestas);
        // Gives every sale an identifier of its own by padding its index to twelve digits: index 3
        // ends in 000000000003.
        const auto encolar = [encoladas] {
            for (int i = 0; i < encoladas; ++i)
                ColaVentasService::encolar(ventaDePrueba(
                    QStringLiteral("0a7d5d1e-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))));
        };
        // Sales queued before the shell exists are sent by the run that its opening starts, with
        // no change of connection.
        if (alAbrir)
            encolar();
        AppShell *shell = abrir();
        if (!alAbrir) {
            encolar();
            // Going offline and back again makes the reconnection that starts the run. The sales
            // are already in the queue by then.
            connectionStatus().marcarDesconectado();
            connectionStatus().marcarConectado();
        }
        // One request for each sale, the refused ones included: a refusal does not stop the run,
        // nor is the sale sent again within it.
        QTRY_COMPARE_WITH_TIMEOUT(_servidor->cuenta("/ventas", "POST"), encoladas, 20000);
        QTRY_VERIFY(!syncManager().sincronizando());
        // A refused sale stays in the queue: with 5 queued and 3 accepted, 2 are still pending.
        QCOMPARE(ColaVentasService::cantidadPendientes(), qint64(encoladas - aceptadas));
        if (texto.isEmpty()) {
            QVERIFY(esperarCalma()); // in which no message may appear
            QVERIFY(!barraActual(shell));
            return;
        }
        QTRY_VERIFY(barraActual(shell));
        // This local hides the helper barra() for the rest of the function.
        BarraMensaje *barra = barraActual(shell);
        QVERIFY(barra);
        QCOMPARE(barra->texto(), texto);
        QCOMPARE(barra->fondo(), QColor(0xFF22C55E));
    }

    void cancelarLaSalidaNoHaceNada()
    {
        guardar({});
        AppShell *shell = abrir();
        barra(shell)->botonCerrarSesion()->click();
        QDialog *dialogo = dialogoAbierto(shell, QStringLiteral("confirmarCerrarSesion"));
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), QStringLiteral("Cerrar sesión"));
        QCOMPARE(dialogo->findChild<QLabel *>(QStringLiteral("mensaje"))->text(),
                 QStringLiteral("¿Seguro que quieres cerrar tu sesión?"));
        dialogo->findChild<QPushButton *>(QStringLiteral("cancelar"))->click();
        QVERIFY(esperarCalma()); // in which nothing may leave or sign out
        QCOMPARE(navegador().paginaActual(), shell);
        // The stored sign-in must still be readable: closing the dialog with "cancelar" may not
        // have cleared anything, and the server may not have heard of a logout.
        QVERIFY(esperar(AuthSession().cargar()).has_value());
        QCOMPARE(_servidor->cuenta("/auth/logout"), 0);
    }

    // On a paired PC: the refresh token goes to the server, the sign-in, the active user and
    // company are cleared, the pairing stays, the gate takes every page, nothing reconnects.
    void salidaEnCajaEmparejada()
    {
        guardar({.rol = QStringLiteral("cajero"), .emparejado = true});
        _servidor->responder("POST", "/auth/logout", Respuesta::vacia(204));
        AppShell *shell = abrir();
        const QPointer<AppShell> vivo(shell);
        QVERIFY(_servidor->esperarWebSockets(1));
        // The server seeing a socket and the client knowing that it is connected are two moments.
        // Waiting for both makes sure that the sign-out closes an established connection.
        QTRY_VERIFY(shell->notificaciones()->conectado());
        // Another page is opened over the shell and left again, so the sign-out is tried on a
        // shell that has already been covered once.
        barra(shell)->botonCuenta()->click();
        navegador().pop();

        // The spy must be in place before the click, since it records just the signals sent after
        // it was made. The other sign-out tests follow the same order.
        QSignalSpy cerrada(shell, &AppShell::sesionCerrada);
        barra(shell)->botonCerrarSesion()->click();
        QDialog *dialogo = dialogoAbierto(shell, QStringLiteral("confirmarCerrarSesion"));
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), QStringLiteral("Cambiar de usuario"));
        QVERIFY(dialogo->findChild<QLabel *>(QStringLiteral("mensaje"))
                    ->text()
                    .startsWith(QStringLiteral("¿Terminaste tu turno en esta caja?")));
        auto *confirmar = dialogo->findChild<QPushButton *>(QStringLiteral("confirmar"));
        QCOMPARE(confirmar->text(), QStringLiteral("Cambiar de usuario"));
        confirmar->click();
        QVERIFY(cerrada.wait(10000));

        QCOMPARE(_servidor->cuenta("/auth/logout", "POST"), 1);
        QVERIFY(_servidor->solicitudesA("/auth/logout").first().json ==
                (Json{{"refresh_token", "refresh-1"}}));
        QVERIFY(!esperar(AuthSession().cargar()));
        QVERIFY(!esperar(AuthSession().leerRefreshToken()));
        QVERIFY(!esperar(UserSession().cargar()));
        // Opens the preferences file itself, so the check covers what was stored and not what a
        // session object remembers.
        QSettings ajustes(_servidor.entorno().rutaPreferencias(), QSettings::IniFormat);
        QVERIFY(!ajustes.contains(QStringLiteral("active_company_id")));
        QVERIFY(!ajustes.contains(QStringLiteral("active_company_name")));
        QVERIFY(esperar(DispositivoSession().cargar()).has_value());

        // A fresh gate, which finds the pairing and no sign-in: the PIN page.
        QCOMPARE(navegador().profundidad(), 1);
        auto *puerta = qobject_cast<AuthGate *>(navegador().paginaActual());
        QVERIFY(puerta);
        QTRY_VERIFY(!puerta->verificando());
        auto *pin = qobject_cast<PinLoginPage *>(puerta->vistaActual());
        QVERIFY(pin);
        QCOMPARE(pin->idDispositivo(), QStringLiteral("d1"));
        QTRY_COMPARE(_servidor->webSocketsAbiertos(), 0);
        // Taken once no socket is open, as the base for the comparison below. Each connection
        // attempt adds one request on this path, so an unchanged count means that nothing tried to
        // reconnect.
        const int upgrades = _servidor->cuenta("/ws/notificaciones");
        // The shell and its socket are gone: nothing is left that could reconnect.
        QTRY_VERIFY(!vivo);
        QVERIFY(esperarCalma());
        QCOMPARE(_servidor->cuenta("/ws/notificaciones"), upgrades);
    }

    void salidaSinTokenDeRenovacion()
    {
        guardar({.refresh = QString()});
        AppShell *shell = abrir();
        QSignalSpy cerrada(shell, &AppShell::sesionCerrada);
        // Returns with the dialog still open instead of blocking until it is answered, so the test
        // can go on to find it and press its button.
        shell->confirmarCerrarSesion();
        QDialog *dialogo = dialogoAbierto(shell, QStringLiteral("confirmarCerrarSesion"));
        QVERIFY(dialogo);
        dialogo->findChild<QPushButton *>(QStringLiteral("confirmar"))->click();
        QVERIFY(cerrada.wait(10000));
        // With no token to revoke, the request is skipped altogether, while the local sign-in is
        // cleared as usual.
        QCOMPARE(_servidor->cuenta("/auth/logout"), 0);
        QVERIFY(!esperar(AuthSession().cargar()));
    }

    // A shell keeps no other company's catalog in memory, and a sign-out drops its own.
    void catalogoSoloDeLaSesion()
    {
        guardar({});
        // The same empty snapshot is set for both companies. Comparing the shared pointers
        // afterwards compares identity, so it proves that the shell kept this very object for its
        // own company.
        const auto catalogo = std::make_shared<const InstantaneaCatalogo>();
        CatalogoCompartido::fijar(QStringLiteral("otra"), catalogo);
        CatalogoCompartido::fijar(QStringLiteral("e1"), catalogo);
        AppShell *shell = abrir();
        QVERIFY(!CatalogoCompartido::de(QStringLiteral("otra")));
        QCOMPARE(CatalogoCompartido::de(QStringLiteral("e1")), catalogo);
        QSignalSpy cerrada(shell, &AppShell::sesionCerrada);
        shell->confirmarCerrarSesion();
        QDialog *dialogo = dialogoAbierto(shell, QStringLiteral("confirmarCerrarSesion"));
        QVERIFY(dialogo);
        dialogo->findChild<QPushButton *>(QStringLiteral("confirmar"))->click();
        QVERIFY(cerrada.wait(10000));
        QVERIFY(!CatalogoCompartido::de(QStringLiteral("e1")));
    }

    // The sign-out goes on when the server cannot be reached.
    void salidaConServidorCaido()
    {
        guardar({});
        // The server answers the logout with an error. Revoking the token is an attempt: one
        // request is made, it fails, and the local sign-out still has to finish.
        _servidor->responder("POST", "/auth/logout", Respuesta::error(500, QStringLiteral("x")));
        AppShell *shell = abrir();
        QSignalSpy cerrada(shell, &AppShell::sesionCerrada);
        shell->confirmarCerrarSesion();
        QDialog *dialogo = dialogoAbierto(shell, QStringLiteral("confirmarCerrarSesion"));
        QVERIFY(dialogo);
        // Enter confirms, as the button does, once.
        QTest::keyClick(dialogo, Qt::Key_Return);
        QVERIFY(cerrada.wait(20000));
        QCOMPARE(_servidor->cuenta("/auth/logout"), 1);
        QVERIFY(!esperar(AuthSession().cargar()));
        auto *puerta = qobject_cast<AuthGate *>(navegador().paginaActual());
        QVERIFY(puerta);
        // This PC is not paired, so the gate shows the ordinary sign-in page; after the sign-out
        // on a paired one it shows the PIN page.
        QTRY_VERIFY(qobject_cast<LoginPage *>(puerta->vistaActual()));
    }

    // A store that keeps the token: the sign-out goes on and the gate says what stayed behind.
    void salidaConAlmacenQueNoBorra()
    {
        guardar({});
        AppShell *shell = abrir();
        QSignalSpy cerrada(shell, &AppShell::sesionCerrada);
        shell->confirmarCerrarSesion();
        QDialog *dialogo = dialogoAbierto(shell, QStringLiteral("confirmarCerrarSesion"));
        QVERIFY(dialogo);
        // Set to fail once the dialog is up, when the shell has long read its state, so that what
        // fails is the clearing of the token and not the opening of the shell.
        _servidor.entorno().secretos().establecerFallando(true);
        dialogo->findChild<QPushButton *>(QStringLiteral("confirmar"))->click();
        QVERIFY(cerrada.wait(10000));
        auto *puerta = qobject_cast<AuthGate *>(navegador().paginaActual());
        QVERIFY(puerta);
        // Looked for on the gate, because the shell that found the problem has been replaced; a
        // message shown on it would have gone with it.
        const BarraMensaje *aviso = barraActual(puerta);
        QVERIFY(aviso);
        QCOMPARE(aviso->texto(), AppShell::textoTokenSinBorrar());
        // Nothing of the sign-in is left to read: the sign-in page, not "Reintentar".
        QTRY_VERIFY(qobject_cast<LoginPage *>(puerta->vistaActual()));
        QVERIFY(!puerta->almacenIlegible());
    }

    // When "/login" takes every page the shell stops its socket: no reconnection follows.
    void reemplazadaPorElInicioDeSesion()
    {
        guardar({});
        QPointer<AppShell> shell = abrir();
        QVERIFY(_servidor->esperarWebSockets(1));
        // Replaces the stack without going through the shell's sign-out, with a plain label as the
        // new page. The shell has to stop its socket just from being removed.
        navegador().reemplazarTodo(new QLabel(QStringLiteral("login")));
        QTRY_VERIFY(!shell);
        QTRY_COMPARE(_servidor->webSocketsAbiertos(), 0);
        const int upgrades = _servidor->cuenta("/ws/notificaciones");
        // The shell and its socket are gone: nothing is left that could reconnect.
        QVERIFY(esperarCalma());
        QCOMPARE(_servidor->cuenta("/ws/notificaciones"), upgrades);
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
TOVARAL_PRUEBA(TstAppShell)
#include "tst_app_shell.moc"
