/*
 * Asks for the current password and a new six-character PIN and sends both in one request. The
 * button and the submit callback of the PIN field both lead to _guardar(), which checks the input,
 * hands the request to the inherited enviar() and closes the dialog on success. A failure leaves
 * the dialog open with both fields as typed.
 */
#include "pages/cuenta/dialogo_cambiar_pin.h"

#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tvx {

DialogoCambiarPin::DialogoCambiarPin(QWidget *padre)
    : DialogoSolicitud(padre)
{
    setObjectName(QStringLiteral("DialogoCambiarPin"));
    auto *col = armarDialogo(this, QStringLiteral("Configurar mi PIN"));
    col->addWidget(
        crearEtiqueta(QStringLiteral("Confirma tu contraseña actual y elige un PIN de 6 dígitos."),
                      this));

    OpcionesCampoTexto password;
    password.etiqueta = QStringLiteral("Contraseña actual");
    password.requerido = true;
    password.oculto = true;
    password.autoEnfoque = true;
    _password = new CampoTexto(std::move(password), this);
    _password->setObjectName(QStringLiteral("campoPassword"));
    _password->setFixedWidth(dialogMaxWidth(padre, 380));
    col->addWidget(_password);

    QPointer<DialogoCambiarPin> self(this);
    OpcionesCampoTexto pin;
    pin.etiqueta = QStringLiteral("PIN nuevo (6 dígitos)");
    pin.requerido = true;
    pin.oculto = true;
    pin.teclado = Qt::ImhDigitsOnly;
    pin.alEnviar = [self](const QString &) {
        // The buttons are off during a request but the field still accepts Enter, so the callback
        // checks procesando() itself. The QPointer makes it do nothing once the dialog is gone.
        if (self && !self->procesando())
            lanzarSinEsperar(self->_guardar());
    };
    _pin = new CampoTexto(std::move(pin), this);
    _pin->setObjectName(QStringLiteral("campoPin"));
    // Spaces count towards the six: "12345 " fills the field but trims to five characters, and
    // _guardar() then sends nothing.
    _pin->lineEdit()->setMaxLength(6);
    col->addWidget(_pin);

    col->addWidget(crearLineaError(this));
    armarAcciones(col, QStringLiteral("Guardar"), [this] { lanzarSinEsperar(_guardar()); });
    pintar();
}

QCoro::Task<> DialogoCambiarPin::_guardar()
{
    // Not trimmed, unlike the PIN, because spaces can be part of a password.
    const QString password = _password->texto();
    const QString pin = _pin->texto().trimmed();
    // The client checks the length only: whether the six are digits is the server's to say.
    if (password.isEmpty() || pin.size() != 6)
        co_return;
    std::function<QCoro::Task<>()> solicitud = [this, password, pin] { return _auth.cambiarPin(password, pin); };
    if (co_await enviar(std::move(solicitud)))
        done(QDialog::Accepted);
}

} // namespace tvx
