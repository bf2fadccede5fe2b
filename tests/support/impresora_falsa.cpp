/*
 * Listens on a free port that the system picks and gathers the bytes of its connections into one
 * buffer, in order of arrival.
 */
#include "impresora_falsa.h"

#include <QTcpSocket>

namespace tvx::test {

ImpresoraFalsa::ImpresoraFalsa()
{
    _servidor.listen(QHostAddress::LocalHost, 0);
    connect(&_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = _servidor.nextPendingConnection()) {
            ++conexiones;
            connect(s, &QTcpSocket::readyRead, this, [this, s] { recibido += s->readAll(); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // Takes what is still unread before the socket is deleted.
                recibido += s->readAll();
                ++cerradas;
                s->deleteLater();
            });
        }
    });
}

} // namespace tvx::test
