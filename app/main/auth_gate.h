#pragma once

#include "core/models/usuario_actual.h"
#include "core/network/dispositivo_session.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// Decides, once per start and after each sign-out, between the shell, the legal re-acceptance
// and the two sign-in pages.
class AuthGate : public QWidget
{
    Q_OBJECT
public:
    explicit AuthGate(QWidget *parent = nullptr);

    bool verificando() const { return _verificando; }
    // The protected store could not be read: the gate says so and offers another try.
    bool almacenIlegible() const { return _almacenIlegible; }
    QWidget *vistaActual() const { return _vista; }

private:
    QCoro::Task<> _verificarSesion();
    void _pintar();

    bool _verificando = true;
    bool _almacenIlegible = false;
    std::optional<DispositivoEmparejado> _emparejamiento;
    QWidget *_vista = nullptr;
};

// Sets the active zone and builds the page a signed-in user goes to.
QWidget *_resolverDestinoTrasLogin(const UsuarioActual &usuario);
// Goes there: over every page (reemplazarTodo) or in place of the current one.
void _irTrasLogin(QWidget *pagina, const UsuarioActual &usuario, bool reemplazarTodo);

} // namespace tvx
