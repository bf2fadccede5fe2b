/*
 * Builds the four user dialogs and the checks on what is typed into them. The new-user and PIN
 * dialogs are handed the write as a function and run it in a coroutine while they stay open: the
 * resend guard is consulted at the click and again before sending, _enviando locks the dialog
 * meanwhile, and a write that is done accepts it. The edit and password dialogs send nothing; they
 * accept, and the caller then reads resultado(). After each co_await a QPointer is tested before
 * any member is touched, since the dialog may be gone by then.
 */
#include "pages/usuarios/dialogos_usuario.h"

#include "core/network/resultado_escritura.h"

#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr int anchoDialogoUsuario = 480;

// Built from rolesUsuario() so that the new-user and edit dialogs offer the same roles in the same
// order. The server's name is the entry's value, so what the selector returns can be sent and
// compared as it is.
QList<EntradaDropdown<QString>> entradasRol()
{
    QList<EntradaDropdown<QString>> entradas;
    for (const OpcionRol &rol : rolesUsuario())
        entradas.append({rol.valor, rol.etiqueta});
    return entradas;
}

QLabel *nota(const QString &texto, QWidget *padre)
{
    auto *etiqueta = crearEtiqueta(texto, padre);
    etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
    return etiqueta;
}

// The eye at the end of a hidden field: an open eye while hidden, a crossed one while shown.
QToolButton *botonOjo()
{
    auto *boton = new QToolButton;
    boton->setAutoRaise(true);
    boton->setCursor(Qt::PointingHandCursor);
    // This starting look matches a field created with oculto = true; conectarOjo changes both
    // together from there.
    boton->setIcon(icono(Icono::ojo));
    boton->setToolTip(u"Mostrar"_s);
    return boton;
}

// The state is read from the field, not kept in the button, so the two cannot drift apart. First
// click on a hidden field: oculto() is true, ocultar becomes false, the text shows and the button
// turns into the crossed eye with "Ocultar". The field is the connection's context, so the lambda
// does not run once the field is destroyed.
void conectarOjo(QToolButton *boton, CampoTexto *campo)
{
    QObject::connect(boton, &QToolButton::clicked, campo, [boton, campo] {
        const bool ocultar = !campo->oculto();
        campo->setOculto(ocultar);
        boton->setIcon(icono(ocultar ? Icono::ojo : Icono::ojoTachado));
        boton->setToolTip(ocultar ? u"Mostrar"_s : u"Ocultar"_s);
    });
}

// validarPin looks only at the length, so it relies on these filters for the characters being
// digits; a field that uses one needs the other.
QList<FiltroEntrada> filtrosPin()
{
    return {filtroSoloDigitos(), filtroLongitudMaxima(6)};
}

// Plain ranges rather than QChar::isLetter, which would also take ñ or á. With this test
// "ññññññ1234" counts as having no letter.
bool esLetraAscii(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

// The values come from nombreEnServidor, so they match the role names the dialogs read back with
// rolDesdeServidor. The order affects only the display: the new-user dialog picks its initial role
// by name, not by position.
QList<OpcionRol> rolesUsuario()
{
    return {
        {nombreEnServidor(Rol::cajero), u"Cajero — mostrador y ventas"_s},
        {nombreEnServidor(Rol::almacenista), u"Almacenista — inventario y compras"_s},
        {nombreEnServidor(Rol::administrador), u"Administrador — acceso completo"_s},
    };
}

// Returns the message to show, or nullopt when the text passes. The length comes first, so "abc"
// is told only about the 10 characters; "abcdefghij" has the length but no digit and gets the
// second message; "abcdefghi1" passes. Spaces count, because nothing is trimmed here or when the
// password is read.
std::optional<QString> validarPasswordNueva(const QString &texto)
{
    if (texto.size() < 10)
        return u"Debe tener al menos 10 caracteres."_s;
    const bool letra = std::any_of(texto.begin(), texto.end(), esLetraAscii);
    const bool digito =
        std::any_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!letra || !digito)
        return u"Debe incluir al menos una letra y un número."_s;
    return std::nullopt;
}

