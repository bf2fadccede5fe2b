/*
 * Lays out a pager, two buttons around a range label, and keeps it in step with a list. The
 * constructor builds the widgets once and ends in `actualizar`, so the first paint and later
 * refreshes follow the same rules. A click only runs the caller's callback; the numbers change
 * when `actualizar` is called.
 */
#include "core/widgets/control_paginacion.h"

#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

namespace {

// es_MX grouping: "1,234,567".
QString agrupado(qint64 n)
{
    QString digitos = QString::number(n < 0 ? -n : n);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 gets one
    // at 4, then one at 1. With three digits or fewer `i` starts at 0 or below and nothing is
    // inserted.
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, u',');
    // The sign goes on last: counted as a character, it would turn -123 into -,123.
    return n < 0 ? QString(u'-' + digitos) : digitos;
}

} // namespace

ControlPaginacion::ControlPaginacion(int desde, int hasta, int total, bool hayAnterior,
                                     bool haySiguiente, std::function<void()> alAnterior,
                                     std::function<void()> alSiguiente, QWidget *padre)
    : QWidget(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 20, 0, 0);
    auto *contenido = new QWidget(this);
    auto *flujo = new FlujoLayout(contenido, 12, 8);
    flujo->setAlineacionLineas(Qt::AlignHCenter);

    _anterior = crearBoton(QStringLiteral("Anteriores"), VarianteBoton::contorno, contenido);
    _anterior->setIcon(icono(Icono::chevronIzquierda, QColor(colores::primario)));
    _rango = crearEtiqueta(QString(), contenido);
    _rango->setWordWrap(false);
    colorearEtiqueta(_rango, QColor(colores::gris));
    _siguiente = crearBoton(QStringLiteral("Siguientes"), VarianteBoton::contorno, contenido);
    _siguiente->setIcon(icono(Icono::chevronDerecha, QColor(colores::primario)));
    _siguiente->setLayoutDirection(Qt::RightToLeft); // the chevron after the text
    flujo->addWidget(_anterior);
    flujo->addWidget(_rango);
    flujo->addWidget(_siguiente);
    columna->addWidget(contenido);

    // An empty std::function throws when called, so a missing callback leaves its button
    // unconnected.
    if (alAnterior)
        connect(_anterior, &QPushButton::clicked, this,
                [accion = std::move(alAnterior)] { accion(); });
    if (alSiguiente)
        connect(_siguiente, &QPushButton::clicked, this,
                [accion = std::move(alSiguiente)] { accion(); });
    // Comes last, since it writes to the three widgets made above.
    actualizar(desde, hasta, total, hayAnterior, haySiguiente);
}

void ControlPaginacion::actualizar(int desde, int hasta, int total, bool hayAnterior,
                                   bool haySiguiente)
{
    _anterior->setEnabled(hayAnterior);
    _siguiente->setEnabled(haySiguiente);
    _rango->setText(
        QStringLiteral("%1\u2013%2 de %3").arg(agrupado(desde), agrupado(hasta), agrupado(total)));
    // Only undo our own hiding: showing a pager that has no parent yet would open a window.
    if (total <= LoteVisible::tamanoPagina) {
        _ocultoPorTotal = true;
        hide();
    } else if (_ocultoPorTotal) {
        _ocultoPorTotal = false;
        show();
    }
}

QString ControlPaginacion::textoRango() const
{
    return _rango->text();
}

} // namespace tvx
