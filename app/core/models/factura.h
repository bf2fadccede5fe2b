#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

// An invoice line. Its values are checked and not kept.
struct ConceptoFactura
{
    static ConceptoFactura fromJson(const Json &json);
};

// An electronic invoice of one sale. States: "pendiente", "timbrada", "cancelada", "error".
struct Factura
{
    QString idFactura;
    QString folioVentaDisplay; // the invoiced sale's folio
    std::optional<QString> idVenta; // the invoiced sale, when the server names it
    QString serie;
    qint64 folio = 0;
    QString rfcReceptor;
    QString razonSocialReceptor;
    double subtotal = 0;
    double totalIva = 0;
    double total = 0;
    QString estado;
    std::optional<QString> uuidFiscal; // the SAT folio of a stamped invoice
    std::optional<QString> mensajeError;
    // Stamping failed in a way that leaves open whether the SAT has the invoice.
    bool esErrorAmbiguo = false;
    std::optional<QString> estadoCancelacionPac; // "cancelado" once done
    std::optional<QDateTime> fechaCreacion; // none when missing or unreadable: shown as "—"

    static Factura fromJson(const Json &json);
    QString folioDisplay() const; // "A-125"
};

} // namespace tvx
