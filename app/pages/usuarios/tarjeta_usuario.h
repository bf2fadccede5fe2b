// One user of the company as a card: who it is, its tags, and the actions on it both as icon
// buttons and in a menu.
#pragma once

#include "core/models/usuario.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMenu;
class QToolButton;

namespace tvx {

class EtiquetaLineas;

class TarjetaUsuario : public QFrame
{
    Q_OBJECT
public:
    // The actions' values, as the menu carries them.
    static inline const char *editar = "editar";
    static inline const char *resetearPassword = "resetear_password";
    static inline const char *configurarPin = "configurar_pin";
    static inline const char *eliminar = "eliminar";

    explicit TarjetaUsuario(const Usuario &usuario = {}, QWidget *padre = nullptr);

    // Shows another user on the same card (the list reuses its cards as the user types).
    void establecerUsuario(const Usuario &usuario);

    const Usuario &usuario() const { return _usuario; }
    // The tags' texts, in order.
    QStringList etiquetas() const { return _etiquetas; }
    QToolButton *botonInfo() const { return _info; }
    QMenu *menuAcciones() const { return _menu; }
    // The icon buttons at the bottom, in order; each carries its action's value.
    QList<QToolButton *> botonesAccion() const { return _botones; }

signals:
    void accionElegida(const QString &valor);
    void infoPedida();

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    Usuario _usuario;
    QStringList _etiquetas;
    QToolButton *_info;
    QMenu *_menu;
    EtiquetaLineas *_nombre;
    QList<QWidget *> _tags;
    QList<QToolButton *> _todosLosBotones;
    // Those the user has, in order.
    QList<QToolButton *> _botones;
    // Whether the menu and the buttons hold the PIN action; unset before the first user.
    std::optional<bool> _accionesConPin;
};

} // namespace tvx
