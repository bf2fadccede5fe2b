/*
 * Turns two-step sign-in off after asking for the current password. The button and the submit
 * callback of the field both call _desactivar(), which sends the password through the inherited
 * enviar() and closes the dialog as accepted only when the request succeeded.
 */
#include "pages/cuenta/dialogo_desactivar_2fa.h"

#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tvx {

DialogoDesactivar2FA::DialogoDesactivar2FA(QWidget *padre)
    : DialogoSolicitud(padre)
{
    setObjectName(QStringLiteral("DialogoDesactivar2FA"));
    auto *col = armarDialogo(this, QStringLiteral("Desactivar verificación en dos pasos"));
    col->addWidget(crearEtiqueta(
        QStringLiteral("Confirma tu contraseña actual para desactivar 2FA."), this));

    QPointer<DialogoDesactivar2FA> self(this);
    OpcionesCampoTexto password;
    password.etiqueta = QStringLiteral("Contraseña actual");
    password.requerido = true;
    password.oculto = true;
    password.autoEnfoque = true;
    password.alEnviar = [self](const QString &) {
        // The field can still submit while the buttons are off during a request, so a running one
        // is checked for here.
        if (self && !self->procesando())
            lanzarSinEsperar(self->_desactivar());
    };
    _password = new CampoTexto(std::move(password), this);
    _password->setObjectName(QStringLiteral("campoPassword"));
    _password->setFixedWidth(dialogMaxWidth(padre, 380));
    col->addWidget(_password);

    col->addWidget(crearLineaError(this));
    // The final true selects the danger style for the primary button.
    armarAcciones(
        col, QStringLiteral("Desactivar"), [this] { lanzarSinEsperar(_desactivar()); }, true);
    pintar();
}

QCoro::Task<> DialogoDesactivar2FA::_desactivar()
{
    // Taken as typed, without trimming, since spaces can belong to a password. An empty one sends
    // nothing and shows no message.
    const QString password = _password->texto();
    if (password.isEmpty())
        co_return;
    std::function<QCoro::Task<>()> solicitud = [this, password] { return _auth.desactivar2FA(password); };
    if (co_await enviar(std::move(solicitud)))
        done(QDialog::Accepted);
}

} // namespace tvx
