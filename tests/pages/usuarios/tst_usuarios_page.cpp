// The users page against the fake server: paging, the debounced search, the empty and failed
// states, the grid's card width, the cards and their actions, and delete with its fallback.
#include "core/utils/json.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/info_chip.h"
#include "pages/usuarios/tarjeta_usuario.h"
#include "esperar_tarea.h"
#include "usuarios_prueba.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The tests here drive a real page loaded through PaginaUsuarios, whose server is scripted with
// replies before the action that asks for them. Each test then acts through the page's own widgets
// or methods and reads back cards, chips, the message bar and the requests counted by the server.
// The helpers look up cards, buttons and texts, and return null or an empty string when nothing
// matches, so a test can also assert that something is absent. Deleting takes a fixed path: the
// card's action, confirmarEliminacion, then a wait for the text in the bar.
TarjetaUsuario *tarjetaDe(const UsuariosPage &pagina, const QString &id)
{
    for (TarjetaUsuario *t : pagina.tarjetas())
        if (t->usuario().idUsuario == id)
            return t;
    return nullptr;
}

// Matches on the button's "accion" property rather than its text. Null means the card does not
// offer that action, which the tests check with !botonDe(...).
QToolButton *botonDe(TarjetaUsuario *tarjeta, const QString &accion)
{
    for (QToolButton *b : tarjeta->botonesAccion())
        if (b->property("accion").toString() == accion)
            return b;
    return nullptr;
}

// Keeps the menu's order, so comparing the result checks the sequence of the actions as well as
// which ones are there.
QStringList valoresMenu(TarjetaUsuario *tarjeta)
{
    QStringList valores;
    for (QAction *a : tarjeta->menuAcciones()->actions())
        valores.append(a->data().toString());
    return valores;
}

// isVisibleTo asks whether the card is shown within the page, so an empty-state card that exists
// but is hidden does not count. With none showing, the result is an empty string.
QString mensajeVacio(const UsuariosPage &pagina)
{
    for (const EmptyStateCard *vacio : pagina.findChildren<EmptyStateCard *>())
        if (vacio->isVisibleTo(&pagina))
            return vacio->mensaje();
    return QString();
}

// Presses "Eliminar" in the confirmation the page has open.
bool confirmarEliminacion(const PaginaUsuarios &p)
{
    QDialog *confirmacion = nullptr;
    // The lambda looks the dialog up again on each poll and stores it outside, so once the wait
    // succeeds the pointer is set and the dialog is on screen. After 5 s without it the function
    // returns false, and the caller's QVERIFY fails.
    if (!QTest::qWaitFor(
            [&] {
                confirmacion = p.pagina->findChild<QDialog *>(u"tvxConfirmarEliminar"_s);
                return confirmacion && confirmacion->isVisible();
            },
            5000))
        return false;
    if (confirmacion->windowTitle() != u"Eliminar usuario"_s)
        return false;
    for (QPushButton *b : confirmacion->findChildren<QPushButton *>())
        if (b->text() == u"Eliminar"_s) {
            b->click();
            return true;
        }
    return false;
}

} // namespace

