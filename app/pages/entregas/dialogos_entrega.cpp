/*
 * Two delivery dialogs, one to choose who delivers and one to record the money received. Neither
 * saves anything: each turns its fields into an optional through resultado(), for the caller to
 * read. The accept button is enabled only while the fields give a usable answer, and is
 * re-evaluated as they change.
 */
#include "pages/entregas/dialogos_entrega.h"

#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/tema.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

QLabel *titulo(const QString &texto)
{
    auto *etiqueta = new QLabel(texto);
    etiqueta->setFont(fuente(tema::textoPequeno));
    return etiqueta;
}

// Position of the method in metodosCobro(), which is also its row in the combo box. An unknown
// value falls back to 0, the first method.
int indiceMetodo(const QString &valor)
{
    const QList<MetodoCobro> &metodos = metodosCobro();
    for (qsizetype i = 0; i < metodos.size(); ++i)
        if (metodos.at(i).valor == valor)
            return int(i);
    return 0;
}

// "Cancelar" and the dialog's own accept button, at the foot of the column.
QPushButton *botonesPie(QDialog *dialogo, QVBoxLayout *columna, const QString &aceptar)
{
    // Only wires the buttons to reject and accept; enabling the returned one according to the
    // fields is up to each dialog.
    QHBoxLayout *acciones = filaAcciones(columna);
    QPushButton *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto);
    QPushButton *boton = crearBoton(aceptar);
    acciones->addWidget(cancelar);
    acciones->addWidget(boton);
    // Enter confirms (nothing while the button is off), never a silent close.
    boton->setDefault(true);
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    QObject::connect(boton, &QPushButton::clicked, dialogo, &QDialog::accept);
    return boton;
}

} // namespace

DialogoAsignarRepartidor::DialogoAsignarRepartidor(const Entrega &entrega,
                                                   QList<RepartidorInfo> repartidores,
                                                   QWidget *padre)
    : QDialog(padre), _repartidores(std::move(repartidores)), _externo(entrega.repartidorExterno())
{
    QVBoxLayout *columna = armarDialogo(this, u"Asignar repartidor"_s);
    setMinimumWidth(dialogMaxWidth(padre, 340));

    auto *chips = new QHBoxLayout;
    _chipLista = crearChipEleccion(u"De la lista"_s, !_externo);
    _chipExterno = crearChipEleccion(u"Otro (no es usuario del sistema)"_s, _externo);
    chips->addWidget(_chipLista);
    chips->addWidget(_chipExterno);
    chips->addStretch(1);
    columna->addLayout(chips);
    // Clicking a chip sets the state of both, so clicking the one already chosen can't leave both
    // off.
    connect(_chipLista, &QPushButton::clicked, this, [this] { elegirModo(false); });
    connect(_chipExterno, &QPushButton::clicked, this, [this] { elegirModo(true); });

    _zonaLista = new QWidget;
    auto *lista = new QVBoxLayout(_zonaLista);
    lista->setContentsMargins(0, 0, 0, 0);
    lista->addWidget(titulo(u"Repartidor"_s));
    _lista = new QComboBox;
    _lista->setObjectName(u"repartidor"_s);
    // -1 means no selection, and remains if the delivery has no courier or its courier is not in
    // the list.
    int elegido = -1;
    for (qsizetype i = 0; i < _repartidores.size(); ++i) {
        const RepartidorInfo &r = _repartidores.at(i);
        QString texto = r.nombre;
        if (r.esRepartidor)
            texto += u" ★"_s;
        texto += u"  (%1 activas)"_s.arg(formatearEntero(r.entregasActivas));
        // The id travels as the item's data, and resultado() returns that rather than the
        // decorated text.
        _lista->addItem(texto, r.idUsuario);
        // The first match wins, and the optional is tested before it is dereferenced.
        if (elegido < 0 && entrega.idRepartidor && r.idUsuario == *entrega.idRepartidor)
            elegido = int(i);
    }
    // Needed even for -1: QComboBox selects the first item added to an empty box, so without this
    // a courier nobody chose could be assigned.
    _lista->setCurrentIndex(elegido);
    lista->addWidget(_lista);
    columna->addWidget(_zonaLista);

    _zonaNombre = new QWidget;
    auto *nombre = new QVBoxLayout(_zonaNombre);
    nombre->setContentsMargins(0, 0, 0, 0);
    nombre->addWidget(titulo(u"Nombre del repartidor"_s));
    _nombre = new QLineEdit;
    _nombre->setObjectName(u"nombreExterno"_s);
    // With an id the name belongs to a registered user, so it is not offered as an external one.
    if (!entrega.idRepartidor)
        _nombre->setText(entrega.nombreRepartidor.value_or(QString()));
    nombre->addWidget(_nombre);
    columna->addWidget(_zonaNombre);

    // Connected after the initial values are set, because actualizar() uses _asignar, which
    // doesn't exist until botonesPie() has run.
    connect(_lista, &QComboBox::currentIndexChanged, this, [this] { actualizar(); });
    connect(_nombre, &QLineEdit::textChanged, this, [this] { actualizar(); });

    _asignar = botonesPie(this, columna, u"Asignar"_s);
    // Must come last: it shows the right zone and, through actualizar(), sets the first state of
    // _asignar.
    elegirModo(_externo);
}

