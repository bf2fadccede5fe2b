/*
 * Lets the user pick one customer from a list given in advance, narrowing it while typing. The
 * constructor makes one row per customer in the same order, and filtering hides rows without
 * removing them, so a row number is also an index into _clientes. Choosing a row stores the
 * customer and accepts the dialog, and pedir delivers that choice to the caller. A small delegate
 * draws the rows from the texts stored in each item.
 */
#include "pages/clientes/dialogo_elegir_cliente.h"

#include "core/utils/busqueda.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Kept apart from Qt::UserRole, which holds the search text of the row.
constexpr int rolDetalle = Qt::UserRole + 1;

// Two lines per customer: the name, and under it the e-mail or "Sin email".
class DelegadoCliente : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Must agree with paint: 20 is the 10 pixel margin above and below, and 4 is the gap between
    // the lines. With line heights of 18 and 15 a row is 20 + 18 + 4 + 15 = 57 high.
    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &) const override
    {
        const QFontMetrics nombre(fuente(tema::textoNormal, QFont::DemiBold));
        const QFontMetrics detalle(fuente(tema::textoPequeno));
        return QSize(opcion.rect.width(), 20 + nombre.height() + 4 + detalle.height());
    }

    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override
    {
        // The view shares one painter among its rows, so the font, pen and brush set here must be
        // undone at the end.
        pintor->save();
        pintor->setRenderHint(QPainter::Antialiasing);
        // Selection is highlighted like hovering, so moving through the list with the keyboard is
        // visible too.
        const bool encima = opcion.state & (QStyle::State_MouseOver | QStyle::State_Selected);
        pintor->setPen(Qt::NoPen);
        pintor->setBrush(encima ? colorConOpacidad(colores::primario, 0.14)
                                : QColor(colores::superficieMedia));
        pintor->drawRoundedRect(QRectF(opcion.rect).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        const QRect caja = opcion.rect.adjusted(16, 10, -16, -10);
        const QFont fNombre = fuente(tema::textoNormal, QFont::DemiBold);
        const QFont fDetalle = fuente(tema::textoPequeno);
        const QFontMetrics mNombre(fNombre);
        pintor->setFont(fNombre);
        pintor->setPen(QColor(colores::texto));
        // drawText takes the baseline and not the top of the text, hence the added ascent. Long
        // names are cut with an ellipsis to stay inside the box.
        pintor->drawText(caja.left(), caja.top() + mNombre.ascent(),
                         mNombre.elidedText(indice.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            caja.width()));
        const QFontMetrics mDetalle(fDetalle);
        pintor->setFont(fDetalle);
        pintor->setPen(QColor(colores::textoSecundario));
        pintor->drawText(
            caja.left(), caja.top() + mNombre.height() + 4 + mDetalle.ascent(),
            mDetalle.elidedText(indice.data(rolDetalle).toString(), Qt::ElideRight, caja.width()));
        pintor->restore();
    }
};

} // namespace

// ---- customer chooser --------------------------------------------------------------------------

