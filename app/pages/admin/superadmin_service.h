// What the platform operator reads of every company: the companies, the state of the database
// backups and the technical errors still unresolved. Read only; the server answers them to the
// operator alone.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

struct EmpresaSuperAdmin
{
    QString idEmpresa;
    QString nombre;
    std::optional<QString> emailAdmin;
    std::optional<QDateTime> fechaRegistro;
    qint64 numeroUsuarios = 0;
    std::optional<QDateTime> ultimoAcceso; // none: nobody ever signed in

    static EmpresaSuperAdmin fromJson(const Json &json);
};

struct RegistroRespaldoItem
{
    bool exitoso = false;
    std::optional<QString> detalle;
    std::optional<qint64> tamanoBytes;
    QDateTime creadoEn;

    static RegistroRespaldoItem fromJson(const Json &json);
};

struct EstadoRespaldos
{
    std::optional<QDateTime> ultimoRespaldoExitoso; // none: never backed up
    std::optional<double> horasDesdeUltimoExitoso;
    QList<RegistroRespaldoItem> ultimos10;

    static EstadoRespaldos fromJson(const Json &json);
};

// One unresolved error; the server folds repeats into one record with a count.
struct RegistroErrorItem
{
    QString idError;
    QString origen; // "cliente_escritorio": reported by this app
    QString tipoExcepcion;
    std::optional<QString> ruta;
    std::optional<QString> mensaje;
    qint64 veces = 1;
    QDateTime primeraVez;
    QDateTime ultimaVez;

    static RegistroErrorItem fromJson(const Json &json);
};

class SuperAdminService
{
public:
    QCoro::Task<QList<EmpresaSuperAdmin>> listarEmpresas();
    QCoro::Task<EstadoRespaldos> obtenerEstadoRespaldos();
    QCoro::Task<QList<RegistroErrorItem>> listarErrores();
};

} // namespace tvx
