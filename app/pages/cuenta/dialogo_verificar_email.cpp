/*
 * Confirms the account's e-mail address with a code, and can ask for a new one. _confirmar() and
 * _reenviar() each set their own flag, clear the old messages, wait for the server and then write
 * to one of two labels. _pintarEstado() turns the flags and label texts into button states and
 * visibility, so it has to follow each change of them. When the outcome of a confirmation is
 * unknown, the profile is read to settle it.
 */
#include "pages/cuenta/dialogo_verificar_email.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/services/auth_service.h"
#include "core/utils/colores.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

DialogoVerificarEmail::DialogoVerificarEmail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialogoVerificarEmail"));
    setWindowTitle(QStringLiteral("Confirma tu correo"));
    setModal(true);
    setFixedWidth(dialogMaxWidth(parent, 380));

    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 24, 24, 20);
    columna->setSpacing(14);

    auto *titulo = crearEtiqueta(QStringLiteral("Confirma tu correo"), this);
    titulo->setFont(fuente(22, QFont::DemiBold));
    columna->addWidget(titulo);

    auto *explicacion = crearEtiqueta(
        QStringLiteral("Te enviamos un código de 6 dígitos por correo cuando te registraste. "
                       "Ingrésalo aquí para confirmar que este correo es tuyo."),
        this);
    colorearEtiqueta(explicacion, QColor::fromRgba(colores::gris));
    columna->addWidget(explicacion);

    // The server judges the code: the field only caps its length.
    _codigo =
        new CampoTexto({.etiqueta = QStringLiteral("Código de 6 dígitos"),
                        .teclado = Qt::ImhDigitsOnly,
                        .alEnviar = [this](const QString &) { lanzarSinEsperar(_confirmar()); },
                        .autoEnfoque = true,
                        .filtros = {filtroLongitudMaxima(6)}},
                       this);
    _codigo->setObjectName(QStringLiteral("campoCodigo"));
    columna->addWidget(_codigo);

    _error = crearEtiqueta(QString(), this);
    _error->setObjectName(QStringLiteral("textoError"));
    colorearEtiqueta(_error, QColor::fromRgba(colores::error));
    _error->hide();
    columna->addWidget(_error);
    _informacion = crearEtiqueta(QString(), this);
    _informacion->setObjectName(QStringLiteral("textoInformacion"));
    colorearEtiqueta(_informacion, QColor::fromRgba(colores::exito));
    _informacion->hide();
    columna->addWidget(_informacion);

    auto *botones = new QHBoxLayout;
    botones->setSpacing(8);
    botones->addStretch(1);
    _botonReenviar = crearBoton(QStringLiteral("Reenviar código"), VarianteBoton::texto, this);
    _botonCerrar = crearBoton(QStringLiteral("Cerrar"), VarianteBoton::texto, this);
    _botonConfirmar = crearBoton(QStringLiteral("Confirmar"), VarianteBoton::lleno, this);
    for (QPushButton *boton : {_botonReenviar, _botonCerrar, _botonConfirmar}) {
        // Keeps Enter from pressing a button by default; in the code field Enter already confirms
        // through alEnviar.
        boton->setAutoDefault(false);
        botones->addWidget(boton);
    }
    columna->addLayout(botones);

    connect(_botonReenviar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_reenviar()); });
    connect(_botonCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_botonConfirmar, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(_confirmar()); });
}

// isHidden() tells whether the label itself was hidden, so the answer is right even while the
// dialog is not on screen, where isVisible() would be false.
QString DialogoVerificarEmail::textoError() const
{
    return _error->isHidden() ? QString() : _error->text();
}

QString DialogoVerificarEmail::textoInformacion() const
{
    return _informacion->isHidden() ? QString() : _informacion->text();
}

// The rules are not symmetric: a confirmation locks all three buttons, while a resend locks only
// its own, so the user can still confirm or close during a resend.
void DialogoVerificarEmail::_pintarEstado()
{
    _botonReenviar->setText(_reenviando ? QStringLiteral("Enviando...")
                                        : QStringLiteral("Reenviar código"));
    _botonReenviar->setEnabled(!_confirmando && !_reenviando);
    _botonCerrar->setEnabled(!_confirmando);
    _botonConfirmar->setText(_confirmando ? QStringLiteral("Confirmando...")
                                          : QStringLiteral("Confirmar"));
    _botonConfirmar->setEnabled(!_confirmando);
    // An empty text means no message, so clearing a label is enough to make it disappear here.
    _error->setVisible(!_error->text().isEmpty());
    _informacion->setVisible(!_informacion->text().isEmpty());
}

QCoro::Task<> DialogoVerificarEmail::_confirmar()
{
    // Enter in the field while a confirmation runs must not send a second one.
    if (_confirmando)
        co_return;
    // The dialog may be destroyed during either wait below, so the pointer is checked after each
    // one before a member is used.
    QPointer self(this);
    _confirmando = true;
    _error->clear();
    _informacion->clear();
    _pintarEstado();
    // Lives in the coroutine's frame, so it lasts through both waits without depending on the
    // dialog.
    AuthService auth;
    auto verificacion = auth.verificarEmail(_codigo->texto().trimmed());
    const ResultadoEscritura resultado = co_await resultadoDe(std::move(verificacion));
    if (!self)
        co_return;
    bool verificado = resultado.hecha();
    if (resultado.desconocida()) {
        // The code may have been taken: the account says whether the e-mail is verified now.
        try {
            auto perfil = auth.obtenerPerfil();
            verificado = (co_await std::move(perfil)).emailVerificado;
        } catch (...) {
            // If the profile cannot be read either, verificado stays false and the unknown outcome
            // of the first request is what the user sees.
            reportarSalvoConexion(std::current_exception());
        }
        if (!self)
            co_return;
    }
    // Cleared before the branch so that the buttons are released in both cases.
    _confirmando = false;
    if (verificado) {
        _pintarEstado();
        accept();
        co_return;
    }
    // Only sets text and colour; the _pintarEstado() after it makes the label visible.
    _mostrarError(resultado);
    _pintarEstado();
}

void DialogoVerificarEmail::_mostrarError(const ResultadoEscritura &resultado)
{
    // The colour is set each time because the same label serves both kinds of failure: the warning
    // colour for an unknown outcome, the error colour for a refusal.
    colorearEtiqueta(_error,
                     QColor::fromRgba(resultado.desconocida() ? colores::aviso : colores::error));
    _error->setText(resultado.mensaje.isEmpty() ? mensajeErrorGeneral() : resultado.mensaje);
}

QCoro::Task<> DialogoVerificarEmail::_reenviar()
{
    // A resend does not start during a confirmation, though a confirmation may start during a
    // resend.
    if (_confirmando || _reenviando)
        co_return;
    QPointer self(this);
    _reenviando = true;
    _error->clear();
    _informacion->clear();
    _pintarEstado();
    AuthService auth;
    auto reenvio = auth.reenviarVerificacionEmail();
    const ResultadoEscritura resultado = co_await resultadoDe(std::move(reenvio));
    if (!self)
        co_return;
    // Released after success and failure alike, so another code can be requested at once.
    _reenviando = false;
    if (resultado.hecha())
        _informacion->setText(QStringLiteral("Te enviamos un nuevo código."));
    else
        _mostrarError(resultado); // unknown: a code may be on its way; look before asking again
    _pintarEstado();
}

} // namespace tvx
