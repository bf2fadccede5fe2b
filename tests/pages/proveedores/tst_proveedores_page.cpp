// The suppliers page against the fake server: the exact create and update bodies, the outcome
// messages, a refused create, no double submission, search and paging, the card's tags and
// detail, a delete that empties the last page, and overlapping loads.
#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/mini_tag.h"
#include "core/widgets/tema.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "pages/proveedores/proveedores_page.h"
#include "registro_pruebas.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Used for loading the list of company e1. Writes go elsewhere: a create is sent to /proveedores
// with the company in its body, and an edit or a delete to /proveedores/ followed by the
// supplier's id.
const char *const kRutaProveedores = "/proveedores/e1";

// The address is the same for every supplier, and city, state and postal code are null. guardar()
// and tarjetaYDetalle() rely on this: the address must appear, and the null fields must come out
// empty or be left out.
Json proveedor(const QString &id, const QString &nombre, std::optional<QString> telefono = {},
               std::optional<QString> email = {})
{
    return Json{{"id_proveedor", jsonDe(id)},
                {"nombre", jsonDe(nombre)},
                {"telefono", jsonDe(telefono)},
                {"email", jsonDe(email)},
                {"direccion", "Av. Vallarta 100"},
                {"ciudad", nullptr},
                {"estado", nullptr},
                {"codigo_postal", nullptr}};
}

// Numbers from 1, so muchos(21) ends with id p21 and "Proveedor 21", which is the supplier deleted
// from the last page. Zero gives an empty array.
Json muchos(int cuantos)
{
    Json lista = Json::array();
    for (int i = 1; i <= cuantos; ++i)
        lista.push_back(proveedor(u"p%1"_s.arg(i), u"Proveedor %1"_s.arg(i)));
    return lista;
}

// The first chip is the total and the second the number visible under the current search. Both
// must exist, since at() requires a valid index.
QStringList textosChips(const ProveedoresPage &pagina)
{
    return {pagina.chips().at(0)->texto(), pagina.chips().at(1)->texto()};
}

// The width of 1280 matters to anchoDeTarjeta(), which takes it as the wide case.
void abrir(ProveedoresPage &pagina)
{
    pagina.resize(1280, 900);
    pagina.show();
}

// Hidden tags are collected too, so a comparison fails on a leftover tag even when it is out of
// sight.
QStringList textosTags(QWidget *tarjeta)
{
    QStringList textos;
    for (const MiniTag *tag : tarjeta->findChildren<MiniTag *>())
        textos << tag->texto();
    return textos;
}

} // namespace

