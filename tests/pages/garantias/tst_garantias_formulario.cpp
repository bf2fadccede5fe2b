// "Nuevo registro" against the fake server: the product matches on every keystroke, the
// customer's recent sales (the last customer chosen wins), the quantity check and the
// registration with its body, its reset and its failure.
#include "core/utils/fechas.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/etiqueta_recortada.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "garantias_prueba.h"
#include "registro_pruebas.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QStringList nombres(const QList<Producto> &productos)
{
    QStringList lista;
    for (const Producto &p : productos)
        lista << p.idProducto;
    return lista;
}

Json ventaRmaJson(const char *id, const char *folio, double total, const char *fecha)
{
    Json v{{"id_venta", id}, {"folio_display", folio}, {"total", total}, {"detalles", Json::array()}};
    if (fecha)
        v["fecha_venta"] = fecha;
    return v;
}

void escribir(QLineEdit *campo, const QString &texto)
{
    campo->clear();
    QTest::keyClicks(campo, texto);
}

// Each row shows its own product's name and brand, none left from a product it showed before,
// and it is on screen where the list puts it.
void celdasDeSusProductos(NuevoRmaView *f)
{
    const QList<Producto> productos = f->coincidencias();
    QListWidget *lista = f->listaCoincidencias();
    for (int i = 0; i < productos.size(); ++i) {
        QWidget *celda = lista->itemWidget(lista->item(i));
        QVERIFY(celda);
        QVERIFY(celda->isVisibleTo(lista));
        QCOMPARE(celda->findChild<EtiquetaRecortada *>(u"nombre"_s)->textoCompleto(),
                 productos.at(i).nombre);
        const auto *marca = celda->findChild<EtiquetaRecortada *>(u"marca"_s);
        const QString esperada = productos.at(i).marca.value_or(QString());
        QCOMPARE(!marca->isHidden(), !esperada.isEmpty());
        if (!esperada.isEmpty())
            QCOMPARE(marca->textoCompleto(), esperada);
    }
}

} // namespace

