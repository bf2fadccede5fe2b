#include "main/app_main.h"

#include "core/network/reporte_errores.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/tema.h"
#include "main/tovaral_app.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QTextStream>
#include <QTranslator>

namespace tvx {

namespace {

bool &ganchos()
{
    static bool instalados = false;
    return instalados;
}

QStringList &traza()
{
    static QStringList pasos;
    return pasos;
}

// Qt's own dialogs (open, save, print, page set-up) speak Spanish like the rest of the app.
void cargarTraduccionesQt(QApplication &aplicacion)
{
    const QString nombre = QStringLiteral("tvxTraduccionesQt");
    if (aplicacion.findChild<QTranslator *>(nombre, Qt::FindDirectChildrenOnly))
        return;
    auto *traductor = new QTranslator(&aplicacion);
    traductor->setObjectName(nombre);
    const QLocale espanol(QLocale::Spanish, QLocale::Mexico);
    // A packaged app carries them beside the program; a system Qt keeps them in its own folder.
    const QStringList carpetas{QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &carpeta : carpetas) {
        if (traductor->load(espanol, QStringLiteral("qtbase"), QStringLiteral("_"), carpeta)) {
            aplicacion.installTranslator(traductor);
            return;
        }
    }
    delete traductor;
}

} // namespace

AplicacionTovaral::AplicacionTovaral(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tovaral"));
    setOrganizationName(QStringLiteral("Tovaral"));
}

bool AplicacionTovaral::notify(QObject *receptor, QEvent *evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!ganchos())
            throw;
        QTextStream(stderr) << "Error no controlado (" << tipoDeExcepcion(error)
                            << "): " << mensajeDeExcepcion(error) << Qt::endl;
        reportarExcepcion(error);
        return false;
    }
}

void instalarGanchosDeError()
{
    // Coroutines started without waiting report through lanzarSinEsperar; events through notify.
    ganchos() = true;
}

bool ganchosDeErrorInstalados()
{
    return ganchos();
}

const QStringList &trazaArranque()
{
    return traza();
}

std::unique_ptr<QWidget> prepararApp(QApplication &aplicacion)
{
    traza().clear();
    traza().append(QStringLiteral("qt"));
    // Numbers and dates stay in the C-like default: the app formats es_MX itself.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    traza().append(QStringLiteral("locale"));
    cargarTraduccionesQt(aplicacion);
    traza().append(QStringLiteral("traducciones"));
    CatalogoCacheService::inicializar();
    traza().append(QStringLiteral("cache"));
    ColaVentasService::inicializar();
    traza().append(QStringLiteral("cola"));
    instalarGanchosDeError();
    traza().append(QStringLiteral("ganchos"));
    aplicarTema(aplicacion);
    auto raiz = std::make_unique<TovaralApp>();
    traza().append(QStringLiteral("raiz"));
    return raiz;
}

std::unique_ptr<QLockFile> bloquearInstancia(const QString &carpeta)
{
    if (!QDir().mkpath(carpeta))
        return nullptr;
    auto candado = std::make_unique<QLockFile>(QDir(carpeta).filePath(QStringLiteral("tovaral.lock")));
    candado->setStaleLockTime(0); // a running copy holds it however long it runs
    if (!candado->tryLock(0))
        return nullptr;
    return candado;
}

QString textoYaAbierta()
{
    return QStringLiteral("Tovaral ya está abierto en esta PC. Usa la ventana que ya tienes "
                          "abierta (revisa la barra de tareas).");
}

void avisarCajasSinAbrir(const QString &titulo, const std::exception &e)
{
    // Without its boxes the counter could lose sales: say where and stop.
    QMessageBox::critical(
        nullptr, titulo,
        QStringLiteral("No se pudieron abrir los datos de Tovaral en la carpeta:\n%1\n\n"
                       "Verifica que la carpeta exista, que tengas permiso de escritura y que "
                       "haya espacio en el disco, y vuelve a abrir Tovaral.\n\nDetalle: %2")
            .arg(QDir::toNativeSeparators(CajaClaveValor::carpeta()), QString::fromUtf8(e.what())));
}

} // namespace tvx
