#include "pages/cuenta/dialogo_cambiar_pin.h"

#include "core/network/network_exception.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"
#include "pages/cuenta/piezas_cuenta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

namespace {
const QString kGuardar = QStringLiteral("Guardar");
} // namespace

DialogoCambiarPin::DialogoCambiarPin(QWidget *padre)
    : QDialog(padre)
{
    setObjectName(QStringLiteral("DialogoCambiarPin"));
    auto *col = armarDialogo(this, QStringLiteral("Configurar mi PIN"));
    const int ancho = dialogMaxWidth(padre, 380);
    col->addWidget(
        crearEtiqueta(QStringLiteral("Confirma tu contraseña actual y elige un PIN de 6 dígitos."),
                      this));

    QPointer<DialogoCambiarPin> self(this);
    OpcionesCampoTexto password;
    password.etiqueta = QStringLiteral("Contraseña actual");
    password.oculto = true;
    password.autoEnfoque = true;
    _password = new CampoTexto(std::move(password), this);
    _password->setObjectName(QStringLiteral("campoPassword"));
    _password->setFixedWidth(ancho);
    col->addWidget(_password);

    OpcionesCampoTexto pin;
    pin.etiqueta = QStringLiteral("PIN nuevo (6 dígitos)");
    pin.oculto = true;
    pin.teclado = Qt::ImhDigitsOnly;
    pin.alEnviar = [self](const QString &) {
        if (self && !self->_procesando)
            lanzarSinEsperar(self->_guardar());
    };
    _pin = new CampoTexto(std::move(pin), this);
    _pin->setObjectName(QStringLiteral("campoPin"));
    _pin->lineEdit()->setMaxLength(6);
    col->addWidget(_pin);

    _textoError = crearTextoError(this, QStringLiteral("textoError"));
    col->addWidget(_textoError);

    auto *acciones = filaAcciones(col);
    _cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, this);
    _cancelar->setObjectName(QStringLiteral("botonCancelar"));
    _cancelar->setAutoDefault(false);
    connect(_cancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    _guardarBoton = crearBoton(kGuardar, VarianteBoton::lleno, this);
    _guardarBoton->setObjectName(QStringLiteral("botonGuardar"));
    _guardarBoton->setAutoDefault(false);
    connect(_guardarBoton, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_guardar()); });
    acciones->addWidget(_cancelar);
    acciones->addWidget(_guardarBoton);
    _pintar();
}

void DialogoCambiarPin::reject()
{
    // Esc and the close button do nothing: "Cancelar" leaves through done().
}

QCoro::Task<> DialogoCambiarPin::_guardar()
{
    const QString password = _password->texto();
    const QString pin = _pin->texto().trimmed();
    if (_procesando || password.isEmpty() || pin.size() != 6)
        co_return;
    QPointer<DialogoCambiarPin> self(this);
    _procesando = true;
    _error.reset();
    _pintar();
    try {
        co_await _auth.cambiarPin(password, pin);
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

void DialogoCambiarPin::_pintar()
{
    mostrarTextoError(_textoError, _error);
    _cancelar->setEnabled(!_procesando);
    botonEnCurso(_guardarBoton, _procesando, kGuardar);
}

} // namespace tvx
