/*
 * Signs a user in on a paired device: it lists the people who have a PIN, lets one be picked and
 * checks the PIN typed. The constructor builds both steps in a stack and starts _cargarUsuarios;
 * from there a click runs _elegir, and _verificarPin asks the service, stores the session and
 * calls _onLogin. Handlers and coroutines change the state members first and then call _pintar,
 * which turns that state into what is shown. _elegido decides the step: empty means the list of
 * names, set means the PIN. The page can be deleted while a request is pending, so the coroutines
 * check a QPointer after waiting before they touch it again.
 */
#include "pages/auth/pin_login_page.h"

#include "core/network/dispositivo_session.h"
#include "core/network/network_exception.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/services/guardar_sesiones_locales.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/auth/columna_acceso.h"
#include "pages/auth/login_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvx {

namespace {

// Serves both as the field's maximum length and as the exact length _verificarPin demands, so the
// two stay in step.
constexpr int kLargoPin = 6;

QLabel *etiquetaPin(const QString &texto, QWidget *padre, const QString &nombre = {})
{
    auto *l = crearEtiqueta(texto, padre);
    if (!nombre.isEmpty())
        l->setObjectName(nombre);
    return l;
}

// A tile with an icon in the middle: the page's badge and the chosen user's avatar.
QLabel *insignia(Icono icono, int lado, QRgb color, bool circular, QWidget *padre)
{
    auto *l = new QLabel(padre);
    l->setFixedSize(lado, lado);
    l->setAlignment(Qt::AlignCenter);
    // The icon takes half the tile: a side of 64 gives a 32 pixel icon. The device pixel ratio
    // keeps it sharp on scaled screens.
    l->setPixmap(pixmapIcono(icono, lado / 2, QColor(color), l->devicePixelRatioF()));
    // Half the side as radius makes a circle (56 gives 28); a quarter gives a rounded square (64
    // gives 16).
    darAspecto(l,
               {.fondo = colorConOpacidad(color, 0.15), .radio = circular ? lado / 2 : lado / 4});
    return l;
}

// True only for a network error that carries status 401 or 403. A 500, an error without a status
// code or an exception of another kind gives false, and the page then offers a retry instead of
// forgetting the device.
bool esRechazoDelDispositivo(const std::exception_ptr &error)
{
    const std::optional<NetworkException> red = networkExceptionDe(error);
    return red && red->statusCode && (*red->statusCode == 401 || *red->statusCode == 403);
}

} // namespace

