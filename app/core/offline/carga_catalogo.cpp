#include "core/offline/carga_catalogo.h"

#include "core/offline/catalogo_cache_service.h"
#include "core/utils/reportar_excepcion.h"

namespace tvx {

using namespace Qt::StringLiterals;

QCoro::Task<CargaConCache<Producto>> cargarCatalogoConCache(QString ruta, QString idEmpresa,
                                                            DestinoLotes lotes)
{
    std::exception_ptr falla;
    try {
        OpcionesFlujoCatalogo opciones;
        opciones.conTextos = true;
        const bool guardar = CatalogoCacheService::abierta();
        if (guardar) {
            auto consulta =
                CatalogoCacheService::huellasGuardadasEnCola(u"productos"_s, idEmpresa);
            opciones.yaGuardadas = co_await std::move(consulta);
            opciones.guardarCorridas = [idEmpresa](QList<QPair<quint64, QByteArray>> corridas) {
                CatalogoCacheService::guardarCorridasEnCola(u"productos"_s, idEmpresa,
                                                            std::move(corridas));
            };
        }
        auto lectura = leerCatalogoEnFlujo(ruta, idEmpresa, opciones, std::move(lotes));
        const ResultadoFlujoCatalogo leido = co_await std::move(lectura);
        // Only a list read whole replaces the offline copy.
        if (guardar)
            CatalogoCacheService::fijarCorridasEnCola(u"productos"_s, idEmpresa, leido.huellas);
        CargaConCache<Producto> carga;
        if (leido.catalogo) {
            carga.datos = leido.catalogo->productos;
            carga.textosBusqueda = leido.catalogo->textos;
        }
        co_return carga;
    } catch (...) {
        falla = std::current_exception();
    }
    const CamposBusqueda<Producto> campos = &camposBusquedaMostrador;
    const DecodificadorLista<Producto> decodificar = &parsearProductos;
    auto respaldo =
        detalle::copiaTrasFalla<Producto>(falla, u"productos"_s, idEmpresa, decodificar, campos);
    CargaConCache<Producto> carga = co_await std::move(respaldo);
    co_return carga;
}

} // namespace tvx
