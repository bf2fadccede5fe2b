// Rows read straight from a box's pages: those a crash left in the log count, those deleted
// before do not come back, and the log counts only as far as SQLite itself would read it.
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/paginas_sqlite.h"
#include "registro_pruebas.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <utility>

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

// SQLite's variable-length integer, as a record or a cell writes it (up to 2^56).
QByteArray varintSqlite(quint64 valor)
{
    QByteArray bytes(1, char(valor & 0x7f));
    for (valor >>= 7; valor != 0; valor >>= 7)
        bytes.prepend(char(0x80 | (valor & 0x7f)));
    return bytes;
}

// A forged file of `paginas` pages of `tamano` bytes: one table leaf (page 2) whose every cell
// pointer names its one cell, whose row goes down an overflow chain through every page after it.
QByteArray archivoForjado(int tamano, int paginas)
{
    QByteArray archivo(qsizetype(tamano) * paginas, '\0');
    archivo.replace(0, 16, QByteArrayLiteral("SQLite format 3\0"));
    archivo[16] = char(tamano >> 8);
    archivo[17] = char(tamano & 0xff);
    const qint64 util = tamano;
    const qint64 minimo = ((util - 12) * 32 / 255) - 23;
    // A size whose part on the leaf is the least, so the chain takes every page after it.
    const quint64 largo = quint64(minimo + (util - 4) * (paginas - 2));
    const QByteArray clave("k000");
    const quint64 largoValor = largo - 5 - quint64(clave.size());
    QByteArray registro =
        char(5) + varintSqlite(2 * quint64(clave.size()) + 13) + varintSqlite(2 * largoValor + 12);
    if (registro.size() != 5)
        return {};
    registro += clave;
    registro += QByteArray(qsizetype(largo) - registro.size(), 'v');
    QByteArray celda = varintSqlite(largo) + varintSqlite(1) + registro.first(minimo);
    celda += QByteArray(4, '\0');
    qToBigEndian<quint32>(3, celda.data() + celda.size() - 4);

    const qsizetype hoja = tamano;
    const qsizetype dondeCelda = tamano - celda.size();
    const int punteros = int((dondeCelda - 8) / 2);
    archivo[hoja] = 0x0d;
    qToBigEndian<quint16>(quint16(punteros), archivo.data() + hoja + 3);
    qToBigEndian<quint16>(quint16(dondeCelda), archivo.data() + hoja + 5);
    for (int i = 0; i < punteros; ++i)
        qToBigEndian<quint16>(quint16(dondeCelda), archivo.data() + hoja + 8 + 2 * i);
    archivo.replace(hoja + dondeCelda, celda.size(), celda);
    qsizetype resto = minimo;
    for (int pagina = 3; pagina <= paginas; ++pagina) {
        const qsizetype desde = qsizetype(pagina - 1) * tamano;
        qToBigEndian<quint32>(pagina < paginas ? quint32(pagina + 1) : 0, archivo.data() + desde);
        const qsizetype parte = std::min<qsizetype>(registro.size() - resto, tamano - 4);
        archivo.replace(desde + 4, parte, registro.mid(resto, parte));
        resto += parte;
    }
    return archivo;
}

