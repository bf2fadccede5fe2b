#include "main/app_main.h"

#include "core/network/reporte_errores.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/tema.h"
#include "main/tovaral_app.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QStorageInfo>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <utility>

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

AplicacionTovaral::AplicacionTovaral(int &argc, char **argv) : QApplication(argc, argv)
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

namespace {

qint64 &espacioDePruebas()
{
    static qint64 bytes = -1;
    return bytes;
}

// A disk this full cannot take even the lock's few bytes, nor a sale.
bool discoLleno(const QString &carpeta)
{
    if (espacioDePruebas() >= 0)
        return espacioDePruebas() < 1024 * 1024;
    // The folder may not exist: the nearest path that does is on the same disk.
    QString ruta = QFileInfo(carpeta).absoluteFilePath();
    while (!QFileInfo::exists(ruta)) {
        const QString padre = QFileInfo(ruta).absolutePath();
        if (padre == ruta)
            break;
        ruta = padre;
    }
    const QStorageInfo disco(ruta);
    return disco.isValid() && disco.isReady() && disco.bytesAvailable() >= 0 &&
           disco.bytesAvailable() < 1024 * 1024;
}

// "Tovaral no puede abrir porque <cause>:", the folder, then what to do.
QString textoSinCandado(const QString &causa, const QString &carpeta, const QString &consejo)
{
    return QStringLiteral("Tovaral no puede abrir porque %1:\n%2\n\n%3")
        .arg(causa, QDir::toNativeSeparators(carpeta), consejo);
}

QString textoDiscoLleno(const QString &carpeta)
{
    return textoSinCandado(QStringLiteral("el disco donde guarda sus datos está lleno"), carpeta,
                           QStringLiteral("Libera espacio en ese disco y vuelve a abrir Tovaral."));
}

const QString &nombreCandado()
{
    static const QString nombre = QStringLiteral("tovaral.lock");
    return nombre;
}

// Tries the lock of the app's files in `carpeta`: the lock as the try left it, held or not.
std::unique_ptr<QLockFile> intentarCandado(const QString &carpeta, bool &tomado)
{
    auto candado = std::make_unique<QLockFile>(QDir(carpeta).filePath(nombreCandado()));
    candado->setStaleLockTime(0); // a running copy holds it however long it runs
    qint64 pid = 0;
    QString equipo;
    QString programa;
    tomado = candado->tryLock(0);
    if (!tomado && candado->error() == QLockFile::LockFailedError &&
        !candado->getLockInfo(&pid, &equipo, &programa)) {
        // A lock that names no process is no running copy's (one cut short by a full disk):
        // it goes only when nobody holds it open, then the lock is tried once more.
        if (candado->removeStaleLockFile())
            tomado = candado->tryLock(0);
    }
    // It names this user's process: like the rest of the user's files, for the user only.
    if (tomado)
        QFile::setPermissions(QDir(carpeta).filePath(nombreCandado()),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return candado;
}

// A lock not taken because a running copy holds it.
bool deOtraCopia(const QLockFile &candado)
{
    qint64 pid = 0;
    QString equipo;
    QString programa;
    return candado.error() == QLockFile::LockFailedError &&
           candado.getLockInfo(&pid, &equipo, &programa);
}

QString &avisoMudanza()
{
    static QString texto;
    return texto;
}

} // namespace

void establecerEspacioLibreParaPruebas(qint64 bytes)
{
    espacioDePruebas() = bytes;
}

CandadoInstancia bloquearInstancia(const QString &carpeta)
{
    CandadoInstancia resultado;
    if (!QDir().mkpath(carpeta)) {
        resultado.falla =
            discoLleno(carpeta)
                ? textoDiscoLleno(carpeta)
                : textoSinCandado(QStringLiteral("no pudo crear la carpeta de sus datos"), carpeta,
                                  QStringLiteral("Revisa que tengas permiso de escritura ahí y "
                                                 "que no haya un archivo con ese nombre, y vuelve "
                                                 "a abrir Tovaral."));
        return resultado;
    }
    bool tomado = false;
    auto candado = intentarCandado(carpeta, tomado);
    if (tomado) {
        resultado.candado = std::move(candado);
        return resultado;
    }
    if (candado->error() == QLockFile::LockFailedError) {
        resultado.falla =
            deOtraCopia(*candado)
                ? textoYaAbierta()
                : textoSinCandado(QStringLiteral("no pudo leer su archivo de bloqueo "
                                                 "(tovaral.lock) en la carpeta de sus datos"),
                                  carpeta,
                                  QStringLiteral("Espera un momento y vuelve a abrir Tovaral."));
    } else if (discoLleno(carpeta)) {
        resultado.falla = textoDiscoLleno(carpeta);
    } else if (candado->error() == QLockFile::PermissionError) {
        resultado.falla = textoSinCandado(
            QStringLiteral("no tiene permiso para escribir en la carpeta de sus datos"), carpeta,
            QStringLiteral("Pide a quien administra esta PC permiso de escritura en esa carpeta y "
                           "vuelve a abrir Tovaral."));
    } else {
        resultado.falla = textoSinCandado(
            QStringLiteral("no pudo crear su archivo de bloqueo en la carpeta de sus datos"),
            carpeta, QStringLiteral("Revisa esa carpeta y vuelve a abrir Tovaral."));
    }
    return resultado;
}

void traerDatosAnteriores(CandadoInstancia &instancia, const QString &anterior)
{
    if (!instancia.candado || anterior.isEmpty())
        return;
    const QString carpeta = CajaClaveValor::carpeta();
    const QStringList cajas{ColaVentasService::nombreCaja(), CatalogoCacheService::nombreCaja()};
    const QDir dirAnterior(anterior);
    const bool hayDatos = std::any_of(cajas.cbegin(), cajas.cend(), [&](const QString &caja) {
        const QString ruta = dirAnterior.filePath(caja + QStringLiteral(".sqlite"));
        return QFileInfo::exists(ruta) || QFileInfo::exists(ruta + QStringLiteral("-wal"));
    });
    if (!hayDatos ||
        QFileInfo(anterior).canonicalFilePath() == QFileInfo(carpeta).canonicalFilePath())
        return;

    // An older copy still running writes these files: they move only once it is gone.
    bool tomado = false;
    std::unique_ptr<QLockFile> candadoAnterior = intentarCandado(anterior, tomado);
    if (!tomado && deOtraCopia(*candadoAnterior)) {
        instancia.candado.reset();
        instancia.falla = textoYaAbierta();
        return;
    }
    if (!tomado)
        candadoAnterior.reset(); // no older copy could run there either

    const MudanzaCajas mudanza = CajaClaveValor::mudar(cajas, anterior);
    QStringList avisos;
    if (mudanza.fallida == ColaVentasService::nombreCaja()) {
        CajaClaveValor::usarCarpeta(anterior);
        instancia.candadoAnterior = std::move(candadoAnterior);
        avisos << QStringLiteral("Tovaral guarda ahora sus datos en la carpeta:\n%1\n\nNo pudo "
                                 "moverlos ahí desde la carpeta donde estaban:\n%2\n\nTovaral "
                                 "sigue usando esa carpeta, con todas sus ventas, y volverá a "
                                 "intentarlo la próxima vez que abra.\n\nDetalle: %3")
                      .arg(QDir::toNativeSeparators(carpeta), QDir::toNativeSeparators(anterior),
                           mudanza.motivo);
    } else if (!mudanza.fallida.isEmpty()) {
        avisos << QStringLiteral("No se pudo mover la copia del catálogo desde la carpeta:\n%1\n\n"
                                 "Tovaral empezó con una copia vacía, que se vuelve a llenar desde "
                                 "el servidor conforme cargas productos, clientes y niveles de "
                                 "precio.\n\nDetalle: %2")
                      .arg(QDir::toNativeSeparators(anterior), mudanza.motivo);
    }
    for (const QString &archivo : mudanza.conservadas) {
        if (!QFileInfo(archivo).fileName().startsWith(ColaVentasService::nombreCaja())) {
            qWarning().noquote() << "No se movió, ya hay otro en" << carpeta << ":" << archivo;
            continue;
        }
        // Its sales join the queue in use, still under the older lock, so that no older copy
        // writes to the file meanwhile.
        try {
            ColaVentasService::fusionarColaAnterior(archivo);
        } catch (const ErrorCaja &e) {
            avisos << QStringLiteral("En la carpeta donde Tovaral guardaba sus datos quedó un "
                                     "archivo de ventas sin enviar cuyas ventas no se pudieron "
                                     "agregar a la cola de esta PC:\n%1\n\nSiguen en ese "
                                     "archivo, sin enviarse; Tovaral lo volverá a intentar la "
                                     "próxima vez que abra.\n\nDetalle: %2")
                          .arg(QDir::toNativeSeparators(archivo), e.motivo());
        }
    }
    avisoMudanza() = avisos.join(QStringLiteral("\n\n"));
}

QStringList tomarAvisosDeArranque()
{
    QStringList avisos;
    for (const QString &aviso :
         {std::exchange(avisoMudanza(), QString()), CatalogoCacheService::tomarAviso(),
          ColaVentasService::tomarAviso()})
        if (!aviso.isEmpty())
            avisos.append(aviso);
    return avisos;
}

void mostrarAvisosDeArranque(QWidget &raiz, const QStringList &avisos)
{
    if (avisos.isEmpty())
        return;
    QTimer::singleShot(0, &raiz, [&raiz, avisos] {
        auto *caja = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                     avisos.join(QStringLiteral("\n\n")), QMessageBox::Ok, &raiz);
        caja->setAttribute(Qt::WA_DeleteOnClose);
        caja->open();
    });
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
