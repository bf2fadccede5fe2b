// Reading rows straight from the pages of an SQLite file, for when SQLite itself can no longer
// walk the file because a page on the way to them, or the file's first page, is damaged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tvx {

// The rows of two columns (a text, then a text or bytes) found in the table leaf pages of the
// database file `base` and of its write-ahead log `diario` (empty when there is none).
// The log is read as SQLite reads it: only while its header, each frame's salts and the running
// checksum hold, and only the frames up to its last commit, the newest copy of a page winning;
// a transaction a crash cut short is not applied. The page size comes from the file's header,
// else from the log's, else each size SQLite allows is tried and the one that reads most rows
// wins. Pages on the free list are left out (when the first page still names it), so rows
// deleted long ago do not come back. Damaged pages and cells are skipped; a row may appear more
// than once. Bytes of a page that two cell pointers share, and an overflow page that a second
// chain leads to, are read once, so the rows never hold more than twice the bytes given. Any
// bytes at all may be given.
QList<QPair<QString, QByteArray>> filasEnPaginas(const QByteArray &base, const QByteArray &diario);

} // namespace tvx
