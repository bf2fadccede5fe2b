/*
 * Signs a person in through a card with three views: the e-mail form, the choice of a company and
 * the second-factor code. The view is not stored: _vistaActual() derives it from _challengeToken
 * and _opciones, and _pintar() brings every widget in line with the state. Each server step sets
 * its busy flag, paints, awaits the answer, records the outcome and paints again. A completed
 * sign-in is stored locally first and only then handed to _onLogin. The page can be destroyed
 * during any await, so each coroutine checks a QPointer before touching members again.
 */
#include "pages/auth/login_page.h"

#include "core/plataforma/almacen_secretos.h"
#include "core/utils/json.h"

#include "core/network/api_service.h"
#include "core/services/guardar_sesiones_locales.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/auth/columna_acceso.h"
#include "pages/auth/recuperar_password_page.h"
#include "pages/auth/registro_page.h"
#include "pages/legal/documento_legal_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace tvx {

namespace {

// Plain text keeps a string with tags in it from being drawn as rich text. The name is needed only
// by labels that are looked up later, such as "instrucciones2FA".
QLabel *etiqueta(const QString &texto, QWidget *parent, const QString &nombre = {})
{
    auto *l = new QLabel(texto, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!nombre.isEmpty())
        l->setObjectName(nombre);
    return l;
}

// _pintar() finds each box by this name with findChild and uses the result unchecked, so a renamed
// box must be renamed there too or the lookup returns null.
CajaAviso *caja(QWidget *parent, const QString &nombre, CajaAviso::Tipo tipo)
{
    auto *c = new CajaAviso(tipo, parent);
    c->setObjectName(nombre);
    return c;
}

// A field whose line under the box shows only the form's own check messages.
CampoTexto *campo(const QString &titulo, const QString &nombre, std::optional<Icono> simbolo,
                  QWidget *parent, OpcionesCampoTexto opciones = {})
{
    // The caller's options keep their validator and submit handler; only these three are
    // overwritten. The title serves both as the label and as the placeholder.
    opciones.etiqueta = titulo;
    opciones.iconoInicial = simbolo;
    opciones.pistaSoloConError = true;
    auto *c = new CampoTexto(std::move(opciones), parent);
    c->setObjectName(nombre);
    c->lineEdit()->setPlaceholderText(titulo);
    return c;
}

void mostrarSiHay(CajaAviso *c, const std::optional<QString> &texto)
{
    if (texto)
        c->mostrar(*texto);
    else
        c->ocultar();
}

// Draws the shop badge with all measures as fractions of the side, so one routine serves the 64 of
// the heading and the 18 of the company buttons. At 64 the margin m is 16, the shop's body starts
// at y 28.8 and is 20.48 high, and the awning widens from x 16 at y 19.2 to x 12.8 at y 28.8.
QPixmap iconoTienda(int lado)
{
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(colores::semilla));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, lado, lado), lado * 0.25, lado * 0.25);
    p.setPen(QPen(QColor(colores::blanco), lado / 16.0));
    p.setBrush(Qt::NoBrush);
    const double m = lado * 0.25;
    p.drawRect(QRectF(m, lado * 0.45, lado - 2 * m, lado * 0.32));     // the shop
    p.drawLine(QPointF(m * 0.8, lado * 0.45), QPointF(lado - m * 0.8, lado * 0.45));
    p.drawLine(QPointF(m, lado * 0.30), QPointF(lado - m, lado * 0.30)); // the awning
    p.drawLine(QPointF(m, lado * 0.30), QPointF(m * 0.8, lado * 0.45));
    p.drawLine(QPointF(lado - m, lado * 0.30), QPointF(lado - m * 0.8, lado * 0.45));
    return pixmap;
}

// The idle text has to be passed on every call: while busy the ellipsis replaces it on the button,
// so it could not be read back from there.
void enCurso(QPushButton *boton, bool ocupado, const QString &texto)
{
    boton->setEnabled(!ocupado);
    boton->setText(ocupado ? QStringLiteral("…") : texto);
}

} // namespace

