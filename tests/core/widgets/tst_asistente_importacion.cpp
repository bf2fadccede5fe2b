/*
 * Drives the import wizard from file choice to summary against a fake server. A chosen file is
 * checked, posted for a preview and shown as a column mapping; once the obligatory fields have
 * columns, subirArchivo posts it and the dialog ends on the result, or goes back to the mapping
 * with an error or an interruption warning. Each test gets its own server start and stop, and
 * replies are registered before the step that requests them. Other tests run the real open and
 * save dialogs, answered by a timer, and compare the templates with golden files.
 */
#include "con_servidor.h"
#include "core/utils/json.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "pages/clientes/importar_clientes.h"
#include "pages/cuentas/importacion_saldos.h"
#include "pages/productos/importar_productos.h"
#include "registro_pruebas.h"
#include "vista_prueba.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;

namespace {

// The three fields cover the three cases of detection: a valid column, none, and index 9, which
// lies outside the three headers. The total of 1234 is larger than the one sample row so that the
// thousands separator shows.
const char *kVista = R"({"encabezados_archivo": ["Nombre", "Precio", "Clave"],
    "campos": [{"campo": "nombre", "etiqueta": "Nombre", "obligatorio": true,
                "columna_detectada_indice": 0},
               {"campo": "precio_venta", "etiqueta": "Precio", "obligatorio": true,
                "columna_detectada_indice": null},
               {"campo": "sku", "etiqueta": "SKU", "obligatorio": false,
                "columna_detectada_indice": 9}],
    "campos_obligatorios_sin_detectar": ["precio_venta"],
    "filas_muestra": [["Balata", "320"]], "total_filas": 1234})";

// Every call yields a copy of the same file. The coroutine reads archivo through the lambda
// object, so the callable has to live until its task ends.
SeleccionarArchivo archivoFijo(ArchivoSeleccionado archivo)
{
    return [archivo]() -> QCoro::Task<std::optional<ArchivoSeleccionado>> { co_return archivo; };
}

// Ends with no path, as a save that did not take place, for tests that never ask for a template.
GuardarArchivo sinGuardar()
{
    return [](QString, QByteArray, QString) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
}