// Empty passes because the PIN is optional for a new user; the PIN dialog refuses an empty one by
// marking its field requerido. The count is taken after trimming, as datos() and resultado() also
// trim: "12345" fails, "123456" passes.
std::optional<QString> validarPin(const QString &texto)
{
    const QString pin = texto.trimmed();
    if (!pin.isEmpty() && pin.size() != 6)
        return u"El PIN debe tener 6 dígitos."_s;
    return std::nullopt;
}

// ---- new user ---------------------------------------------------------------------------------

DialogoNuevoUsuario::DialogoNuevoUsuario(Envio enviar,
                                         std::function<void(std::exception_ptr)> alFallar,
                                         QWidget *padre)
    : QDialog(padre), _envio(std::move(enviar)), _alFallar(std::move(alFallar))
{
    setModal(true);
    auto *columna = armarDialogo(this, u"Nuevo usuario"_s);

    // The widgets below are made without a parent; adding them to a layout that belongs to a
    // widget gives them one, and with it their owner.
    auto *formulario = new QWidget;
    auto *campos = new QVBoxLayout(formulario);
    campos->setContentsMargins(0, 0, 0, 0);
    campos->setSpacing(14);

    _nombre = new CampoTexto(
        {.etiqueta = u"Nombre"_s, .requerido = true, .capitalizacion = Capitalizacion::palabras});
    enfocarAlAbrir(_nombre->lineEdit());
    campos->addWidget(_nombre);

    // The callback reads _acceso and both blocks, which are created further down, so it must not
    // run before the constructor has made them. The call at the end of the constructor sets the
    // first state.
    _rol = new CampoDropdown<QString>(
        nombreEnServidor(Rol::cajero), u"Rol"_s, true, QString(), entradasRol(),
        [this](const std::optional<QString> &) { _actualizarVisibles(); });
    campos->addWidget(_rol);

    // Everything meant for roles other than administrator sits in this one widget, so a single
    // setVisible hides the PIN, the checkbox and their notes together.
    _bloqueSinAdmin = new QWidget;
    auto *sinAdmin = new QVBoxLayout(_bloqueSinAdmin);
    sinAdmin->setContentsMargins(0, 0, 0, 0);
    sinAdmin->setSpacing(14);
    sinAdmin->addWidget(
        nota(u"No necesita correo ni contraseña para trabajar en el mostrador, solo su nombre. "
             u"Si quieres que entre tecleando un PIN (número de identificación personal) de 6 "
             u"dígitos en un dispositivo ya autorizado (ver Dispositivos, en el menú), "
             u"configúralo aquí mismo."_s,
             _bloqueSinAdmin));
    _pin = new CampoTexto({.etiqueta = u"PIN de login rápido"_s,
                           .teclado = Qt::ImhDigitsOnly,
                           .oculto = true,
                           .validacionExtra = validarPin,
                           .filtros = filtrosPin()});
    sinAdmin->addWidget(_pin);
    _acceso = new QCheckBox(u"También darle acceso con correo y contraseña"_s);
    connect(_acceso, &QCheckBox::toggled, this, [this] { _actualizarVisibles(); });
    sinAdmin->addWidget(_acceso);
    sinAdmin->addWidget(
        nota(u"Opcional. Por si necesita entrar desde su propio teléfono, no solo desde la caja."_s,
             _bloqueSinAdmin));
    campos->addWidget(_bloqueSinAdmin);

    // A block apart from the one above because an administrator sees this one without the other,
    // and a cashier with the box ticked sees both.
    _bloqueAcceso = new QWidget;
    auto *acceso = new QVBoxLayout(_bloqueAcceso);
    acceso->setContentsMargins(0, 0, 0, 0);
    acceso->setSpacing(14);
    // Required only while its block is shown: _crearPulsado validates just the visible fields.
    _email = new CampoTexto(
        {.etiqueta = u"Email"_s, .requerido = true, .teclado = Qt::ImhEmailCharactersOnly});
    _password = new CampoTexto({.etiqueta = u"Contraseña"_s, .requerido = true, .oculto = true});
    acceso->addWidget(_email);
    acceso->addWidget(_password);
    campos->addWidget(_bloqueAcceso);
    // The dialog's body scrolls when the screen is short; a box of its own inside it would
    // scroll too, beside it.
    columna->addWidget(formulario);

    auto *botones = filaAcciones(columna);
    _cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto);
    _crear = crearBoton(u"Crear"_s);
    _crear->setDefault(true);
    botones->addWidget(_cancelar);
    botones->addWidget(_crear);
    connect(_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_crear, &QPushButton::clicked, this, [this] { _crearPulsado(); });
    _error = cajaSobreAcciones(this);
    // The guard tells in the same box what the reload showed of a write with no answer.
    _guardia = new GuardiaReenvio(_crear, _error, this);
    // The guard's signal closes the dialog as a successful send does, without going through
    // _enviar again.
    connect(_guardia, &GuardiaReenvio::guardada, this, &QDialog::accept);

    setFixedWidth(dialogMaxWidth(padre, anchoDialogoUsuario));
    // With the initial role of cashier and the box unticked, this shows the PIN block and hides
    // email and password.
    _actualizarVisibles();
}

