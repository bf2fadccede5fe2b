#include "core/plataforma/caja_clave_valor.h"

#include "core/plataforma/archivo_privado.h"
#include "core/plataforma/paginas_sqlite.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tvx {

namespace {

struct Carpetas
{
    QString dePruebas;
    QString anteriorDePruebas;
    QString elegida; // usarCarpeta
};

Carpetas &carpetas()
{
    static Carpetas lasCarpetas;
    return lasCarpetas;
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

const QString &sqlTabla()
{
    static const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS caja (clave TEXT PRIMARY KEY NOT NULL, valor TEXT NOT NULL)");
    return sql;
}

// SQLITE_CORRUPT and SQLITE_NOTADB.
bool esDano(const QSqlError &error)
{
    const QString codigo = error.nativeErrorCode();
    return codigo == QLatin1String("11") || codigo == QLatin1String("26");
}

ErrorCaja errorSql(const QString &caja, const QString &que, const QSqlError &error)
{
    return ErrorCaja(caja,
                     que.isEmpty() ? error.text() : QStringLiteral("%1: %2").arg(que, error.text()),
                     esDano(error));
}

// The logs SQLite keeps beside a database file.
const QStringList &sufijosDiario()
{
    static const QStringList sufijos{QStringLiteral("-wal"), QStringLiteral("-shm"),
                                     QStringLiteral("-journal")};
    return sufijos;
}

void borrarConDiarios(const QString &ruta)
{
    QFile::remove(ruta);
    for (const QString &sufijo : sufijosDiario())
        QFile::remove(ruta + sufijo);
}

// Replaces `destino` when it exists, in one step.
bool renombrar(const QString &origen, const QString &destino)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(origen.toStdU16String()),
                            std::filesystem::path(destino.toStdU16String()), error);
    return !error;
}

// A name in `carpeta` that no other file has: "<caja>.<etiqueta>-<when>.sqlite".
QString rutaApartadaEn(const QString &carpeta, const QString &nombre, const QString &etiqueta)
{
    const QString base = QDir(carpeta).filePath(
        nombre + QLatin1Char('.') + etiqueta + QLatin1Char('-') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString ruta = base + QStringLiteral(".sqlite");
    for (int n = 2; QFileInfo::exists(ruta); ++n)
        ruta = base + QStringLiteral("-%1.sqlite").arg(n);
    return ruta;
}

// Beside the box's file: "<caja>.danada-<when>.sqlite".
QString rutaApartada(const QString &nombre)
{
    return rutaApartadaEn(CajaClaveValor::carpeta(), nombre, QStringLiteral("danada"));
}

// Moves the file at `ruta` with its logs to `aparte`.
void apartarEn(const QString &nombre, const QString &ruta, const QString &aparte)
{
    // The logs first: a log left behind would be replayed into the next file of that name.
    for (const QString &sufijo : sufijosDiario())
        if (QFileInfo::exists(ruta + sufijo) && !renombrar(ruta + sufijo, aparte + sufijo))
            throw ErrorCaja(nombre, QStringLiteral("no se pudo apartar %1").arg(ruta + sufijo));
    if (QFileInfo::exists(ruta) && !renombrar(ruta, aparte))
        throw ErrorCaja(nombre, QStringLiteral("no se pudo apartar %1").arg(ruta));
}

// A move's copy keeps this name until every copy of its box is whole: never a box's own, so
// that a copy cut short is never taken for part of one.
QString enMudanza(const QString &archivo)
{
    return archivo + QStringLiteral(".mudando");
}

// The temporary copies a move cut short left in `hacia`, with those of their writer.
QStringList restosDeMudanza(const QString &nombre, const QDir &hacia)
{
    return hacia.entryList({nombre + QStringLiteral(".sqlite*.mudando*")},
                           QDir::Files | QDir::Hidden | QDir::System);
}

// The fresh file of a replacement while it is written, and once it is whole.
QString rutaEnCurso(const QString &nombre)
{
    return CajaClaveValor::rutaDe(nombre + QStringLiteral(".rescatando"));
}
QString rutaLista(const QString &nombre)
{
    return CajaClaveValor::rutaDe(nombre + QStringLiteral(".rescate"));
}

// A replacement cut short: a whole fresh file goes in place (the damaged one was copied aside
// before the fresh one was whole); a half-written one goes.
void terminarReemplazo(const QString &nombre)
{
    borrarConDiarios(rutaEnCurso(nombre));
    const QString lista = rutaLista(nombre);
    if (!QFileInfo::exists(lista))
        return;
    const QString ruta = CajaClaveValor::rutaDe(nombre);
    // The old file's logs must not be replayed into the fresh one.
    for (const QString &sufijo : sufijosDiario())
        if (QFileInfo::exists(ruta + sufijo) && !QFile::remove(ruta + sufijo))
            throw ErrorCaja(nombre, QStringLiteral("no se pudo quitar %1").arg(ruta + sufijo));
    if (!renombrar(lista, ruta))
        throw ErrorCaja(nombre, QStringLiteral("no se pudo poner en su lugar %1").arg(lista));
}

// A connection of its own to a box's file, removed when it goes.
class Conexion
{
public:
    Conexion(const QString &nombre, const QString &ruta, bool soloLectura) : _nombre(nombre)
    {
        static std::atomic<quint64> siguiente{0};
        _conexion = QStringLiteral("tvx_caja_aparte_%1_%2").arg(nombre).arg(++siguiente);
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _conexion);
        bd.setDatabaseName(ruta);
        if (soloLectura)
            bd.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!bd.open()) {
            const QSqlError error = bd.lastError();
            bd = QSqlDatabase();
            QSqlDatabase::removeDatabase(_conexion);
            throw errorSql(nombre, QString(), error);
        }
    }
    ~Conexion()
    {
        {
            QSqlDatabase bd = QSqlDatabase::database(_conexion, false);
            if (bd.isOpen())
                bd.close();
        }
        QSqlDatabase::removeDatabase(_conexion);
    }
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    QSqlDatabase bd() const { return QSqlDatabase::database(_conexion, false); }

    void ejecutar(QSqlQuery &consulta, const QString &que) const
    {
        if (!consulta.exec())
            throw errorSql(_nombre, que, consulta.lastError());
    }
    void ejecutar(const QString &sql, const QString &que) const
    {
        QSqlQuery consulta(bd());
        if (!consulta.exec(sql))
            throw errorSql(_nombre, que, consulta.lastError());
    }

