// The demo server as a child process on a data folder, for end-to-end tests:
//
//     DemoEnProceso demo(TOVARAL_SERVIDOR_DEMO, carpeta.path(), {u"--productos"_s, u"60"_s});
//     QVERIFY(demo.iniciar());           // a free port the first time, then the same one
//     ... demo.url() ...
//     demo.matar();                      // as a crash would: no goodbye
//     QVERIFY(demo.iniciar());           // same folder, same port
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace tvx::test {

class DemoEnProceso
{
public:
    DemoEnProceso(QString programa, QString carpetaDatos, QStringList extras = {});
    ~DemoEnProceso();

    // Starts it and waits until it listens; false (with its output as a warning) on failure.
    bool iniciar();
    void matar();
    void detener(); // SIGTERM, then waits
    // The options after --puerto and --datos, from the next start on.
    void fijarExtras(QStringList extras) { _extras = std::move(extras); }

    QUrl url(const QString &ruta = {}) const;
    quint16 puerto() const { return _puerto; }
    QString carpetaDatos() const { return _carpeta; }
    QString rutaBase() const; // the SQLite file
    // The first column of the first row of a query on the store, read-only (WAL lets a reader
    // in while the server runs); invalid when there is no row.
    QVariant leerBase(const QString &consulta, const QVariant &valor = {}) const;
    // Everything it wrote on standard error so far, across starts.
    QByteArray registro();

private:
    QString _programa;
    QString _carpeta;
    QStringList _extras;
    quint16 _puerto = 0;
    QProcess _proceso;
    QByteArray _registro;
};

} // namespace tvx::test
