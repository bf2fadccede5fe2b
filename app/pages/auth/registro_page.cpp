/*
 * Builds the sign-up form and takes one submission from field checks to a stored session. State
 * lives in a few members (_cargando, _aceptoLegal, _ocultarPassword, _error, _avisoSimplificado);
 * handlers change them and then call _pintar, which derives the widgets from them. _registrar
 * validates, sends the request, stores three sessions and hands the user to _onLogin. When the
 * account exists but no session could be set up here, _irAIniciarSesion goes back to the page
 * below with the e-mail filled in. Both coroutines hold a QPointer to the page, because it may be
 * destroyed while they wait.
 */
#include "pages/auth/registro_page.h"

#include "core/navigation/navegador.h"
#include "core/network/auth_session.h"
#include "core/network/company_session.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/network/user_session.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/barra_titulo_pagina.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/legal/documento_legal_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvx {

namespace {

// Shown from the start, and kept when the server's short notice fails to load or has no sections.
const QString kAvisoFijo =
    QStringLiteral("Usamos tus datos para operar tu cuenta y tu negocio dentro del sistema.");

QLabel *encabezado(const QString &texto, QWidget *padre)
{
    auto *l = crearEtiqueta(texto, padre);
    l->setFont(fuente(tema::textoNormal + 1, QFont::DemiBold));
    return l;
}

// The object name does double duty: it identifies the field and, for "campoEmail", also selects
// the e-mail keyboard. Renaming that field therefore loses the keyboard hint, and
// _irAIniciarSesion looks up a field by the same name.
CampoTexto *campo(const QString &etiqueta, bool requerido, Icono icono, QWidget *padre,
                  const QString &nombre, bool oculto = false,
                  std::function<std::optional<QString>(const QString &)> extra = {},
                  QWidget *controlFinal = nullptr)
{
    OpcionesCampoTexto opciones;
    opciones.etiqueta = etiqueta;
    opciones.requerido = requerido;
    opciones.iconoInicial = icono;
    opciones.oculto = oculto;
    opciones.validacionExtra = std::move(extra);
    opciones.controlFinal = controlFinal;
    // This is a hint to the input method, not a check; the '@' test passed in as extra does the
    // validating.
    if (nombre == QLatin1String("campoEmail"))
        opciones.teclado = Qt::ImhEmailCharactersOnly;
    auto *c = new CampoTexto(std::move(opciones), padre);
    c->setObjectName(nombre);
    return c;
}

} // namespace

