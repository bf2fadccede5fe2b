/*
 * Keeps local copies of lists in a key-value box on disk, under keys made of a space and a
 * company. A copy is either one JSON text or an index of fingerprints whose runs sit under keys of
 * their own; both readers tell the two apart by the first bytes. Direct calls work on the calling
 * thread, queued ones go one after another to the writer's pool. One mutex guards the counts of
 * queued writes, which tell a caller when to wait, and the remembered fingerprints. inicializar()
 * comes first; cerrar() drains the queue before letting go of the box.
 */
#include "core/offline/catalogo_cache_service.h"

#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/memoria_libre.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/json.h"
#include "core/utils/reportar_excepcion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace tvx {

namespace {

std::unique_ptr<CajaClaveValor> &cajaCatalogo()
{
    // Never destroyed among the static destructors, where Qt's SQL layer may already be gone;
    // cerrar() lets go of it while the application still exists.
    static auto *laCaja = new std::unique_ptr<CajaClaveValor>();
    return *laCaja;
}

// The keys with a queued write, and how many: they count as stored already.
QMutex &mutexPendientes()
{
    static QMutex mutex;
    return mutex;
}
// An entry exists only while its count is above zero, so contains() alone tells whether a write is
// queued. The caller holds mutexPendientes() for as long as it uses the reference.
QHash<QString, int> &pendientes()
{
    static auto *claves = new QHash<QString, int>();
    return *claves;
}

bool guardadoPendiente(const QString &clave)
{
    const QMutexLocker bloqueo(&mutexPendientes());
    return pendientes().contains(clave);
}

// The fingerprints of the runs each key holds, as last written or read.
QHash<QString, QList<quint64>> &huellasConocidas()
{
    // A key that is absent means "not known, ask the file"; a key with an empty list means "known
    // to hold no runs". Guarded by mutexPendientes() too.
    static auto *huellas = new QHash<QString, QList<quint64>>();
    return *huellas;
}

// A copy stored whole replaces the runs.
void olvidarHuellas(const QString &nombre)
{
    const QMutexLocker bloqueo(&mutexPendientes());
    // An empty list is stored instead of removing the key, so huellasGuardadas() can answer
    // without reading the file.
    huellasConocidas().insert(nombre, {});
}

const QByteArray &marcaCorridas()
{
    // No JSON text can begin with these bytes, so a value that starts with them cannot be a copy
    // stored whole.
    static const QByteArray marca = QByteArrayLiteral("tvx-corridas 1\n");
    return marca;
}

QString claveCorrida(const QString &nombre, quint64 huella)
{
    // Padded to 16 hex digits, the most a quint64 needs: run 0x2f of productos_12 is kept under
    // "productos_12#000000000000002f".
    return nombre + QLatin1Char('#') + QString::number(huella, 16).rightJustified(16, u'0');
}

// Nothing means the value is not an index; an empty list means an index that names no runs.
// "2f\na0\n" after the mark splits into "2f", "a0" and a last empty piece, which is skipped,
// giving {0x2f, 0xa0}. One line that is not hex rejects the whole value.
std::optional<QList<quint64>> huellasDe(const QByteArray &valor)
{
    if (!valor.startsWith(marcaCorridas()))
        return std::nullopt;
    QList<quint64> huellas;
    const QByteArray resto = valor.sliced(marcaCorridas().size());
    for (const QByteArray &linea : resto.split('\n')) {
        if (linea.isEmpty())
            continue;
        bool ok = false;
        const quint64 huella = linea.toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        huellas.append(huella);
    }
    return huellas;
}

// Queued like guardarAparteEnCola: counted as pending until it ran, a failure reported.
void encolarEscritura(const QString &nombre, std::function<void()> escritura)
{
    {
        // Counted on the calling thread before the task is queued, so a read made right after this
        // call already knows that it has to wait.
        const QMutexLocker bloqueo(&mutexPendientes());
        ++pendientes()[nombre];
    }
    arrancarEnPool(colaGuardados(), [nombre, escritura = std::move(escritura)]() mutable {
        // Declared outside the try, so it runs after success and after the catch block alike; a
        // count left behind would make tieneDatos() answer true for good.
        auto terminar = qScopeGuard([&nombre, &escritura] {
            escritura = nullptr; // what it holds goes before the key stops counting
            const QMutexLocker bloqueo(&mutexPendientes());
            // With two writes queued the count goes from 2 to 1 and the key still counts as
            // pending; the second one brings it to 0 and removes the entry.
            if (--pendientes()[nombre] <= 0)
                pendientes().remove(nombre);
        });
        try {
            escritura();
        } catch (...) {
            {
                // What the file holds is no longer known.
                const QMutexLocker bloqueo(&mutexPendientes());
                // fijarCorridasEnCola() remembers its list before it is written. Forgetting it
                // here makes the next huellasGuardadas() read the file instead of trusting a list
                // that never landed.
                huellasConocidas().remove(nombre);
            }
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [falla = std::current_exception()] { reportarExcepcion(falla); },
                    Qt::QueuedConnection);
        }
    });
}

