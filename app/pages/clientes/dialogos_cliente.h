// The customers page's two form dialogs: the customer's contact data with price level and
// consent, and the customer's tax data. Both stay open while they save.
#pragma once

#include "core/models/cliente.h"
#include "core/models/nivel_precio.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QWidget;

namespace tvx {

class DialogoGuardado;

// A SAT catalogue in its own order: code and description.
using EntradasCatalogo = QList<QPair<QString, QString>>;

// "Mayoreo (-10%)".
QString textoNivel(const NivelPrecio &nivel);

// Creates a customer when none is given. `nivelesCargados` false: the levels could not be read,
// so an edit keeps the stored level unless the person picks one.
DialogoGuardado *crearDialogoCliente(QWidget *padre, const QString &idEmpresa,
                                     const std::optional<Cliente> &cliente,
                                     const QList<NivelPrecio> &niveles, bool nivelesCargados);

DialogoGuardado *crearDialogoDatosFiscales(QWidget *padre, const Cliente &cliente,
                                           const EntradasCatalogo &regimenes,
                                           const EntradasCatalogo &usos);

} // namespace tvx