// An administrator has email access whatever the checkbox says; for the other roles the checkbox
// decides. Both the visibility and datos() ask here, so the email and password are sent exactly
// when their block is meant to show.
bool DialogoNuevoUsuario::conAcceso() const
{
    return rolDesdeServidor(_rol->valor().value_or(QString())) == Rol::administrador ||
           _acceso->isChecked();
}

void DialogoNuevoUsuario::_actualizarVisibles()
{
    // Hidden fields keep their text; they are neither checked nor sent.
    const bool admin = rolDesdeServidor(_rol->valor().value_or(QString())) == Rol::administrador;
    // The checkbox keeps its tick while hidden: ticked as cashier, then administrator, then
    // cashier again, and the email block is still shown.
    _bloqueSinAdmin->setVisible(!admin);
    _bloqueAcceso->setVisible(conAcceso());
}

// Decides by role and conAcceso(), not by which fields hold text. A PIN typed for a cashier is
// left out if the role is then changed to administrator, and an empty PIN stays absent instead of
// going as an empty string.
NuevoUsuario DialogoNuevoUsuario::datos() const
{
    NuevoUsuario datos;
    datos.nombre = _nombre->texto().trimmed();
    datos.rol = _rol->valor().value_or(nombreEnServidor(Rol::cajero));
    if (conAcceso()) {
        datos.email = _email->texto().trimmed();
        // The secret goes exactly as typed: trimming would set another password.
        datos.password = _password->texto();
    }
    const QString pin = _pin->texto().trimmed();
    if (rolDesdeServidor(datos.rol) != Rol::administrador && !pin.isEmpty())
        datos.pin = pin;
    return datos;
}

