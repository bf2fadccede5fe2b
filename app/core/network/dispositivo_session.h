// This PC's pairing as a PIN device. The secret goes to the protected store; the id and the
// name to the preferences.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

struct DispositivoEmparejado
{
    QString idDispositivo;
    QString secreto;
    QString nombre;
};

class DispositivoSession
{
public:
    struct Datos
    {
        QString idDispositivo;
        QString nombre;
        QString secreto;
    };

    QCoro::Task<> guardar(Datos datos);
    // Nothing unless the device id and its secret are both stored.
    QCoro::Task<std::optional<DispositivoEmparejado>> cargar();
    QCoro::Task<> olvidar();
};

} // namespace tvx
