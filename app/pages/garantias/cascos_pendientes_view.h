// "Pendientes": the company's core charges in one state, 20 to a page, in the server's order.
// A pending charge offers "Devolver" and "Perdido"; the server moves it and the list reloads.
#pragma once

#include "core/widgets/guardia_carga.h"
#include "core/widgets/lista_paginada.h"
#include "pages/garantias/garantias_service.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;

namespace tvx {

class GuardiaReenvio;
class IndicadorCircular;
struct ResultadoRecarga;

class CascosPendientesView : public QWidget
{
    Q_OBJECT
public:
    // `alCambiar` reloads the tab's counters; `superficie` holds the message bars.
    CascosPendientesView(QString companyId, CascosService *cascos,
                         std::function<QCoro::Task<>()> alCambiar, QWidget *superficie,
                         QWidget *padre = nullptr);

    bool cargando() const { return _guardia.cargando(); }
    const QString &estado() const { return _estado; }
    const QList<Casco> &cascos() const { return _cascos; }
    int pagina() const { return _desplazable->lote().pagina(); }
    QComboBox *selectorEstado() const { return _selector; }
    QLabel *textoVacio() const { return _vacio; }
    IndicadorCircular *indicador() const { return _indicador; }
    ControlPaginacion *paginacion() const { return _desplazable->paginacion(); }
    const QList<QFrame *> &tarjetas() const { return _tarjetas; }

    QCoro::Task<> cargar();
    // "devolver" or "perdido" on one charge.
    QCoro::Task<> accion(QString idCasco, bool devolver, QList<QPointer<QWidget>> botones);
    // What keeps that action from being sent twice; the view keeps it, since each load builds
    // the cards anew.
    GuardiaReenvio *guardiaAccion(const QString &idCasco, bool devolver);

private:
    void _pintar();
    QFrame *_tarjeta(const Casco &casco);
    QCoro::Task<ResultadoRecarga> _recargarParaRevisar(QString hacia);
    std::optional<QString> _estadoDe(const QString &idCasco) const;

    QString _companyId;
    CascosService *_servicio;
    std::function<QCoro::Task<>()> _alCambiar;
    QWidget *_superficie;
    GuardiaCarga _guardia;
    QString _estado = QStringLiteral("pendiente");
    QList<Casco> _cascos;
    QString _errorCarga; // of the last load, empty when it loaded
    QHash<QString, GuardiaReenvio *> _guardias;
    // The charges last read in the states an action leads to, by id, with their state.
    QHash<QString, QString> _movidos;

    QComboBox *_selector;
    IndicadorCircular *_indicador;
    QLabel *_vacio;
    ListaPaginada *_desplazable;
    QList<QFrame *> _tarjetas;
};

} // namespace tvx
