// A receipt printer on loopback that keeps every byte it gets.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

namespace tvx::test {

class ImpresoraFalsa : public QObject
{
public:
    ImpresoraFalsa();
    int puerto() const { return _servidor.serverPort(); }

    QByteArray recibido;
    int conexiones = 0;
    int cerradas = 0;

private:
    QTcpServer _servidor;
};

} // namespace tvx::test
