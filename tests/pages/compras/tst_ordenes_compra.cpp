// The orders tab of the purchases page against the fake server: the two list requests in turn,
// the joined order, the cards, cancelling, receiving and the new-order dialog.
#include "catalogo_prueba.h"
#include "compras_page_prueba.h"
#include "compras_prueba.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/pestanas_frescas.h"
#include "dudas_de_sesion.h"
#include "entorno_pagina.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/dialogo_nueva_orden.h"
#include "pages/compras/dialogo_recibir_orden.h"
#include "pages/compras/ordenes_tab.h"
#include "pages/compras/tarjeta_producto_compra.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTabBar>
#include <QUrlQuery>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Wraps compraJson() and adds the two fields an order needs on top. Date and supplier come in as
// raw Json so that a caller can pass nullptr for an order without them. The folio derives from the
// id, so id "1" gives "OC-1", the text tarjeta() looks a card up by.
Json orden(const QString &id, const QString &estado, const Json &fecha, const Json &proveedor,
           const Json &detalles)
{
    Json o = compraJson(id, estado, detalles, fecha);
    o["folio"] = aStd(u"OC-"_s + id);
    o["id_proveedor"] = proveedor;
    return o;
}

// One line of 10 units at 120 with 3 already received, so 7 are still to come and the order totals
// 1,200. The card text checked in listaYTarjetas() rests on these numbers.
Json lineasTipicas()
{
    return Json::array({detalleCompraJson(u"d1"_s, u"p1"_s, u"Balata"_s, 10, 120, 3)});
}

// Pending: OC-1 (1 May) and OC-3 (no date); partial: OC-2 (3 May).
void responderOrdenes(ServidorFalso &servidor, std::chrono::milliseconds demoraPendientes = 0ms)
{
    const Json pendientes =
        Json::array({orden(u"1"_s, u"pendiente"_s, "2024-05-01T10:00:00Z", "pr1", lineasTipicas()),
                     orden(u"3"_s, u"pendiente"_s, nullptr, nullptr, lineasTipicas())});
    const Json parciales =
        Json::array({orden(u"2"_s, u"parcial"_s, "2024-05-03T10:00:00Z", "zz", lineasTipicas())});
    // The handler runs long after this function has returned, so it holds copies of both lists and
    // of the delay. The delay applies to the pending list alone.
    servidor.responderCon("GET", "/compras/e1", [=](const Solicitud &s) {
        if (s.consultaCruda.contains("estado=pendiente"))
            return Respuesta::json(pendientes).conDemora(demoraPendientes);
        if (s.consultaCruda.contains("estado=parcial"))
            return Respuesta::json(parciales);
        // Any other query on the same path, such as the page's own limit=30 load, gets an empty
        // list, so it adds no orders to a test.
        return Respuesta::json(Json::array());
    });
}

// The third value falls from 12 for p0 to 1 for p11, so results that start at p11 cannot be in
// plain catalogue order. "Balata" is the one product whose name does not hold "Pieza", which lets
// a search single it out.
Json catalogoOrdenes()
{
    Json lista = Json::array();
    for (int i = 0; i < 12; ++i)
        lista.push_back(productoCompra(u"p%1"_s.arg(i), u"Pieza %1"_s.arg(i), 12 - i, 10 + i, 30));
    lista.push_back(productoCompra(u"b"_s, u"Balata"_s, 4, 100, 150));
    return lista;
}

// The raw queries of the purchases list, in the order they were asked.
QStringList consultasDeCompras(const ServidorFalso &servidor)
{
    // The query text is kept undecoded, so a test that compares it also pins the order of the
    // parameters.
    QStringList consultas;
    for (const Solicitud &s : servidor.solicitudesA("/compras/e1"))
        consultas << QString::fromUtf8(s.consultaCruda);
    return consultas;
}

// Shows the tab and waits up to ten seconds for its load to end. It returns null when there is no
// tab or the load does not finish, so callers check the result before using it. A load that ends
// in an error counts as finished too. Leaving the tab can destroy it, so after a switch the
// pointer must be fetched again through here.
OrdenesTab *abrirOrdenes(ComprasPage &pagina)
{
    pagina.pestanas()->mostrarPestana(ComprasPage::ordenes);
    OrdenesTab *tab = pagina.ordenesTab();
    if (!tab || !QTest::qWaitFor([tab] { return !tab->cargando(); }, 10000))
        return nullptr;
    return tab;
}

// Finds a card by its visible folio rather than by position, so the tests do not depend on
// sorting. value(0) yields an empty string for a card without a folio label, which then simply
// does not match. Null means no such card.
QWidget *tarjeta(OrdenesTab *tab, const QString &folio)
{
    for (QWidget *t : tab->tarjetas())
        if (textosDe(t, u"folio"_s).value(0) == folio)
            return t;
    return nullptr;
}

