/*
 * Builds the bar above the shell's page, with the section title on one side and the company, the
 * user and the action buttons on the other. The constructor creates every widget once; after that
 * establecer only changes texts, icons and visibility, and aplicarAncho only changes the
 * arrangement. The two are independent and can be called in either order. Clicks leave as signals,
 * and the bar itself opens nothing and ends no session.
 */
#include "main/top_bar.h"

#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "main/pintura_shell.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace tvx::shell {

QString TopBar::subtitulo()
{
    return QStringLiteral("Sistema administrativo para refaccionaria");
}

TopBar::TopBar(QWidget *padre) : QFrame(padre)
{
    setObjectName(QStringLiteral("topBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    darAspecto(this,
               {.fondo = QColor(colores::fondo), .bordeInferior = QColor(colores::contornoSuave)});

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The direction of this layout is what aplicarAncho flips later. Left to right agrees with the
    // initial value of _unaFila in the class; if the two differed, the first call could return
    // early and leave the wrong arrangement.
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
    // Hidden until establecer receives conMenu. A hidden widget takes no room in the layout, so
    // the title then starts at the bar's left margin.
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
    // The title block has stretch 1 and the actions 0, so in one row the spare width goes to the
    // title.
    _fila->addLayout(bloque, 1);

    // Actions, wrapping onto further lines when short of room.
    auto *acciones = new QWidget(this);
    // This name is the key aplicarAncho searches for, so the two strings must change together.
    acciones->setObjectName(QStringLiteral("accionesBarra"));
    auto *flujo = new FlujoLayout(acciones, 8, 8);
    flujo->setContentsMargins(0, 0, 0, 0);
    flujo->setAlineacionLineas(Qt::AlignRight);

    // One look shared by both chips, which keeps them alike. Fields of Aspecto not named here keep
    // their defaults.
    const Aspecto estiloChip{
        .fondo = QColor(colores::tarjeta), .borde = QColor(colores::contornoSuave), .radio = 14};

    auto *chipEmpresa = new QFrame(acciones);
    chipEmpresa->setObjectName(QStringLiteral("chipEmpresa"));
    darAspecto(chipEmpresa, estiloChip);
    // Caps the chip so that a long company name cannot push the other actions away. Margins, icon
    // and gap take 10 + 12 + 18 + 8 = 48 px, which leaves the name at most 132 px on each of its
    // two lines.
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
    darAspecto(_chipUsuario, estiloChip);
    // Narrower than the company chip: the same 48 px of margins, icon and gap leave at most 92 px
    // for the name and the role.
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

    // Created without a caption, because its text and icon depend on the kind of device and
    // establecer sets them.
    _cerrarSesion = crearBoton(QString(), VarianteBoton::tonal, acciones);
    _cerrarSesion->setObjectName(QStringLiteral("botonCerrarSesion"));
    connect(_cerrarSesion, &QPushButton::clicked, this, &TopBar::cerrarSesionPulsado);
    flujo->addWidget(_cerrarSesion);

    _fila->addWidget(acciones, 0);
    // Runs after everything is built, because establecer uses the widgets without null checks.
    // With default data the bar starts with empty labels, no menu button and no user chip.
    establecer({});
}

// Replaces everything shown, so the caller passes the full set of values each time: a field left
// at its default clears what was there before, and an empty nombreUsuario removes the user chip.
void TopBar::establecer(const DatosBarra &datos)
{
    _menu->setVisible(datos.conMenu);
    _titulo->establecerTexto(datos.titulo);
    _empresa->establecerTexto(datos.companyName);
    _chipUsuario->setVisible(!datos.nombreUsuario.isEmpty());
    _usuario->establecerTexto(datos.nombreUsuario);
    _rol->establecerTexto(datos.rol ? etiquetaRol(*datos.rol) : QString());
    // Without a role the line is hidden as well as emptied, so the name does not share the chip
    // with a blank row.
    _rol->setVisible(datos.rol.has_value());
    // The same button serves both cases and emits the same cerrarSesionPulsado signal; only what
    // the user reads and sees differs.
    if (datos.esDispositivoPin) {
        _cerrarSesion->setText(QStringLiteral("Cambiar de usuario"));
        _cerrarSesion->setIcon(
            icono(Icono::cambiarUsuario, QColor(colores::sobreContenedorPrimario)));
    } else {
        _cerrarSesion->setText(QStringLiteral("Cerrar sesión"));
        _cerrarSesion->setIcon(
            icono(Icono::cerrarSesion, QColor(colores::sobreContenedorPrimario)));
    }
}

// Switches between one row and two. A width of exactly 720 still gives one row and 719 gives two;
// calls that stay on the same side of the limit return at once, so a resize handler can call it
// freely.
void TopBar::aplicarAncho(int anchoVentana)
{
    const bool unaFila = anchoVentana >= 720;
    if (unaFila == _unaFila)
        return;
    _unaFila = unaFila;
    _fila->setDirection(unaFila ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (auto *acciones = findChild<QWidget *>(QStringLiteral("accionesBarra"))) {
        // Valid because the constructor gave this widget a FlujoLayout; the static cast does not
        // check the type.
        if (auto *flujo = static_cast<FlujoLayout *>(acciones->layout()))
            flujo->setAlineacionLineas(unaFila ? Qt::AlignRight : Qt::AlignLeft);
        // Stacked under the title, the actions ask for the full width so that more of them fit on
        // a line, and they line up on the left below it. In one row they go back to their
        // preferred width.
        acciones->setSizePolicy(unaFila ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                                QSizePolicy::Preferred);
    }
}

} // namespace tvx::shell
