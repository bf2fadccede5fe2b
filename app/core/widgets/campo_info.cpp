/*
 * Builds the read-only detail dialog and the small pieces that go with it. From top to bottom the
 * dialog has a heading, a column of rows followed by the caller's extra widgets, and a close
 * button; only the middle scrolls. Its height is worked out from the content, so the rows and
 * extras are in place before the scroll area is sized. The dialog owns what is put in it, opens
 * without blocking and takes it all along when it is destroyed.
 */
#include "core/widgets/campo_info.h"

#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx {

namespace {

QLabel *leyenda(const QString &texto, QWidget *padre)
{
    auto *etiqueta = crearEtiqueta(texto, padre);
    etiqueta->setFont(fuente(tema::textoPequeno, QFont::Bold));
    colorearEtiqueta(etiqueta, QColor(colores::gris));
    return etiqueta;
}

} // namespace

QDialog *mostrarInfoDetalle(QWidget *contexto, const QList<CampoInfo> &filas, Icono icono,
                            const QString &titulo, OpcionesInfoDetalle opciones)
{
    auto *dialogo = new QDialog(contexto);
    dialogo->setObjectName(QStringLiteral("tvxInfoDetalle"));
    // The returned pointer is good only until the dialog closes; a caller that keeps it needs a
    // QPointer.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(titulo);
    const int ancho = dialogMaxWidth(contexto, 440);

    auto *columna = new QVBoxLayout(dialogo);
    columna->setContentsMargins(24, 22, 16, 14);
    columna->setSpacing(16);

    auto *encabezado = new QHBoxLayout;
    encabezado->setSpacing(10);
    auto *imagen = new QLabel(dialogo);
    imagen->setPixmap(
        pixmapIcono(icono, 20, QColor(colores::primario), dialogo->devicePixelRatioF()));
    encabezado->addWidget(imagen, 0, Qt::AlignTop);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *etiquetaTitulo = new EtiquetaRecortada(titulo, dialogo);
    etiquetaTitulo->setObjectName(QStringLiteral("titulo"));
    etiquetaTitulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    textos->addWidget(etiquetaTitulo);
    if (!opciones.subtitulo.isEmpty()) {
        auto *subtitulo = crearEtiqueta(opciones.subtitulo, dialogo);
        subtitulo->setObjectName(QStringLiteral("subtitulo"));
        subtitulo->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(subtitulo, QColor(colores::gris));
        textos->addWidget(subtitulo);
    }
    encabezado->addLayout(textos, 1);
    columna->addLayout(encabezado);

    // Made without a parent: the scroll area takes it over in setWidget.
    auto *contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("contenido"));
    contenido->setFixedWidth(ancho);
    auto *lista = new QVBoxLayout(contenido);
    lista->setContentsMargins(0, 0, 8, 0);
    lista->setSpacing(12);
    for (const CampoInfo &fila : filas) {
        if (fila.valor.trimmed().isEmpty())
            continue;
        auto *bloque = new QWidget(contenido);
        bloque->setObjectName(QStringLiteral("fila"));
        auto *filaLayout = new QVBoxLayout(bloque);
        filaLayout->setContentsMargins(0, 0, 0, 0);
        filaLayout->setSpacing(2);
        filaLayout->addWidget(leyenda(fila.etiqueta, bloque));
        auto *valor = crearEtiqueta(fila.valor, bloque);
        valor->setObjectName(QStringLiteral("valor"));
        valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        filaLayout->addWidget(valor);
        lista->addWidget(bloque);
    }
    // Adding an extra makes it a child of the dialog's content, so it dies with the dialog and
    // can't serve a second one. Null entries are skipped.
    for (QWidget *extra : std::as_const(opciones.extra)) {
        if (extra)
            lista->addWidget(extra);
    }
    // Takes the spare height when the area is taller than the rows, which would otherwise spread
    // apart.
    lista->addStretch(1);

    auto *desplazable = new QScrollArea(dialogo);
    desplazable->setWidget(contenido);
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable->setFixedWidth(ancho + 12);
    const int altoContenido = contenido->sizeHint().height();
    // With 300 px of content and a limit of 560 the area runs from 302 to 560 px.
    desplazable->setMinimumHeight(qMin(altoContenido, dialogMaxHeight(contexto, 560)) + 2);
    desplazable->setMaximumHeight(dialogMaxHeight(contexto, 560));
    columna->addWidget(desplazable, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    auto *cerrar = crearBoton(QStringLiteral("Cerrar"), VarianteBoton::texto, dialogo);
    QObject::connect(cerrar, &QPushButton::clicked, dialogo, &QDialog::accept);
    botones->addWidget(cerrar);
    columna->addLayout(botones);

    // Modal to its parent window, without the nested event loop that exec() would run.
    dialogo->open();
    return dialogo;
}

// The block has no parent until the caller places it, and takes `contenido` as its child; a null
// one leaves just the caption.
QWidget *seccionInfo(const QString &titulo, QWidget *contenido)
{
    auto *bloque = new QWidget;
    auto *columna = new QVBoxLayout(bloque);
    columna->setContentsMargins(0, 0, 0, 12);
    columna->setSpacing(6);
    columna->addWidget(leyenda(titulo, bloque));
    if (contenido)
        columna->addWidget(contenido);
    return bloque;
}

QToolButton *botonInfo(std::function<void()> accion, const QString &tooltip, QWidget *padre)
{
    auto *boton = new QToolButton(padre);
    boton->setIcon(icono(Icono::info, QColor(colores::textoSecundario)));
    boton->setIconSize(QSize(20, 20));
    boton->setToolTip(tooltip);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setAutoRaise(true);
    // An empty function is left unconnected, since calling it would throw. The action is stored
    // with the connection, so whatever it captures by reference must live as long as the button.
    if (accion)
        QObject::connect(boton, &QToolButton::clicked, boton,
                         [accion = std::move(accion)] { accion(); });
    return boton;
}

} // namespace tvx
