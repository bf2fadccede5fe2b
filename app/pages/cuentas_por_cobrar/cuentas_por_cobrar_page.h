// Accounts receivable: what customers owe, their payments ("abonos"), new charges by hand and
// the summary of the portfolio.
#pragma once

#include "pages/cuentas/pagina_cuentas.h"

#include <optional>

namespace tvx {

class ClienteService;
class CxCService;
struct Cliente;
struct CuentaCobrar;
struct ResumenCxC;

struct RasgosPaginaCxC
{
    using Servicio = CxCService;
    using ServicioPartes = ClienteService;
    using Cuenta = CuentaCobrar;
    using Parte = Cliente;
    using Resumen = ResumenCxC;

    static TextosCuentas textos();
    static QCoro::Task<QList<Cliente>> obtenerPartes(ClienteService &servicio, QString idEmpresa);
    static const QString &idParte(const Cliente &cliente);
    static const QString &idParteDe(const CuentaCobrar &cuenta);
    static const QString &idCuenta(const CuentaCobrar &cuenta);
    static QString tituloPago(const CuentaCobrar &cuenta);
    static std::optional<QString> lineaExtra(const CuentaCobrar &cuenta);
    static QList<FiguraResumen> figuras(const ResumenCxC &resumen);
    // The opening-balance import of this ledger, with the current file routines.
    static AsistenteImportacion *crearImportacion(const QString &companyId, QWidget *padre);
};

class CuentasPorCobrarPage : public PaginaCuentas<RasgosPaginaCxC>
{
    Q_OBJECT
public:
    explicit CuentasPorCobrarPage(QString companyId, QWidget *parent = nullptr);
};

} // namespace tvx
