// "Configurar" against the fake server: the amount check before any request, the bodies sent,
// the filter, and the edits of each product that live beside the reused rows.
#include "cascos_prueba.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QStringList nombres(const ConfigCascosView *v)
{
    QStringList lista;
    // visibles() holds positions in configuraciones(), not products, so each one is looked up
    // there. The names come out in the order shown, which lets filtro() compare order as well as
    // content.
    for (int i : v->visibles())
        lista << v->configuraciones().at(i).nombre;
    return lista;
}

} // namespace

// Each test builds its own TabCascos, so scripted answers, request counts and typed amounts do not
// carry over from one test to the next.
class TstCascosConfig : public QObject
{
    Q_OBJECT

    static ConfigCascosView *abrir(TabCascos &t)
    {
        // The tab must exist before config() can show its third view, which then starts loading.
        t.abrir();
        ConfigCascosView *v = t.config();
        // The wait ends on a failed load as well as on a good one, so a non-null result does not
        // mean there are products. Null means that the load never finished.
        if (!QTest::qWaitFor([v] { return !v->cargando(); }, 10000))
            return nullptr;
        return v;
    }

private slots:
    // Fixes the zone so that the results do not depend on the machine that runs the tests.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    void montos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("cuerpo"); // empty: "Escribe un monto válido", no request
        // A comma counts as the decimal sign, so "12,5" must leave as 12.5. The next row shows
        // that spaces around the number are dropped.
        QTest::newRow("coma") << u"12,5"_s << R"({"requiere_casco":true,"monto_casco":12.5})"_ba;
        QTest::newRow("espacios") << u" 80 "_s << R"({"requiere_casco":true,"monto_casco":80.0})"_ba;
        QTest::newRow("vacio") << QString() << QByteArray();
        QTest::newRow("letras") << u"abc"_s << QByteArray();
        QTest::newRow("negativo") << u"-1"_s << QByteArray();
        // A plain number parser would take "1e3" as 1000; here it has to be refused.
        QTest::newRow("exponente") << u"1e3"_s << QByteArray();
        // With the comma read as a decimal sign, "1,500" would become 1.5 and charge far too
        // little, so it is refused instead of guessed.
        QTest::newRow("coma de miles") << u"1,500"_s << QByteArray();
    }
    void montos()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, cuerpo);
        TabCascos t;
        t.e.servidor.responder("PUT", "/cascos/config/A",
                               Respuesta::json(configJson("A", "Acumulador 12V 45A", "BOSCH", true, 12.5)));
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        FilaConfigCasco *fila = v->fila(u"A"_s);
        QVERIFY(fila);
        // The server sent 150 and the field shows it with two decimals.
        QCOMPARE(fila->monto()->text(), u"150.00"_s);
        // Selecting everything makes the typed text replace "150.00" instead of being added to it.
        fila->monto()->selectAll();
        QTest::keyClicks(fila->monto(), texto);
        // Typing an empty text sends no keys and leaves the selection in place, so Backspace is
        // what empties the field for the "vacio" row.
        if (texto.isEmpty())
            QTest::keyClick(fila->monto(), Qt::Key_Backspace);
        fila->botonGuardar()->click();
        if (cuerpo.isEmpty()) {
            // Compared without waiting: the refusal happens inside the click, before anything
            // reaches the network.
            QCOMPARE(t.textoBarra(), u"Escribe un monto válido"_s);
            QCOMPARE(t.colorBarra(), QColor(0xFFD32F2F));
            // A count of 0 right after the click would prove little, since a request might still
            // be on its way.
            QVERIFY(esperarCalma()); // a refused amount sends nothing
            QCOMPARE(t.e.servidor.cuenta("/cascos/config/A", "PUT"), 0);
            // The refused text stays exactly as typed so that it can be corrected, without being
            // trimmed or reformatted.
            QCOMPARE(v->fila(u"A"_s)->monto()->text(), texto);
            return;
        }
        QTRY_COMPARE(t.e.servidor.cuenta("/cascos/config/A", "PUT"), 1);
        // The comparison is byte by byte, so the order of the keys and the decimal in "80.0" are
        // part of what is checked.
        QCOMPARE(t.e.servidor.solicitudesA("/cascos/config/A").constFirst().cuerpo, cuerpo);
    }

    void cargaFallida()
    {
        TabCascos t;
        // Replaces the good answer before the tab opens, because the first load happens as soon as
        // the view is shown.
        t.e.servidor.responder("GET", "/cascos/config/E1",
                               Respuesta::error(400, u"Sin permiso para ver productos"_s));
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        // No retry is needed: abrir() has already waited for the load to end, and the message must
        // be up by then.
        QCOMPARE(t.textoBarra(), u"Sin permiso para ver productos"_s);
        QCOMPARE(t.colorBarra(), QColor(0xFFD32F2F));
        QVERIFY(v->configuraciones().isEmpty());
    }

    // A refused save keeps the row as typed and reloads nothing.
    void guardadoRechazado()
    {
        TabCascos t;
        t.e.servidor.responder("PUT", "/cascos/config/A",
                               Respuesta::error(400, u"Producto inactivo"_s));
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        FilaConfigCasco *fila = v->fila(u"A"_s);
        fila->monto()->selectAll();
        QTest::keyClicks(fila->monto(), u"175"_s);
        fila->botonGuardar()->click();
        QTRY_COMPARE(t.textoBarra(), u"Producto inactivo"_s);
        QCOMPARE(t.colorBarra(), QColor(0xFFD32F2F));
        // The single request is the first load. A second one would mean that the refused save had
        // reloaded the list.
        QCOMPARE(t.e.servidor.cuenta("/cascos/config/E1"), 1);
        QCOMPARE(v->fila(u"A"_s)->monto()->text(), u"175"_s);
        // The button has to be usable again so that the same amount can be sent once more.
        QVERIFY(v->fila(u"A"_s)->botonGuardar()->isEnabled());
    }

    // `encendido` is the state before the click, so the body carries the opposite. Switching A off
    // still sends its 150.0: the amount is kept, not reset to zero.
    void interruptor_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("encendido");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("encender") << u"B"_s << false << u"0.00"_s
                                  << R"({"requiere_casco":true,"monto_casco":0.0})"_ba;
        QTest::newRow("apagar") << u"A"_s << true << u"150.00"_s
                                << R"({"requiere_casco":false,"monto_casco":150.0})"_ba;
    }
    void interruptor()
    {
        QFETCH(QString, id);
        QFETCH(bool, encendido);
        QFETCH(QString, monto);
        QFETCH(QByteArray, cuerpo);
        TabCascos t;
        // The prefix covers both products with one script. It applies to PUT, so the GET that
        // loads the settings keeps its own answer.
        t.e.servidor.responder("PUT", Ruta::prefijo("/cascos/config/"),
                               Respuesta::json(configJson("B", "Alternador 90A", "Valeo", true, 0)));
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        FilaConfigCasco *fila = v->fila(id);
        QCOMPARE(fila->interruptor()->isChecked(), encendido);
        QCOMPARE(fila->monto()->text(), monto);
        QCOMPARE(fila->monto()->isEnabled(), encendido);
        fila->interruptor()->click();
        // The field follows the switch at once, before saving, and goes opposite to its starting
        // state.
        QCOMPARE(fila->monto()->isEnabled(), !encendido);
        // Moving the switch is a local edit; the request leaves with the save button.
        QCOMPARE(t.e.servidor.cuenta(Ruta::prefijo("/cascos/config/"), "PUT"), 0);
        fila->botonGuardar()->click();
        QTRY_COMPARE(t.e.servidor.cuenta(Ruta::prefijo("/cascos/config/"), "PUT"), 1);
        const Solicitud s = t.e.servidor.solicitudesA(Ruta::prefijo("/cascos/config/"), "PUT").constFirst();
        // Because the scripted route accepts any product, the path is checked here to make sure
        // that the right one was saved.
        QCOMPARE(s.ruta, u"/cascos/config/"_s + id);
        QCOMPARE(s.cuerpo, cuerpo);
    }

    // Case does not matter and every word has to match. "acumulador 60a" leaves out the 45A
    // battery, and "bosch valeo" finds nothing because the two brands belong to different
    // products.
    void filtro_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QStringList>("esperados");
        QTest::newRow("vacio") << QString()
                               << QStringList{u"Acumulador 12V 45A"_s, u"Alternador 90A"_s,
                                              u"Acumulador 12V 60A"_s};
        QTest::newRow("marca") << u"bosch"_s << QStringList{u"Acumulador 12V 45A"_s};
        QTest::newRow("dos palabras") << u"acumulador 60a"_s << QStringList{u"Acumulador 12V 60A"_s};
        QTest::newRow("sku") << u"sku-b"_s << QStringList{u"Alternador 90A"_s};
        QTest::newRow("nada") << u"bosch valeo"_s << QStringList{};
    }
    void filtro()
    {
        QFETCH(QString, filtro);
        QFETCH(QStringList, esperados);
        TabCascos t;
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        // Taken after the load, so any request made by the filter would raise the total.
        const int pedidos = t.e.servidor.total();
        v->busqueda()->setText(filtro);
        // Compared right after setText(): the filter is expected to apply at once, on the products
        // already loaded.
        QCOMPARE(nombres(v), esperados);
        QCOMPARE(v->filas().size(), esperados.size());
        QCOMPARE(t.e.servidor.total(), pedidos);
    }

    void edicionesSobrevivenAlFiltro()
    {
        TabCascos t;
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        FilaConfigCasco *c = v->fila(u"C"_s);
        c->monto()->selectAll();
        QTest::keyClicks(c->monto(), u"99"_s);
        v->busqueda()->setText(u"bosch"_s);
        // C's row no longer exists under this filter, so `c` must not be used from here on; the
        // row is asked for again below.
        QVERIFY(!v->fila(u"C"_s));
        v->busqueda()->setText(QString());
        // C was loaded with 200, so "99" can only come from the edit kept apart from the row.
        QCOMPARE(v->fila(u"C"_s)->monto()->text(), u"99"_s);
    }

    // Saving one row keeps another row's unsaved edit; the saved row shows the server's values.
    void guardarConservaOtrasEdiciones()
    {
        TabCascos t;
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        FilaConfigCasco *c = v->fila(u"C"_s);
        c->monto()->selectAll();
        QTest::keyClicks(c->monto(), u"99"_s);
        FilaConfigCasco *a = v->fila(u"A"_s);
        a->monto()->selectAll();
        QTest::keyClicks(a->monto(), u"175"_s);
        Json despues = configsJson();
        // The server answers 180 although 175 was typed. With equal values the test could not tell
        // whether the row shows the reloaded amount or the typed one.
        despues[0]["monto_casco"] = 180;
        // Scripted after the first load, so it reaches just the reload that follows the save. C
        // still comes as "200" there, and its typed 99 has to win.
        t.e.servidor.responder("GET", "/cascos/config/E1", Respuesta::json(despues));
        // Applied by the server: an unreadable answer still counts as saved.
        t.e.servidor.responder("PUT", "/cascos/config/A", Respuesta::cruda("ok", "text/plain", 200));
        a->botonGuardar()->click();
        // Two requests: the first load and the reload after the save.
        QTRY_COMPARE(t.e.servidor.cuenta("/cascos/config/E1"), 2);
        // The count goes up when the request arrives, which is before the rows have the new
        // values, so the end of the load is waited for too.
        QTRY_VERIFY(!v->cargando());
        QCOMPARE(v->fila(u"A"_s)->monto()->text(), u"180.00"_s);
        QCOMPARE(v->fila(u"C"_s)->monto()->text(), u"99"_s);
        // The unreadable 200 must not be reported as an error.
        QVERIFY(!barraActual(t.tab.get()));
    }

    // Only the rows on screen exist, and they follow the scroll.
    void muchasFilas()
    {
        Json lista = Json::array();
        // c_str() points into strings that live until the end of the statement, by which time
        // configJson() has copied them into the object.
        for (int i = 0; i < 5000; ++i)
            lista.push_back(configJson(("P" + std::to_string(i)).c_str(),
                                       ("Producto " + std::to_string(i)).c_str(), "LTH", false, 0));
        TabCascos t;
        t.e.servidor.responder("GET", "/cascos/config/E1", Respuesta::json(lista));
        ConfigCascosView *v = abrir(t);
        QVERIFY(v);
        QCOMPARE(v->visibles().size(), 5000);
        // All 5000 products pass the filter but few have a widget. The bound of 40 leaves room for
        // the window height set in TabCascos::abrir().
        QVERIFY(v->filas().size() < 40);
        FilaConfigCasco *p0 = v->fila(u"P0"_s);
        p0->interruptor()->click(); // the amount takes typing only with the switch on
        p0->monto()->selectAll();
        QTest::keyClicks(p0->monto(), u"12"_s);
        // Jumping to the end reuses the row widgets for other products, so `p0` no longer stands
        // for P0 after this.
        v->barra()->setValue(v->barra()->maximum());
        QVERIFY(v->fila(u"P4999"_s));
        QVERIFY(!v->fila(u"P0"_s));
        v->barra()->setValue(0);
        // The amount and the switch come back from the stored edit, not from a widget that stayed
        // alive.
        QCOMPARE(v->fila(u"P0"_s)->monto()->text(), u"12"_s);
        QVERIFY(v->fila(u"P0"_s)->interruptor()->isChecked());
        // P1 was never touched. A value other than 0.00 would mean that P0's edit had leaked into
        // another product through a reused row.
        QCOMPARE(v->fila(u"P1"_s)->monto()->text(), u"0.00"_s);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included after
// it.
TOVARAL_PRUEBA(TstCascosConfig)
#include "tst_cascos_config.moc"
