/*
 * Draws the frame around the shell's pages: navigation lists, a top bar and a page for closed
 * sections. NavRail and NavDrawer take a list of NavItem through establecer, drop their old
 * buttons, build new BotonNav ones and report a click as seleccionado with the position in that
 * list. Nothing here changes the section: the highlight moves when the owner answers the signal by
 * calling establecer again with the new position. TopBar follows the same pattern, showing the
 * values of a DatosBarra and turning its button clicks into signals. AccesoRestringido stands
 * apart and shows the text it was built with.
 */
#include "main/shell_partes.h"

#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/tema.h"
#include "main/secciones.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace tvx::shell {

namespace {

// Writes a colour for a Qt style sheet with all four channels as integers from 0 to 255, so opaque
// black becomes "rgba(0, 0, 0, 255)". Keeping the alpha lets translucent fills, such as the rail's
// badge, go through the same helper as solid ones.
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The pixmap is requested at the parent's device pixel ratio so it stays sharp on scaled screens;
// without a parent the ratio is 1.0. The label is then fixed to the logical size, so a layout can
// neither stretch nor squeeze the icon.
QLabel *imagenIcono(Icono cual, int tamano, const QColor &color, QWidget *padre)
{
    auto *imagen = new QLabel(padre);
    imagen->setPixmap(pixmapIcono(cual, tamano, color, padre ? padre->devicePixelRatioF() : 1.0));
    imagen->setFixedSize(tamano, tamano);
    return imagen;
}

// Empties a layout whose items are widgets, as both navigation lists need before they are filled
// again. takeAt hands over ownership of the item, and a widget item does not own its widget, so
// the two are freed separately.
void vaciar(QBoxLayout *capa)
{
    while (QLayoutItem *item = capa->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop because the widget may be the very button whose
            // click led to this rebuild; deleting it at once would destroy an object still running
            // its own handler. Hiding it first keeps the old button from showing beside the new
            // ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

// Maps an icon name to the icon drawn for it. The table is built on the first call and kept, and a
// name that is not in it, the empty string included, gives the dashboard icon instead of an error.
Icono iconoDeSeccion(const QString &nombre)
{
    static const QHash<QString, Icono> iconos{
        {QStringLiteral("dashboard"), Icono::dashboard},
        {QStringLiteral("point_of_sale"), Icono::puntoDeVenta},
        {QStringLiteral("description"), Icono::documento},
        {QStringLiteral("receipt_long"), Icono::recibo},
        {QStringLiteral("account_balance_wallet"), Icono::cartera},
        {QStringLiteral("payments"), Icono::pagos},
        {QStringLiteral("inventory_2"), Icono::caja},
        {QStringLiteral("people"), Icono::personas},
        {QStringLiteral("local_shipping"), Icono::camion},
        {QStringLiteral("badge"), Icono::gafete},
        {QStringLiteral("settings"), Icono::engrane},
        {QStringLiteral("category"), Icono::categoria},
        {QStringLiteral("verified_user"), Icono::usuarioVerificado},
        {QStringLiteral("bar_chart"), Icono::graficaBarras},
        {QStringLiteral("assignment_return"), Icono::devolucion},
        {QStringLiteral("shield"), Icono::escudo},
        {QStringLiteral("admin_panel_settings"), Icono::panelAdmin},
        {QStringLiteral("history"), Icono::historial},
    };
    return iconos.value(nombre, Icono::dashboard);
}

// ---- navigation buttons -----------------------------------------------------------------------

BotonNav::BotonNav(const NavItem &item, Forma forma, bool actual, QWidget *padre)
    : QAbstractButton(padre), _item(item), _forma(forma), _actual(actual)
{
    // The base class paints nothing here, since paintEvent is overridden, but the text still
    // matters: sizeHint measures it and paintEvent elides it, both through text().
    setText(item.etiqueta);
    setIcon(icono(item.icono, item.color));
    setAccessibleName(item.etiqueta);
    // Carries the section's own number, which is not the position that the rail and the drawer
    // emit in seleccionado; the two differ as soon as the list leaves a section out.
    setProperty("seccion", item.seccion);
    // This has to come before setChecked, which has no effect on a button that is not checkable.
    // Drawer rows therefore stay unchecked even when current. The highlight does not depend on it,
    // because paintEvent reads _actual.
    setCheckable(forma != Forma::fila);
    setChecked(actual);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // A compact button shows no label, so the tooltip is where a mouse user reads its name. The
    // other shapes fix their height alone and take whatever width the layout gives.
    if (forma == Forma::compacto) {
        setToolTip(item.etiqueta);
        setFixedSize(56, 40);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(forma == Forma::fila ? 46 : 42);
    }
    setFont(fuente(tema::textoNormal, actual ? QFont::Bold : QFont::Normal));
}

// Adds up the left margin, the icon, the gap, the text and the right margin: a label 100 px wide
// gives 16 + 22 + 14 + 100 + 16 = 168. These numbers have to stay in step with the positions in
// paintEvent, and the heights with those fixed in the constructor.
QSize BotonNav::sizeHint() const
{
    if (_forma == Forma::compacto)
        return QSize(56, 40);
    const int ancho = 16 + 22 + 14 + fontMetrics().horizontalAdvance(text()) + 16;
    return QSize(ancho, _forma == Forma::fila ? 46 : 42);
}

// Paints from the back forward: background, focus ring, icon and, unless the button is compact,
// the label. The whole look comes from _item, _forma and _actual plus the hover and focus state,
// so a change to any of these needs an update() to be seen.
void BotonNav::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget. Drawer rows get a fixed
    // corner radius, while rail buttons become pills: at a height of 42 the box is 41 high and the
    // radius 20.5.
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radio = _forma == Forma::fila ? 12 : caja.height() / 2;
    QColor fondo = Qt::transparent;
    // Being current wins over being hovered, so the pointer does not change the look of the
    // selected entry. When neither applies, the alpha stays 0 and no background is drawn.
    if (_actual)
        fondo = colorConOpacidad(colores::primario, _forma == Forma::fila ? 0.10 : 0.18);
    else if (underMouse())
        fondo = colorConOpacidad(colores::blanco, 0.06);
    if (fondo.alpha() > 0) {
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(fondo);
        pintor.drawRoundedRect(caja, radio, radio);
    }
    if (hasFocus()) {
        pintor.setPen(QPen(colorConOpacidad(colores::primario, 0.7), 1.5));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRoundedRect(caja.adjusted(1, 1, -1, -1), radio, radio);
    }

    const int lado = 22;
    // Compact buttons centre the icon, at (56 - 22) / 2 = 17, and the other shapes start it at the
    // left margin of 16 that sizeHint counts on.
    const int xIcono = _forma == Forma::compacto ? (width() - lado) / 2 : 16;
    pintor.drawPixmap(xIcono, (height() - lado) / 2,
                      pixmapIcono(_item.icono, lado, _item.color, devicePixelRatioF()));
    if (_forma == Forma::compacto)
        return;
    const int xTexto = xIcono + lado + 14;
    // The right margin here is 12, against 16 in sizeHint, so a button at its hinted width has 4
    // px to spare and its label is not cut. In the 168 px example the area is 168 - 52 - 12 = 104
    // for a text of 100. Narrower buttons end in an ellipsis.
    const QRect area(xTexto, 0, width() - xTexto - 12, height());
    pintor.setFont(font());
    pintor.setPen(_item.color);
    pintor.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                    fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void BotonNav::enterEvent(QEnterEvent *evento)
{
    // The hover fill depends on underMouse(), so entering must request a repaint, and leaveEvent
    // does the same to remove it. update() only schedules the paint, which runs once the hover
    // state has settled.
    update();
    QAbstractButton::enterEvent(evento);
}

void BotonNav::leaveEvent(QEvent *evento)
{
    update();
    QAbstractButton::leaveEvent(evento);
}

// ---- rail -------------------------------------------------------------------------------------

NavRail::NavRail(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("navRail"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // selector names the object, so the fill does not spread to child widgets, and renaming the
    // object would lose it.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#navRail { background: %1; }")
                      .arg(rgba(QColor::fromRgba(colores::superficie))));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(12, 16, 12, 16);
    columna->setSpacing(12);

    auto *insignia = new QLabel(this);
    insignia->setObjectName(QStringLiteral("insigniaTienda"));
    insignia->setFixedSize(48, 48);
    insignia->setAlignment(Qt::AlignCenter);
    insignia->setPixmap(
        pixmapIcono(Icono::tienda, 26, QColor::fromRgba(colores::primario), devicePixelRatioF()));
    insignia->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 14px; }")
                                .arg(rgba(colorConOpacidad(colores::primario, 0.16))));
    columna->addWidget(insignia, 0, Qt::AlignHCenter);

    _lista = new QVBoxLayout;
    _lista->setSpacing(4);
    columna->addLayout(_lista);
    // Takes the spare height, so the buttons that establecer puts in _lista stay together at the
    // top instead of spreading down the rail.
    columna->addStretch(1);
}

// Rebuilds the rail from scratch, so pointers obtained earlier from botones() must not be kept
// across a call. `actual` is a position in `items`, not a section number; a value outside the
// list, such as -1, leaves no entry highlighted.
void NavRail::establecer(const QList<NavItem> &items, int actual, bool extendido)
{
    _extendido = extendido;
    setFixedWidth(extendido ? kAnchoExtendido : kAnchoCompacto);
    vaciar(_lista);
    _botones.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *boton = new BotonNav(
            items[i], extendido ? BotonNav::Forma::extendido : BotonNav::Forma::compacto,
            i == actual, this);
        boton->setObjectName(QStringLiteral("destinoRail"));
        boton->setFocusPolicy(Qt::NoFocus); // a click must not make the rail scroll to it
        // The position is captured by value, so each button keeps its own. It refers to the list
        // passed in this call, and a receiver must look it up in that same list.
        connect(boton, &BotonNav::clicked, this, [this, i] { emit seleccionado(i); });
        // An empty alignment lets an extended button fill the width, 232 - 24 = 208 px inside the
        // margins. A compact one keeps its fixed 56 px and is centred in the 64 px that 88 - 24
        // leaves.
        _lista->addWidget(boton, 0, extendido ? Qt::Alignment() : Qt::AlignHCenter);
        _botones << boton;
    }
}