// The tests work through the page's own buttons, dialogs and search field, then compare the
// widgets with the requests that the fake server recorded. Where loads must differ, answers are
// queued in request order; elsewhere one answer serves each request to a route. As the environment
// is declared before the page, it outlives it.
class TstProveedoresPage : public QObject
{
    Q_OBJECT
private slots:
    // The expected bodies are raw bytes, so key order and explicit nulls are part of the contract.
    // Creating sends id_empresa, while editing leaves it out and names the supplier in the path.
    void guardar_data()
    {
        QTest::addColumn<bool>("crear");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("crear")
            << true << "POST"_ba << u"/proveedores"_s
            << R"({"id_empresa":"e1","nombre":"Frenos Ruiz","telefono":null,"email":null,)"
               R"("direccion":null,"ciudad":"Zapopan","estado":null,"codigo_postal":null})"_ba
            << u"Proveedor creado"_s;
        QTest::newRow("editar")
            << false << "PUT"_ba << u"/proveedores/p1"_s
            << R"({"nombre":"Frenos Ruiz","telefono":null,"email":null,)"
               R"("direccion":null,"ciudad":"Zapopan","estado":null,"codigo_postal":null})"_ba
            << u"Proveedor actualizado"_s;
    }
    // Runs creating and editing through the same steps, from opening the dialog to the reload. The
    // two differ in the button that opens it, the prefilled fields, the accept label and the
    // expected request.
    void guardar()
    {
        QFETCH(bool, crear);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, ruta);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, mensaje);
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProveedores,
                             Respuesta::json(Json::array({proveedor(
                                 u"p1"_s, u"Refaccionaria Ruiz"_s, u"33 1234 5678"_s)})));
        e.servidor.responder(metodo, Ruta(ruta), Respuesta::vacia());
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));

        if (crear)
            pagina.botonNuevo()->click();
        else
            pagina.tarjetasVisibles().first()->findChild<QToolButton *>(u"editar"_s)->click();
        QDialog *dialogo = nullptr;
        QTRY_VERIFY((dialogo = dialogoVisible(&pagina)));
        QCOMPARE(dialogo->windowTitle(), crear ? u"Nuevo proveedor"_s : u"Editar proveedor"_s);
        // An edit starts from the loaded supplier, in the order name, phone, email, address, city,
        // state and postal code. Null values have to appear as empty fields.
        if (!crear)
            QCOMPARE(textosContacto(dialogo),
                     (QStringList{u"Refaccionaria Ruiz"_s, u"33 1234 5678"_s, QString(),
                                  u"Av. Vallarta 100"_s, QString(), QString(), QString()}));
        // Fields of spaces go as null and the name trimmed.
        escribirContacto(dialogo, {u"  Frenos Ruiz "_s, u"   "_s, u" "_s, u"  "_s, u"Zapopan"_s,
                                   u" "_s, u"   "_s});
        QTest::mouseClick(botonConTexto(dialogo, crear ? u"Crear"_s : u"Guardar cambios"_s),
                          Qt::LeftButton);
        // The bar appears once the save has finished, so the request, the reload and the closed
        // dialog can be checked directly after it.
        QTRY_VERIFY(barraActual(&pagina));
        QCOMPARE(barraActual(&pagina)->texto(), mensaje);
        QCOMPARE(barraActual(&pagina)->fondo(), QColor(colores::acentoVerde));
        const QList<Solicitud> enviadas = e.servidor.solicitudesA(Ruta(ruta), metodo);
        QCOMPARE(enviadas.size(), 1);
        // Compares the whole body, so "  Frenos Ruiz " must arrive trimmed and an address of
        // spaces must replace the old one with null.
        QCOMPARE(enviadas.first().cuerpo, cuerpo);
        // The first GET is the initial load and the second the reload after saving.
        QCOMPARE(e.servidor.cuenta(kRutaProveedores, "GET"), 2);
        QVERIFY(!dialogoVisible(&pagina));
    }

    // A refused create keeps the dialog and what was typed; while the request runs nothing can
    // send it again or close the dialog.
    void creacionRechazadaYSinDobleEnvio()
    {
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProveedores, Respuesta::json(Json::array()));
        // The two answers are used in order: first a refusal, then a success. The 400 ms delay
        // keeps the first request running long enough to try the buttons and Escape meanwhile.
        e.servidor.encolar(
            "POST", "/proveedores",
            Respuesta::json(Json{{"detail", "Ya existe un proveedor con ese nombre"}}, 422)
                .conDemora(400ms));
        e.servidor.encolar("POST", "/proveedores", Respuesta::vacia());
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        pagina.botonNuevo()->click();
        QDialog *dialogo = nullptr;
        QTRY_VERIFY((dialogo = dialogoVisible(&pagina)));
        // The cast gives null for another kind of dialog, so the check after it must come before
        // the busy state and buttons are used.
        auto *guardado = qobject_cast<DialogoGuardado *>(dialogo);
        QVERIFY(guardado);

        // A blank name is refused before any request.
        guardado->botonAceptar()->click();
        QVERIFY(esperarCalma()); // in which nothing may be sent
        QCOMPARE(e.servidor.cuenta("/proveedores", "POST"), 0);

        escribirContacto(dialogo, {u"Frenos Ruiz"_s, u"3312345678"_s});
        guardado->botonAceptar()->click();
        // From here until the answer arrives the dialog is busy, and both of its buttons have to
        // be disabled.
        QTRY_VERIFY(guardado->ocupado());
        QVERIFY(!guardado->botonAceptar()->isEnabled());
        QVERIFY(!guardado->botonCancelar()->isEnabled());
        // click() does nothing on a disabled button, and Escape would normally close a QDialog.
        // Neither may have an effect now: the dialog stays visible and the server has seen one
        // POST.
        guardado->botonAceptar()->click();
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QTRY_VERIFY(!guardado->ocupado());
        QVERIFY(dialogo->isVisible());
        QCOMPARE(e.servidor.cuenta("/proveedores", "POST"), 1);
        QVERIFY(guardado->avisoError()->isVisibleTo(dialogo));
        // The server's "detail" text is shown inside the dialog, next to the data it refers to.
        QCOMPARE(guardado->avisoError()->texto(), u"Ya existe un proveedor con ese nombre"_s);
        QCOMPARE(guardado->botonAceptar()->text(), u"Crear"_s);
        QVERIFY(guardado->botonAceptar()->isEnabled());
        QCOMPARE(textosContacto(dialogo).mid(0, 2),
                 (QStringList{u"Frenos Ruiz"_s, u"3312345678"_s}));
        // Nothing was created, so the list is not loaded again.
        QCOMPARE(e.servidor.cuenta(kRutaProveedores, "GET"), 1);

        // Fixed, sent again (past the double-click pause): it goes through once.
        QTRY_VERIFY(guardado->guardia()->admiteClic());
        guardado->botonAceptar()->click();
        QTRY_VERIFY(barraActual(&pagina));
        QCOMPARE(barraActual(&pagina)->texto(), u"Proveedor creado"_s);
        // The refused POST and the accepted one make two in total.
        QCOMPARE(e.servidor.cuenta("/proveedores", "POST"), 2);
    }

    // Accents, case and repeated spaces are ignored. Words may match in different fields: "ana
    // 555" needs the name and the phone 33 5551 2222, which leaves Ana Luisa out. "4444" finds two
    // phones, and a query of just spaces filters nothing.
    void busqueda_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QStringList>("nombres");
        QTest::newRow("acentos y espacios") << u"jose  perez"_s << QStringList{u"José Pérez"_s};
        QTest::newRow("palabras en campos distintos")
            << u"ana 555"_s << QStringList{u"Ana Torres"_s};
        QTest::newRow("parte del teléfono")
            << u"4444"_s << QStringList{u"José Pérez"_s, u"Ana Luisa"_s};
        QTest::newRow("solo espacios")
            << u"   "_s
            << QStringList{u"José Pérez"_s, u"Ana Torres"_s, u"Ana Luisa"_s, u"Frenos del Bajío"_s};
    }
    // buscarAhora() applies the query at once, so the results are compared without polling.
    void busqueda()
    {
        QFETCH(QString, consulta);
        QFETCH(QStringList, nombres);
        EntornoPagina e;
        e.servidor.responder(
            "GET", kRutaProveedores,
            Respuesta::json(Json::array(
                {proveedor(u"a"_s, u"José Pérez"_s, u"33 4444 1111"_s),
                 proveedor(u"b"_s, u"Ana Torres"_s, u"33 5551 2222"_s),
                 proveedor(u"c"_s, u"Ana Luisa"_s, u"33 4444 3333"_s),
                 proveedor(u"d"_s, u"Frenos del Bajío"_s, {}, u"ventas@frenos.mx"_s)})));
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        pagina.campoBusqueda()->setText(consulta);
        pagina.buscarAhora();
        QCOMPARE(nombresTarjetas(pagina), nombres);
        // The total stays at 4 while the second chip follows the number of matches.
        QCOMPARE(textosChips(pagina),
                 (QStringList{u"4 proveedores"_s, u"%1 visibles"_s.arg(nombres.size())}));
    }

    // An empty list and a search without hits use the same card with different messages. The chips
    // tell them apart too: 0 suppliers in the first case, 2 suppliers with 0 visible in the
    // second.
    void vacioYSinCoincidencias()
    {
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProveedores, Respuesta::json(Json::array()));
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        QCOMPARE(textosChips(pagina), (QStringList{u"0 proveedores"_s, u"0 visibles"_s}));
        QCOMPARE(pagina.tarjetaVacia()->mensaje(), u"Todavía no hay proveedores para mostrar."_s);
        QVERIFY(!pagina.paginacion()->isVisibleTo(&pagina));

        e.servidor.responder("GET", kRutaProveedores, Respuesta::json(muchos(2)));
        QTest::keyClick(&pagina, Qt::Key_F5);
        // Waits for the new list itself, because the first load has already ended and searching
        // too early would still work on the empty one.
        QVERIFY(QTest::qWaitFor([&] { return pagina.proveedores().size() == 2; }));
        pagina.campoBusqueda()->setText(u"zzz"_s);
        pagina.buscarAhora();
        QCOMPARE(pagina.tarjetaVacia()->mensaje(),
                 u"No hay proveedores que coincidan con la búsqueda."_s);
        QCOMPARE(textosChips(pagina), (QStringList{u"2 proveedores"_s, u"0 visibles"_s}));
    }

    // The two rows surround the page size of 20: exactly 20 suppliers fit on one page without a
    // pager, and the 21st brings it in.
    void paginacion_data()
    {
        QTest::addColumn<int>("cuantos");
        QTest::addColumn<bool>("conPaginador");
        QTest::newRow("20") << 20 << false;
        QTest::newRow("21") << 21 << true;
    }
    void paginacion()
    {
        QFETCH(int, cuantos);
        QFETCH(bool, conPaginador);
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProveedores, Respuesta::json(muchos(cuantos)));
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        // Holds for both rows, since the first page is full with 20 as well as with 21.
        QCOMPARE(pagina.tarjetasVisibles().size(), 20);
        QCOMPARE(pagina.paginacion()->isVisibleTo(&pagina), conPaginador);
        if (conPaginador)
            QCOMPARE(pagina.paginacion()->textoRango(), u"1–20 de 21"_s);
    }

    // The only card of the last page goes: the pager falls back onto the page before.
    void eliminarUltimaTarjetaDeLaPagina()
    {
        // The second queued list is the answer to the reload after the delete, and it no longer
        // has supplier 21.
        EntornoPagina e;
        e.servidor.encolar("GET", kRutaProveedores, Respuesta::json(muchos(21)));
        e.servidor.encolar("GET", kRutaProveedores, Respuesta::json(muchos(20)));
        e.servidor.responder("DELETE", "/proveedores/p21", Respuesta::vacia());
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        pagina.paginacion()->botonSiguiente()->click();
        // The second page holds a single card, so deleting it leaves that page with nothing to
        // show.
        QCOMPARE(nombresTarjetas(pagina), QStringList{u"Proveedor 21"_s});
        pagina.tarjetasVisibles().first()->findChild<QToolButton *>(u"eliminar"_s)->click();
        QDialog *confirmacion = nullptr;
        QTRY_VERIFY((confirmacion = dialogoVisible(&pagina)));
        QCOMPARE(confirmacion->windowTitle(), u"Eliminar proveedor"_s);
        QTest::mouseClick(botonConTexto(confirmacion, u"Eliminar"_s), Qt::LeftButton);
        QTRY_VERIFY(barraActual(&pagina));
        QCOMPARE(barraActual(&pagina)->texto(), u"Proveedor eliminado"_s);
        // Once the bar is up the reload has been applied too, so the first page's 20 cards are
        // compared directly, and the pager is gone because one page is enough.
        QCOMPARE(pagina.tarjetasVisibles().size(), 20);
        QCOMPARE(nombresTarjetas(pagina).first(), u"Proveedor 1"_s);
        QVERIFY(!pagina.paginacion()->isVisibleTo(&pagina));
    }

    // The supplier has no phone or email, which the card states with tags.
    void tarjetaYDetalle()
    {
        EntornoPagina e;
        e.servidor.responder(
            "GET", kRutaProveedores,
            Respuesta::json(Json::array({proveedor(u"a"_s, u"Lubricantes La Presa"_s)})));
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QVERIFY(e.esperarCarga(pagina));
        QWidget *tarjeta = pagina.tarjetasVisibles().first();
        QCOMPARE(textosTags(tarjeta), (QStringList{u"Sin teléfono"_s, u"Sin email"_s}));
        QDialog *detalle = pagina.mostrarInfo(pagina.proveedores().first());
        QVERIFY(detalle);
        const QMap<QString, QString> filas = filasDetalle(detalle);
        // Comparing the complete key list proves that missing details get no row: the address is
        // the one contact detail that this supplier has.
        QCOMPARE(filas.keys(), QStringList{u"Dirección"_s});
        QCOMPARE(filas.value(u"Dirección"_s), u"Av. Vallarta 100"_s);
        detalle->close();
    }

    // Narrower cards than the other master pages: 420 from a wide window, 500 below it.
    void anchoDeTarjeta()
    {
        // The width depends on the window and not on the suppliers, so the test does not wait for
        // the load.
        EntornoPagina e;
        e.servidor.responder("GET", kRutaProveedores, Respuesta::json(Json::array()));
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QCOMPARE(pagina.anchoMinimoTarjeta(), 420);
        // The new minimum is read right after the resize, so the page has to work it out at once.
        // The switch lies somewhere between 1000 and 1280; these two sizes do not fix the exact
        // point.
        pagina.resize(1000, 900);
        QCOMPARE(pagina.anchoMinimoTarjeta(), 500);
    }

    // The first answer is held back for 800 ms, so the reload's answer overtakes it and the older
    // list arrives last.
    void laCargaMasNuevaGana()
    {
        EntornoPagina e;
        e.servidor.encolar(
            "GET", kRutaProveedores,
            Respuesta::json(Json::array({proveedor(u"a"_s, u"Vieja"_s)})).conDemora(800ms));
        e.servidor.encolar("GET", kRutaProveedores,
                           Respuesta::json(Json::array({proveedor(u"b"_s, u"Nueva"_s)})));
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        abrir(pagina);
        QTRY_COMPARE(e.servidor.cuenta(kRutaProveedores, "GET"), 1);
        // The reload button is disabled during a load, so the second one is started by calling
        // recargar() directly.
        QVERIFY(!pagina.botonRecargarBusqueda()->isEnabled());
        pagina.recargar();
        QTRY_COMPARE(nombresTarjetas(pagina), QStringList{u"Nueva"_s});
        // The old answer changes nothing.
        QVERIFY(esperarQueLleguenTodas(e.servidor, kRutaProveedores));
        QCOMPARE(nombresTarjetas(pagina), QStringList{u"Nueva"_s});
        QVERIFY(!pagina.cargando());
        // The button must be usable again once the loads are over, even though one of the answers
        // was dropped.
        QVERIFY(pagina.botonRecargarBusqueda()->isEnabled());
    }
};

TOVARAL_PRUEBA(TstProveedoresPage)
#include "tst_proveedores_page.moc"
