// The first steps of a new company: which ones the server says are done.
#pragma once

#include "core/utils/json_fwd.h"

#include <qcoro/qcorotask.h>

namespace tvx {

struct EstadoOnboarding
{
    bool tieneProductos = false;
    bool tieneClientes = false;
    bool tieneVentas = false;
    bool tieneEquipo = false;
    bool tieneDatosFiscales = false;

    // Each flag is true only for the JSON true; an answer that is not an object fails.
    static EstadoOnboarding fromJson(const Json &json);
};

class OnboardingService
{
public:
    QCoro::Task<EstadoOnboarding> obtenerEstado();
};

} // namespace tvx
