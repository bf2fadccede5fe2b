// Products read straight from the answer's text, without a JSON tree in between: a catalog
// arrives in runs of hundreds of products, and building that tree took most of their time.
#pragma once

#include "core/models/producto.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace tvx {

// The products of `lista`, the text of a JSON list of products, as Producto::fromJson reads
// each one (brands, categories and the like shared within the list, not beyond it). None when
// the text holds anything out of the usual shape (not JSON, a number where a text goes, a
// missing required key, a number too large...): the caller then reads it with
// parsearProductos, which decides what that means.
std::optional<QList<Producto>> leerProductosDirecto(QByteArrayView lista);

// The products of "[" + `corrida` + "]" (a run of a catalog's answer), as leerProductosDirecto
// reads that list.
std::optional<QList<Producto>> leerCorridaDirecto(QByteArrayView corrida);

} // namespace tvx
