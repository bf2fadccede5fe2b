/*
 * Holds the connected flag; each mark returns early when nothing changes and sets the flag before
 * emitting, so listeners read the new value.
 */
#include "core/network/connection_status.h"

namespace tvx {

void ConnectionStatus::marcarConectado()
{
    if (_conectado)
        return;
    _conectado = true;
    emit cambiado();
}

void ConnectionStatus::marcarDesconectado()
{
    if (!_conectado)
        return;
    _conectado = false;
    emit cambiado();
}

ConnectionStatus &connectionStatus()
{
    static ConnectionStatus *estado = new ConnectionStatus; // lives until the process ends
    return *estado;
}

} // namespace tvx