// Qt Test runs each private slot as a test. Every slot builds its own PaginaUsuarios, so scripted
// replies and request counts start afresh.
class TstUsuariosPage : public QObject
{
    Q_OBJECT
private slots:
    // 41 users at 20 a page give 20 + 20 + 1: three pages, the last holding only U41.
    void paginasDeVeinteYEliminarElUltimo()
    {
        PaginaUsuarios p(listaUsuarios(41));
        UsuariosPage &pagina = *p.pagina;
        QCOMPARE(pagina.tarjetas().size(), 20);
        QCOMPARE(pagina.paginacion()->textoRango(), u"1–20 de 41"_s);
        QCOMPARE(pagina.chipTotal()->texto(), u"41 usuarios"_s);
        QCOMPARE(pagina.chipVisibles()->texto(), u"41 visibles"_s);
        // The checks after the click do not wait, so the page has to change within the click
        // itself.
        pagina.paginacion()->botonSiguiente()->click();
        QCOMPARE(pagina.tarjetas().size(), 20);
        QCOMPARE(pagina.paginacion()->textoRango(), u"21–40 de 41"_s);
        pagina.paginacion()->botonSiguiente()->click();
        QCOMPARE(pagina.tarjetas().size(), 1);
        QCOMPARE(pagina.paginacion()->textoRango(), u"41–41 de 41"_s);

        // The only user of page 3 goes: the reload lands on the last page that is left.
        Json cuarenta = listaUsuarios(40);
        // Scripted before the delete, because the page reloads the list on its own afterwards and
        // must then find 40 users.
        p.e.servidor.responder("GET", "/usuarios/E1", Respuesta::json(cuarenta));
        p.e.servidor.responder("DELETE", "/usuarios/U41", Respuesta::vacia());
        botonDe(tarjetaDe(pagina, u"U41"_s), u"eliminar"_s)->click();
        QVERIFY(confirmarEliminacion(p));
        // The checks after this one do not wait: by the time the message shows, the reload must
        // already be on the page.
        QTRY_COMPARE(p.textoBarra(), u"Usuario eliminado"_s);
        QCOMPARE(p.e.servidor.cuenta("/usuarios/U41", "DELETE"), 1);
        // Page indexes start at 0. The test was on index 2; 40 users fill only indexes 0 and 1, so
        // the page falls back to 1.
        QCOMPARE(pagina.paginaActual(), 1);
        QCOMPARE(pagina.paginacion()->textoRango(), u"21–40 de 40"_s);
        QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::exito));
    }

    // Five keystrokes 50 ms apart: nothing is filtered while typing; once, 220 ms after the
    // last, and back on the first page.
    void busquedaConPausa()
    {
        // The pause runs on a clock the test moves.
        RelojPausas reloj;
        establecerRelojPausasParaPruebas(&reloj);
        // Declared after the clock and before the page, so on leaving the page goes first, then
        // the clock is uninstalled, and only then destroyed. Another order would leave a pointer
        // to a dead clock.
        const auto restaurar = qScopeGuard([] { establecerRelojPausasParaPruebas(nullptr); });
        PaginaUsuarios p(listaUsuarios(41));
        UsuariosPage &pagina = *p.pagina;
        pagina.paginacion()->botonSiguiente()->click();
        QCOMPARE(pagina.paginaActual(), 1);
        QStringList chips;
        for (const QChar c : u"almac"_s) {
            // The empty list marks the first key, which has no gap before it. Four gaps of 50 ms
            // put the last key 200 ms after the first, so a pause counted from the first key would
            // run out in the advance after the loop and be caught there.
            if (!chips.isEmpty())
                reloj.avanzar(50ms);
            QTest::keyClick(pagina.campoBusqueda(), c.toLatin1());
            chips.append(pagina.chipVisibles()->texto());
        }
        QCOMPARE(chips, QStringList(5, u"41 visibles"_s));
        reloj.avanzar(Debounceador::espera - 1ms); // still inside the pause after the last key
        QCOMPARE(pagina.chipVisibles()->texto(), u"41 visibles"_s);
        reloj.avanzar(1ms);
        // Users 13, 26 and 39 match through their role, "almacenista"; no name or email in the
        // list contains "almac".
        QTRY_COMPARE(pagina.chipVisibles()->texto(), u"3 visibles"_s);
        QCOMPARE(pagina.chipTotal()->texto(), u"41 usuarios"_s);
        // The search began on index 1, which three results cannot fill.
        QCOMPARE(pagina.paginaActual(), 0);
        QCOMPARE(pagina.tarjetas().size(), 3);

        pagina.campoBusqueda()->setText(u"nadie"_s);
        // The test's clock stands still from here on, so the pause would not end by itself;
        // buscarAhora applies the text at once.
        pagina.buscarAhora();
        QCOMPARE(pagina.tarjetas().size(), 0);
        QCOMPARE(mensajeVacio(pagina), u"No hay usuarios que coincidan con la búsqueda."_s);
        // Typing on with no match keeps the message; clearing the search brings the cards back.
        pagina.campoBusqueda()->setText(u"nadie mas"_s);
        pagina.buscarAhora();
        QCOMPARE(mensajeVacio(pagina), u"No hay usuarios que coincidan con la búsqueda."_s);
        pagina.campoBusqueda()->clear();
        pagina.buscarAhora();
        QCOMPARE(pagina.tarjetas().size(), 20);
        QCOMPARE(mensajeVacio(pagina), QString());
    }

    // An empty company has its own message, distinct from the one for a search with no match.
    void empresaSinUsuarios()
    {
        PaginaUsuarios p(Json::array());
        QCOMPARE(mensajeVacio(*p.pagina), u"Todavía no hay usuarios para mostrar."_s);
        QCOMPARE(p.pagina->chipTotal()->texto(), u"0 usuarios"_s);
    }

    void cargaFallidaConservaLaLista()
    {
        PaginaUsuarios p(listaUsuarios(3));
        UsuariosPage &pagina = *p.pagina;
        // Replaces the list reply set when the page was built, so the first load succeeds and the
        // F5 reload fails.
        p.e.servidor.responder("GET", "/usuarios/E1",
                               Respuesta::error(500, u"Servidor en mantenimiento"_s));
        QTest::keyClick(&pagina, Qt::Key_F5);
        QVERIFY(p.e.esperarCarga(pagina));
        QTRY_COMPARE(pagina.estado()->estado(), EstadoCarga::Estado::error);
        QVERIFY(pagina.estado()->errorSobreContenido());
        QVERIFY(pagina.estado()->botonReintentar()->isVisibleTo(&pagina));
        QCOMPARE(pagina.tarjetas().size(), 3);

        // Four users instead of three, so the card count alone tells the retried load from the
        // cards kept through the error.
        p.e.servidor.responder("GET", "/usuarios/E1", Respuesta::json(listaUsuarios(4)));
        pagina.estado()->botonReintentar()->click();
        QTRY_COMPARE(pagina.tarjetas().size(), 4);
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::contenido);
    }

    void anchoDeTarjetaSegunVentana()
    {
        // 1100 is the narrowest width that gives 420; one pixel less gives 500. The later checks
        // wait because the new width may be applied after resize returns.
        PaginaUsuarios p(listaUsuarios(3), QSize(1100, 800));
        QCOMPARE(p.pagina->anchoMinimoTarjeta(), 420);
        p.pagina->resize(1099, 800);
        QTRY_COMPARE(p.pagina->anchoMinimoTarjeta(), 500);
        p.pagina->resize(1300, 800);
        QTRY_COMPARE(p.pagina->anchoMinimoTarjeta(), 420);
    }

    void tarjetasYDetalle()
    {
        Json admin = usuarioJson(u"A1"_s, u"Dora"_s, u"administrador"_s);
        Json provisional = usuarioJson(u"C1"_s, u"Ana"_s);
        provisional["correo_provisional"] = true;
        provisional["tiene_pin"] = true;
        provisional["tiene_password"] = false;
        Json inactivo = usuarioJson(u"W1"_s, u"Beto"_s, u"almacenista"_s, false);
        PaginaUsuarios p(Json::array({admin, provisional, inactivo}));
        UsuariosPage &pagina = *p.pagina;

        const QStringList todas = {u"editar"_s, u"resetear_password"_s, u"configurar_pin"_s,
                                   u"eliminar"_s};
        TarjetaUsuario *dora = tarjetaDe(pagina, u"A1"_s);
        QCOMPARE(valoresMenu(dora), QStringList({u"editar"_s, u"resetear_password"_s,
                                                 u"eliminar"_s}));
        // The PIN action must be missing from the administrator's buttons as well as from the
        // menu.
        QVERIFY(!botonDe(dora, u"configurar_pin"_s));
        QCOMPARE(dora->etiquetas(), QStringList({u"a1@piston.mx"_s, u"administrador"_s}));

        TarjetaUsuario *ana = tarjetaDe(pagina, u"C1"_s);
        QCOMPARE(valoresMenu(ana), todas);
        QCOMPARE(ana->etiquetas(),
                 QStringList({u"Sin correo (solo PIN)"_s, u"cajero"_s, u"PIN configurado"_s}));

        TarjetaUsuario *beto = tarjetaDe(pagina, u"W1"_s);
        // Being inactive takes no action away: Beto has the same four as Ana, plus an "Inactivo"
        // tag.
        QCOMPARE(valoresMenu(beto), todas);
        QCOMPARE(beto->botonesAccion().size(), 4);
        QVERIFY(beto->etiquetas().contains(u"Inactivo"_s));

        ana->botonInfo()->click();
        QDialog *info = nullptr;
        // The assignment inside the condition is intended: each retry searches again, and info
        // keeps the dialog once it appears.
        QTRY_VERIFY((info = pagina.findChild<QDialog *>(u"tvxInfoDetalle"_s)));
        QStringList textos;
        // Gathers the text of all labels, so the checks do not depend on the dialog's layout.
        for (QLabel *l : info->findChildren<QLabel *>())
            textos.append(l->text());
        QVERIFY(textos.contains(u"Sin correo real (solo entra por PIN)"_s));
        QVERIFY(textos.contains(u"Cajero"_s));
        QVERIFY(textos.contains(u"PIN de login rápido configurado"_s));
        QVERIFY(!textos.contains(u"ana@piston.mx"_s));
        info->close();
    }

    // A search binds the card on screen to another user: its tags, its PIN action and what
    // its actions act on follow the user it shows now.
    void unaBusquedaReusaLaTarjeta()
    {
        PaginaUsuarios p(Json::array({usuarioJson(u"A1"_s, u"Dora"_s, u"administrador"_s),
                                      usuarioJson(u"C1"_s, u"Ana"_s, u"cajero"_s, false)}));
        UsuariosPage &pagina = *p.pagina;
        // This pointer is kept for the whole test; the later checks on it hold only if the page
        // rebinds the same widget instead of creating another.
        TarjetaUsuario *primera = pagina.tarjetas().at(0);
        QCOMPARE(primera->usuario().idUsuario, u"A1"_s);
        QVERIFY(!botonDe(primera, u"configurar_pin"_s));

        pagina.campoBusqueda()->setText(u"ana"_s);
        pagina.buscarAhora();
        // Compares pointers: the single result must be shown by the very card that held Dora.
        QCOMPARE(pagina.tarjetas(), QList<TarjetaUsuario *>{primera});
        QCOMPARE(primera->usuario().idUsuario, u"C1"_s);
        QVERIFY(primera->etiquetas().contains(u"Inactivo"_s));
        QCOMPARE(valoresMenu(primera), QStringList({u"editar"_s, u"resetear_password"_s,
                                                    u"configurar_pin"_s, u"eliminar"_s}));
        QVERIFY(botonDe(primera, u"configurar_pin"_s));

        // Back to the administrator and to the cashier again: the PIN action follows each time.
        pagina.campoBusqueda()->setText(u"dora"_s);
        pagina.buscarAhora();
        QCOMPARE(primera->usuario().idUsuario, u"A1"_s);
        QVERIFY(!botonDe(primera, u"configurar_pin"_s));
        QVERIFY(!valoresMenu(primera).contains(u"configurar_pin"_s));
        pagina.campoBusqueda()->setText(u"ana"_s);
        pagina.buscarAhora();
        QCOMPARE(valoresMenu(primera), QStringList({u"editar"_s, u"resetear_password"_s,
                                                    u"configurar_pin"_s, u"eliminar"_s}));

        p.e.servidor.responder("DELETE", "/usuarios/C1", Respuesta::vacia());
        // The card was first bound to A1. An action still tied to that user would send its DELETE
        // there, which the two counts at the end tell apart.
        botonDe(primera, u"eliminar"_s)->click();
        QVERIFY(confirmarEliminacion(p));
        QTRY_COMPARE(p.textoBarra(), u"Usuario eliminado"_s);
        QCOMPARE(p.e.servidor.cuenta("/usuarios/C1", "DELETE"), 1);
        QCOMPARE(p.e.servidor.cuenta("/usuarios/A1", "DELETE"), 0);
    }

    // Refused: the server's text in red for 8 s with "Desactivar", which sends activo=false,
    // reloads and reports; the bar's action runs once.
    void eliminarRechazadoOfreceDesactivar()
    {
        PaginaUsuarios p(Json::array({usuarioJson(u"U1"_s, u"Ana"_s)}));
        UsuariosPage &pagina = *p.pagina;
        p.e.servidor.responder("DELETE", "/usuarios/U1", Respuesta::error(409, u"tiene ventas"_s));
        p.e.servidor.responder("PUT", "/usuarios/U1",
                               Respuesta::json(usuarioJson(u"U1"_s, u"Ana"_s, u"cajero"_s, false)));
        // "eliminar" comes last in the menu, so this takes the menu's way into the delete, where
        // other tests use the card's button.
        tarjetaDe(pagina, u"U1"_s)->menuAcciones()->actions().last()->trigger();
        QVERIFY(confirmarEliminacion(p));
        QTRY_COMPARE(p.textoBarra(), u"tiene ventas"_s);
        BarraMensaje *barra = barraActual(&pagina);
        QCOMPARE(barra->fondo(), colorDeMensaje(TipoMensaje::error));
        QCOMPARE(barra->findChild<QTimer *>()->interval(), 8000);
        QVERIFY(barra->botonAccion());
        QCOMPARE(barra->botonAccion()->text(), u"Desactivar"_s);
        // Taken before the click because the first load is already counted; only the difference
        // shows the reload.
        const int cargas = p.e.servidor.cuenta("/usuarios/E1", "GET");
        barra->botonAccion()->click();
        // A second click straight after the first, with no event loop in between; the single PUT
        // counted below shows that it is ignored.
        barra->botonAccion()->click();
        QTRY_COMPARE(p.textoBarra(), u"Ana desactivado"_s);
        QCOMPARE(p.e.servidor.cuenta("/usuarios/U1", "PUT"), 1);
        // Compares the whole body, so sending any field besides activo would fail.
        QCOMPARE(p.e.servidor.solicitudesA("/usuarios/U1", "PUT").at(0).cuerpo,
                 QByteArray(R"({"activo":false})"));
        QCOMPARE(p.e.servidor.cuenta("/usuarios/E1", "GET"), cargas + 1);
    }

    void desactivarFallidoSoloAvisa()
    {
        PaginaUsuarios p(Json::array({usuarioJson(u"U1"_s, u"Ana"_s)}));
        p.e.servidor.responder("PUT", "/usuarios/U1", Respuesta::error(403, u"No permitido"_s));
        const int cargas = p.e.servidor.cuenta("/usuarios/E1", "GET");
        // Calls the deactivation directly, without a refused delete before it, and waits for the
        // task to end, so the checks below need no retries.
        esperar(p.pagina->desactivarRapido(p.pagina->usuarios().at(0)));
        QCOMPARE(p.textoBarra(), u"No permitido"_s);
        // After this failure the bar offers no further action, and the list is not asked for
        // again.
        QVERIFY(!barraActual(p.pagina.get())->botonAccion());
        QCOMPARE(p.e.servidor.cuenta("/usuarios/E1", "GET"), cargas);
    }
};

// The .moc include has to follow the class: with Q_OBJECT in a .cpp file, moc's output needs the
// full class definition before it.
TOVARAL_PRUEBA(TstUsuariosPage)
#include "tst_usuarios_page.moc"
