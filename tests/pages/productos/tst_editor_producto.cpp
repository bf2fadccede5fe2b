// The product editor through the catalog page against the fake server: the create and update
// bodies, the field checks, incomplete rows and their count, kit candidates, a stored component
// missing from the catalogue, failures and the single send while a save runs.
#include "catalogo_prueba.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/tema.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "pages/productos/dialogo_editor_producto.h"
#include "pages/productos/productos_page.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The catalogue request of company "e1". Tests count its GETs to tell whether the list was
// reloaded: 1 is the first load alone, 2 means one reload after it.
const char *const kRutaEditor = "/productos/e1";

// Pushes onto an explicit array, so a list of one product is still an array in the answer.
Json lista(std::initializer_list<Json> productos)
{
    Json arreglo = Json::array();
    for (const Json &p : productos)
        arreglo.push_back(p);
    return arreglo;
}

// The order matters: "a" becomes component index 0 and "b" index 1 in the kit rows. Only "a" has a
// SKU, which gives the tests one candidate label with a SKU and one without.
Json catalogoBase()
{
    return lista({productoJson({u"a"_s, u"Bujía"_s, u"BUJ-1"_s, {}, 90, 10}),
                  productoJson({u"b"_s, u"Filtro"_s, {}, {}, 150, 3})});
}

// One server and one catalogue page per test. The page is declared after the environment, so it is
// destroyed first and never outlives the server it talks to.
struct EscenaEditor
{
    EntornoPagina e;
    std::unique_ptr<ProductosPage> pagina;

    // Sets the standing answers before the page exists, because the page loads its list by itself.
    // A test that needs another answer to a save queues or replaces it after this call. Returns
    // false when the load does not finish, so callers check it before touching the page.
    bool abrir(const Json &productos = catalogoBase())
    {
        e.servidor.responder("GET", kRutaEditor, Respuesta::json(productos));
        e.servidor.responder("POST", "/productos",
                             Respuesta::json(Json{{"id_producto", "n"}}, 201));
        // The prefix lets one answer serve an update of any product id, such as "/productos/k".
        e.servidor.responder("PUT", Ruta::prefijo("/productos/"), Respuesta::json(Json::object()));
        pagina = std::make_unique<ProductosPage>(u"e1"_s, u"Refaccionaria Centro"_s, true);
        pagina->resize(1280, 900);
        pagina->show();
        return e.esperarCarga(*pagina);
    }

    // From "Nuevo producto", or from the card's "Editar" of that product.
    DialogoEditorProducto *editor(const QString &nombre = {})
    {
        if (nombre.isEmpty()) {
            pagina->botonNuevo()->click();
        } else {
            // Names and cards are read in the same order, so the index found in one list picks the
            // card in the other. The name must match a visible card exactly: for a missing one
            // indexOf gives -1 and there is no card to press.
            const QStringList nombres = nombresVisibles();
            pagina->tarjetasVisibles()
                .value(nombres.indexOf(nombre))
                ->findChild<QPushButton *>(u"editar"_s)
                ->click();
        }
        // Null when the dialog never opened: every caller checks it.
        DialogoEditorProducto *dialogo = nullptr;
        // Runs the event loop until the dialog shows or the wait times out. The cast keeps waiting
        // if the visible dialog is of some other type.
        const bool abierto = QTest::qWaitFor([&] {
            dialogo = qobject_cast<DialogoEditorProducto *>(dialogoVisible(pagina.get()));
            return dialogo != nullptr;
        });
        return abierto ? dialogo : nullptr;
    }

    QStringList nombresVisibles() const
    {
        QStringList nombres;
        for (QWidget *tarjeta : pagina->tarjetasVisibles())
            nombres << tarjeta->findChild<EtiquetaLineas *>(u"nombre"_s)->texto();
        return nombres;
    }

    // Waits for the exact text, so a message with a different count of omitted rows fails. The
    // null check covers the time before a first message bar appears.
    bool esperarMensaje(const QString &texto)
    {
        return QTest::qWaitFor([&] {
            return barraActual(pagina.get()) && barraActual(pagina.get())->texto() == texto;
        });
    }

