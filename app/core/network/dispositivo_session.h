// This PC's pairing as a PIN device. The secret goes to the protected store; the id and the
// name to the preferences.
#pragma once

#include <QObject>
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

// Tells whoever shows this PC's pairing (the top bar's sign-out wording) that it was saved or
// forgotten, so a pairing made in this session shows without signing in again.
class AvisoEmparejamiento : public QObject
{
    Q_OBJECT
public:
    static AvisoEmparejamiento &instancia();

signals:
    void cambiado();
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