private:
    QString _nombre;
    QString _conexion;
};

QByteArray bytesDelArchivo(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return archivo.readAll();
}

// SQLite's own check of the file at `ruta`, as revisarIntegridad gives it.
QString revisarEn(const QString &nombre, const QString &ruta)
{
    // Read only: what a check finds must not be written back into the file.
    const Conexion conexion(nombre, ruta, true);
    QSqlQuery consulta(conexion.bd());
    consulta.setForwardOnly(true);
    if (!consulta.exec(QStringLiteral("PRAGMA integrity_check"))) {
        // "Not a database" too: a damaged first page hides the pages after it, not their rows.
        const QSqlError error = consulta.lastError();
        if (!esDano(error))
            throw errorSql(nombre, QStringLiteral("revisar"), error);
        return error.text();
    }
    QStringList hallazgos;
    while (consulta.next())
        hallazgos.append(consulta.value(0).toString());
    if (consulta.lastError().isValid())
        hallazgos.append(consulta.lastError().text());
    if (hallazgos == QStringList{QStringLiteral("ok")})
        return {};
    return hallazgos.isEmpty() ? QStringLiteral("la revisión no dio resultado")
                               : hallazgos.join(QLatin1Char('\n'));
}

// What rescatar reads, from the file at `ruta`.
RescateCaja rescatarDe(const QString &nombre, const QString &ruta)
{
    RescateCaja rescate;
    try {
        const Conexion conexion(nombre, ruta, true);
        // The keys alone live in the key index too: read from there, they say what was stored
        // even when the table's own pages are gone.
        QSqlQuery claves(conexion.bd());
        claves.setForwardOnly(true);
        if (claves.exec(QStringLiteral("SELECT clave FROM caja INDEXED BY sqlite_autoindex_caja_1 "
                                       "ORDER BY clave"))) {
            QStringList lista;
            while (claves.next())
                lista.append(claves.value(0).toString());
            if (!claves.lastError().isValid())
                rescate.claves = lista;
        }
        // Whatever SQLite can still reach, key by key, with the newest writes of the log.
        if (rescate.claves) {
            QSqlQuery valor(conexion.bd());
            valor.setForwardOnly(true);
            valor.prepare(QStringLiteral("SELECT valor FROM caja WHERE clave = ?"));
            for (const QString &clave : std::as_const(*rescate.claves)) {
                valor.addBindValue(clave);
                if (valor.exec() && valor.next())
                    rescate.entradas.append({clave, bytesDe(valor.value(0))});
                valor.finish();
            }
        }
    } catch (const ErrorCaja &e) {
        // SQLite cannot read the file at all (its first page is gone): the pages may still.
        if (!e.danada())
            throw;
    }
    // The rest straight from the pages, past the broken ones.
    const QByteArray base = bytesDelArchivo(ruta);
    if (base.isEmpty() && QFileInfo(ruta).size() > 0)
        throw ErrorCaja(nombre, QStringLiteral("no se pudo leer %1").arg(ruta));
    rescate.entradas += filasEnPaginas(base, bytesDelArchivo(ruta + QStringLiteral("-wal")));
    return rescate;
}

} // namespace

