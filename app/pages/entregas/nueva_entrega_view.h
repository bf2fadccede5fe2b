// The tab "Nueva entrega": pick one of the company's sales of the last 14 days, say where it
// goes and whether the driver collects the money, and create the delivery. Built anew each
// time the tab is shown.
#pragma once

#include "core/models/venta_lookup.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/guardia_reenvio.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class CampoTexto;
struct Entrega;
class EntregasService;
class IndicadorCircular;
class VentaService;

class NuevaEntregaView : public QWidget
{
    Q_OBJECT
public:
    NuevaEntregaView(QString companyId, EntregasService *entregas, VentaService *ventas,
                     std::function<void()> alCrear, QWidget *padre = nullptr);
    ~NuevaEntregaView() override;

    // The recent sales; only the newest load stores its answer.
    QCoro::Task<> buscarVentas();
    QCoro::Task<> crear();
    void elegirVenta(const VentaLookup &venta);

    const QList<VentaLookup> &ventas() const { return _ventas; }
    const std::optional<VentaLookup> &ventaElegida() const { return _elegida; }
    bool creando() const { return _creando; }
    bool cargandoVentas() const { return _guardia.cargando(); }

    CampoTexto *direccion() const { return _direccion; }
    CampoTexto *telefono() const { return _telefono; }
    CampoTexto *costo() const { return _costo; }
    CampoTexto *notas() const { return _notas; }
    CampoTexto *monto() const { return _monto; }
    QCheckBox *cobroContraEntrega() const { return _cod; }
    QComboBox *metodo() const { return _metodo; }
    QPushButton *botonCrear() const { return _crear; }
    GuardiaReenvio *guardia() const { return _guardiaReenvio; }
    // How a delivery that got no answer is looked for: `recargar` reloads the board, `lista` is
    // what it loaded.
    void establecerRevision(GuardiaReenvio::Recargar recargar,
                            std::function<const QList<Entrega> &()> lista);

private:
    void _pintarVentas();
    void _pintarBoton();
    void _error(const QString &texto);
    void _reiniciar();

    QString _companyId;
    EntregasService *_entregas;
    VentaService *_servicioVentas;
    std::function<void()> _alCrear;
    GuardiaCarga _guardia;
    bool _creando = false;
    GuardiaReenvio *_guardiaReenvio;
    QList<VentaLookup> _ventas;
    std::optional<VentaLookup> _elegida;

    static constexpr int kAltoMaximoLista = 260;

    IndicadorCircular *_indicador = nullptr;
    QScrollArea *_caja = nullptr;
    QVBoxLayout *_lista = nullptr;
    CampoTexto *_direccion = nullptr;
    CampoTexto *_telefono = nullptr;
    CampoTexto *_costo = nullptr;
    QCheckBox *_cod = nullptr;
    QWidget *_filaCobro = nullptr;
    CampoTexto *_monto = nullptr;
    QComboBox *_metodo = nullptr;
    CampoTexto *_notas = nullptr;
    QPushButton *_crear = nullptr;
};

} // namespace tvx