DialogoElegirCliente::DialogoElegirCliente(QList<Cliente> clientes, QWidget *padre)
    : QDialog(padre), _clientes(std::move(clientes))
{
    setObjectName(u"dialogoElegirCliente"_s);
    QVBoxLayout *columna = armarDialogo(this, u"Elegir cliente"_s);
    const int ancho = dialogMaxWidth(padre, 520);

    _busqueda = new QLineEdit(this);
    _busqueda->setPlaceholderText(u"Buscar cliente"_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _busqueda->setFixedWidth(ancho);
    columna->addWidget(_busqueda);

    _lista = new QListWidget(this);
    _lista->setItemDelegate(new DelegadoCliente(_lista));
    _lista->setSpacing(4); // 8 between rows
    _lista->setFixedSize(ancho, dialogMaxHeight(padre, 320));
    // Without tracking, moves with no button pressed would not be reported and the hover colour
    // could lag behind the pointer.
    _lista->setMouseTracking(true);
    _lista->setCursor(Qt::PointingHandCursor);
    _lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Valid because the row height depends on the fonts alone and not on the customer; a delegate
    // with varying heights would have to drop this.
    _lista->setUniformItemSizes(true);
    darAspecto(_lista, {.fondo = QColor(Qt::transparent)});
    // Keep this order and do not sort the widget: visibles and elegirFila use the row number to
    // index _clientes.
    for (const Cliente &cliente : std::as_const(_clientes)) {
        auto *fila = new QListWidgetItem(cliente.nombre, _lista);
        fila->setData(rolDetalle, cliente.email ? *cliente.email : u"Sin email"_s);
        // Built from the real e-mail and not from the text on screen, so typing "sin email" does
        // not match customers merely because they lack one.
        fila->setData(Qt::UserRole,
                      calcularTextoBusqueda({cliente.nombre, cliente.email.value_or(QString()),
                                             cliente.telefono.value_or(QString())}));
    }
    columna->addWidget(_lista);
    _vacio = crearEtiqueta(u"No hay clientes para mostrar."_s, this);
    colorearTexto(_vacio, QColor(colores::textoSecundario));
    _vacio->setFixedWidth(ancho);
    _vacio->hide();
    columna->addWidget(_vacio);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    // In a dialog, push buttons are auto-default, so Enter in the search box could otherwise press
    // Cancel and close it.
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    botones->addWidget(cancelar);

    connect(_busqueda, &QLineEdit::textChanged, this, &DialogoElegirCliente::_filtrar);
    connect(_lista, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *fila) { elegirFila(_lista->row(fila)); });
    // Adds the keyboard route: Enter on the current row chooses it just as a click does.
    connect(_lista, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *fila) { elegirFila(_lista->row(fila)); });
    enfocarAlAbrir(_busqueda);
}

// Tests each row against the typed text and swaps the list for the empty message when no row
// matches. The query is prepared once, outside the loop.
void DialogoElegirCliente::_filtrar()
{
    const ConsultaBusqueda consulta(_busqueda->text());
    bool alguno = false;
    for (int i = 0; i < _lista->count(); ++i) {
        QListWidgetItem *fila = _lista->item(i);
        const bool coincide = consulta.coincide(fila->data(Qt::UserRole).toString());
        fila->setHidden(!coincide);
        alguno = alguno || coincide;
    }
    _lista->setVisible(alguno);
    _vacio->setVisible(!alguno);
}

QList<Cliente> DialogoElegirCliente::visibles() const
{
    QList<Cliente> resultado;
    // Asks the item's own hidden flag, so the answer does not depend on scrolling or on the dialog
    // being on screen.
    for (int i = 0; i < _lista->count(); ++i)
        if (!_lista->item(i)->isHidden())
            resultado.append(_clientes.at(i));
    return resultado;
}

bool DialogoElegirCliente::mensajeVacioVisible() const
{
    // isVisible() would be false while the dialog itself is not shown; isHidden() reports just
    // what was set on the label.
    return !_vacio->isHidden();
}

// The number refers to the full list, hidden rows included: if rows 0 and 1 are filtered out, the
// first visible one is still 2. Numbers out of range, such as -1, are ignored and the dialog stays
// open.
void DialogoElegirCliente::elegirFila(int fila)
{
    if (fila < 0 || fila >= _clientes.size())
        return;
    // Stored before accept(), so the choice is already in place when the dialog reports that it
    // finished.
    _elegido = _clientes.at(fila);
    accept();
}

QCoro::Task<std::optional<Cliente>> DialogoElegirCliente::pedir(QWidget *padre,
                                                                QList<Cliente> clientes)
{
    // The member pointer tells pedirDialogo where to read the answer. Cancelling goes through
    // reject, which assigns no customer.
    return pedirDialogo(new DialogoElegirCliente(std::move(clientes), padre),
                        &DialogoElegirCliente::elegido);
}

} // namespace tvx
