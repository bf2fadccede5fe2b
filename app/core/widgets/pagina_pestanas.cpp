/*
 * Lays out a page as a column: a title row with icon, text and a hidden spinner, then a tab widget
 * that takes the remaining height. Derived pages fill the tabs and use the protected helpers to
 * extend the frame. A reload callback is only run here; showing its progress is left to whoever
 * calls indicarCarga().
 */
#include "core/widgets/pagina_pestanas.h"

#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

PaginaPestanas::PaginaPestanas(Icono simbolo, const QString &titulo, QWidget *padre)
    : PaginaPestanas(simbolo, colores::primario, titulo, padre)
{
}

PaginaPestanas::PaginaPestanas(Icono simbolo, QRgb colorSimbolo, const QString &titulo,
                               QWidget *padre)
    : QWidget(padre)
{
    _columna = new QVBoxLayout(this);
    _columna->setContentsMargins(24, 20, 24, 20);
    _columna->setSpacing(14);

    _banda = new QHBoxLayout;
    _banda->setSpacing(12);
    // Created without a parent, like the row's other widgets: the page adopts them when the row
    // joins the column.
    auto *imagen = new QLabel;
    imagen->setPixmap(pixmapIcono(simbolo, 28, QColor(colorSimbolo), devicePixelRatioF()));
    _banda->addWidget(imagen);
    auto *etiqueta = new EtiquetaRecortada(titulo);
    etiqueta->setObjectName(u"tituloPagina"_s);
    etiqueta->setFont(fuente(tema::textoTitulo, QFont::Bold));
    // As wide as the title, down to "…" when the row is short; the spinner follows it.
    etiqueta->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _banda->addWidget(etiqueta);
    _indicador = new IndicadorCircular(18);
    _indicador->setObjectName(u"indicadorCarga"_s);
    _indicador->hide();
    _banda->addWidget(_indicador);
    _banda->addStretch(1);
    _columna->addLayout(_banda);

    _pestanas = new PestanasFrescas;
    _columna->addWidget(_pestanas, 1);
}

void PaginaPestanas::recargarConF5(std::function<void()> recargar)
{
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Fires only while the focus is in this page or a child of it. A second F5 shortcut on the
    // page would make the key ambiguous, so bind it once, here or through agregarRecargar().
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, std::move(recargar));
}

void PaginaPestanas::agregarRecargar(std::function<void()> recargar)
{
    // An icon alone: the row stays as tall as the title.
    auto *boton = new QToolButton;
    boton->setAutoRaise(true);
    _recargar = boton;
    _recargar->setObjectName(u"recargar"_s);
    _recargar->setIcon(icono(Icono::refrescar));
    _recargar->setToolTip(u"Recargar (F5)"_s);
    // The callback is copied here and moved only in the last line; in the other order the button
    // would get an empty function.
    connect(_recargar, &QAbstractButton::clicked, this, recargar);
    _banda->addWidget(_recargar);
    recargarConF5(std::move(recargar));
}

void PaginaPestanas::indicarCarga(bool cargando)
{
    _indicador->setVisible(cargando);
}

void PaginaPestanas::agregarBajoTitulo(QWidget *pieza)
{
    // Inserting at the tabs' own index pushes them down by one: the first piece goes in at 1, the
    // next at 2, so pieces stack in call order.
    _columna->insertWidget(_columna->indexOf(_pestanas), pieza);
}

} // namespace tvx
