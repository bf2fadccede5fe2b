/*
 * Runs the account security page: two-factor state, quick-login PIN and open sessions. Profile and
 * sessions load separately, each with its own guard, progress flag and error, and each ends in its
 * own paint method, _pintarPerfil() or _pintarSesiones(), which redraws from the members. Button
 * clicks start coroutines that wait for a dialog or a request, then update the members or load
 * again. Since the page can be destroyed during any such wait, they hold a QPointer to it and test
 * it before touching a member.
 */
#include "pages/cuenta/seguridad_cuenta_page.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/barra_titulo_pagina.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/page_header.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/cuenta/dialogo_activar_2fa.h"
#include "pages/cuenta/dialogo_activar_2fa_email.h"
#include "pages/cuenta/dialogo_cambiar_pin.h"
#include "pages/cuenta/dialogo_desactivar_2fa.h"
#include "pages/cuenta/dialogo_solicitud.h"
#include "pages/cuenta/piezas_cuenta.h"
#include "pages/cuenta/seccion_sesiones_activas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvx {

namespace {
constexpr QRgb kAmbar = colores::ambar;
constexpr QRgb kNaranjaFalla = colores::naranjaOscuro;
constexpr QRgb kGrisApagado = colores::grisClaro;

// The colour tints only the icon; the label keeps the colour of its variant. The expanding width
// makes the button fill the card.
QPushButton *botonAncho(const QString &texto, VarianteBoton variante, Icono simbolo,
                        const QColor &color, QWidget *padre)
{
    auto *boton = crearBoton(texto, variante, padre);
    boton->setIcon(icono(simbolo, color));
    boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return boton;
}

// Returns a layout with just the icon in it: the caller adds its text with stretch 1 and then puts
// the row into a parent layout, which takes ownership.
QHBoxLayout *filaEncabezado(Icono simbolo, const QColor &color, QWidget *padre)
{
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    auto *etiqueta = new QLabel(padre);
    etiqueta->setPixmap(pixmapIcono(simbolo, 28, color, padre->devicePixelRatioF()));
    fila->addWidget(etiqueta, 0, Qt::AlignTop);
    return fila;
}
} // namespace

SeguridadCuentaPage::SeguridadCuentaPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SeguridadCuentaPage"));
    auto *columnaWidget = new QWidget;
    auto *columna = new QVBoxLayout(columnaWidget);
    columna->setSpacing(16);
    columna->addWidget(new PageHeader(QStringLiteral("Seguridad de mi cuenta"),
                                      QStringLiteral("Protege tu cuenta con un segundo paso al "
                                                     "iniciar sesión."),
                                      nullptr, columnaWidget));
    // An empty slot that holds the place above the sessions; _pintarPerfil() fills it and empties
    // it again.
    _bloquePerfil = new QVBoxLayout;
    _bloquePerfil->setSpacing(16);
    columna->addLayout(_bloquePerfil);
    // Must exist before the loads below start. They paint before their first wait,
    // _pintarSesiones() calls this widget, and the profile cards take their parent from it.
    _seccionSesiones = new SeccionSesionesActivas(
        [this] { lanzarSinEsperar(_cargarSesiones()); },
        [this](const SesionActiva &sesion) { lanzarSinEsperar(_cerrarSesion(sesion)); },
        columnaWidget);
    columna->addWidget(_seccionSesiones);
    columna->addStretch(1);
    armarPaginaEmpujada(this, QStringLiteral("Seguridad de mi cuenta"), columnaWidget, 760);

    // Both start now and run side by side: each section shows its own progress.
    lanzarSinEsperar(_cargarEstado());
    lanzarSinEsperar(_cargarSesiones());
}

// Loads the profile and repaints the upper block. It runs at construction and again after a
// two-factor dialog that changed, or may have changed, the account.
QCoro::Task<> SeguridadCuentaPage::_cargarEstado()
{
    QPointer<SeguridadCuentaPage> self(this);
    // Each load gets a number from the guard. If terminar(n) refuses it on return, the load leaves
    // without touching the flags, the error or the progress state.
    const int n = _guardiaPerfil.iniciar();
    _cargando = true;
    _error.reset();
    _pintarPerfil();
    try {
        const UsuarioActual perfil = co_await _auth.obtenerPerfil();
        // The order matters: the guard is a member of the page, so it may be asked only after self
        // is known to be alive.
        if (!self || !_guardiaPerfil.terminar(n))
            co_return;
        _totpHabilitado = perfil.totpHabilitado;
        _email2faHabilitado = perfil.email2faHabilitado;
        _rol = rolDesdeServidor(perfil.rol);
    } catch (...) {
        // The same test as on success, so a refused load cannot put its error on the page either.
        if (!self || !_guardiaPerfil.terminar(n))
            co_return;
        // The flags keep their earlier values here, but _pintarPerfil() tests _error first, so
        // they are not drawn beside the failure.
        _error = mensajeDeError(std::current_exception());
    }
    _cargando = false;
    _pintarPerfil();
}

