/*
 * Keeps the hidden state as one preference flag; with no stored value the card counts as not
 * hidden.
 */
#include "core/services/onboarding_dismiss.h"

#include "core/plataforma/preferencias.h"

namespace tvx {

namespace {
const QString kClaveOculto = QStringLiteral("onboarding_oculto");
}

bool OnboardingDismiss::estaOculto()
{
    return leerBanderaPreferencia(kClaveOculto).value_or(false);
}

void OnboardingDismiss::ocultar()
{
    escribirPreferencia(kClaveOculto, true);
}

} // namespace tvx
