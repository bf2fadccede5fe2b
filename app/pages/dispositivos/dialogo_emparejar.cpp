/*
 * Pairs a device under a typed name and then shows its secret code, which can be saved on this PC.
 * The dialog is a stack of two steps: the name step exists from the start, and _pintar() builds
 * the secret step once _datos holds the server's answer. The methods change state fields and call
 * _pintar(), which derives texts, colours and buttons from them. Sending goes through a guard
 * against repeated pairings; when a pairing landed without its secret,
 * anotarEmparejadosSinCodigo() switches the dialog to revoking that one before pairing again.
 */
#include "pages/dispositivos/dialogo_emparejar.h"

#include "core/network/dispositivo_session.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/guardias_formulario.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvx {

namespace {

// Starts hidden and empty; _pintar() gives it its text and shows it when there is something to
// say.
QLabel *textoRojo(QWidget *padre, const QString &nombre)
{
    auto *l = crearEtiqueta(QString(), padre);
    l->setObjectName(nombre);
    colorearEtiqueta(l, QColor(colores::acentoRojo));
    l->hide();
    return l;
}
} // namespace

DialogoEmparejar::DialogoEmparejar(QWidget *padre)
    : QDialog(padre)
{
    setObjectName(QStringLiteral("DialogoEmparejar"));
    setWindowTitle(QStringLiteral("Emparejar dispositivo"));
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(24, 24, 24, 20);
    _pasos = new QStackedWidget(this);
    capa->addWidget(_pasos);
    _pasos->addWidget(_construirPasoNombre());
    // Made after the name step because it takes that step's button. It gets no notice box: its
    // text arrives through avisoCambiado, and _pintar() adds what it means for this PC.
    _guardia = new GuardiaReenvio(_emparejar, nullptr, this);
    // A pairing the reload shows landed without its secret: the dialog stays open to say so
    // (anotarEmparejadosSinCodigo), never closes as paired.
    connect(_guardia, &GuardiaReenvio::avisoCambiado, this, [this](const QString &texto, bool) {
        _avisoGuardia = texto;
        _pintar();
    });
    _pintar();
}

QString DialogoEmparejar::nombre() const
{
    return _nombre->texto().trimmed();
}

QString DialogoEmparejar::textoSinCodigo()
{
    return QStringLiteral("Puede que el dispositivo haya quedado emparejado sin que su código "
                          "secreto llegara a esta PC.");
}

QString DialogoEmparejar::textoRevocarYEmparejar()
{
    return QStringLiteral("Quedó emparejado, pero su código secreto no llegó a esta PC y no se "
                          "puede recuperar. Revócalo y emparéjalo de nuevo para obtener uno "
                          "nuevo.");
}

// Replaces the whole list. While it is not empty, _pintar() shows the revoke button in place of
// "Emparejar" and _confirmarNombre() sends nothing, so Enter in the name field cannot pair a
// second time. An empty list brings the normal button back.
void DialogoEmparejar::anotarEmparejadosSinCodigo(QList<DispositivoInfo> dispositivos)
{
    _sinCodigo = std::move(dispositivos);
    _pintar();
}

