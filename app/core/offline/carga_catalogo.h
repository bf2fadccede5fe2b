// The counter's load: the product catalog read while it arrives (see leerCatalogoEnFlujo) with its
// search texts, kept in the catalog cache a run at a time; on a connection problem the cached
// copy instead, as cargarConCache serves it.
#pragma once

#include "core/models/producto.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/offline/carga_con_cache.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

QCoro::Task<CargaConCache<Producto>> cargarCatalogoConCache(QString ruta, QString idEmpresa,
                                                            DestinoLotes lotes = {});

} // namespace tvx
