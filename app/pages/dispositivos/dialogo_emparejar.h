#pragma once

#include "core/models/dispositivo_info.h"
#include "core/services/dispositivo_service.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tvx {

class CampoTexto;
class GuardiaReenvio;

// Pairs a new PC: asks for its name, then shows its secret once. Leaves only by "Cancelar"
// (rejected) or "Listo" (accepted): the secret must not vanish on a stray Esc.
class DialogoEmparejar : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoEmparejar(QWidget *padre = nullptr);

    bool ocupado() const { return _ocupado; }
    bool guardadoAqui() const { return _guardadoAqui; }
    const std::optional<DatosEmparejamiento> &datos() const { return _datos; }
    QPushButton *botonEmparejar() const { return _emparejar; }
    // Keeps "Emparejar" from pairing the PC twice; the page gives it the reload of its list.
    GuardiaReenvio *guardia() const { return _guardia; }

    QCoro::Task<> _confirmarNombre();
    QCoro::Task<> _guardarEnEsteDispositivo();

public slots:
    void reject() override;

private:
    QWidget *_construirPasoNombre();
    QWidget *_construirPasoSecreto();
    void _pintar();

    DispositivoService _servicio;
    bool _ocupado = false;
    std::optional<QString> _error;
    bool _errorSinDesenlace = false;
    std::optional<DatosEmparejamiento> _datos;
    bool _guardando = false;
    bool _guardadoAqui = false;
    std::optional<QString> _errorGuardar;

    QStackedWidget *_pasos = nullptr;
    CampoTexto *_nombre = nullptr;
    QLabel *_errorNombre = nullptr;
    QPushButton *_cancelar = nullptr;
    QPushButton *_emparejar = nullptr;
    GuardiaReenvio *_guardia = nullptr;
    QWidget *_pasoSecreto = nullptr;
    QPushButton *_guardar = nullptr;
    QLabel *_errorGuardarEtiqueta = nullptr;
};

} // namespace tvx
