/*
 * Asks for an e-mail address and requests a password recovery link for it. The constructor builds
 * a form and a confirmation in one stack and paints the first state. _solicitar checks the
 * address, waits for the service and records either a message or an error; _pintar then picks the
 * view and texts from _enviado, _error, _cargando and _mensaje. The page may be closed during the
 * wait, so _solicitar checks a QPointer before it writes the result.
 */
#include "pages/auth/recuperar_password_page.h"

#include "core/navigation/navegador.h"
#include "core/network/network_exception.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/auth/columna_acceso.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvx {

namespace {
// Used until the service has supplied its own text. The wording is conditional, so it does not
// tell whether the address has an account.
const QString kMensajePorDefecto = QStringLiteral(
    "Si el correo está registrado, en unos minutos llegará un enlace para recuperar tu contraseña.");
} // namespace

RecuperarPasswordPage::RecuperarPasswordPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RecuperarPasswordPage"));
    ColumnaAcceso acceso(this);
    QVBoxLayout *columna = acceso.columna();
    QWidget *columnaWidget = acceso.widget();

    // Only the tile is set up here; _pintar supplies the icon, which changes from a padlock to an
    // envelope once the request goes through.
    _insignia = new QLabel(columnaWidget);
    _insignia->setFixedSize(64, 64);
    _insignia->setAlignment(Qt::AlignCenter);
    darAspecto(_insignia, {.fondo = QColor(colores::semilla), .radio = 16});
    columna->addWidget(_insignia, 0, Qt::AlignHCenter);
    _titulo = crearEtiqueta(QString(), columnaWidget);
    _titulo->setObjectName(QStringLiteral("titulo"));
    _titulo->setFont(fuente(26, QFont::Bold));
    _titulo->setAlignment(Qt::AlignCenter);
    columna->addWidget(_titulo);
    _subtitulo = crearEtiqueta(QString(), columnaWidget);
    _subtitulo->setObjectName(QStringLiteral("subtitulo"));
    _subtitulo->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_subtitulo, QColor(colores::textoSecundario));
    columna->addWidget(_subtitulo);

    auto *marco = new QFrame(columnaWidget);
    marcarComoTarjeta(marco);
    auto *marcoLayout = new QVBoxLayout(marco);
    marcoLayout->setContentsMargins(20, 20, 20, 20);
    _tarjeta = new QStackedWidget(marco);
    marcoLayout->addWidget(_tarjeta);
    // Both views are built up front because _pintar writes to widgets of each, whichever is
    // showing. The stack owns them after addWidget.
    _formulario = _buildFormulario();
    _confirmacion = _buildConfirmacion();
    _tarjeta->addWidget(_formulario);
    _tarjeta->addWidget(_confirmacion);
    columna->addWidget(marco);

    auto *volver = crearBoton(QStringLiteral("Volver a iniciar sesión"), VarianteBoton::texto,
                              columnaWidget);
    volver->setObjectName(QStringLiteral("botonVolverLogin"));
    volver->setIcon(icono(Icono::chevronIzquierda, QColor(colores::primario)));
    connect(volver, &QPushButton::clicked, this, [] { navegador().pop(); });
    columna->addWidget(volver, 0, Qt::AlignHCenter);
    acceso.terminar();
    // Fills the title, subtitle and icon, which were created empty, so it has to follow the
    // building of both views.
    _pintar();
}

// Runs on each showing of the page. Once the confirmation is the current view, the e-mail field is
// hidden and gets no focus.
void RecuperarPasswordPage::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // The page opens to type the e-mail; focus given while hidden is lost on the way in.
    if (_tarjeta->currentWidget() == _formulario)
        enfocarAlAbrir(_emailCtrl);
}

QWidget *RecuperarPasswordPage::_buildFormulario()
{
    auto *vista = new QWidget;
    auto *col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // The form has two places for errors: this box for a failed request, and the small label under
    // the field for an address refused before anything is sent.
    _cajaError = new CajaAviso(CajaAviso::Tipo::error, vista);
    _cajaError->setObjectName(QStringLiteral("cajaError"));
    col->addWidget(_cajaError);
    col->addWidget(crearEtiqueta(
        QStringLiteral("Ingresa el correo con el que te registraste — si tiene una cuenta, te "
                       "mandamos un enlace para elegir una contraseña nueva."),
        vista));
    col->addWidget(crearEtiqueta(QStringLiteral("Email"), vista));
    _emailCtrl = new QLineEdit(vista);
    _emailCtrl->setObjectName(QStringLiteral("campoEmail"));
    _emailCtrl->setPlaceholderText(QStringLiteral("Email"));
    _emailCtrl->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _emailCtrl->addAction(icono(Icono::correo), QLineEdit::LeadingPosition);
    connect(_emailCtrl, &QLineEdit::returnPressed, this, [this] {
        // The field stays usable during a request, so Return can arrive again; _solicitar makes
        // the same test for the button.
        if (!_cargando)
            lanzarSinEsperar(_solicitar());
    });
    col->addWidget(_emailCtrl);
    _errorEmail = crearEtiqueta(QString(), vista);
    _errorEmail->setObjectName(QStringLiteral("errorEmail"));
    _errorEmail->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(_errorEmail, QColor(colores::acentoRojo));
    // Hidden while empty so that it takes no room in the column; _solicitar shows it when the
    // address is refused.
    _errorEmail->hide();
    col->addWidget(_errorEmail);
    _enviar = crearBoton(QStringLiteral("Enviar enlace de recuperación"), VarianteBoton::lleno, vista);
    _enviar->setObjectName(QStringLiteral("botonEnviar"));
    connect(_enviar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_solicitar()); });
    col->addWidget(_enviar);
    return vista;
}

