// The two confirmations of the returns page: "Procesar devolución" and "Cancelar venta
// completa". Each asks for a reason and runs its request while it stays open: the buttons are
// off and Esc does nothing until it ends; on success the dialog closes accepted, on failure it
// shows the failure and keeps what was typed. Its GuardiaReenvio keeps it from sending twice:
// the tab gives it the reload of the sale and the reading of it.
#pragma once

#include "pages/devoluciones/desglose_reembolso.h"

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class QCloseEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class CajaAviso;
class CampoTexto;
class GuardiaReenvio;
template <typename T> class CampoDropdown;

class DialogoMotivo : public QDialog
{
    Q_OBJECT
public:
    bool enviando() const { return _enviando; }
    CampoTexto *campoMotivo() const { return _motivo; }
    CajaAviso *aviso() const { return _aviso; }
    QPushButton *botonConfirmar() const { return _confirmar; }
    QPushButton *botonCerrar() const { return _cerrar; }
    GuardiaReenvio *guardia() const { return _guardia; }
    // The reason as it is sent: trimmed.
    QString motivo() const;

public slots:
    void reject() override;

protected:
    DialogoMotivo(const QString &titulo, QWidget *padre);
    // Adds the reason field, the error box and the two buttons after what the subclass put in
    // `columna()`.
    void terminar(const QString &etiquetaMotivo, bool enfocarMotivo, const QString &textoCerrar,
                  const QString &textoConfirmar, bool peligrosa);
    QVBoxLayout *columna() const { return _columna; }
    // The request; a failure it throws keeps the dialog open.
    virtual QCoro::Task<> enviar() = 0;
    void closeEvent(QCloseEvent *evento) override;

private:
    void _confirmarPulsado();
    QCoro::Task<> _correr();

    QVBoxLayout *_columna;
    CampoTexto *_motivo = nullptr;
    CajaAviso *_aviso = nullptr;
    QPushButton *_cerrar = nullptr;
    QPushButton *_confirmar = nullptr;
    GuardiaReenvio *_guardia = nullptr;
    QString _textoConfirmar;
    bool _enviando = false;
};

class DialogoDevolucion : public DialogoMotivo
{
    Q_OBJECT
public:
    // `enviar` gets the method code and the trimmed reason. What goes against the sale's
    // receivable is shown apart from what is paid back; `aviso` says when that could not be
    // known.
    using Envio = std::function<QCoro::Task<>(QString metodo, QString motivo)>;
    DialogoDevolucion(DesgloseReembolso desglose, std::optional<QString> aviso, Envio enviar,
                      QWidget *padre = nullptr);

    QString metodo() const;
    CampoDropdown<QString> *campoMetodo() const { return _metodo; }
    // "Monto a reembolsar: <what is paid back>".
    QLabel *etiquetaMonto() const { return _monto; }
    // What the units are worth and what of it goes against the receivable; null without one.
    QLabel *etiquetaDesglose() const { return _desglose; }
    CajaAviso *avisoCuenta() const { return _avisoCuenta; }

protected:
    QCoro::Task<> enviar() override;

private:
    Envio _envio;
    QLabel *_monto;
    QLabel *_desglose = nullptr;
    CajaAviso *_avisoCuenta = nullptr;
    CampoDropdown<QString> *_metodo;
};

class DialogoCancelarVenta : public DialogoMotivo
{
    Q_OBJECT
public:
    using Envio = std::function<QCoro::Task<>(QString motivo)>;
    // `resumen` is "<folio> · <total>", or what is paid back and what is cancelled; `aviso`
    // says when the sale's receivable could not be read.
    DialogoCancelarVenta(const QString &resumen, std::optional<QString> aviso, Envio enviar,
                         QWidget *padre = nullptr);

protected:
    QCoro::Task<> enviar() override;

private:
    Envio _envio;
};

} // namespace tvx
