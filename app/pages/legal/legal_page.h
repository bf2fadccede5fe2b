#pragma once

#include "core/services/legal_service.h"
#include "core/widgets/pagina_seccion.h"

#include <optional>

class QTabBar;
class QVBoxLayout;

namespace tvx {

class EstadoCarga;

// The legal section: the privacy notice and the terms of service in two tabs.
class LegalPage : public PaginaSeccion
{
    Q_OBJECT
public:
    explicit LegalPage(QWidget *parent = nullptr);

    EstadoCarga *estado() const { return _estado; }
    QTabBar *pestanas() const { return _tabs; }

protected:
    QCoro::Task<> cargar() override;

private:
    void _pintarDocumento();

    EstadoCarga *_estado = nullptr;
    QTabBar *_tabs = nullptr;
    QVBoxLayout *_documento = nullptr;
    std::optional<DocumentoLegal> _aviso;
    std::optional<DocumentoLegal> _terminos;
};

} // namespace tvx
