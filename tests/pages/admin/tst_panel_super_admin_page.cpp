// The operator's panel: nothing asked without the flag; with it three requests at once,
// all-or-nothing; the backup card's thresholds; the error section; the paged company table.
#include "core/utils/json.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "pages/admin/panel_super_admin_page.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Opens PanelSuperAdminPage against a fake server and reads its widgets to check what the operator
// sees. The small builders make the JSON bodies, responderTodo registers them, and esperarPanel
// holds a test until the page stops loading. Answers are registered before the page is shown, and
// EntornoPagina is declared ahead of a page on the stack, so that page is destroyed while the
// server still exists. The backup thresholds take a shorter path: tarjetaRespaldos hands parsed
// JSON straight to AvisoRespaldos, with no page or server.
Json empresas(int n)
{
    Json lista = Json::array();
    for (int i = 1; i <= n; ++i)
        lista.push_back(Json{{"id_empresa", i},
                             {"nombre", "Empresa " + std::to_string(i)},
                             {"email_admin", "admin" + std::to_string(i) + "@x.mx"},
                             {"fecha_registro", "2024-05-01T12:00:00Z"},
                             {"numero_usuarios", 1234},
                             {"ultimo_acceso", "2025-03-01T03:00:00Z"}});
    return lista;
}

// Odd ids come from the desktop client and even ids from the server, and only id 1 has a count of
// 2. So row 0 is a repeated client error, row 1 a server error and row 2 a client error seen once;
// contenido relies on that order.
Json errores(int n)
{
    Json lista = Json::array();
    for (int i = 1; i <= n; ++i)
        lista.push_back(Json{{"id_error", i},
                             {"origen", i % 2 ? "cliente_escritorio" : "servidor"},
                             {"tipo_excepcion", "StateError"},
                             {"veces", i == 1 ? 2 : 1},
                             {"primera_vez", "2025-03-01T10:00:00Z"},
                             {"ultima_vez", "2025-03-01T10:00:00Z"}});
    return lista;
}

// The date is fixed and the hours are passed in separately, so the result does not depend on the
// clock of the machine running the tests.
Json respaldos(double horas)
{
    return Json{{"ultimo_respaldo_exitoso", "2025-03-01T06:00:00Z"},
                {"horas_desde_ultimo_exitoso", horas}};
}

// An answer registered later for the same route takes the place of the earlier one: fallos calls
// this first and then overrides a single route, and calls it again to make the server healthy
// before the retry.
void responderTodo(ServidorFalso &s, const Json &listaEmpresas, const Json &estado,
                   const Json &listaErrores)
{
    s.responder("GET", "/superadmin/empresas", Respuesta::json(listaEmpresas));
    s.responder("GET", "/superadmin/respaldos", Respuesta::json(estado));
    s.responder("GET", "/superadmin/errores", Respuesta::json(listaErrores));
}

// Gives up after 20 seconds and returns false, so callers wrap it in QVERIFY. It returns at once
// if the page is not loading, so it must come after the show or click that starts the load.
bool esperarPanel(const PanelSuperAdminPage &p)
{
    return QTest::qWaitFor([&p] { return !p.cargando(); }, 20000);
}

// The label is found by its object name. If the page renamed it, findChild would return null and
// this would dereference it.
QString mensajeRespaldos(const PanelSuperAdminPage &p)
{
    return p.tarjetaRespaldos()->findChild<QLabel *>(u"mensajeRespaldos"_s)->text();
}

