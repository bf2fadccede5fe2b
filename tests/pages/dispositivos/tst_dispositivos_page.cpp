// The paired-devices page: list, pager, pairing with its one showing of the secret, revoking.
#include "core/network/api_service.h"
#include "core/network/auth_session.h"
#include "core/network/dispositivo_session.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/guardia_reenvio.h"
#include "pages/dispositivos/dialogo_emparejar.h"
#include "pages/dispositivos/dispositivos_page.h"
#include "pages/dispositivos/tarjeta_dispositivo.h"

#include "con_app.h"
#include "entorno_pruebas.h"
#include "escena_demo.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "tokens_falsos.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Spelled out here and not taken from the application, so a change of wording in the page fails
// the test.
const QString kSinConexionDispositivos =
    u"No se pudo conectar con el servidor. Verifica que el servidor esté "
    u"encendido e intenta de nuevo."_s;

// The two defaults become JSON null, which stands for a device never used and not revoked.
Json dispositivo(const QString &id, const QString &nombre, Json ultimoUso = nullptr,
                 Json revocado = nullptr)
{
    return Json{{"id_dispositivo", id.toStdString()},
                {"nombre", nombre.toStdString()},
                {"creado_en", "2026-01-10T15:00:00"},
                {"ultimo_uso_en", ultimoUso},
                {"revocado_en", revocado}};
}

// 21 devices; the last one has id "8".
Json veintiuno()
{
    // Ids run from 101 to 120 and then 8, with names from Caja 1 to Caja 21. Since 8 is the
    // smallest number but comes last, it lands alone on the second page only if the page keeps the
    // order of the list.
    Json lista = Json::array();
    for (int i = 1; i <= 21; ++i)
        lista.push_back(dispositivo(i == 21 ? u"8"_s : QString::number(100 + i),
                                    u"Caja %1"_s.arg(i)));
    return lista;
}

QString mensajeDispositivos(QWidget *pagina)
{
    // With no bar on screen the text is empty, so the tests can poll this before a message
    // appears.
    BarraMensaje *barra = barraActual(pagina);
    return barra ? barra->texto() : QString();
}

} // namespace

class TstDispositivosPage : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<EscenaDemo> _escena; // signed in as user "1" of company "12"
    // Built on the scene's server, so it has to go before _escena does.
    std::unique_ptr<TokensFalsos> _tokens;
    std::unique_ptr<DispositivosPage> _pagina;

    ServidorFalso &servidor() const { return _escena->servidor(); }

    // Opens a new page for company "12" and returns once its first load has ended, well or badly.
    // The answer for the list has to be set before this call.
    DispositivosPage *abrir()
    {
        _pagina = std::make_unique<DispositivosPage>(u"12"_s, u"Refaccionaria El Pistón"_s);
        // Wider than the 1,100 pixels where the grid changes, so two cards start side by side.
        _pagina->resize(1200, 700);
        _pagina->show();
        // The QTRY macros return without a value when they fail, which a function returning a
        // pointer does not allow; the lambda takes that return. The failure is recorded, but
        // abrir() still goes on and hands back the page.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!_pagina->cargando(), 15000); }();
        return _pagina.get();
    }
    void lista(const Json &dispositivos)
    {
        // The path carries the company id that abrir() gives the page. Calling this again later
        // changes what the next load receives.
        _tokens->proteger("GET", "/dispositivos/12", Respuesta::json(dispositivos));
    }
    // Clicks the page's pairing button and waits until the dialog exists and is visible. The
    // result is null when no dialog turns up in time, so a caller should check it before use.
    DialogoEmparejar *abrirDialogo()
    {
        hijo<QPushButton>(_pagina.get(), u"botonEmparejarDispositivo"_s)->click();
        DialogoEmparejar *dialogo = nullptr;
        [&] {
            QTRY_VERIFY((dialogo = _pagina->findChild<DialogoEmparejar *>()) &&
                        dialogo->isVisible());
        }();
        return dialogo;
    }

