#include "tovaral_engine.h"

#include "core/plataforma/caja_clave_valor.h"
#include "main/app_main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <shellscalingapi.h>
#endif

struct TovaralProject
{
    std::u16string assets;
    std::u16string icu;
    std::u16string aot;
    std::vector<std::string> argumentos;
};

struct TovaralPluginRegistrar
{
    std::string nombre;
};

struct TovaralEngine
{
    TovaralFrameCallback alCuadro = nullptr;
    void *datosCuadro = nullptr;
    std::vector<std::unique_ptr<TovaralPluginRegistrar>> registradores;
};

struct TovaralView
{
    std::unique_ptr<QWidget> raiz;
#if !defined(_WIN32)
    TovaralNativeWindow nativa{};
#endif
};

namespace {

// Qt keeps references to argc and argv for the application's whole life. The person's arguments
// stay with the project: none of them reach Qt's own option parsing.
int argcQt = 1;
char nombreQt[] = "tovaral_frontend";
char *argvQt[] = {nombreQt, nullptr};

// Arms the frame callback and closes the view through the host while one is listening.
class VigiaRaiz : public QObject
{
public:
    VigiaRaiz(TovaralEngine &motor, TovaralView &vista) : _motor(motor), _vista(vista) {}

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && _motor.alCuadro) {
            // Run it after this paint is done, from the event loop, never inside paint code.
            const TovaralFrameCallback llamada = std::exchange(_motor.alCuadro, nullptr);
            void *datos = std::exchange(_motor.datosCuadro, nullptr);
            QTimer::singleShot(0, this, [llamada, datos] { llamada(datos); });
        }
#if !defined(_WIN32)
        if (evento->type() == QEvent::Close && _vista.nativa.on_close) {
            evento->ignore();
            _vista.nativa.on_close(_vista.nativa.host_context);
            return true;
        }
#endif
        return QObject::eventFilter(objeto, evento);
    }

private:
    TovaralEngine &_motor;
    TovaralView &_vista;
};

} // namespace

struct TovaralViewController
{
    std::unique_ptr<QApplication> aplicacion;
    std::unique_ptr<QLockFile> candado;
    std::unique_ptr<QLockFile> candadoAnterior;
    TovaralEngine motor;
    TovaralView vista;
    std::unique_ptr<VigiaRaiz> vigia;

    ~TovaralViewController()
    {
        vigia.reset();
        vista.raiz.reset();
        candadoAnterior.reset();
        candado.reset();
        aplicacion.reset();
    }
};

namespace {

std::u16string copiar(const TovaralChar16 *texto)
{
    std::u16string salida;
    for (; texto && *texto; ++texto)
        salida.push_back(static_cast<char16_t>(*texto));
    return salida;
}

#if !defined(_WIN32)
// Qt lays screens out by their origins and scales only their sizes: a screen's own pixels start
// where its rectangle in Qt's logical pixels starts.
QRect enPixeles(const QScreen &pantalla, const QRect &logico)
{
    const qreal escala = pantalla.devicePixelRatio();
    const QPoint origen = pantalla.geometry().topLeft();
    return QRect(origen + (logico.topLeft() - origen) * escala, logico.size() * escala);
}

QRect enLogicos(const QScreen &pantalla, const QRect &pixeles)
{
    const qreal escala = pantalla.devicePixelRatio();
    const QPoint origen = pantalla.geometry().topLeft();
    return QRect(origen + (pixeles.topLeft() - origen) / escala, pixeles.size() / escala);
}

// The screen whose pixels hold the point; the primary when none does.
const QScreen *pantallaEnPixeles(const QPoint &punto)
{
    for (const QScreen *pantalla : QGuiApplication::screens()) {
        if (enPixeles(*pantalla, pantalla->geometry()).contains(punto))
            return pantalla;
    }
    return QGuiApplication::primaryScreen();
}

void colocar(void *contexto, int x, int y, int ancho, int alto)
{
    auto *raiz = static_cast<QWidget *>(contexto);
    // A maximised window is the window manager's to place; this stays its normal place.
    if (raiz->isMaximized())
        return;
    const QRect pixeles(x, y, ancho, alto);
    const QScreen *pantalla = pantallaEnPixeles(pixeles.topLeft());
    raiz->setGeometry(pantalla ? enLogicos(*pantalla, pixeles) : pixeles);
}

void mostrar(void *contexto, int estado)
{
    auto *raiz = static_cast<QWidget *>(contexto);
    const bool maximizada = estado == 2;
    if (estado != 0 && raiz->isMaximized() != maximizada)
        raiz->setWindowState(raiz->windowState() ^ Qt::WindowMaximized);
    raiz->setVisible(estado != 0);
}

void enfocar(void *contexto)
{
    auto *raiz = static_cast<QWidget *>(contexto);
    raiz->activateWindow();
    // The field a page chose keeps the keyboard: the window takes it only while nothing in it has.
    if (!raiz->focusWidget())
        raiz->setFocus(Qt::ActiveWindowFocusReason);
}
#endif

} // namespace