// Works as _cargarEstado() does, with its own guard, so a reload of the sessions does not disturb
// a profile load in progress. After a failure the old list stays in _sesiones, hidden behind the
// error.
QCoro::Task<> SeguridadCuentaPage::_cargarSesiones()
{
    QPointer<SeguridadCuentaPage> self(this);
    const int n = _guardiaSesiones.iniciar();
    _cargandoSesiones = true;
    _errorSesiones.reset();
    _pintarSesiones();
    try {
        QList<SesionActiva> sesiones = co_await _auth.listarSesiones();
        if (!self || !_guardiaSesiones.terminar(n))
            co_return;
        _sesiones = std::move(sesiones);
    } catch (...) {
        if (!self || !_guardiaSesiones.terminar(n))
            co_return;
        _errorSesiones = mensajeDeError(std::current_exception());
    }
    _cargandoSesiones = false;
    _pintarSesiones();
}

// Takes the session by value because the coroutine outlives the click, and the row that held the
// original may be rebuilt during the waits. After a yes it marks the row, sends the request, and
// then either drops the row or reports the failure.
QCoro::Task<> SeguridadCuentaPage::_cerrarSesion(SesionActiva sesion)
{
    QPointer<SeguridadCuentaPage> self(this);
    const QString etiqueta = sesion.etiquetaDispositivo();
    // The address is optional, so there are two whole sentences; the one without it avoids empty
    // brackets.
    const QString pregunta =
        sesion.ipAddress
            ? QStringLiteral("¿Cerrar la sesión de %1 (%2)? Ese dispositivo tendrá que iniciar "
                             "sesión de nuevo.")
                  .arg(etiqueta, *sesion.ipAddress)
            : QStringLiteral("¿Cerrar la sesión de %1? Ese dispositivo tendrá que iniciar sesión "
                             "de nuevo.")
                  .arg(etiqueta);
    const bool si = co_await confirmarAccion(this, QStringLiteral("Cerrar sesión"), pregunta,
                                             QStringLiteral("Cerrar sesión"));
    // Nothing has changed yet at this point, so a refusal needs no repaint.
    if (!self || !si)
        co_return;
    const QString idToken = sesion.idToken;
    // Turns the close button of this row into a progress ring until the id is reset below.
    _cerrandoIdToken = idToken;
    _pintarSesiones();
    // A 2xx whose answer cannot be read closed the session.
    const ResultadoEscritura resultado = co_await resultadoDe(_auth.cerrarSesion(idToken));
    if (!self)
        co_return;
    const bool sinDesenlace = resultado.desconocida();
    if (resultado.hecha()) {
        // The row is removed locally, with no new request: closing B out of A, B and C leaves A
        // and C. Matching by token rather than by position stays right if the list was reloaded
        // meanwhile.
        _sesiones.removeIf([&idToken](const SesionActiva &s) { return s.idToken == idToken; });
    } else {
        // Reached by a refusal and by an unknown outcome alike. After a refusal the row just gets
        // its button back; after an unknown outcome the list is also loaded again below.
        mostrarMensajeEnColor(
            this,
            QStringLiteral("No se pudo cerrar la sesión: %1").arg(mensajeDeError(resultado.falla)),
            QColor::fromRgba(kNaranjaFalla));
    }
    // Reset on success and on failure, before the repaint, or the row would keep its ring.
    _cerrandoIdToken.reset();
    _pintarSesiones();
    // The close may have happened: the list from the server shows whether that session is gone.
    if (sinDesenlace)
        co_await _cargarSesiones();
}