// ---- drawer -----------------------------------------------------------------------------------

NavDrawer::NavDrawer(QWidget *shell) : QWidget(shell)
{
    setObjectName(QStringLiteral("navDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("panelDrawer"));
    _panel->setAttribute(Qt::WA_StyledBackground, true);
    _panel->setStyleSheet(QStringLiteral("QFrame#panelDrawer { background: %1;"
                                         " border-top-right-radius: 16px;"
                                         " border-bottom-right-radius: 16px; }")
                              .arg(rgba(QColor::fromRgba(colores::superficie))));
    auto *columna = new QVBoxLayout(_panel);
    columna->setContentsMargins(12, 16, 12, 16);
    columna->setSpacing(2);
    _lista = new QVBoxLayout;
    _lista->setSpacing(2);
    columna->addLayout(_lista);
    columna->addStretch(1);
    shell->installEventFilter(this);
}

void NavDrawer::establecer(const QList<NavItem> &items, int indiceActual)
{
    vaciar(_lista);
    _filas.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *fila = new BotonNav(items[i], BotonNav::Forma::fila, i == indiceActual, _panel);
        fila->setObjectName(QStringLiteral("filaDrawer"));
        connect(fila, &BotonNav::clicked, this, [this, i] {
            // The drawer closes before the signal goes out, so a slot connected directly already
            // finds abierto() false. It may also call establecer from there, because vaciar only
            // schedules the deletion of the clicked row.
            cerrar();
            emit seleccionado(i);
        });
        _lista->addWidget(fila);
        _filas << fila;
    }
}

// The geometry is set first because resizes are ignored while the drawer is hidden, so the old one
// may be stale. raise() puts it above sibling widgets created later, and taking the focus lets
// keyPressEvent receive Escape.
void NavDrawer::abrir()
{
    _colocar();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void NavDrawer::cerrar()
{
    hide();
}

void NavDrawer::_colocar()
{
    QWidget *shell = parentWidget();
    setGeometry(shell->rect());
    // The panel is 304 px wide but leaves at least 56 px of backdrop to click on: a 400 px shell
    // gives 304, a 320 px one gives 264. Below 56 px the inner qMax keeps the width at 0 instead
    // of negative.
    _panel->setGeometry(0, 0, qMin(kAnchoPanel, qMax(0, width() - 56)), height());
}

bool NavDrawer::eventFilter(QObject *objeto, QEvent *evento)
{
    // isHidden, not isVisible: opened before the shell was first shown, it must still follow.
    if (objeto == parentWidget() && evento->type() == QEvent::Resize && !isHidden())
        _colocar();
    // The resize is only observed, not consumed: the base class returns false, so the shell still
    // handles its own event.
    return QWidget::eventFilter(objeto, evento);
}

void NavDrawer::mousePressEvent(QMouseEvent *evento)
{
    // A click on the backdrop closes the drawer.
    if (!_panel->geometry().contains(evento->position().toPoint()))
        cerrar();
    QWidget::mousePressEvent(evento);
}

void NavDrawer::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape) {
        cerrar();
        // Returning without calling the base class leaves the event accepted, so Escape closes the
        // drawer and goes no further. Other keys go to the base class, which lets them travel on
        // to the parent.
        return;
    }
    QWidget::keyPressEvent(evento);
}