// Before a read or a direct write: the queued writes land first. On the writer's own thread they
// already have, in order.
void esperarEscriturasPrevias()
{
    // Waiting for the pool from one of its own tasks would never end: waitForDone() would be
    // waiting for the very task that called it.
    if (!colaGuardados().contains(QThread::currentThread()))
        CatalogoCacheService::esperarGuardados();
}

QString &avisoCatalogo()
{
    static QString texto;
    return texto;
}

} // namespace

void CatalogoCacheService::inicializar()
{
    if (cajaCatalogo())
        return;
    // A copy of what the server holds: losing the last save on a power cut costs nothing, and a
    // damaged file costs a reload, never a counter that cannot start.
    try {
        cajaCatalogo() = std::make_unique<CajaClaveValor>(nombreCaja(), Durabilidad::normal);
    } catch (const ErrorCaja &e) {
        // Damage is the one failure handled here; any other goes to the caller and the box stays
        // closed.
        if (!e.danada())
            throw;
        qWarning().noquote() << "Copia del catálogo dañada, se aparta:" << e.what();
        // The damaged file has to leave its name before the box is opened again under that same
        // name. If this second opening fails too, the error goes to the caller and no notice is
        // set.
        const QString aparte = CajaClaveValor::apartar(nombreCaja());
        cajaCatalogo() = std::make_unique<CajaClaveValor>(nombreCaja(), Durabilidad::normal);
        avisoCatalogo() =
            QStringLiteral(
                "La copia del catálogo guardada en esta PC estaba dañada. Tovaral empezó "
                "con una copia vacía, que se vuelve a llenar desde el servidor conforme "
                "cargas productos, clientes y niveles de precio.\n\n"
                "El archivo dañado se guardó aparte:\n%1")
                .arg(QDir::toNativeSeparators(aparte));
    }
    // qAddPostRoutine() adds an entry on every call, so the flag keeps it to one across cerrar()
    // and a new inicializar(). Without an application the flag stays false and a later call can
    // still install it.
    static bool rutinaInstalada = false;
    if (!rutinaInstalada && QCoreApplication::instance()) {
        qAddPostRoutine(&CatalogoCacheService::cerrar);
        rutinaInstalada = true;
    }
}

void CatalogoCacheService::cerrar()
{
    // The queue is drained before the fingerprints are cleared, since a queued task may still
    // change them. They are cleared so that a reopened box learns them from the file again.
    esperarGuardados();
    cajaCatalogo().reset();
    const QMutexLocker bloqueo(&mutexPendientes());
    huellasConocidas().clear();
}

QString CatalogoCacheService::tomarAviso()
{
    return std::exchange(avisoCatalogo(), QString());
}

