#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace tvx {

// The company's fiscal settings for electronic invoicing.
struct ConfigFiscalEmpresa
{
    std::optional<QString> rfc;
    std::optional<QString> razonSocial;
    std::optional<QString> telefono;
    std::optional<QString> regimenFiscal; // SAT tax regime code
    double tasaIvaDefault = 0;            // a fraction: 0.16 for 16 %
    QString pacProvider;                  // the stamping service chosen
    // The server holds a credential for the stamping service; the credential never comes back.
    bool pacTieneApiKey = false;
    bool pacModoPruebas = false;
    QString serieFactura;
    qint64 folioFacturaActual = 0; // the last folio used
    bool datosCompletos = false;
    QString zonaHoraria;                 // IANA name
    std::optional<QString> codigoPostal; // the place of issue

    static ConfigFiscalEmpresa fromJson(const Json &json);
};

} // namespace tvx
