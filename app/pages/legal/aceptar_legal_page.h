#pragma once

#include "core/services/auth_service.h"
#include "core/services/legal_service.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QWidget;

namespace tvx {

// Asks the signed-in user to accept the legal documents again; there is no other way out.
class AceptarLegalPage : public QWidget
{
    Q_OBJECT
public:
    using AlAceptar = std::function<void(const UsuarioActual &)>;
    explicit AceptarLegalPage(AlAceptar onAceptado, QWidget *parent = nullptr);

    bool cargando() const { return _cargando; }
    bool enviando() const { return _enviando; }
    std::optional<QString> error() const { return _error; }

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _confirmar();
    void _pintar();

    AlAceptar _onAceptado;
    LegalService _legal;
    AuthService _auth;
    bool _cargando = true;
    std::optional<QString> _error;
    bool _sinDesenlace = false; // the error is an acceptance whose outcome is not known
    bool _aceptado = false;
    bool _enviando = false;
    std::optional<DocumentoLegal> _aviso;
    std::optional<DocumentoLegal> _terminos;

    QTabBar *_tabs = nullptr;
    QStackedWidget *_centro = nullptr;
    QWidget *_panel = nullptr;
    QCheckBox *_casilla = nullptr;
    QPushButton *_botonAceptar = nullptr;
};

} // namespace tvx
