/*
 * Shows one user as a card that can be given another user without being rebuilt. The constructor
 * makes the widgets once, and establecerUsuario fills them, first at the end of the constructor
 * and then for each new user. One table of actions drives both the row of buttons and the menu,
 * and either way the choice leaves through accionElegida with the action's identifier; the card
 * carries out none of them. Two pairs of lists are matched by position: the actions with their
 * buttons, and the tags with their texts.
 */
#include "pages/usuarios/tarjeta_usuario.h"

#include "core/widgets/caja_pintada.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/usuarios/dialogos_usuario.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// A small icon and one line of text in a pill; its text is set for each user.
class MiniTagUsuario : public QFrame
{
public:
    MiniTagUsuario(Icono cual, QWidget *padre) : QFrame(padre)
    {
        marcarPieza(this, "chipInfo");
        // Tied to the 190 in establecer: margins 8 and 10, icon 14 and spacing 6 make 38, and 230
        // - 38 leaves 192, so text cut at 190 fits with 2 to spare. Changing any of these means
        // redoing that sum.
        setMaximumWidth(230);
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(8, 3, 10, 3);
        fila->setSpacing(6);
        auto *imagen = new QLabel(this);
        imagen->setPixmap(
            pixmapIcono(cual, 14, QColor(colores::primario), devicePixelRatioF()));
        fila->addWidget(imagen);
        _texto = new QLabel(this);
        _texto->setTextFormat(Qt::PlainText);
        _texto->setFont(fuente(tema::textoPequeno));
        fila->addWidget(_texto);
        // Maximum keeps the pill from stretching beyond the width its text needs.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    // Shows the text cut to fit and offers the whole of it as a tooltip. Qt treats a null QString
    // as equal to an empty one, so the isNull() test lets a first empty text through instead of
    // taking it for a repeat.
    void establecer(const QString &texto)
    {
        // Rebound cards mostly pass the same role again: cutting it means shaping it.
        if (texto == _completo && !_completo.isNull())
            return;
        // The whole text is kept, because the label may hold a cut one that would not compare
        // equal next time.
        _completo = texto;
        // The pill is at most 230 wide: the icon, the spacing and the margins take 38 of them.
        const QString recortado =
            QFontMetrics(_texto->font()).elidedText(texto, Qt::ElideRight, 190);
        _texto->setText(recortado);
        // An empty tooltip also clears the one left by an earlier, longer text.
        setToolTip(recortado != texto ? texto : QString());
    }

private:
    QLabel *_texto;
    QString _completo;
};

// The identifier in valor is what the signal carries; the other fields only affect how the action
// looks in the menu and on its button.
struct Accion
{
    const char *valor;
    QString etiquetaMenu;
    QString tooltip;
    Icono icono;
};

// Built once and kept for the life of the program, so references to its entries stay valid. Its
// order is that of the buttons and of the menu, and establecerUsuario uses the same index for the
// table and for _todosLosBotones.
const QList<Accion> &todasLasAcciones()
{
    static const QList<Accion> acciones = {
        {TarjetaUsuario::editar, u"Editar rol / activar-desactivar"_s, u"Editar rol / activo"_s,
         Icono::editar},
        {TarjetaUsuario::resetearPassword, u"Resetear contraseña"_s, u"Resetear contraseña"_s,
         Icono::candado},
        {TarjetaUsuario::configurarPin, u"PIN de login rápido"_s, u"PIN de login rápido"_s,
         Icono::usuarioVerificado},
        {TarjetaUsuario::eliminar, u"Eliminar"_s, u"Eliminar"_s, Icono::eliminar},
    };
    return acciones;
}

} // namespace

