// This PC's choice to hide the first-steps card for good.
#pragma once

namespace tvx {

// Kept in the per-user preferences: it belongs to this PC and this OS user, not to a company.
class OnboardingDismiss
{
public:
    static bool estaOculto();
    static void ocultar();
};

} // namespace tvx