RegistroPage::RegistroPage(AlIniciarSesion onLogin, QWidget *parent)
    : QWidget(parent)
    , _onLogin(std::move(onLogin))
{
    setObjectName(QStringLiteral("RegistroPage"));
    // Created without a parent; armarPaginaEmpujada receives it at the end of the constructor,
    // once its contents are complete.
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(QStringLiteral("tarjeta"));
    marcarComoTarjeta(tarjeta);
    auto *col = new QVBoxLayout(tarjeta);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(10);

    auto *titulo = crearEtiqueta(QStringLiteral("Crea tu cuenta"), tarjeta);
    titulo->setFont(fuente(tema::textoTitulo, QFont::Bold));
    col->addWidget(titulo);
    col->addWidget(crearEtiqueta(
        QStringLiteral("Esto crea tu empresa y tu usuario administrador en un solo paso."), tarjeta));
    _cajaError = new CajaAviso(CajaAviso::Tipo::error, tarjeta);
    _cajaError->setObjectName(QStringLiteral("cajaError"));
    col->addWidget(_cajaError);

    col->addWidget(encabezado(QStringLiteral("Tu negocio"), tarjeta));
    _nombreEmpresaCtrl = campo(QStringLiteral("Nombre de la refaccionaria"), true, Icono::tienda,
                               tarjeta, QStringLiteral("campoNombreEmpresa"));
    _ciudadCtrl = campo(QStringLiteral("Ciudad"), false, Icono::negocio, tarjeta,
                        QStringLiteral("campoCiudad"));
    col->addWidget(_nombreEmpresaCtrl);
    col->addWidget(_ciudadCtrl);

    col->addWidget(encabezado(QStringLiteral("Tu cuenta de administrador"), tarjeta));
    _nombreAdminCtrl = campo(QStringLiteral("Tu nombre"), true, Icono::persona, tarjeta,
                             QStringLiteral("campoNombreAdmin"));
    _emailCtrl = campo(QStringLiteral("Email"), true, Icono::correo, tarjeta,
                       QStringLiteral("campoEmail"), false,
                       [](const QString &texto) -> std::optional<QString> {
                           // A deliberately loose test: "ana" fails, while "a@b" passes.
                           if (!texto.contains(QLatin1Char('@')))
                               return QStringLiteral("Email no válido");
                           return std::nullopt;
                       });
    // Built before the password field because it is passed in as that field's trailing control.
    // Its icon and tooltip are left to _pintar, and its one click switches both password fields.
    _ojo = new QPushButton;
    _ojo->setObjectName(QStringLiteral("alternarPassword"));
    aplicarVariante(_ojo, VarianteBoton::texto);
    connect(_ojo, &QPushButton::clicked, this, [this] { _alternarPassword(); });
    _passwordCtrl = campo(QStringLiteral("Contraseña"), true, Icono::candado, tarjeta,
                          QStringLiteral("campoPassword"), true,
                          [](const QString &texto) -> std::optional<QString> {
                              // size() counts UTF-16 units: seven plain letters are refused and
                              // eight accepted, while a character outside the basic plane, such as
                              // many emoji, counts as two.
                              if (texto.size() < 8)
                                  return QStringLiteral("Mínimo 8 caracteres");
                              return std::nullopt;
                          },
                          _ojo);
    // The validator is stored inside a field, so it holds a guarded pointer instead of assuming
    // that the page is still alive whenever it runs.
    QPointer<RegistroPage> self(this);
    _confirmarPasswordCtrl = campo(QStringLiteral("Confirma tu contraseña"), true, Icono::candado,
                                   tarjeta, QStringLiteral("campoConfirmarPassword"), true,
                                   [self](const QString &texto) -> std::optional<QString> {
                                       // The password is read when the check runs, so editing the
                                       // first field afterwards is taken into account. The
                                       // comparison is exact: "clave123" and "clave123 " differ.
                                       if (self && texto != self->_passwordCtrl->texto())
                                           return QStringLiteral("Las contraseñas no coinciden");
                                       return std::nullopt;
                                   });
    for (CampoTexto *c : {_nombreAdminCtrl, _emailCtrl, _passwordCtrl, _confirmarPasswordCtrl})
        col->addWidget(c);

    // The notice box.
    auto *aviso = new QFrame(tarjeta);
    aviso->setObjectName(QStringLiteral("cajaAvisoPrivacidad"));
    darAspecto(aviso, {.fondo = colorConOpacidad(colores::primario, 0.08), .radio = 12});
    auto *avisoCol = new QVBoxLayout(aviso);
    avisoCol->setContentsMargins(12, 12, 12, 12);
    auto *avisoFila = new QHBoxLayout;
    auto *iconoAviso = new QLabel(aviso);
    iconoAviso->setPixmap(pixmapIcono(Icono::escudo, 20, QColor(colores::primario), devicePixelRatioF()));
    avisoFila->addWidget(iconoAviso);
    auto *tituloAviso = crearEtiqueta(QStringLiteral("Aviso de Privacidad"), aviso);
    tituloAviso->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    avisoFila->addWidget(tituloAviso, 1);
    auto *verCompleto = crearBoton(QStringLiteral("Ver aviso completo"), VarianteBoton::texto, aviso);
    verCompleto->setObjectName(QStringLiteral("botonVerAviso"));
    connect(verCompleto, &QPushButton::clicked, this, [this] { _verDocumentoCompleto(true); });
    avisoFila->addWidget(verCompleto);
    avisoCol->addLayout(avisoFila);
    // Starts with the fixed text so the box is never blank while the server's notice is on its
    // way.
    _textoAviso = crearEtiqueta(kAvisoFijo, aviso);
    _textoAviso->setObjectName(QStringLiteral("textoAviso"));
    _textoAviso->setFont(fuente(tema::textoPequeno));
    avisoCol->addWidget(_textoAviso);
    col->addWidget(aviso);

    // The acceptance row: a click outside its links ticks the box.
    auto *fila = new QWidget(tarjeta);
    fila->setObjectName(QStringLiteral("filaAceptacion"));
    auto *filaCapa = new QHBoxLayout(fila);
    filaCapa->setContentsMargins(0, 0, 0, 0);
    _casilla = new QCheckBox(fila);
    _casilla->setObjectName(QStringLiteral("casillaLegal"));
    // Both a click on the box and the toggle() call in eventFilter arrive through this signal, so
    // _aceptoLegal has a single place where it follows the box. The repaint is what enables or
    // disables the create button.
    connect(_casilla, &QCheckBox::toggled, this, [this](bool marcada) {
        _aceptoLegal = marcada;
        _pintar();
    });
    filaCapa->addWidget(_casilla, 0, Qt::AlignTop);
    _textoAceptacion = new QLabel(fila);
    _textoAceptacion->setObjectName(QStringLiteral("textoAceptacion"));
    _textoAceptacion->setTextFormat(Qt::RichText);
    _textoAceptacion->setWordWrap(true);
    // The href values are internal keys, not addresses: linkActivated delivers them, and "aviso"
    // opens the privacy notice while the other one opens the terms. arg() fills both %1 marks with
    // the same colour.
    _textoAceptacion->setText(
        QStringLiteral("He leído y acepto el <a href=\"aviso\" style=\"color:%1;\">Aviso de "
                       "Privacidad</a> y los <a href=\"terminos\" style=\"color:%1;\">Términos de "
                       "Servicio</a>")
            .arg(QColor(colores::primario).name()));
    connect(_textoAceptacion, &QLabel::linkActivated, this,
            [this](const QString &enlace) { _verDocumentoCompleto(enlace == QLatin1String("aviso")); });
    // Qt sends an empty string when the pointer leaves a link, so an empty _enlaceBajoCursor means
    // that no link is under it.
    connect(_textoAceptacion, &QLabel::linkHovered, this,
            [this](const QString &enlace) { _enlaceBajoCursor = enlace; });
    // Installed after _casilla exists, because eventFilter dereferences it for the events it
    // watches.
    _textoAceptacion->installEventFilter(this);
    fila->installEventFilter(this);
    filaCapa->addWidget(_textoAceptacion, 1, Qt::AlignTop);
    col->addWidget(fila);

    _crear = crearBoton(QStringLiteral("Crear mi cuenta"), VarianteBoton::lleno, tarjeta);
    _crear->setObjectName(QStringLiteral("botonCrear"));
    connect(_crear, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_registrar()); });
    col->addWidget(_crear);
    _yaTengoCuenta =
        crearBoton(QStringLiteral("Ya tengo cuenta, iniciar sesión"), VarianteBoton::texto, tarjeta);
    _yaTengoCuenta->setObjectName(QStringLiteral("botonYaTengoCuenta"));
    // Goes back to the page underneath instead of opening another sign-in page on top of this one.
    connect(_yaTengoCuenta, &QPushButton::clicked, this, [] { navegador().pop(); });
    col->addWidget(_yaTengoCuenta, 0, Qt::AlignHCenter);

    armarPaginaEmpujada(this, QStringLiteral("Registra tu refaccionaria"), tarjeta, 460,
                        Qt::AlignTop);
    // Needs every widget it touches to exist, so it runs after the whole form is built. The notice
    // is requested last, since its coroutine starts at once and may repaint.
    _pintar();
    lanzarSinEsperar(_cargarAviso());
}

