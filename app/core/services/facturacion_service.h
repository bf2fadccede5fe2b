// Requests of the server's electronic invoicing (CFDI 4.0) and its SAT catalogues.
#pragma once

#include "core/models/config_fiscal_empresa.h"
#include "core/models/factura.h"
#include "core/utils/json_fwd.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// The fiscal settings as saved. Texts left as none are not sent, so they keep their stored value.
struct CambiosConfigFiscal
{
    std::optional<QString> rfc = {};
    std::optional<QString> razonSocial = {};
    std::optional<QString> telefono = {};
    std::optional<QString> regimenFiscal = {};
    double tasaIvaDefault = 0;
    QString pacProvider = {};
    std::optional<QString> pacApiKey = {}; // only when the user typed a new credential
    bool pacModoPruebas = false;
    std::optional<QString> serieFactura = {};
    QString zonaHoraria = {};
    std::optional<QString> codigoPostal = {};
};

class FacturacionService
{
public:
    QCoro::Task<ConfigFiscalEmpresa> obtenerConfigEmpresa(QString idEmpresa);
    QCoro::Task<ConfigFiscalEmpresa> actualizarConfigEmpresa(QString idEmpresa,
                                                             CambiosConfigFiscal cambios);
    // The answer object as it came: "regimenes_fiscales", "usos_cfdi", "claves_unidad" and
    // "claves_prod_serv_sugeridas", each from a SAT code to its description.
    QCoro::Task<Json> obtenerCatalogos();
    QCoro::Task<void> actualizarConfigCliente(QString idCliente, std::optional<QString> razonSocial,
                                              std::optional<QString> regimenFiscal,
                                              std::optional<QString> rfc, QString usoCfdiDefault);
    QCoro::Task<void> actualizarConfigProducto(QString claveProdServ, QString claveUnidad,
                                               QString idProducto, bool ivaExento);
    QCoro::Task<Factura> generar(QString idEmpresa, QString idVenta);
    QCoro::Task<QList<Factura>> listar(QString idEmpresa);
    // motivo: the SAT cancellation reason code.
    QCoro::Task<Factura> cancelar(QString idFactura, QString motivo);
    QCoro::Task<Factura> verificarCancelacion(QString idFactura);
    // The user confirms that an invoice with an ambiguous error was not stamped.
    QCoro::Task<Factura> confirmarNoTimbrada(QString idFactura);
};

} // namespace tvx
