/*
 * Builds the help button and the dialog it opens. The button keeps its own copy of the text and
 * title and hands them to mostrarAyudaPagina on each click. That function turns the plain text
 * into rich-text paragraphs, sizes the label and its scroll box from limits computed for the
 * context widget, and opens the dialog without waiting. Openings share no state, since each one
 * builds a new dialog.
 */
#include "core/widgets/ayuda_pagina.h"

#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// 13.5 pt with a line height of 1.5: rich text is the only way a QLabel spaces its lines, so the
// help text (the app's own) is escaped into it.
QString comoParrafos(const QString &ayuda)
{
    // Qt's rich text does not pass line-height down, so every paragraph carries its own.
    QString html;
    const QStringList parrafos = ayuda.split(u"\n\n"_s);
    for (qsizetype i = 0; i < parrafos.size(); ++i) {
        // Every paragraph but the last has a 12 px gap below it: "a\n\nb" gives margins of 12 and
        // 0. arg() replaces only %1, because the percent sign of 150% has no digit after it.
        html += u"<p style=\"font-size:13.5pt; line-height:150%; margin-top:0; margin-bottom:%1px;\">"_s
                    .arg(i + 1 < parrafos.size() ? 12 : 0);
        // Escaping comes first; the other way round, the inserted <br> would be escaped too and
        // show as text.
        html += parrafos.at(i).toHtmlEscaped().replace(u'\n', u"<br>"_s);
        html += u"</p>"_s;
    }
    return html;
}

} // namespace

QToolButton *botonAyuda(const QString &ayuda, const QString &titulo, QWidget *padre)
{
    auto *boton = new QToolButton(padre);
    boton->setObjectName(u"botonAyuda"_s);
    boton->setIcon(icono(Icono::ayuda, QColor(colores::textoSecundario)));
    boton->setIconSize(QSize(20, 20));
    boton->setAutoRaise(true);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setToolTip(u"Ayuda sobre %1"_s.arg(titulo));
    // The button is the connection's context, so the connection ends with it. window() is read at
    // click time, so the dialog opens over whatever window holds the button then.
    QObject::connect(boton, &QToolButton::clicked, boton, [boton, ayuda, titulo] {
        mostrarAyudaPagina(boton->window(), ayuda, titulo);
    });
    return boton;
}

QDialog *mostrarAyudaPagina(QWidget *contexto, const QString &ayuda, const QString &titulo)
{
    auto *dialogo = new QDialog(contexto);
    dialogo->setObjectName(u"tvxAyudaPagina"_s);
    // The returned pointer is valid only until the dialog closes; a caller that keeps it longer
    // needs a QPointer.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowTitle(titulo);
    const int ancho = dialogMaxWidth(contexto, 460);

    auto *columna = new QVBoxLayout(dialogo);
    columna->setContentsMargins(22, 20, 22, 16);
    columna->setSpacing(14);

    auto *encabezado = new QHBoxLayout;
    encabezado->setSpacing(10);
    auto *icono = new QLabel(dialogo);
    icono->setPixmap(
        pixmapIcono(Icono::ayuda, 24, QColor(colores::primario), dialogo->devicePixelRatioF()));
    encabezado->addWidget(icono);
    auto *etiquetaTitulo = new EtiquetaRecortada(titulo, dialogo);
    etiquetaTitulo->setObjectName(u"titulo"_s);
    etiquetaTitulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    encabezado->addWidget(etiquetaTitulo, 1);
    columna->addLayout(encabezado);

    auto *texto = new QLabel(dialogo);
    texto->setObjectName(u"textoAyuda"_s);
    texto->setTextFormat(Qt::RichText);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texto->setWordWrap(true);
    texto->setText(comoParrafos(ayuda));
    texto->setAccessibleDescription(ayuda);
    // With ancho at 460 the text is 448 wide. The horizontal bar is off, so text wider than the
    // viewport could not be scrolled into view.
    texto->setFixedWidth(ancho - 12);
    colorearTexto(texto, QColor(colores::texto));
    auto *desplazable = new QScrollArea(dialogo);
    desplazable->setObjectName(u"desplazable"_s);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable->setWidget(texto);
    desplazable->setFixedWidth(ancho);
    desplazable->setMaximumHeight(dialogMaxHeight(contexto, 560));
    // Asked only once text, font and width are set, since the height depends on all three. A text
    // 200 high gives a label and a minimum box height of 208; one above the limit keeps its full
    // height in the label and scrolls inside the box.
    const int alto = texto->heightForWidth(texto->width()) + 8;
    texto->setFixedHeight(alto);
    desplazable->setMinimumHeight(qMin(alto, dialogMaxHeight(contexto, 560)));
    columna->addWidget(desplazable, 1);

    auto *acciones = filaAcciones(columna);
    auto *entendido = crearBoton(u"Entendido"_s, VarianteBoton::texto, dialogo);
    entendido->setObjectName(u"entendido"_s);
    QObject::connect(entendido, &QPushButton::clicked, dialogo, &QDialog::accept);
    acciones->addWidget(entendido);

    dialogo->open();
    return dialogo;
}

} // namespace tvx
