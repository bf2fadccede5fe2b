// The receivables page against the fake server: cards (titles, state chips, the payment button,
// the due date's colour, a payment without a date), paging and the pending filter, the summary,
// the payment and new-account dialogs with their silent refusals and exact bodies, failures in
// the band, the paying user, a payment whose answer does not decode, and overlapping loads.
#include "core/network/api_service.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/reloj.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "cuentas_prueba.h"
#include "esperas.h"
#include "importacion_prueba.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The paths end in e1, the company id the page is built with, so the fake server's answers and the
// request counts below refer to the same addresses. The last three strings are the JSON keys for
// an account, its client and a payment.
const RutasLedger kCxC{"/cxc/e1", "/clientes/e1", "/cxc/resumen/e1",
                       "id_cuenta", "id_cliente", "id_pago_cxc"};

using EscenaCxC = EscenaCuentas<CuentasPorCobrarPage>;

// c1 is the client that cuenta() puts on an account, so an ordinary card is titled "Taller
// Mecánico Ruiz". c2 is the one the new-account tests pick, which shows that the body carries the
// choice made and not just the first entry.
Json clientes()
{
    return parsearJson(R"([{"id_cliente": "c1", "nombre": "Taller Mecánico Ruiz"},
                           {"id_cliente": "c2", "nombre": "Transportes del Bajío"}])");
}

// cobrado_mes is a string while cartera_total is a number: the page has to read both forms.
// resumenTrasEspera expects "1500" to come out as "$1,500.00".
Json resumen()
{
    return parsearJson(R"({"total_cuentas": 3, "cartera_total": 8450.75, "vencidas": 1,
                           "por_vencer_7dias": 2, "cobrado_mes": "1500"})");
}

// Gives every account the client c1. Fields in extra win over the defaults: tarjetas() passes its
// own id_cliente and expects the card to show it. Without extras the tests count on an original
// amount of 1,200, with 200 paid and 1,000 still owed.
Json cuenta(const QString &id, const QString &estado = u"pendiente"_s, Json extra = Json::object())
{
    return cuentaJson(kCxC, id, u"c1"_s, estado, std::move(extra));
}

// A label's colour as colorearEtiqueta or a chip's style sheet sets it.
bool tieneColor(const QWidget *w, QRgb argb)
{
    // Building a QColor from a QRgb drops the alpha and makes the colour opaque, hence the fixed
    // 255 below. 0xFFF44336 is looked for as "rgba(244, 67, 54, 255)" or as "#fff44336"; the
    // search is case-sensitive and QColor::name writes lower case.
    const QColor c(argb);
    const QString hoja = w->styleSheet();
    return hoja.contains(u"rgba(%1, %2, %3, 255)"_s.arg(c.red()).arg(c.green()).arg(c.blue())) ||
           hoja.contains(c.name(QColor::HexArgb));
}

// The band: white text on dark red.
bool tieneColorFondo(const QLabel *banda)
{
    return banda->palette().color(QPalette::Window) == QColor(0xFFB71C1C) &&
           banda->palette().color(QPalette::WindowText) == QColor(Qt::white);
}

} // namespace

// Each test builds its own scene, opens the page through abrir() and then acts on it as a user
// would. Waits on loads use running totals in which the opening load is the first, so
// esperarCargas(2) means one reload after opening. Requests are checked through posts(), after
// esperarCalma() where nothing should have been sent. Qt Test pairs a slot with its "_data" twin
// by name and runs it once per row. The class lives in a .cpp file, so the .moc include at the end
// is needed for its slots to exist.
class TstCuentasPorCobrarPage : public QObject
{
    Q_OBJECT
private slots:
    // Dates are shown in the active time zone, so it is set once before the first test; otherwise
    // the expected days would depend on the machine.
    void initTestCase() { establecerZonaHorariaActiva(kZonaPorDefecto); }
    // Qt Test calls this after every data row, even when a check has failed and left the test
    // early, so the clock set by venceEnRojo() cannot leak into the next test.
    void cleanup() { establecerRelojParaPruebas({}); }