// The arguments other than nombre and parent are moved into members, so the body must use the
// members; the moved-from parameters no longer hold their values.
PinLoginPage::PinLoginPage(QString idDispositivo, QString secreto, QString nombre,
                           AlIniciarSesion onLogin, std::function<void()> onOlvidar,
                           QWidget *parent)
    : QWidget(parent)
    , _idDispositivo(std::move(idDispositivo))
    , _secreto(std::move(secreto))
    , _onLogin(std::move(onLogin))
    , _onOlvidar(std::move(onOlvidar))
{
    setObjectName(QStringLiteral("PinLoginPage"));
    ColumnaAcceso acceso(this);
    QVBoxLayout *columna = acceso.columna();
    QWidget *columnaWidget = acceso.widget();

    columna->addWidget(insignia(Icono::puntoDeVenta, 64, colores::primario, false, columnaWidget), 0,
                       Qt::AlignHCenter);
    // A name made only of spaces counts as missing. Any other name is shown as given, without
    // trimming.
    const QString titulo = nombre.trimmed().isEmpty() ? QStringLiteral("Este dispositivo") : nombre;
    auto *encabezado = etiquetaPin(titulo, columnaWidget, QStringLiteral("tituloDispositivo"));
    encabezado->setFont(fuente(28, QFont::Bold));
    colorearEtiqueta(encabezado, QColor(colores::blanco));
    encabezado->setAlignment(Qt::AlignCenter);
    columna->addWidget(encabezado);
    _subtitulo = etiquetaPin(QString(), columnaWidget, QStringLiteral("subtitulo"));
    _subtitulo->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_subtitulo, QColor(colores::textoSecundario));
    columna->addWidget(_subtitulo);

    auto *tarjeta = new QFrame(columnaWidget);
    tarjeta->setObjectName(QStringLiteral("tarjeta"));
    marcarComoTarjeta(tarjeta);
    auto *tarjetaLayout = new QVBoxLayout(tarjeta);
    tarjetaLayout->setContentsMargins(20, 20, 20, 20);
    _pasos = new QStackedWidget(tarjeta);
    tarjetaLayout->addWidget(_pasos);
    // Created without a parent because the stack takes ownership in addWidget. This container
    // lives as long as the page; _pintar replaces only what is inside it.
    _pasoUsuario = new QWidget;
    _pasoUsuario->setObjectName(QStringLiteral("pasoUsuario"));
    new QVBoxLayout(_pasoUsuario);
    _pasoUsuario->layout()->setContentsMargins(0, 0, 0, 0);
    _pasos->addWidget(_pasoUsuario);
    _pasoPin = _buildPasoPin();
    _pasos->addWidget(_pasoPin);
    columna->addWidget(tarjeta);

    auto *enlace = crearBoton(QStringLiteral("Iniciar sesión con correo y contraseña"),
                              VarianteBoton::texto, columnaWidget);
    enlace->setObjectName(QStringLiteral("enlaceEmail"));
    // The pairing stays stored: the PIN page comes back at the next start or sign-out.
    connect(enlace, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function would throw.
        if (_onOlvidar)
            _onOlvidar();
    });
    columna->addWidget(enlace, 0, Qt::AlignHCenter);
    acceso.terminar();

    // Must come after both steps are built, since it writes to the subtitle, the error box and the
    // stack. _cargando starts as true, so this first paint shows the progress bar and not the
    // "nobody has a PIN" text.
    _pintar();
    lanzarSinEsperar(_cargarUsuarios());
}

// Built once and kept, unlike the list of names: _pintar only updates its labels and buttons, so
// the text in the PIN field survives a repaint.
QWidget *PinLoginPage::_buildPasoPin()
{
    auto *paso = new QWidget;
    paso->setObjectName(QStringLiteral("pasoPin"));
    auto *col = new QVBoxLayout(paso);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(insignia(Icono::persona, 56, colores::primario, true, paso), 0, Qt::AlignHCenter);
    _nombreElegido = etiquetaPin(QString(), paso, QStringLiteral("nombreElegido"));
    _nombreElegido->setFont(fuente(tema::textoGrande, QFont::Bold));
    _nombreElegido->setAlignment(Qt::AlignCenter);
    col->addWidget(_nombreElegido);

    _cajaError = new CajaAviso(CajaAviso::Tipo::error, paso);
    _cajaError->setObjectName(QStringLiteral("cajaErrorPin"));
    col->addWidget(_cajaError);

    _pinCtrl = new QLineEdit(paso);
    _pinCtrl->setObjectName(QStringLiteral("campoPin"));
    _pinCtrl->setEchoMode(QLineEdit::Password);
    _pinCtrl->setMaxLength(kLargoPin);
    _pinCtrl->setPlaceholderText(QStringLiteral("••••••"));
    _pinCtrl->setAlignment(Qt::AlignCenter);
    _pinCtrl->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhSensitiveData |
                                  Qt::ImhNoPredictiveText);
    QFont grande = fuente(26, QFont::Bold);
    grande.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    _pinCtrl->setFont(grande);
    _pinCtrl->setProperty("tvxPieza", QStringLiteral("campoPin")); // read when first shown
    connect(_pinCtrl, &QLineEdit::returnPressed, this, [this] {
        // _pintar does not disable the field during a check, so Return can arrive again while one
        // is running.
        if (!_verificando)
            lanzarSinEsperar(_verificarPin());
    });
    // The refusal was about the PIN typed before: it goes as the next one is typed.
    connect(_pinCtrl, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for the user's typing and not for clear(), so switching users does not
        // pass through here.
        if (!_error || _verificando)
            return;
        _error.reset();
        _cajaError->ocultar();
    });
    col->addWidget(_pinCtrl);

    _botonEntrar = crearBoton(QStringLiteral("Entrar"), VarianteBoton::lleno, paso);
    _botonEntrar->setObjectName(QStringLiteral("botonEntrar"));
    connect(_botonEntrar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_verificarPin()); });
    col->addWidget(_botonEntrar);
    _botonNoSoyYo = crearBoton(QStringLiteral("No soy yo"), VarianteBoton::texto, paso);
    _botonNoSoyYo->setObjectName(QStringLiteral("botonNoSoyYo"));
    connect(_botonNoSoyYo, &QPushButton::clicked, this, [this] { _noSoyYo(); });
    col->addWidget(_botonNoSoyYo, 0, Qt::AlignHCenter);
    return paso;
}

