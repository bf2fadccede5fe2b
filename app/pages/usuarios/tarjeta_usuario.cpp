#include "pages/usuarios/tarjeta_usuario.h"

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
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// A small icon and one line of text in a pill.
QWidget *miniTag(Icono cual, const QString &texto)
{
    auto *marco = new QFrame;
    marcarPieza(marco, "chipInfo");
    marco->setMaximumWidth(230);
    auto *fila = new QHBoxLayout(marco);
    fila->setContentsMargins(8, 3, 10, 3);
    fila->setSpacing(6);
    auto *imagen = new QLabel(marco);
    imagen->setPixmap(pixmapIcono(cual, 14, QColor(colores::primario), marco->devicePixelRatioF()));
    fila->addWidget(imagen);
    auto *etiqueta = new QLabel(marco);
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setFont(fuente(tema::textoPequeno));
    // The pill is at most 230 wide: the icon, the spacing and the margins take 38 of them.
    const QString recortado = QFontMetrics(etiqueta->font()).elidedText(texto, Qt::ElideRight, 190);
    etiqueta->setText(recortado);
    if (recortado != texto)
        marco->setToolTip(texto);
    fila->addWidget(etiqueta);
    marco->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return marco;
}

struct Accion
{
    const char *valor;
    QString etiquetaMenu;
    QString tooltip;
    Icono icono;
};

} // namespace

TarjetaUsuario::TarjetaUsuario(const Usuario &usuario, QWidget *padre)
    : QFrame(padre), _usuario(usuario)
{
    marcarComoTarjeta(this);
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

    const bool conPin = rolDesdeServidor(usuario.rol) != Rol::administrador;
    QList<Accion> acciones = {
        {editar, u"Editar rol / activar-desactivar"_s, u"Editar rol / activo"_s, Icono::editar},
        {resetearPassword, u"Resetear contraseña"_s, u"Resetear contraseña"_s, Icono::candado},
    };
    if (conPin)
        acciones.append({configurarPin, u"PIN de login rápido"_s, u"PIN de login rápido"_s,
                         Icono::usuarioVerificado});
    acciones.append({eliminar, u"Eliminar"_s, u"Eliminar"_s, Icono::eliminar});

    auto *menu = new QToolButton(this);
    menu->setAutoRaise(true);
    menu->setIcon(icono(Icono::menu));
    menu->setToolTip(u"Acciones"_s);
    menu->setPopupMode(QToolButton::InstantPopup);
    _menu = new QMenu(menu);
    for (const Accion &accion : std::as_const(acciones)) {
        QAction *entrada = _menu->addAction(accion.etiquetaMenu);
        entrada->setData(QString::fromLatin1(accion.valor));
        const QString valor = QString::fromLatin1(accion.valor);
        connect(entrada, &QAction::triggered, this, [this, valor] { emit accionElegida(valor); });
    }
    menu->setMenu(_menu);
    arriba->addWidget(menu);
    columna->addLayout(arriba);

    auto *nombre = new EtiquetaLineas(usuario.nombre, 2, this);
    nombre->setFont(fuente(tema::textoGrande, QFont::Bold));
    columna->addWidget(nombre);

    auto *tags = new QWidget(this);
    auto *flujo = new FlujoLayout(tags, 6, 6);
    flujo->setContentsMargins(0, 0, 0, 0);
    auto agregarTag = [&](Icono cual, const QString &texto) {
        _etiquetas.append(texto);
        flujo->addWidget(miniTag(cual, texto));
    };
    if (usuario.correoProvisional)
        agregarTag(Icono::correo, u"Sin correo (solo PIN)"_s);
    else
        agregarTag(Icono::correo, usuario.email);
    agregarTag(Icono::gafete, usuario.rol);
    if (usuario.tienePin)
        agregarTag(Icono::candado, u"PIN configurado"_s);
    if (!usuario.activo)
        agregarTag(Icono::advertencia, u"Inactivo"_s);
    columna->addWidget(tags);
    columna->addStretch(1);

    auto *abajo = new QHBoxLayout;
    abajo->setSpacing(2);
    abajo->addStretch(1);
    for (const Accion &accion : std::as_const(acciones)) {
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
        _botones.append(boton);
    }
    columna->addLayout(abajo);
}

} // namespace tvx