    // Two contrasting accounts: the first names a client missing from the list and has a payment
    // without a date, the second has only the default fields.
    void tarjetas()
    {
        EscenaCxC s(kCxC);
        Json lista = Json::array(
            {cuenta(u"a1"_s, u"parcial"_s,
                    parsearJson(R"({"id_cliente": "zz-123456789", "fecha_vencimiento":
                        "2024-05-31T18:00:00Z", "pagos": [{"id_pago_cxc": "p1",
                        "id_cuenta": "a1", "monto": 200, "metodo_pago": "transferencia"}]})")),
             cuenta(u"a2"_s)});
        QVERIFY(s.abrir(lista, clientes(), resumen()));
        QCOMPARE(s.pagina->tarjetas().size(), 2);
        QCOMPARE(textoDe(s.pagina.get(), "contador"), u"2 cuenta(s)"_s);
        // isVisibleTo asks whether the pager would show if the page did, so the answer does not
        // depend on the window being on screen.
        QVERIFY(!s.pagina->paginacion()->isVisibleTo(s.pagina.get()));

        TarjetaDesplegable *desconocido = s.pagina->tarjetas()[0];
        // With no client to name, the title falls back to the first eight characters of the id:
        // "zz-123456789" gives "zz-12345".
        QCOMPARE(desconocido->findChild<EtiquetaLineas *>(u"titulo"_s)->texto(), u"zz-12345"_s);
        QCOMPARE(s.pagina->tarjetas()[1]->findChild<EtiquetaLineas *>(u"titulo"_s)->texto(),
                 u"Taller Mecánico Ruiz"_s);
        // Evening of 31 May in UTC is still the 31st in Mexico City.
        QCOMPARE(textoDe(desconocido, "vence"), u"Vence: 31/05/24"_s);
        // The label is not created at all when the account has no due date, so looking for an
        // empty text would not do here.
        QVERIFY(!s.pagina->tarjetas()[1]->findChild<QLabel *>(u"vence"_s));

        // The payment's date was not sent: "—", never today.
        desconocido->establecerExpandida(true);
        QCOMPARE(textoDe(desconocido, "original"), u"Original: $1,200.00"_s);
        QCOMPARE(textoDe(desconocido, "pagado"), u"Pagado: $200.00"_s);
        QCOMPARE(textoDe(desconocido, "encabezadoPagos"), u"Historial de abonos:"_s);
        QCOMPARE(textoDe(desconocido, "fechaPago"), u"—"_s);
        QCOMPARE(textoDe(desconocido, "metodoPago"), u"transferencia"_s);
        QVERIFY(!s.pagina->tarjetas()[1]->findChild<QLabel *>(u"encabezadoPagos"_s));
    }