LoginPage::LoginPage(AlIniciarSesion onLogin, QWidget *parent)
    : QWidget(parent)
    , _onLogin(std::move(onLogin))
{
    setObjectName(QStringLiteral("LoginPage"));
    // This helper lives only for the constructor. The widgets it makes end up owned by the page,
    // so they outlast it.
    ColumnaAcceso acceso(this);
    QVBoxLayout *columna = acceso.columna();
    QWidget *columnaWidget = acceso.widget();

    auto *insignia = new QLabel(columnaWidget);
    insignia->setPixmap(iconoTienda(64));
    columna->addWidget(insignia, 0, Qt::AlignHCenter);
    auto *titulo = etiqueta(QStringLiteral("Tovaral"), columnaWidget, QStringLiteral("titulo"));
    QFont fuente = titulo->font();
    fuente.setPixelSize(28);
    fuente.setBold(true);
    titulo->setFont(fuente);
    titulo->setAlignment(Qt::AlignCenter);
    columna->addWidget(titulo);
    auto *subtitulo = etiqueta(QStringLiteral("Inicia sesión para continuar"), columnaWidget);
    subtitulo->setAlignment(Qt::AlignCenter);
    columna->addWidget(subtitulo);

    auto *marco = new QFrame(columnaWidget);
    marco->setObjectName(QStringLiteral("tarjeta"));
    marcarComoTarjeta(marco);
    auto *marcoLayout = new QVBoxLayout(marco);
    marcoLayout->setContentsMargins(20, 20, 20, 20);
    _tarjeta = new QStackedWidget(marco);
    marcoLayout->addWidget(_tarjeta);
    columna->addWidget(marco);

    // All three views are built once and stay in the stack. _pintar() looks up children in each of
    // them whichever is showing, so they must exist before its first call at the end of this
    // constructor.
    _formulario = _buildFormularioLogin();
    _selector = _buildSelectorEmpresa();
    _segundoFactor = _buildFormulario2FA();
    _tarjeta->addWidget(_formulario);
    _tarjeta->addWidget(_selector);
    _tarjeta->addWidget(_segundoFactor);

    _botonRegistro = new QPushButton(QStringLiteral("¿No tienes cuenta? Registra tu refaccionaria"),
                                     columnaWidget);
    _botonRegistro->setObjectName(QStringLiteral("botonRegistro"));
    aplicarVariante(_botonRegistro, VarianteBoton::texto);
    // Registration receives the same callback, so a sign-in completed there can be routed on in
    // the same way as one made here.
    connect(_botonRegistro, &QPushButton::clicked, this,
            [this] { abrirPaginaRegistro(this, _onLogin); });
    columna->addWidget(_botonRegistro, 0, Qt::AlignHCenter);
    columna->addWidget(_buildPieLegal());
    acceso.terminar();
    _pintar();
}

void LoginPage::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (_enfocada)
        return;
    // What the person types before reaching for the mouse lands in the form. After this turn:
    // the page that holds this one gives itself the focus as it shows. A window shown for a
    // moment only (hidden again before this turn) leaves it to the next show.
    QTimer::singleShot(0, this, [this] {
        if (_enfocada || !isVisible())
            return;
        _enfocada = true;
        // With an e-mail already typed, the cursor goes to the password instead. In the other two
        // views the focus is left alone, but _enfocada is set all the same, so later shows do not
        // move it.
        if (_vistaActual() == Vista::formulario)
            (_emailCtrl->texto().trimmed().isEmpty() ? _emailCtrl : _passwordCtrl)
                ->setFocus(Qt::OtherFocusReason);
    });
}

