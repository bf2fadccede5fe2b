// The purchases page against the fake server: the exact purchase body, what a registration
// clears and keeps, the form's checks (quantities included), a 2xx answer that does not decode,
// the product list's chips, order and search, the history cards and overlapping loads.
#include "catalogo_prueba.h"
#include "compras_page_prueba.h"
#include "compras_prueba.h"
#include "core/network/api_service.h"
#include "core/utils/fechas.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "pages/compras/chip_estado_stock.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/historial_compras.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/compras/tarjeta_producto_compra.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Three products with stocks of 12, 3 and 0 and unit costs of 10, 8 and 5. Tests that buy p1
// without typing a cost expect its 10 in the body.
Json catalogoCompras()
{
    return Json::array({productoCompra(u"p1"_s, u"Balata"_s, 12, 10, 20),
                        productoCompra(u"p2"_s, u"Filtro"_s, 3, 8, 15),
                        productoCompra(u"p3"_s, u"Bujía"_s, 0, 5, 9)});
}

// Lines are numbered in the order of tarjetasLinea(). An index with no line gives null, so callers
// add the line first.
QWidget *linea(ComprasPage &pagina, int i)
{
    return pagina.nueva()->tarjetasLinea().value(i);
}

// Names such as "costo" and "precio" are repeated in each line, so the search starts at a given
// line and not at the page.
CampoTexto *campoCompra(QWidget *raiz, const QString &nombre)
{
    return raiz->findChild<CampoTexto *>(nombre);
}

QLineEdit *cantidad(ComprasPage &pagina, int i)
{
    return linea(pagina, i)->findChild<QLineEdit *>(u"cantidad"_s);
}

// Reads a hidden label as no error, whatever text it still holds. isHidden() looks at the label
// itself; isVisible() would also be false just because a parent is not shown.
QString errorCantidad(ComprasPage &pagina, int i)
{
    auto *etiqueta = linea(pagina, i)->findChild<QLabel *>(u"errorCantidad"_s);
    return etiqueta->isHidden() ? QString() : etiqueta->text();
}

// Counts just the POSTs to "/compras"; reading the history is a GET to "/compras/e1" and does not
// add to it.
int compras(const EntornoPagina &e)
{
    return e.servidor.cuenta("/compras", "POST");
}

// Runs the layouts that nested boxes post one after another.
void asentar()
{
    // Five rounds are a fixed limit, not a check that nothing is pending: a deeper nesting of
    // boxes could need more.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Gives the names on the current page of the list, in the order shown, so a long catalogue is not
// returned whole.
QStringList nombresLista(ComprasPage &pagina)
{
    QStringList nombres;
    for (TarjetaProductoCompra *t : pagina.nueva()->tarjetas())
        nombres << textosDe(t, u"nombre"_s).value(0);
    return nombres;
}

} // namespace

