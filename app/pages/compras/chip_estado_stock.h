// The stock chip beside a product's name in the purchase lists: "Sin stock" at 0 or less (the
// counter may sell past the count), "Stock bajo" from 1 to 5. Higher stocks get no chip.
#pragma once

#include "core/widgets/dialogo_ayuda.h"

namespace tvx {

class ChipEstadoStock : public EtiquetaInsignia
{
    Q_OBJECT
public:
    explicit ChipEstadoStock(bool sinStock, QWidget *padre = nullptr);


private:
    bool _sinStock;
};

} // namespace tvx
