/*
 * Collects the payment of one total as one or more lines, each with a method and an amount, and
 * for a known customer can leave the rest on credit. The texts held in _lineas are the source of
 * every figure: typing updates them and then runs _actualizarResumen(), which derives errors,
 * sums, change and the state of the confirm button. Adding or removing a line, or changing its
 * method, goes through _reconstruirLineas(), which discards the row widgets and builds new ones
 * from those texts. confirmar() turns the lines into payments and accepts, and pedir() passes that
 * result to the waiting coroutine.
 */
#include "pages/ventas/dialogo_pago.h"

#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardias_formulario.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/ventas/piezas_ventas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Below this an amount is nothing: left to pay, over-covered, change.
constexpr double centavoMedio = 0.005;
// How far the applied sum may be from the total and still cover it.
constexpr double toleranciaCubierto = 0.01;

// QString::number ignores the locale, so 1234.5 becomes "1234.50", with a point and no thousands
// separator. The amount fields are pre-filled in this form.
QString dosDecimales(double monto)
{
    return QString::number(monto, 'f', 2);
}

QString etiquetaMetodo(const QString &metodo)
{
    if (metodo == DialogoPago::metodoTarjeta())
        return u"Tarjeta"_s;
    if (metodo == DialogoPago::metodoTransferencia())
        return u"Transferencia"_s;
    return u"Efectivo"_s;
}

// The order matters in two places: the combo box of each line is filled from this list and its
// index is mapped back through it, and agregarLinea() takes the first method here that is not yet
// in use.
const QStringList &metodos()
{
    static const QStringList lista{DialogoPago::metodoEfectivo(), DialogoPago::metodoTarjeta(),
                                   DialogoPago::metodoTransferencia()};
    return lista;
}

QLabel *etiquetaCampo(const QString &texto, QWidget *padre)
{
    auto *titulo = new QLabel(padre);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(texto);
    titulo->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    colorearTexto(titulo, QColor(colores::textoSecundario));
    return titulo;
}

QWidget *conEtiqueta(const QString &etiqueta, QWidget *control, QWidget *padre)
{
    auto *contenedor = new QWidget(padre);
    auto *columna = new QVBoxLayout(contenedor);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    columna->addWidget(etiquetaCampo(etiqueta, contenedor));
    // The control is handed over without a parent; from here it belongs to the container and is
    // destroyed with it when the row is discarded.
    control->setParent(contenedor);
    columna->addWidget(control);
    return contenedor;
}

// A money field: the "$" prefix sits inside the box, before the text.
QLineEdit *campoDinero(const QString &texto, const QString &nombre)
{
    auto *campo = new QLineEdit(texto);
    campo->setObjectName(nombre);
    // Only a hint for on-screen keyboards: a physical keyboard can still type letters, which is
    // why the text is checked with montoLegible() afterwards.
    campo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    campo->addAction(iconoPesos(), QLineEdit::LeadingPosition);
    return campo;
}

QFrame *divisor(QWidget *padre)
{
    auto *linea = new QFrame(padre);
    marcarVentas(linea, "divisor");
    return linea;
}

} // namespace

// ---- one payment line --------------------------------------------------------------------------

// The line's state is its texts; the controls on screen are rebuilt from them.
struct DialogoPago::LineaPago
{
    QString metodo;
    QString monto;
    QString recibido;

    // Guarded pointers, because the row widgets are replaced while the line lives on: they turn
    // null when a discarded widget is finally destroyed.
    QPointer<QComboBox> campoMetodo;
    QPointer<QLineEdit> campoMonto;
    QPointer<QLineEdit> campoRecibido;
    QPointer<QPushButton> quitar;
    QPointer<QLabel> cambio;
    QPointer<QLabel> error;
    bool recibidoEditado = false; // the cashier typed the cash received

    // A blank amount is 0; text that is no amount is refused, never read as 0.
    bool montoLegible() const { return ::tvx::montoLegible(monto); }
    // Only cash has a received amount. The text a card or transfer line still carries is not
    // judged, so it cannot block the sale from a field nobody sees.
    bool recibidoLegible() const
    {
        return metodo != metodoEfectivo() || ::tvx::montoLegible(recibido);
    }
    // Whatever parsearDecimal() gives no number for counts as 0 in the sums. An unreadable text is
    // therefore stopped by montoLegible(), not by this value.
    double valorMonto() const { return parsearDecimal(monto).value_or(0.0); }
    std::optional<double> valorRecibido() const
    {
        if (metodo != metodoEfectivo())
            return std::nullopt;
        return parsearDecimal(recibido);
    }
    // Change is never negative: 150 with 200 received gives 50, while 150 with 100 received gives
    // 0 and is reported by errorDeLinea() instead.
    double valorCambio() const
    {
        const std::optional<double> r = valorRecibido();
        return r ? std::max(0.0, *r - valorMonto()) : 0.0;
    }
};