TovaralProjectRef tovaral_project_create(const TovaralChar16 *assets_path,
                                         const TovaralChar16 *icu_data_path,
                                         const TovaralChar16 *aot_library_path)
{
    return new TovaralProject{
        copiar(assets_path), copiar(icu_data_path), copiar(aot_library_path), {}};
}

void tovaral_project_set_entrypoint_arguments(TovaralProjectRef project, int count,
                                              const char *const *arguments)
{
    project->argumentos.clear();
    for (int i = 0; i < count; ++i)
        project->argumentos.emplace_back(arguments[i] ? arguments[i] : "");
}

void tovaral_project_destroy(TovaralProjectRef project)
{
    delete project;
}

TovaralViewControllerRef tovaral_view_controller_create(int width, int height,
                                                        TovaralProjectRef project)
{
    if (!project || QCoreApplication::instance())
        return nullptr;
    auto controlador = std::make_unique<TovaralViewController>();
    controlador->aplicacion = std::make_unique<tvx::AplicacionTovaral>(argcQt, argvQt);
    tvx::CandadoInstancia instancia = tvx::bloquearInstancia(tvx::CajaClaveValor::carpeta());
    tvx::traerDatosAnteriores(instancia, tvx::CajaClaveValor::carpetaAnterior());
    if (!instancia.candado) {
        if (instancia.falla == tvx::textoYaAbierta())
            QMessageBox::information(nullptr, QCoreApplication::applicationName(), instancia.falla);
        else
            QMessageBox::critical(nullptr, QCoreApplication::applicationName(), instancia.falla);
        return nullptr;
    }
    controlador->candado = std::move(instancia.candado);
    controlador->candadoAnterior = std::move(instancia.candadoAnterior);
    try {
        controlador->vista.raiz = tvx::prepararApp(*controlador->aplicacion);
    } catch (const std::exception &e) {
        tvx::avisarCajasSinAbrir(QCoreApplication::applicationName(), e);
        return nullptr;
    }
    QWidget &raiz = *controlador->vista.raiz;
    tvx::mostrarAvisosDeArranque(raiz, tvx::tomarAvisosDeArranque());
    raiz.setWindowTitle(QCoreApplication::applicationName());
    raiz.resize(width, height);
    controlador->vigia = std::make_unique<VigiaRaiz>(controlador->motor, controlador->vista);
    raiz.installEventFilter(controlador->vigia.get());
#if !defined(_WIN32)
    controlador->vista.nativa.context = &raiz;
    controlador->vista.nativa.place = colocar;
    controlador->vista.nativa.show = mostrar;
    controlador->vista.nativa.focus = enfocar;
#endif
    return controlador.release();
}

void tovaral_view_controller_destroy(TovaralViewControllerRef controller)
{
    delete controller;
}

TovaralEngineRef tovaral_view_controller_get_engine(TovaralViewControllerRef controller)
{
    return controller ? &controller->motor : nullptr;
}