// Asks for confirmation, revokes each listed device in turn, and pairs again with the name now in
// the field. The new pairing starts only if every revocation succeeded; otherwise the dialog stays
// on the name step with the failure shown.
QCoro::Task<> DialogoEmparejar::revocarYEmparejar()
{
    if (_sinCodigo.isEmpty() || _revocando || _ocupado)
        co_return;
    QPointer<DialogoEmparejar> self(this);
    // The question names the first device only, although every device in the list is revoked.
    const QString texto =
        QStringLiteral("¿Revocar \"%1\" y emparejarlo de nuevo? Quedó emparejado sin que su código "
                       "llegara a esta PC: nadie podrá entrar por PIN con él. Después se empareja "
                       "otra vez con un código nuevo.")
            .arg(_sinCodigo.constFirst().nombre);
    const bool si = co_await confirmarAccion(this, QStringLiteral("Revocar y emparejar de nuevo"),
                                             texto, QStringLiteral("Revocar y emparejar"));
    // The state is read again because it may have changed while the question was open: the dialog
    // may be gone, the list emptied, or another call already revoking.
    if (!self || !si || _revocando || _sinCodigo.isEmpty())
        co_return;
    _revocando = true;
    _error.reset();
    _pintar();
    // The loop runs over a copy because _sinCodigo shrinks as it goes, and
    // anotarEmparejadosSinCodigo() may replace it during an await.
    const QList<DispositivoInfo> revocar = _sinCodigo;
    std::optional<ResultadoEscritura> fallido;
    for (const DispositivoInfo &d : revocar) {
        const QString id = d.idDispositivo;
        const ResultadoEscritura resultado = co_await resultadoDe(_servicio.revocar(id));
        if (!self)
            co_return;
        if (!resultado.hecha()) {
            fallido = resultado;
            break;
        }
        // Removed one by one, so a retry resumes where it stopped. With A, B and C listed and a
        // failure on B, A is gone and B and C remain: the next attempt begins with B.
        _sinCodigo.removeIf([&id](const DispositivoInfo &x) { return x.idDispositivo == id; });
    }
    _revocando = false;
    if (fallido) {
        _error = QStringLiteral("No se pudo revocar: %1").arg(fallido->mensaje);
        // A revocation whose outcome is unknown is painted in amber, one that was refused in red.
        _errorSinDesenlace = fallido->desconocida();
        _pintar();
        co_return;
    }
    // Revoked: the earlier pairing is no longer in doubt, and a new one starts at once, as the
    // person asked.
    _guardia->olvidar();
    // The name may have been emptied in the meantime, or a pairing begun or finished. The devices
    // are revoked by then, so the old notice is cleared and the person can go on with "Emparejar".
    if (_ocupado || _datos || !validarFormulario(_pasos->widget(0))) {
        _guardia->limpiarAviso();
        _pintar();
        co_return;
    }
    // This path does not wait for admitirEnvio() as _confirmarNombre() does, so it tells the guard
    // about the send itself.
    _guardia->notarEnvio();
    co_await _enviarEmparejamiento();
}

void DialogoEmparejar::reject()
{
    // Esc and the window's close button do nothing; "Cancelar" closes through done().
}

// Creates the widgets without their changing state; the constructor calls _pintar() afterwards to
// fill it in. The "Emparejar" and revoke buttons share one place in the row, and one of them is
// shown at a time.
QWidget *DialogoEmparejar::_construirPasoNombre()
{
    auto *paso = new QWidget;
    paso->setObjectName(QStringLiteral("pasoNombre"));
    paso->setFixedWidth(dialogMaxWidth(parentWidget(), 420));
    auto *col = new QVBoxLayout(paso);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *titulo = crearEtiqueta(QStringLiteral("Emparejar dispositivo"), paso);
    titulo->setFont(fuente(22, QFont::DemiBold));
    col->addWidget(titulo);
    col->addWidget(crearEtiqueta(
        QStringLiteral("Ponle un nombre que lo identifique claramente (ej. \"Caja 1\", \"Tableta "
                       "mostrador\")."),
        paso));

    // The field keeps these callbacks, so they hold a guarded pointer and do nothing once the
    // dialog is gone.
    QPointer<DialogoEmparejar> self(this);
    OpcionesCampoTexto opciones;
    opciones.etiqueta = QStringLiteral("Nombre del dispositivo");
    opciones.requerido = true;
    opciones.autoEnfoque = true;
    // Typing takes away the last error. If the guard has a notice, the repaint brings that back in
    // its place, since an error only covers it.
    opciones.alCambiar = [self](const QString &) {
        if (self && self->_error) {
            self->_error.reset();
            self->_pintar();
        }
    };
    // Enter follows the same path as a click, with the same checks.
    opciones.alEnviar = [self](const QString &) {
        if (self && !self->_ocupado)
            lanzarSinEsperar(self->_confirmarNombre());
    };
    _nombre = new CampoTexto(std::move(opciones), paso);
    _nombre->setObjectName(QStringLiteral("campoNombre"));
    col->addWidget(_nombre);
    _errorNombre = textoRojo(paso, QStringLiteral("errorEmparejar"));
    col->addWidget(_errorNombre);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    _cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, paso);
    _cancelar->setObjectName(QStringLiteral("botonCancelar"));
    // With autoDefault on, QDialog would also press a button on Enter. It is off on all the
    // buttons here, so Enter acts through alEnviar alone.
    _cancelar->setAutoDefault(false);
    // done() is called directly because reject() is overridden to do nothing.
    connect(_cancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    _emparejar = crearBoton(QStringLiteral("Emparejar"), VarianteBoton::lleno, paso);
    _emparejar->setObjectName(QStringLiteral("botonEmparejar"));
    _emparejar->setAutoDefault(false);
    connect(_emparejar, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(_confirmarNombre()); });
    _revocarYEmparejar =
        crearBoton(QStringLiteral("Revocar y emparejar de nuevo"), VarianteBoton::lleno, paso);
    _revocarYEmparejar->setObjectName(QStringLiteral("botonRevocarYEmparejar"));
    _revocarYEmparejar->setAutoDefault(false);
    _revocarYEmparejar->hide();
    connect(_revocarYEmparejar, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(revocarYEmparejar()); });
    botones->addWidget(_cancelar);
    botones->addWidget(_emparejar);
    botones->addWidget(_revocarYEmparejar);
    col->addLayout(botones);
    return paso;
}

