#pragma once

#include "core/widgets/pagina_no_disponible.h"
#include <functional>
#include <utility>

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class ConfiguracionPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    ConfiguracionPage(QString companyName, std::function<void()> onCerrarSesion,
                      bool esDispositivoPin, QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Configuración"), parent),
          _companyName(std::move(companyName)), _onCerrarSesion(std::move(onCerrarSesion)),
          _esDispositivoPin(esDispositivoPin)
    {}

    const QString &companyName() const { return _companyName; }
    const std::function<void()> &onCerrarSesion() const { return _onCerrarSesion; }
    bool esDispositivoPin() const { return _esDispositivoPin; }

private:
    QString _companyName;
    std::function<void()> _onCerrarSesion;
    bool _esDispositivoPin = false;
};

} // namespace tvx
