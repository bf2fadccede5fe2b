// Section 3, purchases: "Nueva compra" (register goods that already arrived; what is typed
// there stays while another tab is shown), "Órdenes de compra" (open orders, built anew each
// time it is shown) and "Historial" (the last 30 purchases). The page loads the catalogue, the
// suppliers and the history together; the orders tab offers what the page last loaded.
#pragma once

#include "core/models/proveedor.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/pagina_pestanas.h"
#include "pages/compras/catalogo_compras.h"
#include "pages/compras/compra.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;

namespace tvx {

class ComprasService;
class GuardiaReenvio;
class HistorialCompras;
struct ResultadoRecarga;
class NuevaCompraTab;
class OrdenesTab;

class ComprasPage : public PaginaPestanas
{
    Q_OBJECT
public:
    enum Pestana { nuevaCompra = 0, ordenes = 1, historial = 2 };

    explicit ComprasPage(QString companyId, QWidget *parent = nullptr);
    ~ComprasPage() override;

    const QString &companyId() const { return _companyId; }

    // Every call starts a new load at once; the newest one sets the lists.
    QCoro::Task<> cargar();
    QCoro::Task<> registrarCompra();

    bool cargando() const { return _guardia.cargando(); }
    bool registrando() const { return _registrando; }
    const CatalogoCompras &catalogo() const { return _catalogo; }
    const QList<Proveedor> &proveedores() const { return _proveedores; }
    const QList<Compra> &compras() const { return _compras; }

    NuevaCompraTab *nueva() const { return _nueva; }
    HistorialCompras *historialCompras() const { return _historial; }
    // Null unless the orders tab is on screen.
    OrdenesTab *ordenesTab() const;
    // The red and green bars under the header; hidden when unset.
    QLabel *barraError() const { return _barraError; }
    QLabel *barraExito() const { return _barraExito; }
    // Keeps "Registrar compra" from recording one delivery twice.
    GuardiaReenvio *guardiaCompra() const { return _guardiaCompra; }

signals:
    // A load has ended (a stale one too).
    void cargaTerminada();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    // `enAmbar` for a write whose outcome is unknown.
    void _mostrarError(const QString &texto, bool enAmbar = false);
    void _mostrarExito(const QString &texto);
    // Reloads; fresh when the newest load's lists are on screen.
    QCoro::Task<ResultadoRecarga> _recargarParaRevisar();

    QString _companyId;
    std::unique_ptr<ComprasService> _servicio;
    GuardiaCarga _guardia;
    CatalogoCompras _catalogo;
    QList<Proveedor> _proveedores;
    QList<Compra> _compras;
    bool _registrando = false;
    bool _mostrada = false;
    QString _errorCarga; // the last load's failure; empty when it loaded
    GuardiaReenvio *_guardiaCompra;
    QString _textoGuardia; // what the guard shows now in one of the bars

    QLabel *_barraError;
    QLabel *_barraExito;
    NuevaCompraTab *_nueva;
    HistorialCompras *_historial;
};

} // namespace tvx
