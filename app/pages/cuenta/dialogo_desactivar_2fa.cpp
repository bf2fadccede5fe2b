#include "pages/cuenta/dialogo_desactivar_2fa.h"

#include "core/network/network_exception.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"
#include "pages/cuenta/piezas_cuenta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

namespace {
const QString kDesactivar = QStringLiteral("Desactivar");
} // namespace

DialogoDesactivar2FA::DialogoDesactivar2FA(QWidget *padre)
    : QDialog(padre)
{
    setObjectName(QStringLiteral("DialogoDesactivar2FA"));
    auto *col = armarDialogo(this, QStringLiteral("Desactivar verificación en dos pasos"));
    col->addWidget(crearEtiqueta(
        QStringLiteral("Confirma tu contraseña actual para desactivar 2FA."), this));

    QPointer<DialogoDesactivar2FA> self(this);
    OpcionesCampoTexto password;
    password.etiqueta = QStringLiteral("Contraseña actual");
    password.oculto = true;
    password.autoEnfoque = true;
    password.alEnviar = [self](const QString &) {
        if (self && !self->_procesando)
            lanzarSinEsperar(self->_desactivar());
    };
    _password = new CampoTexto(std::move(password), this);
    _password->setObjectName(QStringLiteral("campoPassword"));
    _password->setFixedWidth(dialogMaxWidth(padre, 380));
    col->addWidget(_password);

    _textoError = crearTextoError(this, QStringLiteral("textoError"));
    col->addWidget(_textoError);

    auto *acciones = filaAcciones(col);
    _cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, this);
    _cancelar->setObjectName(QStringLiteral("botonCancelar"));
    _cancelar->setAutoDefault(false);
    connect(_cancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    _desactivarBoton = crearBotonPeligro(kDesactivar, this);
    _desactivarBoton->setObjectName(QStringLiteral("botonDesactivar"));
    _desactivarBoton->setAutoDefault(false);
    connect(_desactivarBoton, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(_desactivar()); });
    acciones->addWidget(_cancelar);
    acciones->addWidget(_desactivarBoton);
    _pintar();
}

void DialogoDesactivar2FA::reject()
{
    // Esc and the close button do nothing: "Cancelar" leaves through done().
}

QCoro::Task<> DialogoDesactivar2FA::_desactivar()
{
    const QString password = _password->texto();
    if (_procesando || password.isEmpty())
        co_return;
    QPointer<DialogoDesactivar2FA> self(this);
    _procesando = true;
    _error.reset();
    _pintar();
    try {
        co_await _auth.desactivar2FA(password);
        if (!self)
            co_return;
        _procesando = false;
        done(QDialog::Accepted);
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        _error = mensajeDeError(std::current_exception());
    }
    _procesando = false;
    _pintar();
}

void DialogoDesactivar2FA::_pintar()
{
    mostrarTextoError(_textoError, _error);
    _cancelar->setEnabled(!_procesando);
    botonEnCurso(_desactivarBoton, _procesando, kDesactivar);
}

} // namespace tvx