QWidget *LoginPage::_buildFormularioLogin()
{
    auto *vista = new QWidget;
    auto *col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(caja(vista, QStringLiteral("cajaSesion"), CajaAviso::Tipo::aviso));
    col->addWidget(caja(vista, QStringLiteral("cajaError"), CajaAviso::Tipo::error));

    OpcionesCampoTexto email;
    email.teclado = Qt::ImhEmailCharactersOnly;
    // A light check before asking the server: "  " asks for the e-mail, "ana" is not valid and
    // "ana@x" passes.
    email.validacionExtra = [](const QString &texto) -> std::optional<QString> {
        const QString limpio = texto.trimmed();
        if (limpio.isEmpty())
            return QStringLiteral("Ingresa tu email");
        if (!limpio.contains(QLatin1Char('@')))
            return QStringLiteral("Email no válido");
        return std::nullopt;
    };
    // Enter moves on to the password instead of submitting. The handler reads _passwordCtrl when
    // it runs, so it does not matter that the field is created further down.
    email.alEnviar = [this](const QString &) { _passwordCtrl->setFocus(); };
    _emailCtrl = campo(QStringLiteral("Email"), QStringLiteral("campoEmail"), Icono::correo, vista,
                       std::move(email));
    col->addWidget(_emailCtrl);

    auto *ojo = new QPushButton(vista);
    ojo->setObjectName(QStringLiteral("alternarPassword"));
    // Not a stop of Tab: from the e-mail the next key typed goes into the password. A click
    // leaves the cursor in the field.
    ojo->setFocusPolicy(Qt::NoFocus);
    ojo->setIcon(icono(Icono::ojo));
    ojo->setToolTip(QStringLiteral("Mostrar contraseña"));
    aplicarVariante(ojo, VarianteBoton::texto);
    connect(ojo, &QPushButton::clicked, this, [this, ojo] {
        // The flag flips first, and the field, the icon and the tooltip then follow it. The
        // tooltip names what the next click will do, not the present state.
        _ocultarPassword = !_ocultarPassword;
        _passwordCtrl->setOculto(_ocultarPassword);
        ojo->setIcon(icono(_ocultarPassword ? Icono::ojo : Icono::ojoTachado));
        ojo->setToolTip(_ocultarPassword ? QStringLiteral("Mostrar contraseña")
                                         : QStringLiteral("Ocultar contraseña"));
    });
    OpcionesCampoTexto password;
    // The field starts hidden, which the eye's first icon and tooltip above also assume; change
    // them together.
    password.oculto = true;
    password.controlFinal = ojo;
    password.validacionExtra = [](const QString &texto) -> std::optional<QString> {
        // Unlike the e-mail, the password is not trimmed: spaces can be part of it, so one made of
        // spaces alone passes this check.
        if (texto.isEmpty())
            return QStringLiteral("Ingresa tu contraseña");
        return std::nullopt;
    };
    password.alEnviar = [this](const QString &) {
        // Enter in the field does not go through the button, so disabling the button would not
        // stop it. This check keeps a second sign-in from starting while one is running.
        if (!_cargando)
            lanzarSinEsperar(_iniciarSesion());
    };
    _passwordCtrl = campo(QStringLiteral("Contraseña"), QStringLiteral("campoPassword"),
                          Icono::candado, vista, std::move(password));
    col->addWidget(_passwordCtrl);

    auto *olvide = new QPushButton(QStringLiteral("¿Olvidaste tu contraseña?"), vista);
    olvide->setObjectName(QStringLiteral("botonOlvide"));
    aplicarVariante(olvide, VarianteBoton::texto);
    connect(olvide, &QPushButton::clicked, this, [this] { abrirPaginaRecuperacion(this); });
    col->addWidget(olvide, 0, Qt::AlignRight);

    auto *iniciar = new QPushButton(QStringLiteral("Iniciar sesión"), vista);
    iniciar->setObjectName(QStringLiteral("botonIniciar"));
    iniciar->setDefault(true);
    connect(iniciar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_iniciarSesion()); });
    col->addWidget(iniciar);
    // Tab goes e-mail, password, "Iniciar sesión"; the recovery link comes after.
    QWidget::setTabOrder(_emailCtrl->lineEdit(), _passwordCtrl->lineEdit());
    QWidget::setTabOrder(_passwordCtrl->lineEdit(), iniciar);
    QWidget::setTabOrder(iniciar, olvide);
    return vista;
}

