// A company's product catalog, loaded once for every section that wants it meanwhile: read while
// it arrives (see leerCatalogoEnFlujo) with the counter's search texts, and kept in the catalog
// cache a run at a time. A section that asks while a load of the same company is in flight, and
// no write has gone out since that load started, takes that load instead of starting another; a
// load that every section asking for it has left is cancelled shortly after (the section opened
// next may want it).
#pragma once

#include "core/models/producto.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/offline/carga_con_cache.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

class QObject;

namespace tvx {

// `interesado`: the page or dialog that waits for it; while one lives the load is wanted. None:
// the caller waits for good. `lotes`: who shows the products as they arrive; of the callers of
// one load, the last that gave lots gets them (the products so far at once), and only while its
// `vigente` says so. Throws as the load does.
QCoro::Task<ResultadoFlujoCatalogo> cargarCatalogo(QString idEmpresa, QObject *interesado,
                                                   DestinoLotes lotes = {});

// The catalog's products.
QCoro::Task<QList<Producto>> productosDelCatalogo(QString idEmpresa, QObject *interesado);

// Whether a caller asking now would take a load already in flight.
bool catalogoEnCurso(const QString &idEmpresa);

// The counter's: the catalog or, on a connection problem, the cached copy as cargarConCache
// serves it.
QCoro::Task<CargaConCache<Producto>> cargarCatalogoConCache(QString idEmpresa, QObject *interesado,
                                                            DestinoLotes lotes = {});

// How long a load nobody waits for is kept before it is cancelled. Tests change it.
std::chrono::milliseconds graciaCargaSinInteresados();
void establecerGraciaCargaParaPruebas(std::chrono::milliseconds gracia);

} // namespace tvx
