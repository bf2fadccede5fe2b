/*
 * Turns the flag worked out by the caller into the badge's text and colour, red for true and
 * orange for false.
 */
#include "pages/compras/chip_estado_stock.h"

#include "core/widgets/tema.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ChipEstadoStock::ChipEstadoStock(bool sinStock, QWidget *padre)
    : EtiquetaInsignia(sinStock ? u"Sin stock"_s : u"Stock bajo"_s,
                       sinStock ? colores::acentoRojo : colores::acentoNaranja, padre),
      _sinStock(sinStock)
{
}

} // namespace tvx