void NavDrawer::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    // Black at 138 of 255, about 54 %, dims the shell behind. The panel is a child, so it is
    // painted afterwards and stays undimmed.
    pintor.fillRect(rect(), QColor(0, 0, 0, 138));
}

// ---- top bar ----------------------------------------------------------------------------------

QString TopBar::subtitulo()
{
    return QStringLiteral("Sistema administrativo para refaccionaria");
}

TopBar::TopBar(QWidget *padre) : QFrame(padre)
{
    setObjectName(QStringLiteral("topBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QFrame#topBar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(rgba(QColor::fromRgba(colores::fondo)),
                           rgba(QColor::fromRgba(colores::contornoSuave))));

    // The Maximum vertical policy keeps the bar from growing past its size hint, so spare window
    // height goes to the page and not to the bar.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _fila = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _fila->setContentsMargins(16, 12, 16, 12);
    _fila->setSpacing(12);

    // Title block: the menu button (narrow windows) and the title over the subtitle.
    auto *bloque = new QHBoxLayout;
    bloque->setSpacing(8);
    _menu = new QToolButton(this);
    _menu->setObjectName(QStringLiteral("botonMenu"));
    _menu->setIcon(icono(Icono::menu, QColor::fromRgba(colores::texto)));
    _menu->setIconSize(QSize(24, 24));
    _menu->setToolTip(QStringLiteral("Menú"));
    _menu->setAccessibleName(QStringLiteral("Menú"));
    _menu->hide();
    connect(_menu, &QToolButton::clicked, this, &TopBar::menuPulsado);
    bloque->addWidget(_menu, 0, Qt::AlignVCenter);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    _titulo = new EtiquetaLineas(QString(), 2, this);
    _titulo->setObjectName(QStringLiteral("tituloSeccion"));
    _titulo->setFont(fuente(22, QFont::Bold));
    _titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    textos->addWidget(_titulo);
    auto *sub = new EtiquetaRecortada(subtitulo(), this);
    sub->setObjectName(QStringLiteral("subtituloBarra"));
    sub->setFont(fuente(13));
    colorearEtiqueta(sub, QColor::fromRgba(colores::textoSecundario));
    textos->addWidget(sub);
    bloque->addLayout(textos, 1);
    _fila->addLayout(bloque, 1);

    // Actions, wrapping onto further lines when short of room.
    auto *acciones = new QWidget(this);
    // aplicarAncho finds this widget by its object name. Under another name the lookup would give
    // null and the actions would keep their wide-window alignment without any error.
    acciones->setObjectName(QStringLiteral("accionesBarra"));
    auto *flujo = new FlujoLayout(acciones, 8, 8);
    flujo->setContentsMargins(0, 0, 0, 0);
    flujo->setAlineacionLineas(Qt::AlignRight);

    // The style is filled in two passes. The first replaces %1 with the text "%1" itself, which
    // leaves the placeholder in place while the colours go in; the second, once per chip, puts the
    // object name there. The selector then matches that frame alone and not the labels inside it.
    const QString estiloChip =
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
            .arg(QStringLiteral("%1"), rgba(QColor::fromRgba(colores::tarjeta)),
                 rgba(QColor::fromRgba(colores::contornoSuave)));

    auto *chipEmpresa = new QFrame(acciones);
    chipEmpresa->setObjectName(QStringLiteral("chipEmpresa"));
    chipEmpresa->setStyleSheet(estiloChip.arg(QStringLiteral("chipEmpresa")));
    chipEmpresa->setMaximumWidth(180);
    auto *filaEmpresa = new QHBoxLayout(chipEmpresa);
    filaEmpresa->setContentsMargins(10, 6, 12, 6);
    filaEmpresa->setSpacing(8);
    filaEmpresa->addWidget(
        imagenIcono(Icono::negocio, 18, QColor::fromRgba(colores::primario), chipEmpresa));
    _empresa = new EtiquetaLineas(QString(), 2, chipEmpresa);
    _empresa->setObjectName(QStringLiteral("nombreEmpresa"));
    _empresa->setFont(fuente(13, QFont::DemiBold));
    filaEmpresa->addWidget(_empresa, 1);
    flujo->addWidget(chipEmpresa);

    _chipUsuario = new QFrame(acciones);
    _chipUsuario->setObjectName(QStringLiteral("chipUsuario"));
    _chipUsuario->setStyleSheet(estiloChip.arg(QStringLiteral("chipUsuario")));
    _chipUsuario->setMaximumWidth(140);
    auto *filaUsuario = new QHBoxLayout(_chipUsuario);
    filaUsuario->setContentsMargins(10, 6, 12, 6);
    filaUsuario->setSpacing(8);
    filaUsuario->addWidget(
        imagenIcono(Icono::persona, 18, QColor::fromRgba(colores::primario), _chipUsuario));
    auto *datosUsuario = new QVBoxLayout;
    datosUsuario->setSpacing(0);
    _usuario = new EtiquetaRecortada(QString(), _chipUsuario);
    _usuario->setObjectName(QStringLiteral("nombreUsuario"));
    _usuario->setFont(fuente(13, QFont::DemiBold));
    _usuario->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    datosUsuario->addWidget(_usuario);
    _rol = new EtiquetaRecortada(QString(), _chipUsuario);
    _rol->setObjectName(QStringLiteral("rolUsuario"));
    _rol->setFont(fuente(11));
    _rol->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    colorearEtiqueta(_rol, QColor::fromRgba(colores::textoSecundario));
    datosUsuario->addWidget(_rol);
    filaUsuario->addLayout(datosUsuario, 1);
    flujo->addWidget(_chipUsuario);

    _ayuda = new QToolButton(acciones);
    _ayuda->setObjectName(QStringLiteral("botonAyuda"));
    _ayuda->setIcon(icono(Icono::ayuda, QColor::fromRgba(colores::texto)));
    _ayuda->setIconSize(QSize(22, 22));
    _ayuda->setToolTip(QStringLiteral("Ayuda sobre esta sección"));
    _ayuda->setAccessibleName(QStringLiteral("Ayuda sobre esta sección"));
    connect(_ayuda, &QToolButton::clicked, this, &TopBar::ayudaPulsada);
    flujo->addWidget(_ayuda);

    _cuenta = new QToolButton(acciones);
    _cuenta->setObjectName(QStringLiteral("botonCuenta"));
    _cuenta->setIcon(icono(Icono::candado, QColor::fromRgba(colores::texto)));
    _cuenta->setIconSize(QSize(22, 22));
    _cuenta->setToolTip(QStringLiteral("Seguridad de mi cuenta"));
    _cuenta->setAccessibleName(QStringLiteral("Seguridad de mi cuenta"));
    connect(_cuenta, &QToolButton::clicked, this, &TopBar::cuentaPulsada);
    flujo->addWidget(_cuenta);

    _cerrarSesion = crearBoton(QString(), VarianteBoton::tonal, acciones);
    _cerrarSesion->setObjectName(QStringLiteral("botonCerrarSesion"));
    connect(_cerrarSesion, &QPushButton::clicked, this, &TopBar::cerrarSesionPulsado);
    flujo->addWidget(_cerrarSesion);

    _fila->addWidget(acciones, 0);
    // Must stay last, since establecer touches widgets created all through the constructor. The
    // empty data gives a defined first state: no menu button, no user chip and the button reading
    // "Cerrar sesión".
    establecer({});
}

