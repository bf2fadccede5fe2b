#pragma once

#include "core/services/auth_service.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tvx {

// The account dialogs' common ground: one request at a time from the primary button. While it
// runs, "Cancelar" and the primary button are off; a failure shows its message in red and keeps
// what was typed (orange when the request went out and its outcome is not known). Esc and the
// close button do nothing, as a click outside: "Cancelar" (or the
// subclass) closes the dialog.
class DialogoSolicitud : public QDialog
{
    Q_OBJECT
public:
    bool procesando() const { return _procesando; }
    const std::optional<QString> &error() const { return _error; }
    // A request of this dialog went out and its outcome is not known: whoever opened it reloads
    // what it may have changed, whichever way it closes.
    bool huboResultadoDesconocido() const { return _huboSinDesenlace; }

public slots:
    void reject() override;

protected:
    explicit DialogoSolicitud(QWidget *padre);

    // The red line for failures, placed by the subclass.
    QLabel *crearLineaError(QWidget *padre);
    // "Cancelar" and the primary button at the end of `columna`; the primary runs `alPulsar`.
    QHBoxLayout *armarAcciones(QVBoxLayout *columna, const QString &textoPrimario,
                               std::function<void()> alPulsar, bool peligro = false);
    void establecerTextoPrimario(const QString &texto);

    // Runs `solicitud` as the dialog's request; true when it succeeded and the dialog is still
    // open (the caller may then close it or show the next step).
    QCoro::Task<bool> enviar(std::function<QCoro::Task<>()> solicitud);
    // Callers pass a named function, not a temporary: GCC 12 can corrupt a temporary passed to
    // a coroutine inside co_await.

    // Shows the failure of a request the dialog runs on its own (not through `enviar`), as
    // `enviar` shows its own: orange when it went out and its outcome is not known.
    void mostrarFallaPropia(const std::exception_ptr &falla);

    // Redraws the error line and both buttons; subclasses add their own parts.
    virtual void pintar();

    AuthService _auth;
    std::optional<QString> _error; // shown under the content
    QPushButton *_cancelar = nullptr;
    QPushButton *_primario = nullptr;

private:
    bool _procesando = false;
    bool _errorSinDesenlace = false; // the error shown is an unknown outcome: orange
    bool _huboSinDesenlace = false;
    QString _textoPrimario;
    QLabel *_lineaError = nullptr;
};

} // namespace tvx
