/*
 * Formats and colours the amounts of the sales counter and warns about amount text that cannot be
 * read. A totals row passes its number through the shared formatter, then picks its colour. For an
 * input field, the error label is created first and then tied to the field, which shows or hides
 * it as the text changes.
 */
#include "pages/ventas/piezas_ventas.h"

#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tvx {

using namespace Qt::StringLiterals;

void marcarVentas(QWidget *widget, const char *marca)
{
    widget->setProperty("tvxVentas", QString::fromLatin1(marca));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    // Qt does not reapply property selectors when a dynamic property changes, so the style is
    // removed and applied again after the new mark is set.
    if (widget->style()) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

QString textoMonto(double monto)
{
    // -25 becomes "-" plus the money text of 25; -0.0 is not below zero and falls through.
    if (monto < 0)
        return u"-"_s + formatearMoneda(-monto);
    return formatearMoneda(monto == 0 ? 0.0 : monto); // -0.0 too
}

QString textoMontoIlegible()
{
    return u"Solo la cantidad, sin $ ni comas de miles (1500.50)"_s;
}

QLabel *agregarErrorCampo(QWidget *campoEtiquetado)
{
    auto *error = new QLabel(campoEtiquetado);
    error->setObjectName(u"errorCampo"_s);
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    colorearTexto(error, QColor(coloresVentas::rojoAcento));
    error->hide();
    // Without a box layout the label is still a child of the field's widget, but nothing positions
    // it.
    if (auto *columna = qobject_cast<QBoxLayout *>(campoEtiquetado->layout()))
        columna->addWidget(error);
    return error;
}

bool montoLegible(const QString &texto)
{
    return texto.trimmed().isEmpty() || parsearDecimal(texto).has_value();
}

void vigilarMonto(QLineEdit *campo, QLabel *error)
{
    const auto revisar = [campo, error] {
        const bool legible = montoLegible(campo->text());
        error->setText(textoMontoIlegible());
        error->setVisible(!legible);
    };
    // With the label as context, the connection ends when either widget is destroyed.
    QObject::connect(campo, &QLineEdit::textChanged, error, revisar);
    // textChanged reports only later edits, so text already present is checked here.
    revisar();
}

// ---- FilaTotal ---------------------------------------------------------------------------------

FilaTotal::FilaTotal(const QString &etiqueta, double monto, bool grande, bool resaltar,
                     QWidget *padre)
    : QWidget(padre), _resaltar(resaltar)
{
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    _etiqueta = new QLabel(this);
    _etiqueta->setTextFormat(Qt::PlainText);
    _etiqueta->setText(etiqueta);
    _monto = new QLabel(this);
    _monto->setTextFormat(Qt::PlainText);
    _monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (grande) {
        _etiqueta->setFont(fuente(16, QFont::Bold));
        _monto->setFont(fuente(18, QFont::ExtraBold));
    } else {
        _etiqueta->setFont(fuente(13));
        _monto->setFont(fuente(13, QFont::DemiBold));
    }
    fila->addWidget(_etiqueta);
    fila->addStretch(1);
    fila->addWidget(_monto);
    establecerMonto(monto);
}

void FilaTotal::establecerMonto(double monto)
{
    // Qualified because the member textoMonto(), which takes no argument, hides the free function
    // here.
    _monto->setText(tvx::textoMonto(monto));
    _colorMonto =
        monto < 0 && _resaltar ? QColor(coloresVentas::naranjaAcento) : QColor(colores::texto);
    colorearTexto(_monto, _colorMonto);
}

QString FilaTotal::etiqueta() const
{
    return _etiqueta->text();
}

QString FilaTotal::textoMonto() const
{
    return _monto->text();
}

} // namespace tvx