// The main text is left empty here and written by _pintar, because the service's message is known
// only after the request.
QWidget *RecuperarPasswordPage::_buildConfirmacion()
{
    auto *vista = new QWidget;
    auto *col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    _textoConfirmacion = crearEtiqueta(QString(), vista);
    _textoConfirmacion->setObjectName(QStringLiteral("textoConfirmacion"));
    _textoConfirmacion->setAlignment(Qt::AlignCenter);
    col->addWidget(_textoConfirmacion);
    auto *nota = crearEtiqueta(QStringLiteral("El enlace es válido por 1 hora. Si no lo ves, revisa "
                                              "también spam o promociones."),
                               vista);
    nota->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(nota, QColor(colores::gris));
    nota->setAlignment(Qt::AlignCenter);
    col->addWidget(nota);
    return vista;
}

// Checks the address first and returns without a request if it fails. Otherwise it marks the page
// as busy, waits, and ends in a paint that shows the confirmation or the error.
QCoro::Task<> RecuperarPasswordPage::_solicitar()
{
    if (_cargando)
        co_return;
    const QString email = _emailCtrl->text().trimmed();
    QString errorEmail;
    // A light check that catches slips: an empty field or "ana" is stopped here, while "ana@"
    // passes and goes to the service.
    if (email.isEmpty())
        errorEmail = QStringLiteral("Ingresa tu email");
    else if (!email.contains(QLatin1Char('@')))
        errorEmail = QStringLiteral("Email no válido");
    // Written on each attempt, also with an empty text, so a message from the previous try
    // disappears once the address passes.
    _errorEmail->setText(errorEmail);
    _errorEmail->setVisible(!errorEmail.isEmpty());
    if (!errorEmail.isEmpty())
        co_return;

    QPointer<RecuperarPasswordPage> self(this);
    // Raised only after the address has passed, because the early returns above would otherwise
    // leave the page busy. No wait lies between the test at the top and this line, so two requests
    // cannot overlap.
    _cargando = true;
    _error.reset();
    _pintar();
    try {
        // The answer goes into a local first; members are written only after the check that the
        // page still exists.
        QString mensaje = co_await _auth.solicitarRecuperacion(email);
        if (!self)
            co_return;
        _enviado = true;
        _mensaje = std::move(mensaje);
    } catch (...) {
        if (!self)
            co_return;
        // _enviado stays as it was, so the form remains with the typed address and the user can
        // try again.
        _error = mensajeDeError(std::current_exception());
    }
    // Reached after success and failure alike; the button must leave its busy state before the
    // paint.
    _cargando = false;
    _pintar();
}

// Derives everything visible from the state members and changes none of them, so each change of
// state has to be followed by a call to it.
void RecuperarPasswordPage::_pintar()
{
    _insignia->setPixmap(pixmapIcono(_enviado ? Icono::correo : Icono::candado, 32,
                                     QColor(colores::blanco), devicePixelRatioF()));
    _titulo->setText(_enviado ? QStringLiteral("Revisa tu correo")
                              : QStringLiteral("Recupera tu contraseña"));
    _subtitulo->setText(_enviado ? QStringLiteral("Si el correo tiene una cuenta, ya te mandamos el enlace")
                                 : QStringLiteral("Te mandamos un enlace para elegir una nueva"));
    _tarjeta->setCurrentWidget(_enviado ? _confirmacion : _formulario);
    if (_error)
        _cajaError->mostrar(*_error);
    else
        _cajaError->ocultar();
    botonEnCurso(_enviar, _cargando, QStringLiteral("Enviar enlace de recuperación"));
    // Written on every paint, even while the form is showing, so the text is in place when the
    // confirmation appears.
    _textoConfirmacion->setText(_mensaje.value_or(kMensajePorDefecto));
}

// The widget argument is ignored: the page is created without a parent and pushed on the
// navigator, and its back button pops it again.
void abrirPaginaRecuperacion(QWidget *)
{
    navegador().push(new RecuperarPasswordPage());
}

} // namespace tvx
