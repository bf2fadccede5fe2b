/*
 * Lays a legal document out as a column of labels, and can show one in a dialog.
 * mostrarDocumentoLegal() opens the dialog at once with a busy bar, awaits the loader, and
 * replaces the bar with either an error text or a scrolling DocumentoLegalView. Its task lasts
 * until the dialog is finished, or ends early if the dialog was closed during the load.
 */
#include "pages/legal/documento_legal_view.h"

#include "core/network/network_exception.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/tema.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace tvx {

namespace {

// The text can be selected with the mouse, for copying. Without a colour the label keeps the one
// it was created with.
QLabel *textoLegal(const QString &contenido, int tamano, QFont::Weight peso, QWidget *parent,
                   std::optional<QRgb> color = std::nullopt)
{
    QLabel *etiqueta = crearEtiqueta(contenido, parent);
    etiqueta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    etiqueta->setFont(fuente(tamano, peso));
    if (color)
        colorearTexto(etiqueta, QColor::fromRgba(*color));
    return etiqueta;
}

} // namespace

DocumentoLegalView::DocumentoLegalView(const DocumentoLegal &documento, bool sinEncabezado,
                                       QWidget *parent)
    : QWidget(parent)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    if (!sinEncabezado) {
        columna->addWidget(textoLegal(documento.titulo, 22, QFont::ExtraBold, this));
        columna->addWidget(
            textoLegal(QStringLiteral("Vigente desde el %1").arg(documento.fechaVigencia),
                       tema::textoPequeno, QFont::Normal, this, colores::gris));
        columna->addSpacing(20);
    }
    for (const SeccionLegal &seccion : documento.secciones) {
        // A section without a title adds neither the label nor the gap under it, so its text
        // starts directly.
        if (seccion.titulo) {
            columna->addWidget(textoLegal(*seccion.titulo, 15, QFont::Bold, this));
            columna->addSpacing(8);
        }
        auto *contenido =
            textoLegal(seccion.contenido, 13, QFont::Normal, this, colores::textoSecundario);
        contenido->setObjectName(QStringLiteral("contenidoSeccion"));
        columna->addWidget(contenido);
        columna->addSpacing(18);
    }
    // Takes up the leftover height, so a short document stays at the top instead of spreading out.
    columna->addStretch(1);
}

QCoro::Task<> mostrarDocumentoLegal(QWidget *pagina, CargadorDocumentoLegal cargador)
{
    // The dialog deletes itself on closing, which the user can do while the document loads; the
    // QPointer then turns null.
    QPointer<QDialog> dialogo = new QDialog(pagina);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setObjectName(QStringLiteral("dialogoDocumentoLegal"));
    QSize maximo(640, 640);
    // The dialog is at most 640 by 640 and 90% of the window: a window of 1000 by 600 gives 640 by
    // 540. Without a page, the 640 square stands.
    if (QWidget *ventana = pagina ? pagina->window() : nullptr)
        maximo = maximo.boundedTo(ventana->size() * 0.9);
    dialogo->setMaximumSize(maximo);
    dialogo->resize(maximo);
    auto *columna = new QVBoxLayout(dialogo);
    auto *progreso = new QProgressBar(dialogo);
    progreso->setRange(0, 0);
    progreso->setTextVisible(false);
    progreso->setMaximumWidth(120);
    columna->addWidget(progreso, 0, Qt::AlignCenter);
    // open() returns at once, unlike exec(), so the coroutine can go on to load while the busy bar
    // shows.
    dialogo->open();

    std::optional<DocumentoLegal> documento;
    try {
        // The loader was taken by value, so it lives in the coroutine's frame for the whole await.
        documento = co_await cargador();
    } catch (const ErrorHttp &) {
        // The dialog says it could not load.
    } catch (...) {
        reportarExcepcionActual(); // a document that came but could not be read
    }
    if (!dialogo)
        co_return;
    progreso->hide();
    progreso->deleteLater();
    if (!documento) {
        auto *aviso = new QLabel(
            QStringLiteral("No se pudo cargar el documento. Intenta de nuevo."), dialogo);
        aviso->setObjectName(QStringLiteral("errorDocumento"));
        aviso->setAlignment(Qt::AlignCenter);
        aviso->setWordWrap(true);
        columna->addWidget(aviso, 1);
    } else {
        auto *desplazable = new QScrollArea(dialogo);
        desplazable->setWidgetResizable(true);
        desplazable->setFrameShape(QFrame::NoFrame);
        auto *vista = new DocumentoLegalView(*documento, false);
        vista->setContentsMargins(24, 24, 24, 24);
        desplazable->setWidget(vista);
        columna->addWidget(desplazable, 1);
        auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), dialogo);
        cerrar->setFlat(true);
        QObject::connect(cerrar, &QPushButton::clicked, dialogo, &QDialog::accept);
        columna->addWidget(cerrar, 0, Qt::AlignRight);
    }
    // A dialog closed by now may still exist, with its deletion pending, but has already emitted
    // finished; waiting for that signal would miss it.
    if (dialogo->isVisible())
        co_await qCoro(dialogo.data(), &QDialog::finished);
}

} // namespace tvx
