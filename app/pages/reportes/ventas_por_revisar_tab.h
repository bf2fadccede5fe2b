// "Ventas por revisar": sales made offline that found less stock than they sold when they reached
// the server. Shows exactly one of: the spinner, the error with "Reintentar", the empty card or
// the list, 20 to a page.
#pragma once

#include "core/models/venta_por_revisar.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/lista_paginada.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace tvx {

class EmptyStateCard;
class ReportesService;

class VentasPorRevisarTab : public QWidget
{
    Q_OBJECT
public:
    VentasPorRevisarTab(QString companyId, QString zona, QWidget *padre = nullptr);
    ~VentasPorRevisarTab() override;

    bool cargando() const { return _guardia.cargando(); }
    const QList<VentaPorRevisar> &ventas() const { return _ventas; }
    std::optional<QString> error() const { return _error; }

    QCoro::Task<> cargar();

    // The widget on screen: one of the four below.
    QWidget *vistaActual() const;
    QWidget *vistaCargando() const { return _vistaCargando; }
    QWidget *vistaError() const { return _vistaError; }
    EmptyStateCard *vistaVacia() const { return _vacio; }
    QScrollArea *vistaLista() const { return _desplazable; }
    QLabel *textoError() const { return _textoError; }
    QPushButton *botonReintentar() const { return _reintentar; }
    ControlPaginacion *paginacion() const { return _desplazable->paginacion(); }
    const QList<QFrame *> &tarjetas() const { return _tarjetas; }

    QFrame *tarjetaVenta(const VentaPorRevisar &venta) const;

private:
    void _pintar();

    QString _companyId;
    QString _zona;
    std::unique_ptr<ReportesService> _servicio;
    QList<VentaPorRevisar> _ventas;
    std::optional<QString> _error;
    GuardiaCarga _guardia;

    QStackedWidget *_pila;
    QWidget *_vistaCargando;
    QWidget *_vistaError;
    QLabel *_textoError;
    QPushButton *_reintentar;
    EmptyStateCard *_vacio;
    ListaPaginada *_desplazable;
    QList<QFrame *> _tarjetas;
};

} // namespace tvx
