// Records of an import's preview and results. Unlike other models they take the server's JSON
// types strictly: a count must be a JSON integer, a text a JSON string.
#pragma once

#include "core/utils/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvx {

// A field the import can fill, with the file's column the server matched to it, if one was found.
struct CampoImportacionInfo
{
    QString campo;
    QString etiqueta;
    bool obligatorio = false;
    std::optional<qint64> columnaDetectadaIndice;

    static CampoImportacionInfo fromJson(const Json &json);
};

// What the server made of a file: its headers, the matching of fields to columns and some sample
// rows.
struct PrevisualizacionImportacion
{
    QStringList encabezadosArchivo;
    QList<CampoImportacionInfo> campos;
    QStringList camposObligatoriosSinDetectar;
    // Cells by row, with a null cell as an empty text. Row lengths are not checked against
    // encabezadosArchivo, so test the index before using it.
    QList<QStringList> filasMuestra;
    // The server's own count, not the size of filasMuestra.
    qint64 totalFilas = 0;

    // Looks at the obligatory fields only: it stays true when an optional field has no detected
    // column.
    bool todoDetectadoAutomaticamente() const { return camposObligatoriosSinDetectar.isEmpty(); }
    static PrevisualizacionImportacion fromJson(const Json &json);
};

struct ErrorFilaImportacion
{
    qint64 fila = 0;
    QString motivo;
    // None when the server sends no name for the failed row.
    std::optional<QString> valorNombre;

    static ErrorFilaImportacion fromJson(const Json &json);
};

struct ResumenImportacion
{
    qint64 productosCreados = 0;
    qint64 productosActualizados = 0;
    qint64 filasConError = 0;
    QList<ErrorFilaImportacion> errores;

    static ResumenImportacion fromJson(const Json &json);
};

struct ResumenImportacionClientes
{
    qint64 clientesCreados = 0;
    qint64 clientesActualizados = 0;
    qint64 filasConError = 0;
    QList<ErrorFilaImportacion> errores;

    static ResumenImportacionClientes fromJson(const Json &json);
};

struct ResumenImportacionSaldos
{
    qint64 cuentasCreadas = 0;
    qint64 filasConError = 0;
    QList<ErrorFilaImportacion> errores;

    static ResumenImportacionSaldos fromJson(const Json &json);
};

} // namespace tvx