namespace {

// What is wrong with a line, shown under it; nothing when it is fine.
std::optional<QString> errorDeLinea(const QString &metodo, bool montoLegible, bool recibidoLegible,
                                    double monto, std::optional<double> recibido)
{
    // Checked first, since an unreadable amount arrives here as 0 and the comparisons below would
    // judge a number that nobody typed.
    if (!montoLegible || !recibidoLegible)
        return textoMontoIlegible();
    if (monto < 0 || (recibido && *recibido < 0))
        return DialogoPago::textoMontoNegativo();
    // The half cent absorbs floating-point residue: for an amount of 100.00, 99.996 received
    // passes and 99.99 is short. A cash line without a received figure is not compared at all.
    if (metodo == DialogoPago::metodoEfectivo() && recibido && *recibido < monto - centavoMedio)
        return DialogoPago::textoRecibidoInsuficiente();
    return std::nullopt;
}

} // namespace

// ---- summary row -------------------------------------------------------------------------------

FilaResumenPago::FilaResumenPago(QWidget *padre) : QWidget(padre)
{
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    _etiqueta = new QLabel(this);
    _etiqueta->setTextFormat(Qt::PlainText);
    _etiqueta->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    _monto = new QLabel(this);
    _monto->setTextFormat(Qt::PlainText);
    _monto->setFont(fuente(tema::textoNormal, QFont::Bold));
    _monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fila->addWidget(_etiqueta, 1);
    fila->addWidget(_monto);
}

void FilaResumenPago::establecer(const QString &etiqueta, double monto, bool alerta, bool exito)
{
    _etiqueta->setText(etiqueta);
    _monto->setText(formatearMoneda(monto));
    // When both flags are set, exito wins over alerta. The colour is also kept in _color, apart
    // from being applied to the two labels.
    _color = QColor(exito ? colorExito : alerta ? colorAlerta : colorNormal);
    colorearTexto(_etiqueta, _color);
    colorearTexto(_monto, _color);
}

QString FilaResumenPago::etiqueta() const
{
    return _etiqueta->text();
}

QString FilaResumenPago::textoMonto() const
{
    return _monto->text();
}

// ---- the dialog --------------------------------------------------------------------------------