// Shows a message on success but loads nothing again, because nothing drawn on this page depends
// on the PIN itself.
QCoro::Task<> SeguridadCuentaPage::_abrirCambiarPin()
{
    QPointer<SeguridadCuentaPage> self(this);
    QPointer<DialogoCambiarPin> dialogo = new DialogoCambiarPin(this);
    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    if (self && resultado == QDialog::Accepted)
        mostrarMensajeAcento(this, QStringLiteral("PIN actualizado"), TipoMensaje::exito);
}

// This and the next two methods differ only in the dialog they create; waiting, deletion and
// reload are shared in _abrirDialogo2FA().
QCoro::Task<> SeguridadCuentaPage::_abrirActivacion()
{
    co_await _abrirDialogo2FA(new DialogoActivar2FA(this));
}

QCoro::Task<> SeguridadCuentaPage::_abrirActivacionEmail()
{
    co_await _abrirDialogo2FA(new DialogoActivar2FAEmail(this));
}

QCoro::Task<> SeguridadCuentaPage::_abrirDesactivacion()
{
    co_await _abrirDialogo2FA(new DialogoDesactivar2FA(this));
}

// Takes over a newly created dialog, waits until it closes, and schedules its deletion. The
// profile is loaded again if the dialog was accepted, or if it was closed after a request with an
// unknown outcome; a plain cancel leaves the page as it is.
QCoro::Task<> SeguridadCuentaPage::_abrirDialogo2FA(QDialog *nuevo)
{
    QPointer<SeguridadCuentaPage> self(this);
    QPointer<QDialog> dialogo = nuevo;
    const int resultado = co_await esperarDialogo(dialogo);
    // The cast gives null for a destroyed dialog or one of another type, and sinDesenlace is then
    // false. It has to be read while the dialog still exists, so before deleteLater().
    const auto *solicitud = qobject_cast<const DialogoSolicitud *>(dialogo.data());
    const bool sinDesenlace = solicitud && solicitud->huboResultadoDesconocido();
    if (dialogo)
        dialogo->deleteLater();
    // After an unknown outcome the account shows whether two-factor is on or off now.
    if (self && (resultado == QDialog::Accepted || sinDesenlace))
        lanzarSinEsperar(_cargarEstado());
}

// Rebuilds the upper block from the members: the ring while loading, else the error, else the
// cards. Anything that changes those members has to call it for the change to show.
void SeguridadCuentaPage::_pintarPerfil()
{
    vaciarLayout(_bloquePerfil);
    QWidget *padre = _seccionSesiones->parentWidget();
    if (_cargando) {
        auto *progreso = new IndicadorCircular(32, padre);
        progreso->setObjectName(QStringLiteral("cargandoPerfil"));
        _bloquePerfil->addWidget(progreso, 0, Qt::AlignHCenter);
        return;
    }
    if (_error) {
        auto *mensaje = crearTextoError(padre, QStringLiteral("errorPerfil"));
        mostrarTextoError(mensaje, _error);
        _bloquePerfil->addWidget(new SectionCard(mensaje, padre));
        return;
    }
    _bloquePerfil->addWidget(_tarjeta2FA());
    // The PIN card needs a known role other than administrador; an empty role hides it as well.
    if (_rol && *_rol != Rol::administrador)
        _bloquePerfil->addWidget(_tarjetaPin());
}