bool CatalogoCacheService::abierta()
{
    return cajaCatalogo() != nullptr;
}

QString CatalogoCacheService::clave(const QString &espacio, const QString &idEmpresa)
{
    return espacio + QLatin1Char('_') + idEmpresa;
}

void CatalogoCacheService::guardar(const QString &espacio, const QString &idEmpresa,
                                   const Json &valor)
{
    // A queued write of this key is older: landing after this one, it would undo it.
    if (guardadoPendiente(clave(espacio, idEmpresa)))
        esperarEscriturasPrevias();
    // The write below replaces the index, so the runs it named no longer count as stored and a
    // later load by runs has to write them all.
    olvidarHuellas(clave(espacio, idEmpresa));
    if (cajaCatalogo())
        cajaCatalogo()->escribir(clave(espacio, idEmpresa), serializarJson(valor));
}

std::optional<Json> CatalogoCacheService::leer(const QString &espacio, const QString &idEmpresa)
{
    // A queued write of this key is the newest copy.
    if (guardadoPendiente(clave(espacio, idEmpresa)))
        esperarEscriturasPrevias();
    if (!cajaCatalogo())
        return std::nullopt;
    const QString nombre = clave(espacio, idEmpresa);
    const std::optional<QByteArray> texto = cajaCatalogo()->leer(nombre);
    if (!texto)
        return std::nullopt;
    const std::optional<QList<quint64>> huellas = huellasDe(*texto);
    if (!huellas)
        return parsearJson(*texto);
    // The runs hold items without brackets: the texts 1,2 and 3 become [1,2,3]. An index without
    // runs gives [], an empty list, which is different from having no copy.
    QByteArray lista("[");
    for (const quint64 huella : *huellas) {
        const std::optional<QByteArray> corrida =
            cajaCatalogo()->leer(claveCorrida(nombre, huella));
        // Leaving the run out would still give valid JSON, and a shortened list would pass for the
        // complete one.
        if (!corrida)
            throw ErrorDecodificacion(nombre, QStringLiteral("falta una parte de la copia"));
        if (lista.size() > 1)
            lista.append(',');
        lista.append(*corrida);
    }
    lista.append(']');
    return parsearJson(lista);
}

bool CatalogoCacheService::tieneDatos(const QString &espacio, const QString &idEmpresa)
{
    {
        // A queued write answers true without waiting for it. The mutex is released before the box
        // is asked.
        const QMutexLocker bloqueo(&mutexPendientes());
        if (pendientes().contains(clave(espacio, idEmpresa)))
            return true;
    }
    return cajaCatalogo() && cajaCatalogo()->contiene(clave(espacio, idEmpresa));
}

void CatalogoCacheService::guardarAparte(const QString &espacio, const QString &idEmpresa,
                                         const QByteArray &cuerpo)
{
    esperarEscriturasPrevias();
    olvidarHuellas(clave(espacio, idEmpresa));
    CajaClaveValor::escribirAparte(nombreCaja(), clave(espacio, idEmpresa), cuerpo);
}

std::optional<QByteArray> CatalogoCacheService::leerAparte(const QString &espacio,
                                                           const QString &idEmpresa)
{
    esperarEscriturasPrevias();
    const QString nombre = clave(espacio, idEmpresa);
    std::optional<QByteArray> valor = CajaClaveValor::leerAparte(nombreCaja(), nombre);
    if (!valor)
        return valor;
    // The first read brings either the whole copy or just the index; the runs need a second read.
    const std::optional<QList<quint64>> huellas = huellasDe(*valor);
    if (!huellas)
        return valor; // stored whole
    QStringList claves;
    claves.reserve(huellas->size());
    for (const quint64 huella : *huellas)
        claves.append(claveCorrida(nombre, huella));
    // The loop below joins the texts by position, so they must come back in the order of the keys,
    // which is the order of the list.
    QList<std::optional<QByteArray>> corridas =
        CajaClaveValor::leerVariasAparte(nombreCaja(), claves);
    // Two bytes for the brackets, and one comma counted per run: runs of 10 and 20 bytes reserve
    // 34 and use 33. The text is then joined without growing.
    qsizetype largo = 2;
    for (const auto &corrida : std::as_const(corridas)) {
        if (!corrida)
            throw ErrorCaja(nombreCaja(), QStringLiteral("falta una parte de %1").arg(nombre));
        largo += corrida->size() + 1;
    }
    QByteArray lista;
    lista.reserve(largo);
    lista.append('[');
    for (qsizetype i = 0; i < corridas.size(); ++i) {
        if (i > 0)
            lista.append(',');
        lista.append(*corridas[i]);
        // Each run is let go of once copied, so the pieces and the joined text are not both held
        // whole until the end.
        corridas[i].reset();
    }
    lista.append(']');
    return lista;
}

