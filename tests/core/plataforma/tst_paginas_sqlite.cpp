// Rows read straight from a box's pages: those a crash left in the log count, those deleted
// before do not come back, and the log counts only as far as SQLite itself would read it.
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/paginas_sqlite.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace tvx;

namespace {

QByteArray contenido(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// Values of every size: on the page, over a page of their own, down a chain of overflow pages.
QByteArray valorDe(int i)
{
    return QByteArray(i == 0 ? 40 : i == 1 ? 3000 : 20000, char('a' + i)) + "ñ";
}

QStringList clavesDe(const QList<QPair<QString, QByteArray>> &filas)
{
    QStringList claves;
    for (const auto &[clave, valor] : filas) {
        const int i = clave.mid(1).toInt();
        if (valor != valorDe(i))
            return {QStringLiteral("valor distinto en ") + clave};
        claves << clave;
    }
    claves.sort();
    claves.removeDuplicates();
    return claves;
}

QStringList clavesEn(const QList<QPair<QString, QByteArray>> &filas)
{
    QStringList claves;
    for (const auto &fila : filas)
        claves << fila.first;
    claves.sort();
    claves.removeDuplicates();
    return claves;
}

// The keys SQLite itself reads in a box's file, through a connection of the test's.
QStringList clavesSegunSqlite(const QString &ruta)
{
    const QString nombre = QStringLiteral("prueba_paginas_claves");
    QStringList claves;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        bd.setDatabaseName(ruta);
        QSqlQuery consulta(bd);
        if (bd.open() && consulta.exec(QStringLiteral("SELECT clave FROM caja ORDER BY clave")))
            while (consulta.next())
                claves << consulta.value(0).toString();
    }
    QSqlDatabase::removeDatabase(nombre);
    return claves;
}

void vaciarDiarioSinAcortarlo(const QString &ruta)
{
    const QString nombre = QStringLiteral("prueba_paginas_vaciar");
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        bd.setDatabaseName(ruta);
        QVERIFY(bd.open());
        QSqlQuery consulta(bd);
        QVERIFY(consulta.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")));
    }
    QSqlDatabase::removeDatabase(nombre);
}

quint32 numeroEn(const QByteArray &bytes, qsizetype desde)
{
    return qFromBigEndian<quint32>(bytes.constData() + desde);
}

// The record of each cell held whole on a table leaf page of `tamano` bytes: where it starts.
QList<qsizetype> registrosEn(const QByteArray &archivo, qsizetype tamano)
{
    QList<qsizetype> registros;
    for (qsizetype pagina = 0; pagina + tamano <= archivo.size(); pagina += tamano) {
        const qsizetype inicio = pagina + (pagina == 0 ? 100 : 0);
        if (quint8(archivo[inicio]) != 0x0d)
            continue;
        const int celdas = quint8(archivo[inicio + 3]) << 8 | quint8(archivo[inicio + 4]);
        for (int i = 0; i < celdas; ++i) {
            const qsizetype puntero = inicio + 8 + 2 * i;
            if (puntero + 2 > pagina + tamano)
                break;
            qsizetype pos = pagina + (quint8(archivo[puntero]) << 8 | quint8(archivo[puntero + 1]));
            // The cell's size and row id, then its record.
            for (int varints = 0; varints < 2 && pos < pagina + tamano; ++pos)
                if (!(quint8(archivo[pos]) & 0x80))
                    ++varints;
            if (pos + 19 < pagina + tamano)
                registros << pos;
        }
    }
    return registros;
}

// One of the ways a file breaks or is forged, applied where `azar` says.
void mutar(QRandomGenerator &azar, QByteArray &bytes, qsizetype tamano)
{
    if (bytes.isEmpty())
        return;
    switch (azar.bounded(4)) {
    case 0: // scattered bytes
        for (int i = 0, n = azar.bounded(1, 16); i < n; ++i)
            bytes[azar.bounded(bytes.size())] = char(azar.bounded(256));
        break;
    case 1: { // a run of bytes that all say "more follows"
        const qsizetype desde = azar.bounded(bytes.size());
        const qsizetype hasta = std::min(bytes.size(), desde + azar.bounded(1, 10));
        for (qsizetype i = desde; i < hasta; ++i)
            bytes[i] = char(0x80 | azar.bounded(128));
        break;
    }
    case 2: // cut short
        bytes.truncate(azar.bounded(bytes.size()));
        break;
    default: { // a record whose header names lengths of up to 2^64
        const QList<qsizetype> registros = registrosEn(bytes, tamano);
        if (registros.isEmpty())
            return;
        // Its size, then the two columns' types as varints of nine bytes.
        const qsizetype pos = registros[azar.bounded(registros.size())];
        bytes[pos] = 19;
        for (qsizetype tipo = pos + 1; tipo < pos + 19; tipo += 9) {
            for (int i = 0; i < 8; ++i)
                bytes[tipo + i] = char(0x80 | azar.bounded(128));
            bytes[tipo + 8] = char(azar.bounded(256));
        }
        break;
    }
    }
}

} // namespace