// A file that cannot be opened gives an empty array instead of a failure, so plantillas checks for
// emptiness before it compares.
QByteArray leerGoldenImportacion(const QString &nombre)
{
    QFile archivo(qEnvironmentVariable("TOVARAL_TEST_SOURCE_DIR") +
                  u"/tests/core/widgets/golden/"_s + nombre);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// Answers the next file dialog that shows: picks `ruta`, or cancels when `ruta` is empty.
class RespuestaDeDialogo
{
public:
    // The dialog opens inside a call the test is waiting on, so it can only be answered from the
    // event loop: the timer looks for it every 20 ms. Create this object before starting that call
    // and keep it alive until the call ends, since the timer's handler uses its members.
    explicit RespuestaDeDialogo(QString ruta)
    {
        _temporizador.setInterval(20);
        QObject::connect(&_temporizador, &QTimer::timeout, [this, ruta] {
            const auto ventanas = QApplication::topLevelWidgets();
            for (QWidget *ventana : ventanas) {
                auto *dialogo = qobject_cast<QFileDialog *>(ventana);
                if (!dialogo || !dialogo->isVisible())
                    continue;
                // Stopped before the answer is given, so a later tick cannot answer the same
                // dialog twice or take another one. One object therefore serves one dialog.
                _temporizador.stop();
                // These are read before answering, because selectFile below replaces the name the
                // dialog proposed.
                titulo = dialogo->windowTitle();
                filtros = dialogo->nameFilters();
                propuesto = QFileInfo(dialogo->selectedFiles().value(0)).fileName();
                if (ruta.isEmpty()) {
                    dialogo->reject();
                } else {
                    // selectFile leaves the name field alone while it has the focus.
                    if (QWidget *foco = dialogo->focusWidget())
                        foco->clearFocus();
                    dialogo->selectFile(ruta);
                    // accept is protected in QFileDialog but public in QDialog, so the cast makes
                    // the call possible, and virtual dispatch still reaches the file dialog's
                    // version.
                    static_cast<QDialog *>(dialogo)->accept(); // its own checks run
                }
                return;
            }
        });
        _temporizador.start();
    }

    // These stay empty until a dialog has been answered, so a test that compares the title also
    // proves that the dialog appeared.
    QString titulo;
    QStringList filtros;
    QString propuesto;

private:
    QTimer _temporizador;
};

enum class Clase { productos, clientes, saldosCxC, saldosCxP };

// The caller owns the dialog even when padre is given. It has to be destroyed before its parent,
// or the parent would delete it first and the unique_ptr would delete it again.
std::unique_ptr<AsistenteImportacion> crear(Clase clase, GuardarArchivo guardar,
                                            QWidget *padre = nullptr,
                                            SeleccionarArchivo seleccionar = {})
{
    // Template tests never choose a file, so a one-byte CSV in memory is enough to fill the
    // argument.
    if (!seleccionar)
        seleccionar = archivoFijo(ArchivoSeleccionado::enMemoria(u"a.csv"_s, "a"));
    switch (clase) {
    case Clase::productos:
        return std::make_unique<ImportarProductosDialog>(u"e1"_s, seleccionar, guardar, padre);
    case Clase::clientes:
        return std::make_unique<ImportarClientesDialog>(u"e1"_s, seleccionar, guardar, padre);
    case Clase::saldosCxC:
        return std::make_unique<ImportarSaldosCxCDialog>(u"e1"_s, seleccionar, guardar, padre);
    case Clase::saldosCxP:
        return std::make_unique<ImportarSaldosCxPDialog>(u"e1"_s, seleccionar, guardar, padre);
    }
    return nullptr;
}

} // namespace

// addColumn and QFETCH carry the value in a QVariant, which needs the metatype. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Clase)

class TstAsistenteImportacion : public QObject
{
    Q_OBJECT
    ConServidor _servidor;