// Validates what is on screen and either takes the person to the first bad field or starts the
// send.
void DialogoNuevoUsuario::_crearPulsado()
{
    // The first gate, before anything on screen changes; _enviar repeats both questions after its
    // wait, because the answers may have changed.
    if (_enviando || !_guardia->admiteClic())
        return;
    QList<CampoFormulario *> visibles = {_nombre};
    // isVisibleTo(this) asks whether the block is hidden within the dialog, so the answer does not
    // depend on the dialog itself being on screen, as isVisible() would.
    if (_bloqueSinAdmin->isVisibleTo(this))
        visibles.append(_pin);
    if (_bloqueAcceso->isVisibleTo(this))
        visibles << _email << _password;
    CampoFormulario *primero = nullptr;
    // validar() gives a value when the field is wrong. The loop does not stop at the first one, so
    // each bad field shows its error: with name and email both empty, both are marked and the
    // focus goes to the name.
    for (CampoFormulario *campo : std::as_const(visibles)) {
        if (campo->validar() && !primero)
            primero = campo;
    }
    // Fields out of sight keep no stale error.
    if (!_bloqueSinAdmin->isVisibleTo(this))
        _pin->limpiarError();
    if (!_bloqueAcceso->isVisibleTo(this)) {
        _email->limpiarError();
        _password->limpiarError();
    }
    if (primero) {
        // The server's refusal was about what was sent then; the field's error is why nothing
        // goes now. A doubt about a write in flight is another matter and stays.
        if (_error->tipo() == CajaAviso::Tipo::error)
            _error->ocultar();
        primero->setFocus(Qt::OtherFocusReason);
        // The dialog's body scrolls on a short screen, so a focused field could still be out of
        // view.
        llevarALaVista(primero);
        return;
    }
    // datos() is read now and handed over by value, so typing while the guard is still deciding
    // does not change what is sent.
    lanzarSinEsperar(_enviar(datos()));
}

