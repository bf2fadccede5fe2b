/*
 * Shows a waiting bar while the stored sign-in is read, then either hands the window to another
 * page through navegador() or draws a sign-in form in place. The coroutine _verificarSesion writes
 * the state fields, and _pintar turns them into one child view, so a state change is followed by a
 * _pintar call. A stored session leads to the shell or the legal page; without one, a device
 * pairing decides between the PIN form and the ordinary login.
 */
#include "main/auth_gate.h"

#include "core/navigation/navegador.h"
#include "core/network/auth_session.h"
#include "core/network/network_exception.h"
#include "core/services/auth_service.h"
#include "core/utils/fechas.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/tema.h"
#include "main/app_shell.h"
#include "pages/auth/login_page.h"
#include "pages/auth/pin_login_page.h"
#include "pages/legal/aceptar_legal_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

// The zone is set before a page is constructed, so the page starts with it active. The legal
// page's callback runs this function again with the updated user: if requiereReAceptarLegal is
// still true, another legal page follows, otherwise the shell.
QWidget *_resolverDestinoTrasLogin(const UsuarioActual &usuario)
{
    establecerZonaHorariaActiva(usuario.zonaHoraria);
    if (usuario.requiereReAceptarLegal) {
        return new AceptarLegalPage([](const UsuarioActual &actualizado) {
            if (navegador().activo())
                navegador().reemplazar(_resolverDestinoTrasLogin(actualizado));
        });
    }
    return new AppShell(usuario.idEmpresa, usuario.nombreEmpresa, usuario.zonaHoraria);
}

// The widget argument is ignored, so callers can pass a QPointer that has become null. The
// navigator is tested before the destination is built, which avoids creating a parentless page
// with nowhere to go.
void _irTrasLogin(QWidget *, const UsuarioActual &usuario, bool reemplazarTodo)
{
    if (!navegador().activo())
        return;
    QWidget *destino = _resolverDestinoTrasLogin(usuario);
    if (reemplazarTodo)
        navegador().reemplazarTodo(destino);
    else
        navegador().reemplazar(destino);
}

AuthGate::AuthGate(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthGate"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    // Painted before the check starts, so the layout and the waiting view already exist whenever
    // the coroutine calls _pintar.
    _pintar();
    lanzarSinEsperar(_verificarSesion());
}

QCoro::Task<> AuthGate::_verificarSesion()
{
    // The gate can be destroyed while a co_await is suspended, so members are touched after a
    // resume only once this pointer has been tested.
    QPointer<AuthGate> self(this);
    // A store that cannot be read says nothing about the sign-in: neither page is right.
    const auto almacenIlegible = [self] {
        // Called from inside the catch blocks, where the exception is still the current one.
        // Reporting comes before the test of self, so a failure is reported even if the gate is
        // gone.
        reportarExcepcionActual();
        if (!self)
            return;
        self->_almacenIlegible = true;
        self->_verificando = false;
        self->_pintar();
    };
    std::optional<SesionAlmacenada> sesion;
    try {
        sesion = co_await AuthSession().cargar();
    } catch (...) {
        almacenIlegible();
        co_return;
    }
    if (!self)
        co_return;

    if (sesion) {
        const SesionAlmacenada guardada = *sesion;
        // Opens the shell from the stored company data when the profile could not be obtained; an
        // empty stored zone becomes kZonaPorDefecto.
        auto inicioSinConexion = [self, guardada] {
            if (!self)
                return;
            const QString zona = guardada.zonaHoraria.isEmpty() ? kZonaPorDefecto
                                                                       : guardada.zonaHoraria;
            navegador().reemplazar(new AppShell(guardada.idEmpresa, guardada.nombreEmpresa, zona));
        };
        try {
            AuthService auth;
            const UsuarioActual usuario = co_await auth.obtenerPerfil();
            if (self)
                _irTrasLogin(self, usuario, true);
        } catch (const ErrorHttp &error) {
            // A 401 means the client already gave up on the sign-in and opened "/login".
            if (error.statusCode != 401)
                inicioSinConexion();
        } catch (...) {
            // An answer that is not a user: keep selling from the stored state, and report it.
            reportarExcepcionActual();
            inicioSinConexion();
        }
        // With a stored session the pairing is not read, and _verificando stays true, so the bar
        // remains until another page takes over.
        co_return;
    }

    std::optional<DispositivoEmparejado> emparejamiento;
    try {
        emparejamiento = co_await DispositivoSession().cargar();
    } catch (...) {
        almacenIlegible();
        co_return;
    }
    if (!self)
        co_return;
    _emparejamiento = emparejamiento;
    _verificando = false;
    _pintar();
}

