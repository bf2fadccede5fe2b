/*
 * Lets the user choose how many unsold units of each quote line go into a sale, and prices such a
 * selection. lineasPendientes gives the starting rows, each at its full pending quantity, and the
 * dialog edits that list in place through _cambiar. The pending limits, labels and buttons sit in
 * parallel lists that share the row number with _items, so they must grow together, one entry per
 * row. Accepting copies the rows above zero into _resultado, in quote order.
 */
#include "pages/cotizaciones/dialogo_convertir.h"

#include "core/utils/formato.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tvx {

using namespace Qt::StringLiterals;

// A line with 10 quoted and 4 sold yields 6; one fully sold, or sold beyond its quantity, is left
// out. The price is the one stored in the quote line. A quote with nothing pending gives an empty
// list.
QList<ItemConversion> lineasPendientes(const Cotizacion &cotizacion)
{
    QList<ItemConversion> items;
    for (const DetalleCotizacionItem &linea : cotizacion.detalles) {
        const qint64 pendiente = linea.cantidad - linea.cantidadVendida;
        if (pendiente > 0)
            items.append({linea.idDetalleCot, pendiente, linea.precioUnitario});
    }
    return items;
}

// Rounds once, on the sum, not line by line: two lines of one unit at 0.125 come to 25 centavos,
// where rounding each first would give 13 + 13 = 26. An empty list costs 0.
qint64 centavosACobrar(const QList<ItemConversion> &items)
{
    double suma = 0;
    for (const ItemConversion &item : items)
        suma += double(item.cantidad) * item.precioUnitario;
    // 3 × 0.92 is 2.7600000000000002 in binary: the centavo is what is charged.
    return std::llround(suma * 100.0);
}

DialogoConvertir::DialogoConvertir(const Cotizacion &cotizacion, QWidget *padre)
    : QDialog(padre), _items(lineasPendientes(cotizacion))
{
    setObjectName(u"dialogoConvertir"_s);
    QVBoxLayout *columna =
        armarDialogo(this, u"Convertir %1 a venta"_s.arg(cotizacion.folio.value_or(QString())));
    const int ancho = dialogMaxWidth(padre, 480);

    auto *lista = new QWidget;
    auto *filas = new QVBoxLayout(lista);
    filas->setContentsMargins(0, 0, 0, 0);
    filas->setSpacing(12);
    // The items carry only the line's id, quantity and price, so the product names are looked up
    // by line id.
    QHash<QString, QString> nombres;
    for (const DetalleCotizacionItem &linea : cotizacion.detalles)
        nombres.insert(linea.idDetalleCot, linea.nombreProducto);
    for (int i = 0; i < _items.size(); ++i) {
        const ItemConversion &item = _items.at(i);
        // Keeps the row's upper limit apart, since item.cantidad is what the buttons change from
        // now on.
        _pendientes.append(item.cantidad);
        auto *fila = new QHBoxLayout;
        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto *nombre = crearEtiqueta(nombres.value(item.idDetalleCot), lista);
        nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
        textos->addWidget(nombre);
        auto *pendiente =
            crearEtiqueta(u"Pendiente: %1 · %2 c/u"_s.arg(formatearEntero(item.cantidad),
                                                          formatearMoneda(item.precioUnitario)),
                          lista);
        pendiente->setFont(fuente(tema::textoPequeno));
        colorearTexto(pendiente, QColor(colores::textoSecundario));
        textos->addWidget(pendiente);
        _textosPendiente.append(pendiente);
        fila->addLayout(textos, 1);
        auto *menos = crearBoton(u"−"_s, VarianteBoton::texto, lista);
        menos->setAccessibleName(u"Quitar una unidad"_s);
        // Push buttons in a QDialog are auto-default, so Enter could press this one and change the
        // units by accident.
        menos->setAutoDefault(false);
        auto *cantidad = new QLabel(lista);
        cantidad->setFont(fuente(tema::textoNormal, QFont::Bold));
        cantidad->setAlignment(Qt::AlignCenter);
        cantidad->setMinimumWidth(32);
        auto *mas = crearBoton(u"+"_s, VarianteBoton::texto, lista);
        mas->setAccessibleName(u"Agregar una unidad"_s);
        mas->setAutoDefault(false);
        fila->addWidget(menos);
        fila->addWidget(cantidad);
        fila->addWidget(mas);
        filas->addLayout(fila);
        _menos.append(menos);
        _mas.append(mas);
        _cantidades.append(cantidad);
        // Captures the row number by value, so each button keeps acting on its own row after the
        // loop has moved on.
        connect(menos, &QPushButton::clicked, this, [this, i] { _cambiar(i, -1); });
        connect(mas, &QPushButton::clicked, this, [this, i] { _cambiar(i, +1); });
        // A delta of 0 changes nothing but writes the first quantity and sets both buttons'
        // enabled state. It has to follow the appends above, because _cambiar reads this row from
        // each of those lists.
        _cambiar(i, 0);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(lista);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(ancho);
    lista->adjustSize();
    // Few rows give a dialog just as tall as they need, with 4 pixels to spare; beyond the limit
    // from dialogMaxHeight the rows scroll.
    scroll->setFixedHeight(qMin(lista->sizeHint().height() + 4, dialogMaxHeight(padre, 480)));
    columna->addWidget(scroll);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    botones->addWidget(cancelar);
    _convertir = crearBoton(u"Convertir"_s, VarianteBoton::lleno, this);
    connect(_convertir, &QPushButton::clicked, this, [this] {
        QList<ItemConversion> elegidos;
        // Rows lowered to 0 are dropped, so those lines stay out of the conversion. If all are at
        // 0, the list is empty and the dialog is still accepted.
        for (const ItemConversion &item : std::as_const(_items))
            if (item.cantidad > 0)
                elegidos.append(item);
        _resultado = elegidos;
        accept();
    });
    botones->addWidget(_convertir);
}

// The row must exist: at() does not accept an index out of range. The text keeps the original
// pending amount, whatever quantity is chosen.
QString DialogoConvertir::textoPendiente(int fila) const
{
    return _textosPendiente.at(fila)->text();
}

// Keeps the quantity between 0 and the row's pending units: with 6 pending, +1 at 6 stays at 6 and
// -1 at 0 stays at 0. Each button is disabled at the end where it could do nothing more.
void DialogoConvertir::_cambiar(int fila, qint64 delta)
{
    ItemConversion &item = _items[fila];
    item.cantidad = qBound(qint64(0), item.cantidad + delta, _pendientes.at(fila));
    _cantidades.at(fila)->setText(formatearEntero(item.cantidad));
    _menos.at(fila)->setEnabled(item.cantidad >= 1);
    _mas.at(fila)->setEnabled(item.cantidad < _pendientes.at(fila));
}

// The constructor copies the values it needs, so the dialog does not refer to this by-value quote
// after it is built.
QCoro::Task<std::optional<QList<ItemConversion>>> DialogoConvertir::pedir(QWidget *padre,
                                                                         Cotizacion cotizacion)
{
    return pedirDialogo(new DialogoConvertir(cotizacion, padre), &DialogoConvertir::resultado);
}

} // namespace tvx