TovaralViewRef tovaral_view_controller_get_view(TovaralViewControllerRef controller)
{
    return controller && controller->vista.raiz ? &controller->vista : nullptr;
}

void tovaral_view_controller_force_redraw(TovaralViewControllerRef controller)
{
    // A hidden widget gets no paint events; rendering it off screen draws the first frame.
    if (controller && controller->vista.raiz)
        controller->vista.raiz->grab();
}

int tovaral_view_controller_handle_top_level_message(TovaralViewControllerRef, void *, uint32_t,
                                                     uintptr_t, intptr_t, intptr_t *)
{
    // Qt runs its own window: nothing of the host's window is the app's business.
    return 0;
}

void *tovaral_view_get_native_window(TovaralViewRef view)
{
    if (!view || !view->raiz)
        return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void *>(view->raiz->winId());
#else
    return &view->nativa;
#endif
}

unsigned int tovaral_engine_get_dpi_for_monitor(void *monitor)
{
#if defined(_WIN32)
    UINT x = 96;
    UINT y = 96;
    if (monitor &&
        GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) == S_OK)
        return x;
    return 96;
#else
    return monitor ? static_cast<const TovaralScreen *>(monitor)->dpi : 96;
#endif
}

void tovaral_engine_reload_system_fonts(TovaralEngineRef)
{
    // Qt offers no public way to read the system fonts again.
}

void tovaral_engine_set_next_frame_callback(TovaralEngineRef engine, TovaralFrameCallback callback,
                                            void *user_data)
{
    if (!engine)
        return;
    engine->alCuadro = callback;
    engine->datosCuadro = user_data;
}

void tovaral_engine_resync_output_streams(void)
{
    // Qt writes through the C runtime's streams, which the host has already reopened.
}

TovaralPluginRegistrarRef tovaral_engine_get_plugin_registrar(TovaralEngineRef engine,
                                                              const char *plugin_name)
{
    if (!engine)
        return nullptr;
    engine->registradores.push_back(std::make_unique<TovaralPluginRegistrar>(
        TovaralPluginRegistrar{plugin_name ? plugin_name : ""}));
    return engine->registradores.back().get();
}

void tovaral_plugin_registrar_record(TovaralPluginRegistrarRef registrar, const char *)
{
    // The app keeps its own sound, print and share seams; the registration only has to happen.
    (void)registrar;
}

#if !defined(_WIN32)
int tovaral_process_events(void)
{
    if (!QCoreApplication::instance())
        return 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // No Qt event loop runs here, so objects left for later deletion are ours to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 1;
}

int tovaral_engine_get_screens(TovaralScreen *screens, int capacity)
{
    // Before the view there is no Qt application yet: one lives just long enough to ask.
    std::unique_ptr<QGuiApplication> paraPreguntar;
    if (!QCoreApplication::instance())
        paraPreguntar = std::make_unique<QGuiApplication>(argcQt, argvQt);
    else if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    QList<QScreen *> pantallas = QGuiApplication::screens();
    if (QScreen *primaria = QGuiApplication::primaryScreen()) {
        pantallas.removeAll(primaria);
        pantallas.prepend(primaria);
    }
    for (qsizetype i = 0; screens && i < pantallas.size() && i < capacity; ++i) {
        const QScreen &pantalla = *pantallas.at(i);
        const QRect area = enPixeles(pantalla, pantalla.geometry());
        const QRect trabajo = enPixeles(pantalla, pantalla.availableGeometry());
        screens[i] =
            TovaralScreen{area.left(),
                          area.top(),
                          area.left() + area.width(),
                          area.top() + area.height(),
                          trabajo.left(),
                          trabajo.top(),
                          trabajo.left() + trabajo.width(),
                          trabajo.top() + trabajo.height(),
                          static_cast<unsigned int>(std::lround(96 * pantalla.devicePixelRatio()))};
    }
    return static_cast<int>(pantallas.size());
}
#endif
