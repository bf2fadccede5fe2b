#include "core/plataforma/caja_clave_valor.h"

#include "core/plataforma/archivo_privado.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>

namespace tvx {

namespace {

QString &carpetaDePruebas()
{
    static QString carpeta;
    return carpeta;
}

// Above this a write also empties the write-ahead log, so the disk holds one copy of the value.
constexpr qsizetype umbralEscrituraGrande = 1024 * 1024;

void vaciarDiario(const QSqlDatabase &bd)
{
    // Best effort: a reader may hold the log for a moment; the write itself is committed.
    QSqlQuery consulta(bd);
    consulta.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Values are stored as the bytes given; rows written as text by older versions read the same.
QByteArray bytesDe(const QVariant &valor)
{
    return valor.toByteArray();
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
    return bytesDe(consulta.value(0));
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
        resultado.append({consulta.value(0).toString(), bytesDe(consulta.value(1))});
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
    _escritura->bindValue(1, valor);
    ejecutar(*_escritura, QStringLiteral("escribir"));
    _escritura->finish();
    if (valor.size() >= umbralEscrituraGrande)
        vaciarDiario(_bd);
}

void CajaClaveValor::borrar(const QString &clave)
{
    QSqlQuery consulta = preparar(QStringLiteral("DELETE FROM caja WHERE clave = ?"));
    consulta.addBindValue(clave);
    ejecutar(consulta, QStringLiteral("borrar"));
}

namespace {

// One connection for one read or write off the UI thread, removed when it goes.
class ConexionAparte
{
public:
    explicit ConexionAparte(const QString &nombre) : _nombre(nombre)
    {
        static std::atomic<quint64> siguiente{0};
        _conexion = QStringLiteral("tvx_caja_aparte_%1_%2").arg(nombre).arg(++siguiente);
        const QString ruta = CajaClaveValor::rutaDe(nombre);
        if (!QFile::exists(ruta))
            throw ErrorCaja(nombre, QStringLiteral("no existe el archivo ") + ruta);
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _conexion);
        bd.setDatabaseName(ruta);
        if (!bd.open()) {
            const QString motivo = bd.lastError().text();
            bd = QSqlDatabase();
            QSqlDatabase::removeDatabase(_conexion);
            throw ErrorCaja(nombre, motivo);
        }
    }
    ~ConexionAparte()
    {
        {
            QSqlDatabase bd = QSqlDatabase::database(_conexion, false);
            if (bd.isOpen())
                bd.close();
        }
        QSqlDatabase::removeDatabase(_conexion);
    }
    ConexionAparte(const ConexionAparte &) = delete;
    ConexionAparte &operator=(const ConexionAparte &) = delete;

    QSqlDatabase bd() const { return QSqlDatabase::database(_conexion, false); }

    void ejecutar(QSqlQuery &consulta, const QString &que) const
    {
        if (!consulta.exec())
            throw ErrorCaja(_nombre, que + QStringLiteral(": ") + consulta.lastError().text());
    }

private:
    QString _nombre;
    QString _conexion;
};

} // namespace

std::optional<QByteArray> CajaClaveValor::leerAparte(const QString &nombre, const QString &clave)
{
    const ConexionAparte conexion(nombre);
    QSqlQuery consulta(conexion.bd());
    consulta.setForwardOnly(true);
    consulta.prepare(QStringLiteral("SELECT valor FROM caja WHERE clave = ?"));
    consulta.addBindValue(clave);
    conexion.ejecutar(consulta, QStringLiteral("leer"));
    if (!consulta.next())
        return std::nullopt;
    return bytesDe(consulta.value(0));
}

void CajaClaveValor::escribirAparte(const QString &nombre, const QString &clave,
                                    const QByteArray &valor)
{
    const ConexionAparte conexion(nombre);
    {
        QSqlQuery consulta(conexion.bd());
        consulta.prepare(QStringLiteral("INSERT OR REPLACE INTO caja (clave, valor) VALUES (?, ?)"));
        consulta.addBindValue(clave);
        consulta.addBindValue(valor);
        conexion.ejecutar(consulta, QStringLiteral("escribir"));
    }
    if (valor.size() >= umbralEscrituraGrande)
        vaciarDiario(conexion.bd());
}

} // namespace tvx