// Builds one of five views from the current state, and the order of the tests matters. Loading
// wins over whatever an earlier attempt left behind. _noAutorizado comes before _error because a
// 401 sets both, and the refusal needs its own view. The error comes before the empty list, or a
// failed first load would claim that nobody has a PIN.
QWidget *PinLoginPage::_buildPasoElegirUsuario()
{
    auto *vista = new QWidget;
    auto *col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    if (_cargando) {
        auto *progreso = new QProgressBar(vista);
        progreso->setObjectName(QStringLiteral("progresoUsuarios"));
        // An equal minimum and maximum turns the bar into a busy indicator, as the length of the
        // wait is unknown.
        progreso->setRange(0, 0);
        progreso->setTextVisible(false);
        progreso->setMaximumWidth(160);
        col->addWidget(progreso, 0, Qt::AlignHCenter);
    } else if (_noAutorizado) {
        vista->setObjectName(QStringLiteral("vistaNoAutorizado"));
        auto *icono = new QLabel(vista);
        icono->setPixmap(pixmapIcono(Icono::enlaceRoto, 40, QColor(colores::acentoRojo),
                                     icono->devicePixelRatioF()));
        col->addWidget(icono, 0, Qt::AlignHCenter);
        auto *titulo = etiquetaPin(QStringLiteral("Este dispositivo ya no está autorizado"), vista,
                                QStringLiteral("tituloNoAutorizado"));
        titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
        titulo->setAlignment(Qt::AlignCenter);
        col->addWidget(titulo);
        auto *explicacion = etiquetaPin(
            QStringLiteral("Un administrador lo revocó desde Dispositivos, o el secreto guardado "
                           "aquí ya no es válido. Pide a un administrador que lo empareje de nuevo."),
            vista);
        explicacion->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(explicacion, QColor(colores::gris));
        explicacion->setAlignment(Qt::AlignCenter);
        col->addWidget(explicacion);
        auto *olvidar =
            crearBoton(QStringLiteral("Olvidar este dispositivo"), VarianteBoton::contorno, vista);
        olvidar->setObjectName(QStringLiteral("botonOlvidar"));
        connect(olvidar, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(_olvidarDispositivo()); });
        col->addWidget(olvidar, 0, Qt::AlignHCenter);
    } else if (_error) {
        auto *texto = etiquetaPin(*_error, vista, QStringLiteral("errorUsuarios"));
        colorearEtiqueta(texto, QColor(colores::acentoRojo));
        texto->setAlignment(Qt::AlignCenter);
        col->addWidget(texto);
        auto *reintentar = crearBoton(QStringLiteral("Reintentar"), VarianteBoton::lleno, vista);
        reintentar->setObjectName(QStringLiteral("botonReintentar"));
        connect(reintentar, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(_cargarUsuarios()); });
        col->addWidget(reintentar, 0, Qt::AlignHCenter);
    } else if (_usuarios.isEmpty()) {
        auto *texto = etiquetaPin(
            QStringLiteral("Todavía no hay nadie con PIN configurado en esta empresa. Un "
                           "administrador puede ponerte uno desde Usuarios."),
            vista, QStringLiteral("sinUsuarios"));
        colorearEtiqueta(texto, QColor(colores::gris));
        texto->setAlignment(Qt::AlignCenter);
        col->addWidget(texto);
    } else {
        for (const UsuarioParaPin &usuario : std::as_const(_usuarios)) {
            auto *boton = new QPushButton(vista);
            aplicarVariante(boton, VarianteBoton::contorno);
            boton->setObjectName(QStringLiteral("usuario_") + usuario.idUsuario);
            // The button has no text of its own, only child labels, so screen readers need the
            // name given here.
            boton->setAccessibleName(usuario.nombre);
            boton->setToolTip(usuario.nombre);
            // The button's size hint follows its own empty text and not the inner row, so the
            // height is set by hand: 48 less the two margins of 8 leaves 32 pixels for the 20
            // pixel icon and the name.
            boton->setMinimumHeight(48);
            auto *fila = new QHBoxLayout(boton);
            fila->setContentsMargins(16, 8, 16, 8);
            fila->setSpacing(10);
            auto *icono = new QLabel(boton);
            icono->setPixmap(pixmapIcono(Icono::persona, 20, QColor(colores::primario),
                                         icono->devicePixelRatioF()));
            // Lets the mouse through to the button; the name label needs the same, or clicks on
            // either would not count as clicks on the button.
            icono->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *nombre = new EtiquetaRecortada(usuario.nombre, boton);
            nombre->setObjectName(QStringLiteral("nombreUsuario"));
            nombre->setAttribute(Qt::WA_TransparentForMouseEvents);
            fila->addWidget(icono);
            fila->addWidget(nombre, 1);
            // The handler keeps its own copy, because a later load replaces _usuarios and would
            // leave a reference dangling.
            const UsuarioParaPin elegido = usuario;
            connect(boton, &QPushButton::clicked, this, [this, elegido] { _elegir(elegido); });
            col->addWidget(boton);
        }
    }
    return vista;
}