// The open orders as the server holds them (only pending ones are listed); a new order is made
// of what was sent. The server is a slow one: it stamps an order as it commits it, half a minute
// after the request came.
std::shared_ptr<Json> ordenesVivas(ServidorFalso &servidor)
{
    // The list is shared by both handlers and the caller: what a POST adds, or a test pushes by
    // hand, shows up in the next GET for pending orders.
    auto ordenes = std::make_shared<Json>(Json::array());
    servidor.responderCon("GET", "/compras/e1", [ordenes](const Solicitud &s) {
        return Respuesta::json(s.consultaCruda.contains("estado=pendiente") ? *ordenes
                                                                            : Json::array());
    });
    servidor.responderCon("POST", "/compras/orden", [ordenes](const Solicitud &s) {
        // The number comes from what the list holds when the write is applied: n1 on an empty
        // list, n2 if a test has already pushed an order of its own.
        const QString id = u"n%1"_s.arg(ordenes->size() + 1);
        Json detalles = Json::array();
        // Product, quantity and unit cost are echoed from the request, with nothing received yet,
        // so the listed order matches the one sent in the fields that identify it.
        for (const Json &d : s.json->at("detalles"))
            detalles.push_back(detalleCompraJson(
                id + u"d"_s, deStd(d.at("id_producto").get<std::string>()), u"Pieza"_s,
                d.at("cantidad").get<qint64>(), d.at("costo_unitario").get<double>(), 0));
        Json o = orden(id, u"pendiente"_s,
                       aStd(QDateTime::currentDateTimeUtc().addSecs(30).toString(Qt::ISODate)),
                       s.json->at("id_proveedor"), detalles);
        // A request without a reference yields null here instead of an exception, which is what
        // at() would throw on the absent key.
        o["referencia"] = s.json->value("referencia", Json());
        ordenes->push_back(o);
        return Respuesta::json(o, 201);
    });
    return ordenes;
}

// Opens "Nueva orden" and fills it: the first supplier and one unit of "Pieza 3".
DialogoNuevaOrden *llenarOrden(OrdenesTab *tab)
{
    // Returns null when the dialog does not appear, the search finds nothing or the click does not
    // leave exactly one line. Callers must check it, since the sends they make afterwards count on
    // that single line.
    tab->botonNueva()->click();
    DialogoNuevaOrden *dialogo = nullptr;
    if (!QTest::qWaitFor([&] {
            // A dialog closed earlier may still be a child of the tab until it is deleted, so the
            // search goes through all of them and takes a visible one instead of the first found.
            for (auto *d : tab->findChildren<DialogoNuevaOrden *>())
                if (d->isVisible())
                    dialogo = d;
            return dialogo != nullptr;
        }))
        return nullptr;
    elegir(dialogo->proveedor(), 0);
    teclear(dialogo->busqueda(), u"pieza 3"_s);
    // Guards the at(0) below, which must not be called on an empty list.
    if (dialogo->resultados().isEmpty())
        return nullptr;
    QTest::mouseClick(dialogo->resultados().at(0), Qt::LeftButton, {}, QPoint(8, 8));
    return dialogo->lineas().size() == 1 ? dialogo : nullptr;
}

// The question before sending again, once it shows over `dialogo`; null when the send went
// without it.
QDialog *preguntaSobre(QPointer<DialogoNuevaOrden> dialogo, const ServidorFalso &servidor,
                       int escrituras)
{
    // `escrituras` is the number of POSTs made before the click. The wait ends on either outcome,
    // the question or one more POST, so a send that skipped the question is noticed at once
    // instead of after the whole timeout. With 1 passed in, a second POST ends it.
    QDialog *duda = nullptr;
    (void)QTest::qWaitFor([&] {
        // Looked up afresh on every turn and through a QPointer: if the dialog is deleted
        // meanwhile, the result goes back to null rather than keeping a dangling pointer.
        duda = dialogo ? dialogo->findChild<QDialog *>(u"tvxConfirmarAccion"_s) : nullptr;
        return (duda && duda->isVisible()) ||
               servidor.cuenta("/compras/orden", "POST") > escrituras;
    });
    // Visibility is tested again because the wait may also have ended through the POST count or
    // the timeout.
    return duda && duda->isVisible() ? duda : nullptr;
}

// Waits for a child dialog of type T to be visible and returns null if it does not show in time.
// findChild() gives one match, so an older dialog of the same type that is still a child could
// hide the new one; a test that opens it twice first waits until the old one is gone.
template <class T> T *esperarDialogo(QWidget *raiz)
{
    T *dialogo = nullptr;
    const bool visto = QTest::qWaitFor([&] {
        dialogo = raiz->findChild<T *>();
        return dialogo && dialogo->isVisible();
    });
    return visto ? dialogo : nullptr;
}

} // namespace

