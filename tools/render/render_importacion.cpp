// The import wizard against the fake server: the file choice, the mapping with a required
// field still missing, the upload running, a paged products result and a balances result.
#include "registro_render.h"

#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/asistente_importacion.h"
#include "entorno_pruebas.h"
#include "pages/cuentas/importacion_saldos.h"
#include "pages/productos/importar_productos.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_importacion {

using tvx::render::esperarHasta;
using tvx::render::servidorEn;

namespace {


// Stands in for the file picker and yields an in-memory file at once. The text is the same
// whatever the name, even for an .xlsx, because the columns shown come from the scripted preview.
// The name lives in the closure and not in the coroutine's frame, so adding a suspension before it
// is read would require the closure to outlive it.
SeleccionarArchivo archivo(const QString &nombre)
{
    return [nombre]() -> QCoro::Task<std::optional<ArchivoSeleccionado>> {
        co_return ArchivoSeleccionado::enMemoria(nombre, "nombre,precio\nBalata,320\n");
    };
}

// Stands in for the save dialog and answers as if it had been cancelled, so no render writes a
// file.
GuardarArchivo sinGuardar()
{
    return [](QString, QByteArray, QString) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
}

// A preview with six columns and six fields, where only the required precio_venta has no detected
// column. That field's null index and its entry in campos_obligatorios_sin_detectar describe the
// same gap and must change together. It is at position 4 in campos, which the later renders use to
// find its selector.
Json vistaProductos()
{
    return parsearJson(R"({"encabezados_archivo": ["Descripción", "Clave", "Código de barras",
                                                   "Costo", "Precio público", "Existencia"],
        "campos": [
            {"campo": "nombre", "etiqueta": "Nombre", "obligatorio": true,
             "columna_detectada_indice": 0},
            {"campo": "sku", "etiqueta": "SKU", "obligatorio": false,
             "columna_detectada_indice": 1},
            {"campo": "codigo_barras", "etiqueta": "Código de barras", "obligatorio": false,
             "columna_detectada_indice": 2},
            {"campo": "precio_compra", "etiqueta": "Precio de compra", "obligatorio": false,
             "columna_detectada_indice": 3},
            {"campo": "precio_venta", "etiqueta": "Precio de venta", "obligatorio": true,
             "columna_detectada_indice": null},
            {"campo": "stock_actual", "etiqueta": "Stock", "obligatorio": false,
             "columna_detectada_indice": 5}],
        "campos_obligatorios_sin_detectar": ["precio_venta"],
        "filas_muestra": [
            ["Balata delantera cerámica", "BAL-001", "7501234567890", "180", "320", "15"],
            ["Filtro de aceite PH-3614", "FIL-002", "", "65", "120", "30"],
            ["Bujía de iridio", "BUJ-010", "7509876543210", "95", "180", "48"]],
        "total_filas": 1234})");
}

// Here each field has a detected column, so the balances render can upload without touching the
// mapping.
Json vistaSaldos()
{
    return parsearJson(R"({"encabezados_archivo": ["cliente", "monto", "concepto",
                                                   "dias_credito", "notas"],
        "campos": [
            {"campo": "cliente", "etiqueta": "Cliente", "obligatorio": true,
             "columna_detectada_indice": 0},
            {"campo": "monto", "etiqueta": "Monto", "obligatorio": true,
             "columna_detectada_indice": 1},
            {"campo": "concepto", "etiqueta": "Concepto", "obligatorio": false,
             "columna_detectada_indice": 2},
            {"campo": "dias_credito", "etiqueta": "Días de crédito", "obligatorio": false,
             "columna_detectada_indice": 3},
            {"campo": "notas", "etiqueta": "Notas", "obligatorio": false,
             "columna_detectada_indice": 4}],
        "campos_obligatorios_sin_detectar": [], "filas_muestra": [], "total_filas": 87})");
}

// Builds failed rows by cycling through three reasons and three names. The file rows go up by
// seven, 12, 19, 26 and so on, and with 45 errors the last is row 320. Both arrays must keep the
// same length, so that the missing-name reason always falls on the null name.
Json erroresFila(int cuantos)
{
    const char *motivos[] = {"Precio de venta inválido", "Falta el nombre",
                             "Código de barras repetido en el archivo"};
    const char *nombres[] = {"Amortiguador trasero", nullptr, "Banda de distribución"};
    Json lista = Json::array();
    for (int i = 0; i < cuantos; ++i) {
        Json e{{"fila", 12 + i * 7}, {"motivo", motivos[i % 3]}};
        // Both branches are wrapped in Json to share a type, and testing first avoids building a
        // string from a null pointer.
        e["valor_nombre"] = nombres[i % 3] ? Json(nombres[i % 3]) : Json(nullptr);
        lista.push_back(e);
    }
    return lista;
}

