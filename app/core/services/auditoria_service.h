#pragma once

#include "core/models/registro_auditoria.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

// Reads the company's audit log; the server writes it.
class AuditoriaService
{
public:
    // In the server's order; one undecodable entry fails the whole list.
    QCoro::Task<QList<RegistroAuditoria>> listarAuditoria(QString idEmpresa);
};

} // namespace tvx
