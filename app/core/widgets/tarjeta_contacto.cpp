/*
 * Builds a contact card as one column: icon and menu on top, then name, tags and action buttons.
 * The menu entries and the bottom buttons feed the same two signals, so a listener connects once
 * for both routes. The signals carry no contact; whoever listens must know which one the card
 * shows now. establecer() rewrites only the texts, so the widgets and their connections survive
 * when the card is reused.
 */
#include "core/widgets/tarjeta_contacto.h"

#include "core/widgets/campo_info.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/mini_tag.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// The parent owns the button. Its object name and click connection are left to the caller.
QToolButton *botonIcono(Icono cual, const QColor &color, const QString &tooltip, QWidget *padre)
{
    auto *boton = new QToolButton(padre);
    boton->setToolTip(tooltip);
    boton->setIcon(icono(cual, color));
    boton->setIconSize(QSize(20, 20));
    boton->setAutoRaise(true);
    boton->setCursor(Qt::PointingHandCursor);
    return boton;
}

} // namespace

TarjetaContacto::TarjetaContacto(Icono cual, const QString &nombre,
                                 const std::optional<QString> &telefono,
                                 const std::optional<QString> &email, const QString &tooltipInfo,
                                 QWidget *padre)
    : QFrame(padre)
{
    setObjectName(u"tarjetaContacto"_s);
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(18, 16, 18, 12);
    columna->setSpacing(10);

    // Created without a parent: addLayout() below adopts it, while its widgets already belong to
    // the card.
    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(4);
    auto *imagen = new QLabel(this);
    imagen->setObjectName(u"iconoContacto"_s);
    imagen->setFixedSize(40, 40);
    imagen->setAlignment(Qt::AlignCenter);
    marcarPieza(imagen, "chipInfo");
    imagen->setPixmap(pixmapIcono(cual, 22, QColor(colores::primario), devicePixelRatioF()));
    arriba->addWidget(imagen);
    arriba->addStretch(1);
    arriba->addWidget(botonInfo([this] { emit informacionPedida(); }, tooltipInfo, this));
    auto *botonMenu = new QToolButton(this);
    botonMenu->setObjectName(u"menuAcciones"_s);
    botonMenu->setAutoRaise(true);
    botonMenu->setIcon(icono(Icono::menu));
    botonMenu->setToolTip(u"Acciones"_s);
    botonMenu->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the button is made the menu's parent and frees it.
    _menu = new QMenu(botonMenu);
    QAction *editar = _menu->addAction(u"Editar"_s);
    // The data gives code that goes through menu() a key for the action that does not depend on
    // its visible text.
    editar->setData(u"editar"_s);
    connect(editar, &QAction::triggered, this, &TarjetaContacto::edicionPedida);
    QAction *eliminar = _menu->addAction(u"Eliminar"_s);
    eliminar->setData(u"eliminar"_s);
    connect(eliminar, &QAction::triggered, this, &TarjetaContacto::eliminacionPedida);
    botonMenu->setMenu(_menu);
    arriba->addWidget(botonMenu);
    columna->addLayout(arriba);

    _nombre = new EtiquetaLineas(nombre, 2, this);
    _nombre->setObjectName(u"nombre"_s);
    _nombre->setFont(fuente(tema::textoGrande, QFont::Bold));
    columna->addWidget(_nombre);

    // The tags get a widget of their own so that the flow layout can wrap them apart from the
    // column.
    auto *tags = new QWidget(this);
    auto *flujo = new FlujoLayout(tags, 6, 6);
    flujo->setContentsMargins(0, 0, 0, 0);
    _telefono = new MiniTag(Icono::telefono, telefono.value_or(u"Sin teléfono"_s), tags);
    flujo->addWidget(_telefono);
    _email = new MiniTag(Icono::correo, email.value_or(u"Sin email"_s), tags);
    flujo->addWidget(_email);
    columna->addWidget(tags);
    // Takes the spare height when the card is stretched, which keeps the actions at the bottom.
    columna->addStretch(1);

    _acciones = new QHBoxLayout;
    _acciones->setSpacing(2);
    // This stretch must stay at index 0: it pushes the buttons right, and agregarBoton() counts on
    // it.
    _acciones->addStretch(1);
    auto *botonEditar =
        botonIcono(Icono::editar, QColor(colores::textoSecundario), u"Editar"_s, this);
    botonEditar->setObjectName(u"editar"_s);
    connect(botonEditar, &QToolButton::clicked, this, &TarjetaContacto::edicionPedida);
    _acciones->addWidget(botonEditar);
    auto *botonEliminar =
        botonIcono(Icono::eliminar, QColor(colores::acentoRojo), u"Eliminar"_s, this);
    botonEliminar->setObjectName(u"eliminar"_s);
    connect(botonEliminar, &QToolButton::clicked, this, &TarjetaContacto::eliminacionPedida);
    _acciones->addWidget(botonEliminar);
    columna->addLayout(_acciones);
}

// A missing phone or e-mail shows the same fallback text as in the constructor; a present but
// empty string is shown as it is.
void TarjetaContacto::establecer(const QString &nombre, const std::optional<QString> &telefono,
                                 const std::optional<QString> &email)
{
    _nombre->establecerTexto(nombre);
    _telefono->establecerTexto(telefono.value_or(u"Sin teléfono"_s));
    _email->establecerTexto(email.value_or(u"Sin email"_s));
}

QToolButton *TarjetaContacto::agregarBoton(Icono cual, const QColor &color, const QString &tooltip)
{
    auto *boton = botonIcono(cual, color, tooltip, this);
    // Index 1 is just after the stretch, so the newest button goes leftmost: adding A and then B
    // gives B, A, Editar, Eliminar.
    _acciones->insertWidget(1, boton);
    return boton;
}

} // namespace tvx