// Reads _datos, so it must be set before the call. _pintar() sees to that and calls this once; the
// scroll area it returns goes into the stack, which takes ownership.
QWidget *DialogoEmparejar::_construirPasoSecreto()
{
    auto *desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("pasoSecreto"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int ancho = dialogMaxWidth(parentWidget(), 440);
    auto *paso = new QWidget;
    paso->setFixedWidth(ancho);
    auto *col = new QVBoxLayout(paso);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto *titulo = crearEtiqueta(QStringLiteral("Dispositivo emparejado"), paso);
    titulo->setFont(fuente(22, QFont::DemiBold));
    col->addWidget(titulo);
    auto *advertencia = new CajaAviso(CajaAviso::Tipo::aviso, paso);
    advertencia->setObjectName(QStringLiteral("avisoSecreto"));
    advertencia->mostrar(QStringLiteral(
        "Este código secreto solo se muestra AHORA. Si cierras esta ventana sin guardarlo, tendrás "
        "que emparejar el equipo de nuevo -- no hay forma de recuperarlo después."));
    col->addWidget(advertencia);
    auto *pregunta = crearEtiqueta(QStringLiteral("¿Es ESTE el equipo que vas a usar como caja?"), paso);
    pregunta->setFont(fuente(tema::textoNormal, QFont::Bold));
    col->addWidget(pregunta);
    auto *explicacion = crearEtiqueta(
        QStringLiteral("Si es así, guárdalo aquí mismo -- de inmediato podrás usar el login por PIN "
                       "en este equipo. Si estás configurando otro equipo a distancia, cópialo "
                       "abajo y pégalo donde corresponda."),
        paso);
    explicacion->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(explicacion, QColor(colores::gris));
    col->addWidget(explicacion);

    // Created without text: _pintar() writes it, since it changes between offering to save, saving
    // and saved.
    _guardar = crearBoton(QString(), VarianteBoton::lleno, paso);
    _guardar->setObjectName(QStringLiteral("botonGuardarAqui"));
    _guardar->setAutoDefault(false);
    connect(_guardar, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(_guardarEnEsteDispositivo()); });
    col->addWidget(_guardar);
    _errorGuardarEtiqueta = textoRojo(paso, QStringLiteral("errorGuardar"));
    col->addWidget(_errorGuardarEtiqueta);

    col->addWidget(crearEtiqueta(QStringLiteral("Código secreto:"), paso));
    auto *secreto = new QLabel(_datos->secreto, paso);
    secreto->setObjectName(QStringLiteral("secreto"));
    // Plain text, so that characters such as "<" or "&" are shown as they are and not read as
    // markup.
    secreto->setTextFormat(Qt::PlainText);
    secreto->setWordWrap(true);
    // Selectable by mouse and keyboard, because copying it from here is how the code gets to
    // another device.
    secreto->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    mono.setPixelSize(16);
    secreto->setFont(mono);
    darAspecto(secreto, {.fondo = QColor(colores::fondoCodigo),
                         .texto = QColor(colores::blanco),
                         .radio = 8,
                         .rellenoV = 12});
    col->addWidget(secreto);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    auto *listo = crearBoton(QStringLiteral("Listo"), VarianteBoton::lleno, paso);
    listo->setObjectName(QStringLiteral("botonListo"));
    listo->setAutoDefault(false);
    // The only place that closes the dialog as accepted, so that result means the secret step was
    // reached. It does not say whether the code was saved here.
    connect(listo, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    botones->addWidget(listo);
    col->addLayout(botones);

    desplazable->setWidget(paso);
    desplazable->setFixedWidth(ancho + 8);
    // The minimum follows the content up to the limit. With a limit of 640, content 500 high asks
    // for 500, while content 900 high gets 640 and scrolls.
    desplazable->setMinimumHeight(qMin(paso->sizeHint().height(), dialogMaxHeight(parentWidget(), 640)));
    desplazable->setMaximumHeight(dialogMaxHeight(parentWidget(), 640));
    return desplazable;
}

// Entry for both the button and Enter. Once _datos is set the pairing is done and this sends
// nothing more.
QCoro::Task<> DialogoEmparejar::_confirmarNombre()
{
    if (_ocupado || _datos || !_guardia->admiteClic())
        co_return;
    if (!validarFormulario(_pasos->widget(0)))
        co_return;
    if (!_sinCodigo.isEmpty())
        co_return; // paired already, without its code: revoke it first
    QPointer<DialogoEmparejar> self(this);
    const bool admitido = co_await _guardia->admitirEnvio();
    // Checked again after the wait: another call may have started or finished a pairing, and a
    // second request would pair the device twice.
    if (!self || !admitido || _ocupado || _datos)
        co_return;
    co_await _enviarEmparejamiento();
}

// Sends the request with no checks of its own, so both callers first make sure that no pairing is
// running or done and that the name is valid.
QCoro::Task<> DialogoEmparejar::_enviarEmparejamiento()
{
    QPointer<DialogoEmparejar> self(this);
    const QString nombre = this->nombre();
    // While this is set "Cancelar" is disabled, and Esc does nothing in any case, so the person
    // cannot close the dialog before the secret arrives.
    _ocupado = true;
    _error.reset();
    _pintar();
    std::exception_ptr falla;
    try {
        DatosEmparejamiento datos = co_await _servicio.emparejar(nombre);
        if (!self)
            co_return;
        // Having the data is what moves the dialog on: the _pintar() below builds the secret step
        // and switches to it.
        _datos = std::move(datos);
    } catch (...) {
        if (!self)
            co_return;
        falla = std::current_exception();
        // The device may be paired at the server already: the guard says so in amber.
        if (!esResultadoDesconocido(falla))
            _error = mensajeDeError(falla);
    }
    _ocupado = false;
    _pintar();
    // Told last, with a null failure on success. By now _ocupado is clear, so a notice the guard
    // sends in reply is painted over the final state.
    _guardia->terminar(ResultadoEscritura::de(falla));
}

// Stores the pairing as this PC's own device session. A click is ignored while a save is running
// and after one has succeeded; after a failure the button can be pressed again.
QCoro::Task<> DialogoEmparejar::_guardarEnEsteDispositivo()
{
    if (!_datos || _guardando || _guardadoAqui)
        co_return;
    QPointer<DialogoEmparejar> self(this);
    const DatosEmparejamiento datos = *_datos;
    _guardando = true;
    // The error of an earlier attempt goes away as soon as a new one starts.
    _errorGuardar.reset();
    _pintar();
    try {
        // A named record: GCC 12 mishandles braced temporaries inside a co_await expression.
        DispositivoSession::Datos registro;
        registro.idDispositivo = datos.idDispositivo;
        registro.nombre = datos.nombre;
        registro.secreto = datos.secreto;
        co_await DispositivoSession().guardar(std::move(registro));
        if (self)
            _guardadoAqui = true;
    } catch (...) {
        // The administrator must see it while the secret is still on screen; the report
        // carries the store's own message, which never holds the secret.
        const std::exception_ptr error = std::current_exception();
        // Reported before self is checked, so the failure is recorded even if the dialog was
        // closed meanwhile.
        reportarExcepcion(error);
        if (self)
            _errorGuardar = QStringLiteral("No se pudo guardar en este equipo: %1")
                                .arg(mensajeDeExcepcion(error));
    }
    if (!self)
        co_return;
    _guardando = false;
    _pintar();
}

// Sets the visible state from the fields, so it can be called at any time and repeated without
// harm. Until the secret step exists it paints the name step and returns; from then on it touches
// only the save button and its error.
void DialogoEmparejar::_pintar()
{
    // Runs once, on the first paint after the pairing. There is no way back to the name step,
    // because _pasoSecreto stays set.
    if (_datos && !_pasoSecreto) {
        setWindowTitle(QStringLiteral("Dispositivo emparejado"));
        _pasoSecreto = _construirPasoSecreto();
        _pasos->addWidget(_pasoSecreto);
        _pasos->setCurrentWidget(_pasoSecreto);
        ajustarAlContenido(this);
    }
    if (!_pasoSecreto) {
        // A refusal in red; what is known of a pairing with no answer in amber, always with
        // what it means for this PC.
        QString texto = _error.value_or(QString());
        bool ambar = _error && _errorSinDesenlace;
        // An error has priority over the guard's notice. Without an error, the notice gets a
        // second line: a doubt while no device is listed, or the instruction to revoke once
        // anotarEmparejadosSinCodigo() has confirmed one.
        if (!_error && !_avisoGuardia.isEmpty()) {
            texto = _avisoGuardia + u'\n' +
                    (_sinCodigo.isEmpty() ? textoSinCodigo() : textoRevocarYEmparejar());
            ambar = true;
        }
        _errorNombre->setText(texto);
        colorearEtiqueta(_errorNombre, QColor(ambar ? colores::aviso : colores::acentoRojo));
        _errorNombre->setVisible(!texto.isEmpty());
        const bool sinCodigo = !_sinCodigo.isEmpty();
        _cancelar->setEnabled(!_ocupado && !_revocando);
        _emparejar->setVisible(!sinCodigo);
        _revocarYEmparejar->setVisible(sinCodigo);
        botonEnCurso(_revocarYEmparejar, _revocando,
                     QStringLiteral("Revocar y emparejar de nuevo"));
        botonEnCurso(_emparejar, _ocupado, QStringLiteral("Emparejar"));
        // Comes after botonEnCurso() so that it has the last word on whether the button is
        // enabled: nothing is sent while the guard reloads to find out what became of an earlier
        // pairing.
        if (_guardia && _guardia->recargando())
            _emparejar->setEnabled(false);
        return;
    }
    // Final state: nothing sets _guardadoAqui back, so the button stays disabled and keeps its
    // confirmation.
    if (_guardadoAqui) {
        _guardar->setText(QStringLiteral("Guardado en este dispositivo"));
        _guardar->setIcon(icono(Icono::exito, QColor(colores::blanco)));
        _guardar->setEnabled(false);
    } else {
        botonEnCurso(_guardar, _guardando, QStringLiteral("Sí, guardar en este dispositivo"));
        _guardar->setIcon(icono(Icono::guardar, QColor(colores::sobrePrimario)));
    }
    _errorGuardarEtiqueta->setText(_errorGuardar.value_or(QString()));
    _errorGuardarEtiqueta->setVisible(_errorGuardar.has_value());
}

} // namespace tvx