// Builds only the frame of the company choice. "listaEmpresas" stays empty here; _pintar() fills
// it with a button for each entry of _opciones.
QWidget *LoginPage::_buildSelectorEmpresa()
{
    auto *vista = new QWidget;
    auto *col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    auto *titulo = etiqueta(QStringLiteral("Tu cuenta existe en más de una empresa"), vista);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    col->addWidget(titulo);
    col->addWidget(etiqueta(QStringLiteral("Elige con cuál quieres entrar:"), vista));
    auto *lista = new QWidget(vista);
    lista->setObjectName(QStringLiteral("listaEmpresas"));
    new QVBoxLayout(lista);
    lista->layout()->setContentsMargins(0, 0, 0, 0);
    col->addWidget(lista);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), vista);
    cancelar->setObjectName(QStringLiteral("botonCancelarEmpresas"));
    aplicarVariante(cancelar, VarianteBoton::texto);
    connect(cancelar, &QPushButton::clicked, this, [this] {
        // Emptying the list is what leads back to the e-mail form, since _vistaActual() shows this
        // view only while there are options. The typed e-mail and password remain in their fields.
        _opciones.clear();
        _pintar();
    });
    col->addWidget(cancelar);
    return vista;
}

QWidget *LoginPage::_buildFormulario2FA()
{
    auto *vista = new QWidget;
    auto *col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    auto *titulo = etiqueta(QStringLiteral("Verificación en dos pasos"), vista);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    col->addWidget(titulo);
    // Starts empty because the wording depends on _metodo2FA, which is known only after the
    // server's answer; _pintar() sets it.
    col->addWidget(etiqueta(QString(), vista, QStringLiteral("instrucciones2FA")));
    col->addWidget(caja(vista, QStringLiteral("cajaError2FA"), CajaAviso::Tipo::error));
    col->addWidget(caja(vista, QStringLiteral("cajaAviso"), CajaAviso::Tipo::exito));
    OpcionesCampoTexto codigo;
    codigo.alEnviar = [this](const QString &) {
        // As with the password, Enter bypasses the disabled button and needs its own check.
        if (!_cargando)
            lanzarSinEsperar(_verificarCodigo2FA());
    };
    _codigoCtrl = campo(QStringLiteral("Código"), QStringLiteral("campoCodigo"), std::nullopt,
                        vista, std::move(codigo));
    col->addWidget(_codigoCtrl);
    auto *verificar = new QPushButton(QStringLiteral("Verificar"), vista);
    verificar->setObjectName(QStringLiteral("botonVerificar"));
    connect(verificar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_verificarCodigo2FA()); });
    col->addWidget(verificar);
    auto *reenviar = new QPushButton(QStringLiteral("¿No te llegó? Reenviar código"), vista);
    reenviar->setObjectName(QStringLiteral("botonReenviar"));
    aplicarVariante(reenviar, VarianteBoton::texto);
    connect(reenviar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_reenviarCodigo2FA()); });
    col->addWidget(reenviar);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), vista);
    cancelar->setObjectName(QStringLiteral("botonCancelar2FA"));
    aplicarVariante(cancelar, VarianteBoton::texto);
    connect(cancelar, &QPushButton::clicked, this, [this] { _cancelar2FA(); });
    col->addWidget(cancelar);
    return vista;
}