ErrorCaja::ErrorCaja(const QString &caja, const QString &motivo, bool danada)
    : std::runtime_error(QString(caja + QStringLiteral(": ") + motivo).toStdString()), _caja(caja),
      _motivo(motivo), _danada(danada)
{}

QString CajaClaveValor::carpeta()
{
    if (!carpetas().elegida.isEmpty())
        return carpetas().elegida;
    if (!carpetas().dePruebas.isEmpty())
        return carpetas().dePruebas;
    // Not the documents folder: people tidy it by hand, and a cloud drive's client syncing it
    // copies SQLite files while they are open.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString CajaClaveValor::carpetaAnterior()
{
    if (!carpetas().dePruebas.isEmpty())
        return carpetas().anteriorDePruebas;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void CajaClaveValor::establecerCarpetaParaPruebas(const QString &carpeta, const QString &anterior)
{
    carpetas() = {carpeta, anterior, QString()};
}

void CajaClaveValor::usarCarpeta(const QString &carpeta)
{
    carpetas().elegida = carpeta;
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
        throw ErrorCaja(_nombre, QStringLiteral("no se pudo crear la carpeta %1").arg(dir));
    // Two handles on one box would each believe they own it.
    if (QSqlDatabase::contains(_conexion))
        throw ErrorCaja(_nombre, QStringLiteral("la caja ya está abierta"));
    terminarReemplazo(_nombre);
    // A move cut short whose old files went meanwhile: its copies are no one's.
    for (const QString &resto : restosDeMudanza(_nombre, QDir(dir)))
        QFile::remove(QDir(dir).filePath(resto));

    _bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _conexion);
    try {
        if (!_bd.isValid())
            throw ErrorCaja(_nombre, QStringLiteral("no hay controlador de SQLite"));
        // Sales and customers of the store: only this user may read them.
        if (!prepararArchivoPrivado(rutaDe(nombre)))
            throw ErrorCaja(
                _nombre, QStringLiteral("no se pudo proteger el archivo %1").arg(rutaDe(nombre)));
        _bd.setDatabaseName(rutaDe(nombre));
        if (!_bd.open())
            throw errorSql(_nombre, QString(), _bd.lastError());

        // WAL keeps the file consistent after a crash at any moment; FULL also syncs the log
        // on every commit, so a write that returned survives a power cut.
        QSqlQuery modo = preparar(QStringLiteral("PRAGMA journal_mode=WAL"));
        ejecutar(modo, QStringLiteral("modo de diario"));
        QSqlQuery sincronia = preparar(durabilidad == Durabilidad::completa
                                           ? QStringLiteral("PRAGMA synchronous=FULL")
                                           : QStringLiteral("PRAGMA synchronous=NORMAL"));
        ejecutar(sincronia, QStringLiteral("sincronía"));
        QSqlQuery tabla = preparar(sqlTabla());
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
        throw errorSql(_nombre, QString(), consulta.lastError());
    return consulta;
}

void CajaClaveValor::ejecutar(QSqlQuery &consulta, const QString &que) const
{
    if (!consulta.exec())
        throw errorSql(_nombre, que, consulta.lastError());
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
        throw ErrorCaja(_nombre, QStringLiteral("listar: %1").arg(consulta.lastError().text()));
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

QStringList CajaClaveValor::agregarFaltantes(const QList<QPair<QString, QByteArray>> &entradas)
{
    if (!_bd.transaction())
        throw errorSql(_nombre, QStringLiteral("escribir"), _bd.lastError());
    auto deshacer = qScopeGuard([this] { _bd.rollback(); });
    QStringList escritas;
    {
        QSqlQuery consulta =
            preparar(QStringLiteral("INSERT OR IGNORE INTO caja (clave, valor) VALUES (?, ?)"));
        for (const auto &[clave, valor] : entradas) {
            consulta.bindValue(0, clave);
            consulta.bindValue(1, valor);
            ejecutar(consulta, QStringLiteral("escribir"));
            if (consulta.numRowsAffected() > 0)
                escritas.append(clave);
        }
    }
    if (!_bd.commit())
        throw errorSql(_nombre, QStringLiteral("escribir"), _bd.lastError());
    deshacer.dismiss();
    return escritas;
}

namespace {

// One connection for one read or write off the UI thread.
class ConexionAparte : public Conexion
{
public:
    explicit ConexionAparte(const QString &nombre) : Conexion(nombre, existente(nombre), false) {}

private:
    static QString existente(const QString &nombre)
    {
        const QString ruta = CajaClaveValor::rutaDe(nombre);
        if (!QFile::exists(ruta))
            throw ErrorCaja(nombre, QStringLiteral("no existe el archivo %1").arg(ruta));
        return ruta;
    }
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
        consulta.prepare(
            QStringLiteral("INSERT OR REPLACE INTO caja (clave, valor) VALUES (?, ?)"));
        consulta.addBindValue(clave);
        consulta.addBindValue(valor);
        conexion.ejecutar(consulta, QStringLiteral("escribir"));
    }
    if (valor.size() >= umbralEscrituraGrande)
        vaciarDiario(conexion.bd());
}

QList<std::optional<QByteArray>> CajaClaveValor::leerVariasAparte(const QString &nombre,
                                                                  const QStringList &claves)
{
    const ConexionAparte conexion(nombre);
    QSqlQuery consulta(conexion.bd());
    consulta.setForwardOnly(true);
    consulta.prepare(QStringLiteral("SELECT valor FROM caja WHERE clave = ?"));
    QList<std::optional<QByteArray>> valores;
    valores.reserve(claves.size());
    for (const QString &clave : claves) {
        consulta.bindValue(0, clave);
        conexion.ejecutar(consulta, QStringLiteral("leer"));
        valores.append(consulta.next() ? std::optional<QByteArray>(bytesDe(consulta.value(0)))
                                       : std::nullopt);
        consulta.finish();
    }
    return valores;
}

void CajaClaveValor::escribirVariasAparte(const QString &nombre,
                                          const QList<QPair<QString, QByteArray>> &entradas,
                                          const QString &prefijo, const QSet<QString> &conservar)
{
    const ConexionAparte conexion(nombre);
    qsizetype escritos = 0;
    // The values pass through the page cache once, on their way to the log: a small cache is
    // reused while still warm, where SQLite's 2 MB were paged in afresh for every batch (a new
    // connection each time) and cost the writer more than the bytes it copies.
    conexion.ejecutar(QStringLiteral("PRAGMA cache_size = -256"), QStringLiteral("escribir"));
    {
        conexion.ejecutar(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("escribir"));
        auto deshacer = qScopeGuard([&conexion] {
            QSqlQuery consulta(conexion.bd());
            consulta.exec(QStringLiteral("ROLLBACK"));
        });
        QSqlQuery consulta(conexion.bd());
        consulta.prepare(
            QStringLiteral("INSERT OR REPLACE INTO caja (clave, valor) VALUES (?, ?)"));
        for (const auto &[clave, valor] : entradas) {
            consulta.bindValue(0, clave);
            consulta.bindValue(1, valor);
            conexion.ejecutar(consulta, QStringLiteral("escribir"));
            escritos += valor.size();
        }
        if (!prefijo.isEmpty()) {
            QSqlQuery claves(conexion.bd());
            claves.setForwardOnly(true);
            // substr, not LIKE: a key's "_" would match any character.
            claves.prepare(QStringLiteral("SELECT clave FROM caja WHERE substr(clave, 1, ?) = ?"));
            claves.addBindValue(prefijo.size());
            claves.addBindValue(prefijo);
            conexion.ejecutar(claves, QStringLiteral("leer"));
            QStringList sobrantes;
            while (claves.next()) {
                const QString clave = claves.value(0).toString();
                if (!conservar.contains(clave))
                    sobrantes.append(clave);
            }
            QSqlQuery borrar(conexion.bd());
            borrar.prepare(QStringLiteral("DELETE FROM caja WHERE clave = ?"));
            for (const QString &clave : std::as_const(sobrantes)) {
                borrar.bindValue(0, clave);
                conexion.ejecutar(borrar, QStringLiteral("borrar"));
            }
        }
        conexion.ejecutar(QStringLiteral("COMMIT"), QStringLiteral("escribir"));
        deshacer.dismiss();
    }
    if (escritos >= umbralEscrituraGrande)
        vaciarDiario(conexion.bd());
}

QString CajaClaveValor::revisarIntegridad(const QString &nombre)
{
    terminarReemplazo(nombre);
    const QString ruta = rutaDe(nombre);
    if (!QFileInfo::exists(ruta))
        return {};
    return revisarEn(nombre, ruta);
}

QString CajaClaveValor::apartar(const QString &nombre)
{
    const QString aparte = rutaApartada(nombre);
    apartarEn(nombre, rutaDe(nombre), aparte);
    return aparte;
}

QString CajaClaveValor::apartarArchivo(const QString &nombre, const QString &ruta,
                                       const QString &etiqueta)
{
    const QString aparte = rutaApartadaEn(QFileInfo(ruta).absolutePath(), nombre, etiqueta);
    apartarEn(nombre, ruta, aparte);
    return aparte;
}

RescateCaja CajaClaveValor::rescatar(const QString &nombre)
{
    return rescatarDe(nombre, rutaDe(nombre));
}

RescateCaja CajaClaveValor::leerArchivo(const QString &nombre, const QString &ruta)
{
    if (!QFileInfo::exists(ruta))
        throw ErrorCaja(nombre, QStringLiteral("no existe el archivo %1").arg(ruta));
    if (!revisarEn(nombre, ruta).isEmpty())
        return rescatarDe(nombre, ruta);
    const Conexion conexion(nombre, ruta, true);
    QSqlQuery consulta(conexion.bd());
    consulta.setForwardOnly(true);
    if (!consulta.exec(QStringLiteral("SELECT clave, valor FROM caja ORDER BY clave")))
        throw errorSql(nombre, QStringLiteral("leer"), consulta.lastError());
    RescateCaja leido;
    QStringList claves;
    while (consulta.next()) {
        claves.append(consulta.value(0).toString());
        leido.entradas.append({claves.last(), bytesDe(consulta.value(1))});
    }
    if (consulta.lastError().isValid())
        throw errorSql(nombre, QStringLiteral("leer"), consulta.lastError());
    leido.claves = claves;
    return leido;
}

QString CajaClaveValor::reemplazar(const QString &nombre,
                                   const QHash<QString, QByteArray> &entradas,
                                   Durabilidad durabilidad)
{
    terminarReemplazo(nombre);
    const QString ruta = rutaDe(nombre);
    // The damaged file as it was, byte for byte, with its log.
    const QString aparte = rutaApartada(nombre);
    for (const QString &sufijo : {QString(), QStringLiteral("-wal")}) {
        if (QFileInfo::exists(ruta + sufijo) && !QFile::copy(ruta + sufijo, aparte + sufijo)) {
            borrarConDiarios(aparte);
            throw ErrorCaja(nombre,
                            QStringLiteral("no se pudo copiar aparte %1").arg(ruta + sufijo));
        }
    }

    // The fresh file, whole before it takes the name that marks it whole.
    const QString enCurso = rutaEnCurso(nombre);
    borrarConDiarios(enCurso);
    try {
        if (!prepararArchivoPrivado(enCurso))
            throw ErrorCaja(nombre, QStringLiteral("no se pudo crear %1").arg(enCurso));
        const Conexion conexion(nombre, enCurso, false);
        conexion.ejecutar(durabilidad == Durabilidad::completa
                              ? QStringLiteral("PRAGMA synchronous=FULL")
                              : QStringLiteral("PRAGMA synchronous=NORMAL"),
                          QStringLiteral("sincronía"));
        conexion.ejecutar(sqlTabla(), QStringLiteral("crear la tabla"));
        if (!conexion.bd().transaction())
            throw errorSql(nombre, QStringLiteral("escribir"), conexion.bd().lastError());
        QSqlQuery escritura(conexion.bd());
        escritura.prepare(
            QStringLiteral("INSERT OR REPLACE INTO caja (clave, valor) VALUES (?, ?)"));
        for (auto it = entradas.cbegin(); it != entradas.cend(); ++it) {
            escritura.bindValue(0, it.key());
            escritura.bindValue(1, it.value());
            conexion.ejecutar(escritura, QStringLiteral("escribir"));
        }
        escritura.finish();
        if (!conexion.bd().commit())
            throw errorSql(nombre, QStringLiteral("escribir"), conexion.bd().lastError());
    } catch (...) {
        borrarConDiarios(enCurso);
        throw;
    }
    if (!renombrar(enCurso, rutaLista(nombre))) {
        borrarConDiarios(enCurso);
        throw ErrorCaja(nombre, QStringLiteral("no se pudo preparar %1").arg(rutaLista(nombre)));
    }
    terminarReemplazo(nombre);
    return aparte;
}

namespace {

// The files that carry a box's data, each log before the file it belongs to. SQLite's shared
// memory index is rebuilt from the log and never moved.
QStringList archivosDeCaja(const QString &nombre)
{
    const QString base = nombre + QStringLiteral(".sqlite");
    return {base + QStringLiteral("-wal"), base + QStringLiteral("-journal"), base};
}

bool mismoContenido(const QString &una, const QString &otra)
{
    QFile a(una);
    QFile b(otra);
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    while (!a.atEnd())
        if (a.read(1024 * 1024) != b.read(1024 * 1024))
            return false;
    return a.error() == QFileDevice::NoError && b.error() == QFileDevice::NoError;
}

// Whole and on disk under its name, or not there at all.
void copiarEntero(const QString &nombre, const QString &origen, const QString &destino)
{
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        throw ErrorCaja(nombre, QStringLiteral("no se pudo leer %1").arg(origen));
    QSaveFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly))
        throw ErrorCaja(nombre, QStringLiteral("no se pudo crear %1").arg(destino));
    while (!entrada.atEnd()) {
        const QByteArray bloque = entrada.read(1024 * 1024);
        if (entrada.error() != QFileDevice::NoError)
            throw ErrorCaja(nombre, QStringLiteral("no se pudo leer %1").arg(origen));
        if (salida.write(bloque) != bloque.size())
            throw ErrorCaja(nombre, QStringLiteral("no se pudo escribir %1").arg(destino));
    }
    if (!salida.commit())
        throw ErrorCaja(nombre, QStringLiteral("no se pudo escribir %1").arg(destino));
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The folder's own entries (the names made, changed and removed in it) on disk. Windows' file
// system keeps its folders in its own journal.
bool sincronizarCarpeta(const QString &carpeta)
{
#if defined(Q_OS_UNIX)
    const int descriptor = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY);
    if (descriptor < 0)
        return false;
    const bool sincronizada = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return sincronizada;
#else
    Q_UNUSED(carpeta);
    return true;
#endif
}

void quitarDe(const QString &nombre, const QDir &carpeta, const QString &archivo)
{
    if (QFileInfo::exists(carpeta.filePath(archivo)) && !QFile::remove(carpeta.filePath(archivo)))
        throw ErrorCaja(nombre,
                        QStringLiteral("no se pudo quitar %1").arg(carpeta.filePath(archivo)));
}

// False when the new folder already holds the box: it stays, and so does the old one.
bool moverCaja(const QString &nombre, const QDir &desde, const QDir &hacia)
{
    const QStringList archivos = archivosDeCaja(nombre);
    const QString base = archivos.last();
    const QStringList diarios = archivos.first(archivos.size() - 1);
    for (const QString &resto : restosDeMudanza(nombre, hacia))
        quitarDe(nombre, hacia, resto);
    if (!QFileInfo::exists(desde.filePath(base))) {
        // Logs without their file: a move cut short after the file itself was removed.
        for (const QString &archivo : archivos)
            QFile::remove(desde.filePath(archivo));
        return true;
    }

    QStringList nombrados; // copies that took their own name
    const auto deshacer = [&] {
        // The file first: logs left without it are no box, and go next time.
        for (auto it = nombrados.crbegin(); it != nombrados.crend(); ++it)
            QFile::remove(hacia.filePath(*it));
        for (const QString &resto : restosDeMudanza(nombre, hacia))
            QFile::remove(hacia.filePath(resto));
    };
    if (QFileInfo::exists(hacia.filePath(base))) {
        // The same bytes: a move cut short after its copies took their names.
        for (const QString &archivo : archivos) {
            const bool aqui = QFileInfo::exists(desde.filePath(archivo));
            if (aqui != QFileInfo::exists(hacia.filePath(archivo)) ||
                (aqui && !mismoContenido(desde.filePath(archivo), hacia.filePath(archivo))))
                return false;
        }
    } else {
        // Logs here without their file are no box's (an older version's move cut short copied
        // them) and would be replayed into the file copied now.
        for (const QString &diario : diarios)
            quitarDe(nombre, hacia, diario);
        try {
            QStringList copiados;
            for (const QString &archivo : archivos) {
                if (!QFileInfo::exists(desde.filePath(archivo)))
                    continue;
                copiarEntero(nombre, desde.filePath(archivo), hacia.filePath(enMudanza(archivo)));
                copiados << archivo;
            }
            // Every copy whole on disk before any takes its name; the file itself last.
            const QString dir = hacia.absolutePath();
            if (!sincronizarCarpeta(dir))
                throw ErrorCaja(nombre, QStringLiteral("no se pudo guardar en disco %1").arg(dir));
            for (const QString &archivo : std::as_const(copiados)) {
                if (!renombrar(hacia.filePath(enMudanza(archivo)), hacia.filePath(archivo)))
                    throw ErrorCaja(
                        nombre,
                        QStringLiteral("no se pudo nombrar %1").arg(hacia.filePath(archivo)));
                nombrados << archivo;
            }
            if (!sincronizarCarpeta(dir))
                throw ErrorCaja(nombre, QStringLiteral("no se pudo guardar en disco %1").arg(dir));
        } catch (...) {
            deshacer();
            throw;
        }
    }
    // The old file first: a log left behind without it is no one's and goes next time.
    if (!QFile::remove(desde.filePath(base))) {
        deshacer();
        throw ErrorCaja(nombre, QStringLiteral("no se pudo quitar %1").arg(desde.filePath(base)));
    }
    for (const QString &archivo : diarios)
        if (QFileInfo::exists(desde.filePath(archivo)) && !QFile::remove(desde.filePath(archivo)))
            qWarning().noquote() << "No se pudo quitar" << desde.filePath(archivo);
    QFile::remove(desde.filePath(base + QStringLiteral("-shm")));
    return true;
}

} // namespace

MudanzaCajas CajaClaveValor::mudar(const QStringList &nombres, const QString &anterior)
{
    MudanzaCajas mudanza;
    const QString dir = carpeta();
    if (anterior.isEmpty() || !QFileInfo(anterior).isDir())
        return mudanza;
    if (QFileInfo(anterior).canonicalFilePath() == QFileInfo(dir).canonicalFilePath())
        return mudanza;
    for (const QString &nombre : nombres) {
        try {
            if (!QDir().mkpath(dir))
                throw ErrorCaja(nombre, QStringLiteral("no se pudo crear la carpeta %1").arg(dir));
            if (!moverCaja(nombre, QDir(anterior), QDir(dir)))
                mudanza.conservadas << QDir(anterior).filePath(archivosDeCaja(nombre).last());
        } catch (const ErrorCaja &e) {
            mudanza.fallida = nombre;
            mudanza.motivo = e.motivo();
            break;
        }
    }
    return mudanza;
}

} // namespace tvx