private slots:
    void init()
    {
        // The scene comes first because it owns the server that the lines below use.
        _escena = std::make_unique<EscenaDemo>();
        QVERIFY(servidor().escuchando());
        _tokens = std::make_unique<TokensFalsos>(servidor());
        // The cards show local times, so the zone is fixed here and the expected texts do not
        // depend on the machine's own.
        establecerZonaHorariaActiva(u"America/Mexico_City"_s);
        // Gives error reports an answer in every test; guardarFallaLoMuestraYConservaElSecreto()
        // also counts them.
        servidor().responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
    }
    void cleanup()
    {
        // Undone in the reverse order of init(): first the page, then what answers its requests,
        // then the scene with its server.
        _pagina.reset();
        _tokens.reset();
        _escena.reset();
        // The active zone belongs to none of the objects destroyed above, so it has to be put back
        // by hand or it would carry over into later tests.
        establecerZonaHorariaActiva(kZonaPorDefecto);
    }

    void tarjetasEmparejadaYRevocada()
    {
        lista(Json::array({dispositivo(u"3"_s, u"Caja 1"_s),
                           dispositivo(u"4"_s, u"Tableta"_s, "2026-03-01T16:30:00Z",
                                       "2026-03-02T18:05:00")}));
        DispositivosPage *pagina = abrir();
        const QList<TarjetaDispositivo *> tarjetas = pagina->tarjetas();
        QCOMPARE(tarjetas.size(), 2);
        TarjetaDispositivo *emparejada = hijo<TarjetaDispositivo>(pagina, u"dispositivo_3"_s);
        QCOMPARE(hijo<QLabel>(emparejada, u"estado"_s)->text(), u"Emparejado"_s);
        // This device was built with a null last use, which shows as its own text and not as an
        // empty date.
        QCOMPARE(hijo<QLabel>(emparejada, u"uso"_s)->text(), u"Sin usar todavía"_s);
        QVERIFY(emparejada->botonRevocar());
        TarjetaDispositivo *revocada = hijo<TarjetaDispositivo>(pagina, u"dispositivo_4"_s);
        // 18:05 UTC is 12:05 in Mexico City, six hours behind; in the same way the last use at
        // 16:30 UTC shows as 10:30.
        QCOMPARE(hijo<QLabel>(revocada, u"estado"_s)->text(), u"Revocado el 02/03/2026 12:05"_s);
        QCOMPARE(hijo<QLabel>(revocada, u"uso"_s)->text(), u"Último uso: 01/03/2026 10:30"_s);
        QVERIFY(!revocada->botonRevocar());
        // Looked up in the card's children as well, so the button is absent and not merely hidden.
        QVERIFY(!hijo<QPushButton>(revocada, u"botonRevocar"_s));
        // Two devices fit on one page, so there is nothing to page through.
        QVERIFY(!pagina->paginacion()->isVisible());
    }

    void veintiunoEnDosPaginas()
    {
        lista(veintiuno());
        DispositivosPage *pagina = abrir();
        QCOMPARE(pagina->tarjetas().size(), 20);
        QVERIFY(pagina->paginacion()->isVisible());
        QCOMPARE(pagina->paginacion()->textoRango(), u"1–20 de 21"_s);
        QScrollBar *barra = pagina->lista()->verticalScrollBar();
        // The scroll range appears only after the layout has run. Without this wait setValue()
        // would be held at 0, and the later check for 0 would prove nothing.
        QTRY_VERIFY(barra->maximum() > 0);
        barra->setValue(barra->maximum());
        pagina->paginacion()->botonSiguiente()->click();
        QTRY_COMPARE(pagina->tarjetas().size(), 1);
        QCOMPARE(pagina->paginacion()->textoRango(), u"21–21 de 21"_s);
        // Moving to another page takes the list back to its top.
        QTRY_COMPARE(barra->value(), 0);

        // A reload goes back to the first page (F5 as well as the button).
        QTest::keyClick(pagina, Qt::Key_F5);
        // The first load was one GET and F5 makes the second.
        QTRY_COMPARE(servidor().cuenta("/dispositivos/12", "GET"), 2);
        QTRY_COMPARE(pagina->tarjetas().size(), 20);
    }

    void sinDispositivos()
    {
        lista(Json::array());
        DispositivosPage *pagina = abrir();
        // An empty list is a successful load, with its own card and message in place of the cards.
        auto *vacio = pagina->findChild<EmptyStateCard *>();
        QVERIFY(vacio);
        QCOMPARE(vacio->mensaje(), u"Todavía no has emparejado ningún dispositivo."_s);
        QVERIFY(!pagina->paginacion()->isVisible());
    }

    void cargaFallidaOfreceReintentar()
    {
        // Set before the page is opened, so that its very first load meets a refused connection.
        ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
        DispositivosPage *pagina = abrir();
        QCOMPARE(hijo<QLabel>(pagina, u"textoError"_s)->text(), kSinConexionDispositivos);
        // A failed list blocks neither pairing a device nor reloading.
        QVERIFY(hijo<QPushButton>(pagina, u"botonEmparejarDispositivo"_s)->isEnabled());
        QVERIFY(pagina->botonRecargar()->isEnabled());

        // The good address and the list are both in place before the click, because the retry asks
        // for them.
        ApiService::establecerUrlBaseParaPruebas(servidor().url());
        lista(Json::array({dispositivo(u"3"_s, u"Caja 1"_s)}));
        pagina->estado()->botonReintentar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(pagina->tarjetas().size(), 1, 15000);
        // A good load also clears the earlier error, not only the text on screen.
        QVERIFY(!pagina->error());
    }

    void emparejarYGuardarAqui()
    {
        lista(Json::array());
        // The id is a JSON number and the name differs from the one typed below, so the checks at
        // the end can tell the server's values from the dialog's own.
        _tokens->proteger("POST", "/dispositivos/emparejar",
                          Respuesta::json(Json{{"id_dispositivo", 9},
                                               {"nombre", "Caja 1 (mostrador)"},
                                               {"secreto", "sec-9"}}));
        DispositivosPage *pagina = abrir();
        DialogoEmparejar *dialogo = abrirDialogo();
        QVERIFY(dialogo);
        auto *campo = hijo<CampoTexto>(dialogo, u"campoNombre"_s);

        // Blank: refused before any request.
        campo->establecerTexto(u"   "_s);
        hijo<QPushButton>(dialogo, u"botonEmparejar"_s)->click();
        QCOMPARE(campo->error(), u"Este campo es obligatorio."_s);
        QCOMPARE(servidor().cuenta("/dispositivos/emparejar"), 0);

        // A failure shows under the field and keeps the name.
        servidor().encolar("POST", "/dispositivos/emparejar", Respuesta::error(500, u"x"_s));
        campo->establecerTexto(u"  Caja 1 "_s);
        // Return in the field submits just as the button does.
        QTest::keyClick(campo->lineEdit(), Qt::Key_Return);
        auto *error = hijo<QLabel>(dialogo, u"errorEmparejar"_s);
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisibleTo(dialogo), 10000);
        QCOMPARE(error->text(),
                 u"El servidor no está disponible en este momento. Intenta más tarde."_s);
        QCOMPARE(campo->texto(), u"  Caja 1 "_s);
        // These numbers are the amber of an uncertain result; a plain refusal must not wear it.
        QVERIFY(!error->styleSheet().contains(u"245, 158, 11"_s));

        // Sent and never answered: it may be paired already, so amber and no plain refusal;
        // the list reloads, and "Caja 1" missing from it proves nothing: the pairing goes out
        // again only after the question.
        QTRY_VERIFY(dialogo->guardia()->admiteClic()); // past the refusal's double-click pause
        // Counted just before the attempt, so the check below sees only the reload that this
        // attempt causes.
        const int cargas = servidor().cuenta("/dispositivos/12", "GET");
        // From here the server acts on the request and then closes without answering, so the
        // dialog cannot know whether the pairing was made.
        servidor().fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        // Created before the click, so the signal cannot be missed.
        QSignalSpy revisada(dialogo->guardia(), &GuardiaReenvio::revisada);
        hijo<QPushButton>(dialogo, u"botonEmparejar"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!revisada.isEmpty(), 10000);
        QCOMPARE(servidor().cuenta("/dispositivos/12", "GET"), cargas + 1);
        QVERIFY(error->text().startsWith(u"No sabemos si se guardó"_s));
        QVERIFY(error->text().endsWith(GuardiaReenvio::textoTodaviaNo() + u'\n' +
                                       DialogoEmparejar::textoSinCodigo()));
        QVERIFY(error->styleSheet().contains(u"245, 158, 11"_s));
        QCOMPARE(campo->texto(), u"  Caja 1 "_s);
        // Back to normal before the next attempt, which needs its answer to obtain the secret.
        servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        // Both are needed: an enabled button is not enough while the guard still ignores clicks.
        QTRY_VERIFY(hijo<QPushButton>(dialogo, u"botonEmparejar"_s)->isEnabled());
        QTRY_VERIFY(dialogo->guardia()->admiteClic());

        hijo<QPushButton>(dialogo, u"botonEmparejar"_s)->click();
        QDialog *pregunta = nullptr;
        // The confirmation opens after the click has returned, so it is polled for and not
        // expected at once.
        QTRY_VERIFY((pregunta = dialogoNombrado(u"tvxConfirmarAccion"_s)));
        hijo<QPushButton>(pregunta, u"botonConfirmar"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialogo->datos().has_value(), 10000);
        const QList<Solicitud> pedidos = servidor().solicitudesA("/dispositivos/emparejar");
        // The 500, the one with no answer and the confirmed one. The blank name and the click that
        // only raised the question add none.
        QCOMPARE(pedidos.size(), 3);
        // The surrounding spaces stay in the field but are cut from what is sent: "  Caja 1 " goes
        // out as "Caja 1".
        QVERIFY(pedidos.last().json == (Json{{"nombre", "Caja 1"}}));
        QCOMPARE(hijo<QLabel>(dialogo, u"secreto"_s)->text(), u"sec-9"_s);

        // Esc and the close button leave the secret on screen.
        QTest::keyClick(dialogo, Qt::Key_Escape);
        dialogo->close();
        QVERIFY(dialogo->isVisible());

        auto *guardar = hijo<QPushButton>(dialogo, u"botonGuardarAqui"_s);
        QCOMPARE(guardar->text(), u"Sí, guardar en este dispositivo"_s);
        guardar->click();
        QTRY_COMPARE(guardar->text(), u"Guardado en este dispositivo"_s);
        QVERIFY(!guardar->isEnabled());
        // Read back through a separate session object, so this checks what was stored and not what
        // the dialog remembers.
        const auto guardado = esperar(DispositivoSession().cargar());
        QVERIFY(guardado);
        // The numeric 9 of the answer is stored as text, next to the server's name for the device
        // and not the typed one.
        QCOMPARE(guardado->idDispositivo, u"9"_s);
        QCOMPARE(guardado->nombre, u"Caja 1 (mostrador)"_s);
        QCOMPARE(guardado->secreto, u"sec-9"_s);

        hijo<QPushButton>(dialogo, u"botonListo"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(mensajeDispositivos(pagina), u"Dispositivo emparejado"_s, 10000);
        // The first load, the one after the pairing with no answer, the one after "Listo".
        QCOMPARE(servidor().cuenta("/dispositivos/12", "GET"), 3);
    }

    void guardarFallaLoMuestraYConservaElSecreto()
    {
        lista(Json::array());
        _tokens->proteger("POST", "/dispositivos/emparejar",
                          Respuesta::json(Json{{"id_dispositivo", "9"}, {"nombre", "Caja 1"},
                                               {"secreto", "muy-secreto"}}));
        abrir();
        DialogoEmparejar *dialogo = abrirDialogo();
        hijo<CampoTexto>(dialogo, u"campoNombre"_s)->establecerTexto(u"Caja 1"_s);
        hijo<QPushButton>(dialogo, u"botonEmparejar"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialogo->datos().has_value(), 10000);

        // Switched on only after the pairing has succeeded, so that saving is the one step that
        // fails.
        _escena->entorno().secretos().establecerFallando(true);
        auto *guardar = hijo<QPushButton>(dialogo, u"botonGuardarAqui"_s);
        guardar->click();
        auto *error = hijo<QLabel>(dialogo, u"errorGuardar"_s);
        QTRY_VERIFY(error->isVisibleTo(dialogo));
        QVERIFY(error->text().startsWith(u"No se pudo guardar en este equipo: "_s));
        // Longer than the prefix, so some reason follows the colon.
        QVERIFY(error->text().size() > u"No se pudo guardar en este equipo: "_s.size());
        // The button goes back to its first text and stays enabled for another try. The secret has
        // to remain on screen, since it will not be shown again.
        QCOMPARE(guardar->text(), u"Sí, guardar en este dispositivo"_s);
        QVERIFY(guardar->isEnabled());
        QCOMPARE(hijo<QLabel>(dialogo, u"secreto"_s)->text(), u"muy-secreto"_s);
        QVERIFY(!dialogo->guardadoAqui());

        // Reported, and the report never carries the secret.
        QTRY_COMPARE_WITH_TIMEOUT(servidor().cuenta("/errores/reportar-cliente"), 1, 10000);
        // The secret here is a distinctive text, so searching the raw body of the report finds it
        // wherever it might have been put.
        QVERIFY(!servidor().solicitudesA("/errores/reportar-cliente").first().cuerpo.contains(
            "muy-secreto"));
    }

    void revocar_data()
    {
        // One value picks both the server's answer and what the test does with the question.
        QTest::addColumn<QString>("respuesta"); // "cancelar", "esc", "ok", "403", "cierra"
        QTest::newRow("cancelar") << u"cancelar"_s;
        QTest::newRow("esc") << u"esc"_s;
        QTest::newRow("revocado") << u"ok"_s;
        QTest::newRow("prohibido") << u"403"_s;
        QTest::newRow("sin respuesta") << u"cierra"_s;
    }
    void revocar()
    {
        QFETCH(QString, respuesta);
        lista(veintiuno());
        if (respuesta == u"403"_s)
            _tokens->proteger("POST", "/dispositivos/8/revocar",
                              Respuesta::error(403, u"Solo un administrador puede revocar"_s));
        else
            _tokens->proteger("POST", "/dispositivos/8/revocar", Respuesta::vacia(204));
        DispositivosPage *pagina = abrir();
        // Device 8 is the last of 21, so its card exists only on the second page.
        pagina->paginacion()->botonSiguiente()->click();
        QTRY_COMPARE(pagina->tarjetas().size(), 1);
        hijo<TarjetaDispositivo>(pagina, u"dispositivo_8"_s)->botonRevocar()->click();
        QDialog *confirmar = nullptr;
        QTRY_VERIFY((confirmar = dialogoNombrado(u"tvxConfirmarAccion"_s)));
        QCOMPARE(hijo<QLabel>(confirmar, u"titulo"_s)->text(), u"Revocar dispositivo"_s);
        QVERIFY(hijo<QLabel>(confirmar, u"mensaje"_s)->text().startsWith(u"¿Revocar \"Caja 21\"?"_s));

        if (respuesta == u"cancelar"_s || respuesta == u"esc"_s) {
            if (respuesta == u"esc"_s)
                QTest::keyClick(confirmar, Qt::Key_Escape);
            else
                hijo<QPushButton>(confirmar, u"botonCancelar"_s)->click();
            QTRY_VERIFY(!dialogoNombrado(u"tvxConfirmarAccion"_s));
            // A count of 0 means little right after a click, so the test first waits for things to
            // settle.
            QVERIFY(esperarCalma()); // a dismissed question sends nothing
            QCOMPARE(servidor().cuenta("/dispositivos/8/revocar"), 0);
            return;
        }
        // Set only for this row, once the question is open, so the page and the dialog have been
        // reached in the normal way.
        if (respuesta == u"cierra"_s)
            servidor().fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        hijo<QPushButton>(confirmar, u"botonConfirmar"_s)->click();
        if (respuesta == u"cierra"_s) {
            // Maybe revoked: amber at once, and the list reloaded to show whether it was; it
            // still shows the device, which proves nothing.
            QTRY_VERIFY_WITH_TIMEOUT(
                mensajeDispositivos(pagina).startsWith(u"No sabemos si se guardó…"_s), 10000);
            QCOMPARE(barraActual(pagina)->fondo(), colorDeMensaje(TipoMensaje::aviso));
            // The message changes in two steps: its opening appears when the answer fails to come,
            // and its ending once the reloaded list still has the device.
            QTRY_VERIFY_WITH_TIMEOUT(
                mensajeDispositivos(pagina).endsWith(GuardiaReenvio::textoTodaviaNo()), 10000);
            QCOMPARE(barraActual(pagina)->fondo(), colorDeMensaje(TipoMensaje::aviso));
            // Sent once: an uncertain result is not retried by itself.
            QCOMPARE(servidor().cuenta("/dispositivos/8/revocar", "POST"), 1);
            QCOMPARE(servidor().cuenta("/dispositivos/12", "GET"), 2);
        } else if (respuesta == u"ok"_s) {
            QTRY_COMPARE_WITH_TIMEOUT(mensajeDispositivos(pagina), u"Dispositivo revocado"_s,
                                      10000);
            QCOMPARE(barraActual(pagina)->fondo(), QColor(0xFF69F0AE));
            QCOMPARE(servidor().cuenta("/dispositivos/8/revocar", "POST"), 1);
            // The device is named by the path alone, and the request has no body.
            QVERIFY(servidor().solicitudesA("/dispositivos/8/revocar").first().cuerpo.isEmpty());
            // The first load and the reload after revoking.
            QCOMPARE(servidor().cuenta("/dispositivos/12", "GET"), 2);
            QCOMPARE(pagina->tarjetas().size(), 20); // back on the first page
        } else {
            // The server's own explanation for the 403 is shown as it came.
            QTRY_COMPARE_WITH_TIMEOUT(mensajeDispositivos(pagina),
                                      u"Solo un administrador puede revocar"_s, 10000);
            QCOMPARE(barraActual(pagina)->fondo(), QColor(0xFFFF5252));
            // A refusal changes nothing, so the list is not asked for again, and the card still
            // being there means the page stayed on the second page.
            QCOMPARE(servidor().cuenta("/dispositivos/12", "GET"), 1);
            QVERIFY(hijo<TarjetaDispositivo>(pagina, u"dispositivo_8"_s));
        }
    }

    // The cards' minimum width follows the window across 1,100 pixels, both ways.
    void cuadriculaSigueLaVentana()
    {
        lista(Json::array({dispositivo(u"1"_s, u"Caja 1"_s), dispositivo(u"2"_s, u"Caja 2"_s)}));
        DispositivosPage *pagina = abrir();
        // True when both cards have the same height position, measured in the page's coordinates.
        // The size is checked first, so neither index is read while the cards are missing.
        const auto mismaFila = [pagina] {
            const QList<TarjetaDispositivo *> t = pagina->tarjetas();
            return t.size() == 2 &&
                   t[0]->mapTo(pagina, QPoint()).y() == t[1]->mapTo(pagina, QPoint()).y();
        };
        QTRY_VERIFY(mismaFila());
        // Below 1,100 pixels the cards need more width than two of them can share, so they stack.
        pagina->resize(1000, 700);
        // The count is checked again because mismaFila() is also false when the cards are not
        // there, which would pass for a stacked grid.
        QTRY_VERIFY(pagina->tarjetas().size() == 2 && !mismaFila());
        // Widening again must undo it, so the width is followed in both directions and not only on
        // shrinking.
        pagina->resize(1200, 700);
        QTRY_VERIFY(mismaFila());
    }
};

TOVARAL_PRUEBA(TstDispositivosPage)
#include "tst_dispositivos_page.moc"
