// Rows read straight from a box's pages: those a crash left in the log count, those deleted
// before do not come back.
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/paginas_sqlite.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class TstPaginasSqlite : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { CajaClaveValor::establecerCarpetaParaPruebas({}); }

    // As a crash leaves them: everything since the last checkpoint lives in the log only.
    void filasDelDiario()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        CajaClaveValor::establecerCarpetaParaPruebas(carpeta.path());
        const QString ruta = CajaClaveValor::rutaDe(QStringLiteral("tvx_prueba"));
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
        // Once in the file itself, with no log.
        QCOMPARE(clavesDe(filasEnPaginas(contenido(ruta), {})), todas);
    }

    // Pages freed by deletions are on the free list: their old rows are not read back, even
    // where SQLite leaves the freed bytes as they were.
    void borradasNoVuelven()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = carpeta.filePath(QStringLiteral("prueba.sqlite"));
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
