#pragma once

#include "pages/cuenta/dialogo_solicitud.h"

namespace tvx {

class CampoTexto;

// Turns the second sign-in step off with the current password (the server decides which method
// goes); accepted once it did.
class DialogoDesactivar2FA : public DialogoSolicitud
{
    Q_OBJECT
public:
    explicit DialogoDesactivar2FA(QWidget *padre = nullptr);

    QCoro::Task<> _desactivar();

private:
    CampoTexto *_password = nullptr;
};

} // namespace tvx