// Takes the data by value because the coroutine outlives the call that started it; a reference to
// the caller's temporary would dangle after the first suspension.
QCoro::Task<> DialogoNuevoUsuario::_enviar(NuevoUsuario datos)
{
    QPointer<DialogoNuevoUsuario> self(this);
    // _enviando is still false during this wait, so a second click can start another _enviar. The
    // first to resume sets the flag and the other leaves at the test below.
    const bool admitido = co_await _guardia->admitirEnvio();
    if (!self || !admitido || _enviando)
        co_return;
    // Set before the request starts: from here reject(), closeEvent() and further clicks are
    // turned away until it is cleared.
    _enviando = true;
    _error->ocultar();
    _crear->setEnabled(false);
    _cancelar->setEnabled(false);
    _crear->setText(u"Creando…"_s);
    std::exception_ptr falla;
    // The exception is kept instead of let out, so that the buttons are restored on both outcomes
    // and the judgement comes afterwards. falla stays null when nothing was thrown.
    try {
        co_await _envio(std::move(datos));
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so after a failure the dialog can be closed or sent
    // again.
    _enviando = false;
    _crear->setText(u"Crear"_s);
    _crear->setEnabled(true);
    _cancelar->setEnabled(true);
    // hecha() decides whether to close. The guard is told the outcome on both paths, so that it
    // can rule on the next click.
    const ResultadoEscritura resultado = ResultadoEscritura::de(falla);
    if (resultado.hecha()) {
        _guardia->terminar(resultado);
        accept();
        co_return;
    }
    // The refusal shows where the person clicked, with everything still typed.
    _error->mostrarFalla(falla);
    // This runs the page's code, which may destroy the dialog; hence self is tested once more
    // before the guard is used.
    if (_alFallar)
        _alFallar(falla);
    if (self)
        _guardia->terminar(resultado);
}

// Esc arrives here without going through the disabled "Cancelar" button, so the test is needed in
// this method as well.
void DialogoNuevoUsuario::reject()
{
    if (!_enviando)
        QDialog::reject();
}

// Closing the window in the middle of a send would hide the outcome from the person, so the event
// is refused until the request ends.
void DialogoNuevoUsuario::closeEvent(QCloseEvent *evento)
{
    if (_enviando) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

// ---- edit -------------------------------------------------------------------------------------

DialogoEditarUsuario::DialogoEditarUsuario(const Usuario &usuario, QWidget *padre)
    : QDialog(padre), _usuario(usuario)
{
    setModal(true);
    auto *columna = armarDialogo(this, u"Editar — %1"_s.arg(usuario.nombre));
    _rol = new CampoDropdown<QString>(usuario.rol, u"Rol"_s, true, QString(), entradasRol());
    columna->addWidget(_rol);
    _activo = new QCheckBox(u"Cuenta activa"_s);
    _activo->setChecked(usuario.activo);
    columna->addWidget(_activo);
    columna->addWidget(nota(u"Si se desactiva, ya no puede iniciar sesión"_s, this));

    auto *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto);
    _guardar = crearBoton(u"Guardar"_s);
    _guardar->setDefault(true);
    botones->addWidget(cancelar);
    botones->addWidget(_guardar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Accepts without sending; the caller works out the changes from resultado().
    connect(_guardar, &QPushButton::clicked, this, &QDialog::accept);
    setFixedWidth(dialogMaxWidth(padre, anchoDialogoUsuario));
}

// Compares the widgets with the copy of the user taken at construction. Unticking the box of an
// active cashier sets only activo, to false. With nothing changed it still returns an object, with
// neither field assigned, and not nullopt.
std::optional<CambiosUsuario> DialogoEditarUsuario::resultado() const
{
    CambiosUsuario cambios;
    // Nothing chosen keeps the user's role.
    const QString rol = _rol->valor().value_or(_usuario.rol);
    if (rol != _usuario.rol)
        cambios.rol = rol;
    if (_activo->isChecked() != _usuario.activo)
        cambios.activo = _activo->isChecked();
    return cambios;
}

// ---- PIN --------------------------------------------------------------------------------------

DialogoPinUsuario::DialogoPinUsuario(const Usuario &usuario, Envio enviar, QWidget *padre)
    : QDialog(padre), _envio(std::move(enviar))
{
    setModal(true);
    auto *columna = armarDialogo(this, u"PIN de login rápido de %1"_s.arg(usuario.nombre));
    columna->addWidget(nota(u"Este PIN (número de identificación personal) solo sirve desde un "
                            u"dispositivo ya emparejado (ver Dispositivos en el menú). Por sí "
                            u"solo nunca es suficiente para entrar."_s,
                            this));
    // Made before the field, which takes it as its end control, and connected after it, since the
    // connection needs both.
    _ver = botonOjo();
    // Hidden like a password: the counter is in view of customers.
    _pin = new CampoTexto({.etiqueta = u"PIN nuevo"_s,
                           .requerido = true,
                           .teclado = Qt::ImhDigitsOnly,
                           .oculto = true,
                           .controlFinal = _ver,
                           .validacionExtra = validarPin,
                           .filtros = filtrosPin()});
    conectarOjo(_ver, _pin);
    enfocarAlAbrir(_pin->lineEdit());
    columna->addWidget(_pin);

    auto *botones = filaAcciones(columna);
    _quitar = crearBoton(u"Quitar PIN"_s, VarianteBoton::texto);
    _quitar->setProperty("tvxPeligro", true);
    botones->insertWidget(0, _quitar); // apart, at the left
    _cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto);
    _guardar = crearBoton(u"Guardar"_s);
    _guardar->setDefault(true);
    botones->addWidget(_cancelar);
    botones->addWidget(_guardar);
    _error = cajaSobreAcciones(this);
    // Built on "Guardar", yet removal passes through the same guard, because both buttons end in
    // _enviar.
    _guardia = new GuardiaReenvio(_guardar, _error, this);
    connect(_guardia, &GuardiaReenvio::guardada, this, &QDialog::accept);

    // No validation here: a removal does not send the PIN field, so an empty or half-typed PIN
    // must not block it.
    connect(_quitar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_enviar(true)); });
    connect(_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_guardar, &QPushButton::clicked, this, [this] {
        // Tested before validating so that a click during a send changes neither the field's error
        // nor the box.
        if (_enviando)
            return;
        if (_pin->validar()) {
            if (_error->tipo() == CajaAviso::Tipo::error)
                _error->ocultar(); // the refusal was about what was sent then
            return;
        }
        lanzarSinEsperar(_enviar(false));
    });
    setFixedWidth(dialogMaxWidth(padre, anchoDialogoUsuario));
}

