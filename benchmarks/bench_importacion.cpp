// An import summary with 20,000 rejected rows: decoding it as a ratio to the bare JSON parse,
// the wizard's result view with its first page of 20 rows, and a move to the next page.
#include "core/models/importacion.h"
#include "core/utils/json.h"
#include "core/widgets/asistente_importacion.h"
#include "core/widgets/control_paginacion.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/productos/importar_productos.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>

#include <qcoro/qcorotask.h>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Measures an import whose rows were all rejected, first as plain decoding and then through the
// real dialog. The summary bytes feed both the decoding test and the fake server's answer to the
// upload. The dialog is driven without a user: choosing a file must bring it to mapeo before the
// upload may start, and the upload must reach resultado before pages can be turned. main is no
// coroutine, so the dialog's tasks advance only while it processes events.
Json resumen(int n)
{
    Json errores = Json::array();
    for (int i = 0; i < n; ++i) {
        Json e{{"fila", i + 2}, {"motivo", "Precio de venta inválido"}};
        // Every third row, from i = 0, has a null name, so both forms get decoded. Both arms are
        // wrapped in Json because the conditional needs one common type.
        e["valor_nombre"] = i % 3 ? Json("Balata delantera BD-" + std::to_string(i)) : Json(nullptr);
        errores.push_back(e);
    }
    return Json{{"total_filas", n},
                {"productos_creados", 0},
                {"productos_actualizados", 0},
                {"filas_con_error", n},
                {"errores", errores}};
}

// The total repeats n from main by hand. Both required fields are already matched to columns 0 and
// 1, and none is listed as undetected.
const char *const kVista = R"({"encabezados_archivo": ["nombre", "precio_venta"],
    "campos": [{"campo": "nombre", "etiqueta": "Nombre", "obligatorio": true,
                "columna_detectada_indice": 0},
               {"campo": "precio_venta", "etiqueta": "Precio", "obligatorio": true,
                "columna_detectada_indice": 1}],
    "campos_obligatorios_sin_detectar": [], "filas_muestra": [], "total_filas": 20000})";

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    const QByteArray bytes = serializarJson(resumen(n));

    // The summary read again from the bytes, as the wizard does.
    const std::optional<MedidaDecodificacion> decodificacion =
        medirContraParseo(bytes, [&bytes](const Json &) {
            // The Json passed in is ignored and the bytes are parsed again, so this time holds a
            // full parse plus the decoding; the ratio printed at the end is to be read that way.
            const ResumenImportacion leido = ResumenImportacion::fromJson(parsearJson(bytes));
            Q_UNUSED(leido);
            return true;
        });

    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    servidor.responder("POST", "/productos/E1/importar/previsualizar",
                       Respuesta::cruda(kVista, "application/json"));
    servidor.responder("POST", "/productos/E1/importar",
                       Respuesta::cruda(bytes, "application/json"));
    ImportarProductosDialog dialogo(
        QStringLiteral("E1"),
        []() -> QCoro::Task<std::optional<ArchivoSeleccionado>> {
            // Supplies the file from memory, so no file picker opens. The server's answers are
            // fixed and don't depend on this content.
            co_return ArchivoSeleccionado::enMemoria(QStringLiteral("lista.csv"), "a,b\n1,2\n");
        },
        [](QString, QByteArray, QString) -> QCoro::Task<std::optional<QString>> {
            co_return {};
        });
    dialogo.show();
    const auto esperarEstado = [&](AsistenteImportacion::Estado estado) {
        QElapsedTimer espera;
        espera.start();
        // Turns the loop in slices of up to 5 ms, which lets the pending task and its replies
        // proceed. After 60 s it returns whatever the state is.
        while (dialogo.estado() != estado && espera.elapsed() < 60000)
            app.processEvents(QEventLoop::AllEvents, 5);
    };
    auto eleccion = dialogo.elegirArchivo();
    esperarEstado(AsistenteImportacion::Estado::mapeo);
    QElapsedTimer reloj;
    // Started just before the upload and read after one extra turn of the loop, so work queued by
    // the state change counts too.
    reloj.start();
    auto subida = dialogo.subirArchivo();
    esperarEstado(AsistenteImportacion::Estado::resultado);
    app.processEvents();
    const double resultado = double(reloj.nsecsElapsed()) / 1e6;

    QList<double> paginas;
    for (int i = 0; i < 20; ++i) {
        // Looked up on every pass, so no pointer is held across a redraw. With 20 rows a page
        // there are 1,000 pages, and 20 clicks stay far from the last one.
        auto *pager = dialogo.findChild<ControlPaginacion *>();
        if (!pager)
            break;
        reloj.restart();
        pager->botonSiguiente()->click();
        // The move redraws on the next turn of the loop.
        app.processEvents();
        app.processEvents();
        paginas.append(double(reloj.nsecsElapsed()) / 1e6);
    }

    const double mParseo = mediana(decodificacion->parseo);
    const double mDecodificado = mediana(decodificacion->decodificacion);
    QTextStream out(stdout);
    // Prints 0 when no summary arrived, so any number other than 20,000 means the later figures
    // don't describe the full list.
    out << "filas rechazadas: " << (dialogo.cifras() ? dialogo.cifras()->errores.size() : 0)
        << "\n"
        << "JSON solo: mediana " << mParseo << " ms; JSON y resumen: mediana " << mDecodificado
        << " ms; razón " << (mParseo > 0 ? mDecodificado / mParseo : 0) << "x\n"
        << "subida en loopback hasta el resultado con 20 filas en pantalla: " << resultado
        << " ms\n"
        << "siguiente página de 20 filas: mediana " << (paginas.isEmpty() ? 0 : mediana(paginas))
        << " ms\n";
    return 0;
}
