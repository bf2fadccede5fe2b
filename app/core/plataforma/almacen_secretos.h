#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tvx {

// The protected store refused or failed an operation. Its text never holds a stored value.
class ErrorAlmacenSecretos : public std::runtime_error
{
public:
    explicit ErrorAlmacenSecretos(const QString &motivo);
};

// The operating system's protected store for the current user: tokens and the device secret.
class AlmacenSecretos
{
public:
    virtual ~AlmacenSecretos() = default;
    // Nothing when the entry does not exist.
    virtual QCoro::Task<std::optional<QString>> leer(QString clave) = 0;
    virtual QCoro::Task<> escribir(QString clave, QString valor) = 0;
    // Removing an entry that does not exist is not a failure.
    virtual QCoro::Task<> borrar(QString clave) = 0;
};

// The process-wide store: the system's keychain unless start-up or a test put another in place.
AlmacenSecretos &almacenSecretos();
void establecerAlmacenSecretos(std::unique_ptr<AlmacenSecretos> almacen);

// The system's keychain through QtKeychain, never falling back to a plain file.
class AlmacenSecretosLlavero : public AlmacenSecretos
{
public:
    explicit AlmacenSecretosLlavero(QString servicio = QStringLiteral("Tovaral"));
    QCoro::Task<std::optional<QString>> leer(QString clave) override;
    QCoro::Task<> escribir(QString clave, QString valor) override;
    QCoro::Task<> borrar(QString clave) override;

private:
    QString _servicio;
};

// Kept in memory for the life of the object; for tests.
class AlmacenSecretosEnMemoria : public AlmacenSecretos
{
public:
    QCoro::Task<std::optional<QString>> leer(QString clave) override;
    QCoro::Task<> escribir(QString clave, QString valor) override;
    QCoro::Task<> borrar(QString clave) override;

    bool contiene(const QString &clave) const { return _valores.contains(clave); }
    // Makes every later operation fail, to test how callers take a broken store.
    void establecerFallando(bool fallando) { _fallando = fallando; }
    // Only reads fail: what a caller does with a store it cannot read shows in what is left.
    void establecerFallaAlLeer(bool fallando) { _fallaAlLeer = fallando; }

private:
    void _comprobar() const;
    QHash<QString, QString> _valores;
    bool _fallando = false;
    bool _fallaAlLeer = false;
};

} // namespace tvx
