#pragma once

#include "core/models/sesion_activa.h"
#include "core/widgets/iconos.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace tvx {

// The sessions open under the account, as the page hands them over: progress, the failure, "No
// hay sesiones activas." or one row per session with its close button. It keeps no state.
class SeccionSesionesActivas : public QWidget
{
    Q_OBJECT
public:
    SeccionSesionesActivas(std::function<void()> onRefrescar,
                           std::function<void(const SesionActiva &)> onCerrarSesion,
                           QWidget *padre = nullptr);

    void mostrar(bool cargando, const std::optional<QString> &error,
                 const QList<SesionActiva> &sesiones, const std::optional<QString> &cerrandoIdToken);

    static Icono _iconoDispositivo(const SesionActiva &sesion);
    // "<address or IP desconocida> · desde <dd/MM/yyyy HH:mm in the active zone>"
    static QString subtitulo(const SesionActiva &sesion);

    QToolButton *botonRefrescar() const { return _refrescar; }

private:
    QWidget *_fila(const SesionActiva &sesion, bool cerrando);

    std::function<void()> _onRefrescar;
    std::function<void(const SesionActiva &)> _onCerrarSesion;
    QToolButton *_refrescar = nullptr;
    QVBoxLayout *_contenido = nullptr;
};

} // namespace tvx
