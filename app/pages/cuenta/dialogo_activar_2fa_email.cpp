/*
 * Activates e-mail codes as the second sign-in step, using one primary button for two stages. The
 * first click asks the server to send a code through _enviarCodigo(); once _codigoEnviado is set,
 * the same button runs _confirmar(). Both go through the inherited enviar(), while
 * _reenviarCodigo() runs on its own with a separate flag and its own error handling. The widgets
 * of both stages exist from the start, and pintar() shows or hides them according to the flags.
 */
#include "pages/cuenta/dialogo_activar_2fa_email.h"

#include "core/network/network_exception.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvx {

// Everything pintar() touches has to be created before the call at the end: the widgets of both
// stages here, and _cancelar and _primario in armarAcciones().
DialogoActivar2FAEmail::DialogoActivar2FAEmail(QWidget *padre)
    : DialogoSolicitud(padre)
{
    setObjectName(QStringLiteral("DialogoActivar2FAEmail"));
    auto *col = armarDialogo(this, QStringLiteral("Activar 2FA por correo electrónico"));
    const int ancho = dialogMaxWidth(padre, 420);

    auto *desplazable = new QScrollArea(this);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *contenido = new QWidget;
    contenido->setFixedWidth(ancho);
    auto *cuerpo = new QVBoxLayout(contenido);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->setSpacing(12);

    auto *advertencia = new CajaAviso(CajaAviso::Tipo::aviso, contenido);
    advertencia->setObjectName(QStringLiteral("advertencia"));
    advertencia->mostrar(QStringLiteral(
        "Más sencilla que una app autenticadora, pero más débil: si alguien más entra a tu "
        "correo, también podría entrar a tu cuenta aquí. Además depende de que el correo te "
        "llegue rápido. Si puedes, prefiere la app autenticadora."));
    cuerpo->addWidget(advertencia);

    _textoInicial = crearEtiqueta(QStringLiteral("Te mandaremos un código de 6 dígitos a tu correo "
                                                 "registrado para confirmar que puedes recibirlo."),
                                  contenido);
    cuerpo->addWidget(_textoInicial);

    _pasoCodigo = new QWidget(contenido);
    _pasoCodigo->setObjectName(QStringLiteral("pasoCodigo"));
    auto *paso = new QVBoxLayout(_pasoCodigo);
    paso->setContentsMargins(0, 0, 0, 0);
    paso->setSpacing(8);
    paso->addWidget(crearEtiqueta(
        QStringLiteral("Escribe el código de 6 dígitos que te enviamos por correo:"), _pasoCodigo));
    OpcionesCampoTexto codigo;
    codigo.etiqueta = QStringLiteral("Código");
    codigo.requerido = true;
    codigo.teclado = Qt::ImhDigitsOnly;
    _codigo = new CampoTexto(std::move(codigo), _pasoCodigo);
    _codigo->setObjectName(QStringLiteral("campoCodigo"));
    paso->addWidget(_codigo);
    auto *filaReenvio = new QHBoxLayout;
    _reenviar = crearBoton(QStringLiteral("¿No te llegó? Reenviar código"), VarianteBoton::texto,
                           _pasoCodigo);
    _reenviar->setObjectName(QStringLiteral("botonReenviar"));
    _reenviar->setAutoDefault(false);
    _reenviar->setFont(fuente(13));
    connect(_reenviar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_reenviarCodigo()); });
    _progresoReenvio = new IndicadorCircular(18, _pasoCodigo);
    filaReenvio->addWidget(_reenviar);
    filaReenvio->addWidget(_progresoReenvio);
    filaReenvio->addStretch(1);
    paso->addLayout(filaReenvio);
    // Starts empty and is hidden by pintar() until a resend succeeds and fills _aviso.
    _textoAviso = crearEtiqueta(QString(), _pasoCodigo);
    _textoAviso->setObjectName(QStringLiteral("textoAviso"));
    _textoAviso->setFont(fuente(13));
    colorearEtiqueta(_textoAviso, QColor::fromRgba(colores::exito));
    paso->addWidget(_textoAviso);
    cuerpo->addWidget(_pasoCodigo);

    cuerpo->addWidget(crearLineaError(contenido));
    cuerpo->addStretch(1);
    // Set only after the content has its layout, as QScrollArea requires. The area then owns the
    // content, which was created without a parent.
    desplazable->setWidget(contenido);
    desplazable->setFixedWidth(ancho + 8);
    // On a small window the allowed maximum can fall below 300, and the minimum must not exceed
    // it. If dialogMaxHeight() gives 240, both limits become 240; if it gives 560, the height
    // ranges from 300 to 560.
    desplazable->setMinimumHeight(qMin(300, dialogMaxHeight(padre, 560)));
    desplazable->setMaximumHeight(dialogMaxHeight(padre, 560));
    col->addWidget(desplazable, 1);

    armarAcciones(col, QStringLiteral("Enviarme un código"), [this] {
        // The flag is read at each click, not when the button is built, so one handler serves both
        // stages.
        lanzarSinEsperar(_codigoEnviado ? _confirmar() : _enviarCodigo());
    });
    pintar();
}

