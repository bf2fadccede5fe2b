// The company last active on this PC, kept in the preferences.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

class CompanySession
{
public:
    QCoro::Task<> guardar(QString id, QString nombre);
    QCoro::Task<> borrar();
};

} // namespace tvx