    // Only saves count here, not list loads. A create posts to "/productos" itself while an update
    // puts to "/productos/" plus the id, hence the two prefixes. All POSTs come before all PUTs
    // whatever their order of arrival, so first() is the earliest save only while a test uses one
    // of the two methods.
    QList<Solicitud> envios() const
    {
        return e.servidor.solicitudesA(Ruta::prefijo("/productos"), "POST") +
               e.servidor.solicitudesA(Ruta::prefijo("/productos/"), "PUT");
    }
};

// A field of the product itself (rows hold fields of the same names).
CampoTexto *campoEditor(DialogoEditorProducto *dialogo, const QString &nombre)
{
    // The search stops at the form's own children, since a recursive one could return the field of
    // a row instead. An unknown name gives null, which the callers do not check.
    return dialogo->findChild<QWidget *>(u"formularioProducto"_s)
        ->findChild<CampoTexto *>(nombre, Qt::FindDirectChildrenOnly);
}

// QMap walks its keys in sorted order, so fields are filled by name and not in the order written
// in the test. Nothing may depend on which field is typed first.
void escribir(DialogoEditorProducto *dialogo, const QMap<QString, QString> &valores)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        campoEditor(dialogo, it.key())->establecerTexto(it.value());
}

// The smallest form that passes the checks. Its odd spellings are part of the test: the name is
// sent trimmed as "Balata trasera" and "125,5" as 125.5, while the fields keep what was typed.
void minimo(DialogoEditorProducto *dialogo)
{
    escribir(dialogo, {{u"nombre"_s, u" Balata trasera "_s},
                       {u"precioCompra"_s, u"80"_s},
                       {u"precioVenta"_s, u"125,5"_s},
                       {u"stockActual"_s, u"7"_s}});
}

// Sections are found by the object name "seccion" plus the suffix, so "Kit" looks for
// "seccionKit".
QWidget *seccion(DialogoEditorProducto *dialogo, const QString &nombre)
{
    return dialogo->findChild<QWidget *>(u"seccion"_s + nombre);
}

// Adds a row to the section and fills its text fields (by name).
QWidget *agregarFila(DialogoEditorProducto *dialogo, const QString &nombreSeccion,
                     const QMap<QString, QString> &valores)
{
    QWidget *bloque = seccion(dialogo, nombreSeccion);
    bloque->findChild<QPushButton *>(u"agregar"_s)->click();
    // The pattern accepts the row frames of any section, whatever follows "fila" in their names.
    // The last match is taken as the new row, which holds as long as rows are appended after the
    // existing ones.
    const auto filas = bloque->findChildren<QFrame *>(QRegularExpression(u"^fila"_s));
    QWidget *fila = filas.constLast();
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        fila->findChild<CampoTexto *>(it.key())->establecerTexto(it.value());
    return fila;
}

// Chooses as a user would: setCurrentIndex alone does not emit activated, which Qt sends only for
// a choice made by the user, so the signal is emitted by hand. The index counts in the candidate
// list.
void elegirComponente(QWidget *fila, int indice)
{
    QComboBox *combo = fila->findChild<CampoDropdownBase *>(u"componente"_s)->combo();
    combo->setCurrentIndex(indice);
    emit combo->activated(indice);
}

} // namespace

