// The offline bar as the shell stacks it above its top bar.
#include "registro_render.h"

#include "core/network/connection_status.h"
#include "core/network/connectivity_banner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace render_conexion {

TVX_RENDER(banner_sin_conexion)
{
    tvx::connectionStatus().marcarDesconectado(); // the bar opens at once when made offline
    auto *pagina = new QWidget(ventana);
    pagina->setFixedWidth(1000);
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(new tvx::ConnectivityBanner);
    auto *debajo = new QLabel(QStringLiteral("Barra superior"));
    debajo->setContentsMargins(16, 12, 16, 12);
    columna->addWidget(debajo);
    return pagina;
}

} // namespace render_conexion
