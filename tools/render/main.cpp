// Draws every registered render offscreen and saves it as <folder>/<name>.png.
#include "registro_render.h"

#include "core/widgets/tema.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

void asentar(int ms = 60)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// "--pantalla 1366x768" anywhere among the arguments: the screen to draw on (1280 by 720
// otherwise, the host's default window). Takes it out of argv.
QSize leerPantalla(int &argc, char **argv)
{
    QSize pantalla(1280, 720);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pantalla") != 0)
            continue;
        int ancho = 0;
        int alto = 0;
        if (std::sscanf(argv[i + 1], "%dx%d", &ancho, &alto) == 2 && ancho > 0 && alto > 0)
            pantalla = QSize(ancho, alto);
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        break;
    }
    return pantalla;
}

// The offscreen platform reads its screen from a file.
bool usarPantalla(QSize pantalla, QTemporaryFile &archivo)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qgetenv("QT_QPA_PLATFORM") != QByteArrayLiteral("offscreen"))
        return true;
    if (!archivo.open())
        return false;
    archivo.write(QStringLiteral(R"({"screens": [{"name": "pantalla", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                      .arg(pantalla.width())
                      .arg(pantalla.height())
                      .toUtf8());
    archivo.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + archivo.fileName().toLocal8Bit());
    return true;
}

// The buttons of the open dialogs that a person could not reach: off the screen or cut by
// the dialog's edge. Buttons inside a scrolling body are reached by scrolling.
QStringList botonesFueraDeVista()
{
    QStringList fuera;
    const auto ventanas = QApplication::topLevelWidgets();
    for (QWidget *ventana : ventanas) {
        auto *dialogo = qobject_cast<QDialog *>(ventana);
        if (!dialogo || !dialogo->isVisible())
            continue;
        const QRect pantalla = dialogo->screen()->availableGeometry();
        const auto botones = dialogo->findChildren<QPushButton *>();
        for (QPushButton *boton : botones) {
            if (!boton->isVisible())
                continue;
            bool desplazable = false;
            for (QWidget *p = boton->parentWidget(); p && p != dialogo; p = p->parentWidget())
                desplazable = desplazable || qobject_cast<QAbstractScrollArea *>(p);
            if (desplazable)
                continue;
            const QRect enPantalla(boton->mapToGlobal(QPoint(0, 0)), boton->size());
            const QRect enDialogo(boton->mapTo(dialogo, QPoint(0, 0)), boton->size());
            if (!pantalla.contains(enPantalla) || !dialogo->rect().contains(enDialogo))
                fuera.append(dialogo->objectName() + QStringLiteral(": \"") + boton->text() +
                             QStringLiteral("\""));
        }
    }
    return fuera;
}

} // namespace

int main(int argc, char **argv)
{
    const QSize pantalla = leerPantalla(argc, argv);
    QTemporaryFile configuracion;
    if (!usarPantalla(pantalla, configuracion)) {
        std::fprintf(stderr, "no se pudo preparar la pantalla\n");
        return 1;
    }
    QApplication aplicacion(argc, argv);
    tvx::aplicarTema(aplicacion);

    const QStringList argumentos = QApplication::arguments().mid(1);
    if (argumentos.isEmpty()) {
        std::fprintf(stderr, "uso: tovaral_render <carpeta> [prefijo...] [--pantalla 1366x768]\n");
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
        // A dialog fits itself to the screen a few events after it shows; on a loaded machine
        // those may come later than the settling pause.
        QStringList fuera = botonesFueraDeVista();
        QElapsedTimer espera;
        espera.start();
        while (!fuera.isEmpty() && espera.elapsed() < 3000) {
            asentar(100);
            fuera = botonesFueraDeVista();
        }
        for (const QString &boton : fuera)
            std::fprintf(stderr, "%s: botón fuera de la pantalla: %s\n", qPrintable(nombre),
                         qPrintable(boton));
        const QString archivo = carpeta.filePath(nombre + QStringLiteral(".png"));
        // Saved even when a button is out of reach, so the fault can be seen.
        const bool guardado = objetivo->grab().save(archivo);
        if (!guardado)
            std::fprintf(stderr, "%s: no se pudo guardar\n", qPrintable(archivo));
        if (guardado && fuera.isEmpty()) {
            ++hechos;
            std::printf("%s\n", qPrintable(archivo));
        } else {
            ++fallidos;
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
