// "Generar factura": the company's recent sales, or those of a folio or a date range, each with
// "Facturar", which asks the server to build and stamp the sale's invoice.
#pragma once

#include "core/models/factura.h"
#include "core/models/venta_lookup.h"
#include "core/widgets/dialogo_rango_fechas.h"
#include "core/widgets/guardia_carga.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tvx {

class CampoTexto;
class ControlPaginacion;
class FacturacionService;
class GuardiaReenvio;
class IndicadorCircular;
class ListaPaginada;
class VentaService;

class GenerarFacturaTab : public QWidget
{
    Q_OBJECT
public:
    // The service belongs to the page and outlives the tab.
    GenerarFacturaTab(QString companyId, FacturacionService *servicio, QWidget *padre = nullptr);
    ~GenerarFacturaTab() override;

    struct TarjetaVista
    {
        QString idVenta;
        QWidget *tarjeta = nullptr;
        QLabel *titulo = nullptr;
        QLabel *total = nullptr;
        QLabel *fecha = nullptr; // the date, or the cancelled sale's note
        QPushButton *facturar = nullptr;
    };

    const QList<VentaLookup> &ventas() const { return _ventas; }
    bool buscando() const { return _guardia.cargando(); }
    bool facturando() const { return _facturando; }
    bool hayFiltroActivo() const;
    const std::optional<RangoFechas> &rango() const { return _rango; }

    CampoTexto *campoFolio() const { return _folio; }
    QPushButton *botonRango() const { return _botonRango; }
    QPushButton *botonQuitarFiltros() const { return _quitar; }
    QPushButton *botonRecargar() const { return _recargar; }
    QLabel *textoVacio() const { return _vacio; }
    ControlPaginacion *paginacion() const;
    const QList<TarjetaVista> &tarjetas() const { return _tarjetas; }

    QCoro::Task<> cargar();
    QCoro::Task<> elegirRangoFechas();
    void establecerRango(std::optional<RangoFechas> rango); // as a confirmed picker, then fetch
    void limpiarFiltros();
    QCoro::Task<> generarPara(QString idVenta);
    // Keeps "Facturar" of one sale from invoicing it twice: after a request with no answer the
    // invoices reload and tell whether that sale got one; otherwise its next "Facturar" asks.
    GuardiaReenvio *guardiaFactura(const QString &idVenta) const
    {
        return _guardiasFactura.value(idVenta);
    }

private:
    void _pintar();
    TarjetaVista _tarjeta(const VentaLookup &venta);
    GuardiaReenvio *_guardiaDe(const QString &idVenta);
    // Whether a reload after an invoice with no answer runs.
    bool _revisando() const;
    // The invoices of a sale among `facturas`.
    QList<Factura> _facturasDe(const QString &idVenta, const QList<Factura> &facturas) const;

    QString _companyId;
    FacturacionService *_servicio;
    std::unique_ptr<VentaService> _ventasServicio;
    QList<VentaLookup> _ventas;
    QString _fallaBusqueda; // why the last filtered search has no list
    GuardiaCarga _guardia;
    bool _facturando = false;
    std::optional<RangoFechas> _rango;
    QHash<QString, GuardiaReenvio *> _guardiasFactura;
    // The invoices as last loaded for a revision, and the ids of every invoice this tab has
    // had in hand (loaded, or named in an answer): none of them can prove a later "Facturar".
    QList<Factura> _facturas;
    QSet<QString> _facturasVistas;

    CampoTexto *_folio;
    QPushButton *_botonRango;
    QPushButton *_quitar;
    IndicadorCircular *_indicador;
    QPushButton *_recargar;
    QLabel *_vacio;
    ListaPaginada *_lista;
    QList<TarjetaVista> _tarjetas;
};

} // namespace tvx
