// Section 13, deliveries: the server's counters of the day, the collections still owed by each
// driver, the board of deliveries by state with the actions each state allows, and the tab that
// turns a recent sale into a delivery. After every action the page reloads all from the server.
#pragma once

#include "core/printing/impresion_service.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/pagina_pestanas.h"
#include "pages/entregas/entregas_service.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tvx {

class FlujoLayout;
class GuardiaReenvio;
class NuevaEntregaView;
struct ResultadoRecarga;
class TableroEntregas;
class VentaService;

// The colour of a state, for its column and the driver icon of its cards.
QColor colorEstadoEntrega(const QString &estado);

// What a card's write leaves on a delivery, as a reload shows it: a user's id or an outside
// person's name for the driver, the method and the amount (in cents) for a collection.
QString huellaRepartidor(const std::optional<QString> &idRepartidor,
                         const std::optional<QString> &nombreExterno);
QString huellaCobro(const QString &metodo, double monto);

// The three columns of the board: what is shown of a list of deliveries, in the order received.
struct ColumnasEntregas
{
    QList<Entrega> porSurtir;
    QList<Entrega> enCamino;
    QList<Entrega> entregadas;

    static constexpr int kTopePorSurtir = 50;
    static constexpr int kTopeEnCamino = 50;
    static constexpr int kTopeEntregadas = 20;
    // Cancelled deliveries and states outside the four are left out.
    static ColumnasEntregas repartir(const QList<Entrega> &entregas);
};

class EntregasPage : public PaginaPestanas
{
    Q_OBJECT
public:
    explicit EntregasPage(QString companyId, QWidget *parent = nullptr);
    ~EntregasPage() override;

    const QString &companyId() const { return _companyId; }
    EntregasService *servicio() const { return _servicio.get(); }
    ImpresionService *tickets() { return &_tickets; }
    // The board tab, showing the last list loaded with the cards its batches owe built (for
    // tests and tools: the page itself lets them come over a few turns).
    TableroEntregas *tablero() const;
    NuevaEntregaView *nuevaEntrega() const;

    const QList<Entrega> &entregas() const { return _entregas; }
    const QList<RepartidorInfo> &repartidores() const { return _repartidores; }
    const std::optional<ResumenEntregas> &resumen() const { return _resumen; }
    bool cargando() const { return _cargando; }
    // At least 900 logical pixels of window: the columns stand side by side.
    bool anchoAmplio() const;

    // The first load: the four reads at once.
    QCoro::Task<> cargarTodo();
    // The reload: the four reads one after another, stopping at the first failure. Only the
    // newest reload (or first load) stores its answers.
    QCoro::Task<> refrescarTablero();
    // The refresh button and F5.
    void recargar();
    // The guard of a card's write on a delivery: the action ("entregado", "asignar", "cobro"…)
    // and `buscada`, what it sets (the state, huellaRepartidor, huellaCobro). Each value is a
    // write of its own, proven only by a reload that shows that value. Kept by the page, since
    // the board redraws its cards on every reload.
    GuardiaReenvio *guardiaAccion(const QString &idEntrega, const QString &accion,
                                  const QString &buscada);

private:
    void _guardar(QList<RepartidorInfo> repartidores, QList<Entrega> entregas,
                  ResumenEntregas resumen, QList<CobroPendienteRepartidor> cobros);
    void _fallo(const std::exception_ptr &falla);
    QCoro::Task<ResultadoRecarga> _recargarParaRevisar();
    void _pintar();
    void _pintarTablero();
    void _pintarChips();

    QString _companyId;
    std::unique_ptr<EntregasService> _servicio;
    std::unique_ptr<VentaService> _ventas;
    ImpresionService _tickets;
    GuardiaCarga _guardia;
    QHash<QString, GuardiaReenvio *> _guardiasAccion;
    QString _errorTablero; // the last load's failure; empty when it loaded
    bool _cargando = false;
    // The board is still to show the last list (see _pintar()).
    bool _tableroPendiente = false;
    QList<RepartidorInfo> _repartidores;
    QList<Entrega> _entregas;
    std::optional<ResumenEntregas> _resumen;
    QList<CobroPendienteRepartidor> _cobros;

    QWidget *_chips = nullptr;
    FlujoLayout *_filaChips = nullptr;
};

} // namespace tvx