QWidget *LoginPage::_buildPieLegal()
{
    auto *pie = new QLabel;
    pie->setObjectName(QStringLiteral("pieLegal"));
    pie->setTextFormat(Qt::RichText);
    pie->setWordWrap(true);
    pie->setAlignment(Qt::AlignCenter);
    const QColor gris(colores::gris);
    pie->setFont(fuente(11));
    colorearTexto(pie, gris);
    // The two href values are not addresses but keys that the handler below compares. One arg()
    // call fills both places marked %1, so the links take the grey of the text around them.
    pie->setText(QStringLiteral("Al continuar aceptas nuestro <a href=\"aviso\" style=\"color:%1;\">"
                                "Aviso de Privacidad</a> y los <a href=\"terminos\" "
                                "style=\"color:%1;\">Términos de Servicio</a>.")
                     .arg(gris.name()));
    connect(pie, &QLabel::linkActivated, this, [this](const QString &enlace) {
        QPointer<LoginPage> self(this);
        CargadorDocumentoLegal cargador;
        // Anything other than "aviso" opens the terms of service, so a third link in the text
        // would need its own branch here.
        if (enlace == QLatin1String("aviso"))
            cargador = [] { return LegalService().obtenerAvisoPrivacidad(); };
        else
            cargador = [] { return LegalService().obtenerTerminosServicio(); };
        lanzarSinEsperar(mostrarDocumentoLegal(this, cargador));
    });
    return pie;
}

// The order of the checks matters. After a company is chosen and the server asks for a code,
// _opciones is still filled; the token is tested first so that the code view wins.
LoginPage::Vista LoginPage::_vistaActual() const
{
    if (_challengeToken)
        return Vista::segundoFactor;
    if (!_opciones.isEmpty())
        return Vista::empresas;
    return Vista::formulario;
}

bool LoginPage::_validarFormulario()
{
    // Both fields show their message, even when the first already failed.
    const bool emailValido = !_emailCtrl->validar();
    const bool passwordValida = !_passwordCtrl->validar();
    return emailValido && passwordValida;
}

// An exception_ptr cannot be inspected directly, so it is rethrown to be sorted by type. The two
// types caught by name are reported and given a fixed text; all others fall through to
// mensajeDeError() and are not reported here.
QString LoginPage::_mensajeDeFalla(const std::exception_ptr &falla)
{
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorAlmacenSecretos &) {
        // Nobody could tell why from the general text: say it, and let the report carry the rest.
        reportarExcepcion(falla);
        return textoAlmacenNoDisponible();
    } catch (const ErrorDecodificacion &) {
        // An answer of the wrong shape (a captive portal's page) is a fault, not a refusal.
        reportarExcepcion(falla);
        return mensajeErrorGeneral();
    } catch (...) {
    }
    return mensajeDeError(falla);
}

// Runs the sign-in both from the form, without a company, and from the company list, with the
// chosen id.
QCoro::Task<> LoginPage::_iniciarSesion(std::optional<QString> idEmpresaElegida)
{
    QPointer<LoginPage> self(this);
    // Only the form view validates; by the time a company is picked, the fields have passed this
    // check. An invalid form is repainted and left before _cargando is set, so its buttons stay
    // enabled.
    if (_vistaActual() == Vista::formulario) {
        const bool valido = _validarFormulario();
        _pintar();
        if (!valido)
            co_return;
    }
    _cargando = true;
    _error.reset();
    _pintar();
    try {
        // The credentials are read from the fields each time. They still hold what was typed when
        // a company is chosen, so the second request carries the same e-mail and password plus the
        // id.
        const ResultadoLogin resultado =
            co_await _auth.login(_emailCtrl->texto(), _passwordCtrl->texto(), idEmpresaElegida);
        if (!self)
            co_return;
        // An unsuccessful result is not an error here but a further step: either a token, which
        // brings up the code view, or a list of companies to choose from. The repaint at the end
        // shows the view that follows from it.
        if (!resultado.exito) {
            if (resultado.requiere2FA) {
                _challengeToken = resultado.challengeToken;
                _metodo2FA = resultado.metodo2FA;
            } else {
                _opciones = resultado.opciones;
            }
        } else {
            co_await _guardarSesionesYContinuar(resultado);
        }
    } catch (...) {
        if (self)
            _error = _mensajeDeFalla(std::current_exception());
    }
    // Checked again because _onLogin has run by now on success, and the page may have been
    // destroyed by it or during an await.
    if (!self)
        co_return;
    _cargando = false;
    _pintar();
}

