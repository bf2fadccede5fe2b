// Client of the server's paired-device resource under "/dispositivos/". Holds no state.
#pragma once

#include "core/models/dispositivo_info.h"
#include "core/models/resultado_login.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

class DispositivoService
{
public:
    // The company's paired devices, revoked ones included, in the server's order.
    QCoro::Task<QList<DispositivoInfo>> listar(QString idEmpresa);
    QCoro::Task<DatosEmparejamiento> emparejar(QString nombre);
    QCoro::Task<> revocar(QString idDispositivo);
    // Asked before anyone signs in: the device secret proves the PC is paired.
    QCoro::Task<QList<UsuarioParaPin>> listarUsuariosParaPin(QString idDispositivo,
                                                             QString secreto);
    // Always the signed-in shape: a PIN sign-in asks for no company choice nor second factor.
    QCoro::Task<ResultadoLogin> pinLogin(QString idDispositivo, QString idUsuario, QString pin,
                                         QString secreto);
};

} // namespace tvx
