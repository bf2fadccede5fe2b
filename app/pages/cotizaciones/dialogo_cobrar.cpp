/*
 * Asks how one fixed amount is paid: the user picks a method and, for cash, enters the money
 * received and sees the change. Edits to either field call _redibujar, which works everything out
 * again from the fields, so no second copy of the input has to be kept in step. The button and the
 * field's submit both end in _intentarCobrar, the one place that fills _resultado before
 * accepting; closing by rejection leaves it empty. Amounts are compared and subtracted as whole
 * centavos and become decimals only for display.
 */
#include "pages/cotizaciones/dialogo_cobrar.h"

#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardias_formulario.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tvx {

using namespace Qt::StringLiterals;

DialogoCobrar::DialogoCobrar(qint64 centavos, QWidget *padre) : QDialog(padre), _centavos(centavos)
{
    setObjectName(u"dialogoCobrar"_s);
    QVBoxLayout *columna = armarDialogo(this, u"Cobrar"_s);
    const int ancho = dialogMaxWidth(padre, 380);

    auto *total =
        crearEtiqueta(u"Total a cobrar: %1"_s.arg(formatearMoneda(double(centavos) / 100.0)), this);
    total->setObjectName(u"totalACobrar"_s);
    total->setFont(fuente(16, QFont::Bold));
    total->setFixedWidth(ancho);
    columna->addWidget(total);

    _metodo = new CampoDropdown<QString>(
        u"efectivo"_s, u"Método de pago"_s, true, QString(),
        {{u"efectivo"_s, u"Efectivo"_s},
         {u"tarjeta"_s, u"Tarjeta"_s},
         {u"transferencia"_s, u"Transferencia"_s}},
        [this](const std::optional<QString> &) { _redibujar(); }, this);
    _metodo->setFixedWidth(ancho);
    columna->addWidget(_metodo);

    OpcionesCampoTexto opciones;
    opciones.etiqueta = u"Monto recibido"_s;
    opciones.requerido = true;
    opciones.teclado = Qt::ImhFormattedNumbersOnly;
    // Starts at the exact total, so exact cash needs no typing: 12550 gives "125.50".
    // QString::number writes a dot and no thousands separator in any locale.
    opciones.texto = QString::number(double(centavos) / 100.0, 'f', 2);
    opciones.alCambiar = [this](const QString &) { _redibujar(); };
    opciones.alEnviar = [this](const QString &) { _intentarCobrar(); };
    _recibido = new CampoTexto(opciones, this);
    _recibido->setFixedWidth(ancho);
    columna->addWidget(_recibido);

    _cambio = crearEtiqueta(QString(), this);
    _cambio->setObjectName(u"cambio"_s);
    colorearTexto(_cambio, QColor(colores::exito));
    columna->addWidget(_cambio);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    botones->addWidget(cancelar);
    _cobrar = crearBoton(u"Cobrar"_s, VarianteBoton::lleno, this);
    // Enter in the field already submits through alEnviar; an auto-default button could be pressed
    // by the same key and charge twice.
    _cobrar->setAutoDefault(false);
    connect(_cobrar, &QPushButton::clicked, this, &DialogoCobrar::_intentarCobrar);
    botones->addWidget(_cobrar);
    // Must come last: _redibujar uses the dropdown, the field and the change label, which exist
    // only from here on.
    _redibujar();
}

void DialogoCobrar::keyPressEvent(QKeyEvent *evento)
{
    // An outside tap keeps this dialog open; on a desktop that tap is Esc.
    if (evento->key() == Qt::Key_Escape) {
        // Handled here without reaching QDialog, whose own handling of Esc would call reject().
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

QString DialogoCobrar::_metodoElegido() const
{
    return _metodo->valor().value_or(u"efectivo"_s);
}

// Empty when the text is not a number or is negative; zero passes. Rounds instead of truncating,
// because 0.29 * 100.0 is 28.999999999999996 and would lose a centavo.
std::optional<qint64> DialogoCobrar::_recibidoCentavos() const
{
    const std::optional<double> recibido = parsearDecimal(_recibido->texto().trimmed());
    if (!recibido || *recibido < 0)
        return std::nullopt;
    return std::llround(*recibido * 100.0);
}

void DialogoCobrar::_redibujar()
{
    const bool efectivo = _metodoElegido() == u"efectivo";
    _recibido->setVisible(efectivo);
    const std::optional<qint64> recibido = _recibidoCentavos();
    // Strictly greater, so exact cash shows no change line. For a total of 12550 and 20000
    // received, the change is 7450, shown as 74.50.
    const bool conCambio = efectivo && recibido && *recibido > _centavos;
    _cambio->setText(
        conCambio ? u"Cambio: %1"_s.arg(formatearMoneda(double(*recibido - _centavos) / 100.0))
                  : QString());
    _cambio->setVisible(conCambio);
    ajustarAlContenido(this);
}

void DialogoCobrar::_intentarCobrar()
{
    const QString metodo = _metodoElegido();
    // Other methods charge exactly the total and ignore the hidden field, whatever text was left
    // in it.
    if (metodo != u"efectivo") {
        _resultado = PagoConversion{metodo, _centavos, std::nullopt};
        accept();
        return;
    }
    const std::optional<qint64> recibido = _recibidoCentavos();
    // Paying the exact total is enough. On failure the dialog stays open with the typed text, so
    // it can be corrected.
    if (!recibido || *recibido < _centavos) {
        mostrarMensaje(this, u"El monto recibido no puede ser menor al total"_s,
                       TipoMensaje::error);
        return;
    }
    _resultado = PagoConversion{metodo, _centavos, recibido};
    accept();
}

QCoro::Task<std::optional<PagoConversion>> DialogoCobrar::pedir(QWidget *padre, qint64 centavos)
{
    return pedirDialogo(new DialogoCobrar(centavos, padre), &DialogoCobrar::resultado);
}

} // namespace tvx