// Takes the result by value so that the coroutine owns its copy across the await. Storing comes
// before the callback: if it throws, _onLogin is not called and the calling coroutine shows the
// failure.
QCoro::Task<> LoginPage::_guardarSesionesYContinuar(ResultadoLogin resultado)
{
    QPointer<LoginPage> self(this);
    // The user must be present, as it is dereferenced without a check; missing tokens, in
    // contrast, become empty strings.
    const UsuarioActual usuario = *resultado.usuario;
    const QString refreshToken = resultado.refreshToken.value_or(QString());
    const QString accessToken = resultado.accessToken.value_or(QString());
    co_await guardarSesionesLocales(refreshToken, accessToken, usuario);
    // Calling an empty std::function would throw, so a page built without a callback simply ends
    // here.
    if (self && _onLogin)
        _onLogin(usuario);
}

QCoro::Task<> LoginPage::_verificarCodigo2FA()
{
    QPointer<LoginPage> self(this);
    // Trimming lets a pasted " 123456 " through as "123456". An empty code, or no pending
    // challenge, ends the call without a message.
    const QString codigo = _codigoCtrl->texto().trimmed();
    if (codigo.isEmpty() || !_challengeToken)
        co_return;
    _cargando = true;
    _error.reset();
    _pintar();
    try {
        const ResultadoLogin resultado = co_await _auth.verificar2FA(*_challengeToken, codigo);
        if (!self)
            co_return;
        co_await _guardarSesionesYContinuar(resultado);
    } catch (...) {
        // The token is kept after a failure, so the code view stays and the person can try another
        // code.
        if (self)
            _error = _mensajeDeFalla(std::current_exception());
    }
    if (!self)
        co_return;
    _cargando = false;
    _pintar();
}

QCoro::Task<> LoginPage::_reenviarCodigo2FA()
{
    QPointer<LoginPage> self(this);
    if (!_challengeToken)
        co_return;
    // Resending has its own flag instead of _cargando: only the resend button is blocked
    // meanwhile, and a code already at hand can still be verified.
    _reenviando = true;
    // The earlier notice goes first, so the confirmation is visible again only once this new
    // request has succeeded.
    _aviso.reset();
    _error.reset();
    _pintar();
    try {
        co_await _auth.reenviarCodigo2FAEmail(*_challengeToken);
        if (self)
            _aviso = QStringLiteral("Te reenviamos un código nuevo a tu correo.");
    } catch (...) {
        if (self)
            _error = mensajeDeError(std::current_exception());
    }
    if (!self)
        co_return;
    _reenviando = false;
    _pintar();
}

// Dropping the token is what leaves the code view. If a company had been chosen before, _opciones
// is still filled and the person returns to that list; otherwise the e-mail form shows. The typed
// code is cleared because it belonged to the abandoned challenge.
void LoginPage::_cancelar2FA()
{
    _challengeToken.reset();
    _metodo2FA.reset();
    _aviso.reset();
    _codigoCtrl->establecerTexto(QString());
    _pintar();
}

// The reason is kept in its own member, apart from _error, so starting a sign-in, which clears the
// error, leaves this notice in place above the form.
void LoginPage::mostrarSesionTerminada(const QString &motivo)
{
    _avisoSesion = motivo;
    _pintar();
}

