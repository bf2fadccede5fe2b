/*
 * Chooses the screen a test runs on and tells whether a widget in a window can be read. The screen
 * goes through an environment variable, so it must be set before the application exists.
 * `textoEnteroEn` adds the label's height to the check of `aLaVistaEn`.
 */
#include "vista_prueba.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSize>
#include <QTemporaryFile>

namespace tvx::test {

void usarPantallaDePrueba(const QSize &tamano)
{
    // Read by the platform when the application starts; gone when the program ends.
    static QTemporaryFile archivo(
        QDir::temp().filePath(QStringLiteral("tvx_pantalla_XXXXXX.json")));
    if (!archivo.open())
        return;
    archivo.resize(0);
    archivo.write(QStringLiteral(R"({"screens": [{"name": "prueba", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                      .arg(tamano.width())
                      .arg(tamano.height())
                      .toUtf8());
    // The platform opens the file by its name, so the buffered text must be on disk by then.
    archivo.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(archivo.fileName()));
}

bool aLaVistaEn(const QWidget *ventana, const QWidget *widget)
{
    if (!widget->isVisibleTo(ventana))
        return false;
    for (const QWidget *caja = widget->parentWidget(); caja && caja != ventana;
         caja = caja->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(caja);
        // A widget of the area outside its viewport, such as a scroll bar, is not held to the
        // viewport.
        if (area && area->viewport()->isAncestorOf(widget) &&
            !area->viewport()->rect().contains(
                QRect(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size())))
            return false;
    }
    return ventana->rect().contains(QRect(widget->mapTo(ventana, QPoint(0, 0)), widget->size()));
}

bool textoEnteroEn(const QWidget *ventana, const QLabel *etiqueta)
{
    // With wrapping, the height needed depends on the width the label really has.
    const int necesita = etiqueta->wordWrap() ? etiqueta->heightForWidth(etiqueta->width())
                                              : etiqueta->sizeHint().height();
    return necesita <= etiqueta->height() && aLaVistaEn(ventana, etiqueta);
}

} // namespace tvx::test