bool RegistroPage::eventFilter(QObject *objeto, QEvent *evento)
{
    // The row widget has no member of its own, so it is recognised as the parent of the check box.
    if ((objeto == _textoAceptacion || objeto == _casilla->parentWidget()) &&
        evento->type() == QEvent::MouseButtonRelease) {
        auto *raton = static_cast<QMouseEvent *>(evento);
        // A release over a link must not tick the box as well; the label handles it through
        // linkActivated. Outside the label the link test does not apply, even if a link was the
        // last thing hovered.
        const bool sobreEnlace = objeto == _textoAceptacion && !_enlaceBajoCursor.isEmpty();
        if (raton->button() == Qt::LeftButton && !sobreEnlace)
            _casilla->toggle();
    }
    // The release is passed on, not swallowed, so the label still receives it and its links keep
    // working.
    return QWidget::eventFilter(objeto, evento);
}

// Fetches the short notice in the background while the form can already be used. On failure
// _avisoSimplificado stays empty, which _pintar reads as "keep the fixed text".
QCoro::Task<> RegistroPage::_cargarAviso()
{
    QPointer<RegistroPage> self(this);
    try {
        DocumentoLegal aviso = co_await _legal.obtenerAvisoPrivacidadSimplificado();
        // The page may have been closed during the request; from here on members are touched, so
        // this check must come first.
        if (!self)
            co_return;
        _avisoSimplificado = std::move(aviso);
        _pintar();
    } catch (const ErrorHttp &) {
        // The box keeps its fixed text; the registration is not held up.
    } catch (...) {
        reportarExcepcionActual(); // a notice that came but could not be read
    }
}