QList<quint64> CatalogoCacheService::huellasGuardadas(const QString &espacio,
                                                      const QString &idEmpresa)
{
    const QString nombre = clave(espacio, idEmpresa);
    {
        const QMutexLocker bloqueo(&mutexPendientes());
        const auto conocidas = huellasConocidas().constFind(nombre);
        // The list is copied out while the mutex is held. An empty one is an answer as well and
        // spares the read.
        if (conocidas != huellasConocidas().constEnd())
            return *conocidas;
    }
    if (!abierta())
        return {};
    if (guardadoPendiente(nombre))
        esperarEscriturasPrevias();
    std::optional<QByteArray> valor;
    try {
        valor = CajaClaveValor::leerAparte(nombreCaja(), nombre);
    } catch (const ErrorCaja &) {
        // Nothing is remembered after a failed read, so the next call tries the file again.
        return {}; // every run is written again
    }
    // A missing value and a copy stored whole both give an empty list: neither has runs to reuse.
    const QList<quint64> huellas =
        valor ? huellasDe(*valor).value_or(QList<quint64>()) : QList<quint64>();
    const QMutexLocker bloqueo(&mutexPendientes());
    huellasConocidas().insert(nombre, huellas);
    return huellas;
}

void CatalogoCacheService::guardarCorridasEnCola(const QString &espacio, const QString &idEmpresa,
                                                 QList<QPair<quint64, QByteArray>> corridas,
                                                 std::function<void(QByteArray)> devolver)
{
    if (corridas.isEmpty())
        return;
    const QString nombre = clave(espacio, idEmpresa);
    // The remembered fingerprints are left alone here: a run becomes part of the copy when the
    // index names it, so an interrupted load leaves the old index in place.
    encolarEscritura(nombre, [nombre, corridas = std::move(corridas),
                              devolver = std::move(devolver)]() mutable {
        QList<QPair<QString, QByteArray>> entradas;
        entradas.reserve(corridas.size());
        // Each text is moved, not shared, so its buffer can be handed on to `devolver` after the
        // write.
        for (auto &[huella, texto] : corridas)
            entradas.append({claveCorrida(nombre, huella), std::exchange(texto, QByteArray())});
        corridas.clear();
        CajaClaveValor::escribirVariasAparte(nombreCaja(), entradas);
        // Reached only when the write succeeded; if it throws, none of the texts is given back.
        if (devolver)
            for (auto &entrada : entradas)
                devolver(std::exchange(entrada.second, QByteArray()));
    });
}