DialogoPago::DialogoPago(double total, std::optional<Cliente> cliente, QWidget *padre)
    : QDialog(padre), _total(total), _cliente(std::move(cliente))
{
    setObjectName(u"dialogoPago"_s);
    const int ancho = dialogMaxWidth(padre, 480);

    QVBoxLayout *columna = armarDialogo(this, u"Cobrar venta"_s);
    // Two payment lines and every figure fit a 1280 by 720 screen at 125 % without scrolling:
    // the frame and the body keep their gaps short.
    layout()->setSpacing(12);

    // The dialog's own body scrolls only when the screen is shorter than the content: every
    // field is laid out at its height, whatever the method.
    _contenido = new QWidget;
    _contenido->setFixedWidth(ancho);
    auto *cuerpo = new QVBoxLayout(_contenido);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->setSpacing(10);

    // 1. What is to be collected, in one row.
    auto *caja = new QFrame(_contenido);
    marcarVentas(caja, "tarjetaLinea");
    auto *filaTotal = new QHBoxLayout(caja);
    filaTotal->setContentsMargins(18, 6, 18, 6);
    filaTotal->setSpacing(12);
    auto *rotulo = new QLabel(u"Total a cobrar"_s, caja);
    colorearTexto(rotulo, QColor(colores::textoSecundario));
    auto *monto = new QLabel(formatearMoneda(_total), caja);
    monto->setObjectName(u"totalACobrar"_s);
    monto->setFont(fuente(26, QFont::ExtraBold));
    filaTotal->addWidget(rotulo, 1, Qt::AlignVCenter);
    filaTotal->addWidget(monto, 0, Qt::AlignVCenter);
    cuerpo->addWidget(caja);

    // 2. Credit, only for a known customer.
    if (_cliente) {
        // The checkbox and the days field are created only in this branch. Code that touches them
        // must run only with a customer: alternarCredito() returns early without one, so _credito
        // stays off and confirmar() does not reach _dias.
        auto *bloque = new QWidget(_contenido);
        auto *columnaCredito = new QVBoxLayout(bloque);
        columnaCredito->setContentsMargins(0, 0, 0, 0);
        columnaCredito->setSpacing(4);
        _casillaCredito = new QCheckBox(u"Vender a crédito (fiado)"_s, bloque);
        _casillaCredito->setObjectName(u"credito"_s);
        _casillaCredito->setFont(fuente(tema::textoNormal, QFont::DemiBold));
        auto *explicacion = crearEtiqueta(
            u"El saldo que no se cobre hoy se registra como cuenta por cobrar de %1."_s.arg(
                _cliente->nombre),
            bloque);
        colorearTexto(explicacion, QColor(colores::textoSecundario));
        explicacion->setContentsMargins(30, 0, 0, 0);
        columnaCredito->addWidget(_casillaCredito);
        columnaCredito->addWidget(explicacion);
        _dias =
            new CampoTexto({.texto = u"30"_s,
                            .etiqueta = u"Días de crédito"_s,
                            .requerido = true,
                            .teclado = Qt::ImhDigitsOnly,
                            .validacionExtra = [](const QString &texto) -> std::optional<QString> {
                                // A blank text is let through here because the field is already
                                // marked requerido; this check adds the message for texts such as
                                // "0" or "1e3".
                                if (!texto.trimmed().isEmpty() && !diasCreditoValidos(texto))
                                    return textoDiasInvalidos();
                                return std::nullopt;
                            }},
                           bloque);
        _dias->setObjectName(u"diasCredito"_s);
        _dias->hide();
        columnaCredito->addSpacing(6);
        columnaCredito->addWidget(_dias);
        cuerpo->addWidget(bloque);
        connect(_casillaCredito, &QCheckBox::toggled, this,
                [this](bool activo) { alternarCredito(activo); });
    }

    // 3. The payment lines.
    auto *lineas = new QWidget(_contenido);
    _columnaLineas = new QVBoxLayout(lineas);
    _columnaLineas->setContentsMargins(0, 0, 0, 0);
    _columnaLineas->setSpacing(8);
    cuerpo->addWidget(lineas);

    // 4. Another method.
    _agregar = crearBoton(u"Agregar otro método de pago"_s, VarianteBoton::contorno, _contenido);
    _agregar->setObjectName(u"agregarLinea"_s);
    _agregar->setIcon(icono(Icono::agregar, QColor(colores::primario)));
    _agregar->setAutoDefault(false);
    connect(_agregar, &QPushButton::clicked, this, &DialogoPago::agregarLinea);
    cuerpo->addWidget(_agregar, 0, Qt::AlignLeft);

    // 5. The summary, under its divider: what is covered and what is missing on the left, the
    // change to hand over on the right, where it stands out.
    auto *resumen = new QVBoxLayout;
    resumen->setSpacing(6);
    resumen->addWidget(divisor(_contenido));
    _filaCubierto = new FilaResumenPago(_contenido);
    _filaCubierto->setObjectName(u"resumenCubierto"_s);
    _filaFaltante = new FilaResumenPago(_contenido);
    _filaFaltante->setObjectName(u"resumenFaltante"_s);
    _filaCambio = new FilaResumenPago(_contenido);
    _filaCambio->setObjectName(u"resumenCambio"_s);
    QSizePolicy politicaCambio = _filaCambio->sizePolicy();
    politicaCambio.setRetainSizeWhenHidden(true); // appears while typing: no jump
    _filaCambio->setSizePolicy(politicaCambio);
    auto *cifras = new QGridLayout;
    cifras->setContentsMargins(0, 0, 0, 0);
    cifras->setHorizontalSpacing(24);
    cifras->setVerticalSpacing(2);
    cifras->addWidget(_filaCubierto, 0, 0);
    cifras->addWidget(_filaFaltante, 1, 0);
    cifras->addWidget(_filaCambio, 0, 1, Qt::AlignTop);
    cifras->setColumnStretch(0, 1);
    cifras->setColumnStretch(1, 1);
    resumen->addLayout(cifras);
    cuerpo->addLayout(resumen);
    _error = crearEtiqueta(QString(), _contenido);
    _error->setObjectName(u"error"_s);
    _error->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    colorearTexto(_error, QColor(coloresVentas::rojoAcento));
    _error->hide();
    cuerpo->addWidget(_error);
    cuerpo->addStretch(1);
    columna->addWidget(_contenido);

    // 6. The actions.
    auto *botones = filaAcciones(columna);
    _cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    _confirmar = crearBoton(u"Confirmar venta"_s, VarianteBoton::lleno, this);
    _cancelar->setObjectName(u"cancelar"_s);
    _confirmar->setObjectName(u"confirmar"_s);
    // Enter in an amount confirms as the click does, only while the button is enabled.
    _cancelar->setAutoDefault(false);
    _confirmar->setDefault(true);
    connect(_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirmar, &QPushButton::clicked, this, &DialogoPago::confirmar);
    botones->addWidget(_cancelar);
    botones->addWidget(_confirmar);

    // The dialog opens with one cash line for the whole total, already covered. This has to stay
    // last: rebuilding the rows ends in _actualizarResumen(), which writes to the summary rows,
    // the error label and the confirm button created above.
    _nuevaLinea(metodoEfectivo(), dosDecimales(_total));
    _reconstruirLineas();
}

