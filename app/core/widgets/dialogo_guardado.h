// A form dialog whose main action sends a request and stays open until it succeeded: while it
// runs both actions are off, the main one shows progress, and Esc and the close button do
// nothing; a failure shows inside the dialog (orange when the outcome is unknown) with everything
// still typed; success, a 2xx whose answer cannot be read included, accepts the dialog. A second
// press cannot send twice.
#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace tvx {

class CajaAviso;
class GuardiaReenvio;

class DialogoGuardado : public QDialog
{
    Q_OBJECT
public:
    // Runs the request; what it throws is the failure shown.
    using Guardar = std::function<QCoro::Task<>()>;

    DialogoGuardado(const QString &titulo, const QString &textoAceptar, int ancho,
                    QWidget *padre = nullptr);

    // Where the form goes (it scrolls when the window is short).
    QVBoxLayout *contenido() const { return _contenido; }
    void establecerGuardar(Guardar guardar) { _guardar = std::move(guardar); }

    QPushButton *botonAceptar() const { return _aceptar; }
    QPushButton *botonCancelar() const { return _cancelar; }
    CajaAviso *avisoError() const { return _error; }
    // The page gives it the reload and the reading of it (establecerRevision).
    GuardiaReenvio *guardia() const { return _guardia; }
    bool ocupado() const { return _ocupado; }
    // It closed as saved because the reload after a send with no answer showed the write.
    bool guardadoPorRevision() const;

    // Checks the form, then sends; nothing while a request runs.
    QCoro::Task<> enviar();

public slots:
    void reject() override;

signals:
    // The request went out and no answer came: the page reloads what it would have changed.
    void sinDesenlace();

private:
    void _marcarOcupado(bool ocupado);

    QWidget *_formulario;
    QVBoxLayout *_contenido;
    CajaAviso *_error;
    QPushButton *_cancelar;
    QPushButton *_aceptar;
    QString _textoAceptar;
    GuardiaReenvio *_guardia;
    Guardar _guardar;
    bool _ocupado = false;
};

// How a save dialog closed: true when it saved; `porRevision` when only the reload after a send
// with no answer showed it, so the page says "Sí se guardó…" instead of its usual message.
struct Guardado
{
    bool hecho = false;
    bool porRevision = false;

    operator bool() const { return hecho; }
    QString mensaje(const QString &usual) const;
};

// Opens the dialog, waits for it and deletes it.
QCoro::Task<Guardado> esperarGuardado(DialogoGuardado *dialogo);

} // namespace tvx
