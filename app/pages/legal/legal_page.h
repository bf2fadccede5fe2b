#pragma once

#include "pages/legal/legal_service.h"

#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabBar;

namespace tvx {

// The legal section: the privacy notice and the terms of service in two tabs.
class LegalPage : public QWidget
{
    Q_OBJECT
public:
    explicit LegalPage(QWidget *parent = nullptr);

    QCoro::Task<> _cargar();
    bool cargando() const { return _cargando; }
    std::optional<QString> error() const { return _error; }

private:
    void _pintar();

    QTabBar *_tabs = nullptr;
    QStackedWidget *_contenido = nullptr;
    LegalService _servicio;
    bool _cargando = true;
    std::optional<QString> _error;
    std::optional<DocumentoLegal> _aviso;
    std::optional<DocumentoLegal> _terminos;
};

} // namespace tvx
