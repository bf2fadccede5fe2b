// The first-steps card at the top of the dashboard: five steps of a new company, the done ones
// struck through, the open ones taking the user to their section.
#pragma once

#include "core/navigation/seccion.h"
#include "core/services/onboarding_service.h"

#include <QFrame>

#include <functional>

class QLabel;

namespace tvx {

class TarjetaOnboarding : public QFrame
{
    Q_OBJECT
public:
    TarjetaOnboarding(const EstadoOnboarding &estado, std::function<void(Seccion)> abrirSeccion,
                      std::function<void()> ocultar, QWidget *parent = nullptr);

    // "done/5"
    QString textoProgreso() const;

private:
    QLabel *_progreso = nullptr;
};

} // namespace tvx