template <class Dialogo> Dialogo *abrir(QWidget *ventana, const QString &nombreArchivo)
{
    auto *dialogo = new Dialogo(u"E1"_s, archivo(nombreArchivo), sinGuardar(), ventana);
    dialogo->show();
    return dialogo;
}

// Takes a products dialog as far as the mapping step. The preview reply is registered before the
// file is chosen, since choosing it leads to that request. A caller that goes on to upload has to
// register the import reply itself.
AsistenteImportacion *enMapeo(QWidget *ventana, ServidorFalso *servidor)
{
    servidor->responder("POST", "/productos/E1/importar/previsualizar",
                        Respuesta::json(vistaProductos()));
    auto *dialogo = abrir<ImportarProductosDialog>(ventana, u"catalogo_proveedor.xlsx"_s);
    lanzarSinEsperar(dialogo->elegirArchivo());
    esperarHasta([dialogo] { return dialogo->estado() == AsistenteImportacion::Estado::mapeo; }, 8000);
    return dialogo;
}

} // namespace

TVX_RENDER(importar_seleccion)
{
    // The server is set up with no replies, because this picture stops before a file is chosen.
    servidorEn(ventana);
    return abrir<ImportarProductosDialog>(ventana, u"lista.csv"_s);
}

TVX_RENDER(importar_mapeo)
{
    return enMapeo(ventana, servidorEn(ventana));
}

TVX_RENDER(importar_subiendo)
{
    ServidorFalso *servidor = servidorEn(ventana);
    // A reply that never comes holds the dialog in its uploading state for as long as the picture
    // needs.
    servidor->responder("POST", "/productos/E1/importar", Respuesta::nuncaResponde());
    AsistenteImportacion *dialogo = enMapeo(ventana, servidor);
    // Emits the signal a user's choice would raise, on the fifth selector, that of precio_venta.
    // Setting the current index from code would not emit activated.
    dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(4)->activated(5);
    // The button may not exist yet and stays unusable while a required field is unmapped, so both
    // are checked before uploading.
    esperarHasta([dialogo] { return dialogo->botonImportar() && dialogo->botonImportar()->isEnabled(); }, 8000);
    // The upload is launched without waiting, as it would never finish here.
    lanzarSinEsperar(dialogo->subirArchivo());
    return dialogo;
}

TVX_RENDER(importar_resultado_productos)
{
    ServidorFalso *servidor = servidorEn(ventana);
    // The counts add up to the total: 1180 created, 9 updated and 45 failed make 1234, the row
    // count of the preview. The error list is built with the same 45, enough to need paging.
    servidor->responder("POST", "/productos/E1/importar",
                        Respuesta::json(Json{{"total_filas", 1234},
                                             {"productos_creados", 1180},
                                             {"productos_actualizados", 9},
                                             {"filas_con_error", 45},
                                             {"errores", erroresFila(45)}}));
    AsistenteImportacion *dialogo = enMapeo(ventana, servidor);
    dialogo->findChildren<QComboBox *>(u"selectorColumna"_s).at(4)->activated(5);
    esperarHasta([dialogo] { return dialogo->botonImportar() && dialogo->botonImportar()->isEnabled(); }, 8000);
    lanzarSinEsperar(dialogo->subirArchivo());
    // The reply arrives through the event loop, so the dialog only reaches its result after this
    // wait.
    esperarHasta([dialogo] { return dialogo->estado() == AsistenteImportacion::Estado::resultado; }, 8000);
    return dialogo;
}

TVX_RENDER(importar_resultado_saldos)
{
    ServidorFalso *servidor = servidorEn(ventana);
    servidor->responder("POST", "/cxc/E1/importar-saldos/previsualizar",
                        Respuesta::json(vistaSaldos()));
    // 85 accounts created and 2 failed rows make the 87 rows of the preview. The second error has
    // a null name, to show a row that can't be identified by it.
    servidor->responder("POST", "/cxc/E1/importar-saldos",
                        Respuesta::json(Json{{"total_filas", 87},
                                             {"cuentas_creadas", 85},
                                             {"filas_con_error", 2},
                                             {"errores", parsearJson(R"([
                                                 {"fila": 14, "motivo": "Cliente no encontrado",
                                                  "valor_nombre": "Juan Pérez"},
                                                 {"fila": 61, "motivo": "Monto inválido",
                                                  "valor_nombre": null}])")}}));
    auto *dialogo = abrir<ImportarSaldosCxCDialog>(ventana, u"saldos_iniciales.csv"_s);
    lanzarSinEsperar(dialogo->elegirArchivo());
    esperarHasta([dialogo] { return dialogo->estado() == AsistenteImportacion::Estado::mapeo; }, 8000);
    // Goes straight from mapping to upload, since vistaSaldos() leaves no required field open.
    lanzarSinEsperar(dialogo->subirArchivo());
    esperarHasta([dialogo] { return dialogo->estado() == AsistenteImportacion::Estado::resultado; }, 8000);
    return dialogo;
}

} // namespace render_importacion
