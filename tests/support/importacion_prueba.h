// What the pages' import tests share: fake file routines in place of the real dialogs, and one
// run of the page's import wizard (pick, preview, upload, close) against scripted answers.
#pragma once

#include "core/utils/json.h"
#include "core/widgets/asistente_importacion.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"

#include <QPushButton>
#include <QtTest>

namespace tvx::test {

// While alive, the pages' wizards pick `archivo` and save nowhere.
class RutinasFalsas
{
public:
    explicit RutinasFalsas(ArchivoSeleccionado archivo = ArchivoSeleccionado::enMemoria(
                               QStringLiteral("lista.csv"), "nombre\nBalata\n"))
    {
        RutinasArchivo::establecer(RutinasArchivo{
            [archivo]() -> QCoro::Task<std::optional<ArchivoSeleccionado>> { co_return archivo; },
            [](QString, QByteArray, QString) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            }});
    }
    ~RutinasFalsas() { RutinasArchivo::establecer(std::nullopt); }
    RutinasFalsas(const RutinasFalsas &) = delete;
    RutinasFalsas &operator=(const RutinasFalsas &) = delete;
};

// A preview whose one required field was found in the file's first column.
inline Json vistaDetectada()
{
    return parsearJson(R"({"encabezados_archivo": ["nombre"],
        "campos": [{"campo": "nombre", "etiqueta": "Nombre", "obligatorio": true,
                    "columna_detectada_indice": 0}],
        "campos_obligatorios_sin_detectar": [], "filas_muestra": [], "total_filas": 1})");
}

// The wizard that `boton` opened over `pagina`, once it shows.
inline AsistenteImportacion *abrirAsistente(QWidget *pagina, QPushButton *boton)
{
    boton->click();
    AsistenteImportacion *dialogo = nullptr;
    const bool abierto = QTest::qWaitFor([&] {
        dialogo = pagina->findChild<AsistenteImportacion *>();
        return dialogo && dialogo->isVisible();
    }, 5000);
    return abierto ? dialogo : nullptr;
}

// Picks the file and uploads it; the import at `rutaImportar` answers `respuesta`. The
// preview, at `rutaImportar` + "/previsualizar", finds every required column.
inline void subirDesde(AsistenteImportacion *dialogo, ServidorFalso &servidor,
                       const QString &rutaImportar, const Respuesta &respuesta)
{
    servidor.responder("POST", QString(rutaImportar + QStringLiteral("/previsualizar")),
                       Respuesta::json(vistaDetectada()));
    servidor.responder("POST", rutaImportar, respuesta);
    esperar(dialogo->elegirArchivo());
    QVERIFY2(dialogo->estado() == AsistenteImportacion::Estado::mapeo,
             qPrintable(dialogo->aviso().value_or(QString())));
    esperar(dialogo->subirArchivo());
}

// One whole run: open, upload, then "Cerrar" on the summary.
inline bool importarConResumen(QWidget *pagina, QPushButton *boton, ServidorFalso &servidor,
                               const QString &rutaImportar, const Json &resumen)
{
    AsistenteImportacion *dialogo = abrirAsistente(pagina, boton);
    if (!dialogo)
        return false;
    subirDesde(dialogo, servidor, rutaImportar, Respuesta::json(resumen));
    if (dialogo->estado() != AsistenteImportacion::Estado::resultado)
        return false;
    auto *cerrar = dialogo->findChild<QPushButton *>(QStringLiteral("cerrarResultado"));
    if (!cerrar)
        return false;
    cerrar->click();
    return true;
}

} // namespace tvx::test