DialogoPago::~DialogoPago()
{
    // _lineas owns these objects through raw pointers. The widgets they point to belong to the
    // dialog's widget tree and are not deleted here.
    qDeleteAll(_lineas);
}

QCoro::Task<std::optional<ResultadoDialogoPago>> DialogoPago::pedir(QWidget *padre, double total,
                                                                    std::optional<Cliente> cliente)
{
    // The dialog can be destroyed with its parent while the coroutine waits, so it is held by a
    // QPointer and tested before use. That case gives the same answer as a cancel: nothing.
    QPointer<DialogoPago> dialogo = new DialogoPago(total, std::move(cliente), padre);
    const int respuesta = co_await esperarDialogo(dialogo);
    if (!dialogo)
        co_return std::nullopt;
    // Copied out before deleteLater(), so the caller's result does not depend on the dialog's
    // lifetime.
    std::optional<ResultadoDialogoPago> resultado =
        respuesta == QDialog::Accepted ? dialogo->resultado() : std::nullopt;
    dialogo->deleteLater();
    co_return resultado;
}

DialogoPago::LineaPago &DialogoPago::_nuevaLinea(const QString &metodo, const QString &texto)
{
    // Amount and received start from the same text, so an untouched cash line shows neither change
    // nor a shortage. A card line keeps the received text too, unused until it is turned into
    // cash. The object lives on the heap, so the returned reference stays valid when _lineas
    // grows, until the line is removed.
    auto *linea = new LineaPago{metodo, texto, texto, {}, {}, {}, {}, {}, {}, false};
    _lineas.append(linea);
    return *linea;
}

// ---- values ------------------------------------------------------------------------------------

QString DialogoPago::metodoLinea(qsizetype linea) const
{
    // The position must exist, from 0 to the number of lines less one: this and the other getters
    // by position do not check it, unlike quitarLinea() and cambiarMetodo().
    return _lineas.at(linea)->metodo;
}

std::optional<double> DialogoPago::recibidoLinea(qsizetype linea) const
{
    return _lineas.at(linea)->valorRecibido();
}

// Adds the amounts, not the cash received: 150 paid with a 200 note counts as 150, and the other
// 50 is change.
double DialogoPago::sumaAplicada() const
{
    double suma = 0;
    for (const LineaPago *linea : _lineas)
        suma += linea->valorMonto();
    return suma;
}

// Negative when the lines exceed the total: with a total of 100 and 120 applied it gives -20.
// Callers use the sign to tell missing from over-covered.
double DialogoPago::faltante() const
{
    return _total - sumaAplicada();
}

// Change is worked out line by line, so extra cash on one line does not cover what another lacks.
// Lines of 100 with 150 received and 80 with 100 received give 50 + 20 = 70.
double DialogoPago::cambioTotal() const
{
    double suma = 0;
    for (const LineaPago *linea : _lineas)
        suma += linea->valorCambio();
    return suma;
}

