// "Órdenes de compra": the open orders (pending, then partial, newest first), with the new-order,
// receive and cancel actions. Built anew each time the tab comes into view; it offers the
// page's catalogue and suppliers as the page last loaded them, and takes them again whenever the
// page loads.
#pragma once

#include "core/models/proveedor.h"
#include "core/widgets/guardia_carga.h"
#include "pages/compras/catalogo_compras.h"
#include "pages/compras/compra.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;

namespace tvx {

class ComprasService;
class DialogoGuardado;
class GuardiaReenvio;
enum class Reconocimiento;
struct ResultadoRecarga;
class IndicadorCircular;
class ListaPaginada;

class OrdenesTab : public QWidget
{
    Q_OBJECT
public:
    // The service belongs to the page and outlives the tab.
    OrdenesTab(QString companyId, ComprasService *servicio, CatalogoCompras catalogo,
               QList<Proveedor> proveedores, QWidget *padre = nullptr);

    void establecerDatos(CatalogoCompras catalogo, QList<Proveedor> proveedores);
    QCoro::Task<> cargar();
    QCoro::Task<> nuevaOrden();
    QCoro::Task<> recibir(Compra orden);
    QCoro::Task<> cancelar(Compra orden);

    // Pending before partial, newest first, undated last; ties keep the server's order.
    static QList<Compra> ordenar(QList<Compra> pendientes, const QList<Compra> &parciales);
    QString nombreProveedor(const std::optional<QString> &idProveedor) const;

    bool cargando() const { return _guardia.cargando(); }
    const QList<Compra> &ordenes() const { return _ordenes; }
    QLabel *encabezado() const { return _encabezado; }
    QLabel *textoError() const { return _error; }
    QLabel *textoVacio() const { return _vacio; }
    QPushButton *botonNueva() const { return _nueva; }
    const QList<QWidget *> &tarjetas() const { return _tarjetas; }

signals:
    // A load ended (a stale one too).
    void cargaTerminada();

private:
    void _pintar();
    QWidget *_tarjeta(const Compra &orden);
    // After a write with no answer the dialog's guard reloads the orders and reads them with
    // `reconocer` (given the orders as they were when the write first left, and how many sends
    // may have landed).
    void _revisarConRecarga(DialogoGuardado *dialogo,
                            std::function<Reconocimiento(const QList<Compra> &antes,
                                                         const QList<Compra> &ahora, int veces)>
                                reconocer);
    QCoro::Task<ResultadoRecarga> _recargarParaRevisar();

    QString _companyId;
    ComprasService *_servicio;
    CatalogoCompras _catalogo;
    QList<Proveedor> _proveedores;
    QList<Compra> _ordenes;
    GuardiaCarga _guardia;
    bool _cargaFallida = false;
    QPointer<GuardiaReenvio> _revisionCancelar;

    QLabel *_encabezado;
    IndicadorCircular *_indicador;
    QPushButton *_nueva;
    QLabel *_error;
    QLabel *_vacio;
    ListaPaginada *_lista;
    QList<QWidget *> _tarjetas;
};

} // namespace tvx
