#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

// A customer with contact data, price level and tax data.
struct Cliente
{
    QString idCliente;
    QString nombre;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> direccion;
    std::optional<QString> ciudad;
    std::optional<QString> estado; // the state of the republic
    std::optional<QString> codigoPostal;
    std::optional<QString> idNivelPrecio;
    std::optional<QString> rfc;
    std::optional<QString> razonSocial;
    std::optional<QString> regimenFiscal;  // SAT tax regime code
    std::optional<QString> usoCfdiDefault; // SAT CFDI use usually invoiced
    // When the customer was given the privacy notice; none: not yet.
    std::optional<QDateTime> datosInformadosEn;

    static Cliente fromJson(const Json &json);
    // White space counts as content.
    bool datosFiscalesCompletos() const;
};

} // namespace tvx