bool DialogoPago::cubierto() const
{
    // Works in both directions, so too much is refused as well as too little. The tolerance
    // absorbs binary rounding, such as 0.1 + 0.2 not being exactly 0.3, while a sum that is 0.02
    // off does not cover.
    return std::abs(_total - sumaAplicada()) < toleranciaCubierto;
}

bool DialogoPago::hayMontoNegativo() const
{
    for (const LineaPago *linea : _lineas) {
        // Empty for a line that is not cash, so a negative text left over from when the line was
        // cash does not count.
        const std::optional<double> recibido = linea->valorRecibido();
        if (linea->valorMonto() < 0 || (recibido && *recibido < 0))
            return true;
    }
    return false;
}

// Uses the same errorDeLinea() as the drawing code, so the confirm button and the message under a
// line follow one rule.
bool DialogoPago::hayLineaInvalida() const
{
    for (const LineaPago *linea : _lineas) {
        if (errorDeLinea(linea->metodo, linea->montoLegible(), linea->recibidoLegible(),
                         linea->valorMonto(), linea->valorRecibido()))
            return true;
    }
    return false;
}

std::optional<qint64> DialogoPago::diasCreditoValidos(const QString &texto)
{
    // One to three digits, checked before converting, so toLongLong() cannot overflow. " 30 "
    // gives 30 once trimmed; "", "-5", "1e3" and "1000" give nothing, and "000" passes the pattern
    // but falls to the lower limit below.
    static const QRegularExpression digitos(u"^\\d{1,3}$"_s);
    const QString limpio = texto.trimmed();
    if (!digitos.match(limpio).hasMatch())
        return std::nullopt;
    const qint64 dias = limpio.toLongLong();
    if (dias < 1 || dias > diasCreditoMaximos)
        return std::nullopt;
    return dias;
}

bool DialogoPago::puedeConfirmar() const
{
    // A negative line would count toward the sum but is never sent as a payment: the sale
    // would be recorded as paid with less than its total.
    if (hayMontoNegativo() || hayLineaInvalida())
        return false;
    // On credit the lines may cover any part, even none, but not more than the total. For a total
    // of 500, 0 and 200 are accepted and 500.02 is refused.
    if (_credito)
        return sumaAplicada() <= _total + toleranciaCubierto;
    return cubierto();
}

// ---- actions -----------------------------------------------------------------------------------

void DialogoPago::agregarLinea()
{
    // Cash is the fallback when every method is already in use, so a further line can still be
    // added and a method may appear twice.
    QString metodo = metodoEfectivo();
    for (const QString &candidato : metodos()) {
        const bool enUso = std::any_of(_lineas.cbegin(), _lineas.cend(),
                                       [&](const LineaPago *l) { return l->metodo == candidato; });
        if (!enUso) {
            metodo = candidato;
            break;
        }
    }
    // The new line proposes what is still missing: 500 with 300 applied gives "200.00". When the
    // total is covered or exceeded it starts at "0.00", since a negative amount would make the
    // line invalid.
    const double falta = faltante();
    _nuevaLinea(metodo, dosDecimales(falta > 0 ? falta : 0.0));
    _reconstruirLineas();
}

void DialogoPago::quitarLinea(qsizetype linea)
{
    // At least one line has to remain, and an unknown position is ignored.
    if (_lineas.size() < 2 || linea < 0 || linea >= _lineas.size())
        return;
    delete _lineas.takeAt(linea);
    _reconstruirLineas();
}

void DialogoPago::alternarCredito(bool activo)
{
    if (!_cliente)
        return;
    _credito = activo;
    if (_casillaCredito->isChecked() != activo) {
        // Reached when the method is called directly and not from the checkbox. Blocking the
        // signal keeps setChecked() from calling this method again through toggled.
        const QSignalBlocker bloqueo(_casillaCredito);
        _casillaCredito->setChecked(activo);
    }
    _dias->setVisible(activo);
    if (!activo)
        _dias->limpiarError();
    // A single line is reset to the usual case: nothing collected today when credit goes on, the
    // whole total when it goes off. With several lines the cashier has already split the payment,
    // so those amounts stay.
    if (_lineas.size() == 1) {
        LineaPago &linea = *_lineas.first();
        const QString texto = activo ? u"0.00"_s : dosDecimales(_total);
        linea.monto = texto;
        linea.recibido = texto;
        if (linea.campoMonto)
            linea.campoMonto->setText(texto);
        if (linea.campoRecibido)
            linea.campoRecibido->setText(texto);
        // Has to come after both setText() calls: a changed received text runs its handler, which
        // sets this flag to true. Left that way, the received cash would no longer follow the
        // amount.
        linea.recibidoEditado = false; // set by us, not typed
    }
    // Needed even when no text changed, because the label of the remainder and the rule for
    // confirming depend on _credito.
    _actualizarResumen();
}