// Sets every widget from the current state, including those of the hidden views, so it can be
// called after any change without knowing what changed.
void LoginPage::_pintar()
{
    const Vista vista = _vistaActual();
    // Remembered before the switch so that the end of this method can tell an arrival at the code
    // view from a mere repaint.
    QWidget *anterior = _tarjeta->currentWidget();
    _tarjeta->setCurrentWidget(vista == Vista::formulario ? _formulario
                               : vista == Vista::empresas ? _selector
                                                          : _segundoFactor);
    _botonRegistro->setEnabled(!_cargando);

    // E-mail form.
    mostrarSiHay(_formulario->findChild<CajaAviso *>(QStringLiteral("cajaSesion")), _avisoSesion);
    mostrarSiHay(_formulario->findChild<CajaAviso *>(QStringLiteral("cajaError")), _error);
    _formulario->findChild<QPushButton *>(QStringLiteral("botonOlvide"))->setEnabled(!_cargando);
    enCurso(_formulario->findChild<QPushButton *>(QStringLiteral("botonIniciar")), _cargando,
            QStringLiteral("Iniciar sesión"));

    // Company list: one button per company, in the server's order.
    auto *lista = _selector->findChild<QWidget *>(QStringLiteral("listaEmpresas"));
    const auto viejos = lista->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton *boton : viejos) {
        // Deleted on the next turn: a company's own click calls this.
        lista->layout()->removeWidget(boton);
        boton->hide();
        // The old button lives on until the event loop deletes it. Without its name, a lookup of
        // "empresa_" plus the id finds the new button and not the one on its way out.
        boton->setObjectName(QString());
        boton->deleteLater();
    }
    for (const EmpresaOpcion &opcion : std::as_const(_opciones)) {
        auto *boton = new QPushButton(lista);
        boton->setObjectName(QStringLiteral("empresa_") + opcion.idEmpresa);
        const QFontMetrics metricas(boton->font());
        // Long names are cut with an ellipsis at 340 pixels so that the button does not widen the
        // column; the tooltip keeps the full name.
        boton->setText(metricas.elidedText(opcion.nombre, Qt::ElideRight, 340));
        boton->setToolTip(opcion.nombre);
        boton->setIcon(QIcon(iconoTienda(18)));
        boton->setEnabled(!_cargando);
        // The handler needs its own copy of the id: the loop's reference would no longer be valid
        // once _opciones is replaced or cleared.
        const QString id = opcion.idEmpresa;
        connect(boton, &QPushButton::clicked, this, [this, id] { lanzarSinEsperar(_iniciarSesion(id)); });
        lista->layout()->addWidget(boton);
    }

    // Second factor.
    const bool metodoEmail = _metodo2FA && *_metodo2FA == QLatin1String("email");
    _segundoFactor->findChild<QLabel *>(QStringLiteral("instrucciones2FA"))
        ->setText(metodoEmail
                      ? QStringLiteral("Te enviamos un código de 6 dígitos a tu correo. Revisa tu "
                                       "bandeja de entrada (y spam) y escríbelo abajo.")
                      : QStringLiteral("Escribe el código de tu app autenticadora, o uno de tus "
                                       "códigos de respaldo."));
    mostrarSiHay(_segundoFactor->findChild<CajaAviso *>(QStringLiteral("cajaError2FA")), _error);
    mostrarSiHay(_segundoFactor->findChild<CajaAviso *>(QStringLiteral("cajaAviso")), _aviso);
    enCurso(_segundoFactor->findChild<QPushButton *>(QStringLiteral("botonVerificar")), _cargando,
            QStringLiteral("Verificar"));
    auto *reenviar = _segundoFactor->findChild<QPushButton *>(QStringLiteral("botonReenviar"));
    reenviar->setVisible(metodoEmail);
    reenviar->setEnabled(!_cargando && !_reenviando);
    reenviar->setText(_reenviando ? QStringLiteral("…")
                                  : QStringLiteral("¿No te llegó? Reenviar código"));
    _segundoFactor->findChild<QPushButton *>(QStringLiteral("botonCancelar2FA"))
        ->setEnabled(!_cargando);
    // Only on arrival at this view: repaints while it is already showing, such as those around a
    // resend, must not pull the focus back to the code.
    if (vista == Vista::segundoFactor && anterior != _segundoFactor)
        _codigoCtrl->setFocus();
}

} // namespace tvx