// Every row SQLite itself reads in a copy of a database file and its log.
QMap<QString, QByteArray> filasSegunSqliteDe(const QString &carpeta, const QByteArray &base,
                                             const QByteArray &diario)
{
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("copia.sqlite"));
    for (const char *sufijo : {"", "-wal", "-shm"})
        QFile::remove(ruta + QLatin1String(sufijo));
    for (const auto &[sufijo, bytes] : {std::pair{"", base}, std::pair{"-wal", diario}}) {
        QFile archivo(ruta + QLatin1String(sufijo));
        if (!bytes.isEmpty() &&
            (!archivo.open(QIODevice::WriteOnly) || archivo.write(bytes) != bytes.size()))
            return {{QStringLiteral("no se pudo copiar"), {}}};
    }
    const QString nombre = QStringLiteral("prueba_paginas_oraculo");
    QMap<QString, QByteArray> filas;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        bd.setDatabaseName(ruta);
        QSqlQuery consulta(bd);
        if (!bd.open() || !consulta.exec(QStringLiteral("SELECT clave, valor FROM caja")))
            filas.insert(QStringLiteral("SQLite no leyó la copia"), {});
        while (consulta.next())
            filas.insert(consulta.value(0).toString(), consulta.value(1).toByteArray());
    }
    QSqlDatabase::removeDatabase(nombre);
    return filas;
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

    // A forged file whose cell pointers all name one cell with a chain through the whole file:
    // its row comes back once, and what is read stays within the file's own size.
    void celdaRepetidaSeLeeUnaVez_data()
    {
        QTest::addColumn<int>("tamano");
        QTest::newRow("512") << 512;
        QTest::newRow("4096") << 4096;
    }

    void celdaRepetidaSeLeeUnaVez()
    {
        QFETCH(int, tamano);
        const QByteArray forjado = archivoForjado(tamano, 128 * 1024 / tamano);
        QCOMPARE(forjado.size(), 128 * 1024);
        const QList<QPair<QString, QByteArray>> filas = filasEnPaginas(forjado, {});
        qint64 leidos = 0;
        for (const auto &[clave, valor] : filas)
            leidos += clave.size() * 2 + valor.size();
        QVERIFY2(leidos <= 2 * forjado.size(),
                 qPrintable(QStringLiteral("%1 filas, %2 bytes").arg(filas.size()).arg(leidos)));
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0].first, QStringLiteral("k000"));
        // Without its first page the sizes tried each read it once at most.
        QByteArray sinCabecera = forjado;
        sinCabecera.replace(0, 100, QByteArray(100, 'Z'));
        QVERIFY(filasEnPaginas(sinCabecera, {}).size() <= 1);
    }

    // SQLite itself as the judge: after random writes, deletes, transactions and checkpoints
    // (also those that start the log over), the file and its log copied while the database is
    // open read the same rows with either.
    void igualQueSqlite_data()
    {
        QTest::addColumn<int>("tamano");
        for (const int tamano : {512, 1024, 2048, 4096})
            QTest::newRow(qPrintable(QString::number(tamano))) << tamano;
    }

    void igualQueSqlite()
    {
        QFETCH(int, tamano);
        const QString ruta = rutaCaja();
        QRandomGenerator azar(quint32(tamano) * 31 + 7);
        const auto clave = [](quint32 i) {
            return QStringLiteral("v%1-ñ").arg(i, 2, 10, QLatin1Char('0'));
        };
        const auto valor = [&azar, tamano] {
            const quint32 cual = azar.bounded(3);
            const qsizetype largo = cual == 0   ? azar.bounded(200)
                                    : cual == 1 ? azar.bounded(tamano / 2, tamano * 2)
                                                : azar.bounded(tamano * 2, tamano * 6);
            return QByteArray(largo, char('a' + azar.bounded(26)));
        };
        const QString conexion = QStringLiteral("prueba_paginas_azar");
        int copias = 0;
        {
            QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
            bd.setDatabaseName(ruta);
            QVERIFY(bd.open());
            QSqlQuery consulta(bd);
            for (const QString &sql :
                 {QStringLiteral("PRAGMA page_size=%1").arg(tamano),
                  QStringLiteral("PRAGMA journal_mode=WAL"),
                  QStringLiteral("PRAGMA wal_autocheckpoint=200"),
                  QStringLiteral("CREATE TABLE caja (clave TEXT PRIMARY KEY NOT NULL, valor TEXT "
                                 "NOT NULL)")})
                QVERIFY2(consulta.exec(sql), qPrintable(consulta.lastError().text()));
            const auto escribir = [&] {
                QVERIFY(consulta.prepare(
                    QStringLiteral("INSERT OR REPLACE INTO caja (clave, valor) VALUES (?, ?)")));
                consulta.addBindValue(clave(azar.bounded(40)));
                consulta.addBindValue(valor());
                QVERIFY2(consulta.exec(), qPrintable(consulta.lastError().text()));
            };
            for (int paso = 0; paso < 160; ++paso) {
                const quint32 que = azar.bounded(100);
                if (que < 45) {
                    escribir();
                } else if (que < 65) {
                    QVERIFY(consulta.prepare(QStringLiteral("DELETE FROM caja WHERE clave = ?")));
                    consulta.addBindValue(clave(azar.bounded(40)));
                    QVERIFY(consulta.exec());
                } else if (que < 75) {
                    QVERIFY(bd.transaction());
                    for (int i = 0, n = azar.bounded(2, 6); i < n; ++i)
                        escribir();
                    QVERIFY(bd.commit());
                } else if (que < 85) {
                    static const char *const modos[] = {"PASSIVE", "FULL", "RESTART", "TRUNCATE"};
                    QVERIFY(consulta.exec(QStringLiteral("PRAGMA wal_checkpoint(%1)")
                                              .arg(QLatin1String(modos[azar.bounded(4)]))));
                } else {
                    const QByteArray base = contenido(ruta);
                    const QByteArray diario = contenido(ruta + QStringLiteral("-wal"));
                    const QMap<QString, QByteArray> esperadas =
                        filasSegunSqliteDe(_carpeta->path(), base, diario);
                    QMap<QString, QByteArray> leidas;
                    for (const auto &[k, v] : filasEnPaginas(base, diario)) {
                        QVERIFY2(!leidas.contains(k) || leidas.value(k) == v, qPrintable(k));
                        leidas.insert(k, v);
                    }
                    QCOMPARE(leidas.keys(), esperadas.keys());
                    QVERIFY2(leidas == esperadas, qPrintable(QStringLiteral("paso %1").arg(paso)));
                    ++copias;
                }
            }
        }
        QSqlDatabase::removeDatabase(conexion);
        QVERIFY(copias >= 10);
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
