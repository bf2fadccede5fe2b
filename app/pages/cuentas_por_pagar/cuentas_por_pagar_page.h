// Accounts payable: what the company owes its suppliers, the payments made, new debts by hand
// and the summary of liabilities. Built as the receivables page, with its own texts.
#pragma once

#include "pages/cuentas/pagina_cuentas.h"

#include <optional>

namespace tvx {

class CxPService;
class ProveedorService;
struct CuentaPagar;
struct Proveedor;
struct ResumenCxP;

struct RasgosPaginaCxP
{
    using Servicio = CxPService;
    using ServicioPartes = ProveedorService;
    using Cuenta = CuentaPagar;
    using Parte = Proveedor;
    using Resumen = ResumenCxP;

    static TextosCuentas textos();
    static QCoro::Task<QList<Proveedor>> obtenerPartes(ProveedorService &servicio,
                                                       QString idEmpresa);
    static const QString &idParte(const Proveedor &proveedor);
    static const QString &idParteDe(const CuentaPagar &cuenta);
    static const QString &idCuenta(const CuentaPagar &cuenta);
    static QString tituloPago(const CuentaPagar &cuenta);
    // "Compra: <first 8 characters of the purchase id>…" for an account opened by a purchase.
    static std::optional<QString> lineaExtra(const CuentaPagar &cuenta);
    static QList<FiguraResumen> figuras(const ResumenCxP &resumen);
    // The opening-balance import of this ledger, with the current file routines.
    static AsistenteImportacion *crearImportacion(const QString &companyId, QWidget *padre);
};

class CuentasPorPagarPage : public PaginaCuentas<RasgosPaginaCxP>
{
    Q_OBJECT
public:
    explicit CuentasPorPagarPage(QString companyId, QWidget *parent = nullptr);
};

} // namespace tvx
