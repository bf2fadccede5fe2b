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
#include <optional>

namespace {

// Turns the event loop for at least `ms` milliseconds, because one pass would miss layouts and
// timers that only come due a little later. It is a plain pause, not a sign that the page has
// finished: a render that depends on an answer waits for it with `esperarHasta`.
void asentar(int ms = 60)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

const char *const kUso =
    "uso: tovaral_render --salida <carpeta> [--pantalla 1366x768] [prefijo...]\n"
    "\n"
    "Dibuja fuera de pantalla cada vista registrada cuyo nombre empieza con alguno de los\n"
    "prefijos (todas si no se da ninguno) y la guarda como <carpeta>/<nombre>.png.\n"
    "\n"
    "  -o, --salida <carpeta>   carpeta donde se guardan las imágenes (obligatoria)\n"
    "  --pantalla <ancho>x<alto> pantalla en la que se dibuja (1280x720 si no se da)\n"
    "  -h, --help               muestra esta ayuda\n";

struct Opciones
{
    QString salida;
    QSize pantalla{1280, 720};
    QStringList prefijos;
};

// Read before the application exists: the screen must be chosen first. A word that starts with
// "-" and is not an option is refused, so a mistyped option never becomes a folder.
std::optional<Opciones> leerOpciones(int argc, char **argv, int &salida)
{
    // An empty result tells `main` to stop, and `salida` then already holds the exit code: 0 after
    // the help, 2 after a wrong command line.
    Opciones opciones;
    bool conSalida = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Taking the value advances `i`, so the loop does not meet the same word again and store
        // it as a prefix. At the end of the line there is nothing to take and the result is empty.
        const auto valor = [&]() -> std::optional<QString> {
            if (i + 1 >= argc)
                return std::nullopt;
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kUso, stdout);
            salida = 0;
            return std::nullopt;
        }
        if (arg == QLatin1String("-o") || arg == QLatin1String("--salida")) {
            const std::optional<QString> carpeta = valor();
            // An empty folder is refused as well as a missing one, since QDir reads an empty path
            // as the current folder.
            if (!carpeta || carpeta->isEmpty()) {
                std::fprintf(stderr, "falta la carpeta de --salida\n\n%s", kUso);
                salida = 2;
                return std::nullopt;
            }
            opciones.salida = *carpeta;
            conSalida = true;
        } else if (arg == QLatin1String("--pantalla")) {
            const std::optional<QString> texto = valor();
            // "1366x768" splits into two parts and becomes QSize(1366, 768). "1366" and
            // "1366x768x2" have the wrong number of parts, so both numbers stay at 0 with their
            // flags false; a missing value gives an empty list and ends in the same error, as does
            // "0x768".
            const QStringList partes = texto ? texto->split(QLatin1Char('x')) : QStringList();
            bool anchoOk = false;
            bool altoOk = false;
            const int ancho = partes.size() == 2 ? partes.at(0).toInt(&anchoOk) : 0;
            const int alto = partes.size() == 2 ? partes.at(1).toInt(&altoOk) : 0;
            if (!anchoOk || !altoOk || ancho <= 0 || alto <= 0) {
                std::fprintf(stderr, "pantalla no válida: usa <ancho>x<alto>, p. ej. 1366x768\n");
                salida = 2;
                return std::nullopt;
            }
            opciones.pantalla = QSize(ancho, alto);
        } else if (arg.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "opción desconocida: %s\n\n%s", qPrintable(arg), kUso);
            salida = 2;
            return std::nullopt;
        } else {
            opciones.prefijos.append(arg);
        }
    }
    // Checked after the loop so that the options may come in any order.
    if (!conSalida) {
        std::fprintf(stderr, "falta --salida\n\n%s", kUso);
        salida = 2;
        return std::nullopt;
    }
    return opciones;
}

