// Draws every registered render offscreen and saves it as <folder>/<name>.png.
#include "registro_render.h"

#include "core/widgets/tema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <cstdio>

namespace {

void asentar(int ms = 60)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    tvx::aplicarTema(aplicacion);

    const QStringList argumentos = QApplication::arguments().mid(1);
    if (argumentos.isEmpty()) {
        std::fprintf(stderr, "uso: tovaral_render <carpeta> [prefijo...]\n");
        return 2;
    }
    QDir carpeta(argumentos.first());
    if (!carpeta.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "no se pudo crear %s\n", qPrintable(argumentos.first()));
        return 1;
    }
    const QStringList prefijos = argumentos.mid(1);

    int hechos = 0;
    int fallidos = 0;
    const auto &renders = tvx::render::renders();
    for (auto it = renders.cbegin(); it != renders.cend(); ++it) {
        const QString &nombre = it.key();
        if (!prefijos.isEmpty() &&
            std::none_of(prefijos.cbegin(), prefijos.cend(),
                         [&](const QString &p) { return nombre.startsWith(p); }))
            continue;

        auto *ventana = new QWidget;
        ventana->setWindowTitle(QStringLiteral("Tovaral"));
        ventana->resize(1280, 720);
        ventana->show();
        QPointer<QWidget> objetivo = it.value()(ventana);
        asentar();
        if (!objetivo) {
            std::fprintf(stderr, "%s: nada que dibujar\n", qPrintable(nombre));
            ++fallidos;
            delete ventana;
            continue;
        }
        if (!objetivo->isWindow() && objetivo->parentWidget() == ventana &&
            objetivo->size() != ventana->size()) {
            // A piece on the bare window: as tall as it wants at its width.
            const int ancho = objetivo->width() > 0 ? objetivo->width() : 1000;
            const int alto = objetivo->hasHeightForWidth() ? objetivo->heightForWidth(ancho)
                                                           : objetivo->sizeHint().height();
            objetivo->resize(ancho, qMax(alto, objetivo->minimumSizeHint().height()));
            ventana->resize(objetivo->size());
            asentar();
        } else if (objetivo->isWindow() && !objetivo->isVisible()) {
            objetivo->show();
            asentar();
        }
        const QString archivo = carpeta.filePath(nombre + QStringLiteral(".png"));
        if (objetivo->grab().save(archivo)) {
            ++hechos;
            std::printf("%s\n", qPrintable(archivo));
        } else {
            ++fallidos;
            std::fprintf(stderr, "%s: no se pudo guardar\n", qPrintable(archivo));
        }
        const bool suelto = objetivo && !objetivo->parent();
        if (suelto)
            delete objetivo.data();
        delete ventana;
        asentar(10);
    }
    std::printf("%d imágenes, %d fallidas\n", hechos, fallidos);
    return fallidos == 0 && hechos > 0 ? 0 : 1;
}