// Runs at start and again from the retry button. It clears the result of the last attempt and
// paints the progress bar before waiting, then paints once more with the names or the failure.
QCoro::Task<> PinLoginPage::_cargarUsuarios()
{
    QPointer<PinLoginPage> self(this);
    _cargando = true;
    _error.reset();
    _noAutorizado = false;
    _pintar();
    try {
        // Received in a local, so nothing is written to the page before the check that it still
        // exists.
        QList<UsuarioParaPin> usuarios =
            co_await _servicio.listarUsuariosParaPin(_idDispositivo, _secreto);
        if (!self)
            co_return;
        _usuarios = std::move(usuarios);
    } catch (...) {
        // The failure may also arrive after the page is gone, so this path needs the same check
        // before it writes members.
        if (!self)
            co_return;
        const std::exception_ptr error = std::current_exception();
        _error = mensajeDeError(error);
        // Only the server's refusal says the pairing is dead; an outage must not invite a
        // cashier to delete a pairing only an administrator can restore.
        _noAutorizado = esRechazoDelDispositivo(error);
    }
    // Success and failure both end here. The flag must drop before painting, or the progress bar
    // would stay.
    _cargando = false;
    _pintar();
}

// _elegido is set before _pintar because it selects the step, and the focus comes after it, once
// the PIN field is on the current step. Clearing the field keeps a PIN typed for one person from
// being sent for another.
void PinLoginPage::_elegir(const UsuarioParaPin &usuario)
{
    _elegido = usuario;
    _error.reset();
    _pinCtrl->clear();
    _pintar();
    _pinCtrl->setFocus();
}

// Goes back to the names already loaded, without a new request. _error has to be cleared: the list
// step reads the same member and would show the PIN's refusal, with a retry button, in place of
// the names.
void PinLoginPage::_noSoyYo()
{
    _elegido.reset();
    _pinCtrl->clear();
    _error.reset();
    _pintar();
}

