/*
 * Keeps secrets by key behind one process-wide store, built on first use unless another was set
 * before. The keychain store makes one job per operation, starts it, suspends the coroutine until
 * it finishes, then turns the job's error into a result or an exception. The in-memory store
 * answers from a hash without suspending and can be told to fail.
 */
#include "core/plataforma/almacen_secretos.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

std::unique_ptr<AlmacenSecretos> &almacenGlobal()
{
    static std::unique_ptr<AlmacenSecretos> almacen;
    return almacen;
}

struct BorrarDespues
{
    // The coroutine can resume inside the job's own finished signal, so deleting the job at once
    // could destroy the emitter mid-signal.
    void operator()(QObject *objeto) const { objeto->deleteLater(); }
};

template <typename Trabajo>
std::unique_ptr<Trabajo, BorrarDespues> nuevoTrabajo(const QString &servicio, const QString &clave)
{
    std::unique_ptr<Trabajo, BorrarDespues> trabajo(new Trabajo(servicio));
    // Jobs delete themselves after finishing by default; here the pointer owns them, and their
    // error and text are read after the wait.
    trabajo->setAutoDelete(false);
    trabajo->setInsecureFallback(false);
    trabajo->setKey(clave);
    return trabajo;
}

} // namespace

ErrorAlmacenSecretos::ErrorAlmacenSecretos(const QString &motivo)
    : std::runtime_error(u"Almacén protegido: %1"_s.arg(motivo).toStdString())
{}

AlmacenSecretos &almacenSecretos()
{
    auto &almacen = almacenGlobal();
    if (!almacen)
        almacen = std::make_unique<AlmacenSecretosLlavero>();
    return *almacen;
}

// The previous store is destroyed here, so references from almacenSecretos() must not outlive this
// call. After a null, the next almacenSecretos() builds the keychain store again.
void establecerAlmacenSecretos(std::unique_ptr<AlmacenSecretos> almacen)
{
    almacenGlobal() = std::move(almacen);
}

AlmacenSecretosLlavero::AlmacenSecretosLlavero(QString servicio) : _servicio(std::move(servicio)) {}

QCoro::Task<std::optional<QString>> AlmacenSecretosLlavero::leer(QString clave)
{
    auto trabajo = nuevoTrabajo<QKeychain::ReadPasswordJob>(_servicio, clave);
    trabajo->start(); // finishes from the event loop, after the wait below is in place
    co_await qCoro(trabajo.get(), &QKeychain::Job::finished);
    // A missing entry is an answer, not a failure, and differs from a stored empty text.
    if (trabajo->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (trabajo->error() != QKeychain::NoError)
        throw ErrorAlmacenSecretos(trabajo->errorString());
    co_return trabajo->textData();
}

QCoro::Task<> AlmacenSecretosLlavero::escribir(QString clave, QString valor)
{
    auto trabajo = nuevoTrabajo<QKeychain::WritePasswordJob>(_servicio, clave);
    trabajo->setTextData(valor);
    trabajo->start();
    co_await qCoro(trabajo.get(), &QKeychain::Job::finished);
    if (trabajo->error() != QKeychain::NoError)
        throw ErrorAlmacenSecretos(trabajo->errorString());
}

QCoro::Task<> AlmacenSecretosLlavero::borrar(QString clave)
{
    auto trabajo = nuevoTrabajo<QKeychain::DeletePasswordJob>(_servicio, clave);
    trabajo->start();
    co_await qCoro(trabajo.get(), &QKeychain::Job::finished);
    if (trabajo->error() != QKeychain::NoError && trabajo->error() != QKeychain::EntryNotFound)
        throw ErrorAlmacenSecretos(trabajo->errorString());
}

void AlmacenSecretosEnMemoria::_comprobar() const
{
    if (_fallando)
        throw ErrorAlmacenSecretos(u"no disponible"_s);
}

QCoro::Task<std::optional<QString>> AlmacenSecretosEnMemoria::leer(QString clave)
{
    // Inside a coroutine this throws into the task: the caller meets the error on co_await, as
    // with the keychain.
    _comprobar();
    if (_fallaAlLeer)
        throw ErrorAlmacenSecretos(u"no disponible"_s);
    const auto it = _valores.constFind(clave);
    if (it == _valores.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> AlmacenSecretosEnMemoria::escribir(QString clave, QString valor)
{
    _comprobar();
    _valores.insert(clave, valor);
    co_return;
}

QCoro::Task<> AlmacenSecretosEnMemoria::borrar(QString clave)
{
    _comprobar();
    _valores.remove(clave);
    co_return;
}

} // namespace tvx