class TstComprasPage : public QObject
{
    Q_OBJECT
private slots:
    // The history shows local times: historial() sends 16:30 UTC and expects 10:30, which must
    // hold whatever the zone of the machine is.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    // Each row gives what is typed and the exact bytes expected, so key order and number format
    // count too: quantities go as integers, costs and prices with decimals. An empty text means
    // that the field is not touched, and `proveedor` is a position in the combo, where 0 leaves it
    // unchosen.
    void registrar_data()
    {
        QTest::addColumn<int>("toques");
        QTest::addColumn<QString>("costo");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("textoCantidad");
        QTest::addColumn<int>("proveedor");
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("dias"); // typed with the box ticked, then unticked
        QTest::addColumn<QByteArray>("cuerpo");
        // Two taps on one product add up to a quantity of 2 on a single line. "12,5" is read as
        // 12.5, and a reference of spaces only is left out, as is the missing supplier.
        QTest::newRow("dos toques, costo con coma, sin proveedor")
            << 2 << u"12,5"_s << QString() << QString() << 0 << u"  "_s << QString()
            << R"({"id_empresa":"e1","generar_cxp":false,"dias_credito":30,"detalles":)"
               R"([{"id_producto":"p1","cantidad":2,"costo_unitario":12.5}]})"_ba;
        // With a price typed, precio_venta_nuevo joins the line; the cost, not typed, comes from
        // the product as 10.0. " FAC-9 " loses its spaces, and position 2 is supplier "pr2".
        QTest::newRow("precio nuevo, proveedor y referencia")
            << 1 << QString() << u"25"_s << QString() << 2 << u" FAC-9 "_s << QString()
            << R"({"id_empresa":"e1","id_proveedor":"pr2","referencia":"FAC-9","generar_cxp":false,)"
               R"("dias_credito":30,"detalles":[{"id_producto":"p1","cantidad":1,)"
               R"("costo_unitario":10.0,"precio_venta_nuevo":25.0}]})"_ba;
        // A 0 passes as no new price and the key is left out, while revisionesNoEnvian() expects
        // -1 to be refused.
        QTest::newRow("precio 0 no cambia el precio")
            << 1 << QString() << u"0"_s << QString() << 0 << QString() << QString()
            << R"({"id_empresa":"e1","generar_cxp":false,"dias_credito":30,"detalles":)"
               R"([{"id_producto":"p1","cantidad":1,"costo_unitario":10.0}]})"_ba;
        // The days are sent even with generar_cxp false, and they are the typed 45, not the 30 of
        // the other rows.
        QTest::newRow("cantidad tecleada y días sin CxP")
            << 1 << QString() << QString() << u"3"_s << 0 << QString() << u"45"_s
            << R"({"id_empresa":"e1","generar_cxp":false,"dias_credito":45,"detalles":)"
               R"([{"id_producto":"p1","cantidad":3,"costo_unitario":10.0}]})"_ba;
    }
    void registrar()
    {
        QFETCH(int, toques);
        QFETCH(QString, costo);
        QFETCH(QString, precio);
        QFETCH(QString, textoCantidad);
        QFETCH(int, proveedor);
        QFETCH(QString, referencia);
        QFETCH(QString, dias);
        QFETCH(QByteArray, cuerpo);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        e.servidor.responder("POST", "/compras",
                             Respuesta::json(compraJson(u"c9"_s, u"recibida"_s, Json::array())));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));

        for (int i = 0; i < toques; ++i)
            QVERIFY(tocarProducto(pagina, u"p1"_s));
        QCOMPARE(pagina.nueva()->tarjetasLinea().size(), 1);
        QCOMPARE(cantidad(pagina, 0)->text(), QString::number(toques));
        if (!costo.isEmpty())
            teclear(campoCompra(linea(pagina, 0), u"costo"_s), costo);
        if (!precio.isEmpty())
            teclear(campoCompra(linea(pagina, 0), u"precio"_s), precio);
        if (!textoCantidad.isEmpty())
            teclear(cantidad(pagina, 0), textoCantidad);
        if (proveedor > 0)
            elegir(pagina.nueva()->proveedor(), proveedor);
        if (!referencia.isEmpty())
            teclear(pagina.nueva()->campoReferencia(), referencia);
        // The box is ticked to type the days and unticked afterwards, to show that unticking it
        // keeps them.
        if (!dias.isEmpty()) {
            pagina.nueva()->casillaCxp()->setChecked(true);
            teclear(pagina.nueva()->campoDias(), dias);
            pagina.nueva()->casillaCxp()->setChecked(false);
        }
        pagina.nueva()->botonRegistrar()->click();
        QTRY_COMPARE(compras(e), 1);
        QCOMPARE(e.servidor.solicitudesA("/compras", "POST").constFirst().cuerpo, cuerpo);
    }

    void registrandoNoEnviaDosVeces()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        // The 800 ms delay keeps the purchase in flight while the button's text, spinner and
        // disabled state are checked.
        e.servidor.responder(
            "POST", "/compras",
            Respuesta::json(compraJson(u"c9"_s, u"recibida"_s, Json::array())).conDemora(800ms));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        QVERIFY(tocarProducto(pagina, u"p1"_s));
        QPushButton *boton = pagina.nueva()->botonRegistrar();
        boton->click();
        QTRY_COMPARE(compras(e), 1);
        QCOMPARE(boton->text(), u"Registrando..."_s);
        QVERIFY(botonMuestraGiro(boton)); // in place of the check icon
        QVERIFY(!boton->isEnabled());
        // A disabled button ignores clicks, so the signal is emitted directly: the page itself has
        // to refuse a second request while one is running, without leaning on the button.
        emit pagina.nueva()->registrarPedido();
        QTRY_VERIFY(!pagina.registrando());
        QCOMPARE(compras(e), 1);
        QCOMPARE(boton->text(), u"Registrar compra"_s);
        QVERIFY(!botonMuestraGiro(boton));
        QVERIFY(!boton->icon().isNull());
    }

    // A 2xx whose answer does not decode registered the purchase all the same.
    void despuesDeRegistrar_data()
    {
        QTest::addColumn<bool>("legible");
        QTest::newRow("respuesta legible") << true;
        QTest::newRow("respuesta ilegible") << false;
    }
    // Both kinds of answer have to end in the same way, so the checks below do not depend on
    // `legible`. If an unreadable 2xx were taken as a failure, the clerk could register the
    // purchase again and the stock would go up twice.
    void despuesDeRegistrar()
    {
        QFETCH(bool, legible);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        // In the unreadable case "total" is text where a number is expected, under a successful
        // status.
        e.servidor.responder("POST", "/compras",
                             legible ? Respuesta::json(compraJson(u"c9"_s, u"recibida"_s,
                                                                  Json::array()))
                                     : Respuesta::json(Json{{"id_compra", "c9"}, {"total", "?"}}));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        NuevaCompraTab *tab = pagina.nueva();
        teclear(tab->busqueda(), u"Balata"_s);
        QVERIFY(tocarProducto(pagina, u"p1"_s));
        elegir(tab->proveedor(), 2);
        teclear(tab->campoReferencia(), u"FAC-1"_s);
        tab->casillaCxp()->setChecked(true);
        teclear(tab->campoDias(), u"15"_s);
        tab->botonRegistrar()->click();

        QTRY_COMPARE(pagina.pestanas()->pestanaActual(), int(ComprasPage::historial));
        QCOMPARE(pagina.barraExito()->text(),
                 u"Compra registrada y stock actualizado correctamente"_s);
        QVERIFY(!pagina.barraExito()->isHidden());
        QVERIFY(pagina.barraError()->isHidden());
        // What belongs to this purchase is cleared: the lines, the reference and the credit box.
        QVERIFY(tab->lineas().isEmpty());
        QCOMPARE(tab->campoReferencia()->texto(), QString());
        QVERIFY(!tab->casillaCxp()->isChecked());
        // The days, the search and the supplier stay as they were for the next purchase.
        QCOMPARE(tab->campoDias()->texto(), u"15"_s);
        QCOMPARE(tab->busqueda()->text(), u"Balata"_s);
        // The supplier is checked twice, in the tab and in its combo, because the suppliers are
        // read again after the purchase and the choice has to survive in both.
        QCOMPARE(tab->idProveedor(), std::optional<QString>(u"pr2"_s));
        QCOMPARE(tab->proveedor()->valor(), std::optional<QString>(u"pr2"_s));
        // Products, suppliers and history are each read twice: once on opening and once after
        // registering, when the stock and the history have changed.
        QCOMPARE(e.servidor.cuenta("/productos/e1", "GET"), 2);
        QCOMPARE(e.servidor.cuenta("/proveedores/e1", "GET"), 2);
        QCOMPARE(e.servidor.cuenta("/compras/e1", "GET"), 2);
    }

    // Each row breaks one thing in an otherwise valid form, and campoLinea says where; an empty
    // campoLinea means the days field.
    void revisionesNoEnvian_data()
    {
        // "costo", "precio", "cantidad", "proveedor" (box ticked, no supplier) or empty
        QTest::addColumn<QString>("campoLinea");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dias"); // typed with the box left ticked; null: unticked
        QTest::addColumn<QString>("error");
        QTest::newRow("costo 0") << u"costo"_s << u"0"_s << QString()
                                 << u"Escribe un costo válido."_s;
        QTest::newRow("costo vacío") << u"costo"_s << u""_s << QString()
                                     << u"Este campo es obligatorio."_s;
        QTest::newRow("precio -1") << u"precio"_s << u"-1"_s << QString()
                                   << u"Escribe un precio válido."_s;
        QTest::newRow("días 0") << QString() << QString() << u"0"_s
                                << u"Escribe un número de días válido."_s;
        QTest::newRow("días vacío") << QString() << QString() << u""_s
                                    << u"Este campo es obligatorio."_s;
        QTest::newRow("CxP sin proveedor") << u"proveedor"_s << QString() << QString()
                                           << u"Elige un proveedor para generar la CxP."_s;
        // "1O" ends in a letter O, not a zero: a text that merely begins with a digit must not be
        // accepted as 1.
        for (const QString &mala : {u"0"_s, u"-2"_s, u""_s, u"1O"_s, u"abc"_s})
            QTest::addRow("cantidad '%s'", qPrintable(mala))
                << u"cantidad"_s << mala << QString() << u"Escribe una cantidad válida."_s;
    }
    void revisionesNoEnvian()
    {
        QFETCH(QString, campoLinea);
        QFETCH(QString, texto);
        QFETCH(QString, dias);
        QFETCH(QString, error);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        // The server would accept the purchase, so if a check let it through, the count of 0 below
        // would catch it.
        e.servidor.responder("POST", "/compras", Respuesta::vacia(201));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        QVERIFY(tocarProducto(pagina, u"p1"_s));
        NuevaCompraTab *tab = pagina.nueva();
        QString mostrado;
        if (campoLinea == u"cantidad"_s) {
            // p1 costs 10, so a quantity read as 1 gives $10.00 for each of the bad texts, "0" and
            // "-2" included.
            teclear(cantidad(pagina, 0), texto);
            // The totals keep reading a bad quantity as 1, and "+" writes 2.
            QCOMPARE(tab->total()->text(), u"$10.00"_s);
        } else if (campoLinea == u"proveedor"_s) {
            tab->casillaCxp()->setChecked(true);
        } else if (!campoLinea.isEmpty()) {
            teclear(campoCompra(linea(pagina, 0), campoLinea), texto);
        } else {
            tab->casillaCxp()->setChecked(true);
            teclear(tab->campoDias(), dias);
        }
        // Pressed from the foot of the form: the reason is brought into view.
        auto *formulario = pagina.findChild<QScrollArea *>(u"formularioCompra"_s);
        formulario->verticalScrollBar()->setValue(formulario->verticalScrollBar()->maximum());
        tab->botonRegistrar()->click();
        if (campoLinea == u"proveedor"_s) {
            QWidget *vista = formulario->viewport();
            // The field has to fit whole in the viewport. Its rectangle is mapped to viewport
            // coordinates, which change as the form scrolls, hence the wait.
            QTRY_VERIFY(vista->rect().contains(
                QRect(tab->proveedor()->mapTo(vista, QPoint(0, 0)), tab->proveedor()->size())));
        }
        if (campoLinea == u"cantidad"_s)
            mostrado = errorCantidad(pagina, 0);
        else if (campoLinea == u"proveedor"_s)
            mostrado = tab->proveedor()->error();
        else if (!campoLinea.isEmpty())
            mostrado = campoCompra(linea(pagina, 0), campoLinea)->error();
        else
            mostrado = tab->campoDias()->error();
        QCOMPARE(mostrado, error);
        QVERIFY(esperarCalma()); // a refused form sends nothing
        QCOMPARE(compras(e), 0);
        if (campoLinea == u"cantidad"_s) {
            // "+" starts from the 1 that a bad quantity counts as, so it writes 2 even after "-2"
            // or "abc".
            linea(pagina, 0)->findChild<QToolButton *>(u"mas"_s)->click();
            QCOMPARE(cantidad(pagina, 0)->text(), u"2"_s);
        }
        // The reason goes as soon as the field is valid.
        if (campoLinea == u"proveedor"_s) {
            // Down moves the combo from no supplier to the next entry, as a user's key would, and
            // the error has to go without another attempt to register.
            QTest::keyClick(tab->proveedor()->combo(), Qt::Key_Down);
            QVERIFY(tab->proveedor()->error().isEmpty());
        } else if (campoLinea == u"costo"_s && texto.isEmpty()) {
            teclear(campoCompra(linea(pagina, 0), campoLinea), u"12"_s);
            QVERIFY(campoCompra(linea(pagina, 0), campoLinea)->error().isEmpty());
        }
    }

    // Covers two failures: an empty form, stopped before anything is sent, and a purchase that the
    // server refuses.
    void sinLineasYRechazo()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        e.servidor.responder("POST", "/compras",
                             Respuesta::error(422, u"El proveedor está dado de baja"_s));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        NuevaCompraTab *tab = pagina.nueva();
        // Emitted directly, without the button, so it is the page's own check for lines that
        // answers.
        emit tab->registrarPedido();
        QCOMPARE(pagina.barraError()->text(), u"Agrega al menos un producto"_s);
        QVERIFY(!pagina.barraError()->isHidden());
        QCOMPARE(compras(e), 0);

        QVERIFY(tocarProducto(pagina, u"p1"_s));
        QVERIFY(tocarProducto(pagina, u"p2"_s));
        // The credit box needs a supplier, or the form would stop the purchase before the server
        // could refuse it.
        elegir(tab->proveedor(), 1);
        tab->casillaCxp()->setChecked(true);
        tab->botonRegistrar()->click();
        QTRY_VERIFY(!pagina.registrando());
        QCOMPARE(compras(e), 1);
        QVERIFY(pagina.barraError()->text().contains(u"El proveedor está dado de baja"_s));
        // After a refusal the lines, the box and the tab stay as they were, so the clerk can
        // correct the purchase and send it again.
        QCOMPARE(tab->lineas().size(), 2);
        QVERIFY(tab->casillaCxp()->isChecked());
        QCOMPARE(pagina.pestanas()->pestanaActual(), int(ComprasPage::nuevaCompra));
    }

    // A refusal or a connection that fails at once shows its error in view without moving the
    // form: the clerk's next click must land on the same button.
    void fallaRapidaNoMueveElBoton_data()
    {
        // The width decides whether the form sits beside the product list or is stacked with it,
        // and a low height makes the form scroll; `lineas` sets how many products are added.
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<bool>("rechazo"); // else the server is gone
        QTest::addColumn<int>("lineas");
        QTest::newRow("rechazo, lado a lado") << QSize(1040, 640) << true << 3;
        QTest::newRow("sin conexión, lado a lado") << QSize(1040, 640) << false << 3;
        QTest::newRow("rechazo, ventana baja") << QSize(1040, 500) << true << 1;
        QTest::newRow("rechazo, apilada") << QSize(780, 500) << true << 2;
    }
    void fallaRapidaNoMueveElBoton()
    {
        QFETCH(QSize, tamano);
        QFETCH(bool, rechazo);
        QFETCH(int, lineas);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        e.servidor.responder("POST", "/compras",
                             Respuesta::error(422, u"El proveedor está dado de baja"_s));
        ComprasPage pagina(u"e1"_s);
        // abrirPagina() is given only the width, so the height of the row is applied afterwards.
        QVERIFY(abrirPagina(pagina, tamano.width()));
        pagina.resize(tamano);
        NuevaCompraTab *tab = pagina.nueva();
        const QStringList ids{u"p1"_s, u"p2"_s, u"p3"_s};
        for (int i = 0; i < lineas; ++i)
            QVERIFY(tocarProducto(pagina, ids.at(i)));
        QPushButton *boton = tab->botonRegistrar();
        auto *caja = tab->findChild<QScrollArea *>(u"formularioCompra"_s);
        // The layout is settled before and after the scroll. Otherwise the button could still move
        // on its own and `antes` would hold a position that was not final.
        asentar();
        caja->ensureWidgetVisible(boton);
        asentar();
        // Pressed with the mouse, as the clerk does: the button holds the focus.
        pagina.activateWindow();
        // Without an active window focusWidget() has nothing to return, so the focus checks would
        // fail for a reason unrelated to the page.
        QVERIFY(QTest::qWaitForWindowActive(&pagina));
        boton->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), boton);
        // Global coordinates notice a movement caused by the scroll area as well as one caused by
        // the layout around it.
        const QPoint antes = boton->mapToGlobal(QPoint(0, 0));
        // Stopped only now, with the page loaded, so the purchase is the request that fails.
        if (!rechazo)
            e.servidor.detener();

        boton->click();
        QTRY_VERIFY(!pagina.registrando());
        QTRY_VERIFY(!pagina.barraError()->isHidden());
        asentar();
        QCOMPARE(boton->mapToGlobal(QPoint(0, 0)), antes);
        // Qt takes the focus away from a button that is disabled, and this one is disabled while
        // registering, so the focus has to be back on it at the end.
        QCOMPARE(QApplication::focusWidget(), boton);
        const QRect error(pagina.barraError()->mapTo(&pagina, QPoint(0, 0)),
                          pagina.barraError()->size());
        QVERIFY(pagina.rect().contains(error));
    }

    // Applied, then no answer: amber "we don't know", the history reloaded, the lines kept.
    void registroSinRespuesta_data()
    {
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::newRow("cierra sin responder") << ServidorFalso::Entrega::aplicarYCerrar;
        QTest::newRow("responde tarde") << ServidorFalso::Entrega::aplicarYResponderTarde;
    }
    // In both rows the server has applied the purchase; what varies is whether the connection
    // closes or the answer comes after the client has stopped waiting.
    void registroSinRespuesta()
    {
        QFETCH(ServidorFalso::Entrega, entrega);
        EntornoPagina e;
        // Short limits, so that the test does not wait for the real ones: the late answer takes
        // 1500 ms, well past the 300 ms set here.
        ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        e.servidor.responder("POST", "/compras",
                             Respuesta::json(compraJson(u"c9"_s, u"recibida"_s, Json::array())));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        NuevaCompraTab *tab = pagina.nueva();
        QVERIFY(tocarProducto(pagina, u"p1"_s));
        QVERIFY(tocarProducto(pagina, u"p2"_s));
        teclear(tab->campoReferencia(), u"FAC-1"_s);
        // Set once the page has loaded, so the opening reads get their answers normally.
        e.servidor.fijarEntrega(entrega, 1500ms);
        tab->botonRegistrar()->click();
        QTRY_COMPARE(compras(e), 1);
        QTRY_VERIFY(!pagina.registrando());

        // The history, reloaded, does not hold it: that proves nothing, the warning stays and
        // a new send asks first.
        QTRY_VERIFY(pagina.barraError()->text().endsWith(GuardiaReenvio::textoTodaviaNo()));
        // The message is checked by its two ends: the doubt first, then what looking at the
        // history gave.
        QVERIFY(pagina.barraError()->text().startsWith(u"No sabemos si se guardó"_s));
        QVERIFY(!pagina.barraError()->isHidden());
        QVERIFY(pagina.guardiaCompra()->dudosa());
        QVERIFY(pagina.barraExito()->isHidden());
        QCOMPARE(e.servidor.cuenta("/compras/e1", "GET"), 2); // the history, reloaded
        // The lines and the reference stay because the purchase may not have been saved, and
        // clearing them would lose it.
        QCOMPARE(tab->lineas().size(), 2);
        QCOMPARE(tab->campoReferencia()->texto(), u"FAC-1"_s);
        QCOMPARE(pagina.pestanas()->pestanaActual(), int(ComprasPage::nuevaCompra));
        // Still one POST: the page does not send again on its own, which could register the
        // purchase twice.
        QCOMPARE(compras(e), 1);
    }

    void listaDeProductos()
    {
        EntornoPagina e;
        // The server's order is not the one expected: the page has to sort by stock, so -2, 0, 1,
        // 5 and 40 come first and then the fillers with 100.
        Json catalogo = Json::array({productoCompra(u"n"_s, u"Negativo"_s, -2),
                                     productoCompra(u"a"_s, u"Amplio"_s, 40),
                                     productoCompra(u"b"_s, u"Bajo"_s, 5),
                                     productoCompra(u"c"_s, u"Cero"_s, 0),
                                     productoCompra(u"u"_s, u"Uno"_s, 1)});
        for (int i = 0; i < 25; ++i)
            catalogo.push_back(productoCompra(u"x%1"_s.arg(i), u"Relleno %1"_s.arg(i), 100));
        responderCargas(e.servidor, catalogo, Json::array());
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        NuevaCompraTab *tab = pagina.nueva();
        QCOMPARE(nombresLista(pagina).mid(0, 6), QStringList({u"Negativo"_s, u"Cero"_s,
                                                              u"Uno"_s, u"Bajo"_s, u"Amplio"_s,
                                                              u"Relleno 0"_s}));
        QStringList chips;
        // Zero and below read "Sin stock", 1 and 5 read "Stock bajo", and 40 has no chip, written
        // "-" here.
        for (int i = 0; i < 5; ++i) {
            const ChipEstadoStock *chip = tab->tarjetas().at(i)->chip();
            chips << (chip ? chip->text() : u"-"_s);
        }
        QCOMPARE(chips, QStringList({u"Sin stock"_s, u"Sin stock"_s, u"Stock bajo"_s,
                                     u"Stock bajo"_s, u"-"_s}));
        TarjetaProductoCompra *segunda = tab->tarjetas().at(1);

        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(nombresLista(pagina).size(), 10);
        // Typed from the second page, so the search must also go back to the first. "relleno" and
        // "1" are looked for separately, which is why "Relleno 21" matches although "relleno 1" is
        // not in it.
        teclear(tab->busqueda(), u"relleno 1"_s);
        // "Relleno 1", "Relleno 10" to "Relleno 19" and "Relleno 21", on the first page at once.
        QCOMPARE(nombresLista(pagina).size(), 12);
        QCOMPARE(nombresLista(pagina).first(), u"Relleno 1"_s);
        // The cards were bound again: the one that showed "Cero" now shows "Relleno 10", without
        // its chip, and a click adds that product.
        QCOMPARE(tab->tarjetas().at(1), segunda);
        QCOMPARE(segunda->idProducto(), u"x10"_s);
        QVERIFY(!segunda->chip());
        QTest::mouseClick(segunda, Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(tab->lineas().size(), 1);
        QCOMPARE(tab->lineas().constFirst().producto().idProducto, u"x10"_s);

        // The first card showed "Sin stock" for "Negativo"; bound to "Uno" it shows only the
        // other chip.
        teclear(tab->busqueda(), u"uno"_s);
        QCOMPARE(nombresLista(pagina), QStringList{u"Uno"_s});
        TarjetaProductoCompra *primera = tab->tarjetas().at(0);
        QVERIFY(primera->chip());
        QCOMPARE(primera->chip()->text(), u"Stock bajo"_s);
        int visibles = 0;
        // chip() gives just the current one; going through the chip widgets inside the card shows
        // whether an earlier one was left visible.
        for (const ChipEstadoStock *chip : primera->findChildren<ChipEstadoStock *>())
            visibles += chip->isVisibleTo(primera) ? 1 : 0;
        QCOMPARE(visibles, 1);
    }

    void historial()
    {
        EntornoPagina e;
        // No date, folio, reference or lines: the card has to show a dash for the folio and the
        // date and a sentence for the lines.
        Json sinNada = compraJson(u"c2"_s, u"recibida"_s, Json::array(), nullptr);
        sinNada["folio"] = nullptr;
        sinNada["referencia"] = nullptr;
        // The lines add up to 2 × 10 + 1 × 8 + 3 × 10 = 58, the total expected on the card.
        const Json completa = compraJson(
            u"c1"_s, u"recibida"_s,
            Json::array({detalleCompraJson(u"d1"_s, u"p1"_s, u"Balata"_s, 2, 10),
                         detalleCompraJson(u"d2"_s, u"p2"_s, u"Filtro"_s, 1, 8),
                         detalleCompraJson(u"d3"_s, u"p3"_s, u"Bujía"_s, 3, 10)}),
            "2024-05-01T16:30:00Z");
        responderCargas(e.servidor, catalogoCompras(), Json::array(),
                        Json::array({completa, sinNada}));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        QCOMPARE(e.servidor.solicitudesA("/compras/e1").constFirst().consultaCruda, "limit=30"_ba);
        pagina.pestanas()->mostrarPestana(ComprasPage::historial);
        const QList<TarjetaDesplegable *> tarjetas = pagina.historialCompras()->tarjetas();
        QCOMPARE(tarjetas.size(), 2);

        TarjetaDesplegable *primera = tarjetas.at(0);
        QCOMPARE(textosDe(primera, u"titulo"_s), QStringList{u"C-c1"_s});
        QCOMPARE(primera->findChild<EtiquetaLineas *>(u"resumen"_s)->texto(),
                 u"2x Balata, 1x Filtro, 3x Bujía"_s);
        QCOMPARE(textosDe(primera, u"fecha"_s), QStringList{u"01/05/24 10:30"_s});
        QCOMPARE(textosDe(primera, u"total"_s), QStringList{u"$58.00"_s});
        primera->establecerExpandida(true);
        QCOMPARE(textosDe(primera, u"referencia"_s), QStringList{u"Ref: FAC-2291"_s});
        QCOMPARE(textosDe(primera, u"cuenta"_s).last(), u"3 × $10.00 = $30.00"_s);

        TarjetaDesplegable *segunda = tarjetas.at(1);
        QCOMPARE(textosDe(segunda, u"titulo"_s), QStringList{u"—"_s});
        QCOMPARE(segunda->findChild<EtiquetaLineas *>(u"resumen"_s)->texto(),
                 u"Sin detalle de productos"_s);
        QCOMPARE(textosDe(segunda, u"fecha"_s), QStringList{u"—"_s});
        QVERIFY(textosDe(segunda, u"referencia"_s).isEmpty());
    }

    void historialVacio()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), Json::array());
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        // The tab has to be in front before the check: isVisible() is false for a widget whose tab
        // is hidden.
        pagina.pestanas()->mostrarPestana(ComprasPage::historial);
        QVERIFY(pagina.historialCompras()->textoVacio()->isVisible());
        QCOMPARE(pagina.historialCompras()->textoVacio()->text(), u"Sin compras registradas"_s);
    }

    void laCargaMasNuevaGana()
    {
        EntornoPagina e;
        responderCargas(e.servidor, Json::array(), Json::array());
        // Queued answers go before the fixed one from responderCargas(): the first read gets
        // "Viejo" after 900 ms, the second "Nuevo" at once.
        e.servidor.encolar(
            "GET", "/productos/e1",
            QList<Respuesta>{Respuesta::json(Json::array({productoCompra(u"v"_s, u"Viejo"_s, 1)}))
                                 .conDemora(900ms),
                             Respuesta::json(Json::array({productoCompra(u"n"_s, u"Nuevo"_s, 1)}))});
        ComprasPage pagina(u"e1"_s);
        pagina.resize(1280, 900);
        pagina.show();
        // The first read must have reached the server and taken the slow answer before the reload
        // starts.
        QTRY_COMPARE(e.servidor.cuenta("/productos/e1", "GET"), 1);
        e.enviarUnaEscritura(); // the reload cannot take the load in flight
        pagina.botonRecargar()->click();
        QTRY_VERIFY(!pagina.cargando());
        QCOMPARE(nombresLista(pagina), QStringList{u"Nuevo"_s});
        QVERIFY(esperarQueLleguenTodas(e.servidor, "/productos/e1")); // the old one changes nothing
        QCOMPARE(nombresLista(pagina), QStringList{u"Nuevo"_s});
        QVERIFY(!pagina.cargando());
    }

    void cargaFallidaConservaLoCargado()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), proveedoresTienda());
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        e.servidor.responder("GET", "/proveedores/e1", Respuesta::error(500, u"Caído"_s));
        pagina.botonRecargar()->click();
        QTRY_VERIFY(!pagina.cargando());
        QVERIFY(!pagina.barraError()->isHidden());
        // The failed supplier read empties neither list: the 3 products and the 3 suppliers loaded
        // on opening are still there.
        QCOMPARE(nombresLista(pagina).size(), 3);
        QCOMPARE(pagina.proveedores().size(), 3);
    }

    void anchoAngosto()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoCompras(), Json::array());
        ComprasPage pagina(u"e1"_s);
        // At 700 the two parts do not go side by side; at 1280 they do. That second state is
        // waited for, since the layout may change after resize() returns.
        QVERIFY(abrirPagina(pagina, 700));
        QVERIFY(!pagina.nueva()->ladoALado());
        pagina.resize(1280, 900);
        QTRY_VERIFY(pagina.nueva()->ladoALado());
    }
};

// The class is declared in a .cpp with Q_OBJECT, so moc's output is included right after this,
// once the class is complete.
TOVARAL_PRUEBA(TstComprasPage)
#include "tst_compras_page.moc"