// Does nothing without a chosen user, during another check or with a PIN of the wrong length.
// Success ends in _onLogin; a failure leaves the user on the PIN step with the reason shown.
QCoro::Task<> PinLoginPage::_verificarPin()
{
    // Trimming comes before the length test: five digits and a space fill the field but count as
    // five, so nothing is sent. The test looks at length only, not at whether the characters are
    // digits.
    const QString pin = _pinCtrl->text().trimmed();
    if (!_elegido || _verificando || pin.size() != kLargoPin)
        co_return;
    QPointer<PinLoginPage> self(this);
    // Set before the first wait, so a second click or Return finds it and leaves without sending
    // the PIN twice.
    _verificando = true;
    _error.reset();
    _pintar();
    try {
        const ResultadoLogin resultado =
            co_await _servicio.pinLogin(_idDispositivo, _elegido->idUsuario, pin, _secreto);
        // A copy held by the coroutine itself, so it stays valid for the storing step even if the
        // page is deleted.
        const UsuarioActual usuario = *resultado.usuario;
        // Stored even when the page closed meanwhile: the server already granted it.
        QString refresco = resultado.refreshToken.value_or(QString());
        // A token absent from the answer is passed on as an empty string.
        QString acceso = resultado.accessToken.value_or(QString());
        co_await guardarSesionesLocales(std::move(refresco), std::move(acceso), usuario);
        if (!self)
            co_return;
        // Lowered before the callback, which may close this page; after _onLogin no member is
        // touched.
        _verificando = false;
        if (_onLogin)
            _onLogin(usuario);
        co_return;
    } catch (const ErrorAlmacenSecretos &) {
        // Nobody could tell why from the general text: say it, and let the report carry the rest.
        reportarExcepcionActual();
        if (!self)
            co_return;
        _error = LoginPage::textoAlmacenNoDisponible();
    } catch (...) {
        if (!self)
            co_return;
        _error = mensajeDeError(std::current_exception());
    }
    // Only failures reach this point, since a sign-in that worked has already returned. Painting
    // with the flag down gives the buttons back for another try.
    _verificando = false;
    _pintar();
    // The refused PIN stays, selected: the next one typed replaces it.
    _pinCtrl->setFocus(Qt::OtherFocusReason);
    _pinCtrl->selectAll();
}

// Waits for the pairing to be forgotten before calling the same callback as the e-mail link. There
// is no catch, so if olvidar() throws, the callback is not called. The temporary session object
// lives until the wait ends, as it belongs to the same full expression.
QCoro::Task<> PinLoginPage::_olvidarDispositivo()
{
    QPointer<PinLoginPage> self(this);
    co_await DispositivoSession().olvidar();
    if (self && _onOlvidar)
        _onOlvidar();
}

// Draws the page from _elegido, _error, _verificando and, for the list, the loading state. It
// changes none of them, so it can be called after any state change.
void PinLoginPage::_pintar()
{
    _subtitulo->setText(_elegido ? QStringLiteral("Escribe tu PIN")
                                 : QStringLiteral("¿Quién va a cobrar ahorita?"));
    // The PIN step's box shows only a PIN check's failure, never the listing's.
    if (_elegido && _error)
        _cajaError->mostrar(*_error);
    else
        _cajaError->ocultar();
    // The list step is thrown away and rebuilt on each paint, which spares every view from having
    // to undo the previous one.
    if (!_elegido) {
        QLayout *capa = _pasoUsuario->layout();
        while (QLayoutItem *item = capa->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // Deleted on the next turn, where it is: its own button may be what called us.
                w->hide();
                w->deleteLater();
            }
            // takeAt hands the layout item to the caller, so it must be deleted here. That does
            // not delete the widget, which has its own deleteLater.
            delete item;
        }
        capa->addWidget(_buildPasoElegirUsuario());
        _pasos->setCurrentWidget(_pasoUsuario);
        // What follows reads _elegido, which is empty on this path.
        return;
    }
    _nombreElegido->setText(_elegido->nombre);
    botonEnCurso(_botonEntrar, _verificando, QStringLiteral("Entrar"));
    // Blocked during a check so that _elegido is still there when the answer comes; a refusal then
    // appears beside the user it belongs to.
    _botonNoSoyYo->setEnabled(!_verificando);
    _pasos->setCurrentWidget(_pasoPin);
}

} // namespace tvx