void RegistroPage::_alternarPassword()
{
    // One flag drives both fields, so they cannot end up with one readable and the other masked.
    _ocultarPassword = !_ocultarPassword;
    _passwordCtrl->setOculto(_ocultarPassword);
    _confirmarPasswordCtrl->setOculto(_ocultarPassword);
    _pintar();
}

// True opens the privacy notice and false the terms. What is handed over is a function that
// fetches the document, so nothing is requested in this method itself.
void RegistroPage::_verDocumentoCompleto(bool avisoPrivacidad)
{
    CargadorDocumentoLegal cargador;
    if (avisoPrivacidad)
        cargador = [] { return LegalService().obtenerAvisoPrivacidad(); };
    else
        cargador = [] { return LegalService().obtenerTerminosServicio(); };
    lanzarSinEsperar(mostrarDocumentoLegal(this, cargador));
}

// Runs in a fixed order: checks, request, classification of the outcome, then session storage.
// Once the server has confirmed the account, later failures lead to the sign-in page and not back
// to this form, since sending it again would try to create the same company twice.
QCoro::Task<> RegistroPage::_registrar()
{
    // Stops a second submission while one is in flight, even if the method is called directly and
    // not through the disabled button.
    if (_cargando)
        co_return;
    if (!validarFormulario(this))
        co_return;
    // An earlier attempt with an unknown outcome may have left the box orange; the messages that
    // follow are plain errors unless set otherwise.
    _cajaError->establecerTipo(CajaAviso::Tipo::error);
    // The button is disabled without acceptance, but this method is public, so the condition is
    // enforced here too.
    if (!_aceptoLegal) {
        _error = QStringLiteral("Debes aceptar el Aviso de Privacidad y los Términos de Servicio "
                                "para continuar");
        _pintar();
        co_return;
    }
    QPointer<RegistroPage> self(this);
    // Set before the first suspension, so the guard at the top and the disabled buttons are in
    // force for the whole wait.
    _cargando = true;
    _error.reset();
    _pintar();
    // The values are copied before waiting, so the request and the later e-mail prefill do not
    // depend on the widgets. Names and e-mail are trimmed, "  Ana " becoming "Ana"; the password
    // is sent as typed, because spaces in it count.
    const QString nombreEmpresa = _nombreEmpresaCtrl->texto().trimmed();
    const QString textoCiudad = _ciudadCtrl->texto().trimmed();
    // A blank city is sent as absent, not as empty text: "   " trims to "" and leaves the optional
    // unset.
    std::optional<QString> ciudad;
    if (!textoCiudad.isEmpty())
        ciudad = textoCiudad;
    const QString nombreAdmin = _nombreAdminCtrl->texto().trimmed();
    const QString email = _emailCtrl->texto().trimmed();
    const QString password = _passwordCtrl->texto();
    // Exactly one of these two ends up filled: the result on success, or the exception on failure.
    // A null falla is how the next step recognises success.
    std::optional<ResultadoLogin> resultado;
    std::exception_ptr falla;
    try {
        resultado =
            co_await _auth.registro(nombreEmpresa, ciudad, nombreAdmin, email, password, true);
    } catch (...) {
        falla = std::current_exception();
    }
    // Uses locals only and comes before the page check, so a failure is still classified when the
    // page has gone.
    const ResultadoEscritura desenlace = ResultadoEscritura::deReportando(falla);
    if (!self)
        co_return;
    if (desenlace.hecha() && (!resultado || !resultado->usuario)) {
        // The server answered 2xx: the company exists. A second try would only be refused,
        // so send the user to sign in with what was just created.
        _irAIniciarSesion(
            email, QStringLiteral("Tu cuenta se creó. Inicia sesión con tu correo y contraseña."),
            TipoMensaje::exito);
        co_return;
    }
    if (!desenlace.hecha()) {
        // Refused in red; not known in orange: the company may exist already, so the form says
        // so instead of inviting the same registration again.
        _error = desenlace.mensaje.isEmpty() ? mensajeErrorGeneral() : desenlace.mensaje;
        _cajaError->establecerTipo(desenlace.desconocida() ? CajaAviso::Tipo::aviso
                                                           : CajaAviso::Tipo::error);
        // The fields keep their contents and the buttons come back, so the user can correct the
        // data and send it again.
        _cargando = false;
        _pintar();
        co_return;
    }
    try {
        // Both optionals hold a value here: the two branches above have already left for a failed
        // request and for an answer without a user. The copy keeps the user available across the
        // waits below.
        const UsuarioActual usuario = *resultado->usuario;
        AuthSession::Datos datos;
        // A missing token is stored as empty text instead of stopping the sign-in.
        datos.token = resultado->accessToken.value_or(QString());
        datos.refreshToken = resultado->refreshToken.value_or(QString());
        datos.idUsuario = usuario.idUsuario;
        datos.nombre = usuario.nombre;
        datos.email = usuario.email;
        datos.rol = usuario.rol;
        datos.idEmpresa = usuario.idEmpresa;
        datos.nombreEmpresa = usuario.nombreEmpresa;
        datos.esSuperAdmin = usuario.esSuperAdmin;
        datos.emailVerificado = usuario.emailVerificado;
        // The three stores are written one after another from local data, and the page is checked
        // after the last one. Closing the page midway therefore does not leave the later stores
        // unwritten, whereas an exception in one skips the rest and goes to the handlers below.
        co_await AuthSession().guardar(datos);
        co_await UserSession().guardar(usuario.idUsuario, usuario.nombre);
        co_await CompanySession().guardar(usuario.idEmpresa, usuario.nombreEmpresa);
        if (!self)
            co_return;
        _cargando = false;
        // The callback may replace or destroy this page, so nothing of the page is used after it.
        if (_onLogin)
            _onLogin(usuario);
        co_return;
    } catch (const ErrorAlmacenSecretos &) {
        // The company exists too, but this PC cannot keep a session: say why, not "try again".
        reportarExcepcionActual();
        // The exception is reported before this check, so it is recorded even when nobody is left
        // to see a message.
        if (!self)
            co_return;
        _irAIniciarSesion(email, textoCuentaSinAlmacen(), TipoMensaje::aviso);
        co_return;
    } catch (...) {
        // The company exists: storing its session failed here, so sign in again.
        reportarExcepcionActual();
        // Same order as above: report first, then leave quietly if the page is gone.
        if (!self)
            co_return;
        _irAIniciarSesion(
            email, QStringLiteral("Tu cuenta se creó. Inicia sesión con tu correo y contraseña."),
            TipoMensaje::exito);
        co_return;
    }
    _cargando = false;
    _pintar();
}