// Indexes count within the page of the table on screen, not the whole list: after moving to page
// 2, row 0 is company 21. The item must exist, since item() returns null for an empty or
// out-of-range cell.
QString celda(const PanelSuperAdminPage &p, int fila, int columna)
{
    return p.tablaEmpresas()->item(fila, columna)->text();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for the
// slot of the same name, which then runs once per row.
class TstPanelSuperAdminPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { aplicarTema(*qApp); }

    void sinBanderaNoPideNada()
    {
        EntornoPagina e;
        PanelSuperAdminPage pagina(false);
        pagina.show();
        const auto etiquetas = pagina.findChildren<QLabel *>();
        QVERIFY(std::any_of(etiquetas.begin(), etiquetas.end(), [](const QLabel *l) {
            return l->text() == u"Esta sección es solo para el administrador de la plataforma."_s;
        }));
        QVERIFY(esperarCalma()); // without the flag nothing is asked for
        // Checked only after the wait for calm, because a request sent from the event loop shortly
        // after show() would be missed by an immediate count.
        QCOMPARE(e.servidor.total(), 0);
    }

    // The three go out together, before any of them is answered.
    void tresSolicitudesALaVez()
    {
        EntornoPagina e;
        // The 400 ms delay is longer than the 300 ms allowed below for three requests to arrive.
        // If the page waited for one answer before asking for the next, the second request would
        // come too late. The delay also keeps the page in its loading state while that state is
        // checked.
        e.servidor.responder("GET", "/superadmin/empresas", Respuesta::json(empresas(1)).conDemora(400ms));
        e.servidor.responder("GET", "/superadmin/respaldos",
                             Respuesta::json(respaldos(2)).conDemora(400ms));
        e.servidor.responder("GET", "/superadmin/errores", Respuesta::json(errores(0)).conDemora(400ms));
        PanelSuperAdminPage pagina(true);
        pagina.show();
        QVERIFY(e.servidor.esperarSolicitudes(3, 300ms));
        QVERIFY(pagina.cargando());
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::cargando);
        QVERIFY(!pagina.tablaEmpresas()->isVisible());
        QVERIFY(!pagina.botonRefrescar()->isEnabled());
        QVERIFY(esperarPanel(pagina));
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::contenido);
        QVERIFY(pagina.botonRefrescar()->isEnabled());
        // No errors: no section.
        QVERIFY(!pagina.seccionErrores()->isVisibleTo(&pagina));
    }

    // Up to and including 26 hours is green, above 26 up to and including 30 is amber, and beyond
    // 30 is red. Hours are cut to whole numbers in the text, so 26.5 reads 26 but is already
    // amber. Days are whole too: 47.9 hours gives 1 and 48 gives 2.
    void tarjetaRespaldos_data()
    {
        QTest::addColumn<QByteArray>("estado");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QRgb>("color");
        const QString tarde = u"El último respaldo exitoso fue hace %1 horas — un poco más tarde "
                              u"de lo esperado."_s;
        const QString dias = u"El último respaldo exitoso fue hace %1 día(s) — revisa que el "
                             u"respaldo automático siga corriendo."_s;
        const QString alDia = u"Respaldos al día. Último exitoso hace %1 hora(s)."_s;
        // Left open on purpose: each row adds the hours and the closing brace, so "30.5" and
        // "null" reach the parser as real JSON values.
        const QByteArray con = R"({"ultimo_respaldo_exitoso":"2025-03-01T06:00:00Z",)"
                               R"("horas_desde_ultimo_exitoso":)";
        QTest::newRow("30 exactas") << con + "30}" << tarde.arg(30) << QRgb(0xFFF59E0B);
        QTest::newRow("30.5") << con + "30.5}" << dias.arg(1) << QRgb(0xFFEF4444);
        QTest::newRow("47.9") << con + "47.9}" << dias.arg(1) << QRgb(0xFFEF4444);
        QTest::newRow("48") << con + "48}" << dias.arg(2) << QRgb(0xFFEF4444);
        // 24000 / 24 is 1000 days, written without a thousands separator, unlike the count in the
        // error section's title.
        QTest::newRow("miles de horas") << con + "24000}" << dias.arg(1000) << QRgb(0xFFEF4444);
        QTest::newRow("26 exactas") << con + "26}" << alDia.arg(26) << QRgb(0xFF22C55E);
        QTest::newRow("26.5") << con + "26.5}" << tarde.arg(26) << QRgb(0xFFF59E0B);
        QTest::newRow("0.4") << con + "0.4}" << alDia.arg(0) << QRgb(0xFF22C55E);
        QTest::newRow("sin horas")
            << con + "null}"
            << u"Hubo un respaldo exitoso, pero no se pudo calcular hace cuánto tiempo."_s
            << QRgb(0xFFF59E0B);
        // The missing date decides: without a last successful backup the hours are ignored, even
        // though 3 alone would count as up to date.
        QTest::newRow("nunca, aun con horas")
            << QByteArray(R"({"horas_desde_ultimo_exitoso":3})")
            << u"Nunca ha corrido un respaldo exitoso todavía."_s << QRgb(0xFFEF4444);
    }

    void tarjetaRespaldos()
    {
        QFETCH(QByteArray, estado);
        QFETCH(QString, mensaje);
        QFETCH(QRgb, color);
        const AvisoRespaldos aviso = AvisoRespaldos::de(EstadoRespaldos::fromJson(parsearJson(estado)));
        QCOMPARE(aviso.mensaje, mensaje);
        QCOMPARE(aviso.color, color);
    }

    void contenido()
    {
        EntornoPagina e;
        // 25 companies at 20 a page give one full page and one of 5. The next lines damage one
        // field in each of the first three, leaving row 3 as the intact one to compare with.
        Json lista = empresas(25);
        lista[0]["ultimo_acceso"] = nullptr;
        lista[1].erase("email_admin");
        lista[2].erase("fecha_registro");
        // Enough errors to need a thousands separator in the title and to show that the list's
        // height does not grow with its rows.
        Json errs = errores(1500);
        errs[1]["ruta"] = "/ventas";
        errs[1]["mensaje"] = "Bad state";
        responderTodo(e.servidor, lista, respaldos(30), errs);
        PanelSuperAdminPage pagina(true);
        pagina.resize(1000, 800);
        pagina.show();
        QVERIFY(esperarPanel(pagina));
        QCOMPARE(mensajeRespaldos(pagina),
                 u"El último respaldo exitoso fue hace 30 horas — un poco más tarde de lo "
                 u"esperado."_s);
        QVERIFY(pagina.seccionErrores()->isVisible());
        QCOMPARE(pagina.tituloErrores()->text(), u"Errores sin resolver (1,500)"_s);
        const QAbstractItemModel *modelo = pagina.listaErrores()->model();
        QCOMPARE(modelo->rowCount(), 1500);
        // The offsets from Qt::UserRole must match those of the list's model: 2 is the colour, 4
        // the message and 5 the repeat mark. If the model renumbers its roles, these checks must
        // change with it.
        const auto dato = [modelo](int fila, int rol) { return modelo->index(fila, 0).data(rol); };
        QCOMPARE(dato(0, Qt::UserRole + 5).toString(), u"×2"_s);
        // A count of 1 gives an empty mark instead of "×1".
        QCOMPARE(dato(2, Qt::UserRole + 5).toString(), QString());
        QCOMPARE(dato(0, Qt::DisplayRole).toString(), u"StateError"_s);
        QCOMPARE(dato(1, Qt::DisplayRole).toString(), u"StateError — /ventas"_s);
        QCOMPARE(dato(1, Qt::UserRole + 4).toString(), u"Bad state"_s);
        // The colour follows the origin: row 0 has id 1, from the desktop client, and row 1 has id
        // 2, from the server.
        QCOMPARE(dato(0, Qt::UserRole + 2).value<QColor>(), QColor(0xFF38BDF8));
        QCOMPARE(dato(1, Qt::UserRole + 2).value<QColor>(), QColor(0xFFF59E0B));
        // Rows painted only where they show: the view stays small however many there are.
        QVERIFY(pagina.listaErrores()->height() < 600);

        QTableWidget *tabla = pagina.tablaEmpresas();
        QCOMPARE(tabla->rowCount(), 20);
        QCOMPARE(celda(pagina, 0, 0), u"Empresa 1"_s);
        // A null last access reads "Nunca", while a missing e-mail or registration date reads as a
        // dash.
        QCOMPARE(celda(pagina, 0, 4), u"Nunca"_s);
        QCOMPARE(celda(pagina, 1, 1), u"—"_s);
        QCOMPARE(celda(pagina, 2, 3), u"—"_s);
        QCOMPARE(celda(pagina, 3, 2), u"1234"_s);
        QCOMPARE(celda(pagina, 3, 3), u"01/05/2024"_s);
        // 03:00 UTC is the evening before in Mexico City.
        QCOMPARE(celda(pagina, 3, 4), u"28/02/2025"_s);
        QCOMPARE(pagina.paginacion()->textoRango(), u"1–20 de 25"_s);

        // Page 2, then a reload with the same 25: it stays on page 2. The table stays on screen
        // while the reload runs.
        pagina.paginacion()->botonSiguiente()->click();
        // The page is filled from the list already held, so the rows can be read right after the
        // click, without waiting.
        QCOMPARE(tabla->rowCount(), 5);
        QCOMPARE(celda(pagina, 0, 0), u"Empresa 21"_s);
        pagina.botonRefrescar()->click();
        // The load starts inside the click itself, so esperarPanel below cannot return before the
        // reload has begun.
        QVERIFY(pagina.cargando());
        QVERIFY(!pagina.botonRefrescar()->isEnabled());
        QVERIFY(tabla->isVisible());
        QVERIFY(esperarPanel(pagina));
        QCOMPARE(pagina.paginacion()->textoRango(), u"21–25 de 25"_s);
        QCOMPARE(celda(pagina, 0, 0), u"Empresa 21"_s);
    }

    void fallos_data()
    {
        QTest::addColumn<QByteArray>("ruta");
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("mensaje");
        // The body is JSON but its detail is null, so the page falls back to its own text for a
        // 403.
        QTest::newRow("403 sin texto del servidor")
            << QByteArray("/superadmin/errores") << 403 << QByteArray(R"({"detail":null})")
            << u"No tienes permiso para realizar esta acción."_s;
        // Without the server's JSON, a 403 is a proxy's refusal.
        QTest::newRow("403 sin cuerpo")
            << QByteArray("/superadmin/errores") << 403 << QByteArray()
            << u"El proxy de la red rechazó la solicitud; no se envió nada al servidor. Revisa la "
               u"configuración de red del equipo."_s;
        // The status is 200, but a user count sent as text cannot be decoded. That one field fails
        // the load and shows the general message.
        QTest::newRow("respuesta ilegible")
            << QByteArray("/superadmin/empresas") << 200
            << QByteArray(R"([{"nombre":"A","numero_usuarios":"5"}])")
            << u"Ocurrió un error inesperado. Intenta de nuevo."_s;
    }

    void fallos()
    {
        QFETCH(QByteArray, ruta);
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, mensaje);
        EntornoPagina e;
        responderTodo(e.servidor, empresas(3), respaldos(2), errores(2));
        // An empty body in the data row stands for an answer with no content at all, which
        // parsearJson could not build, so it takes a separate path.
        e.servidor.responder("GET", QString::fromUtf8(ruta),
                             cuerpo.isEmpty() ? Respuesta::vacia(estado)
                                              : Respuesta::json(parsearJson(cuerpo), estado));
        PanelSuperAdminPage pagina(true);
        pagina.show();
        QVERIFY(esperarPanel(pagina));
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::error);
        // The other two requests succeed here, yet one failure puts the whole page in its error
        // state and hides the table.
        QCOMPARE(pagina.error(), std::optional<QString>(mensaje));
        QVERIFY(pagina.botonReintentar()->isVisible());
        QVERIFY(!pagina.tablaEmpresas()->isVisible());
        // "Reintentar" repeats all three.
        responderTodo(e.servidor, empresas(3), respaldos(2), errores(2));
        // Cleared so that the count below covers only the retry; the three requests of the first
        // load would otherwise be added to it.
        e.servidor.limpiarRegistro();
        pagina.botonReintentar()->click();
        QVERIFY(esperarPanel(pagina));
        QCOMPARE(e.servidor.cuenta(Ruta::prefijo("/superadmin/"), "GET"), 3);
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::contenido);
        QCOMPARE(pagina.tablaEmpresas()->rowCount(), 3);
    }

    void sinEmpresas()
    {
        EntornoPagina e;
        // An empty object has no last backup date, which is a valid answer and not an error: it
        // leads to the "never" message.
        responderTodo(e.servidor, Json::array(), Json::object(), Json::array());
        PanelSuperAdminPage pagina(true);
        pagina.show();
        QVERIFY(esperarPanel(pagina));
        QVERIFY(pagina.sinEmpresas()->isVisible());
        QVERIFY(!pagina.tablaEmpresas()->isVisible());
        QCOMPARE(mensajeRespaldos(pagina), u"Nunca ha corrido un respaldo exitoso todavía."_s);
    }

    // The page goes while its answers are on their way: nothing happens to it.
    void respuestaTrasCerrar()
    {
        EntornoPagina e;
        responderTodo(e.servidor, empresas(3), respaldos(2), errores(2));
        // Delayed so that this answer is still pending when the page is deleted. The wait for
        // three requests makes sure it was really asked for first.
        e.servidor.responder("GET", "/superadmin/empresas", Respuesta::json(empresas(3)).conDemora(300ms));
        auto *pagina = new PanelSuperAdminPage(true);
        pagina->show();
        QVERIFY(e.servidor.esperarSolicitudes(3));
        delete pagina;
        QVERIFY(esperarQueLlegue(e.servidor, "/superadmin/empresas")); // to a page that is gone
    }
};

TOVARAL_PRUEBA(TstPanelSuperAdminPage)
#include "tst_panel_super_admin_page.moc"
