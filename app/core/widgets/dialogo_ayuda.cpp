/*
 * Turns a section's roles into coloured badges and shows the section's help in a modal dialog.
 * `insigniasDeRoles` decides only text and colour; `mostrarAyudaSeccion` makes an
 * `EtiquetaInsignia` from each badge it is given, above a scrolling body with the description and
 * the numbered steps. The dialog is filled from top to bottom, then measured at its final width,
 * because the height of wrapped text depends on it, and opened last.
 */
#include "core/widgets/dialogo_ayuda.h"

#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx {

QList<InsigniaRol> insigniasDeRoles(const QList<Rol> &roles, bool soloSuperAdmin)
{
    // The owner-only flag wins over `roles`, whatever the list holds. After it, an empty list
    // means no restriction, not that nobody has access.
    if (soloSuperAdmin)
        return {{QStringLiteral("Solo el dueño de la plataforma"), colores::error}};
    if (roles.isEmpty())
        return {{QStringLiteral("Todos los roles"), colores::informacion}};
    // One badge per entry, in the order given; a repeated role gives a repeated badge.
    QList<InsigniaRol> insignias;
    for (const Rol rol : roles) {
        switch (rol) {
        case Rol::administrador:
            insignias.append({etiquetaRol(rol), colores::exito});
            break;
        case Rol::cajero:
            insignias.append({etiquetaRol(rol), colores::informacion});
            break;
        case Rol::almacenista:
            insignias.append({etiquetaRol(rol), colores::aviso});
            break;
        case Rol::otro:
            insignias.append({etiquetaRol(rol), colores::gris});
            break;
        }
    }
    return insignias;
}

EtiquetaInsignia::EtiquetaInsignia(const QString &texto, QRgb color, QWidget *padre) : QLabel(padre)
{
    setObjectName(QStringLiteral("tvxInsignia"));
    // Keeps QLabel from detecting markup in the text and drawing it as rich text.
    setTextFormat(Qt::PlainText);
    setText(texto);
    setFont(fuente(tema::textoPequeno, QFont::Bold));
    darAspecto(this, {.fondo = colorConOpacidad(color, 0.15),
                      .texto = QColor(color),
                      .borde = colorConOpacidad(color, 0.40),
                      .radio = 11,
                      .rellenoV = 3,
                      .rellenoH = 10});
}