// Each test opens its own EscenaEditor, so no saves, counts or messages carry over between tests.
// Slots ending in _data supply the rows for the slot of the same name, which then runs once per
// row.
class TstEditorProducto : public QObject
{
    Q_OBJECT
private slots:
    void crearSoloObligatorios()
    {
        EscenaEditor s;
        QVERIFY(s.abrir());
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), u"Nuevo producto"_s);
        QCOMPARE(dialogo->botonGuardar()->text(), u"Crear"_s);
        minimo(dialogo);
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(u"Producto creado"_s));
        QCOMPARE(barraActual(s.pagina.get())->fondo(), QColor(colores::acentoVerde));
        // The first load plus the reload that follows a successful save.
        QCOMPARE(s.e.servidor.cuenta(kRutaEditor, "GET"), 2);
        const QList<Solicitud> enviados = s.envios();
        QCOMPARE(enviados.size(), 1);
        QCOMPARE(enviados.first().ruta, u"/productos"_s);
        // Compares the whole body as text, which also fixes the key order and the number types:
        // prices go as decimals (80.0) and stock as an integer (7). Optional fields left blank go
        // as null, not as empty strings or missing keys, and sections without rows as empty
        // arrays.
        QCOMPARE(
            QString::fromStdString(enviados.first().json->dump()),
            uR"({"id_empresa":"e1","nombre":"Balata trasera","sku":null,"codigo_barras":null,)"
            uR"("numero_parte_oem":null,"marca":null,"categoria":null,"ubicacion_pasillo":null,)"
            uR"("ubicacion_anaquel":null,"ubicacion_nivel":null,"precio_compra":80.0,)"
            uR"("precio_venta":125.5,"stock_actual":7,"es_kit":false,"compatibilidades":[],)"
            uR"("equivalencias":[],"componentes_kit":[],"observaciones":null})"_s);
    }

    // One field changed from a valid minimum: its error, or the value sent.
    void revisiones_data()
    {
        // An empty "error" marks an accepted value, and only then are "clave" and "enviado" read.
        // Refused rows leave those two blank.
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<double>("enviado");
        const QString obligatorio = u"Este campo es obligatorio."_s;
        const QString invalido = u"Escribe un número válido."_s;
        const QString negativo = u"No puede ser negativo."_s;
        // Zero is where the two prices differ: a sale price must be above it, a purchase price may
        // equal it.
        QTest::newRow("venta 0") << u"precioVenta"_s << u"0"_s << u"Debe ser mayor a cero."_s
                                 << QString() << 0.0;
        QTest::newRow("compra 0") << u"precioCompra"_s << u"0"_s << QString() << u"precio_compra"_s
                                  << 0.0;
        // Surrounding spaces are dropped and the comma is read as the decimal point, so " 12,50 "
        // is sent as 12.5.
        QTest::newRow("coma decimal")
            << u"precioCompra"_s << u" 12,50 "_s << QString() << u"precio_compra"_s << 12.5;
        QTest::newRow("compra negativa")
            << u"precioCompra"_s << u"-1"_s << negativo << QString() << 0.0;
        QTest::newRow("stock negativo")
            << u"stockActual"_s << u"-1"_s << negativo << QString() << 0.0;
        // "inf", "nan" and "1e3" are texts that common number parsers accept, so the form has to
        // refuse them itself.
        QTest::newRow("inf") << u"precioCompra"_s << u"inf"_s << invalido << QString() << 0.0;
        QTest::newRow("nan") << u"precioVenta"_s << u"nan"_s << invalido << QString() << 0.0;
        QTest::newRow("exponente") << u"precioVenta"_s << u"1e3"_s << invalido << QString() << 0.0;
        QTest::newRow("letras") << u"precioCompra"_s << u"abc"_s << invalido << QString() << 0.0;
        // Three digits after the comma could mean 1500 or 1.5. The form refuses to choose,
        // although it takes "12,50" and "125,5".
        QTest::newRow("miles con coma")
            << u"precioVenta"_s << u"1,500"_s << invalido << QString() << 0.0;
        QTest::newRow("stock decimal")
            << u"stockActual"_s << u"3.5"_s << invalido << QString() << 0.0;
        // Twenty digits do not fit even in 64 bits, so this must come out as an invalid number and
        // not as a wrapped or clipped stock.
        QTest::newRow("stock enorme")
            << u"stockActual"_s << u"99999999999999999999"_s << invalido << QString() << 0.0;
        // Blanks alone count as empty, in line with the trimming of the name that is sent.
        QTest::newRow("nombre en blanco")
            << u"nombre"_s << u"   "_s << obligatorio << QString() << 0.0;
        QTest::newRow("venta vacía")
            << u"precioVenta"_s << QString() << obligatorio << QString() << 0.0;
    }
    void revisiones()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, texto);
        QFETCH(QString, error);
        QFETCH(QString, clave);
        QFETCH(double, enviado);
        EscenaEditor s;
        QVERIFY(s.abrir());
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        // Starts from a valid form and then spoils one field, so an error can come only from the
        // value under test.
        minimo(dialogo);
        campoEditor(dialogo, nombre)->establecerTexto(texto);
        dialogo->botonGuardar()->click();
        if (!error.isEmpty()) {
            // Read straight after the click without waiting: the checks run inside the click
            // itself.
            QCOMPARE(campoEditor(dialogo, nombre)->error(), error);
            QVERIFY(esperarCalma()); // a refused form sends nothing
            QVERIFY(s.envios().isEmpty());
            QVERIFY(dialogo->isVisible());
            return;
        }
        QVERIFY(s.esperarMensaje(u"Producto creado"_s));
        // Compared as a number, so the spelling in the body does not matter here.
        QCOMPARE(s.envios().first().json->at(clave.toStdString()).get<double>(), enviado);
    }

    // Saved from the bottom of the form, a refused check brings its field into view.
    void elCampoConErrorALaVista()
    {
        EscenaEditor s;
        QVERIFY(s.abrir());
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        minimo(dialogo);
        CampoTexto *nombre = campoEditor(dialogo, u"nombre"_s);
        nombre->establecerTexto(QString());
        auto *cuerpo = dialogo->findChild<QScrollArea *>(u"cuerpoDialogo"_s);
        // The scroll range is known only after the layout has run. With a maximum of 0 the whole
        // form would fit and the test would prove nothing.
        QTRY_VERIFY(cuerpo->verticalScrollBar()->maximum() > 0);
        cuerpo->verticalScrollBar()->setValue(cuerpo->verticalScrollBar()->maximum());
        const auto enVista = [cuerpo, nombre] { return enVistaEn(cuerpo, nombre); };
        // The field must start out of view, or the check after the save would pass without any
        // scrolling.
        QVERIFY(!enVista());
        dialogo->botonGuardar()->click();
        QCOMPARE(nombre->error(), u"Este campo es obligatorio."_s);
        // Waited for, since the scrolling need not be finished when the click returns.
        QTRY_VERIFY(enVista());
        QVERIFY(nombre->lineEdit()->hasFocus());
    }

    // Complete rows are sent, incomplete ones with data counted, empty ones dropped silently.
    void filas()
    {
        EscenaEditor s;
        QVERIFY(s.abrir());
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        minimo(dialogo);
        // Only this row is counted as omitted: it has a brand but lacks other required fields. The
        // blank row added next is not counted, which is why the message says 1 and not 2.
        agregarFila(dialogo, u"Compatibilidades"_s, {{u"marca"_s, u"Nissan"_s}});
        agregarFila(dialogo, u"Compatibilidades"_s, {});
        // The years run backwards, 2010 to 2005, and are still sent as typed: the form does not
        // compare them. The brand is trimmed, and the engine left blank goes as null.
        agregarFila(dialogo, u"Compatibilidades"_s,
                    {{u"anioDesde"_s, u"2010"_s},
                     {u"anioHasta"_s, u"2005"_s},
                     {u"marca"_s, u" Nissan "_s},
                     {u"modelo"_s, u"Tsuru"_s}});
        agregarFila(dialogo, u"Equivalencias"_s,
                    {{u"tipo"_s, u"OEM"_s}, {u"numeroParte"_s, u"41060-1"_s}});
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(
            u"Producto creado. Se omitieron 1 fila(s) incompleta(s) de compatibilidad, "
            "equivalencia o kit (les faltaban campos obligatorios de esa fila)."_s));
        const Json cuerpo = *s.envios().first().json;
        QCOMPARE(
            QString::fromStdString(cuerpo.at("compatibilidades").dump()),
            uR"([{"anio_desde":2010,"anio_hasta":2005,"marca":"Nissan","modelo":"Tsuru","motor":null}])"_s);
        QCOMPARE(QString::fromStdString(cuerpo.at("equivalencias").dump()),
                 uR"([{"tipo":"OEM","numero_parte":"41060-1","marca":null}])"_s);
    }

    // Kit rows are counted alike whether "Es kit" is on or off; only on are they sent.
    void filasKit_data()
    {
        // "enviados" is the expected text of componentes_kit in the body.
        QTest::addColumn<bool>("esKit");
        QTest::addColumn<QString>("enviados");
        QTest::newRow("es kit") << true << uR"([{"id_producto":"b","cantidad":2}])"_s;
        QTest::newRow("no es kit") << false << u"[]"_s;
    }
    void filasKit()
    {
        QFETCH(bool, esKit);
        QFETCH(QString, enviados);
        EscenaEditor s;
        QVERIFY(s.abrir());
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        minimo(dialogo);
        dialogo->interruptorKit()->setChecked(esKit);
        // Three rows, one complete. The first has a component but quantity 0, the second has
        // component "b" and quantity 2, the third has a quantity but no component. The first and
        // third make the 2 omitted rows of the message, with the switch on or off.
        elegirComponente(agregarFila(dialogo, u"Kit"_s, {{u"cantidad"_s, u"0"_s}}), 0);
        elegirComponente(agregarFila(dialogo, u"Kit"_s, {{u"cantidad"_s, u"2"_s}}), 1);
        agregarFila(dialogo, u"Kit"_s, {{u"cantidad"_s, u"3"_s}});
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(
            u"Producto creado. Se omitieron 2 fila(s) incompleta(s) de compatibilidad, "
            "equivalencia o kit (les faltaban campos obligatorios de esa fila)."_s));
        const Json cuerpo = *s.envios().first().json;
        QCOMPARE(cuerpo.at("es_kit").get<bool>(), esKit);
        QCOMPARE(QString::fromStdString(cuerpo.at("componentes_kit").dump()), enviados);
    }

    // The count belongs to one attempt: a refused save does not add to the next one's.
    void reintentoCuentaUnaVez()
    {
        EscenaEditor s;
        QVERIFY(s.abrir());
        // Queued after abrir, so it answers the first save only; the next one gets the standing
        // 201.
        s.e.servidor.encolar("POST", "/productos", Respuesta::error(422, u"SKU duplicado"_s));
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        minimo(dialogo);
        campoEditor(dialogo, u"sku"_s)->establecerTexto(u"BUJ-1"_s);
        // A type without its part number. The row stays in the form through all the attempts, so
        // the final message must say 1; a count kept between attempts would be higher.
        agregarFila(dialogo, u"Equivalencias"_s, {{u"tipo"_s, u"OEM"_s}});
        dialogo->botonGuardar()->click();
        // Shown in the editor, beside its buttons: the page behind is out of sight.
        QTRY_COMPARE(dialogo->cajaError()->texto(), u"SKU duplicado"_s);
        QVERIFY(dialogo->cajaError()->isVisible());
        // isVisible is also true for a box that is clipped or outside the dialog's area, so its
        // rectangle is mapped to the dialog and must lie wholly inside it.
        QVERIFY(dialogo->rect().contains(
            QRect(dialogo->cajaError()->mapTo(dialogo, QPoint()), dialogo->cajaError()->size())));
        QVERIFY(!barraActual(s.pagina.get()));
        QVERIFY(dialogo->isVisible());
        QCOMPARE(campoEditor(dialogo, u"sku"_s)->texto(), u"BUJ-1"_s);
        QCOMPARE(campoEditor(dialogo, u"nombre"_s)->texto(), u" Balata trasera "_s);
        QVERIFY(dialogo->botonGuardar()->isEnabled());
        QCOMPARE(dialogo->botonGuardar()->text(), u"Crear"_s);
        // A refused save does not reload the list.
        QCOMPARE(s.e.servidor.cuenta(kRutaEditor, "GET"), 1);

        // A field the checks refuse afterwards: its error, and the old refusal gone.
        QTRY_VERIFY(dialogo->guardia()->admiteClic()); // past the double-click pause
        campoEditor(dialogo, u"nombre"_s)->establecerTexto(QString());
        dialogo->botonGuardar()->click();
        QCOMPARE(campoEditor(dialogo, u"nombre"_s)->error(), u"Este campo es obligatorio."_s);
        // The server's refusal belongs to the previous attempt and is cleared even though this one
        // stops at the checks and sends nothing.
        QVERIFY(dialogo->cajaError()->isHidden());
        campoEditor(dialogo, u"nombre"_s)->establecerTexto(u" Balata trasera "_s);

        campoEditor(dialogo, u"sku"_s)->establecerTexto(u"BAL-2"_s);
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(
            u"Producto creado. Se omitieron 1 fila(s) incompleta(s) de compatibilidad, "
            "equivalencia o kit (les faltaban campos obligatorios de esa fila)."_s));
        // Three presses but two requests: the one refused by the server and the one accepted. The
        // press stopped by the checks adds none.
        QCOMPARE(s.envios().size(), 2);
    }

    // Sent, then no answer: the dialog stays open with what was typed while the list reloads
    // behind it; an existing product with the same SKU is not the new one, so nothing proves it
    // saved and the warning stays.
    void sinRespuestaConservaLoEscrito()
    {
        EscenaEditor s;
        QVERIFY(s.abrir());
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        minimo(dialogo);
        campoEditor(dialogo, u"sku"_s)->establecerTexto(u"BUJ-1"_s);
        // Set after the page has loaded, so it is the save that loses its answer. The request
        // still reaches the server and is recorded, as the count of one below shows.
        s.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        dialogo->botonGuardar()->click();
        // This ending is the last state of the box, reached once the reloaded list has been
        // searched for the product. Waiting for it lets the checks below run without waits of
        // their own.
        QTRY_VERIFY(dialogo->cajaError()->texto().endsWith(GuardiaReenvio::textoTodaviaNo()));
        QVERIFY(dialogo->cajaError()->texto().startsWith(u"No sabemos si se guardó"_s));
        // An unknown outcome is shown as a warning, not as an error, and the guard stays in doubt.
        QCOMPARE(dialogo->cajaError()->tipo(), CajaAviso::Tipo::aviso);
        QVERIFY(dialogo->guardia()->dudosa());
        // The page looks again by reloading the list (second GET) but does not repeat the save:
        // there is still one request.
        QCOMPARE(s.e.servidor.cuenta(kRutaEditor, "GET"), 2);
        QCOMPARE(s.envios().size(), 1);
        QVERIFY(dialogo->isVisible());
        QCOMPARE(campoEditor(dialogo, u"sku"_s)->texto(), u"BUJ-1"_s);
        QVERIFY(dialogo->botonGuardar()->isEnabled());
        dialogo->reject();
    }

    void editar()
    {
        EscenaEditor s;
        // A kit of one "a" and two "retirado". No product with the second id is in the list, so
        // that component has no candidate to match.
        Json kit = kitJson(u"k"_s, u"a"_s, 1, u"retirado"_s, 2);
        kit["precio_compra"] = 125.5;
        kit["stock_actual"] = 4;
        QVERIFY(s.abrir(lista({catalogoBase().at(0), catalogoBase().at(1), kit})));
        DialogoEditorProducto *dialogo = s.editor(u"Kit de afinación"_s);
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), u"Editar producto"_s);
        QCOMPARE(dialogo->botonGuardar()->text(), u"Guardar cambios"_s);
        // Stored prices are shown with two decimals, so 125.5 becomes "125.50".
        QCOMPARE(campoEditor(dialogo, u"precioCompra"_s)->texto(), u"125.50"_s);
        QCOMPARE(campoEditor(dialogo, u"precioVenta"_s)->texto(), u"1450.00"_s);
        CampoTexto *stock = campoEditor(dialogo, u"stockActual"_s);
        QCOMPARE(stock->texto(), u"4"_s);
        // Stock can be typed only while creating; here it is just shown, and the hint sends the
        // user to the inventory adjustment.
        QVERIFY(stock->lineEdit()->isReadOnly());
        QCOMPARE(stock->textoPista(),
                 u"Para corregir el stock ve a Inventario > Ajuste. Campo obligatorio."_s);
        QVERIFY(dialogo->interruptorKit()->isChecked());

        // Not the product itself; the stored component gone from the catalogue shows nothing.
        QCOMPARE(dialogo->candidatos().ids, (QStringList{u"a"_s, u"b"_s}));
        // The SKU is part of the label only when the product has one.
        QCOMPARE(dialogo->candidatos().modelo->stringList(),
                 (QStringList{u"Bujía · SKU: BUJ-1"_s, u"Filtro"_s}));
        const auto componentes = seccion(dialogo, u"Kit"_s)->findChildren<CampoDropdownBase *>();
        QCOMPARE(componentes.size(), 2);
        QCOMPARE(componentes.at(0)->combo()->currentText(), u"Bujía · SKU: BUJ-1"_s);
        // Nothing is selected, but the row still holds the stored id: the body below sends
        // "retirado" with quantity 2. Without that, saving any other change would silently take
        // the component out of the kit.
        QCOMPARE(componentes.at(1)->indiceSeleccionado(), -1);

        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(u"Producto actualizado"_s));
        QCOMPARE(s.e.servidor.cuenta(kRutaEditor, "GET"), 2);
        const QList<Solicitud> enviados = s.envios();
        QCOMPARE(enviados.size(), 1);
        QCOMPARE(enviados.first().metodo, QByteArray("PUT"));
        QCOMPARE(enviados.first().ruta, u"/productos/k"_s);
        const Json cuerpo = *enviados.first().json;
        // The create body has 18 keys; an update leaves out id_empresa and stock_actual, which
        // makes 16.
        QCOMPARE(cuerpo.size(), std::size_t(16));
        QVERIFY(!cuerpo.contains("id_empresa"));
        QVERIFY(!cuerpo.contains("stock_actual"));
        QCOMPARE(cuerpo.at("precio_compra").get<double>(), 125.5);
        QCOMPARE(
            QString::fromStdString(cuerpo.at("componentes_kit").dump()),
            uR"([{"id_producto":"a","cantidad":1},{"id_producto":"retirado","cantidad":2}])"_s);
    }

    // A product that sold below zero stays editable; its stock is shown, never sent.
    void editarConStockNegativo()
    {
        EscenaEditor s;
        // A stock of -3 would be refused when creating a product. The save has to pass here
        // because the field is read-only and the user could not correct it in this form.
        QVERIFY(s.abrir(lista({productoJson({u"a"_s, u"Bujía"_s, {}, {}, 90, -3})})));
        DialogoEditorProducto *dialogo = s.editor(u"Bujía"_s);
        QVERIFY(dialogo);
        QCOMPARE(campoEditor(dialogo, u"stockActual"_s)->texto(), u"-3"_s);
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(u"Producto actualizado"_s));
        const QList<Solicitud> enviados = s.envios();
        QCOMPARE(enviados.size(), 1);
        QCOMPARE(enviados.first().metodo, QByteArray("PUT"));
        QVERIFY(!enviados.first().json->contains("stock_actual"));
    }

    void catalogoVacioSinComponentes()
    {
        EscenaEditor s;
        QVERIFY(s.abrir(Json::array()));
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        // A kit row needs a product to choose, so with an empty catalogue none can be added and a
        // hint is shown in its place. Compatibility rows do not depend on the catalogue and stay
        // available.
        QVERIFY(!seccion(dialogo, u"Kit"_s)->findChild<QPushButton *>(u"agregar"_s)->isEnabled());
        QVERIFY(seccion(dialogo, u"Compatibilidades"_s)
                    ->findChild<QPushButton *>(u"agregar"_s)
                    ->isEnabled());
        QVERIFY(seccion(dialogo, u"Kit"_s)->findChild<QWidget *>(u"pistaVacia"_s)->isVisible());
    }

    // While the request runs both actions are off and Esc does nothing; a second press sends
    // nothing.
    void unSoloEnvio()
    {
        EscenaEditor s;
        QVERIFY(s.abrir());
        // Replaces the answer set by abrir with one delayed 800 ms, which keeps the request
        // running during the checks that follow. A quick answer could close the dialog before
        // them.
        s.e.servidor.responder("POST", "/productos",
                               Respuesta::json(Json{{"id_producto", "n"}}, 201).conDemora(800ms));
        DialogoEditorProducto *dialogo = s.editor();
        QVERIFY(dialogo);
        minimo(dialogo);
        dialogo->botonGuardar()->click();
        QVERIFY(dialogo->ocupado());
        QVERIFY(!dialogo->botonGuardar()->isEnabled());
        QVERIFY(!dialogo->botonCancelar()->isEnabled());
        // The label gives way to the spinner while the save runs.
        QVERIFY(dialogo->botonGuardar()->text().isEmpty());
        QVERIFY(botonMuestraGiro(dialogo->botonGuardar()));
        // Tries each way out or in during the save: a double click on the button, Esc, and
        // close(), which is what the window's own close button calls. None may send again or hide
        // the dialog.
        QTest::mouseDClick(dialogo->botonGuardar(), Qt::LeftButton);
        QTest::keyClick(dialogo, Qt::Key_Escape);
        dialogo->close();
        QVERIFY(dialogo->isVisible());
        QVERIFY(s.esperarMensaje(u"Producto creado"_s));
        // Counted after the success message, when a second request would already have been
        // recorded.
        QCOMPARE(s.envios().size(), 1);
    }

    // The page acts only on a save.
    void cerrarSinGuardar_data()
    {
        // Both ways of leaving must have the same result.
        QTest::addColumn<bool>("conEsc");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("Esc") << true;
    }
    void cerrarSinGuardar()
    {
        QFETCH(bool, conEsc);
        EscenaEditor s;
        QVERIFY(s.abrir());
        DialogoEditorProducto *dialogo = s.editor(u"Filtro"_s);
        QVERIFY(dialogo);
        if (conEsc)
            QTest::keyClick(dialogo, Qt::Key_Escape);
        else
            dialogo->botonCancelar()->click();
        QTRY_VERIFY(!dialogoVisible(s.pagina.get()));
        // Sending nothing cannot be waited for as an event, so the test lets things settle first
        // and then counts.
        QVERIFY(esperarCalma()); // a cancelled dialog sends nothing
        QVERIFY(s.envios().isEmpty());
        // Still only the first load: closing without saving neither reloads the list nor shows a
        // message.
        QCOMPARE(s.e.servidor.cuenta(kRutaEditor, "GET"), 1);
        QVERIFY(!barraActual(s.pagina.get()));
    }

    // The rows shown when editing come from the product; the delete icon removes one at once.
    void quitarFila()
    {
        EscenaEditor s;
        // This product comes with two compatibility rows and one equivalence, all of them
        // complete.
        QVERIFY(s.abrir(lista({productoConAplicacionesJson(u"p"_s)})));
        DialogoEditorProducto *dialogo = s.editor(u"Balatas delanteras cerámicas"_s);
        QVERIFY(dialogo);
        QWidget *compatibilidades = seccion(dialogo, u"Compatibilidades"_s);
        auto filas = compatibilidades->findChildren<QFrame *>(u"filaCompatibilidad"_s);
        QCOMPARE(filas.size(), 2);
        // Removing one of two rows leaves 1 in the body, with no confirmation in between, and the
        // equivalence in the other section must survive.
        filas.first()->findChild<QToolButton *>(u"quitarFila"_s)->click();
        dialogo->botonGuardar()->click();
        QVERIFY(s.esperarMensaje(u"Producto actualizado"_s));
        const Json cuerpo = *s.envios().first().json;
        QCOMPARE(cuerpo.at("compatibilidades").size(), std::size_t(1));
        QCOMPARE(cuerpo.at("equivalencias").size(), std::size_t(1));
    }
};

TOVARAL_PRUEBA(TstEditorProducto)
#include "tst_editor_producto.moc"
