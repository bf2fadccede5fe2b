// The two steps every spreadsheet import shares: the preview uploads the file alone, the import
// uploads it again with the column mapping the user confirmed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace tvx {

class Cancelacion;
struct OpcionesSolicitud;
struct ParteMultipart;

// Target field key to the 0-based column of the preview's headers, in the order it is sent;
// fields without a column are left out.
using MapeoColumnas = QList<QPair<QString, qint64>>;

// "archivo" with the picked file's name, then "mapeo_manual" as compact JSON ("{}" when empty)
// when a mapping is given.
QList<ParteMultipart> partesImportacion(const QByteArray &bytes, const QString &nombreArchivo,
                                        const std::optional<MapeoColumnas> &mapeo = std::nullopt);

// A large file takes a while to upload and process: 120 s to send and to receive, and the
// caller can cancel it.
OpcionesSolicitud opcionesImportacion(std::shared_ptr<Cancelacion> cancelacion);

} // namespace tvx
