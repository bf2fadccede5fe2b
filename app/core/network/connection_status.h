#pragma once

#include <QObject>

namespace tvx {

// Whether the last request that finished reached the server. Only requests change it; listeners
// (connect to cambiado) are told once per change, synchronously inside the mark.
class ConnectionStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool conectado READ conectado NOTIFY cambiado)
public:
    bool conectado() const { return _conectado; }
    void marcarConectado();
    void marcarDesconectado();

signals:
    void cambiado();

private:
    bool _conectado = true;
};

// The process-wide status, created online at first use.
ConnectionStatus &connectionStatus();

} // namespace tvx
