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
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QTextStream>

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
    // Qt's own texts stay English; the app formats es_MX itself.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    traza().append(QStringLiteral("locale"));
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

int ejecutarApp(int argc, char **argv, const QString &titulo, QSize tamano)
{
    AplicacionTovaral aplicacion(argc, argv);
    const std::unique_ptr<QLockFile> candado = bloquearInstancia(CajaClaveValor::carpeta());
    if (!candado) {
        QMessageBox::information(nullptr, titulo, textoYaAbierta());
        return 0;
    }
    std::unique_ptr<QWidget> raiz;
    try {
        raiz = prepararApp(aplicacion);
    } catch (const std::exception &e) {
        // Without its boxes the counter could lose sales: say where and stop.
        QMessageBox::critical(
            nullptr, titulo,
            QStringLiteral("No se pudieron abrir los datos de Tovaral en la carpeta:\n%1\n\n"
                           "Verifica que la carpeta exista, que tengas permiso de escritura y que "
                           "haya espacio en el disco, y vuelve a abrir Tovaral.\n\nDetalle: %2")
                .arg(QDir::toNativeSeparators(CajaClaveValor::carpeta()),
                     QString::fromUtf8(e.what())));
        return 1;
    }
    raiz->setWindowTitle(titulo);
    raiz->resize(tamano);
    raiz->move(10, 10);
    raiz->show();
    return QApplication::exec();
}

} // namespace tvx
