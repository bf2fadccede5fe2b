/*
 * Asks the cashier for one value of a cart line, either a whole quantity or a unit price. Each
 * constructor builds the form and connects its buttons; applying parses the typed text, and only a
 * valid value is stored before accept() closes the dialog. The stored results start empty and
 * cancelling leaves them so, which is how a caller tells a cancelled dialog from an answered one.
 * The static pedir functions create the dialog and pass it to pedirDialogo with the getter of that
 * result.
 */
#include "pages/ventas/dialogos_carrito.h"

#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/ventas/carrito.h"
#include "pages/ventas/piezas_ventas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

// ---- quantity ----------------------------------------------------------------------------------

DialogoCantidad::DialogoCantidad(const QString &nombreProducto, qint64 cantidadActual,
                                 QWidget *padre)
    : QDialog(padre)
{
    setObjectName(u"dialogoCantidad"_s);
    QVBoxLayout *columna = armarDialogo(this, u"Cantidad de %1"_s.arg(nombreProducto));
    _campo = new QLineEdit(QString::number(cantidadActual));
    // The hint only advises input methods such as on-screen keyboards. Letters can still be typed,
    // so _intentarAplicar has to check the text itself.
    _campo->setInputMethodHints(Qt::ImhDigitsOnly);
    _campo->setMinimumWidth(dialogMaxWidth(padre, 320));
    QWidget *campoCantidad = crearCampoEtiquetado(u"Cantidad"_s, _campo, this);
    _error = agregarErrorCampo(campoCantidad);
    columna->addWidget(campoCantidad);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    _aplicar = crearBoton(u"Aplicar"_s, VarianteBoton::lleno, this);
    // Push buttons in a dialog are auto-default and take over as the default when focused; with
    // that off, Aplicar stays the default button.
    cancelar->setAutoDefault(false);
    _aplicar->setDefault(true);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_aplicar, &QPushButton::clicked, this, &DialogoCantidad::_intentarAplicar);
    botones->addWidget(cancelar);
    botones->addWidget(_aplicar);
    enfocarAlAbrir(_campo);
}

void DialogoCantidad::_intentarAplicar()
{
    bool ok = false;
    // An empty text, "1.5" or a number too large for qint64 leaves ok false, while " 12 " is
    // trimmed and gives 12. "0" and "-3" do parse, so the range test below has to refuse them.
    const qint64 valor = _campo->text().trimmed().toLongLong(&ok);
    if (!ok || valor <= 0 || valor > Carrito::cantidadMaxima) {
        _error->setText(u"Escribe una cantidad entera de 1 a %1"_s.arg(
            formatearEntero(Carrito::cantidadMaxima)));
        _error->show();
        return;
    }
    // Set ahead of accept(), so the value is already there when the dialog reports that it closed.
    // A refused entry has returned above, with the dialog still open.
    _cantidad = valor;
    accept();
}

QCoro::Task<std::optional<qint64>> DialogoCantidad::pedir(QWidget *padre, QString nombreProducto,
                                                          qint64 cantidadActual)
{
    return pedirDialogo(new DialogoCantidad(nombreProducto, cantidadActual, padre),
                        &DialogoCantidad::cantidad);
}

// ---- manual price ------------------------------------------------------------------------------

DialogoPrecioManual::DialogoPrecioManual(const QString &nombreProducto, double precioLista,
                                         double precioActual, bool tienePrecioManual,
                                         QWidget *padre)
    : QDialog(padre)
{
    setObjectName(u"dialogoPrecio"_s);
    QVBoxLayout *columna = armarDialogo(this, u"Precio para %1"_s.arg(nombreProducto));
    auto *lista = new QLabel(u"Precio de lista: %1"_s.arg(formatearMoneda(precioLista)), this);
    lista->setObjectName(u"precioLista"_s);
    colorearTexto(lista, QColor(colores::textoSecundario));
    columna->addWidget(lista);

    // Two decimals with a point whatever the system's locale: 12.5 is offered as "12.50".
    _campo = new QLineEdit(QString::number(precioActual, 'f', 2));
    _campo->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _campo->setMinimumWidth(dialogMaxWidth(padre, 320));
    // The "$" prefix sits inside the box, before the text.
    _campo->addAction(iconoPesos(), QLineEdit::LeadingPosition);
    QWidget *campoPrecio = crearCampoEtiquetado(u"Precio unitario"_s, _campo, this);
    QLabel *error = agregarErrorCampo(campoPrecio);
    vigilarMonto(_campo, error);
    columna->addWidget(campoPrecio);

    QHBoxLayout *botones = filaAcciones(columna);
    if (tienePrecioManual) {
        _quitar = crearBoton(u"Quitar precio manual"_s, VarianteBoton::texto, this);
        _quitar->setAutoDefault(false);
        connect(_quitar, &QPushButton::clicked, this, [this] {
            // There are two levels of optional here: a result holding no price means "remove the
            // manual price", while no result at all means the dialog was cancelled.
            _resultado = Resultado{std::nullopt};
            accept();
        });
        botones->addWidget(_quitar);
    }
    auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::texto, this);
    _aplicar = crearBoton(u"Aplicar"_s, VarianteBoton::lleno, this);
    cancelar->setAutoDefault(false);
    _aplicar->setDefault(true);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_aplicar, &QPushButton::clicked, this, [this, error] {
        const std::optional<double> valor = parsearDecimal(_campo->text());
        // The text is read again on applying, and the message depends on whether it parsed: "-5"
        // is a negative price, "abc" an unreadable amount. 0 is accepted. The test of valor comes
        // first because an empty optional must not be dereferenced.
        if (!valor || *valor < 0) {
            error->setText(valor ? u"El precio no puede ser negativo"_s : textoMontoIlegible());
            error->show();
            return;
        }
        _resultado = Resultado{*valor == 0 ? 0.0 : *valor}; // "-0" is a price of 0
        accept();
    });
    botones->addWidget(cancelar);
    botones->addWidget(_aplicar);
    enfocarAlAbrir(_campo);
}

QCoro::Task<std::optional<DialogoPrecioManual::Resultado>>
DialogoPrecioManual::pedir(QWidget *padre, QString nombreProducto, double precioLista,
                           double precioActual, bool tienePrecioManual)
{
    return pedirDialogo(new DialogoPrecioManual(nombreProducto, precioLista, precioActual,
                                                tienePrecioManual, padre),
                        &DialogoPrecioManual::resultado);
}

} // namespace tvx