class TstGarantiasFormulario : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    void coincidencias_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("mas de ocho") << u"filtro"_s
                                     << QStringList{u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s,
                                                    u"F5"_s, u"F6"_s, u"F7"_s, u"F8"_s};
        QTest::newRow("sin acento") << u"BUJIA"_s << QStringList{u"B1"_s};
        QTest::newRow("codigo de barras") << u"750123"_s << QStringList{u"C1"_s};
        QTest::newRow("numero OEM") << u"oem-9988"_s << QStringList{u"O1"_s};
        QTest::newRow("marca") << u"marca 10"_s << QStringList{u"F10"_s};
        QTest::newRow("dos palabras") << u"filtro 3"_s << QStringList{u"F3"_s};
        // Typed on after "filtro", whose eight matches end before F10.
        QTest::newRow("tras las ocho primeras") << u"filtro 1"_s << QStringList{u"F1"_s, u"F10"_s};
        // "a" shows eight filters with their brands; "ag" leaves one pump without a brand.
        QTest::newRow("de una marca a ninguna") << u"agua"_s << QStringList{u"O1"_s};
        QTest::newRow("nada") << u"escape"_s << QStringList{};
        QTest::newRow("espacios") << u"   "_s << QStringList{};
    }
    void coincidencias()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, ids);
        PaginaGarantias p;
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        escribir(f->busqueda(), texto);
        QCOMPARE(nombres(f->coincidencias()), ids);
        QCOMPARE(f->listaCoincidencias()->count(), ids.size());
        QCOMPARE(f->listaCoincidencias()->isVisibleTo(f), !ids.isEmpty());
        // Typed a letter at a time, the rows were bound to other products before.
        celdasDeSusProductos(f);
    }

    // Deleting widens the search again: what the narrower query passed over comes back.
    void borrarEnsancha()
    {
        PaginaGarantias p;
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        escribir(f->busqueda(), u"filtro 10"_s);
        QCOMPARE(nombres(f->coincidencias()), QStringList{u"F10"_s});
        QTest::keyClick(f->busqueda(), Qt::Key_Backspace);
        QCOMPARE(nombres(f->coincidencias()), (QStringList{u"F1"_s, u"F10"_s}));
        QCOMPARE(f->listaCoincidencias()->count(), 2);
        // The row added back takes the widget of one dropped on the way in.
        celdasDeSusProductos(f);
        // Cleared and typed again, every row comes back shown and bound to its product.
        escribir(f->busqueda(), u"filtro"_s);
        QCOMPARE(f->listaCoincidencias()->count(), 8);
        celdasDeSusProductos(f);
    }

    // A pick fills the field without counting as an edit; typing afterwards forgets it, and
    // registering then asks for a product.
    void elegirYEditar()
    {
        PaginaGarantias p;
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        QCOMPARE(f->findChild<QWidget *>(u"formulario"_s)->width(), 640);
        escribir(f->busqueda(), u"bujia"_s);
        f->elegirCoincidencia(0);
        QCOMPARE(f->busqueda()->text(), u"Bujía iridio"_s);
        QVERIFY(f->productoElegido());
        QVERIFY(f->marcaElegido()->isVisible());
        QCOMPARE(nombres(f->coincidencias()), QStringList{u"B1"_s});

        QTest::keyClick(f->busqueda(), Qt::Key_Backspace);
        QVERIFY(!f->productoElegido());
        QVERIFY(!f->marcaElegido()->isVisible());
        f->campoMotivo()->establecerTexto(u"No enciende"_s);
        f->botonRegistrar()->click();
        QTRY_COMPARE(p.textoBarra(), u"Selecciona el producto que se está devolviendo"_s);
        QCOMPARE(p.colorBarra(), QColor(0xFFD32F2F));
        QCOMPARE(p.e.servidor.cuenta("/rma", "POST"), 0);
    }

    void ventasDelCliente()
    {
        PaginaGarantias p;
        p.e.servidor.responder(
            "GET", "/ventas/E1",
            Respuesta::json(Json::array({ventaRmaJson("V1", "F-12", 1234.5, "2024-05-01T16:30:00Z"),
                                         ventaRmaJson("V2", "F-13", 80, nullptr)})));
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        QVERIFY(!f->campoVenta());
        QCOMPARE(textosCombo(f->campoCliente()->combo()),
                 (QStringList{u"Sin cliente"_s, u"Taller Ruiz"_s, u"Flotilla Sur"_s}));
        f->elegirCliente(u"C1"_s);
        QVERIFY(f->buscandoVentas());
        QVERIFY(f->campoVenta());
        QTRY_VERIFY(!f->buscandoVentas());
        // The cores tab, shown first, searched the sales before.
        QCOMPARE(p.e.servidor.solicitudesA("/ventas/E1").constLast().consultaCruda,
                 "dias=180&limit=20&solo_con_casco_pendiente=false&id_cliente=C1"_ba);
        QCOMPARE(textosCombo(f->campoVenta()->combo()),
                 (QStringList{u"Sin venta asociada"_s, u"F-12 · $1,234.50 · 01/05/24 10:30"_s,
                              u"F-13 · $80.00 · —"_s}));
        QCOMPARE(f->campoVenta()->textoPista(), u"2 encontradas. Campo opcional."_s);

        // Without sales: the count says 0 and only "no sale" is offered.
        p.e.servidor.responder("GET", "/ventas/E1", Respuesta::json(Json::array()));
        f->elegirCliente(u"C2"_s);
        QTRY_VERIFY(!f->buscandoVentas());
        QCOMPARE(textosCombo(f->campoVenta()->combo()), QStringList{u"Sin venta asociada"_s});
        QCOMPARE(f->campoVenta()->textoPista(), u"0 encontradas. Campo opcional."_s);

        f->elegirCliente(QString());
        QVERIFY(!f->campoVenta());
    }

    // C1's sales come late, after C2 was chosen: only C2's sales are offered.
    void ventasTardiasDeOtroCliente()
    {
        PaginaGarantias p;
        p.e.servidor.responderCon("GET", "/ventas/E1", [](const Solicitud &s) {
            if (s.valorConsulta(u"id_cliente"_s) == u"C1"_s)
                return Respuesta::json(Json::array({ventaRmaJson("V1", "F-1", 10, nullptr)}))
                    .conDemora(500ms);
            return Respuesta::json(Json::array({ventaRmaJson("V2", "F-2", 20, nullptr)}));
        });
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        f->elegirCliente(u"C1"_s);
        QVERIFY(p.e.servidor.esperarSolicitudes(6));
        f->elegirCliente(u"C2"_s);
        QTRY_COMPARE(f->ventas().size(), 1);
        QVERIFY(esperarQueLleguenTodas(p.e.servidor, "/ventas/E1")); // C1's, dropped
        QCOMPARE(f->ventas().size(), 1);
        QCOMPARE(f->ventas()[0].idVenta, u"V2"_s);
        QVERIFY(!f->buscandoVentas());
    }

    void cantidad_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("enviada"); // 0: nothing sent
        QTest::newRow("cero") << u"0"_s << 0;
        QTest::newRow("negativa") << u"-2"_s << 0;
        QTest::newRow("letras") << u"abc"_s << 0;
        QTest::newRow("vacia") << QString() << 0;
        QTest::newRow("decimal") << u"1.5"_s << 0;
        QTest::newRow("tres") << u"3"_s << 3;
    }
    void cantidad()
    {
        QFETCH(QString, texto);
        QFETCH(int, enviada);
        PaginaGarantias p;
        p.e.servidor.responder("POST", "/rma", Respuesta::json(rmaJson(u"R9"_s), 201));
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        escribir(f->busqueda(), u"oem"_s);
        f->elegirCoincidencia(0);
        f->campoMotivo()->establecerTexto(u"Gotea"_s);
        f->campoCantidad()->establecerTexto(texto);
        f->botonRegistrar()->click();
        if (!enviada) {
            QCOMPARE(f->campoCantidad()->error(), u"Escribe una cantidad válida."_s);
            QVERIFY(esperarCalma()); // a refused form sends nothing
            QCOMPARE(p.e.servidor.cuenta("/rma", "POST"), 0);
            return;
        }
        QTRY_COMPARE(p.e.servidor.cuenta("/rma", "POST"), 1);
        QCOMPARE(p.e.servidor.solicitudesA("/rma", "POST").value(0).json->at("cantidad"),
                 Json(enviada));
    }

    // Everything chosen goes in the body; success empties the form and shows "Mis RMA" with
    // the reloaded list.
    void registroCompleto()
    {
        PaginaGarantias p;
        p.e.servidor.responder(
            "GET", "/ventas/E1",
            Respuesta::json(Json::array({ventaRmaJson("V1", "F-12", 10, nullptr)})));
        p.e.servidor.responder("POST", "/rma",
                               Respuesta::json(rmaJson(u"R9"_s), 201).conDemora(300ms));
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        escribir(f->busqueda(), u"bomba"_s);
        f->elegirCoincidencia(0);
        f->elegirCliente(u"C1"_s);
        QTRY_VERIFY(!f->buscandoVentas());
        QComboBox *venta = f->campoVenta()->combo();
        venta->setCurrentIndex(1);
        emit venta->activated(1);
        f->campoProveedor()->establecerValor(u"PV1"_s);
        f->campoCantidad()->establecerTexto(u"2"_s);
        f->campoMotivo()->establecerTexto(u"  Fuga de aceite "_s);
        f->campoNotas()->establecerTexto(u" Caja abierta "_s);
        p.e.servidor.responder("GET", "/rma/E1",
                               Respuesta::json(Json::array({rmaJson(u"R9"_s)})));

        f->botonRegistrar()->click();
        QVERIFY(f->guardando());
        QCOMPARE(f->botonRegistrar()->text(), u"Registrando..."_s);
        QVERIFY(!f->botonRegistrar()->isEnabled());
        f->botonRegistrar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.tab()->subPestanas()->pestanaActual(), 1, 5000);
        QCOMPARE(p.e.servidor.cuenta("/rma", "POST"), 1);
        QCOMPARE(p.e.servidor.solicitudesA("/rma", "POST").value(0).cuerpo,
                 R"({"id_empresa":"E1","id_producto":"O1","id_cliente":"C1","id_venta":"V1",)"
                 R"("id_proveedor":"PV1","cantidad":2,"motivo":"Fuga de aceite",)"
                 R"("notas":"Caja abierta"})"_ba);
        QTRY_VERIFY(p.tab()->lista() && p.tab()->lista()->tarjetas().size() == 1);
        QCOMPARE(p.tab()->lista()->tarjetas()[0]->rma().idRma, u"R9"_s);
        QVERIFY(p.textoBarra().isEmpty());

        // Back on the form: empty, quantity 1.
        p.tab()->subPestanas()->mostrarPestana(0);
        f = p.formulario();
        QVERIFY(f->busqueda()->text().isEmpty());
        QCOMPARE(f->campoCantidad()->texto(), u"1"_s);
        QVERIFY(f->campoMotivo()->texto().isEmpty());
    }

    // A failed registration keeps every input and gives the button back. One that went out
    // unanswered may be registered: the list is reloaded behind the form.
    void registroFallidoConservaTodo_data()
    {
        QTest::addColumn<bool>("sinRespuesta");
        QTest::newRow("rechazado") << false;
        QTest::newRow("sin respuesta") << true;
    }
    void registroFallidoConservaTodo()
    {
        QFETCH(bool, sinRespuesta);
        PaginaGarantias p;
        p.e.servidor.responder("POST", "/rma", Respuesta::error(400, u"Producto sin garantía"_s));
        if (sinRespuesta)
            p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        QVERIFY(p.abrirRma());
        const int listas = p.e.servidor.cuenta("/rma/E1", "GET");
        NuevoRmaView *f = p.formulario();
        escribir(f->busqueda(), u"balata"_s);
        f->elegirCoincidencia(0);
        f->campoCantidad()->establecerTexto(u"4"_s);
        f->campoMotivo()->establecerTexto(u"Ruido"_s);
        f->campoNotas()->establecerTexto(u"Urgente"_s);
        f->campoProveedor()->establecerValor(u"PV1"_s);
        f->botonRegistrar()->click();
        if (sinRespuesta) {
            // The reloaded list, without the claim, proves nothing: the warning stays, with
            // the absence on a second line.
            QTRY_VERIFY2(p.textoBarra().endsWith(GuardiaReenvio::textoTodaviaNo()),
                         qPrintable(p.textoBarra()));
            QVERIFY(p.textoBarra().startsWith(u"No sabemos si se guardó"_s));
            QVERIFY(f->guardia()->dudosa());
            QCOMPARE(p.e.servidor.cuenta("/rma/E1", "GET"), listas + 1);
        } else {
            QTRY_COMPARE(p.textoBarra(), u"Producto sin garantía"_s);
            QCOMPARE(p.colorBarra(), QColor(0xFFD32F2F));
        }
        QCOMPARE(p.e.servidor.cuenta("/rma", "POST"), 1);
        QTRY_VERIFY(!f->guardando());
        // Off while the reload says whether it was registered.
        QTRY_VERIFY(f->botonRegistrar()->isEnabled());
        QCOMPARE(f->botonRegistrar()->text(), u"Registrar recepción"_s);
        QCOMPARE(f->busqueda()->text(), u"Balata"_s);
        QVERIFY(f->productoElegido());
        QCOMPARE(f->campoCantidad()->texto(), u"4"_s);
        QCOMPARE(f->campoMotivo()->texto(), u"Ruido"_s);
        QCOMPARE(f->campoNotas()->texto(), u"Urgente"_s);
        QCOMPARE(f->campoProveedor()->valor(), std::optional(u"PV1"_s));
        QCOMPARE(p.tab()->subPestanas()->pestanaActual(), 0);
    }

    // A blank reason stops before the product check and sends nothing.
    void motivoObligatorio()
    {
        PaginaGarantias p;
        QVERIFY(p.abrirRma());
        NuevoRmaView *f = p.formulario();
        f->campoMotivo()->establecerTexto(u"   "_s);
        f->botonRegistrar()->click();
        QCOMPARE(f->campoMotivo()->error(), u"Este campo es obligatorio."_s);
        QVERIFY(p.textoBarra().isEmpty());
        QCOMPARE(p.e.servidor.cuenta("/rma", "POST"), 0);
    }
};

TOVARAL_PRUEBA(TstGarantiasFormulario)
#include "tst_garantias_formulario.moc"
