#pragma once

#include "core/models/dispositivo_info.h"

#include <QFrame>

#include <functional>

class QPushButton;

namespace tvx {

// One paired PC: its name, whether it still works and when it was last used.
class TarjetaDispositivo : public QFrame
{
    Q_OBJECT
public:
    TarjetaDispositivo(DispositivoInfo dispositivo, std::function<void()> alRevocar,
                       QWidget *padre = nullptr);

    const DispositivoInfo &dispositivo() const { return _dispositivo; }
    // Null for a revoked device.
    QPushButton *botonRevocar() const { return _revocar; }

    // "dd/MM/yyyy HH:mm" in the active zone; "—" without an instant.
    static QString fecha(const std::optional<QDateTime> &instante);

private:
    DispositivoInfo _dispositivo;
    QPushButton *_revocar = nullptr;
};

} // namespace tvx