// Follows the last button pressed, not the field: with 123456 typed and "Quitar PIN" pressed, it
// gives quitar = true and an empty pin. Before either button is pressed it describes a save.
std::optional<AccionPin> DialogoPinUsuario::resultado() const
{
    if (_quitarElegido)
        return AccionPin{.quitar = true, .pin = {}};
    return AccionPin{.quitar = false, .pin = _pin->texto().trimmed()};
}

// Common path of both buttons; quitar says which one was pressed, and so which button shows the
// progress and which is just disabled.
QCoro::Task<> DialogoPinUsuario::_enviar(bool quitar)
{
    if (_enviando || !_guardia->admiteClic())
        co_return;
    // Removing after a set in doubt (or the other way) is another write: it does not double it.
    if (quitar != _quitarElegido)
        _guardia->olvidar();
    // Assigned after the comparison above, which needs the previous choice, and before
    // resultado(), which reads the new one to build what is sent.
    _quitarElegido = quitar;
    QPointer<DialogoPinUsuario> self(this);
    const bool admitido = co_await _guardia->admitirEnvio();
    if (!self || !admitido || _enviando)
        co_return;
    _enviando = true;
    _error->ocultar();
    QPushButton *pulsado = quitar ? _quitar : _guardar;
    QPushButton *otro = quitar ? _guardar : _quitar;
    // Kept so that the same label can be given back to the button when the request ends.
    const QString texto = quitar ? u"Quitar PIN"_s : u"Guardar"_s;
    otro->setEnabled(false);
    _cancelar->setEnabled(false);
    botonEnCurso(pulsado, true, texto);
    std::exception_ptr falla;
    try {
        co_await _envio(*resultado());
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    _enviando = false;
    botonEnCurso(pulsado, false, texto);
    otro->setEnabled(true);
    _cancelar->setEnabled(true);
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (resultado.hecha()) {
        _guardia->terminar(resultado);
        accept();
        co_return;
    }
    // The PIN stays typed for the person to check.
    _error->mostrarFalla(falla);
    // No page callback has run since self was tested, unlike in the new-user dialog, so it is not
    // tested again.
    _guardia->terminar(resultado);
}

// Also covers the window's close button: QDialog::closeEvent calls reject() and ignores the event
// if the dialog is still visible, so no override of it is needed here.
void DialogoPinUsuario::reject()
{
    if (!_enviando)
        QDialog::reject();
}

// ---- password reset ---------------------------------------------------------------------------

DialogoResetearPassword::DialogoResetearPassword(const Usuario &usuario, QWidget *padre)
    : QDialog(padre)
{
    setModal(true);
    auto *columna = armarDialogo(this, u"Resetear contraseña de %1"_s.arg(usuario.nombre));
    columna->addWidget(nota(u"Le pondrás una contraseña nueva sin necesitar la actual. Cualquier "
                            u"sesión que tenga abierta se cerrará."_s,
                            this));
    _ver = botonOjo();
    // The help text states the rule that validarPasswordNueva applies; the two must change
    // together.
    _password = new CampoTexto({.etiqueta = u"Contraseña nueva"_s,
                                .requerido = true,
                                .ayuda = u"Mínimo 10 caracteres, con letra y número."_s,
                                .oculto = true,
                                .controlFinal = _ver,
                                .validacionExtra = validarPasswordNueva});
    conectarOjo(_ver, _password);
    enfocarAlAbrir(_password->lineEdit());
    columna->addWidget(_password);

    auto *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto);
    _resetear = crearBoton(u"Resetear"_s);
    _resetear->setDefault(true);
    botones->addWidget(cancelar);
    botones->addWidget(_resetear);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // validar() gives a value on error, so the dialog closes only with a password that passed;
    // otherwise it stays open.
    connect(_resetear, &QPushButton::clicked, this, [this] {
        if (!_password->validar())
            accept();
    });
    setFixedWidth(dialogMaxWidth(padre, anchoDialogoUsuario));
}

// Has a value even when the field is empty, so it means something only after the dialog was
// accepted.
std::optional<QString> DialogoResetearPassword::resultado() const
{
    return _password->texto();
}

} // namespace tvx
