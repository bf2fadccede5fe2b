// The first sheet of an XLSX workbook as rows of cell texts, for the imports.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

namespace tvx::demo {

// Whether the bytes are a zip archive, as every XLSX file is.
bool pareceXlsx(const QByteArray &bytes);

// Rows from the top of the sheet without the blank ones, cells from column A; a cell left out
// reads as empty text.
// Shared and inline strings read as their text, numbers in their shortest exact form. None when
// the bytes are no readable workbook.
std::optional<QList<QStringList>> leerPrimeraHoja(const QByteArray &bytes);

} // namespace tvx::demo