TarjetaUsuario::TarjetaUsuario(const Usuario &usuario, QWidget *padre) : QFrame(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(18, 16, 18, 14);
    columna->setSpacing(10);

    auto *arriba = new QHBoxLayout;
    auto *insignia = new QLabel(this);
    insignia->setFixedSize(44, 44);
    insignia->setAlignment(Qt::AlignCenter);
    insignia->setPixmap(
        pixmapIcono(Icono::gafete, 24, QColor(colores::primario), devicePixelRatioF()));
    insignia->setAutoFillBackground(true);
    QPalette paleta = insignia->palette();
    paleta.setColor(QPalette::Window, colorConOpacidad(colores::primario, 0.16));
    insignia->setPalette(paleta);
    arriba->addWidget(insignia);
    arriba->addStretch(1);
    _info = tvx::botonInfo([this] { emit infoPedida(); },
                           u"Ver información completa del usuario"_s, this);
    arriba->addWidget(_info);

    auto *menu = new QToolButton(this);
    menu->setAutoRaise(true);
    menu->setIcon(icono(Icono::menu));
    menu->setToolTip(u"Acciones"_s);
    menu->setPopupMode(QToolButton::InstantPopup);
    // Left empty here; establecerUsuario adds the entries that suit the user's role.
    _menu = new QMenu(menu);
    menu->setMenu(_menu);
    arriba->addWidget(menu);
    columna->addLayout(arriba);

    _nombre = new EtiquetaLineas(QString(), 2, this);
    _nombre->setFont(fuente(tema::textoGrande, QFont::Bold));
    columna->addWidget(_nombre);

    auto *tags = new QWidget(this);
    auto *flujo = new FlujoLayout(tags, 6, 6);
    flujo->setContentsMargins(0, 0, 0, 0);
    // The order must be that of textos in establecerUsuario: email, role, PIN, inactive. Swapping
    // two icons here alone would put them beside the wrong text.
    for (Icono cual : {Icono::correo, Icono::gafete, Icono::candado, Icono::advertencia}) {
        auto *tag = new MiniTagUsuario(cual, tags);
        flujo->addWidget(tag);
        _tags.append(tag);
    }
    columna->addWidget(tags);
    columna->addStretch(1);

    auto *abajo = new QHBoxLayout;
    abajo->setSpacing(2);
    abajo->addStretch(1);
    // A button is made for each action, whatever the role, and is later shown or hidden; this
    // keeps the positions equal to those of the table.
    for (const Accion &accion : todasLasAcciones()) {
        auto *boton = new QToolButton(this);
        boton->setAutoRaise(true);
        boton->setCursor(Qt::PointingHandCursor);
        boton->setIconSize(QSize(20, 20));
        const QColor color = QString::fromLatin1(accion.valor) == QLatin1StringView(eliminar)
                                 ? QColor(colores::error)
                                 : QColor(colores::textoSecundario);
        boton->setIcon(icono(accion.icono, color));
        boton->setToolTip(accion.tooltip);
        const QString valor = QString::fromLatin1(accion.valor);
        boton->setProperty("accion", valor);
        connect(boton, &QToolButton::clicked, this, [this, valor] { emit accionElegida(valor); });
        abajo->addWidget(boton);
        _todosLosBotones.append(boton);
    }
    columna->addLayout(abajo);
    // Last, because it uses the name, the tags, the menu and the buttons made above.
    establecerUsuario(usuario);
}

void TarjetaUsuario::establecerUsuario(const Usuario &usuario)
{
    _usuario = usuario;
    _nombre->establecerTexto(usuario.nombre);

    // An administrator has no PIN action. A rebound card mostly keeps the same actions, and
    // rebuilding the menu for each keystroke costs as much as the rest of the card.
    const bool conPin = rolDesdeServidor(usuario.rol) != Rol::administrador;
    // Going from cashier to warehouse keeper leaves the menu as it is; going to administrator
    // rebuilds it with three entries instead of four.
    if (_accionesConPin != conPin) {
        _accionesConPin = conPin;
        // Clearing the menu deletes the actions it owns, and their connections with them, so no
        // choice is emitted twice after a rebuild. _botones only forgets its pointers: the buttons
        // live on in _todosLosBotones.
        _menu->clear();
        _botones.clear();
        for (qsizetype i = 0; i < todasLasAcciones().size(); ++i) {
            const Accion &accion = todasLasAcciones().at(i);
            const bool mostrar =
                conPin || QLatin1StringView(accion.valor) != QLatin1StringView(configurarPin);
            _todosLosBotones.at(i)->setVisible(mostrar);
            if (!mostrar)
                continue;
            _botones.append(_todosLosBotones.at(i));
            const QString valor = QString::fromLatin1(accion.valor);
            QAction *entrada = _menu->addAction(accion.etiquetaMenu);
            entrada->setData(valor);
            connect(entrada, &QAction::triggered, this,
                    [this, valor] { emit accionElegida(valor); });
        }
    }

    // An absent text hides its tag. An active cashier with an email and no PIN shows two tags; an
    // inactive one with a provisional email and a PIN shows all four.
    const std::optional<QString> textos[] = {
        usuario.correoProvisional ? u"Sin correo (solo PIN)"_s : usuario.email,
        usuario.rol,
        usuario.tienePin ? std::optional(u"PIN configurado"_s) : std::nullopt,
        !usuario.activo ? std::optional(u"Inactivo"_s) : std::nullopt,
    };
    _etiquetas.clear();
    for (int i = 0; i < _tags.size(); ++i) {
        // The cast holds because the constructor appends only MiniTagUsuario objects to _tags.
        auto *tag = static_cast<MiniTagUsuario *>(_tags.at(i));
        tag->setVisible(textos[i].has_value());
        if (textos[i]) {
            tag->establecer(*textos[i]);
            // Holds the whole texts of the visible tags, not the cut ones on screen.
            _etiquetas.append(*textos[i]);
        }
    }
}

void TarjetaUsuario::paintEvent(QPaintEvent *evento)
{
    // The card's rounded background, drawn here rather than by the style rules (caja_pintada.h).
    QPainter pintor(this);
    // The event's region goes along so that the painting can be limited to the part that needs it.
    // QFrame's own painting is not called; this box takes its place.
    pintarCaja(pintor, evento->region(), rect(), estiloTarjeta());
}

} // namespace tvx