QCoro::Task<> DialogoActivar2FAEmail::_enviarCodigo()
{
    // The first send happens once; later codes go through _reenviarCodigo().
    if (_codigoEnviado)
        co_return;
    std::function<QCoro::Task<>()> solicitud = [this] { return _auth.iniciarActivacion2FAEmail(); };
    // True also means that the dialog still exists, so the members below can be used without a
    // QPointer of its own. After a failure the flag stays false and the button can send again.
    if (!co_await enviar(std::move(solicitud)))
        co_return;
    _codigoEnviado = true;
    pintar();
    // Comes after pintar(), which has just made the step that contains the field visible.
    _codigo->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Its own flag: a resend may run while a confirmation does, and the other way round.
QCoro::Task<> DialogoActivar2FAEmail::_reenviarCodigo()
{
    // Ignores a second resend while one is pending; pintar() also hides the button for that time.
    if (_reenviando)
        co_return;
    // enviar() would refuse this request while a confirmation runs, so the resend does not use it
    // and has to check for itself that the dialog survived the wait.
    QPointer<DialogoActivar2FAEmail> self(this);
    _reenviando = true;
    // Clears the message of either request, since the error line is shared with enviar().
    _error.reset();
    _aviso.reset();
    pintar();
    try {
        co_await _auth.iniciarActivacion2FAEmail();
        if (!self)
            co_return;
        _aviso = QStringLiteral("Te reenviamos un código nuevo.");
    } catch (...) {
        if (!self)
            co_return;
        // Only stores the message; the pintar() below draws it.
        mostrarFallaPropia(std::current_exception());
    }
    // Both outcomes end here, so the resend button comes back after a failure too.
    _reenviando = false;
    pintar();
}

QCoro::Task<> DialogoActivar2FAEmail::_confirmar()
{
    const QString codigo = _codigo->texto().trimmed();
    // An empty code is ignored without a message, and nothing is sent.
    if (!_codigoEnviado || codigo.isEmpty())
        co_return;
    // The code is captured by value, so editing the field while the request runs does not change
    // what is sent.
    std::function<QCoro::Task<>()> solicitud = [this, codigo] {
        return _auth.confirmarActivacion2FAEmail(codigo);
    };
    if (co_await enviar(std::move(solicitud)))
        done(QDialog::Accepted);
}

void DialogoActivar2FAEmail::pintar()
{
    // Must come before the base pintar(), which draws the button with the stored text; the other
    // way round, the label would lag one repaint behind.
    establecerTextoPrimario(_codigoEnviado ? QStringLiteral("Confirmar")
                                           : QStringLiteral("Enviarme un código"));
    DialogoSolicitud::pintar();
    _textoInicial->setVisible(!_codigoEnviado);
    _pasoCodigo->setVisible(_codigoEnviado);
    // The resend button and its progress ring take turns in the same row.
    _reenviar->setVisible(!_reenviando);
    _progresoReenvio->setVisible(_reenviando);
    _textoAviso->setText(_aviso.value_or(QString()));
    _textoAviso->setVisible(_aviso.has_value());
}

} // namespace tvx