void CatalogoCacheService::fijarCorridasEnCola(const QString &espacio, const QString &idEmpresa,
                                               QList<quint64> huellas)
{
    const QString nombre = clave(espacio, idEmpresa);
    {
        const QMutexLocker bloqueo(&mutexPendientes());
        // Remembered before it is written, so a load that starts meanwhile compares against the
        // new list. If the write fails, encolarEscritura() forgets it.
        huellasConocidas().insert(nombre, huellas);
    }
    encolarEscritura(nombre, [nombre, huellas = std::move(huellas)] {
        QByteArray indice = marcaCorridas();
        // What must survive under the prefix. If the file holds runs a, b and c and the new list
        // is a, c, d, then b is dropped. A fingerprint named twice gets two lines in the index but
        // one key here.
        QSet<QString> conservar{nombre};
        for (const quint64 huella : huellas) {
            indice.append(QByteArray::number(huella, 16)).append('\n');
            conservar.insert(claveCorrida(nombre, huella));
        }
        // The # in the prefix keeps the cleaning to this key: "productos_12#" does not match the
        // runs of productos_120.
        CajaClaveValor::escribirVariasAparte(nombreCaja(), {{nombre, indice}},
                                             nombre + QLatin1Char('#'), conservar);
    });
}

void CatalogoCacheService::guardarAparteEnCola(const QString &espacio, const QString &idEmpresa,
                                               QByteArray cuerpo)
{
    const QString nombre = clave(espacio, idEmpresa);
    olvidarHuellas(nombre);
    {
        const QMutexLocker bloqueo(&mutexPendientes());
        ++pendientes()[nombre];
    }
    arrancarEnPool(colaGuardados(), [nombre, cuerpo = std::move(cuerpo)]() mutable {
        // Locals are destroyed in reverse order, so the key stops counting as pending before this
        // one acts on the bytes.
        const LiberarAlSalir liberar(cuerpo);
        auto terminar = qScopeGuard([&nombre] {
            const QMutexLocker bloqueo(&mutexPendientes());
            if (--pendientes()[nombre] <= 0)
                pendientes().remove(nombre);
        });
        try {
            CajaClaveValor::escribirAparte(nombreCaja(), nombre, cuerpo);
        } catch (...) {
            // Reported from the UI thread, where the report is sent.
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [falla = std::current_exception()] { reportarExcepcion(falla); },
                    Qt::QueuedConnection);
        }
    });
}

QCoro::Task<std::optional<QByteArray>> CatalogoCacheService::leerAparteEnCola(QString espacio,
                                                                              QString idEmpresa)
{
    // The strings are parameters by value and copied into the task, so nothing refers to the
    // caller's variables while the coroutine is suspended. On the writer's thread leerAparte()
    // finds no need to wait.
    auto lectura = enColaGuardados([espacio, idEmpresa] { return leerAparte(espacio, idEmpresa); });
    std::optional<QByteArray> valor = co_await std::move(lectura);
    co_return valor;
}

QCoro::Task<QList<quint64>> CatalogoCacheService::huellasGuardadasEnCola(QString espacio,
                                                                         QString idEmpresa)
{
    {
        // The braces release the mutex before the co_await below; held across it, it would block
        // the writer's tasks, which take it too.
        const QMutexLocker bloqueo(&mutexPendientes());
        const auto conocidas = huellasConocidas().constFind(clave(espacio, idEmpresa));
        if (conocidas != huellasConocidas().constEnd())
            co_return *conocidas;
    }
    // huellasGuardadas() looks at the remembered list again, since a write queued earlier may have
    // filled it by the time this runs.
    auto consulta =
        enColaGuardados([espacio, idEmpresa] { return huellasGuardadas(espacio, idEmpresa); });
    QList<quint64> huellas = co_await std::move(consulta);
    co_return huellas;
}

void CatalogoCacheService::esperarGuardados()
{
    // A pool thread waiting here keeps everything queued behind it waiting too, and may hold
    // the thread the queued write needs (see en_segundo_plano.h): pool work goes through
    // enColaGuardados instead.
    Q_ASSERT_X(!enHiloDePool(), "CatalogoCacheService::esperarGuardados",
               "a pool thread must not wait for the cache's queued writes");
    // Waits for the whole queue, not for one key. The assertion above exists in debug builds only,
    // so a release build would go straight to this wait.
    colaGuardados().waitForDone();
}

} // namespace tvx
