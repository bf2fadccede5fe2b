// The user last signed in on this PC, kept in the preferences.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

struct UsuarioActivo
{
    QString id;
    QString nombre;
};

class UserSession
{
public:
    QCoro::Task<> guardar(QString id, QString nombre);
    // Nothing unless both the id and the name are stored.
    QCoro::Task<std::optional<UsuarioActivo>> cargar();
    QCoro::Task<> borrar();
};

} // namespace tvx