// The offscreen platform reads its screen from a file.
bool usarPantalla(QSize pantalla, QTemporaryFile &archivo)
{
    // A platform already chosen in the environment is respected: the function succeeds without
    // writing the file, and the requested screen size has no effect. An empty variable counts as
    // not set.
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
    // The platform plugin opens the file by its name, so the text must have left this object's
    // buffer by then.
    archivo.flush();
    // Must happen before QApplication is built, which is when Qt picks its platform and reads this
    // variable.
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
        // Each dialog is measured against the screen it is on, without the areas the system
        // reserves there.
        const QRect pantalla = dialogo->screen()->availableGeometry();
        const auto botones = dialogo->findChildren<QPushButton *>();
        for (QPushButton *boton : botones) {
            if (!boton->isVisible())
                continue;
            bool desplazable = false;
            // Climbs from the button's parent up to the dialog, which is itself left out; one
            // scroll area on the way is enough to skip the button.
            for (QWidget *p = boton->parentWidget(); p && p != dialogo; p = p->parentWidget())
                desplazable = desplazable || qobject_cast<QAbstractScrollArea *>(p);
            if (desplazable)
                continue;
            // The same button in two coordinate systems, one for each test. On a 1280x720 screen,
            // a button 32 high whose top is at 700 ends at row 731, past the last row 719, and is
            // listed even if the dialog itself holds it whole.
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
    int salida = 0;
    const std::optional<Opciones> opciones = leerOpciones(argc, argv, salida);
    if (!opciones)
        return salida;
    // Declared before the application so that it is destroyed after it: the temporary file is
    // removed with this object.
    QTemporaryFile configuracion;
    if (!usarPantalla(opciones->pantalla, configuracion)) {
        std::fprintf(stderr, "no se pudo preparar la pantalla\n");
        return 1;
    }
    // Our options were read above: Qt sees only the program's name.
    int argcQt = 1;
    // QApplication keeps a reference to `argcQt`, so the variable has to live as long as the
    // application does.
    QApplication aplicacion(argcQt, argv);
    tvx::aplicarTema(aplicacion);

    QDir carpeta(opciones->salida);
    if (!carpeta.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "no se pudo crear %s\n", qPrintable(opciones->salida));
        return 1;
    }
    const QStringList &prefijos = opciones->prefijos;

    int hechos = 0;
    int fallidos = 0;
    const auto &renders = tvx::render::renders();
    // The map is sorted by name, so the drawing order does not depend on the order in which the
    // renders were registered.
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
        // The pointer turns null by itself if the widget is destroyed while events run, so the
        // test after the pause covers that case as well as a render that returned null.
        QPointer<QWidget> objetivo = it.value()(ventana);
        asentar();
        if (!objetivo) {
            std::fprintf(stderr, "%s: nada que dibujar\n", qPrintable(nombre));
            ++fallidos;
            delete ventana;
            continue;
        }
        // A child as large as the window is taken for a full page and grabbed as it is. Any other
        // direct child is a loose piece: with width 1000, a preferred height of 340 and a minimum
        // of 300, both it and the window become 1000x340.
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
        // With no button out of view the loop is skipped; otherwise it looks again after each 100
        // ms pause and gives up after about three seconds, keeping the last list.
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
        // An image with a button out of reach counts as failed although its file was written, and
        // its path is not printed.
        if (guardado && fuera.isEmpty()) {
            ++hechos;
            std::printf("%s\n", qPrintable(archivo));
        } else {
            ++fallidos;
        }
        // A widget without a parent does not go with the window and is deleted here; one with a
        // parent is left to that parent.
        const bool suelto = objetivo && !objetivo->parent();
        if (suelto)
            delete objetivo.data();
        delete ventana;
        asentar(10);
    }
    std::printf("%d imágenes, %d fallidas\n", hechos, fallidos);
    // Drawing nothing is also a failure, so a prefix that matches no render ends with 1.
    return fallidos == 0 && hechos > 0 ? 0 : 1;
}
