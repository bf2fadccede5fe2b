/*
 * Builds the two confirmation dialogs on a common base that runs their request. The base
 * constructor makes the column, the subclass fills it with its own rows and must then call
 * terminar(), which creates the reason field, the buttons and the guard that the other methods
 * use. A click goes through _confirmarPulsado() to _correr(), which waits for the guard, awaits
 * the subclass's enviar() and either accepts or shows the failure. Meanwhile _enviando blocks both
 * ways of closing.
 */
#include "pages/devoluciones/dialogo_motivo.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/tema.h"
#include "pages/devoluciones/mensaje_devoluciones.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr int anchoDialogo = 460;

// Each entry pairs the code that is sent with the text that is shown.
QList<EntradaDropdown<QString>> metodosReembolso()
{
    return {{u"efectivo"_s, u"Efectivo"_s},
            {u"tarjeta"_s, u"Tarjeta"_s},
            {u"transferencia"_s, u"Transferencia"_s},
            {u"nota_credito"_s, u"Nota de crédito"_s}};
}

QLabel *negritas(const QString &texto, QWidget *padre)
{
    auto *etiqueta = crearEtiqueta(texto, padre);
    etiqueta->setFont(fuente(tema::textoNormal, QFont::Bold));
    return etiqueta;
}

} // namespace

DialogoMotivo::DialogoMotivo(const QString &titulo, QWidget *padre) : QDialog(padre)
{
    setModal(true);
    _columna = armarDialogo(this, titulo);
    setFixedWidth(dialogMaxWidth(padre, anchoDialogo));
}

void DialogoMotivo::terminar(const QString &etiquetaMotivo, bool enfocarMotivo,
                             const QString &textoCerrar, const QString &textoConfirmar,
                             bool peligrosa)
{
    _motivo = new CampoTexto(
        {.etiqueta = etiquetaMotivo, .requerido = true, .lineas = 2, .autoEnfoque = enfocarMotivo});
    _columna->addWidget(_motivo);
    _aviso = new CajaAviso(CajaAviso::Tipo::error);
    _columna->addWidget(_aviso);

    auto *botones = filaAcciones(_columna);
    _cerrar = crearBoton(textoCerrar, VarianteBoton::texto);
    _confirmar = crearBoton(textoConfirmar);
    _textoConfirmar = textoConfirmar;
    if (peligrosa)
        colorearBoton(_confirmar, kRojoPeligro);
    // Only a click confirms: Enter in the reason adds a line.
    _cerrar->setAutoDefault(false);
    _confirmar->setAutoDefault(false);
    botones->addWidget(_cerrar);
    botones->addWidget(_confirmar);
    connect(_cerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirmar, &QPushButton::clicked, this, [this] { _confirmarPulsado(); });
    // Made last because it takes the confirm button and the error box. Its guardada signal is a
    // second way to close accepted, besides a successful _correr().
    _guardia = new GuardiaReenvio(_confirmar, _aviso, this);
    connect(_guardia, &GuardiaReenvio::guardada, this, &QDialog::accept);
}

QString DialogoMotivo::motivo() const
{
    return _motivo->texto().trimmed();
}

void DialogoMotivo::_confirmarPulsado()
{
    // Validation comes last, so a click that is refused anyway does not mark the reason field.
    if (_enviando || !_guardia->admiteClic() || !validarFormulario(this))
        return;
    lanzarSinEsperar(_correr());
}

