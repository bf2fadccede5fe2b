// Products read straight from the answer's text, without a JSON tree in between: a catalog
// arrives in runs of hundreds of products, and building that tree took most of their time.
#pragma once

#include "core/models/producto.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace tvx {

// The products of `lista`, the text of a JSON list of products, as Producto::fromJson reads
// each one (repeated texts not shared). None when the text holds anything out of the usual
// shape (not JSON, a number where a text goes, a missing required key, a number too large...):
// the caller then reads it with parsearProductos, which decides what that means.
std::optional<QList<Producto>> leerProductosDirecto(QByteArrayView lista);

// Bytes the reader may read past a list's end. A QByteArray that has them written after its
// size (see listaConHolgura) is read in place, without a padded copy.
inline constexpr qsizetype kHolguraLecturaDirecta = 64;
std::optional<QList<Producto>> leerProductosDirecto(const QByteArray &lista);

// The products of "[" + `corrida` + "]", as leerProductosDirecto reads that list; the list is
// put together in a buffer the calling thread keeps for its next run.
std::optional<QList<Producto>> leerCorridaDirecto(QByteArrayView corrida);
// "[" + `corrida` + "]", with the reader's room written after its end.
QByteArray listaConHolgura(QByteArrayView corrida);

} // namespace tvx
