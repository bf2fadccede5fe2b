// Accounts receivable and payable as the server sends them, with their payments and summaries.
// The server owns balances, states and due dates; the client only reads them.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvx {

// What both ledgers' accounts hold beyond their own ids.
struct DatosCuenta
{
    QString idEmpresa;
    QString concepto;
    double montoOriginal = 0;
    double montoPagado = 0;
    double saldo = 0;
    // Compared as exact lower-case texts; any other text is kept as sent.
    QString estado = QStringLiteral("pendiente");
    // None when missing or unreadable: shown as "—", never as the moment it was read.
    std::optional<QDateTime> fechaEmision;
    std::optional<QDateTime> fechaVencimiento;
    std::optional<QString> notas;

    // Past its due date by the clock, whatever its state or balance.
    bool estaVencida() const;
    // "pagada" and "cancelada" take no more payments.
    bool admitePagos() const;

protected:
    void leerComunes(const Json &json);
};

struct DatosPago
{
    double monto = 0;
    QString metodoPago = QStringLiteral("efectivo");
    std::optional<QString> referencia;
    std::optional<QDateTime> fechaPago; // none when missing or unreadable

protected:
    void leerComunes(const Json &json);
};

struct PagoCxC : DatosPago
{
    QString idPagoCxc;
    QString idCuenta;

    static PagoCxC fromJson(const Json &json);
};

struct CuentaCobrar : DatosCuenta
{
    QString idCuenta;
    QString idCliente;
    std::optional<QString> idVenta;
    QList<PagoCxC> pagos;

    static CuentaCobrar fromJson(const Json &json);
};

struct PagoCxP : DatosPago
{
    QString idPagoCxp;
    QString idCuentaPagar;

    static PagoCxP fromJson(const Json &json);
};

struct CuentaPagar : DatosCuenta
{
    QString idCuentaPagar;
    QString idProveedor;
    std::optional<QString> idCompra;
    QList<PagoCxP> pagos;

    static CuentaPagar fromJson(const Json &json);
};

// Every key is required, also the count the pages never show.
struct ResumenCxC
{
    qint64 totalCuentas = 0;
    double carteraTotal = 0;
    qint64 vencidas = 0;
    qint64 porVencer7dias = 0;
    double cobradoMes = 0;

    static ResumenCxC fromJson(const Json &json);
};

struct ResumenCxP
{
    qint64 totalCuentas = 0;
    double pasivoTotal = 0;
    qint64 vencidas = 0;
    qint64 porVencer7dias = 0;
    double pagadoMes = 0;

    static ResumenCxP fromJson(const Json &json);
};

} // namespace tvx
