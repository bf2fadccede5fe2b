// "Cobrar venta": how a sale is paid. One or more payment lines (cash with the amount received
// and its change, card, transfer) or, for a known customer, a sale on credit that leaves the
// unpaid rest as a receivable. It sends nothing; the completion builds the sale from its result.
#pragma once

#include "core/models/cliente.h"
#include "core/services/venta_service.h"
#include "core/utils/colores.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class CampoTexto;

struct ResultadoDialogoPago
{
    // One per line whose amount is above 0, in line order; may be empty (all on credit).
    QList<PagoPayload> pagos;
    // Only for a credit sale that leaves something unpaid: the receivable's term.
    std::optional<qint64> diasCredito;
};

// One summary row: the label on the left, the amount in money on the right, in one colour.
class FilaResumenPago : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb colorExito = colores::acentoVerdeClaro;
    static constexpr QRgb colorAlerta = colores::acentoNaranja;
    static constexpr QRgb colorNormal = colores::grisPerla;

    explicit FilaResumenPago(QWidget *padre = nullptr);
    void establecer(const QString &etiqueta, double monto, bool alerta = false, bool exito = false);
    QString etiqueta() const;
    QString textoMonto() const;
    QColor color() const { return _color; }

private:
    QLabel *_etiqueta;
    QLabel *_monto;
    QColor _color;
};

class DialogoPago : public QDialog
{
    Q_OBJECT
public:
    static QString metodoEfectivo() { return QStringLiteral("efectivo"); }
    static QString metodoTarjeta() { return QStringLiteral("tarjeta"); }
    static QString metodoTransferencia() { return QStringLiteral("transferencia"); }
    static QString textoMontoNegativo()
    {
        return QStringLiteral("Los montos no pueden ser negativos.");
    }
    static QString textoDiasInvalidos()
    {
        return QStringLiteral("Escribe un número de días válido.");
    }
    static QString textoRecibidoInsuficiente()
    {
        return QStringLiteral("El efectivo recibido no alcanza para el monto de esta línea.");
    }
    static constexpr qint64 diasCreditoMaximos = 999;
    // A credit term as typed: whole days from 1 to diasCreditoMaximos, digits only.
    static std::optional<qint64> diasCreditoValidos(const QString &texto);

    // `total`: what is to be collected (subtotal less discount). Without a customer there is no
    // credit: every sale must be covered.
    DialogoPago(double total, std::optional<Cliente> cliente, QWidget *padre = nullptr);
    ~DialogoPago() override;

    // Opens the dialog and waits: nothing when the cashier cancelled (Esc included).
    static QCoro::Task<std::optional<ResultadoDialogoPago>> pedir(QWidget *padre, double total,
                                                                  std::optional<Cliente> cliente);

    // ---- values, as the summary shows them (unrounded) ----------------------------------------
    double total() const { return _total; }
    qsizetype cantidadLineas() const { return _lineas.size(); }
    QString metodoLinea(qsizetype linea) const;
    std::optional<double> recibidoLinea(qsizetype linea) const;
    double sumaAplicada() const;
    double faltante() const;
    double cambioTotal() const;
    bool cubierto() const;
    bool credito() const { return _credito; }
    bool hayMontoNegativo() const;
    // A line with text that is no amount, a negative amount or cash short of its amount.
    bool hayLineaInvalida() const;
    bool puedeConfirmar() const;
    std::optional<ResultadoDialogoPago> resultado() const { return _resultado; }

    // ---- actions -------------------------------------------------------------------------------
    void agregarLinea();
    void quitarLinea(qsizetype linea);
    void alternarCredito(bool activo);
    void cambiarMetodo(qsizetype linea, const QString &metodo);
    // Closes with the result when the tolerances are met and the term is valid.
    void confirmar();

    // ---- controls, for tests and tools ---------------------------------------------------------
    QComboBox *campoMetodo(qsizetype linea) const;
    QLineEdit *campoMonto(qsizetype linea) const;
    QLineEdit *campoRecibido(qsizetype linea) const; // null for a line that is not cash
    QPushButton *botonQuitar(qsizetype linea) const; // null while there is one line
    QLabel *textoCambioLinea(qsizetype linea) const; // null while there is no change
    QLabel *textoErrorLinea(qsizetype linea) const;  // null while the line is fine
    QCheckBox *casillaCredito() const { return _casillaCredito; } // null without a customer
    CampoTexto *campoDias() const { return _dias; }
    QPushButton *botonAgregar() const { return _agregar; }
    QPushButton *botonConfirmar() const { return _confirmar; }
    QPushButton *botonCancelar() const { return _cancelar; }
    FilaResumenPago *filaCubierto() const { return _filaCubierto; }
    FilaResumenPago *filaFaltante() const { return _filaFaltante; }
    FilaResumenPago *filaCambio() const { return _filaCambio; } // hidden while no change
    QLabel *textoError() const { return _error; }

private:
    struct LineaPago;

    LineaPago &_nuevaLinea(const QString &metodo, const QString &texto);
    // Builds the cards of the lines again (after a line is added, removed or changes method).
    void _reconstruirLineas();
    QWidget *_filaLinea(qsizetype posicion);
    // Follows every keystroke: the change of each line, the summary and the confirm button.
    void _actualizarResumen();

    double _total;
    std::optional<Cliente> _cliente;
    QList<LineaPago *> _lineas;
    bool _credito = false;
    std::optional<ResultadoDialogoPago> _resultado;

    QWidget *_contenido = nullptr;
    QCheckBox *_casillaCredito = nullptr;
    CampoTexto *_dias = nullptr;
    QVBoxLayout *_columnaLineas = nullptr;
    QPushButton *_agregar = nullptr;
    FilaResumenPago *_filaCubierto = nullptr;
    FilaResumenPago *_filaFaltante = nullptr;
    FilaResumenPago *_filaCambio = nullptr;
    QLabel *_error = nullptr;
    QPushButton *_cancelar = nullptr;
    QPushButton *_confirmar = nullptr;
};

} // namespace tvx
