// The first steps of a new company: which ones the server says are done, and this PC's choice to
// hide the card for good.
#pragma once

#include "core/utils/json.h"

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

// Kept in the per-user preferences: it belongs to this PC and this OS user, not to a company.
class OnboardingDismiss
{
public:
    static bool estaOculto();
    static void ocultar();
};

} // namespace tvx
