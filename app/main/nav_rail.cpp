/*
 * Builds the navigation column: a store badge on top, then one button per destination. The rail
 * does not switch sections itself; a click goes out as a signal carrying the button's position,
 * and a later call to establecer moves the mark. That call either updates the existing buttons or
 * replaces them all, and _botones is what it compares the new items against.
 */
#include "main/nav_rail.h"

#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "main/pintura_shell.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tvx::shell {

NavRail::NavRail(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("navRail"));
    // A QWidget subclass paints no style-sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    darAspecto(this, {.fondo = QColor(colores::superficie)});
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(12, 16, 12, 16);
    columna->setSpacing(12);

    auto *insignia = new QLabel(this);
    insignia->setObjectName(QStringLiteral("insigniaTienda"));
    insignia->setFixedSize(48, 48);
    insignia->setAlignment(Qt::AlignCenter);
    insignia->setPixmap(
        pixmapIcono(Icono::tienda, 26, QColor::fromRgba(colores::primario), devicePixelRatioF()));
    darAspecto(insignia, {.fondo = colorConOpacidad(colores::primario, 0.16), .radio = 14});
    columna->addWidget(insignia, 0, Qt::AlignHCenter);

    _lista = new QVBoxLayout;
    _lista->setSpacing(4);
    columna->addLayout(_lista);
    columna->addStretch(1);
}

void NavRail::establecer(const QList<NavItem> &items, int actual, bool extendido)
{
    const auto forma = extendido ? BotonNav::Forma::extendido : BotonNav::Forma::compacto;
    // A section switch keeps the same destinations: only the two buttons whose mark moved are
    // repainted, instead of the whole rail built and laid out again on the click.
    const bool mismos =
        _botones.size() == items.size() &&
        std::ranges::equal(_botones, items, [forma](BotonNav *boton, const NavItem &item) {
            return boton->muestra(item, forma);
        });
    if (mismos) {
        for (int i = 0; i < _botones.size(); ++i)
            _botones[i]->establecerActual(i == actual);
        return;
    }
    _extendido = extendido;
    setFixedWidth(extendido ? kAnchoExtendido : kAnchoCompacto);
    // The layout and _botones are emptied together, since a button left in the list would be
    // compared with the new items on the next call.
    vaciarLayout(_lista);
    _botones.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *boton = new BotonNav(
            items[i], extendido ? BotonNav::Forma::extendido : BotonNav::Forma::compacto,
            i == actual, this);
        boton->setObjectName(QStringLiteral("destinoRail"));
        boton->setFocusPolicy(Qt::NoFocus); // a click must not make the rail scroll to it
        // i is copied into each lambda, so the third button goes on emitting 2 after the loop
        // ends.
        connect(boton, &BotonNav::clicked, this, [this, i] { emit seleccionado(i); });
        // No alignment lets an extended button fill the row's width; a compact one is centred at
        // its own size.
        _lista->addWidget(boton, 0, extendido ? Qt::Alignment() : Qt::AlignHCenter);
        _botones << boton;
    }
}

} // namespace tvx::shell
