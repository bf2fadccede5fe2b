// One load of a page's content, from the request to the screen. While it runs, the
// `EstadoCarga` shows the spinner (or keeps the content already shown). When the answer comes,
// nothing is touched unless the page still exists and this is its newest load (`GuardiaCarga`);
// then `aplicar(respuesta)` paints it and the content is shown, unless `aplicar` chose another
// state itself (e.g. the empty message). A failure shows its message with "Reintentar"; one
// that is not a connection problem is also reported.
//
//     const FinCarga fin = co_await cargarEnPagina(this, guardia(), _estado,
//                                                  _servicio.listar(id), [this](auto lista) {...});
//
// The request is started by the caller and must not touch the page after its own awaits (take
// copies of what it needs); `aplicar` runs only while the page lives.
#pragma once

#include "core/widgets/guardia_carga.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace tvx {

class EstadoCarga;

// How a load ended for the page: its answer is on screen, its failure is, or it changed nothing
// (the page is gone or a newer load started).
enum class FinCarga { aplicada, fallida, descartada };

namespace detalle_carga {
int empezar(GuardiaCarga &guardia, EstadoCarga *estado);
void mostrarFalla(EstadoCarga *estado, const std::exception_ptr &falla);
void mostrarContenidoSiCarga(EstadoCarga *estado);
} // namespace detalle_carga

template <typename T, typename Aplicar>
QCoro::Task<FinCarga> cargarEnPagina(QObject *pagina, GuardiaCarga &guardia, EstadoCarga *estado,
                                     QCoro::Task<T> peticion, Aplicar aplicar)
{
    const QPointer<QObject> viva(pagina);
    const int numero = detalle_carga::empezar(guardia, estado);
    std::optional<T> respuesta;
    std::exception_ptr falla;
    try {
        respuesta.emplace(co_await std::move(peticion));
    } catch (...) {
        falla = std::current_exception();
    }
    // The guard belongs to the page: it is only read once the page is known to exist.
    if (!viva || !guardia.terminar(numero))
        co_return FinCarga::descartada;
    if (falla) {
        detalle_carga::mostrarFalla(estado, falla);
        co_return FinCarga::fallida;
    }
    aplicar(std::move(*respuesta));
    if (viva)
        detalle_carga::mostrarContenidoSiCarga(estado);
    co_return FinCarga::aplicada;
}

} // namespace tvx
