#pragma once

#include "pages/cuenta/dialogo_solicitud.h"

namespace tvx {

class CampoTexto;

// Sets the PIN of the quick sign-in after the current password; accepted once the server took
// the new PIN.
class DialogoCambiarPin : public DialogoSolicitud
{
    Q_OBJECT
public:
    explicit DialogoCambiarPin(QWidget *padre = nullptr);

    QCoro::Task<> _guardar();

private:
    CampoTexto *_password = nullptr;
    CampoTexto *_pin = nullptr;
};

} // namespace tvx