QCoro::Task<> DialogoMotivo::_correr()
{
    // The dialog can be destroyed during either co_await, so self is checked after each one before
    // a member is touched.
    QPointer<DialogoMotivo> self(this);
    const bool admitido = co_await _guardia->admitirEnvio();
    // _enviando is checked again because it is only set below: two clicks could both be waiting
    // for the guard, and the first to get through must be the only one to send.
    if (!self || !admitido || _enviando)
        co_return;
    _enviando = true;
    _aviso->ocultar();
    botonEnCurso(_confirmar, true, _textoConfirmar);
    _cerrar->setEnabled(false);
    // The failure is kept and handled after the catch, so success and failure share the same
    // restoring of the buttons. It stays null on success.
    std::exception_ptr falla;
    try {
        co_await enviar();
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before accept() or the failure message, so the dialog can be closed again from here
    // on.
    _enviando = false;
    botonEnCurso(_confirmar, false, _textoConfirmar);
    _cerrar->setEnabled(true);
    const ResultadoEscritura resultado = ResultadoEscritura::deReportando(falla);
    if (resultado.hecha()) {
        _guardia->terminar(resultado);
        accept();
        co_return;
    }
    _aviso->mostrarFalla(falla);
    _guardia->terminar(resultado);
}

// Esc and the close button both end here, so this one check covers them while a request runs.
void DialogoMotivo::reject()
{
    if (!_enviando)
        QDialog::reject();
}

// The window's own close button. Ignoring the event keeps the window open until the request ends.
void DialogoMotivo::closeEvent(QCloseEvent *evento)
{
    if (_enviando) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

DialogoDevolucion::DialogoDevolucion(DesgloseReembolso desglose, std::optional<QString> aviso,
                                     Envio enviar, QWidget *padre)
    : DialogoMotivo(u"Procesar devolución"_s, padre), _envio(std::move(enviar))
{
    // For units worth 500 on a sale that still owes 300, monto is 500, aCuenta 300 and reembolso
    // 200: this label shows 500 and 300, and the line below it shows 200. With nothing owed only
    // that line appears.
    if (desglose.aCuenta > 0) {
        _desglose = crearEtiqueta(
            u"Monto de la devolución: %1\nSe descuenta de lo que el cliente debe de esta venta: %2"_s
                .arg(fmtDevoluciones(desglose.monto), fmtDevoluciones(desglose.aCuenta)),
            this);
        _desglose->setObjectName(u"desgloseDevolucion"_s);
        columna()->addWidget(_desglose);
    }
    _monto = negritas(u"Monto a reembolsar: %1"_s.arg(fmtDevoluciones(desglose.reembolso)), this);
    columna()->addWidget(_monto);
    if (aviso) {
        _avisoCuenta = new CajaAviso(CajaAviso::Tipo::aviso, this);
        _avisoCuenta->mostrar(*aviso);
        columna()->addWidget(_avisoCuenta);
    }
    // Clearing the choice puts cash back, so the field does not stay without a method.
    _metodo =
        new CampoDropdown<QString>(u"efectivo"_s, u"Método de reembolso"_s, true, QString(),
                                   metodosReembolso(), [this](const std::optional<QString> &valor) {
                                       if (!valor)
                                           _metodo->establecerValor(u"efectivo"_s);
                                   });
    columna()->addWidget(_metodo);
    // Nothing is handed over: the whole return lowers what the customer owes.
    if (desglose.aCuenta > 0 && desglose.reembolso <= 0) {
        // The field is hidden, not removed: metodo() still answers and the request still carries a
        // method code.
        _metodo->hide();
        auto *nada = crearEtiqueta(u"No se entrega dinero: toda la devolución se descuenta de "
                                   u"lo que el cliente debe."_s,
                                   this);
        colorearEtiqueta(nada, QColor(colores::textoSecundario));
        columna()->addWidget(nada);
    }
    terminar(u"Motivo de la devolución"_s, false, u"Cancelar"_s, u"Confirmar devolución"_s, false);
}

QString DialogoDevolucion::metodo() const
{
    return _metodo->valor().value_or(u"efectivo"_s);
}

// Hands the caller's task to _correr(), which awaits it and catches what it throws. The reason is
// read at this moment, after validation.
QCoro::Task<> DialogoDevolucion::enviar()
{
    return _envio(metodo(), motivo());
}

DialogoCancelarVenta::DialogoCancelarVenta(const QString &resumen, std::optional<QString> aviso,
                                           Envio enviar, QWidget *padre)
    : DialogoMotivo(u"Cancelar venta completa"_s, padre), _envio(std::move(enviar))
{
    columna()->addWidget(negritas(resumen, this));
    if (aviso) {
        auto *caja = new CajaAviso(CajaAviso::Tipo::aviso, this);
        caja->mostrar(*aviso);
        columna()->addWidget(caja);
    }
    auto *advertencia = crearEtiqueta(
        u"Se restaurará el stock de todos los productos y se cancelarán en cascada cualquier "
        u"casco pendiente o entrega activa de esta venta."_s,
        this);
    colorearEtiqueta(advertencia, QColor(colores::textoSecundario));
    columna()->addWidget(advertencia);
    terminar(u"Motivo de la cancelación"_s, true, u"Cerrar"_s, u"Cancelar venta"_s, true);
}

QCoro::Task<> DialogoCancelarVenta::enviar()
{
    return _envio(motivo());
}

} // namespace tvx