    // A products wizard on the mapping view of "lista.csv".
    std::unique_ptr<ImportarProductosDialog> enMapeo()
    {
        // The reply has to be in place before elegirArchivo posts the file. The dialog comes back
        // with precio_venta unassigned, so each test that uploads has to choose its column first.
        _servidor->responder("POST", "/productos/e1/importar/previsualizar",
                             Respuesta::json(parsearJson(kVista)));
        auto dialogo = std::make_unique<ImportarProductosDialog>(
            u"e1"_s, archivoFijo(ArchivoSeleccionado::enMemoria(u"lista.csv"_s, "a,b\n1,2\n")),
            sinGuardar());
        esperar(dialogo->elegirArchivo());
        return dialogo;
    }

private slots:
    // Qt Test calls this before each test and each row, and skips the body if the check fails, so
    // no test runs without its server.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    void revisionDelArchivo_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<qint64>("tamano");
        QTest::addColumn<QString>("aviso");
        const QString formato = u"Formato no soportado. Elige un archivo CSV o Excel (.xlsx)."_s;
        // The limit is 10 × 1024 × 1024 = 10,485,760 bytes and is itself allowed; the next row
        // adds one byte and is refused.
        QTest::newRow("limite") << u"a.csv"_s << qint64(10'485'760) << QString();
        QTest::newRow("grande") << u"a.csv"_s << qint64(10'485'761)
                                << u"El archivo es demasiado grande (máximo 10 MB)."_s;
        // The extension is compared without regard to case.
        QTest::newRow("mayusculas") << u"LISTA.XLSX"_s << qint64(5) << QString();
        QTest::newRow("sin punto") << u"lista"_s << qint64(5) << formato;
        QTest::newRow("punto final") << u"lista."_s << qint64(5) << formato;
        QTest::newRow("csv vacio") << u"a.csv"_s << qint64(0) << u"El archivo está vacío."_s;
        // The format is judged before the size: an empty .txt gets the format notice, while an
        // empty .csv gets the one about being empty.
        QTest::newRow("txt vacio") << u"a.txt"_s << qint64(0) << formato;
    }
    void revisionDelArchivo()
    {
        QFETCH(QString, nombre);
        QFETCH(qint64, tamano);
        QFETCH(QString, aviso);
        _servidor->responder("POST", "/productos/e1/importar/previsualizar",
                             Respuesta::json(parsearJson(kVista)));
        // The size is what is checked: the bytes of a large file are never read.
        ArchivoSeleccionado archivo{nombre, tamano > 0 ? QByteArray("x") : QByteArray(), tamano};
        ImportarProductosDialog dialogo(u"e1"_s, archivoFijo(archivo), sinGuardar());
        esperar(dialogo.elegirArchivo());
        QCOMPARE(dialogo.aviso().value_or(QString()), aviso);
        // The two outcomes exclude each other: a file with no notice reaches the mapping, and one
        // with a notice does not.
        QCOMPARE(dialogo.estado() == AsistenteImportacion::Estado::mapeo, aviso.isEmpty());
    }

    void mapeoYSubida()
    {
        auto dialogo = enMapeo();
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::mapeo);
        QCOMPARE(dialogo->findChild<QLabel *>(u"totalFilas"_s)->text(),
                 u"1,234 filas con datos en \"lista.csv\""_s);
        // precio_venta is obligatory and has no column yet, which blocks the import.
        QVERIFY(!dialogo->botonImportar()->isEnabled());
        // The index outside the headers counts as unassigned.
        QCOMPARE(dialogo->mapeo().at(2).second, std::nullopt);
        // Only precio_venta is marked. sku has no usable column either, but it is optional.
        QCOMPARE(dialogo->findChildren<QLabel *>(u"faltaAsignar"_s).size(), 1);

        auto selectores = dialogo->findChildren<QComboBox *>(u"selectorColumna"_s);
        // Emitting activated stands for a choice by the user. Item 1 is column 0, as the mapping
        // sent below shows, so the other tests emit 2 to pick "Precio", column 1.
        selectores.at(1)->activated(1); // "Nombre": two fields may share a column
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());

        _servidor->responder("POST", "/productos/e1/importar",
                             Respuesta::error(422, u"Columna precio inválida"_s));
        // The small window makes the body taller than its viewport, so that the error could be out
        // of sight.
        dialogo->resize(560, 420);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo.get()));
        esperar(dialogo->subirArchivo());
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::mapeo);
        QCOMPARE(dialogo->error(), std::optional(u"Columna precio inválida"_s));
        // Shown where the person looks, not below the sample table.
        QScrollArea *area = dialogo->desplazable();
        // The label is looked up again on each try, and its rectangle, moved into viewport
        // coordinates, has to lie wholly inside: a label cut by the edge does not count.
        const auto errorEnVista = [area] {
            auto *error = area->widget()->findChild<QLabel *>(u"error"_s);
            return error && error->isVisible() &&
                   area->viewport()->rect().contains(
                       QRect(error->mapTo(area->viewport(), QPoint()), error->size()));
        };
        // Without something to scroll, the visibility check below would pass wherever the label
        // was placed.
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY(errorEnVista());
        const Solicitud enviada = _servidor->solicitudesA("/productos/e1/importar").constLast();
        // The second part carries the mapping from field to column. Both fields point to column 0,
        // and sku is left out instead of being sent with its index of 9.
        QCOMPARE(enviada.partes.at(1).datos, QByteArray(R"({"nombre":0,"precio_venta":0})"));
        // Asking for another file does not clear the error of the failed upload.
        dialogo->elegirOtroArchivo();
        QCOMPARE(dialogo->error(), std::optional(u"Columna precio inválida"_s));
    }

    // An upload with no answer: the reload after it rebuilds the body, and the interruption's
    // warning, below the sample table, stays in view.
    void interrupcionSigueALaVistaTrasRecargar()
    {
        auto dialogo = enMapeo();
        dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());
        // This lambda captures nothing, so its coroutine does not depend on the lambda object,
        // which is moved away below.
        GuardiaReenvio::Recargar recargar = []() -> QCoro::Task<ResultadoRecarga> {
            co_return ResultadoRecarga(true);
        };
        dialogo->guardia()->establecerRevision(std::move(recargar));
        // The spy has to be connected before the upload, or it could miss the signal.
        QSignalSpy revisada(dialogo->guardia(), &GuardiaReenvio::revisada);
        _servidor->responder("POST", "/productos/e1/importar", Respuesta::json(Json::object()));
        // Set after enMapeo, whose preview needs a normal answer, so that it is the upload that
        // loses its connection.
        _servidor->fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        dialogo->resize(560, 420);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo.get()));
        esperar(dialogo->subirArchivo());
        // Waiting for the review to finish makes the checks below look at the body after the
        // reload and not at the one before it.
        QTRY_COMPARE(revisada.count(), 1);
        QCOMPARE(dialogo->avisoInterrumpida(),
                 std::optional(AsistenteImportacion::textoInterrumpida()));
        QScrollArea *area = dialogo->desplazable();
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        // Each try finds the label anew, because a pointer taken earlier could belong to a body
        // already replaced. The null test comes first, since textoEnteroEn is given that label.
        QTRY_VERIFY(area->widget()->findChild<QLabel *>(u"avisoInterrumpida"_s) &&
                    textoEnteroEn(dialogo.get(),
                                  area->widget()->findChild<QLabel *>(u"avisoInterrumpida"_s)));
    }

    // The summary of a write the server applied cannot be read: tell, never invite a retry.
    void respuestaIlegibleTrasSubir()
    {
        auto dialogo = enMapeo();
        dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());
        // productos_creados is 3.0 and not 3, so the summary cannot be decoded although the reply
        // is a success. It is sent as raw text so that the number arrives exactly as written.
        _servidor->responder(
            "POST", "/productos/e1/importar",
            Respuesta::cruda(R"({"total_filas": 3, "productos_creados": 3.0,
                "productos_actualizados": 0, "filas_con_error": 0, "errores": []})",
                             "application/json"));
        esperar(dialogo->subirArchivo());
        QCOMPARE(dialogo->avisoInterrumpida(),
                 std::optional(AsistenteImportacion::textoInterrumpida()));
        // A refused upload sets error, as in mapeoYSubida. Here the rows may already be stored, so
        // the warning and the flag are set instead, and the button stays disabled so that the same
        // rows are not sent again.
        QVERIFY(!dialogo->error());
        QVERIFY(dialogo->posibleCambioSinResumen());
        QVERIFY(!dialogo->botonImportar()->isEnabled());
    }

    void cancelarDejaAviso()
    {
        auto dialogo = enMapeo();
        dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());
        // With no reply coming, the upload stays under way until the test cancels it.
        _servidor->responder("POST", "/productos/e1/importar", Respuesta::nuncaResponde());
        bool terminado = false;
        // Named: the coroutine reaches its captures through the lambda, which must outlive it.
        auto subir = [&]() -> QCoro::Task<> {
            co_await dialogo->subirArchivo();
            terminado = true;
        };
        // A QCoro task starts at once and runs to its first suspension, so the uploading state can
        // be checked on the next line without running the event loop.
        auto subida = subir();
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::subiendo);
        QVERIFY(dialogo->findChild<IndicadorCircular *>(u"giroEspera"_s));
        QVERIFY(!dialogo->botonCerrar()->isEnabled());
        // reject is also what the Escape key calls. During an upload it must leave the dialog as
        // it is.
        dialogo->reject();
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::subiendo);
        // Cancelling before the request arrived would leave nothing in doubt. Once the server has
        // it, the change may have been made, and that is what the warning checked below is about.
        QTRY_COMPARE(_servidor->cuenta("/productos/e1/importar"), 1);
        dialogo->cancelarSubida();
        // The coroutine writes to locals of this test by reference, so it has to finish before the
        // test returns.
        QTRY_VERIFY(terminado);
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::mapeo);
        QCOMPARE(dialogo->avisoInterrumpida(),
                 std::optional(AsistenteImportacion::textoInterrumpida()));
        QVERIFY(dialogo->posibleCambioSinResumen());
    }

    // 20 rejected rows a page; moving scrolls to the top; the close button yields the summary.
    void resultadoPaginado_data()
    {
        QTest::addColumn<int>("conError");
        // 45 rows make pages of 20, 20 and 5. The next row, exactly 20, catches a page count that
        // adds an empty second page.
        QTest::newRow("tres paginas") << 45;
        QTest::newRow("una pagina justa") << 20;
    }
    void resultadoPaginado()
    {
        QFETCH(int, conError);
        auto dialogo = enMapeo();
        dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo->botonImportar() && dialogo->botonImportar()->isEnabled());
        Json errores = Json::array();
        // Row numbers start at 2, as if the header were row 1: i = 1 gives "Fila 2", and the
        // second page opens with i = 21, "Fila 22". Only the first row has a name, which covers
        // the text with and without the parentheses.
        for (int i = 1; i <= conError; ++i)
            errores.push_back({{"fila", i + 1},
                               {"motivo", "Cliente no encontrado"},
                               {"valor_nombre", i == 1 ? Json("Juan Pérez") : Json(nullptr)}});
        Json resumen = {{"total_filas", conError}, {"productos_creados", 0},
                        {"productos_actualizados", 0}, {"filas_con_error", conError},
                        {"errores", errores}};
        _servidor->responder("POST", "/productos/e1/importar", Respuesta::json(resumen));
        esperar(dialogo->subirArchivo());
        QCOMPARE(dialogo->estado(), AsistenteImportacion::Estado::resultado);
        QStringList chips;
        for (QLabel *chip : dialogo->findChildren<QLabel *>(u"textoChip"_s))
            chips << chip->text();
        QCOMPARE(chips, QStringList({u"0 creados"_s, u"0 actualizados"_s,
                                     u"%1 con error"_s.arg(conError)}));
        auto filas = dialogo->findChildren<QWidget *>(u"filaError"_s);
        // Only the rows of the current page exist as widgets, so both cases give 20.
        QCOMPARE(filas.size(), 20);
        QCOMPARE(filas.first()->property("texto").toString(),
                 u"Fila 2 (Juan Pérez): Cliente no encontrado"_s);
        QCOMPARE(filas.at(1)->property("texto").toString(), u"Fila 3: Cliente no encontrado"_s);
        auto *pager = dialogo->findChild<ControlPaginacion *>();
        QVERIFY(pager);
        dialogo->resize(560, 400);
        dialogo->show();
        // The pager exists even for a single page but is hidden then.
        QCOMPARE(pager->isVisibleTo(dialogo.get()), conError > 20);
        if (conError > 20) {
            QScrollBar *barra = dialogo->desplazable()->verticalScrollBar();
            QTRY_VERIFY(barra->maximum() > 0);
            // Starting from the bottom gives meaning to the later check that the bar is back at 0.
            barra->setValue(barra->maximum());
            dialogo->findChild<ControlPaginacion *>()->botonSiguiente()->click();
            QTRY_COMPARE(dialogo->findChildren<QWidget *>(u"filaError"_s)
                             .value(0)
                             ->property("texto")
                             .toString(),
                         u"Fila 22: Cliente no encontrado"_s);
            QTRY_COMPARE(dialogo->desplazable()->verticalScrollBar()->value(), 0);
        }
        QVERIFY(dialogo->resultado());
        QCOMPARE(dialogo->resultado()->filasConError, conError);
        // The same button accepts once there is a summary and rejects before any upload, as
        // cerrarSinSubir checks.
        dialogo->botonCerrar()->click();
        QCOMPARE(dialogo->result(), int(QDialog::Accepted));
    }

    // Closing before any upload yields nothing.
    void cerrarSinSubir()
    {
        auto dialogo = enMapeo();
        dialogo->botonCerrar()->click();
        QCOMPARE(dialogo->result(), int(QDialog::Rejected));
        QVERIFY(!dialogo->resultado());
        QVERIFY(!dialogo->posibleCambioSinResumen());
    }

    // Each kind's template, as its dialog hands it to the saver, against the file written by hand.
    void plantillas_data()
    {
        QTest::addColumn<Clase>("clase");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("titulo");
        // The name serves twice: it is the one proposed to the saver and also that of the golden
        // file.
        QTest::newRow("productos") << Clase::productos << u"plantilla_productos.csv"_s
                                   << u"Guardar plantilla de productos"_s;
        QTest::newRow("clientes") << Clase::clientes << u"plantilla_clientes.csv"_s
                                  << u"Guardar plantilla de clientes"_s;
        QTest::newRow("saldos cxc") << Clase::saldosCxC << u"plantilla_saldos_cxc.csv"_s
                                    << u"Guardar plantilla de saldos por cobrar"_s;
        QTest::newRow("saldos cxp") << Clase::saldosCxP << u"plantilla_saldos_cxp.csv"_s
                                    << u"Guardar plantilla de saldos por pagar"_s;
    }
    void plantillas()
    {
        QFETCH(Clase, clase);
        QFETCH(QString, nombre);
        QFETCH(QString, titulo);
        // Declared before the dialog, because the saver it holds writes to these three by
        // reference.
        QString sugerido;
        QString tituloPedido;
        QByteArray guardado;
        auto dialogo = crear(
            clase, [&](QString n, QByteArray b, QString t) -> QCoro::Task<std::optional<QString>> {
                sugerido = n;
                guardado = b;
                tituloPedido = t;
                // Any path counts as saved; nothing is written to disk.
                co_return u"/tmp/x.csv"_s;
            });
        esperar(dialogo->descargarPlantilla());
        QCOMPARE(sugerido, nombre);
        QCOMPARE(tituloPedido, titulo);
        const QByteArray esperado = leerGoldenImportacion(nombre);
        // A golden file that cannot be read would otherwise match an empty template.
        QVERIFY(!esperado.isEmpty());
        QCOMPARE(guardado, esperado);
    }

    // The real save dialog: its title, the proposed name, and the page's message bar.
    void guardarPlantillaReal_data()
    {
        QTest::addColumn<QString>("destino"); // relative to a fresh folder; empty cancels
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("guardada") << u"mi_plantilla.csv"_s
                                  << u"Plantilla guardada correctamente"_s;
        QTest::newRow("cancelada") << QString() << QString();
        // A folder that is a plain file cannot hold anything, whoever runs the test.
        QTest::newRow("falla") << u"archivo/plantilla.csv"_s
                               << u"No se pudo guardar la plantilla: "_s;
    }
    void guardarPlantillaReal()
    {
        QFETCH(QString, destino);
        QFETCH(QString, mensaje);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        // This plain file takes the name that the failing row uses as a folder. It is created for
        // every row and does no harm to the others.
        QFile simple(carpeta.filePath(u"archivo"_s));
        QVERIFY(simple.open(QIODevice::WriteOnly));
        simple.close();
        // Declared before the dialog, which is its child, so that the dialog is destroyed first.
        QWidget pagina;
        pagina.resize(800, 600);
        pagina.show();
        auto dialogo = crear(Clase::saldosCxC, &guardarArchivoReal, &pagina);
        // An empty destination has to stay empty to mean cancel: filePath("") would give the path
        // of the folder itself.
        RespuestaDeDialogo respuesta(destino.isEmpty() ? QString() : carpeta.filePath(destino));
        esperar(dialogo->descargarPlantilla());
        QCOMPARE(respuesta.titulo, u"Guardar plantilla de saldos por cobrar"_s);
        QCOMPARE(respuesta.propuesto, u"plantilla_saldos_cxc.csv"_s);
        if (mensaje.isEmpty()) {
            QVERIFY(esperarCalma()); // in which no message may appear
            QVERIFY(!barraActual(&pagina));
            return;
        }
        QTRY_VERIFY(barraActual(&pagina));
        // Only the start is compared, because the failure text goes on with a reason that depends
        // on the system. The size check further down requires that such a reason is there.
        QVERIFY2(barraActual(&pagina)->texto().startsWith(mensaje),
                 qPrintable(barraActual(&pagina)->texto()));
        const bool guardada = destino == u"mi_plantilla.csv"_s;
        QCOMPARE(barraActual(&pagina)->fondo(),
                 QColor(guardada ? colores::acentoVerde : colores::acentoRojo));
        if (guardada) {
            QFile escrito(carpeta.filePath(destino));
            QVERIFY(escrito.open(QIODevice::ReadOnly));
            QCOMPARE(escrito.readAll(), leerGoldenImportacion(u"plantilla_saldos_cxc.csv"_s));
        } else {
            QVERIFY(barraActual(&pagina)->texto().size() > mensaje.size());
        }
    }

    // A workbook picked through the real open dialog reaches the server byte for byte.
    void xlsxPorElDialogoReal()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        // The spaces in the name also show that the multipart header carries it unchanged.
        const QString ruta = carpeta.filePath(u"Lista de precios.xlsx"_s);
        lxw_workbook *libro = workbook_new(ruta.toLocal8Bit().constData());
        lxw_worksheet *hoja = workbook_add_worksheet(libro, nullptr);
        worksheet_write_string(hoja, 0, 0, "Nombre", nullptr);
        worksheet_write_string(hoja, 0, 1, "Precio", nullptr);
        worksheet_write_string(hoja, 1, 0, "Balata", nullptr);
        worksheet_write_number(hoja, 1, 1, 320, nullptr);
        // workbook_close writes the file and frees the workbook with its sheets, so the file can
        // be read only after it, and libro and hoja must not be used again.
        QCOMPARE(workbook_close(libro), LXW_NO_ERROR);
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        const QByteArray bytes = archivo.readAll();
        // An .xlsx file is a ZIP archive, and those begin with "PK".
        QVERIFY(bytes.startsWith("PK"));

        _servidor->responder("POST", "/productos/e1/importar/previsualizar",
                             Respuesta::json(parsearJson(kVista)));
        ImportarProductosDialog dialogo(u"e1"_s, &seleccionarArchivoReal, sinGuardar());
        RespuestaDeDialogo respuesta(ruta);
        esperar(dialogo.elegirArchivo());
        QVERIFY2(respuesta.filtros.join(u'|').contains(u"*.csv *.xlsx"_s),
                 qPrintable(respuesta.filtros.join(u'|')));
        QCOMPARE(dialogo.estado(), AsistenteImportacion::Estado::mapeo);
        dialogo.findChildren<QComboBox *>(u"selectorColumna"_s).at(1)->activated(2);
        QTRY_VERIFY(dialogo.botonImportar() && dialogo.botonImportar()->isEnabled());
        _servidor->responder(
            "POST", "/productos/e1/importar",
            Respuesta::json(parsearJson(R"({"total_filas": 1, "productos_creados": 1,
                "productos_actualizados": 0, "filas_con_error": 0, "errores": []})")));
        esperar(dialogo.subirArchivo());
        QCOMPARE(dialogo.estado(), AsistenteImportacion::Estado::resultado);
        // Kept in a local because the part found below is a pointer obtained from this request.
        const Solicitud enviada = _servidor->solicitudesA("/productos/e1/importar").constLast();
        const ParteRecibida *parte = enviada.parte(u"archivo"_s);
        QVERIFY(parte);
        QCOMPARE(parte->nombreArchivo, std::optional(u"Lista de precios.xlsx"_s));
        QVERIFY(parte->datos == bytes);
    }

    // A huge file is refused by its size on disk, and its content is never read.
    void archivoEnormeSinLeer()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = carpeta.filePath(u"enorme.csv"_s);
        QFile enorme(ruta);
        QVERIFY(enorme.open(QIODevice::WriteOnly));
        // 5LL makes the product 64 bits wide: 5,368,709,120 does not fit in a 32-bit int.
        constexpr qint64 kCincoGb = 5LL * 1024 * 1024 * 1024;
        QVERIFY(enorme.resize(kCincoGb)); // sparse: no data blocks are written
        enorme.close();

        std::optional<ArchivoSeleccionado> elegido;
        {
            // One responder answers one dialog, so the second choice below needs its own. The
            // block ends this one before the other is created.
            RespuestaDeDialogo respuesta(ruta);
            elegido = esperar(seleccionarArchivoReal());
        }
        QVERIFY(elegido);
        QCOMPARE(elegido->nombre, u"enorme.csv"_s);
        QCOMPARE(elegido->tamano, kCincoGb);
        // The file is described by its name and real size while its bytes stay empty, so emptiness
        // has to be judged by tamano and not by bytes.
        QVERIFY(elegido->bytes.isEmpty());

        ImportarProductosDialog dialogo(u"e1"_s, &seleccionarArchivoReal, sinGuardar());
        RespuestaDeDialogo respuesta(ruta);
        esperar(dialogo.elegirArchivo());
        QCOMPARE(dialogo.aviso(), std::optional(u"El archivo es demasiado grande (máximo 10 MB)."_s));
        QCOMPARE(dialogo.estado(), AsistenteImportacion::Estado::seleccion);
        // The refusal comes before any request, so this test registers no reply.
        QCOMPARE(_servidor->cuenta(Ruta::prefijo("/productos")), 0);
    }

    void mensajesDeLosAbridores_data()
    {
        QTest::addColumn<qint64>("creados");
        QTest::addColumn<qint64>("actualizados");
        QTest::addColumn<qint64>("conError");
        QTest::addColumn<bool>("conActualizados");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esError");
        // The message is an error only when rows failed and nothing was created or updated: 0, 0,
        // 3 is one, while 2, 0, 1 in the next row is not.
        QTest::newRow("solo errores") << 0LL << 0LL << 3LL << true
                                      << u"0 creados, 0 actualizados, 3 con error"_s << true;
        QTest::newRow("mixto") << 2LL << 0LL << 1LL << true
                               << u"2 creados, 0 actualizados, 1 con error"_s << false;
        QTest::newRow("actualizados") << 0LL << 4LL << 0LL << true
                                      << u"0 creados, 4 actualizados"_s << false;
        // Without the updated count the wording becomes "creadas" and the middle part is left out.
        // The errors part is also omitted when it is zero.
        QTest::newRow("saldos") << 1234LL << 0LL << 0LL << false << u"1,234 creadas"_s << false;
        QTest::newRow("saldos con error") << 0LL << 0LL << 2LL << false
                                          << u"0 creadas, 2 con error"_s << true;
    }
    void mensajesDeLosAbridores()
    {
        QFETCH(qint64, creados);
        QFETCH(qint64, actualizados);
        QFETCH(qint64, conError);
        QFETCH(bool, conActualizados);
        QFETCH(QString, texto);
        QFETCH(bool, esError);
        // The list of row errors is empty even when conError is not: the text is built from the
        // counts alone.
        const auto [t, e] = mensajeImportacion({creados, actualizados, conError, {}},
                                               conActualizados);
        QCOMPARE(t, texto);
        QCOMPARE(e, esError);
    }
};

TOVARAL_PRUEBA(TstAsistenteImportacion)
#include "tst_asistente_importacion.moc"