void DialogoPago::cambiarMetodo(qsizetype linea, const QString &metodo)
{
    if (linea < 0 || linea >= _lineas.size() || !metodos().contains(metodo))
        return;
    // QComboBox sends activated even when the current entry is chosen again; returning here avoids
    // rebuilding the rows for nothing.
    if (_lineas.at(linea)->metodo == metodo)
        return;
    // The texts stay: a line turned into cash shows the received text it was made with.
    _lineas.at(linea)->metodo = metodo;
    // A full rebuild, since the received field exists only on cash lines and has to appear or go.
    _reconstruirLineas();
}

void DialogoPago::confirmar()
{
    // The button is disabled in this case, but the method can also be called directly, so the rule
    // is checked again.
    if (!puedeConfirmar())
        return;

    ResultadoDialogoPago resultado;
    for (const LineaPago *linea : std::as_const(_lineas)) {
        const double monto = linea->valorMonto();
        // Lines at 0 are left out. A sale left wholly on credit therefore ends with an empty list
        // of payments.
        if (monto > 0)
            resultado.pagos.append(PagoPayload{linea->metodo, monto, linea->valorRecibido()});
    }
    // The term is read and set only when something is really owed. With a total of 500 and 200
    // paid, 300 remain and diasCredito is set; with 500 paid it stays unset even though credit is
    // ticked, and the days text is not looked at.
    if (_credito && faltante() > centavoMedio) {
        const std::optional<qint64> dias = diasCreditoValidos(_dias->texto());
        if (!dias) {
            // "abc" or "1e3" is no term, and a receivable due today or earlier is no credit.
            _dias->validar();
            _dias->setFocus(Qt::OtherFocusReason);
            return;
        }
        resultado.diasCredito = *dias;
    }
    // Stored before accept(), which ends the wait in pedir(). The early returns above leave both
    // _resultado and the open dialog as they were.
    _resultado = std::move(resultado);
    accept();
}

// ---- drawing -----------------------------------------------------------------------------------

