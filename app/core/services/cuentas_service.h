// Requests of accounts receivable ("/cxc") and payable ("/cxp"): the two ledgers are twins, one
// template over a traits struct that names each one's resource, records and payment action.
#pragma once

#include "core/models/datos_cuenta.h"
#include "core/models/importacion.h"
#include "core/services/importacion_multipart.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tvx {

class Cancelacion;

struct RasgosCxC
{
    using Cuenta = CuentaCobrar;
    using Resumen = ResumenCxC;
    static constexpr const char *recurso = "/cxc";
    static constexpr const char *claveParte = "id_cliente";
    static constexpr const char *accionPago = "abonar";
};

struct RasgosCxP
{
    using Cuenta = CuentaPagar;
    using Resumen = ResumenCxP;
    static constexpr const char *recurso = "/cxp";
    static constexpr const char *claveParte = "id_proveedor";
    static constexpr const char *accionPago = "pagar";
};

// The writes return the account as the server answered it; an answer that does not decode throws
// ErrorDecodificacion, which the write sites read as done (ResultadoEscritura).
template <class Rasgos> class ServicioCuentas
{
public:
    using Cuenta = typename Rasgos::Cuenta;
    using Resumen = typename Rasgos::Resumen;

    // In the server's order; which accounts are pending is the server's rule.
    QCoro::Task<QList<Cuenta>> listarCuentas(QString idEmpresa, bool soloPendientes);
    QCoro::Task<Resumen> obtenerResumen(QString idEmpresa);
    // idParte: the customer or the supplier. Blank notes are the caller's to turn into none.
    QCoro::Task<Cuenta> crearCuenta(QString idEmpresa, QString idParte, QString concepto,
                                    double monto, qint64 diasCredito, std::optional<QString> notas);
    // The amount is not checked against the balance: the server decides.
    QCoro::Task<Cuenta> registrarPagoCuenta(QString idCuenta, QString idUsuario, QString metodoPago,
                                            std::optional<QString> referencia, double monto);

    QCoro::Task<PrevisualizacionImportacion>
    previsualizarImportacionSaldos(QString idEmpresa, QByteArray bytes, QString nombreArchivo);
    QCoro::Task<ResumenImportacionSaldos>
    importarSaldosIniciales(QString idEmpresa, QByteArray bytes, QString nombreArchivo,
                            MapeoColumnas mapeo, std::shared_ptr<Cancelacion> cancelacion);
};

extern template class ServicioCuentas<RasgosCxC>;
extern template class ServicioCuentas<RasgosCxP>;

class CxCService : public ServicioCuentas<RasgosCxC>
{
public:
    QCoro::Task<CuentaCobrar> crearCuentaCobrar(QString idEmpresa, QString idCliente,
                                                QString concepto, double monto, qint64 diasCredito,
                                                std::optional<QString> notas)
    {
        return crearCuenta(std::move(idEmpresa), std::move(idCliente), std::move(concepto), monto,
                           diasCredito, std::move(notas));
    }
    QCoro::Task<CuentaCobrar> registrarAbono(QString idCuenta, QString idUsuario,
                                             QString metodoPago, std::optional<QString> referencia,
                                             double monto)
    {
        return registrarPagoCuenta(std::move(idCuenta), std::move(idUsuario),
                                   std::move(metodoPago), std::move(referencia), monto);
    }
};

class CxPService : public ServicioCuentas<RasgosCxP>
{
public:
    QCoro::Task<CuentaPagar> crearCuentaPagar(QString idEmpresa, QString idProveedor,
                                              QString concepto, double monto, qint64 diasCredito,
                                              std::optional<QString> notas)
    {
        return crearCuenta(std::move(idEmpresa), std::move(idProveedor), std::move(concepto),
                           monto, diasCredito, std::move(notas));
    }
    QCoro::Task<CuentaPagar> registrarPago(QString idCuentaPagar, QString idUsuario,
                                           QString metodoPago, std::optional<QString> referencia,
                                           double monto)
    {
        return registrarPagoCuenta(std::move(idCuentaPagar), std::move(idUsuario),
                                   std::move(metodoPago), std::move(referencia), monto);
    }
};

} // namespace tvx
