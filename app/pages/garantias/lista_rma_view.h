// "Mis RMA": the company's claims as cards, 20 to a page, in the server's order.
#pragma once

#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/lista_paginada.h"
#include "pages/garantias/garantias_service.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace tvx {

class IndicadorCircular;
class TarjetaRma;

class ListaRmaView : public QWidget
{
    Q_OBJECT
public:
    // The service belongs to the tab; `alCambiar` is the tab's reload; `superficie` holds the
    // message bars.
    ListaRmaView(GarantiasService *servicio, std::function<QCoro::Task<>()> alCambiar,
                 QWidget *superficie, QWidget *padre = nullptr);

    // Given to every card: how a verdict or resolution with no answer is checked.
    void establecerRevision(GuardiaReenvio::Recargar recargar,
                            std::function<std::optional<RMA>(const QString &)> buscar);

    // A new list (after every load or reload) starts on the first page.
    void mostrar(const QList<RMA> &rmas, bool cargando);

    // The guard of a card's one-press action ("Cancelar"…) on a claim, once it was pressed. The
    // list keeps them: its cards are rebuilt by every reload.
    GuardiaReenvio *guardiaAccion(const QString &idRma, const QString &accion) const;
    int pagina() const { return _desplazable->lote().pagina(); }
    const QList<TarjetaRma *> &tarjetas() const { return _tarjetas; }
    ControlPaginacion *paginacion() const { return _desplazable->paginacion(); }
    QLabel *textoVacio() const { return _vacio; }
    IndicadorCircular *indicador() const { return _indicador; }
    QScrollArea *desplazable() const { return _desplazable; }

private:
    void _pintar();
    // `hacia`: the state the claim is in once the action landed.
    GuardiaReenvio *_guardiaPara(const QString &idRma, const QString &accion, const QString &hacia);

    GarantiasService *_servicio;
    std::function<QCoro::Task<>()> _alCambiar;
    GuardiaReenvio::Recargar _recargarRevision;
    std::function<std::optional<RMA>(const QString &)> _buscar;
    QWidget *_superficie;
    QList<RMA> _rmas;
    bool _cargando = false;

    IndicadorCircular *_indicador;
    QLabel *_vacio;
    ListaPaginada *_desplazable;
    QList<TarjetaRma *> _tarjetas;
    QHash<QString, GuardiaReenvio *> _guardias;
};

} // namespace tvx
