// A text field of a purchase or order line: what the user types goes into the line's text (the
// line is found again by its product, as lines come and go) and `alCambiar` redraws the totals.
#pragma once

#include "core/widgets/campo_texto.h"
#include "pages/compras/compra_line.h"

#include <QList>

#include <functional>

namespace tvx {

CampoTexto *campoDeLinea(QList<CompraLine> *lineas, const QString &idProducto,
                         QString CompraLine::*texto, OpcionesCampoTexto opciones,
                         std::function<void()> alCambiar);

} // namespace tvx
