/*
 * Carries out one write request at a time for the account dialogs and shows its state. A subclass
 * places the error line, calls armarAcciones() and then pintar(); its primary button later hands a
 * request to enviar(), which locks the buttons, waits and records the outcome. Since pintar() is
 * virtual, each repaint from enviar() also updates the subclass's own parts.
 */
#include "pages/cuenta/dialogo_solicitud.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/colores.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"
#include "pages/cuenta/piezas_cuenta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

DialogoSolicitud::DialogoSolicitud(QWidget *padre)
    : QDialog(padre)
{}

// QDialog sends both Esc and the window's close button here, so the empty body blocks both. done()
// does not pass through reject() and still closes.
void DialogoSolicitud::reject()
{
    // Nothing: "Cancelar" leaves through done().
}

QLabel *DialogoSolicitud::crearLineaError(QWidget *padre)
{
    _lineaError = crearTextoError(padre, QStringLiteral("textoError"));
    return _lineaError;
}

QHBoxLayout *DialogoSolicitud::armarAcciones(QVBoxLayout *columna, const QString &textoPrimario,
                                             std::function<void()> alPulsar, bool peligro)
{
    auto *acciones = filaAcciones(columna);
    _cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, this);
    _cancelar->setObjectName(QStringLiteral("botonCancelar"));
    // Keeps QDialog from picking this button by itself when Enter is pressed in a field.
    _cancelar->setAutoDefault(false);
    connect(_cancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    _textoPrimario = textoPrimario;
    _primario = peligro ? crearBotonPeligro(textoPrimario, this)
                        : crearBoton(textoPrimario, VarianteBoton::lleno, this);
    _primario->setObjectName(QStringLiteral("botonPrimario"));
    _primario->setAutoDefault(false);
    connect(_primario, &QPushButton::clicked, this, std::move(alPulsar));
    acciones->addWidget(_cancelar);
    acciones->addWidget(_primario);
    return acciones;
}

// Only stores the text; the button changes at the next pintar().
void DialogoSolicitud::establecerTextoPrimario(const QString &texto)
{
    _textoPrimario = texto;
}

QCoro::Task<bool> DialogoSolicitud::enviar(std::function<QCoro::Task<>()> solicitud)
{
    if (_procesando)
        co_return false;
    QPointer<DialogoSolicitud> self(this);
    _procesando = true;
    _error.reset();
    _errorSinDesenlace = false;
    pintar();
    // The busy state is set and drawn first, because a QCoro task starts running as soon as it is
    // created.
    auto pedido = solicitud();
    const ResultadoEscritura resultado = co_await resultadoDe(std::move(pedido));
    if (!self)
        co_return false;
    if (!resultado.hecha()) {
        _error = resultado.mensaje.isEmpty() ? mensajeErrorGeneral() : resultado.mensaje;
        _errorSinDesenlace = resultado.desconocida();
        // Stays true once set: if a first try ends unknown and a second is plainly refused, the
        // error is red again but huboResultadoDesconocido() still reports true.
        _huboSinDesenlace = _huboSinDesenlace || _errorSinDesenlace;
    }
    _procesando = false;
    pintar();
    co_return resultado.hecha();
}

// Leaves the repaint to the caller, which must also have checked that the dialog still exists.
void DialogoSolicitud::mostrarFallaPropia(const std::exception_ptr &falla)
{
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    _error = resultado.mensaje.isEmpty() ? mensajeErrorGeneral() : resultado.mensaje;
    _errorSinDesenlace = resultado.desconocida();
    _huboSinDesenlace = _huboSinDesenlace || _errorSinDesenlace;
}

// The error line is optional, but both buttons are used unchecked, so armarAcciones() must have
// run before.
void DialogoSolicitud::pintar()
{
    if (_lineaError) {
        colorearEtiqueta(_lineaError, QColor::fromRgba(_errorSinDesenlace ? colores::aviso
                                                                          : colores::acentoRojo));
        mostrarTextoError(_lineaError, _error);
    }
    _cancelar->setEnabled(!_procesando);
    botonEnCurso(_primario, _procesando, _textoPrimario);
}

} // namespace tvx
