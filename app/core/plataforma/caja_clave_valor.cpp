#include "core/plataforma/caja_clave_valor.h"

#include "core/plataforma/archivo_privado.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace tvx {

namespace {

QString &carpetaDePruebas()
{
    static QString carpeta;
    return carpeta;
}

} // namespace

ErrorCaja::ErrorCaja(const QString &caja, const QString &motivo)
    : std::runtime_error(QString(caja + QStringLiteral(": ") + motivo).toStdString()), _caja(caja),
      _motivo(motivo)
{}

QString CajaClaveValor::carpeta()
{
    if (!carpetaDePruebas().isEmpty())
        return carpetaDePruebas();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void CajaClaveValor::establecerCarpetaParaPruebas(const QString &carpeta)
{
    carpetaDePruebas() = carpeta;
}

QString CajaClaveValor::rutaDe(const QString &nombre)
{
    return QDir(carpeta()).filePath(nombre + QStringLiteral(".sqlite"));
}

CajaClaveValor::CajaClaveValor(const QString &nombre, Durabilidad durabilidad)
    : _nombre(nombre), _conexion(QStringLiteral("tvx_caja_") + nombre)
{
    const QString dir = carpeta();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw ErrorCaja(_nombre, QStringLiteral("no se pudo crear la carpeta ") + dir);
    // Two handles on one box would each believe they own it.
    if (QSqlDatabase::contains(_conexion))
        throw ErrorCaja(_nombre, QStringLiteral("la caja ya está abierta"));

    _bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _conexion);
    try {
        if (!_bd.isValid())
            throw ErrorCaja(_nombre, QStringLiteral("no hay controlador de SQLite"));
        // Sales and customers of the store: only this user may read them.
        if (!prepararArchivoPrivado(rutaDe(nombre)))
            throw ErrorCaja(_nombre, QStringLiteral("no se pudo proteger el archivo ") +
                                         rutaDe(nombre));
        _bd.setDatabaseName(rutaDe(nombre));
        if (!_bd.open())
            throw ErrorCaja(_nombre, _bd.lastError().text());

        // WAL keeps the file consistent after a crash at any moment; FULL also syncs the log
        // on every commit, so a write that returned survives a power cut.
        QSqlQuery modo = preparar(QStringLiteral("PRAGMA journal_mode=WAL"));
        ejecutar(modo, QStringLiteral("modo de diario"));
        QSqlQuery sincronia = preparar(durabilidad == Durabilidad::completa
                                           ? QStringLiteral("PRAGMA synchronous=FULL")
                                           : QStringLiteral("PRAGMA synchronous=NORMAL"));
        ejecutar(sincronia, QStringLiteral("sincronía"));
        QSqlQuery tabla = preparar(QStringLiteral("CREATE TABLE IF NOT EXISTS caja (clave TEXT "
                                                  "PRIMARY KEY NOT NULL, valor TEXT NOT NULL)"));
        ejecutar(tabla, QStringLiteral("crear la tabla"));

        _escritura = std::make_unique<QSqlQuery>(
            preparar(QStringLiteral("INSERT OR REPLACE INTO caja (clave, valor) VALUES (?, ?)")));
    } catch (...) {
        cerrar();
        throw;
    }
}

CajaClaveValor::~CajaClaveValor()
{
    cerrar();
}

void CajaClaveValor::cerrar()
{
    // Every query and handle must be gone before the connection is removed.
    _escritura.reset();
    if (_bd.isOpen())
        _bd.close();
    _bd = QSqlDatabase();
    QSqlDatabase::removeDatabase(_conexion);
}

QSqlQuery CajaClaveValor::preparar(const QString &sql) const
{
    QSqlQuery consulta(_bd);
    if (!consulta.prepare(sql))
        throw ErrorCaja(_nombre, consulta.lastError().text());
    return consulta;
}

void CajaClaveValor::ejecutar(QSqlQuery &consulta, const QString &que) const
{
    if (!consulta.exec())
        throw ErrorCaja(_nombre, que + QStringLiteral(": ") + consulta.lastError().text());
}

std::optional<QByteArray> CajaClaveValor::leer(const QString &clave) const
{
    QSqlQuery consulta = preparar(QStringLiteral("SELECT valor FROM caja WHERE clave = ?"));
    consulta.addBindValue(clave);
    ejecutar(consulta, QStringLiteral("leer"));
    if (!consulta.next())
        return std::nullopt;
    return consulta.value(0).toString().toUtf8();
}

bool CajaClaveValor::contiene(const QString &clave) const
{
    QSqlQuery consulta = preparar(QStringLiteral("SELECT 1 FROM caja WHERE clave = ?"));
    consulta.addBindValue(clave);
    ejecutar(consulta, QStringLiteral("leer"));
    return consulta.next();
}

QList<QPair<QString, QByteArray>> CajaClaveValor::entradas() const
{
    QSqlQuery consulta = preparar(QStringLiteral("SELECT clave, valor FROM caja ORDER BY clave"));
    consulta.setForwardOnly(true);
    ejecutar(consulta, QStringLiteral("listar"));
    QList<QPair<QString, QByteArray>> resultado;
    while (consulta.next())
        resultado.append({consulta.value(0).toString(), consulta.value(1).toString().toUtf8()});
    if (consulta.lastError().isValid())
        throw ErrorCaja(_nombre, QStringLiteral("listar: ") + consulta.lastError().text());
    return resultado;
}

qint64 CajaClaveValor::cantidad() const
{
    QSqlQuery consulta = preparar(QStringLiteral("SELECT COUNT(*) FROM caja"));
    ejecutar(consulta, QStringLiteral("contar"));
    return consulta.next() ? consulta.value(0).toLongLong() : 0;
}

void CajaClaveValor::escribir(const QString &clave, const QByteArray &valor)
{
    _escritura->bindValue(0, clave);
    _escritura->bindValue(1, QString::fromUtf8(valor));
    ejecutar(*_escritura, QStringLiteral("escribir"));
    _escritura->finish();
}

void CajaClaveValor::borrar(const QString &clave)
{
    QSqlQuery consulta = preparar(QStringLiteral("DELETE FROM caja WHERE clave = ?"));
    consulta.addBindValue(clave);
    ejecutar(consulta, QStringLiteral("borrar"));
}

} // namespace tvx