class TstPaginasSqlite : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _carpeta;

    // The test box's file, in a folder of the test's own.
    static QString rutaCaja() { return CajaClaveValor::rutaDe(QStringLiteral("tvx_prueba")); }

private slots:
    void init()
    {
        _carpeta = std::make_unique<QTemporaryDir>();
        QVERIFY(_carpeta->isValid());
        CajaClaveValor::establecerCarpetaParaPruebas(_carpeta->path());
    }
    void cleanup()
    {
        CajaClaveValor::establecerCarpetaParaPruebas({});
        _carpeta.reset();
    }

    // As a crash leaves them: everything since the last checkpoint lives in the log only.
    void filasDelDiario()
    {
        const QString ruta = rutaCaja();
        QByteArray base;
        QByteArray diario;
        {
            CajaClaveValor caja(QStringLiteral("tvx_prueba"), Durabilidad::completa);
            for (int i = 0; i < 3; ++i)
                caja.escribir(QStringLiteral("k%1").arg(i), valorDe(i));
            base = contenido(ruta);
            diario = contenido(ruta + QStringLiteral("-wal"));
        }
        QVERIFY(!diario.isEmpty());
        const QStringList todas{QStringLiteral("k0"), QStringLiteral("k1"), QStringLiteral("k2")};
        QCOMPARE(clavesDe(filasEnPaginas(base, diario)), todas);
        QCOMPARE(clavesDe(filasEnPaginas(base, {})), QStringList());
        // The file's first page gone: the log says the page size and holds a newer first page.
        QByteArray sinPrimera = base;
        const qsizetype primera = std::min<qsizetype>(sinPrimera.size(), 4096);
        sinPrimera.replace(0, primera, QByteArray(primera, 'Z'));
        QCOMPARE(clavesDe(filasEnPaginas(sinPrimera, diario)), todas);
        // Once in the file itself, with no log.
        QCOMPARE(clavesDe(filasEnPaginas(contenido(ruta), {})), todas);
    }

    // Pages freed by deletions are on the free list: their old rows are not read back, even
    // where SQLite leaves the freed bytes as they were.
    void borradasNoVuelven()
    {
        const QString ruta = rutaCaja();
        {
            QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("prueba_borradas"));
            bd.setDatabaseName(ruta);
            QVERIFY(bd.open());
            QSqlQuery consulta(bd);
            QVERIFY(consulta.exec(QStringLiteral("PRAGMA secure_delete=OFF")));
            QVERIFY(consulta.exec(QStringLiteral("CREATE TABLE caja (clave TEXT PRIMARY KEY NOT "
                                                 "NULL, valor TEXT NOT NULL)")));
            // A leaf page each.
            for (int i = 0; i < 6; ++i) {
                QVERIFY(consulta.prepare(QStringLiteral("INSERT INTO caja VALUES (?, ?)")));
                consulta.addBindValue(QStringLiteral("k%1").arg(i));
                consulta.addBindValue(QByteArray(3000, char('a' + i)));
                QVERIFY(consulta.exec());
            }
            QVERIFY(consulta.exec(QStringLiteral("DELETE FROM caja WHERE clave <> 'k0'")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prueba_borradas"));
        const QByteArray base = contenido(ruta);
        QVERIFY(base.contains(QByteArray(3000, 'b')));
        const QList<QPair<QString, QByteArray>> filas = filasEnPaginas(base, {});
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0].first, QStringLiteral("k0"));
        QCOMPARE(filas[0].second, QByteArray(3000, 'a'));
    }

    // After a checkpoint SQLite writes the log again from its start under new salts, over the
    // older frames but not past them: those are no longer the database. Sent sales (deleted)
    // do not come back, and the newest one is read from its newest page. Freed pages keep
    // their bytes, as with SQLite's default build.
    void diarioReiniciado()
    {
        const QString ruta = rutaCaja();
        const auto clave = [](int i) {
            return QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0'));
        };
        QByteArray base;
        QByteArray diario;
        QStringList esperadas;
        {
            QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("prueba_reiniciado"));
            bd.setDatabaseName(ruta);
            QVERIFY(bd.open());
            QSqlQuery consulta(bd);
            for (const char *sql :
                 {"PRAGMA journal_mode=WAL", "PRAGMA secure_delete=OFF",
                  "CREATE TABLE caja (clave TEXT PRIMARY KEY NOT NULL, valor TEXT NOT NULL)"})
                QVERIFY(consulta.exec(QString::fromLatin1(sql)));
            const auto escribir = [&consulta](const QString &clave, const QByteArray &valor) {
                return consulta.prepare(QStringLiteral("INSERT INTO caja VALUES (?, ?)")) &&
                       (consulta.addBindValue(clave), consulta.addBindValue(valor),
                        consulta.exec());
            };
            for (int i = 0; i < 20; ++i)
                QVERIFY(escribir(clave(i), QByteArray(1000, char('a' + i))));
            vaciarDiarioSinAcortarlo(ruta);
            for (int i = 0; i < 10; ++i) {
                QVERIFY(consulta.prepare(QStringLiteral("DELETE FROM caja WHERE clave = ?")));
                consulta.addBindValue(clave(i));
                QVERIFY(consulta.exec());
            }
            QVERIFY(escribir(clave(20), QByteArray(1000, 'z')));
            base = contenido(ruta);
            diario = contenido(ruta + QStringLiteral("-wal"));
            esperadas = clavesSegunSqlite(ruta);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prueba_reiniciado"));
        QCOMPARE(esperadas.size(), 11);
        QCOMPARE(esperadas.last(), clave(20));
        const QList<QPair<QString, QByteArray>> filas = filasEnPaginas(base, diario);
        QCOMPARE(clavesEn(filas), esperadas);
        for (const auto &[leida, valor] : filas)
            QCOMPARE(valor,
                     QByteArray(1000, leida == clave(20) ? 'z' : char('a' + leida.mid(1).toInt())));
    }

    // A transaction whose commit frame a crash kept from the log: its rows are not applied,
    // those committed before it are.
    void commitCortado()
    {
        const QString ruta = rutaCaja();
        QByteArray base;
        QByteArray diario;
        {
            CajaClaveValor caja(QStringLiteral("tvx_prueba"), Durabilidad::completa);
            caja.escribir(QStringLiteral("k0"), valorDe(0));
            caja.escribir(QStringLiteral("k1"), valorDe(0));
            // The leaf with the small row goes into the log before the large row's overflow
            // pages, and the commit mark with the last of them.
            CajaClaveValor::escribirVariasAparte(
                QStringLiteral("tvx_prueba"),
                {{QStringLiteral("k2"), valorDe(0)}, {QStringLiteral("k3"), valorDe(2)}});
            base = contenido(ruta);
            diario = contenido(ruta + QStringLiteral("-wal"));
        }
        const qsizetype marco = 24 + numeroEn(diario, 8);
        QCOMPARE((diario.size() - 32) % marco, 0);
        const qsizetype ultimo = diario.size() - marco;
        QVERIFY(numeroEn(diario, ultimo + 4) != 0);         // commits
        QVERIFY(numeroEn(diario, ultimo - marco + 4) == 0); // does not
        QCOMPARE(clavesEn(filasEnPaginas(base, diario)),
                 (QStringList{QStringLiteral("k0"), QStringLiteral("k1"), QStringLiteral("k2"),
                              QStringLiteral("k3")}));
        QCOMPARE(clavesEn(filasEnPaginas(base, diario.first(ultimo))),
                 (QStringList{QStringLiteral("k0"), QStringLiteral("k1")}));
    }

    // The file's first page destroyed: its pages still give their rows, whatever their size.
    void sinPrimeraPagina_data()
    {
        QTest::addColumn<int>("tamano");
        QTest::newRow("1024") << 1024;
        QTest::newRow("4096") << 4096;
        QTest::newRow("16384") << 16384;
    }

    void sinPrimeraPagina()
    {
        QFETCH(int, tamano);
        const QString ruta = rutaCaja();
        {
            QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("prueba_primera"));
            bd.setDatabaseName(ruta);
            QVERIFY(bd.open());
            QSqlQuery consulta(bd);
            QVERIFY(consulta.exec(QStringLiteral("PRAGMA page_size=%1").arg(tamano)));
            QVERIFY(consulta.exec(QStringLiteral("CREATE TABLE caja (clave TEXT PRIMARY KEY NOT "
                                                 "NULL, valor TEXT NOT NULL)")));
            for (int i = 0; i < 3; ++i) {
                QVERIFY(consulta.prepare(QStringLiteral("INSERT INTO caja VALUES (?, ?)")));
                consulta.addBindValue(QStringLiteral("k%1").arg(i));
                consulta.addBindValue(valorDe(i));
                QVERIFY(consulta.exec());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prueba_primera"));
        QByteArray base = contenido(ruta);
        QCOMPARE(base.size() % tamano, 0);
        QRandomGenerator azar(74);
        for (qsizetype i = 0; i < tamano; ++i)
            base[i] = char(azar.bounded(256));
        QCOMPARE(clavesDe(filasEnPaginas(base, {})),
                 (QStringList{QStringLiteral("k0"), QStringLiteral("k1"), QStringLiteral("k2")}));
    }

    // Hundreds of broken and forged copies of real box files, with and without their log: no
    // read outside the bytes, no overflow, whatever the lengths they claim (the sanitizer
    // build checks both).
    void bytesHostiles()
    {
        const QString ruta = rutaCaja();
        QList<QPair<QByteArray, QByteArray>> semillas;
        {
            CajaClaveValor caja(QStringLiteral("tvx_prueba"), Durabilidad::completa);
            for (int i = 0; i < 6; ++i)
                caja.escribir(QStringLiteral("k%1").arg(i), valorDe(i % 3));
            semillas.append({contenido(ruta), contenido(ruta + QStringLiteral("-wal"))});
        }
        semillas.append({contenido(ruta), QByteArray()});
        for (const auto &[base, diario] : std::as_const(semillas))
            QCOMPARE(clavesEn(filasEnPaginas(base, diario)).size(), 6);

        QRandomGenerator azar(74);
        for (int n = 0; n < 400; ++n) {
            auto [base, diario] = semillas[n % semillas.size()];
            for (int i = 0, cambios = azar.bounded(1, 5); i < cambios; ++i)
                mutar(azar, diario.isEmpty() || azar.bounded(2) ? base : diario, 4096);
            const QList<QPair<QString, QByteArray>> filas = filasEnPaginas(base, diario);
            for (const auto &[clave, valor] : filas)
                QVERIFY2(valor.size() <= base.size() + diario.size(), qPrintable(clave));
        }
    }

    // Bytes that are no database give nothing, and never a crash.
    void basuraNoDaFilas()
    {
        QCOMPARE(filasEnPaginas(QByteArray(), QByteArray()).size(), 0);
        QByteArray basura(5 * 4096, '\x0d');
        basura.replace(0, 16, QByteArrayLiteral("SQLite format 3\0"));
        basura[16] = 0x10;
        basura[17] = 0x00;
        QCOMPARE(filasEnPaginas(basura, basura).size(), 0);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstPaginasSqlite)
#include "tst_paginas_sqlite.moc"
