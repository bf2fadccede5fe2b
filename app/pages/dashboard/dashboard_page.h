// The shell's first page, for every role: the company's counts and stock figures worked out from
// its whole lists, today's sales, the stock alerts, shortcuts and the first-steps card.
#pragma once

#include "core/navigation/seccion.h"
#include "core/widgets/pagina_seccion.h"
#include "pages/dashboard/tarjeta_onboarding.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace tvx {

struct CifrasDashboard;
class DashboardQuickActions;
class MetricCard;
class PanelCard;

class DashboardPage : public PaginaSeccion
{
    Q_OBJECT
    // The shell learns the pairing after the page may already be on screen.
    Q_PROPERTY(bool esDispositivoPin READ esDispositivoPin WRITE establecerDispositivoPin)
public:
    DashboardPage(QString companyId, QString companyName, std::function<void(Seccion)> onNavegar,
                  std::function<void()> onCerrarSesion, bool esDispositivoPin,
                  QWidget *parent = nullptr);
    ~DashboardPage() override;

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }
    bool esDispositivoPin() const { return _esDispositivoPin; }
    void establecerDispositivoPin(bool esDispositivoPin);

    // The figures of what is loaded now.
    CifrasDashboard cifras() const;
    // The message of the last failed load of the lists.
    std::optional<QString> error() const;

    // The cards on screen now (rebuilt at every change of state).
    TarjetaOnboarding *tarjetaOnboarding() const { return _tarjeta; }
    QToolButton *botonActualizar() const;
    DashboardQuickActions *accionesRapidas() const;
    PanelCard *panelEstado() const;
    PanelCard *panelAlertas() const;

    void cerrarBanner();
    void ocultarOnboarding();

protected:
    QCoro::Task<> cargar() override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    QWidget *_crearEncabezado();
    QWidget *_crearTarjetaError();
    QWidget *_crearTarjetaCargando();
    void _reconstruir();
    void _acomodarPaneles();
    void _navegar(Seccion seccion);

    QString _companyId;
    QString _companyName;
    std::function<void(Seccion)> _onNavegar;
    std::function<void()> _onCerrarSesion;
    bool _esDispositivoPin;

    // What the page shows; every change of it rebuilds the cards.
    struct Estado;
    std::unique_ptr<Estado> _estado;

    QVBoxLayout *_cuerpo = nullptr;
    QPointer<TarjetaOnboarding> _tarjeta;
    QPointer<QToolButton> _actualizar;
    QPointer<DashboardQuickActions> _acciones;
    // Made once and kept through the rebuilds: the metric grids (their values change) and the
    // quick actions (they change only with the device).
    QPointer<QWidget> _rejillaConteos;
    QPointer<QWidget> _rejillaStock;
    QPointer<QWidget> _panelAcciones;
    QList<MetricCard *> _metricas;
    QPointer<PanelCard> _panelEstado;
    QPointer<PanelCard> _panelAlertas;
    QPointer<QWidget> _filaPaneles;
};

} // namespace tvx