void TopBar::establecer(const DatosBarra &datos)
{
    _menu->setVisible(datos.conMenu);
    _titulo->establecerTexto(datos.titulo);
    _empresa->establecerTexto(datos.companyName);
    // An empty user name hides the whole chip, role included, so a role without a name is not
    // shown.
    _chipUsuario->setVisible(!datos.nombreUsuario.isEmpty());
    _usuario->establecerTexto(datos.nombreUsuario);
    _rol->establecerTexto(datos.rol ? etiquetaRol(datos.rol) : QString());
    _rol->setVisible(datos.rol.has_value());
    // Only the caption and icon change on a PIN device. The button emits cerrarSesionPulsado in
    // both cases, so the receiver has to tell switching user from signing out by itself.
    if (datos.esDispositivoPin) {
        _cerrarSesion->setText(QStringLiteral("Cambiar de usuario"));
        _cerrarSesion->setIcon(icono(Icono::cambiarUsuario, QColor(0xFFE9DDFF)));
    } else {
        _cerrarSesion->setText(QStringLiteral("Cerrar sesión"));
        _cerrarSesion->setIcon(icono(Icono::cerrarSesion, QColor(0xFFE9DDFF)));
    }
}

// Meant to be called on every window resize: it does nothing until the width crosses 720, so going
// from 800 to 900 costs nothing while 720 to 719 stacks the title over the actions. _unaFila
// starts as true to match the row built by the constructor.
void TopBar::aplicarAncho(int anchoVentana)
{
    const bool unaFila = anchoVentana >= 720;
    if (unaFila == _unaFila)
        return;
    _unaFila = unaFila;
    _fila->setDirection(unaFila ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (auto *acciones = findChild<QWidget *>(QStringLiteral("accionesBarra"))) {
        // The cast is unchecked and relies on the constructor having given this widget a
        // FlujoLayout; the condition only covers a missing layout.
        if (auto *flujo = static_cast<FlujoLayout *>(acciones->layout()))
            flujo->setAlineacionLineas(unaFila ? Qt::AlignRight : Qt::AlignLeft);
        acciones->setSizePolicy(unaFila ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                                QSizePolicy::Preferred);
    }
}

// ---- restricted access ------------------------------------------------------------------------

AccesoRestringido::AccesoRestringido(const QString &titulo, const QString &texto, QWidget *padre)
    : QWidget(padre)
{
    setObjectName(QStringLiteral("accesoRestringido"));
    auto *exterior = new QVBoxLayout(this);
    exterior->addStretch(1);
    auto *centro = new QWidget(this);
    centro->setMaximumWidth(420);
    centro->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *columna = new QVBoxLayout(centro);
    columna->setSpacing(12);
    columna->addWidget(imagenIcono(Icono::candado, 56, QColor::fromRgba(colores::error), centro), 0,
                       Qt::AlignHCenter);
    auto *encabezado = crearEtiqueta(QStringLiteral("Acceso restringido"), centro);
    encabezado->setObjectName(QStringLiteral("encabezadoRestringido"));
    encabezado->setFont(fuente(tema::textoGrande + 2, QFont::Bold));
    encabezado->setAlignment(Qt::AlignCenter);
    columna->addWidget(encabezado);
    _texto = crearEtiqueta(texto, centro);
    _texto->setObjectName(QStringLiteral("textoRestringido"));
    _texto->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_texto, QColor::fromRgba(colores::textoSecundario));
    columna->addWidget(_texto);
    auto *fila = new QHBoxLayout;
    fila->addStretch(0);
    // The block has the only non-zero stretch, so it grows first, up to its 420 px limit. What is
    // left over is split between the two side stretches, which keeps it centred in wide windows.
    fila->addWidget(centro, 1);
    fila->addStretch(0);
    exterior->addLayout(fila);
    exterior->addStretch(1);
    setAccessibleName(titulo);
}

QString AccesoRestringido::texto() const
{
    return _texto->text();
}

} // namespace tvx::shell
