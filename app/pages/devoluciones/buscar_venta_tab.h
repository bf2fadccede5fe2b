// "Buscar venta": the company's sales of the last 30 days; an opened sale shows its lines with
// a stepper each, returns the chosen units, cancels the whole sale or prints its ticket again.
#pragma once

#include "core/models/datos_cuenta.h"
#include "core/models/venta_lookup.h"
#include "core/printing/impresion_service.h"
#include "core/widgets/guardia_carga.h"
#include "pages/devoluciones/desglose_reembolso.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tvx {

class CajaAviso;
class DevolucionesService;
class DialogoMotivo;
enum class Reconocimiento;
class VentaService;

class BuscarVentaTab : public QWidget
{
    Q_OBJECT
public:
    // The services belong to the page and outlive the tab.
    BuscarVentaTab(QString companyId, VentaService *ventas, DevolucionesService *devoluciones,
                   QWidget *padre = nullptr);

    // What a line card shows, for the tests and the render tool.
    struct FilaVista
    {
        QString idDetalle;
        QLabel *nombre = nullptr;
        QLabel *detalle = nullptr; // "<cantidad> × <precio> = <subtotal>[  ·  ya devueltos: n]"
        QLabel *nota = nullptr;    // "Ya se devolvió por completo"
        QToolButton *menos = nullptr;
        QLabel *cuenta = nullptr;
        QToolButton *mas = nullptr;
        QLabel *disponibles = nullptr; // "de <n> disponibles"
    };
    // One sale card of the list.
    struct TarjetaVista
    {
        QString idVenta;
        QWidget *tarjeta = nullptr;
        QLabel *titulo = nullptr;
        QLabel *fecha = nullptr;
        QLabel *total = nullptr;
        QLabel *cancelada = nullptr;
    };

    const QList<VentaLookup> &ventas() const { return _ventas; }
    const std::optional<VentaLookup> &ventaAbierta() const { return _abierta; }
    qint64 cantidadElegida(const QString &idDetalle) const;
    bool buscando() const { return _guardia.cargando(); }
    bool reimprimiendo() const { return _reimprimiendo; }
    // A return or a cancellation is running (its dialog, its request or the reload after it).
    bool ocupado() const { return _ocupado; }

    const QList<TarjetaVista> &tarjetas() const { return _tarjetas; }
    const QList<FilaVista> &filas() const { return _filas; }
    QLabel *textoVacio() const;
    QLabel *encabezadoVenta() const;
    QLabel *subtituloVenta() const;
    QLabel *insigniaCancelada() const;
    QPushButton *botonRecargar() const;
    QToolButton *botonVolver() const;
    QToolButton *botonReimprimir() const;
    QPushButton *botonDevolver() const;
    QPushButton *botonCancelarVenta() const;
    // Amber, over the open sale after a return or a cancellation: what the server recorded when
    // it differs from what the dialog worked out, or that it could not be read.
    CajaAviso *avisoMonto() const;

    QCoro::Task<> buscar();
    void abrirVenta(const VentaLookup &venta);
    void cerrarVenta();
    QCoro::Task<> procesarDevolucion();
    QCoro::Task<> cancelarVentaCompleta();
    QCoro::Task<> recargarVentaActual();
    QCoro::Task<> reimprimirTicket();

private:
    void _pintar();
    // After a write with no answer the dialog's guard reloads the sale and reads it with
    // `reconocer` (given the sale as it was when the write left).
    void _revisarConRecarga(
        DialogoMotivo *dialogo,
        std::function<Reconocimiento(const VentaLookup &antes, const VentaLookup &ahora, int veces)>
            reconocer);
    // Reloads the open sale; true when the fresh copy is shown. `conservarElegidas` keeps the
    // units chosen to return (clamped to what is left) for a dialog still open.
    QCoro::Task<bool> _recargarVenta(bool conservarElegidas);
    QString _errorRecarga; // why the last reload of the sale failed
    QWidget *_busqueda();
    QWidget *_detalleVenta(const VentaLookup &venta);
    QWidget *_filaDetalle(const VentaLookup &venta, const DetalleVentaLookup &linea);
    void _cambiarCantidad(const QString &idDetalle, qint64 cantidad);
    void _mensaje(const QString &texto, bool error = false);
    QCoro::Task<> _registrarDevolucion(QList<QPair<QString, qint64>> lineas, QString idVenta,
                                       QString metodo, QString motivo);
    QCoro::Task<> _registrarCancelacion(QString idVenta, QString motivo);
    // After a return or a cancellation went through: what the server recorded, said in the
    // message bar, and in amber over the sale when it is not what the dialog promised.
    void _informarDevolucion(bool porRevision, const DesgloseReembolso &estimado,
                             std::optional<double> saldoAbierto);
    void _informarCancelacion(bool porRevision, bool recargada, const VentaLookup &antes,
                              const std::optional<CuentaCobrar> &cuenta);

    QString _companyId;
    VentaService *_servicioVentas;
    DevolucionesService *_servicioDevoluciones;
    ImpresionService _tickets;
    QList<VentaLookup> _ventas;
    std::optional<VentaLookup> _abierta;
    // Insertion-ordered: the order in which each line was first raised.
    QList<QPair<QString, qint64>> _cantidades;
    GuardiaCarga _guardia;
    bool _reimprimiendo = false;
    bool _ocupado = false;
    // What the last return's answer recorded: its "monto_total" and its method.
    std::optional<double> _montoRegistrado;
    QString _metodoRegistrado;
    // The "total" of the last cancellation's answer.
    std::optional<double> _totalCancelado;
    QString _textoAvisoMonto;

    QVBoxLayout *_zona;
    QList<TarjetaVista> _tarjetas;
    QList<FilaVista> _filas;
    QPointer<QLabel> _vacio;
    QPointer<QLabel> _encabezado;
    QPointer<QLabel> _subtitulo;
    QPointer<QLabel> _insignia;
    QPointer<QPushButton> _recargar;
    QPointer<QToolButton> _volver;
    QPointer<QToolButton> _reimprimir;
    QPointer<QPushButton> _devolver;
    QPointer<QPushButton> _cancelar;
    QPointer<CajaAviso> _avisoMonto;
};

} // namespace tvx
