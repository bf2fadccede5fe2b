// Reading rows straight from the pages of an SQLite file, for when SQLite itself can no longer
// walk the file because a page on the way to them is damaged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tvx {

// The rows of two columns (a text, then a text or bytes) found in the table leaf pages of the
// database file `base` and of its write-ahead log `diario` (empty when there is none), the newest
// copy of each page winning. Pages on the free list are left out, so rows deleted long ago do
// not come back. Damaged pages and cells are skipped; a row may appear more than once.
QList<QPair<QString, QByteArray>> filasEnPaginas(const QByteArray &base, const QByteArray &diario);

} // namespace tvx
