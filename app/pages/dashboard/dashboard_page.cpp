#include "pages/dashboard/dashboard_page.h"

#include "core/network/reporte_errores.h"
#include "core/services/onboarding_dismiss.h"
#include "core/services/onboarding_service.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/pagina_no_disponible.h"
#include "pages/dashboard/tarjeta_onboarding.h"

#include <QVBoxLayout>

namespace tvx {

DashboardPage::DashboardPage(QString companyId, QString companyName,
                             std::function<void(int)> onNavegar,
                             std::function<void()> onCerrarSesion, bool esDispositivoPin,
                             QWidget *parent)
    : QWidget(parent), _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _onNavegar(std::move(onNavegar)), _onCerrarSesion(std::move(onCerrarSesion)),
      _esDispositivoPin(esDispositivoPin)
{
    _contenido = new QVBoxLayout(this);
    _contenido->setContentsMargins(20, 20, 20, 20);
    _contenido->setSpacing(16);
    _contenido->addWidget(new PaginaNoDisponible(QStringLiteral("Dashboard"), this), 1);

    if (OnboardingDismiss::estaOculto())
        QMetaObject::invokeMethod(this, &DashboardPage::onboardingResuelto, Qt::QueuedConnection);
    else
        lanzarSinEsperar(_cargarOnboarding());
}

QCoro::Task<> DashboardPage::_cargarOnboarding()
{
    QPointer self(this);
    std::optional<EstadoOnboarding> estado;
    try {
        estado = co_await OnboardingService().obtenerEstado();
    } catch (...) {
        // The card is a help, not the page's purpose: without its state it stays out, quietly.
        reportarSalvoConexion(std::current_exception());
    }
    if (!self)
        co_return;
    if (estado && (!estado->tieneProductos || !estado->tieneVentas)) {
        _tarjeta = new TarjetaOnboarding(
            *estado,
            [this](int seccion) {
                if (_onNavegar)
                    _onNavegar(seccion);
            },
            [this] { _ocultarOnboarding(); }, this);
        _contenido->insertWidget(0, _tarjeta);
    }
    emit onboardingResuelto();
}

void DashboardPage::_ocultarOnboarding()
{
    OnboardingDismiss::ocultar();
    if (_tarjeta) {
        // Called from the card's own button: removed now, deleted once the click is over.
        _tarjeta->hide();
        _contenido->removeWidget(_tarjeta);
        _tarjeta->deleteLater();
        _tarjeta = nullptr;
    }
}

} // namespace tvx