// The order of the tests is the priority: checking, unreadable store, pairing, login. With both
// flags false and a pairing present, the PIN form is drawn.
void AuthGate::_pintar()
{
    if (_vista) {
        // This can run from a click or callback of the old view itself, so deletion waits for the
        // event loop. Hiding it at once frees its room in the layout for the new view.
        _vista->hide();
        _vista->deleteLater();
    }
    QPointer<AuthGate> self(this);
    if (_verificando) {
        _vista = new QWidget(this);
        auto *centro = new QVBoxLayout(_vista);
        auto *progreso = new QProgressBar(_vista);
        // An equal minimum and maximum of 0 makes Qt draw a busy indicator instead of a
        // percentage.
        progreso->setRange(0, 0);
        progreso->setTextVisible(false);
        progreso->setMaximumWidth(160);
        centro->addWidget(progreso, 0, Qt::AlignCenter);
    } else if (_almacenIlegible) {
        _vista = new QWidget(this);
        auto *centro = new QVBoxLayout(_vista);
        auto *caja = new QWidget(_vista);
        caja->setFixedWidth(440);
        auto *columna = new QVBoxLayout(caja);
        columna->setSpacing(16);
        auto *texto = new QLabel(textoAlmacenSinLectura(), caja);
        texto->setObjectName(QStringLiteral("errorAlmacen"));
        texto->setTextFormat(Qt::PlainText);
        texto->setWordWrap(true);
        texto->setAlignment(Qt::AlignCenter);
        columna->addWidget(texto);
        auto *reintentar = crearBoton(QStringLiteral("Reintentar"), VarianteBoton::lleno, caja);
        reintentar->setObjectName(QStringLiteral("botonReintentar"));
        columna->addWidget(reintentar, 0, Qt::AlignHCenter);
        // A row of its own, not an aligned item: the wrapped text then gets the height it needs.
        auto *fila = new QHBoxLayout;
        fila->addStretch(1);
        fila->addWidget(caja);
        fila->addStretch(1);
        centro->addStretch(1);
        centro->addLayout(fila);
        centro->addStretch(1);
        connect(reintentar, &QPushButton::clicked, this, [self] {
            if (!self)
                return;
            // Both flags change before the repaint, so the bar replaces the button and a second
            // click cannot start a parallel check.
            self->_almacenIlegible = false;
            self->_verificando = true;
            self->_pintar();
            lanzarSinEsperar(self->_verificarSesion());
        });
    } else if (_emparejamiento) {
        _vista = new PinLoginPage(
            _emparejamiento->idDispositivo, _emparejamiento->secreto, _emparejamiento->nombre,
            [self](const UsuarioActual &usuario) { _irTrasLogin(self, usuario, false); },
            [self] {
                if (!self)
                    return;
                // Drops the pairing held in memory, so _pintar falls through to the login form;
                // the stored one is not touched here.
                self->_emparejamiento.reset();
                self->_pintar();
            },
            this);
    } else {
        _vista = new LoginPage(
            [self](const UsuarioActual &usuario) { _irTrasLogin(self, usuario, false); }, this);
    }
    layout()->addWidget(_vista);
}

} // namespace tvx
