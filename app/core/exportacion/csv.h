#pragma once

#include "core/utils/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tvx {

// One CSV field: null is empty; text as is, numbers in their text form (100.0 stays 100.0).
// Quoted, with inner quotes doubled, when it holds a comma, a quote, a line feed or a carriage
// return (a bare CR would break the row for most readers). Curly double quotes count as plain
// ones, since the Latin-1 file writes them so.
QString csvCampo(const Json &valor);
QString csvCampo(const QString &texto);
QString csvFila(const QList<Json> &valores);
QString csvFila(const QStringList &valores);
// CSV files are written one byte per character in the Latin-1 range, no byte-order mark.
// Dashes, curly quotes and the ellipsis outside it become their plain ASCII forms ("—" is "-"),
// so a missing value still reads as one; any other character becomes "?".
QByteArray codificarLatin1(const QString &texto);

} // namespace tvx
