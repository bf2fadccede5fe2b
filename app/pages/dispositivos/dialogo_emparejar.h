#pragma once

#include "core/models/dispositivo_info.h"
#include "core/services/dispositivo_service.h"

#include <QDialog>
#include <QList>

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
    // The name as it is sent: trimmed.
    QString nombre() const;

    // The reload after a pairing with no answer shows these devices paired under the name sent:
    // their secret never reached this PC. The dialog says so and offers to revoke them and pair
    // again.
    void anotarEmparejadosSinCodigo(QList<DispositivoInfo> dispositivos);
    const QList<DispositivoInfo> &emparejadosSinCodigo() const { return _sinCodigo; }
    QPushButton *botonRevocarYEmparejar() const { return _revocarYEmparejar; }
    static QString textoSinCodigo();
    static QString textoRevocarYEmparejar();

    QCoro::Task<> _confirmarNombre();
    QCoro::Task<> _guardarEnEsteDispositivo();
    // Asks, then revokes the devices paired without their code and pairs again.
    QCoro::Task<> revocarYEmparejar();

public slots:
    void reject() override;

private:
    QWidget *_construirPasoNombre();
    // The pairing request itself, once checked and admitted.
    QCoro::Task<> _enviarEmparejamiento();
    QWidget *_construirPasoSecreto();
    void _pintar();

    DispositivoService _servicio;
    bool _ocupado = false;
    std::optional<QString> _error;
    bool _errorSinDesenlace = false;
    // What the guard says of a pairing with no answer, and whether it is the saved verdict.
    QString _avisoGuardia;
    QList<DispositivoInfo> _sinCodigo;
    bool _revocando = false;
    std::optional<DatosEmparejamiento> _datos;
    bool _guardando = false;
    bool _guardadoAqui = false;
    std::optional<QString> _errorGuardar;

    QStackedWidget *_pasos = nullptr;
    CampoTexto *_nombre = nullptr;
    QLabel *_errorNombre = nullptr;
    QPushButton *_cancelar = nullptr;
    QPushButton *_emparejar = nullptr;
    QPushButton *_revocarYEmparejar = nullptr;
    GuardiaReenvio *_guardia = nullptr;
    QWidget *_pasoSecreto = nullptr;
    QPushButton *_guardar = nullptr;
    QLabel *_errorGuardarEtiqueta = nullptr;
};

} // namespace tvx
