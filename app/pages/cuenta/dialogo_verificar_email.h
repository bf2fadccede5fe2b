// Where the code sent by e-mail to confirm the address is typed.
#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace tvx {

struct ResultadoEscritura;

class CampoTexto;

// Accepted once the server took a code; rejected by "Cerrar", Esc or the close button.
class DialogoVerificarEmail : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoVerificarEmail(QWidget *parent = nullptr);

    CampoTexto *campoCodigo() const { return _codigo; }
    QPushButton *botonReenviar() const { return _botonReenviar; }
    QPushButton *botonCerrar() const { return _botonCerrar; }
    QPushButton *botonConfirmar() const { return _botonConfirmar; }
    // Empty when none is shown.
    QString textoError() const;
    QString textoInformacion() const;

private:
    QCoro::Task<> _confirmar();
    QCoro::Task<> _reenviar();
    void _pintarEstado();
    // Red for a refusal; orange when the request went out and its outcome is not known.
    void _mostrarError(const ResultadoEscritura &resultado);

    CampoTexto *_codigo = nullptr;
    QLabel *_error = nullptr;
    QLabel *_informacion = nullptr;
    QPushButton *_botonReenviar = nullptr;
    QPushButton *_botonCerrar = nullptr;
    QPushButton *_botonConfirmar = nullptr;
    bool _confirmando = false;
    bool _reenviando = false;
};

} // namespace tvx