void DialogoPago::_reconstruirLineas()
{
    while (QLayoutItem *item = _columnaLineas->takeAt(0)) {
        // Later: the sender of the click being handled ("Quitar", the method) may be inside.
        if (QWidget *widget = item->widget()) {
            // Hidden at once, because the old row lives until the event loop deletes it and would
            // otherwise still show beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that does not delete the widget it
        // held.
        delete item;
    }
    for (qsizetype i = 0; i < _lineas.size(); ++i) {
        QWidget *fila = _filaLinea(i);
        _columnaLineas->addWidget(fila);
        // Shown now, not on a later turn: the dialog measures it right away.
        fila->setVisible(true);
    }
    // New rows come with their change and error labels hidden and empty; this fills them and
    // brings the sums and the confirm button up to date.
    _actualizarResumen();
    // A line more or less: the dialog follows its content, as far as the screen allows.
    if (isVisible())
        ajustarAlContenido(this);
}

QWidget *DialogoPago::_filaLinea(qsizetype posicion)
{
    // Every row is built from the texts of its line, so what was typed survives the rebuild. The
    // handlers below capture the position, which holds only until the next rebuild.
    LineaPago &linea = *_lineas.at(posicion);
    const QString sufijo = QString::number(posicion);

    // One layout whatever the method: the method, the amount and the cash received in one row
    // (an empty place where a line takes no cash), then the line's change or error and
    // "Quitar", each keeping its room while absent.
    auto *tarjeta = new QFrame;
    marcarVentas(tarjeta, "tarjetaLinea");
    auto *columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(14, 10, 14, 6);
    columna->setSpacing(4);

    auto *campos = new QHBoxLayout;
    campos->setSpacing(10);
    auto *metodo = new QComboBox;
    metodo->setObjectName(u"metodo"_s + sufijo);
    for (const QString &m : metodos())
        metodo->addItem(etiquetaMetodo(m), m);
    metodo->setCurrentIndex(int(metodos().indexOf(linea.metodo)));
    // activated comes only from the user's choice, so setCurrentIndex() above does not lead back
    // into cambiarMetodo().
    connect(metodo, &QComboBox::activated, this,
            [this, posicion](int indice) { cambiarMetodo(posicion, metodos().value(indice)); });
    linea.campoMetodo = metodo;
    campos->addWidget(conEtiqueta(u"Método"_s, metodo, tarjeta), 6);

    QLineEdit *monto = campoDinero(linea.monto, u"monto"_s + sufijo);
    connect(monto, &QLineEdit::textChanged, this, [this, posicion](const QString &texto) {
        // A discarded field exists until its deferred deletion, and its position may already be
        // past the end of a shortened list.
        if (posicion >= _lineas.size())
            return;
        LineaPago &l = *_lineas.at(posicion);
        l.monto = texto;
        // Until the cashier types what was handed over, the cash received is the amount: an
        // untouched "Recibido" must not fall short of it.
        if (!l.recibidoEditado && l.campoRecibido) {
            l.recibido = texto;
            // Without the blocker this copy would run the received field's handler and mark the
            // cash as typed by the cashier. As that handler is skipped, the line's text is set by
            // hand just above. Typing "120" as the amount thus gives "120" received, while a 200
            // the cashier typed stays.
            const QSignalBlocker bloqueo(l.campoRecibido);
            l.campoRecibido->setText(texto);
        }
        _actualizarResumen();
    });
    linea.campoMonto = monto;
    campos->addWidget(conEtiqueta(u"Monto"_s, monto, tarjeta), 5);
    // The field of the previous row may still await deletion, so its QPointer is not null yet.
    // Clearing it keeps a line that is no longer cash from writing to a discarded field.
    linea.campoRecibido = nullptr;
    if (linea.metodo == metodoEfectivo()) {
        QLineEdit *recibido = campoDinero(linea.recibido, u"recibido"_s + sufijo);
        connect(recibido, &QLineEdit::textChanged, this, [this, posicion](const QString &texto) {
            if (posicion >= _lineas.size())
                return;
            _lineas.at(posicion)->recibido = texto;
            // Reached by typing, or by the setText() in alternarCredito(), which lowers the flag
            // again. From here on the amount no longer overwrites the received cash.
            _lineas.at(posicion)->recibidoEditado = true;
            _actualizarResumen();
        });
        linea.campoRecibido = recibido;
        campos->addWidget(conEtiqueta(u"Recibido"_s, recibido, tarjeta), 5);
    } else {
        // An empty widget with the same stretch keeps the method and amount columns as wide as on
        // a cash line.
        campos->addWidget(new QWidget(tarjeta), 5);
    }
    // "Quitar" closes the row of fields: the line's own row keeps no room for it.
    auto *quitar = crearBoton(QString(), VarianteBoton::texto, tarjeta);
    quitar->setObjectName(u"quitar"_s + sufijo);
    quitar->setIcon(icono(Icono::cerrar, QColor(colores::primario)));
    quitar->setToolTip(u"Quitar"_s);
    quitar->setAccessibleName(u"Quitar"_s);
    quitar->setAutoDefault(false);
    connect(quitar, &QPushButton::clicked, this, [this, posicion] { quitarLinea(posicion); });
    QSizePolicy politicaQuitar = quitar->sizePolicy();
    politicaQuitar.setRetainSizeWhenHidden(true);
    quitar->setSizePolicy(politicaQuitar);
    // A single line cannot be removed: the button keeps its place, hidden.
    quitar->setVisible(_lineas.size() >= 2);
    // Null for a single line, so botonQuitar() returns no button although the hidden one still
    // takes up its place.
    linea.quitar = _lineas.size() >= 2 ? quitar : nullptr;
    campos->addWidget(quitar, 0, Qt::AlignBottom);
    columna->addLayout(campos);

    const auto aviso = [&](const QString &nombre, int tamano, QRgb color) {
        auto *etiqueta = new QLabel(tarjeta);
        etiqueta->setObjectName(nombre + sufijo);
        etiqueta->setTextFormat(Qt::PlainText);
        etiqueta->setFont(fuente(tamano, QFont::DemiBold));
        colorearTexto(etiqueta, QColor(color));
        return etiqueta;
    };
    QLabel *cambio = aviso(u"cambio"_s, tema::textoPequeno, FilaResumenPago::colorExito);
    QLabel *error = aviso(u"errorLinea"_s, tema::textoPequeno, coloresVentas::rojoAcento);
    linea.cambio = cambio;
    linea.error = error;

    // The line's change and its error share one slot that keeps its room while empty, so the
    // summary and the buttons below stay put while the cashier types.
    auto *avisos = new QGridLayout;
    avisos->setContentsMargins(0, 0, 0, 0);
    for (QLabel *etiqueta : {cambio, error}) {
        QSizePolicy politica = etiqueta->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        etiqueta->setSizePolicy(politica);
        etiqueta->hide();
        avisos->addWidget(etiqueta, 0, 0);
    }
    columna->addLayout(avisos);
    return tarjeta;
}

// The one place that derives what is shown from the lines, so each change to a text, the method,
// the number of lines or the credit mode has to end here.
void DialogoPago::_actualizarResumen()
{
    for (const LineaPago *linea : std::as_const(_lineas)) {
        const std::optional<QString> error =
            errorDeLinea(linea->metodo, linea->montoLegible(), linea->recibidoLegible(),
                         linea->valorMonto(), linea->valorRecibido());
        if (linea->error) {
            if (error)
                linea->error->setText(*error);
            linea->error->setVisible(error.has_value());
        }
        if (!linea->cambio)
            continue;
        const double cambio = linea->valorCambio();
        // The error stands in the change's place.
        const bool mostrar = !error && linea->metodo == metodoEfectivo() && cambio > centavoMedio;
        if (mostrar)
            linea->cambio->setText(u"Cambio de esta línea: %1"_s.arg(formatearMoneda(cambio)));
        linea->cambio->setVisible(mostrar);
    }

    const double suma = sumaAplicada();
    const double falta = faltante();
    _filaCubierto->establecer(u"Cubierto"_s, suma);
    // With a total of 500, 480 applied reads "Falta por cubrir" with 20, or "Queda a crédito" on a
    // credit sale, and 520 reads "Cubierto de más" with 20. An exact cover also keeps this last
    // label, at zero.
    QString etiqueta = u"Cubierto de más"_s;
    if (falta > centavoMedio)
        etiqueta = _credito ? u"Queda a crédito"_s : u"Falta por cubrir"_s;
    const double diferencia = std::abs(falta);
    // The sign is carried by the label, so the figure is always positive. It is marked as an alert
    // when it matters, except for a balance left on credit; over-covering still alerts on a credit
    // sale.
    _filaFaltante->establecer(etiqueta, diferencia,
                              diferencia > centavoMedio && (!_credito || falta <= 0));
    const double cambio = cambioTotal();
    const bool conCambio = cambio > centavoMedio;
    _filaCambio->establecer(u"Cambio a entregar"_s, cambio, false, true);
    _filaCambio->setVisible(conCambio);

    const bool negativo = hayMontoNegativo();
    if (negativo)
        _error->setText(textoMontoNegativo());
    _error->setVisible(negativo);
    // The credit days play no part here: a bad term leaves the button enabled and is caught in
    // confirmar(), which points to the field.
    _confirmar->setEnabled(puedeConfirmar());
}

QComboBox *DialogoPago::campoMetodo(qsizetype linea) const
{
    return _lineas.at(linea)->campoMetodo;
}

QLineEdit *DialogoPago::campoMonto(qsizetype linea) const
{
    return _lineas.at(linea)->campoMonto;
}

QLineEdit *DialogoPago::campoRecibido(qsizetype linea) const
{
    // Null for a line that is not cash, as such a line has no received field.
    return _lineas.at(linea)->campoRecibido;
}

QPushButton *DialogoPago::botonQuitar(qsizetype linea) const
{
    return _lineas.at(linea)->quitar;
}

QLabel *DialogoPago::textoErrorLinea(qsizetype linea) const
{
    const LineaPago *l = _lineas.at(linea);
    // Gives the label only while it has an error to show. isHidden() is used because isVisible()
    // would also be false whenever the dialog itself is not on screen.
    return l->error && !l->error->isHidden() ? l->error.data() : nullptr;
}

QLabel *DialogoPago::textoCambioLinea(qsizetype linea) const
{
    const LineaPago *l = _lineas.at(linea);
    // Null while the line has no change to show or its error stands in that place.
    return l->cambio && !l->cambio->isHidden() ? l->cambio.data() : nullptr;
}

} // namespace tvx