// Each test sets up its own server, page and tab, so none depends on what another left behind. The
// server's answers are normally set before the page opens, because opening it starts the loads.
// Slots ending in _data supply the rows that the test of the same name reads with QFETCH.
class TstOrdenesCompra : public QObject
{
    Q_OBJECT
private slots:
    // The pending answer is held back 300 ms, so the joined list must come out right whatever time
    // each answer takes.
    void listaYTarjetas()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        responderOrdenes(e.servidor, 300ms);
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);

        const QStringList consultas = consultasDeCompras(e.servidor);
        // The first query is the page's own load and the other two are the tab's. Both of the
        // tab's answers are shorter than 50, so neither status is asked again with a larger limit.
        QCOMPARE(consultas, QStringList({u"limit=30"_s, u"limit=50&estado=pendiente"_s,
                                         u"limit=50&estado=parcial"_s}));
        // The count covers both statuses: two pending orders and one partial.
        QCOMPARE(tab->encabezado()->text(), u"3 orden(es) pendiente(s)"_s);
        QStringList folios;
        for (QWidget *t : tab->tarjetas())
            folios << textosDe(t, u"folio"_s).value(0);
        // Newest first across the two lists: 3 May (partial), 1 May (pending), then the order
        // without a date. Simply appending one list to the other would not prove the sort, but the
        // undated order at the end shows where null goes.
        QCOMPARE(folios, QStringList({u"OC-2"_s, u"OC-1"_s, u"OC-3"_s}));

        QWidget *parcial = tarjeta(tab, u"OC-2"_s);
        auto *insignia = parcial->findChild<EtiquetaInsignia *>();
        QCOMPARE(insignia->text(), u"PARCIAL"_s);
        QCOMPARE(insignia->property("color").value<QColor>(), QColor(0xFF38BDF8));
        // An order with goods already received can be received further but not cancelled, so its
        // card has no "Cancelar" button.
        QVERIFY(!botonConTexto(parcial, u"Cancelar"_s));
        QVERIFY(botonConTexto(parcial, u"Recibir"_s));
        // The supplier id "zz" is not in the page's list, so the card falls back to a generic
        // word. That differs from a null id, checked below, which reads "Sin proveedor".
        QCOMPARE(textosDe(parcial, u"proveedor"_s), QStringList{u"Proveedor"_s});

        QWidget *pendiente = tarjeta(tab, u"OC-1"_s);
        insignia = pendiente->findChild<EtiquetaInsignia *>();
        QCOMPARE(insignia->text(), u"PENDIENTE"_s);
        QCOMPARE(insignia->property("color").value<QColor>(), QColor(0xFFF59E0B));
        QVERIFY(botonConTexto(pendiente, u"Cancelar"_s));
        QVERIFY(botonConTexto(pendiente, u"Recibir"_s));
        QCOMPARE(textosDe(pendiente, u"proveedor"_s),
                 QStringList{u"Refaccionaria Mayorista del Centro"_s});
        // The total is for the whole quantity ordered, 10 x 120 = 1,200, and not for the 3 pieces
        // received or the 7 outstanding.
        QCOMPARE(textosDe(pendiente, u"avance"_s),
                 QStringList{u"3 de 10 piezas recibidas · Total: $1,200.00"_s});
        QCOMPARE(textosDe(tarjeta(tab, u"OC-3"_s), u"proveedor"_s),
                 QStringList{u"Sin proveedor"_s});
    }

    // An empty list and a failed load must look different: the first shows the empty text, the
    // second an error text that is visible and not blank.
    void sinOrdenesYFalla()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        QCOMPARE(tab->textoVacio()->text(), u"Sin órdenes pendientes de recibir"_s);
        // Set after the first load has succeeded, so that only the load made on returning to the
        // tab fails.
        e.servidor.responder("GET", "/compras/e1", Respuesta::error(500, u"Caído"_s));
        // Coming back into view loads again.
        pagina.pestanas()->mostrarPestana(ComprasPage::historial);
        tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        QVERIFY(!tab->textoError()->isHidden());
        QVERIFY(!tab->textoError()->text().isEmpty());
    }

    // Two rows dismiss the question and two confirm it; "falla" differs from "si" only in the
    // server's answer.
    void cancelar_data()
    {
        QTest::addColumn<QString>("respuesta"); // "cerrar", "esc", "si" or "falla"
        QTest::newRow("cerrar") << u"cerrar"_s;
        QTest::newRow("esc") << u"esc"_s;
        QTest::newRow("cancelar orden") << u"si"_s;
        QTest::newRow("falla") << u"falla"_s;
    }
    void cancelar()
    {
        QFETCH(QString, respuesta);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        responderOrdenes(e.servidor);
        e.servidor.responder("PUT", "/compras/1/cancelar",
                             respuesta == u"falla"_s ? Respuesta::error(422, u"No se pudo"_s)
                                                     : Respuesta::json(Json::object()));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        // Taken once the tab has loaded, so the later comparisons count just the requests that the
        // cancellation causes.
        const int cargasAntes = e.servidor.cuenta("/compras/e1", "GET");

        botonConTexto(tarjeta(tab, u"OC-1"_s), u"Cancelar"_s)->click();
        QDialog *dialogo = nullptr;
        // The click returns while the question is open, so the test can go on to look for it. The
        // assignment inside the macro repeats the lookup on each retry, and `dialogo` ends up
        // holding the visible one.
        QTRY_VERIFY((dialogo = dialogoVisible(tab)));
        QCOMPARE(dialogo->windowTitle(), u"Cancelar orden de compra"_s);
        QCOMPARE(dialogo->findChild<QLabel *>(u"mensaje"_s)->text(),
                 u"¿Seguro que deseas cancelar la orden OC-1? Esto no se puede deshacer."_s);
        // The two captions are easy to confuse: "Cerrar" dismisses the question and leaves the
        // order alone, while "Cancelar orden" confirms the cancellation.
        if (respuesta == u"cerrar"_s)
            botonConTexto(dialogo, u"Cerrar"_s)->click();
        else if (respuesta == u"esc"_s)
            QTest::keyClick(dialogo, Qt::Key_Escape);
        else
            botonConTexto(dialogo, u"Cancelar orden"_s)->click();

        if (respuesta == u"cerrar"_s || respuesta == u"esc"_s) {
            QTRY_VERIFY(!dialogoVisible(tab));
            QVERIFY(esperarCalma()); // a dismissed question sends nothing
            // Counted without naming a method, so a request of any kind to this path would fail
            // the check.
            QCOMPARE(e.servidor.cuenta("/compras/1/cancelar"), 0);
            return;
        }
        QTRY_COMPARE(e.servidor.cuenta("/compras/1/cancelar", "PUT"), 1);
        QCOMPARE(e.servidor.solicitudesA("/compras/1/cancelar").constFirst().cuerpo, "{}"_ba);
        if (respuesta == u"si"_s) {
            // One reload of the tab is two GETs, one per status, because both lists are far below
            // the limit of 50.
            QTRY_COMPARE(e.servidor.cuenta("/compras/e1", "GET"), cargasAntes + 2);
            QTRY_VERIFY(!tab->cargando());
            QVERIFY(!barraActual(tab));
        } else {
            BarraMensaje *barra = nullptr;
            QTRY_VERIFY((barra = barraActual(tab)));
            QCOMPARE(barra->fondo(), QColor(0xFFD32F2F));
            QVERIFY(barra->texto().contains(u"No se pudo"_s));
            // A refused cancellation changed nothing on the server, so the tab reports it in the
            // bar and does not load again.
            QCOMPARE(e.servidor.cuenta("/compras/e1", "GET"), cargasAntes);
        }
    }

    // `textos` is typed into the fields from the first on; an empty list leaves the quantities the
    // dialog proposes. A row has either an expected error or an expected request body, and the
    // error being empty is what selects the path in recibir().
    void recibir_data()
    {
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("cuerpo");
        // Untouched, the dialog receives all that is outstanding: 10 - 3 = 7 of d1 and 5 - 0 = 5
        // of d3.
        QTest::newRow("todo lo pendiente")
            << QStringList() << QString()
            << R"({"detalles":[{"id_detalle_compra":"d1","cantidad_recibida_ahora":7},)"
               R"({"id_detalle_compra":"d3","cantidad_recibida_ahora":5}]})"_ba;
        // A line set to 0 is left out of the body instead of being sent with a zero quantity.
        QTest::newRow("parcial")
            << QStringList({u"2"_s, u"0"_s}) << QString()
            << R"({"detalles":[{"id_detalle_compra":"d1","cantidad_recibida_ahora":2}]})"_ba;
        // Letters count as no quantity, so d1 is left out, and the spaces around the 1 do not
        // spoil it.
        QTest::newRow("letras fuera")
            << QStringList({u"abc"_s, u" 1 "_s}) << QString()
            << R"({"detalles":[{"id_detalle_compra":"d3","cantidad_recibida_ahora":1}]})"_ba;
        // 8 is one more than the 7 outstanding. The whole form is refused, although the second
        // quantity is valid, and the message names the product and its limit.
        QTest::newRow("de más") << QStringList({u"8"_s, u"1"_s})
                                << u"No puedes recibir más de 7 de \"Balata\""_s << QByteArray();
        // A zero and a blank both mean nothing for that line, and with no line left there is
        // nothing to send.
        QTest::newRow("nada") << QStringList({u"0"_s, u""_s})
                              << u"Indica al menos una cantidad a recibir"_s << QByteArray();
    }
    void recibir()
    {
        QFETCH(QStringList, textos);
        QFETCH(QString, error);
        QFETCH(QByteArray, cuerpo);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        // d2 has its 2 of 2 units received, so the dialog must skip it and show two fields for
        // three lines. d3 gives no received quantity, which reads as 0.
        const Json detalles =
            Json::array({detalleCompraJson(u"d1"_s, u"p1"_s, u"Balata"_s, 10, 120, 3),
                         detalleCompraJson(u"d2"_s, u"p2"_s, u"Filtro"_s, 2, 50, 2),
                         detalleCompraJson(u"d3"_s, u"p3"_s, u"Bujía"_s, 5, 20)});
        const Json lista =
            Json::array({orden(u"1"_s, u"parcial"_s, "2024-05-01T10:00:00Z", "pr1", detalles)});
        // The order is partial, so it is returned for that status alone; returning it for both
        // would list it twice.
        e.servidor.responderCon("GET", "/compras/e1", [=](const Solicitud &s) {
            return Respuesta::json(s.consultaCruda.contains("parcial") ? lista : Json::array());
        });
        e.servidor.responder("PUT", "/compras/1/recibir", Respuesta::json(Json::object()));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        const int cargasAntes = e.servidor.cuenta("/compras/e1", "GET");
        botonConTexto(tarjeta(tab, u"OC-1"_s), u"Recibir"_s)->click();
        auto *dialogo = esperarDialogo<DialogoRecibirOrden>(tab);
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), u"Recibir orden OC-1"_s);
        // Field 0 belongs to d1 and field 1 to d3, since d2 has no field. The texts of each row
        // follow this numbering.
        QCOMPARE(dialogo->campos().size(), 2);
        QCOMPARE(dialogo->campos().at(0)->text(), u"7"_s);
        QCOMPARE(dialogo->campos().at(1)->text(), u"5"_s);
        QCOMPARE(textosDe(dialogo, u"pendiente"_s),
                 QStringList({u"Pendiente: 7 de 10"_s, u"Pendiente: 5 de 5"_s}));
        // Typing replaces the proposed quantity: "2" over the prefilled 7 sends 2.
        for (qsizetype i = 0; i < textos.size(); ++i)
            teclear(dialogo->campos().at(i), textos.at(i));
        dialogo->botonAceptar()->click();
        if (!error.isEmpty()) {
            // Read with no wait, because the dialog checks the quantities itself, within the
            // click.
            QCOMPARE(dialogo->avisoError()->texto(), error);
            QVERIFY(esperarCalma()); // a refused form sends nothing
            QCOMPARE(e.servidor.cuenta("/compras/1/recibir"), 0);
            QVERIFY(dialogo->isVisible());
            return;
        }
        QTRY_COMPARE(e.servidor.cuenta("/compras/1/recibir", "PUT"), 1);
        // Compared byte for byte, so the order of the keys and the omission of lines with no
        // quantity are both pinned.
        QCOMPARE(e.servidor.solicitudesA("/compras/1/recibir").constFirst().cuerpo, cuerpo);
        QTRY_COMPARE(e.servidor.cuenta("/compras/e1", "GET"), cargasAntes + 2);
    }

    void nuevaOrden()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        // The delay leaves time to observe the dialog while it saves, and the body lacks the
        // fields of an order on purpose.
        e.servidor.responder("POST", "/compras/orden",
                             Respuesta::json(Json{{"sin", "forma"}}).conDemora(300ms));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        const int cargasAntes = e.servidor.cuenta("/compras/e1", "GET");
        tab->botonNueva()->click();
        auto *dialogo = esperarDialogo<DialogoNuevaOrden>(tab);
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), u"Nueva orden de compra"_s);
        QCOMPARE(dialogo->proveedor()->combo()->count(), 3);

        // The checks go one at a time here: with neither supplier nor products the supplier is
        // reported first, and the lack of products only once a supplier is chosen.
        dialogo->botonAceptar()->click();
        QCOMPARE(dialogo->proveedor()->error(), u"Este campo es obligatorio."_s);
        elegir(dialogo->proveedor(), 0);
        dialogo->botonAceptar()->click();
        QCOMPARE(dialogo->avisoError()->texto(), u"Agrega al menos un producto"_s);

        teclear(dialogo->busqueda(), u"   "_s);
        // A search of nothing but spaces is treated as no search, rather than matching every
        // product.
        QVERIFY(dialogo->resultados().isEmpty());
        teclear(dialogo->busqueda(), u"pieza"_s);
        QStringList ids;
        for (TarjetaProductoCompra *r : dialogo->resultados())
            ids << r->idProducto();
        // Twelve products match but eight are offered, from p11 down to p4. The exact list pins
        // both the cap and the order.
        QCOMPARE(ids, QStringList({u"p11"_s, u"p10"_s, u"p9"_s, u"p8"_s, u"p7"_s, u"p6"_s, u"p5"_s,
                                   u"p4"_s}));
        // Clicking a result adds it as a line of one unit and clears the search, ready for the
        // next product.
        QTest::mouseClick(dialogo->resultados().at(0), Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(dialogo->busqueda()->text(), QString());
        QTRY_VERIFY(dialogo->resultados().isEmpty());
        teclear(dialogo->busqueda(), u"p11"_s); // not a searched field: nothing
        QVERIFY(dialogo->resultados().isEmpty());
        teclear(dialogo->busqueda(), u"pieza 11"_s);
        QTest::mouseClick(dialogo->resultados().at(0), Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(dialogo->lineas().size(), 1);
        // Picking the same product again does not open a second line; it raises the existing one
        // from 1 to 2.
        QCOMPARE(dialogo->lineas().at(0).cantidad(), 2);

        QWidget *linea = dialogo->tarjetasLinea().at(0);
        auto *cantidad = linea->findChild<CampoTexto *>(u"cantidad"_s);
        auto *costo = linea->findChild<CampoTexto *>(u"costo"_s);
        teclear(costo, u"0"_s);
        // The second character is a capital letter O, not a zero. The text must be refused as a
        // whole and not read as 1.
        teclear(cantidad, u"1O"_s);
        dialogo->botonAceptar()->click();
        // Both errors show after a single click, so the checks of a line do not stop at its first
        // bad field.
        QCOMPARE(costo->error(), u"Costo inválido."_s);
        QCOMPARE(cantidad->error(), u"Escribe una cantidad válida."_s);
        QCOMPARE(e.servidor.cuenta("/compras/orden"), 0);

        // A decimal comma is accepted: 21,5 is read as 21.5, and 4 x 21.5 = 86.00. The body
        // further down carries it with a point, as JSON requires.
        teclear(costo, u"21,5"_s);
        teclear(cantidad, u"4"_s);
        QCOMPARE(dialogo->total()->text(), u"Total: $86.00"_s);
        // Closing may delete the dialog, and the raw pointer would then dangle. The wait at the
        // end goes through this one, which turns null.
        QPointer<DialogoNuevaOrden> vigilado(dialogo);
        dialogo->botonAceptar()->click();
        QTRY_COMPARE(e.servidor.cuenta("/compras/orden", "POST"), 1);
        // The request has reached the server and its answer is still delayed, so the dialog is in
        // its saving state at this point.
        QVERIFY(!dialogo->botonAceptar()->isEnabled());
        QVERIFY(botonMuestraGiro(dialogo->botonAceptar()));
        QTest::keyClick(dialogo, Qt::Key_Escape); // no closing while it saves
        QVERIFY(dialogo->isVisible());
        // With no reference entered the key is left out of the body altogether, rather than sent
        // as null.
        QCOMPARE(e.servidor.solicitudesA("/compras/orden").constFirst().cuerpo,
                 R"({"id_empresa":"e1","id_proveedor":"pr1","detalles":[{"id_producto":"p11",)"
                 R"("cantidad":4,"costo_unitario":21.5}]})"_ba);
        // An answer that does not decode still created the order: the dialog closes.
        QTRY_VERIFY(!vigilado || !vigilado->isVisible());
        QTRY_COMPARE(e.servidor.cuenta("/compras/e1", "GET"), cargasAntes + 2);
    }

    // An order in doubt stays so when its dialog is cancelled and the tab is built again, before
    // or after it lands: the same order typed again asks first, and "no" sends nothing.
    void ordenEnDudaTrasCambiarDePestana_data()
    {
        // `llega` tells whether the put-off write is applied before the tab is built again, that
        // is, whether the new tab already lists the order.
        QTest::addColumn<bool>("llega");
        QTest::newRow("sin llegar") << false;
        QTest::newRow("ya llegó") << true;
    }
    void ordenEnDudaTrasCambiarDePestana()
    {
        QFETCH(bool, llega);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        ordenesVivas(e.servidor);
        ComprasPage pagina(u"e1"_s);
        sesionDeDudas(&pagina);
        QVERIFY(abrirPagina(pagina));
        // A QPointer, so that the test can see the tab being destroyed when it switches away.
        QPointer<OrdenesTab> tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        QPointer<DialogoNuevaOrden> dialogo = llenarOrden(tab);
        QVERIFY(dialogo);
        // Connected before the click, so the signal cannot be emitted before anyone is counting.
        QSignalSpy revisada(dialogo->guardia(), &GuardiaReenvio::revisada);
        // From here the server receives the POST but puts its effect off until aplicarAplazadas(),
        // which leaves the dialog unable to tell whether the order was saved.
        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        dialogo->botonAceptar()->click();
        // The guard looks for the order in a fresh list before it gives its verdict, hence the
        // long timeout. The mode goes back to normal right afterwards, so later requests are
        // served as usual.
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY(dialogo->avisoError()->texto().startsWith(u"No sabemos si se guardó"_s));
        QTRY_VERIFY(dialogo->botonCancelar()->isEnabled());
        dialogo->botonCancelar()->click();
        QTRY_VERIFY(!dialogo || !dialogo->isVisible());
        if (llega)
            QCOMPARE(e.servidor.aplicarAplazadas(), 1);

        pagina.pestanas()->mostrarPestana(ComprasPage::nuevaCompra);
        // Changing tabs destroys this one, so what is remembered about the doubtful order cannot
        // live in the tab or in its dialog.
        QTRY_VERIFY(!tab);
        tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        // The order is in the list only if the put-off write was applied. The question has to come
        // in both cases.
        QCOMPARE(tab->ordenes().size(), llega ? 1 : 0);
        dialogo = llenarOrden(tab);
        QVERIFY(dialogo);
        // The guard drops clicks for a short time; one made too early would be ignored and look
        // like a send without the question.
        QTRY_VERIFY(dialogo->guardia()->admiteClic());
        dialogo->botonAceptar()->click();
        QDialog *duda = preguntaSobre(dialogo, e.servidor, 1);
        QVERIFY2(duda, "enviada de nuevo sin preguntar");
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        // This is the button of the question, the "no" answer, and not the one with the same role
        // in the order dialog, which must stay open.
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // Still the first POST alone: declining sent nothing.
        QCOMPARE(e.servidor.cuenta("/compras/orden", "POST"), 1);
        QVERIFY(dialogo && dialogo->isVisible());
        dialogo->reject();
    }

    // The reload proves the order only with an order like it that the server made after the send
    // left: one listed since the tab loaded but older (another PC's) or of unknown age is not
    // taken for it; the dialog stays open with the doubt, and the next send asks.
    void ordenParecidaNoPrueba_data()
    {
        // Holds an offset in seconds from now as text, so "-60" is a minute ago; "null" stands for
        // an order without a date.
        QTest::addColumn<QString>("fechaOtra"); // another PC's identical order; empty for none
        QTest::addColumn<bool>("guardada");
        QTest::newRow("otra PC, hace un minuto") << u"-60"_s << false;
        QTest::newRow("otra PC, sin fecha") << u"null"_s << false;
        QTest::newRow("solo la propia, al llegar") << QString() << true;
    }
    // The supplier, product, quantity and cost of the other order are copied from the form, so its
    // date is all that can tell the two apart.
    void ordenParecidaNoPrueba()
    {
        QFETCH(QString, fechaOtra);
        QFETCH(bool, guardada);
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        std::shared_ptr<Json> ordenes = ordenesVivas(e.servidor);
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        QPointer<DialogoNuevaOrden> dialogo = llenarOrden(tab);
        QVERIFY(dialogo);
        if (!fechaOtra.isEmpty()) {
            // Made from another PC after the tab loaded, before this send.
            const CompraLine &l = dialogo->lineas().at(0);
            // The date is worked out when the row runs, so the order is a minute old relative to
            // this send, however long the tests before it took.
            const Json fecha = fechaOtra == u"null" ? Json()
                                                    : Json(aStd(QDateTime::currentDateTimeUtc()
                                                                    .addSecs(fechaOtra.toInt())
                                                                    .toString(Qt::ISODate)));
            Json otra =
                orden(u"x1"_s, u"pendiente"_s, fecha, aStd(*dialogo->proveedor()->valor()),
                      Json::array({detalleCompraJson(u"xd"_s, l.producto().idProducto, u"Pieza 3"_s,
                                                     l.cantidad(), l.costoUnitario(), 0)}));
            otra["referencia"] = nullptr;
            // Goes into the list shared with the server: the next GET returns it, but the tab,
            // which loaded earlier, has not seen it yet.
            ordenes->push_back(otra);
        }
        GuardiaReenvio *guardia = dialogo->guardia();
        QSignalSpy revisada(guardia, &GuardiaReenvio::revisada);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        dialogo->botonAceptar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        // Shows that the check did reload the list. In the first two rows the other order is there
        // and is still not taken as proof; in the third there is none, as the own write is put
        // off.
        QCOMPARE(tab->ordenes().size(), fechaOtra.isEmpty() ? 0 : 1);
        // The signal's first argument is the verdict of that check; any value except `guardada`
        // leaves the order in doubt.
        QVERIFY(revisada.at(0).at(0).value<Reconocimiento>() != Reconocimiento::guardada);
        QVERIFY(dialogo && dialogo->isVisible());
        QVERIFY(guardia->dudosa());
        QVERIFY2(!dialogo->avisoError()->texto().contains(u"Sí se guardó"_s),
                 qPrintable(dialogo->avisoError()->texto()));
        // The two rows with another PC's order end here: a new send has to ask first, and
        // declining leaves the count at one POST.
        if (!guardada) {
            QTRY_VERIFY(guardia->admiteClic());
            dialogo->botonAceptar()->click();
            QDialog *duda = preguntaSobre(dialogo, e.servidor, 1);
            QVERIFY2(duda, "enviada de nuevo sin preguntar");
            duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
            QVERIFY(esperarCalma());
            QCOMPARE(e.servidor.cuenta("/compras/orden", "POST"), 1);
            dialogo->reject();
            return;
        }
        // This send's own order, stamped as the server makes it, proves it.
        QCOMPARE(e.servidor.aplicarAplazadas(), 1);
        // A second look, now with the order in the list and stamped 30 seconds after the server
        // applied it, so later than the send. The verdict turns to `guardada` and the dialog
        // closes without a second POST.
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 2, 20000);
        QCOMPARE(revisada.at(1).at(0).value<Reconocimiento>(), Reconocimiento::guardada);
        QTRY_VERIFY(!dialogo || !dialogo->isVisible());
        QCOMPARE(e.servidor.cuenta("/compras/orden", "POST"), 1);
    }

    // The checks bring the first failing field into view; a refusal stays on screen through a
    // second Enter (dropped right after a failure) and goes when a later field error shows.
    void nuevaOrdenRechazada()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        e.servidor.responder("POST", "/compras/orden",
                             Respuesta::error(400, u"El proveedor está inactivo"_s));
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        tab->botonNueva()->click();
        auto *dialogo = esperarDialogo<DialogoNuevaOrden>(tab);
        QVERIFY(dialogo);

        // Enough lines for the body to scroll; down at the last one, the supplier is missing.
        for (int i = 0; i < 12; ++i) {
            // Every round selects a product through the search, as a user would, because a click
            // clears the search text.
            teclear(dialogo->busqueda(), u"pieza %1"_s.arg(i));
            QTest::mouseClick(dialogo->resultados().at(0), Qt::LeftButton, {}, QPoint(8, 8));
        }
        auto *cuerpo = dialogo->findChild<QScrollArea *>(u"cuerpoDialogo"_s);
        // The scroll range is updated when the layout runs, which needs the event loop, hence the
        // retry.
        QTRY_VERIFY(cuerpo->verticalScrollBar()->maximum() > 0);
        cuerpo->verticalScrollBar()->setValue(cuerpo->verticalScrollBar()->maximum());
        const auto enVista = [cuerpo](QWidget *w) { return enVistaEn(cuerpo, w); };
        // A precondition: if the supplier were already in view, seeing it after the failed check
        // would prove nothing.
        QVERIFY(!enVista(dialogo->proveedor()));
        QWidget *costo = dialogo->tarjetasLinea().constLast()->findChild<CampoTexto *>(u"costo"_s);
        costo->setFocus();
        // Key events sent by QTest go straight to the given widget and do not follow focus
        // proxies, so Enter is sent to the inner widget that really takes the input. Enter in a
        // field submits the form.
        QTest::keyClick(costo->focusProxy(), Qt::Key_Return);
        QCOMPARE(dialogo->proveedor()->error(), u"Este campo es obligatorio."_s);
        QTRY_VERIFY(enVista(dialogo->proveedor()));

        // Refused: a cost the checks refuse afterwards shows its error without the old refusal
        // beside it.
        elegir(dialogo->proveedor(), 0);
        // The cast is sound because the widget was found as a CampoTexto above.
        auto *campoCosto = static_cast<CampoTexto *>(costo);
        costo->setFocus();
        QTest::keyClick(costo->focusProxy(), Qt::Key_Return);
        QTRY_VERIFY(dialogo->avisoError()->isVisibleTo(dialogo));
        QCOMPARE(dialogo->avisoError()->texto(), u"El proveedor está inactivo"_s);
        QTRY_VERIFY(dialogo->guardia()->admiteClic()); // past the double-click pause
        teclear(campoCosto, u"0"_s);
        // The guard must be accepting again by now, or the click would be dropped before the
        // checks run and no cost error would appear.
        dialogo->botonAceptar()->click();
        QCOMPARE(campoCosto->error(), u"Costo inválido."_s);
        QVERIFY(!dialogo->avisoError()->isVisibleTo(dialogo));
        // The click with cost 0 was stopped by the checks, so the server has still seen just the
        // first send.
        QCOMPARE(e.servidor.cuenta("/compras/orden", "POST"), 1);

        // Refused again, and a second Enter while the guard still drops it (a long double-click
        // interval stands in for a quick hand): the refusal stays on screen.
        teclear(campoCosto, u"21"_s);
        QStyleHints *sugerencias = QGuiApplication::styleHints();
        // The setting belongs to the whole application, so the old value is kept and put back for
        // the tests that follow.
        const int intervalo = sugerencias->mouseDoubleClickInterval();
        sugerencias->setMouseDoubleClickInterval(60000);
        costo->setFocus();
        QTest::keyClick(costo->focusProxy(), Qt::Key_Return);
        QTRY_COMPARE(e.servidor.cuenta("/compras/orden", "POST"), 2);
        QTRY_VERIFY(dialogo->avisoError()->isVisibleTo(dialogo));
        // Put back before the second Enter. The guard must still drop that key, so its pause is
        // the one it began while the interval was long.
        sugerencias->setMouseDoubleClickInterval(intervalo);
        QTest::keyClick(costo->focusProxy(), Qt::Key_Return);
        QVERIFY(dialogo->avisoError()->isVisibleTo(dialogo));
        QCOMPARE(dialogo->avisoError()->texto(), u"El proveedor está inactivo"_s);
        QVERIFY(esperarCalma());
        // Checked after a calm period, so a send that was merely late would be counted too.
        QCOMPARE(e.servidor.cuenta("/compras/orden", "POST"), 2);
        dialogo->reject();
    }

    // The tab takes the page's lists whenever they load: opened before the first load ends, or
    // kept open across F5, it names the suppliers and offers the products the page holds now.
    void listasDeLaPaginaAlCargar()
    {
        // The products take 1.5 seconds, which keeps the page's first load open while the tab is
        // already in use. The later answer for the same path replaces the one set by
        // responderCargas().
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        e.servidor.responder("GET", "/productos/e1",
                             Respuesta::json(catalogoOrdenes()).conDemora(1500ms));
        ComprasPage pagina(u"e1"_s);
        pagina.resize(1280, 900);
        pagina.show();
        pagina.pestanas()->mostrarPestana(ComprasPage::ordenes);
        OrdenesTab *tab = pagina.ordenesTab();
        QVERIFY(tab);
        responderOrdenes(e.servidor);
        tab->botonNueva()->click();
        auto *dialogo = esperarDialogo<DialogoNuevaOrden>(tab);
        QVERIFY(dialogo);
        // The page has no lists yet, so the dialog opens with no suppliers and no products instead
        // of waiting for them.
        QCOMPARE(dialogo->proveedor()->combo()->count(), 0);
        teclear(dialogo->busqueda(), u"Balata"_s);
        QVERIFY(dialogo->resultados().isEmpty());
        dialogo->reject();
        // esperarDialogo() takes the first dialog of its type, so the closed one has to be gone
        // before another is opened.
        QTRY_VERIFY(!tab->findChild<DialogoNuevaOrden *>());
        esperar(tab->cargar());
        // The orders are loaded but the suppliers are not, so "pr1" reads like an unknown supplier
        // for now.
        QCOMPARE(textosDe(tarjeta(tab, u"OC-1"_s), u"proveedor"_s), QStringList{u"Proveedor"_s});

        QTRY_VERIFY(!pagina.cargando());
        // The same tab object is still there: its cards were given the real name in place, not by
        // building the tab again.
        QCOMPARE(pagina.ordenesTab(), tab);
        QCOMPARE(textosDe(tarjeta(tab, u"OC-1"_s), u"proveedor"_s),
                 QStringList{u"Refaccionaria Mayorista del Centro"_s});
        tab->botonNueva()->click();
        QVERIFY((dialogo = esperarDialogo<DialogoNuevaOrden>(tab)));
        QCOMPARE(dialogo->proveedor()->combo()->count(), 3);
        teclear(dialogo->busqueda(), u"Balata"_s);
        QCOMPARE(dialogo->resultados().size(), 1);
        dialogo->reject();
        QTRY_VERIFY(!tab->findChild<DialogoNuevaOrden *>());

        Json proveedores = proveedoresTienda();
        // Changes the name under the same id, so the card can only show it by looking the supplier
        // up in the new list.
        proveedores[0]["nombre"] = "Mayorista Renombrado";
        e.servidor.responder("GET", "/proveedores/e1", Respuesta::json(proveedores));
        e.servidor.responder("GET", "/productos/e1", Respuesta::json(Json::array()));
        // Reloads the page with the tab open. The products are now an empty list, which must
        // replace the old one, so "Balata" is no longer found.
        esperar(pagina.cargar());
        QCOMPARE(textosDe(tarjeta(tab, u"OC-1"_s), u"proveedor"_s),
                 QStringList{u"Mayorista Renombrado"_s});
        tab->botonNueva()->click();
        QVERIFY((dialogo = esperarDialogo<DialogoNuevaOrden>(tab)));
        teclear(dialogo->busqueda(), u"Balata"_s);
        QVERIFY(dialogo->resultados().isEmpty());
        dialogo->reject();
    }

    // An answer as long as asked is asked again for more, until it comes back shorter.
    void masOrdenesQueElLimite()
    {
        EntornoPagina e;
        responderCargas(e.servidor, catalogoOrdenes(), proveedoresTienda());
        e.servidor.responderCon("GET", "/compras/e1", [](const Solicitud &s) {
            Json lista = Json::array();
            const bool pendientes = s.consultaCruda.contains("estado=pendiente");
            // 120 pending orders and 50 partial ones. Any other query, the page's own among them,
            // has none.
            const int hay = pendientes ? 120 : s.consultaCruda.contains("estado=parcial") ? 50 : 0;
            // The limit is read from the request, so the answer is cut exactly where the tab
            // asked: min(120, 50) gives 50 and min(120, 200) gives 120.
            const int limite =
                QUrlQuery(QString::fromUtf8(s.consultaCruda)).queryItemValue(u"limit"_s).toInt();
            for (int i = 0; i < std::min(hay, limite); ++i)
                lista.push_back(orden(u"%1%2"_s.arg(pendientes ? u"p"_s : u"r"_s).arg(i),
                                      pendientes ? u"pendiente"_s : u"parcial"_s,
                                      "2024-05-01T10:00:00Z", "pr1", lineasTipicas()));
            return Respuesta::json(lista);
        });
        ComprasPage pagina(u"e1"_s);
        QVERIFY(abrirPagina(pagina));
        OrdenesTab *tab = abrirOrdenes(pagina);
        QVERIFY(tab);
        const QStringList consultas = consultasDeCompras(e.servidor);
        // The limit doubles while the answer is full. Pending: 50 of 50, 100 of 100, then 120 of
        // 200, which is short and ends it. Partial: 50 of 50 could have been cut, so it is asked
        // once more, and 50 of 100 ends it.
        QCOMPARE(consultas,
                 QStringList({u"limit=30"_s, u"limit=50&estado=pendiente"_s,
                              u"limit=100&estado=pendiente"_s, u"limit=200&estado=pendiente"_s,
                              u"limit=50&estado=parcial"_s, u"limit=100&estado=parcial"_s}));
        // 120 + 50. Each longer answer replaces the shorter one before it; adding them up would
        // count the first orders several times.
        QCOMPARE(tab->ordenes().size(), 170);
        QCOMPARE(tab->encabezado()->text(), u"170 orden(es) pendiente(s)"_s);
    }
};

// The .moc include after this is needed because a Q_OBJECT class is declared in a .cpp file;
// without it the class would have no meta-object code to link against.
TOVARAL_PRUEBA(TstOrdenesCompra)
#include "tst_ordenes_compra.moc"