    // Only "pagada" and "cancelada" take away the payment button. A state the page does not know,
    // "en revisión", gets the colour of "pendiente" and still admits payments, so an account with
    // a new state can still be paid.
    void estados_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<uint>("color");
        QTest::addColumn<bool>("admitePago");
        QTest::newRow("pendiente") << u"pendiente"_s << 0xFFF59E0Bu << true;
        QTest::newRow("parcial") << u"parcial"_s << 0xFF38BDF8u << true;
        QTest::newRow("vencida") << u"vencida"_s << 0xFFEF4444u << true;
        QTest::newRow("pagada") << u"pagada"_s << 0xFF22C55Eu << false;
        QTest::newRow("cancelada") << u"cancelada"_s << 0xFF6B7280u << false;
        QTest::newRow("otro") << u"en revisión"_s << 0xFFF59E0Bu << true;
    }
    void estados()
    {
        QFETCH(QString, estado);
        QFETCH(uint, color);
        QFETCH(bool, admitePago);
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, estado)}), clientes(), resumen()));
        // value(0) gives a null pointer on an empty list where [0] would assert, so a page without
        // cards fails the next check instead of ending the whole run.
        TarjetaDesplegable *t = s.pagina->tarjetas().value(0);
        QVERIFY(t);
        auto *chip = t->findChild<EtiquetaInsignia *>();
        QCOMPARE(chip->text(), estado.toUpper());
        QVERIFY(tieneColor(chip, color));
        // The button has to be absent, not merely disabled or hidden: findChild would still find a
        // hidden one.
        QCOMPARE(t->findChild<QPushButton *>(u"botonPago"_s) != nullptr, admitePago);
    }

    // The due date is red once past it, whatever the state.
    void venceEnRojo_data()
    {
        // The two rows stand on either side of the limit. At the due instant itself the date is
        // not yet red; one second later it is, even for an account already paid.
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("rojo");
        QTest::newRow("pasada y pagada") << 1 << u"pagada"_s << true;
        QTest::newRow("en el instante") << 0 << u"pendiente"_s << false;
    }
    void venceEnRojo()
    {
        QFETCH(int, segundos);
        QFETCH(QString, estado);
        QFETCH(bool, rojo);
        // This must be the same instant as the fecha_vencimiento sent below, since the seconds of
        // each row are counted from it.
        const QDateTime vence(QDate(2024, 5, 31), QTime(18, 0), Qt::UTC);
        // The clock is set before the page opens, so it already holds when the cards are built.
        // The lambda copies its values because it is called later, from inside the page.
        establecerRelojParaPruebas([=] { return vence.addSecs(segundos); });
        EscenaCxC s(kCxC);
        const Json extra{{"fecha_vencimiento", "2024-05-31T18:00:00Z"}};
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, estado, extra)}), clientes(), resumen()));
        const auto *fecha = s.pagina->tarjetas()[0]->findChild<QLabel *>(u"vence"_s);
        QCOMPARE(tieneColor(fecha, 0xFFF44336), rojo);
    }

    // More than 20 accounts: the pager shows, "Siguientes" scrolls up, and unticking "Solo
    // pendientes" asks again from the first page.
    void paginasYPendientes()
    {
        EscenaCxC s(kCxC);
        // 45 accounts in pages of 20 give 1–20, 21–40 and 41–45, so after one step forward there
        // is still a page ahead.
        QVERIFY(s.abrir(cuentasNumeradas(kCxC, 45), clientes(), resumen()));
        // The opening request already carries the filter, so the box starts ticked and the server
        // does the filtering.
        QCOMPARE(s.e.servidor.solicitudesA(kCxC.cuentas).constFirst().consultaCruda,
                 "solo_pendientes=true"_ba);
        ControlPaginacion *pager = s.pagina->paginacion();
        QVERIFY(pager->isVisibleTo(s.pagina.get()));
        QCOMPARE(pager->textoRango(), u"1–20 de 45"_s);

        QScrollBar *barra = s.pagina->areaDesplazable()->verticalScrollBar();
        // The bar has no range until the cards are laid out. Without this wait setValue would
        // leave it at 0, and the later check that it returned to the top would pass without any
        // scrolling.
        QVERIFY(QTest::qWaitFor([&] { return barra->maximum() > 0; }));
        barra->setValue(barra->maximum());
        pager->botonSiguiente()->click();
        // paginaActual() counts from zero, so 1 is the second page, the one that shows "21–40".
        QCOMPARE(s.pagina->paginaActual(), 1);
        QCOMPARE(pager->textoRango(), u"21–40 de 45"_s);
        QVERIFY(QTest::qWaitFor([&] { return barra->value() == 0; }));

        s.pagina->casillaPendientes()->click();
        QVERIFY(s.esperarCargas(2));
        QCOMPARE(s.e.servidor.solicitudesA(kCxC.cuentas).constLast().consultaCruda,
                 "solo_pendientes=false"_ba);
        QCOMPARE(s.pagina->paginaActual(), 0);

        // Any reload returns to the first page.
        pager->botonSiguiente()->click();
        // The page number goes back to 0 but the unticked filter is kept: the last request still
        // asks for solo_pendientes=false.
        s.pagina->recargar();
        QVERIFY(s.esperarCargas(3));
        QCOMPARE(s.pagina->paginaActual(), 0);
        QCOMPARE(s.e.servidor.solicitudesA(kCxC.cuentas).constLast().consultaCruda,
                 "solo_pendientes=false"_ba);
    }

    // abrir() waits for the load to end, too late to see the spinner. This test therefore sets up
    // the four routes itself, builds the page by hand and looks at it while the summary is still
    // on its way.
    void resumenTrasEspera()
    {
        EscenaCxC s(kCxC);
        // The delay leaves time to examine the waiting state after the request has arrived and
        // before its answer comes back.
        s.e.servidor.responder("GET", kCxC.resumen, Respuesta::json(resumen()).conDemora(800ms));
        s.e.servidor.responder("GET", kCxC.cuentas, Respuesta::json(Json::array()));
        s.e.servidor.responder("GET", kCxC.partes, Respuesta::json(clientes()));
        s.e.servidor.responder("GET", "/usuarios/e1", Respuesta::json(usuariosTienda()));
        s.pagina = std::make_unique<CuentasPorCobrarPage>(u"e1"_s);
        s.pagina->show();
        // isVisible() is false for anything on a tab that is not current, so the summary tab has
        // to be selected before the spinner can be checked.
        s.pagina->pestanas()->setCurrentIndex(1);
        // Once the server has the request the page is surely waiting for it. Checking sooner could
        // look at a page that has not asked yet.
        QVERIFY(QTest::qWaitFor([&] { return s.e.servidor.cuenta(kCxC.resumen) == 1; }));
        QVERIFY(s.pagina->esperaResumen()->isVisible());
        QVERIFY(!s.pagina->figurasResumen()->isVisible());
        QVERIFY(s.e.esperarCarga(*s.pagina));
        QVERIFY(!s.pagina->esperaResumen()->isVisible());
        QCOMPARE(textoDe(s.pagina->figurasResumen(), "tituloResumen"), u"Cartera total"_s);

        // Titles and values are matched by position: entry i of one list belongs to entry i of the
        // other, and both follow the order of the expected lists below.
        const auto titulos = s.pagina->figurasResumen()->findChildren<QLabel *>(u"tituloFigura"_s);
        const auto valores = s.pagina->figurasResumen()->findChildren<QLabel *>(u"valorFigura"_s);
        QCOMPARE(titulos.size(), 4);
        const QStringList esperados{u"Cartera"_s, u"Vencidas"_s, u"Próx. 7 días"_s,
                                    u"Cobrado este mes"_s};
        const QStringList cifras{u"$8,450.75"_s, u"1"_s, u"2"_s, u"$1,500.00"_s};
        const QList<QRgb> colores{0xFF22C55E, 0xFFEF4444, 0xFFF59E0B, 0xFF38BDF8};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(titulos[i]->text(), esperados[i]);
            QCOMPARE(valores[i]->text(), cifras[i]);
            QVERIFY(tieneColor(valores[i], colores[i]));
        }
        QCOMPARE(textoDe(s.pagina.get(), "vacio"), u"Sin cuentas por cobrar"_s);
    }

    // The concept is shown whole up to 30 characters. With 31 it is cut to the first 30 and "…" is
    // added, so the ellipsis comes on top of the limit.
    void tituloDelAbono_data()
    {
        QTest::addColumn<QString>("concepto");
        QTest::addColumn<QString>("titulo");
        const QString treinta = u"Juego de balatas y discos 1234"_s;
        // Both rows rest on this length. If someone edits the text, this check fails rather than
        // letting the rows quietly test another limit.
        QCOMPARE(treinta.size(), 30);
        QTest::newRow("30") << treinta << u"Abonar a: "_s + treinta;
        QTest::newRow("31") << treinta + u"5"_s << u"Abonar a: "_s + treinta + u"…"_s;
    }
    void tituloDelAbono()
    {
        QFETCH(QString, concepto);
        QFETCH(QString, titulo);
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, u"parcial"_s, {{"concepto", jsonDe(concepto)}})}),
                        clientes(), resumen()));
        DialogoGuardado *d = s.abrirPago(0);
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel *>(u"titulo"_s)->text(), titulo);
        QCOMPARE(textoDe(d, "saldoPendiente"), u"Saldo pendiente: $1,000.00"_s);
        auto *metodo = d->findChild<CampoDropdown<QString> *>(u"metodo"_s);
        QCOMPARE(metodo->combo()->count(), 5);
        // Cash is chosen from the start, which is why the payment tests that never touch this
        // field still send "efectivo".
        QCOMPARE(metodo->valor(), std::optional(u"efectivo"_s));
        d->reject();
    }

    // A valid amount with a decimal comma sends exactly this and reloads without a message; an
    // invalid one keeps the dialog open, says why under the field and sends nothing.
    void abono_data()
    {
        // An empty cuerpo marks a row that must be refused; abono() branches on it. The accepted
        // body is compared byte for byte, so the order of its keys and the absence of an empty
        // reference count too.
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("error");
        const QString invalido = u"Escribe un monto mayor a cero."_s;
        QTest::newRow("coma decimal")
            << u"150,5"_s << R"({"id_usuario":"u7","monto":150.5,"metodo_pago":"efectivo"})"_ba
            << QString();
        QTest::newRow("cero") << u"0"_s << QByteArray() << invalido;
        QTest::newRow("negativo") << u"-5"_s << QByteArray() << invalido;
        QTest::newRow("texto") << u"abc"_s << QByteArray() << invalido;
        // A comma followed by three digits is ambiguous. Reading it as a decimal comma would
        // record a payment of 1.5 instead of 1,500, so the form refuses it, while "150,5" is
        // accepted as 150.5.
        QTest::newRow("coma de miles") << u"1,500"_s << QByteArray() << invalido;
        QTest::newRow("vacío") << QString() << QByteArray() << u"Este campo es obligatorio."_s;
    }
    void abono()
    {
        QFETCH(QString, monto);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, error);
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, u"vencida"_s)}), clientes(), resumen()));
        s.e.servidor.responder("POST", "/cxc/a1/abonar",
                               Respuesta::json(cuenta(u"a1"_s, u"parcial"_s)));
        // The dialog is deleted once the payment goes through. QPointer then turns null, which is
        // what the success path waits for; a plain pointer would dangle.
        QPointer<DialogoGuardado> d = s.abrirPago(0);
        QVERIFY(d);
        campo(d, "monto")->establecerTexto(monto);
        d->botonAceptar()->click();
        if (cuerpo.isEmpty()) {
            // A request leaves asynchronously, so counting straight after the click could miss one
            // that was wrongly sent.
            QVERIFY(esperarCalma()); // a refused form sends nothing
            QVERIFY(d && d->isVisible());
            QVERIFY(s.posts().isEmpty());
            // A bad value is explained under its own field; the dialog's box stays for failures
            // that belong to no field.
            QVERIFY(!d->avisoError()->isVisible());
            QCOMPARE(campo(d, "monto")->error(), error);
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return !d; }));
        QVERIFY(s.esperarCargas(2));
        QCOMPARE(s.posts().size(), 1);
        QCOMPARE(s.posts().constFirst().cuerpo, cuerpo);
        QVERIFY(!s.pagina->bandaError()->isVisible());
    }

    // A plain 500 is a definite failure: the dialog stays open with the payment typed and the
    // button ready for another try, and the page is not reloaded by the time the checks run on its
    // two cards.
    void abonoFallido()
    {
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, u"parcial"_s), cuenta(u"a2"_s)}), clientes(),
                        resumen()));
        // The server's own words for a 500 are not shown; the dialog replaces them with the
        // general text in mensaje. The text of a 400 is shown as sent, as nuevaCuentaRechazada()
        // checks.
        s.e.servidor.responder("POST", "/cxc/a1/abonar",
                               Respuesta::error(500, u"Error interno"_s));
        DialogoGuardado *d = s.abrirPago(0);
        QVERIFY(d);
        campo(d, "monto")->establecerTexto(u"100"_s);
        campo(d, "referencia")->establecerTexto(u"  SPEI 9  "_s);
        // Enter in a field sends as the button does, once.
        QTest::keyClick(campo(d, "referencia")->lineEdit(), Qt::Key_Return);
        const QString mensaje = u"El servidor no está disponible en este momento. Intenta más tarde."_s;
        QVERIFY(QTest::qWaitFor([&] { return d->avisoError()->isVisible(); }, 20000));
        QCOMPARE(d->avisoError()->texto(), mensaje);
        // In the dialog, in view, and nowhere else: the page behind shows nothing.
        QVERIFY(d->rect().contains(
            QRect(d->avisoError()->mapTo(d, QPoint(0, 0)), d->avisoError()->size())));
        QVERIFY(!s.pagina->bandaError()->isVisible());
        QCOMPARE(s.pagina->tarjetas().size(), 2);
        QVERIFY(d->isVisible());
        QCOMPARE(campo(d, "monto")->texto(), u"100"_s);
        QVERIFY(d->botonAceptar()->isEnabled());
        QCOMPARE(s.posts().size(), 1);
        // The reference is trimmed in the request: "  SPEI 9  " arrives as "SPEI 9". The empty
        // default turns a missing key into a failed comparison instead of an exception.
        QCOMPARE(deStd(s.posts().constLast().json->value("referencia", "")), u"SPEI 9"_s);
        // Closing the dialog must not hand its failure over to the page, so the band is checked
        // again afterwards.
        d->botonCancelar()->click();
        QVERIFY(!s.pagina->bandaError()->isVisible());
    }

    // Applied, then no answer: amber "we don't know" in the dialog and the band, the list
    // reloaded, the typed payment kept, nothing sent again.
    void abonoSinRespuesta_data()
    {
        // In both rows the server records the payment; they differ in how the client loses the
        // answer, by a closed connection or by running out of time.
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::newRow("cierra sin responder") << ServidorFalso::Entrega::aplicarYCerrar;
        QTest::newRow("responde tarde") << ServidorFalso::Entrega::aplicarYResponderTarde;
    }
    void abonoSinRespuesta()
    {
        QFETCH(ServidorFalso::Entrega, entrega);
        EscenaCxC s(kCxC);
        // The 300 ms limit is well below the 1500 ms given to fijarEntrega, so the late answer
        // comes after the client has given up. It is set before abrir() so that the page is
        // created with it.
        ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, u"parcial"_s)}), clientes(), resumen()));
        s.e.servidor.responder("POST", "/cxc/a1/abonar",
                               Respuesta::json(cuenta(u"a1"_s, u"pagada"_s)));
        DialogoGuardado *d = s.abrirPago(0);
        QVERIFY(d);
        campo(d, "monto")->establecerTexto(u"50"_s);
        campo(d, "referencia")->establecerTexto(u"SPEI 9"_s);
        // Set only now, after the opening load, which needs ordinary answers for the card and its
        // dialog to exist.
        s.e.servidor.fijarEntrega(entrega, 1500ms);
        d->botonAceptar()->click();
        QVERIFY(QTest::qWaitFor([&] { return d->avisoError()->isVisible(); }));
        QVERIFY2(d->avisoError()->texto().startsWith(u"No sabemos si se guardó…"_s),
                 qPrintable(d->avisoError()->texto()));
        // The type of box tells doubt from failure. Showing this as a plain error would suggest
        // that nothing was recorded and invite a second payment.
        QCOMPARE(d->avisoError()->tipo(), CajaAviso::Tipo::aviso);
        QVERIFY(s.esperarCargas(2));
        QVERIFY(d->isVisible());
        QCOMPARE(campo(d, "monto")->texto(), u"50"_s);
        QCOMPARE(campo(d, "referencia")->texto(), u"SPEI 9"_s);
        QTRY_VERIFY(d->botonAceptar()->isEnabled()); // once the reload has been read
        // Sending again by itself could charge the client twice, so after the doubt there must
        // still be a single request.
        QCOMPARE(s.posts().size(), 1);
        d->reject();
    }

    // The stored user must be among the company's users: nobody else is credited.
    void usuarioQuePaga_data()
    {
        // Two ways of having no valid user: u7 is stored but the company lists only u1, or the
        // list is complete and nothing is stored. Both must leave usuarioActual() empty.
        QTest::addColumn<std::optional<QString>>("guardado");
        QTest::addColumn<Json>("usuarios");
        QTest::newRow("ausente de la empresa")
            << std::optional(u"u7"_s)
            << parsearJson(R"([{"id_usuario": "u1", "nombre": "Dueño"}])");
        QTest::newRow("sin sesión guardada") << std::optional<QString>() << usuariosTienda();
    }
    void usuarioQuePaga()
    {
        QFETCH(std::optional<QString>, guardado);
        QFETCH(Json, usuarios);
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, u"parcial"_s)}), clientes(), resumen(),
                        guardado, usuarios));
        // The dialog still opens without a user; the refusal comes on sending, so the amount below
        // is valid to make sure that the user is the only thing wrong.
        QVERIFY(!s.pagina->usuarioActual());
        DialogoGuardado *d = s.abrirPago(0);
        QVERIFY(d);
        campo(d, "monto")->establecerTexto(u"100"_s);
        d->botonAceptar()->click();
        QVERIFY(esperarCalma()); // without a user nothing is sent
        QVERIFY(s.posts().isEmpty());
        QVERIFY(d->isVisible());
        QCOMPARE(d->avisoError()->texto(),
                 u"No se pudo identificar al usuario que registra el pago. Vuelve a iniciar sesión."_s);
        d->reject();
    }

    // The server applied the payment though its answer does not decode: reported, reloaded,
    // and no failure in the band.
    void abonoConRespuestaIlegible()
    {
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s, u"parcial"_s)}), clientes(), resumen()));
        // An empty object is valid JSON but not an account, so the request succeeds and only
        // reading its answer fails. The dialog closes as after a success, since leaving it open
        // would invite paying twice.
        s.e.servidor.responder("POST", "/cxc/a1/abonar", Respuesta::json(Json::object()));
        s.e.servidor.responder("POST", "/errores/reportar-cliente", Respuesta::vacia());
        QPointer<DialogoGuardado> d = s.abrirPago(0);
        campo(d, "monto")->establecerTexto(u"50"_s);
        d->botonAceptar()->click();
        QVERIFY(QTest::qWaitFor([&] { return !d; }));
        QVERIFY(s.esperarCargas(2));
        QVERIFY(!s.pagina->bandaError()->isVisible());
        // The report is a request of its own and may arrive after the reload, so it gets its own
        // wait.
        QVERIFY(QTest::qWaitFor([&] { return s.e.servidor.cuenta("/errores/reportar-cliente") == 1; }));
    }

    // As in abono_data(), an empty cuerpo means a refusal. campoConError is then the object name
    // of the field that must carry the reason, and each refused row has just one thing wrong, so
    // no other field can be the cause.
    void nuevaCuenta_data()
    {
        QTest::addColumn<bool>("conCliente");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("concepto");
        QTest::addColumn<QString>("dias");
        QTest::addColumn<QString>("notas");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("campoConError"); // refused rows: where the reason shows
        QTest::addColumn<QString>("error");
        const QString obligatorio = u"Este campo es obligatorio."_s;
        QTest::newRow("sin cliente") << false << u"100"_s << u"Llantas"_s << u"30"_s << QString()
                                     << QByteArray() << u"parte"_s << obligatorio;
        QTest::newRow("sin monto") << true << u""_s << u"Llantas"_s << u"30"_s << QString()
                                   << QByteArray() << u"monto"_s << obligatorio;
        QTest::newRow("monto cero")
            << true << u"0"_s << u"Llantas"_s << u"30"_s << QString() << QByteArray() << u"monto"_s
            << u"Escribe un monto mayor a cero."_s;
        // Spaces alone count as empty, because the text is trimmed before it is checked.
        QTest::newRow("sin concepto") << true << u"100"_s << u"   "_s << u"30"_s << QString()
                                      << QByteArray() << u"concepto"_s << obligatorio;
        QTest::newRow("días negativos")
            << true << u"100"_s << u"Llantas"_s << u"-5"_s << QString() << QByteArray() << u"dias"_s
            << u"Escribe un número de días válido."_s;
        // Empty days become the usual 30, " Llantas " is trimmed, and notes made of spaces are
        // left out of the body instead of being sent as an empty string.
        QTest::newRow("días vacíos")
            << true << u"1200,5"_s << u" Llantas "_s << u""_s << u"  "_s
            << R"({"id_empresa":"e1","id_cliente":"c2","concepto":"Llantas",)"
               R"("monto_original":1200.5,"dias_credito":30})"_ba
            << QString() << QString();
        // The amount is a floating-point number in the JSON, so 100 is written as 100.0; the days
        // are an integer and stay 45. Changing either type would alter the bytes compared.
        QTest::newRow("45 días con notas")
            << true << u"100"_s << u"Llantas"_s << u"45"_s << u" Pagaré "_s
            << R"({"id_empresa":"e1","id_cliente":"c2","concepto":"Llantas",)"
               R"("monto_original":100.0,"dias_credito":45,"notas":"Pagaré"})"_ba
            << QString() << QString();
    }
    void nuevaCuenta()
    {
        QFETCH(bool, conCliente);
        QFETCH(QString, monto);
        QFETCH(QString, concepto);
        QFETCH(QString, dias);
        QFETCH(QString, notas);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, campoConError);
        QFETCH(QString, error);
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array(), clientes(), resumen()));
        s.e.servidor.responder("POST", "/cxc", Respuesta::json(cuenta(u"a9"_s)));
        QPointer<DialogoGuardado> d = s.abrirNueva();
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel *>(u"titulo"_s)->text(), u"Nueva cuenta por cobrar"_s);
        // The days come filled in with 30. The rows write over this below, so "días vacíos" tests
        // a field the user has cleared, not one left untouched.
        QCOMPARE(campo(d, "dias")->texto(), u"30"_s);
        QVERIFY(muestraTexto(campo(d, "notas"), u"Notas (opcional)"_s));
        auto *cliente = d->findChild<CampoDropdown<QString> *>(u"parte"_s);
        QCOMPARE(cliente->combo()->count(), 2);
        // Nothing is chosen beforehand in the client list, so skipping this step is enough for the
        // "sin cliente" row to be refused.
        if (conCliente)
            cliente->establecerValor(u"c2"_s);
        campo(d, "monto")->establecerTexto(monto);
        campo(d, "concepto")->establecerTexto(concepto);
        campo(d, "dias")->establecerTexto(dias);
        campo(d, "notas")->establecerTexto(notas);
        // Enter in a one-line field runs the button, its checks included.
        QTest::keyClick(campo(d, "concepto")->lineEdit(), Qt::Key_Return);
        if (cuerpo.isEmpty()) {
            QVERIFY(esperarCalma()); // a refused form sends nothing
            QVERIFY(d && d->isVisible());
            QVERIFY(s.posts().isEmpty());
            // The search uses the common field type because the one at fault may be the client
            // list or a text field, depending on the row.
            auto *conError = d->findChild<CampoFormulario *>(campoConError);
            QVERIFY(conError);
            QCOMPARE(conError->error(), error);
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return !d; }));
        QVERIFY(s.esperarCargas(2));
        QCOMPARE(s.posts().size(), 1);
        QCOMPARE(s.posts().constFirst().cuerpo, cuerpo);
    }

    // A refusal moves nothing: the fields keep their places on screen and the focus stays on the
    // button pressed. A new field error then replaces the refusal.
    void nuevaCuentaRechazada()
    {
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array(), clientes(), resumen()));
        const QString rechazo = u"El cliente tiene el crédito suspendido."_s;
        s.e.servidor.responder("POST", "/cxc", Respuesta::error(400, rechazo));
        QPointer<DialogoGuardado> d = s.abrirNueva();
        QVERIFY(d);
        d->findChild<CampoDropdown<QString> *>(u"parte"_s)->establecerValor(u"c2"_s);
        campo(d, "monto")->establecerTexto(u"100"_s);
        campo(d, "concepto")->establecerTexto(u"Llantas"_s);
        // Places are taken in screen coordinates, so the check also notices the whole dialog
        // moving or growing from its centre, not just fields shifting inside it.
        const auto lugares = [&d] {
            QList<QPoint> puntos;
            for (const QString &nombre : {u"parte"_s, u"concepto"_s, u"monto"_s, u"dias"_s,
                                          u"notas"_s, u"aceptar"_s})
                puntos.append(d->findChild<QWidget *>(nombre)->mapToGlobal(QPoint(0, 0)));
            return puntos;
        };
        const QList<QPoint> antes = lugares();
        // The button is pressed from the keyboard with the focus already on it, so the later focus
        // check has a known starting point.
        d->botonAceptar()->setFocus();
        QTest::keyClick(d->botonAceptar(), Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return d->avisoError()->isVisible(); }, 20000));
        QCOMPARE(d->avisoError()->texto(), rechazo);
        // The layout may settle some time after the box appears; comparing places at once could
        // miss a late shift.
        QVERIFY(esperarCalma());
        QCOMPARE(lugares(), antes);
        QCOMPARE(d->focusWidget(), d->botonAceptar());
        QCOMPARE(s.posts().size(), 1);

        campo(d, "monto")->establecerTexto(u"0"_s);
        // The dialog ignores clicks that follow too soon after the last one. Without this wait the
        // click could be swallowed and the new amount would never be checked.
        QVERIFY(QTest::qWaitFor([&] { return d->guardia()->admiteClic(); })); // past a double click
        d->botonAceptar()->click();
        QCOMPARE(campo(d, "monto")->error(), u"Escribe un monto mayor a cero."_s);
        // The server's refusal was about the earlier attempt, so it goes away once the form finds
        // an error of its own.
        QVERIFY(!d->avisoError()->isVisible());
        QVERIFY(esperarCalma());
        QCOMPARE(s.posts().size(), 1);
        d->reject();
    }

    // An amount with a thousands comma fails the load: the general text in the band, the
    // empty list and the summary's spinner stay.
    void importarSaldos_data()
    {
        // The LL suffix matters: Qt Test requires the value's type to match the column's exactly,
        // and a plain int in a qint64 column would stop the run.
        QTest::addColumn<qint64>("creadas");
        QTest::addColumn<qint64>("conError");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("recarga");
        QTest::newRow("creadas") << 3LL << 0LL << u"3 creadas"_s << true;
        QTest::newRow("solo errores") << 0LL << 2LL << u"0 creadas, 2 con error"_s << false;
    }
    // The list reloads only after accounts were created, and before the message shows.
    void importarSaldos()
    {
        QFETCH(qint64, creadas);
        QFETCH(qint64, conError);
        QFETCH(QString, mensaje);
        QFETCH(bool, recarga);
        EscenaCxC s(kCxC);
        RutinasFalsas rutinas;
        QVERIFY(s.abrir(Json::array({cuenta(u"a1"_s)}), clientes(), resumen()));
        QVERIFY(s.pagina->botonImportar());
        // The list's answer changes only after opening, from one account to two, so the number of
        // cards tells whether the page asked again.
        s.e.servidor.responder("GET", kCxC.cuentas,
                               Respuesta::json(Json::array({cuenta(u"a1"_s), cuenta(u"a2"_s)})));
        const Json resumenImportacion{{"total_filas", creadas + conError},
                                      {"cuentas_creadas", creadas},
                                      {"filas_con_error", conError},
                                      {"errores", Json::array()}};
        QVERIFY(importarConResumen(s.pagina.get(), s.pagina->botonImportar(), s.e.servidor,
                                   u"/cxc/e1/importar-saldos"_s, resumenImportacion));
        QTRY_VERIFY(barraActual(s.pagina.get()));
        QCOMPARE(barraActual(s.pagina.get())->texto(), mensaje);
        // The colour follows whether anything was created: green for "3 creadas", red for "0
        // creadas, 2 con error".
        QCOMPARE(barraActual(s.pagina.get())->fondo(),
                 QColor(recarga ? colores::acentoVerde : colores::acentoRojo));
        // Counted without waiting, as soon as the message is up: a reload that started after the
        // message would still show 1 request and one card here.
        QCOMPARE(s.e.servidor.cuenta(kCxC.cuentas, "GET"), recarga ? 2 : 1);
        QCOMPARE(s.pagina->tarjetas().size(), recarga ? 2 : 1);
    }

    // One balance that cannot be read spoils the whole load, even though the clients and the
    // summary came back well. A string is no problem in itself, as cobrado_mes shows; the
    // thousands comma is.
    void cargaIlegible()
    {
        EscenaCxC s(kCxC);
        Json lista = Json::array({cuenta(u"a1"_s, u"parcial"_s, {{"saldo", "1,200.00"}})});
        // abrir() succeeds here although the load fails: it waits for the load to finish, not for
        // a good result.
        QVERIFY(s.abrir(lista, clientes(), resumen()));
        QVERIFY(s.pagina->bandaError()->isVisible());
        QCOMPARE(s.pagina->bandaError()->text(), u"Ocurrió un error inesperado. Intenta de nuevo."_s);
        QVERIFY(tieneColorFondo(s.pagina->bandaError()));
        QVERIFY(s.pagina->textoVacio()->isVisible());
        // The summary is on the tab that is not current, so isVisible() would be false whatever
        // the spinner's state. isHidden() only tells whether it was hidden explicitly.
        QVERIFY(!s.pagina->esperaResumen()->isHidden());
        // The band clears when the next load starts.
        s.e.servidor.responder("GET", kCxC.cuentas, Respuesta::json(Json::array({cuenta(u"a1"_s)})));
        s.pagina->recargar();
        QVERIFY(s.esperarCargas(2));
        QVERIFY(!s.pagina->bandaError()->isVisible());
        QCOMPARE(s.pagina->tarjetas().size(), 1);
    }

    // Overlapping loads: the slow older answer never replaces the newer one.
    void ganaLaCargaMasNueva()
    {
        EscenaCxC s(kCxC);
        QVERIFY(s.abrir(Json::array(), clientes(), resumen()));
        // Queued answers are handed out in order of arrival: the first reload gets three accounts
        // after 1200 ms, the second gets one account at once. The different sizes show whose
        // answer ended up on the page.
        s.e.servidor.encolar("GET", kCxC.cuentas,
                             Respuesta::json(cuentasNumeradas(kCxC, 3)).conDemora(1200ms));
        s.e.servidor.encolar("GET", kCxC.cuentas, Respuesta::json(cuentasNumeradas(kCxC, 1)));
        s.pagina->recargar();
        // The first reload must have reached the server, as request 2 after the opening one,
        // before the second starts; otherwise they could arrive swapped and take each other's
        // answers.
        QVERIFY(QTest::qWaitFor([&] { return s.e.servidor.cuenta(kCxC.cuentas) == 2; }));
        s.pagina->recargar();
        QVERIFY(QTest::qWaitFor([&] { return s.pagina->cantidadCuentas() == 1; }));
        QVERIFY(esperarQueLleguenTodas(s.e.servidor, kCxC.cuentas)); // the slow one, dropped
        // Checked again once the slow answer has come in, since that is the moment when it could
        // have replaced the single account with three.
        QCOMPARE(s.pagina->cantidadCuentas(), 1);
        // The dropped load must not leave the page marked as busy.
        QVERIFY(!s.pagina->ocupada());
    }
};

TOVARAL_PRUEBA(TstCuentasPorCobrarPage)
#include "tst_cuentas_por_cobrar_page.moc"
