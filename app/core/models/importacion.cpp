/*
 * Reads an import's preview and its three kinds of result with the strict readers, so a value of
 * the wrong JSON type ends the reading with an error instead of being converted. The preview is
 * built from the headers, the fields and their detected columns, and the sample rows. The results
 * share erroresDe for their list of failed rows and exigirTotal for a count they check but do not
 * keep.
 */
#include "core/models/importacion.h"

#include "core/utils/json.h"

namespace tvx {

namespace {

// Items of a list in their text form; a list or object inside is refused.
QStringList textosDe(const Json &lista, std::string_view clave)
{
    QStringList resultado;
    for (const Json &item : lista) {
        const auto texto = formaTexto(item);
        // One bad item refuses the whole list; `clave` serves only to name that list in the error.
        if (!texto)
            throw ErrorDecodificacion(QString::fromUtf8(clave.data(), qsizetype(clave.size())),
                                      QStringLiteral("se esperaba un texto en la lista"));
        resultado.append(*texto);
    }
    return resultado;
}

// Keeps the server's order. An item that is not an object is reported under "errores", the list's
// key, as the item has no key of its own.
QList<ErrorFilaImportacion> erroresDe(const Json &json)
{
    QList<ErrorFilaImportacion> errores;
    for (const Json &item : leerListaEstricta(json, "errores"))
        errores.append(ErrorFilaImportacion::fromJson(comoObjeto(item, "errores")));
    return errores;
}

// Demands an integer "total_filas" and drops it, since the result records have no field for it.
void exigirTotal(const Json &json)
{
    leerEnteroEstricto(json, "total_filas");
}

} // namespace

CampoImportacionInfo CampoImportacionInfo::fromJson(const Json &json)
{
    CampoImportacionInfo info;
    info.campo = leerCadenaEstricta(json, "campo");
    info.etiqueta = leerCadenaEstricta(json, "etiqueta");
    info.obligatorio = leerBooleanoEstricto(json, "obligatorio");
    // None when the server names no column for this field.
    info.columnaDetectadaIndice = leerEnteroEstrictoOpcional(json, "columna_detectada_indice");
    // The column's name is only checked for its type; the index above is what the record keeps.
    leerCadenaEstrictaOpcional(json, "columna_detectada");
    return info;
}

PrevisualizacionImportacion PrevisualizacionImportacion::fromJson(const Json &json)
{
    PrevisualizacionImportacion p;
    p.encabezadosArchivo =
        textosDe(leerListaEstricta(json, "encabezados_archivo"), "encabezados_archivo");
    for (const Json &item : leerListaEstricta(json, "campos"))
        p.campos.append(CampoImportacionInfo::fromJson(comoObjeto(item, "campos")));
    p.camposObligatoriosSinDetectar =
        textosDe(leerListaEstricta(json, "campos_obligatorios_sin_detectar"),
                 "campos_obligatorios_sin_detectar");
    // Each row is itself a list, and its cells keep their positions: ["Filtro", null] becomes two
    // texts, the second empty, so later cells do not shift to the left.
    for (const Json &fila : leerListaEstricta(json, "filas_muestra")) {
        // An empty cell may come as null: it shows empty, as it was in the file.
        QStringList celdas;
        // A cell that is not null goes through textosDe as a list of one, to get the same text
        // form and the same refusal of nested values as the headers. It returns one text per item
        // or throws, so first() has an item to take.
        for (const Json &celda : comoLista(fila, "filas_muestra"))
            celdas.append(celda.is_null()
                              ? QString()
                              : textosDe(Json::array({celda}), "filas_muestra").first());
        p.filasMuestra.append(celdas);
    }
    p.totalFilas = leerEnteroEstricto(json, "total_filas");
    return p;
}

ErrorFilaImportacion ErrorFilaImportacion::fromJson(const Json &json)
{
    ErrorFilaImportacion e;
    e.fila = leerEnteroEstricto(json, "fila");
    e.motivo = leerCadenaEstricta(json, "motivo");
    e.valorNombre = leerCadenaEstrictaOpcional(json, "valor_nombre");
    return e;
}

// The count of failed rows is taken as sent and is not compared with the length of `errores`.
ResumenImportacion ResumenImportacion::fromJson(const Json &json)
{
    ResumenImportacion r;
    r.productosCreados = leerEnteroEstricto(json, "productos_creados");
    r.productosActualizados = leerEnteroEstricto(json, "productos_actualizados");
    r.filasConError = leerEnteroEstricto(json, "filas_con_error");
    r.errores = erroresDe(json);
    exigirTotal(json);
    return r;
}

ResumenImportacionClientes ResumenImportacionClientes::fromJson(const Json &json)
{
    ResumenImportacionClientes r;
    r.clientesCreados = leerEnteroEstricto(json, "clientes_creados");
    r.clientesActualizados = leerEnteroEstricto(json, "clientes_actualizados");
    r.filasConError = leerEnteroEstricto(json, "filas_con_error");
    r.errores = erroresDe(json);
    exigirTotal(json);
    return r;
}

// Has a count of created accounts but none of updated ones, unlike the other two results.
ResumenImportacionSaldos ResumenImportacionSaldos::fromJson(const Json &json)
{
    ResumenImportacionSaldos r;
    r.cuentasCreadas = leerEnteroEstricto(json, "cuentas_creadas");
    r.filasConError = leerEnteroEstricto(json, "filas_con_error");
    r.errores = erroresDe(json);
    exigirTotal(json);
    return r;
}

} // namespace tvx