void DialogoAsignarRepartidor::elegirModo(bool externo)
{
    // Switching only changes what is visible and what resultado() reads; the other zone keeps its
    // contents.
    _externo = externo;
    _chipLista->setChecked(!externo);
    _chipExterno->setChecked(externo);
    _zonaLista->setVisible(!externo);
    _zonaNombre->setVisible(externo);
    if (externo)
        enfocarAlAbrir(_nombre);
    actualizar();
}

void DialogoAsignarRepartidor::actualizar()
{
    // Uses resultado() itself as the test, so the button can't be enabled for an answer that would
    // be empty.
    _asignar->setEnabled(resultado().has_value());
}

std::optional<AsignacionRepartidor> DialogoAsignarRepartidor::resultado() const
{
    // Exactly one of the two fields is filled: the name in external mode, the id in list mode. A
    // name of "  Ana " gives "Ana", and one of spaces alone gives nullopt.
    if (_externo) {
        const QString nombre = _nombre->text().trimmed();
        if (nombre.isEmpty())
            return std::nullopt;
        return AsignacionRepartidor{std::nullopt, nombre};
    }
    if (_lista->currentIndex() < 0)
        return std::nullopt;
    return AsignacionRepartidor{_lista->currentData().toString(), std::nullopt};
}

DialogoConfirmarCobro::DialogoConfirmarCobro(const Entrega &entrega, QWidget *padre)
    : QDialog(padre)
{
    QVBoxLayout *columna = armarDialogo(this, u"Confirmar cobro"_s);
    setMinimumWidth(dialogMaxWidth(padre, 320));
    // Without an expected amount the field starts at "0.00", which leaves the confirm button off
    // until something is typed.
    const double esperado = entrega.montoACobrar.value_or(0);

    auto *esperadoTexto = new QLabel(u"Se esperaba cobrar: %1"_s.arg(formatearMoneda(esperado)));
    esperadoTexto->setFont(fuente(tema::textoPequeno));
    colorearTexto(esperadoTexto, QColor(colores::gris));
    columna->addWidget(esperadoTexto);

    columna->addWidget(titulo(u"Monto recibido"_s));
    auto *filaMonto = new QHBoxLayout;
    filaMonto->addWidget(new QLabel(u"$"_s));
    // Two decimals with a point and no grouping, whatever the locale: 1250.5 becomes "1250.50",
    // plain enough for montoLeido() to read back.
    _monto = new QLineEdit(QString::number(esperado, 'f', 2));
    _monto->setObjectName(u"montoRecibido"_s);
    _monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    filaMonto->addWidget(_monto, 1);
    columna->addLayout(filaMonto);

    columna->addWidget(titulo(u"Método"_s));
    _metodo = new QComboBox;
    _metodo->setObjectName(u"metodo"_s);
    // Items are added in the order of metodosCobro(), on which the index from indiceMetodo()
    // depends.
    for (const MetodoCobro &m : metodosCobro())
        _metodo->addItem(m.texto, m.valor);
    _metodo->setCurrentIndex(
        indiceMetodo(entrega.metodoCobroEsperado.value_or(kMetodoCobroPorDefecto)));
    columna->addWidget(_metodo);

    _confirmar = botonesPie(this, columna, u"Confirmar"_s);
    const auto probar = [this] { _confirmar->setEnabled(montoLeido() > 0); };
    connect(_monto, &QLineEdit::textChanged, this, probar);
    // The initial text was set before the connection existed and so raised no signal; this call
    // gives the button its first state.
    probar();
}

double DialogoConfirmarCobro::montoLeido() const
{
    // Text that is no plain number (NaN, infinities, "1e999") counts as 0.
    return parsearDecimal(_monto->text().trimmed()).value_or(0);
}

std::optional<CobroConfirmado> DialogoConfirmarCobro::resultado() const
{
    const double monto = montoLeido();
    // Zero and negative amounts are refused, the same rule the button follows. The amount is not
    // compared with the expected one, so a partial or larger payment passes.
    if (!(monto > 0))
        return std::nullopt;
    QString metodo = _metodo->currentData().toString();
    // Covers a combo box with no current item or an item without a value, so the result doesn't
    // carry an empty method.
    if (metodo.isEmpty())
        metodo = kMetodoCobroPorDefecto;
    return CobroConfirmado{metodo, monto};
}

} // namespace tvx