QDialog *mostrarAyudaSeccion(QWidget *pagina, const QString &textoTitulo, Icono iconoSeccion,
                             const QList<InsigniaRol> &listaInsignias, const ContenidoAyuda &ayuda)
{
    auto *dialogo = new QDialog(pagina);
    dialogo->setObjectName(QStringLiteral("tvxAyudaSeccion"));
    // Closing frees the dialog, so a caller that keeps the returned pointer past that needs a
    // QPointer.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(textoTitulo);
    const int ancho = dialogMaxWidth(pagina, 480);
    dialogo->setFixedWidth(ancho);
    dialogo->setMaximumHeight(dialogMaxHeight(pagina, 560));

    auto *columna = new QVBoxLayout(dialogo);
    columna->setContentsMargins(22, 20, 14, 20);
    columna->setSpacing(14);

    auto *encabezado = new QHBoxLayout;
    encabezado->setSpacing(12);
    auto *mosaico = new QLabel(dialogo);
    mosaico->setObjectName(QStringLiteral("tvxMosaicoAyuda"));
    mosaico->setFixedSize(40, 40);
    mosaico->setAlignment(Qt::AlignCenter);
    darAspecto(mosaico, {.fondo = colorConOpacidad(colores::primario, 0.16), .radio = 12});
    mosaico->setPixmap(
        pixmapIcono(iconoSeccion, 22, QColor(colores::primario), dialogo->devicePixelRatioF()));
    encabezado->addWidget(mosaico);
    auto *titulo = new EtiquetaRecortada(textoTitulo, dialogo);
    titulo->setObjectName(QStringLiteral("titulo"));
    titulo->setFont(fuente(20, QFont::Black));
    encabezado->addWidget(titulo, 1);
    auto *cerrar = new QToolButton(dialogo);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    cerrar->setIcon(icono(Icono::cerrar, QColor(colores::textoSecundario)));
    cerrar->setIconSize(QSize(20, 20));
    cerrar->setCursor(Qt::PointingHandCursor);
    QObject::connect(cerrar, &QToolButton::clicked, dialogo, &QDialog::reject);
    encabezado->addWidget(cerrar, 0, Qt::AlignTop);
    columna->addLayout(encabezado);

    auto *insignias = new QWidget(dialogo);
    insignias->setObjectName(QStringLiteral("insignias"));
    auto *flujo = new FlujoLayout(insignias, 8, 8);
    for (const InsigniaRol &insignia : listaInsignias)
        flujo->addWidget(new EtiquetaInsignia(insignia.texto, insignia.color, insignias));
    columna->addWidget(insignias);

    // Made without a parent: `setWidget` below hands it to the scroll area, which then owns it.
    auto *contenido = new QWidget;
    auto *cuerpo = new QVBoxLayout(contenido);
    cuerpo->setContentsMargins(0, 0, 8, 0);
    cuerpo->setSpacing(10);
    auto *descripcion = crearEtiqueta(ayuda.descripcion, contenido);
    descripcion->setObjectName(QStringLiteral("descripcion"));
    cuerpo->addWidget(descripcion);
    cuerpo->addSpacing(6);
    auto *comoSeUsa = crearEtiqueta(QStringLiteral("Cómo se usa"), contenido);
    comoSeUsa->setFont(fuente(16, QFont::Bold));
    cuerpo->addWidget(comoSeUsa);
    for (qsizetype i = 0; i < ayuda.pasos.size(); ++i) {
        auto *fila = new QHBoxLayout;
        fila->setSpacing(10);
        auto *numero = crearEtiqueta(QString::number(i + 1), contenido);
        numero->setWordWrap(false);
        numero->setObjectName(QStringLiteral("tvxNumeroPaso"));
        numero->setFixedSize(24, 24);
        numero->setAlignment(Qt::AlignCenter);
        numero->setFont(fuente(tema::textoPequeno, QFont::Bold));
        darAspecto(numero, {.fondo = QColor(colores::primario),
                            .texto = QColor(colores::sobrePrimario),
                            .radio = 12});
        // Held at the top, so the number stays beside the start of a step that takes several
        // lines.
        fila->addWidget(numero, 0, Qt::AlignTop);
        auto *paso = crearEtiqueta(ayuda.pasos.at(i), contenido);
        paso->setObjectName(QStringLiteral("paso"));
        fila->addWidget(paso, 1);
        cuerpo->addLayout(fila);
    }
    // Takes up spare height, so a short text stays at the top instead of spreading its rows.
    cuerpo->addStretch(1);

    auto *desplazable = new QScrollArea(dialogo);
    desplazable->setObjectName(QStringLiteral("desplazable"));
    desplazable->setWidget(contenido);
    // The body follows the viewport's width and its text wraps again; with the horizontal bar off,
    // a wider body would be cut.
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columna->addWidget(desplazable, 1);

    // Tall enough for the whole text when the window allows it; it scrolls otherwise.
    contenido->setFixedWidth(ancho - 22 - 14 - 12);
    // With `ancho` at 480 the badges are measured at 480 - 36 = 444, the width inside the side
    // margins of 22 and 14, and the body at 432, 12 less. To the three heights are added the
    // margins 20 + 20, two gaps of 14 and 4 more: 72 in all. The side margins and the gap are
    // repeated here as numbers, so they must change together with those set on `columna`.
    const int altoDeseado = columna->contentsMargins().top() + encabezado->sizeHint().height() +
                            insignias->heightForWidth(ancho - 36) +
                            contenido->heightForWidth(contenido->width()) + 2 * 14 +
                            columna->contentsMargins().bottom() + 4;
    // The fixed width served only the measurement; left in place, it would stop the scroll area
    // from resizing the body.
    contenido->setMinimumWidth(0);
    contenido->setMaximumWidth(QWIDGETSIZE_MAX);
    dialogo->resize(ancho, qMin(altoDeseado, dialogMaxHeight(pagina, 560)));

    // `open` returns at once, where `exec` would wait for the dialog to close, so the caller gets
    // a live dialog.
    dialogo->open();
    return dialogo;
}

} // namespace tvx