QWidget *SeguridadCuentaPage::_tarjeta2FA()
{
    QWidget *padre = _seccionSesiones->parentWidget();
    auto *cuerpo = new QWidget;
    auto *col = new QVBoxLayout(cuerpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // Either method counts as active. With only the e-mail flag set, the card has a green shield,
    // "Activada (correo electrónico)" and one button to deactivate; with neither, an amber shield,
    // "Desactivada" and two buttons to activate.
    const bool activa = _totpHabilitado || _email2faHabilitado;
    auto *encabezado = filaEncabezado(activa ? Icono::escudoCheck : Icono::escudo,
                                      QColor::fromRgba(activa ? colores::exito : kAmbar), cuerpo);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = crearEtiqueta(QStringLiteral("Verificación en dos pasos (2FA)"), cuerpo);
    titulo->setFont(fuente(16, QFont::Bold));
    textos->addWidget(titulo);
    // The app is tested first, so it is the one named if both flags are set.
    const QString estado = _totpHabilitado      ? QStringLiteral("Activada (app autenticadora)")
                           : _email2faHabilitado ? QStringLiteral("Activada (correo electrónico)")
                                                 : QStringLiteral("Desactivada");
    auto *estadoEtiqueta = crearEtiqueta(estado, cuerpo);
    estadoEtiqueta->setObjectName(QStringLiteral("estado2FA"));
    colorearEtiqueta(estadoEtiqueta, QColor::fromRgba(activa ? colores::exito : kGrisApagado));
    textos->addWidget(estadoEtiqueta);
    encabezado->addLayout(textos, 1);
    col->addLayout(encabezado);
    col->addWidget(crearTextoGris(
        QStringLiteral("Con 2FA activo, además de tu contraseña se te pedirá un segundo código "
                       "cada vez que inicies sesión — así, aunque alguien más obtenga tu "
                       "contraseña, no podrá entrar sin ese segundo código."),
        cuerpo));
    if (activa) {
        const QColor rojo = QColor::fromRgba(colores::acentoRojo);
        auto *desactivar = botonAncho(QStringLiteral("Desactivar"), VarianteBoton::contorno,
                                      Icono::escudoApagado, rojo, cuerpo);
        desactivar->setObjectName(QStringLiteral("botonDesactivar2FA"));
        // The outlined variant's sheet colours the label; the palette alone loses to it.
        darAspecto(desactivar, {.texto = rojo});
        connect(desactivar, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(_abrirDesactivacion()); });
        col->addWidget(desactivar);
    } else {
        auto *app = botonAncho(QStringLiteral("Activar con app autenticadora (recomendado)"),
                               VarianteBoton::lleno, Icono::codigoQr,
                               QColor::fromRgba(colores::sobrePrimario), cuerpo);
        app->setObjectName(QStringLiteral("botonActivarApp"));
        connect(app, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_abrirActivacion()); });
        col->addWidget(app);
        auto *correo = botonAncho(QStringLiteral("Activar con correo electrónico"),
                                  VarianteBoton::contorno, Icono::correo,
                                  QColor::fromRgba(colores::primario), cuerpo);
        correo->setObjectName(QStringLiteral("botonActivarCorreo"));
        connect(correo, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(_abrirActivacionEmail()); });
        col->addWidget(correo);
    }
    // The card receives the finished body, and its own parent is the page column, the same one the
    // sessions section has.
    auto *tarjeta = new SectionCard(cuerpo, padre);
    tarjeta->setObjectName(QStringLiteral("tarjeta2FA"));
    return tarjeta;
}

// Draws no PIN state, only the explanation and a single button that serves both for setting a
// first PIN and for changing it.
QWidget *SeguridadCuentaPage::_tarjetaPin()
{
    QWidget *padre = _seccionSesiones->parentWidget();
    auto *cuerpo = new QWidget;
    auto *col = new QVBoxLayout(cuerpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    const QColor primario = QColor::fromRgba(colores::primario);
    auto *encabezado = filaEncabezado(Icono::teclado, primario, cuerpo);
    auto *titulo = crearEtiqueta(
        QStringLiteral("PIN (número de identificación personal) de login rápido"), cuerpo);
    titulo->setFont(fuente(16, QFont::Bold));
    encabezado->addWidget(titulo, 1);
    col->addLayout(encabezado);
    col->addWidget(crearTextoGris(
        QStringLiteral("Para entrar más rápido desde una caja ya emparejada, tecleando solo tu PIN "
                       "de 6 dígitos en vez de tu correo y contraseña completos. Ese PIN por sí "
                       "solo nunca basta para entrar: también hace falta que el equipo esté "
                       "autorizado por un administrador (ver Dispositivos)."),
        cuerpo));
    auto *cambiar = botonAncho(QStringLiteral("Configurar / cambiar mi PIN"),
                               VarianteBoton::contorno, Icono::teclado, primario, cuerpo);
    cambiar->setObjectName(QStringLiteral("botonCambiarPin"));
    connect(cambiar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_abrirCambiarPin()); });
    col->addWidget(cambiar);
    auto *tarjeta = new SectionCard(cuerpo, padre);
    tarjeta->setObjectName(QStringLiteral("tarjetaPin"));
    return tarjeta;
}

// Passes on the whole session state each time; the section keeps no copy, so each change to one of
// these four members needs this call.
void SeguridadCuentaPage::_pintarSesiones()
{
    _seccionSesiones->mostrar(_cargandoSesiones, _errorSesiones, _sesiones, _cerrandoIdToken);
}

} // namespace tvx