// Used when the account exists but the user still has to sign in. The page underneath receives the
// e-mail, so the password is the part left to type.
void RegistroPage::_irAIniciarSesion(const QString &email, const QString &mensaje, TipoMensaje tipo)
{
    _cargando = false;
    _pintar();
    // Must come before paginaActual(), which would otherwise return this page, whose own e-mail
    // field has the same object name. After the pop, the code relies on parameters and locals
    // alone, since this page may be on its way out.
    navegador().pop();
    QWidget *arriba = navegador().paginaActual();
    // If the page below has no such field, the prefill is skipped and the message is still shown.
    if (auto *campoEmail =
            arriba ? arriba->findChild<CampoTexto *>(QStringLiteral("campoEmail")) : nullptr)
        campoEmail->establecerTexto(email);
    mostrarMensaje(arriba, mensaje, tipo);
}

// Brings the widgets in line with the members and can be called at any time after construction.
// Call it after changing one of those members, or the screen keeps showing the old state.
void RegistroPage::_pintar()
{
    if (_error)
        _cajaError->mostrar(*_error);
    else
        _cajaError->ocultar();
    // Both tests are needed: the notice may not have arrived, and calling first() on an empty list
    // is invalid.
    const bool conSeccion = _avisoSimplificado && !_avisoSimplificado->secciones.isEmpty();
    _textoAviso->setText(conSeccion ? _avisoSimplificado->secciones.first().contenido : kAvisoFijo);
    // The icon offers the action, not the state: while the text is masked it shows the open eye
    // and "Mostrar contraseña".
    _ojo->setIcon(icono(_ocultarPassword ? Icono::ojo : Icono::ojoTachado));
    _ojo->setToolTip(_ocultarPassword ? QStringLiteral("Mostrar contraseña")
                                      : QStringLiteral("Ocultar contraseña"));
    botonEnCurso(_crear, _cargando, QStringLiteral("Crear mi cuenta"));
    // Runs after botonEnCurso so that this condition has the last word. With the box ticked and a
    // request running, the button stays disabled.
    _crear->setEnabled(_aceptoLegal && !_cargando);
    // Keeps the user from leaving through this button while the outcome of the request is still
    // open.
    _yaTengoCuenta->setEnabled(!_cargando);
}

// The calling widget is ignored, because the page goes onto the shared navigator and not on top of
// a particular window.
void abrirPaginaRegistro(QWidget *, AlIniciarSesion onLogin)
{
    navegador().push(new RegistroPage(std::move(onLogin)));
}

} // namespace tvx
