/*
 * Runs the demo server as a child process and learns its port from the line it prints on standard
 * output. The port is kept, so a later start asks for the same one. Standard error is gathered
 * across runs, and the store can be queried directly from its SQLite file.
 */
#include "demo_en_proceso.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace tvx::test {

DemoEnProceso::DemoEnProceso(QString programa, QString carpetaDatos, QStringList extras)
    : _programa(std::move(programa)), _carpeta(std::move(carpetaDatos)), _extras(std::move(extras))
{}

DemoEnProceso::~DemoEnProceso()
{
    matar();
}

bool DemoEnProceso::iniciar()
{
    // QProcess refuses to start while its process is running, so an earlier run is ended first.
    matar();
    _proceso.setProcessChannelMode(QProcess::SeparateChannels);
    // The port is 0 until a first start succeeds; from then on it is the one the server reported.
    _proceso.start(_programa, QStringList{QStringLiteral("--puerto"), QString::number(_puerto),
                                          QStringLiteral("--datos"), _carpeta} +
                                  _extras);
    if (!_proceso.waitForStarted(10000)) {
        qWarning("the demo server did not start: %s", qPrintable(_proceso.errorString()));
        return false;
    }
    static const QRegularExpression escucha(
        QStringLiteral("escuchando en http://127.0.0.1:(\\d+)"));
    // Output can arrive in pieces, so it is accumulated and the whole text is matched each time.
    QByteArray salida;
    // The wait also ends when the process exits, so an early failure doesn't take the full two
    // minutes. That is why the match is checked again below.
    const bool listo = QTest::qWaitFor(
        [&] {
            salida += _proceso.readAllStandardOutput();
            return escucha.match(QString::fromUtf8(salida)).hasMatch() ||
                   _proceso.state() == QProcess::NotRunning;
        },
        120000);
    const QRegularExpressionMatch encontrado = escucha.match(QString::fromUtf8(salida));
    if (!listo || !encontrado.hasMatch()) {
        qWarning("the demo server did not listen: %s %s", salida.constData(),
                 registro().constData());
        return false;
    }
    _puerto = quint16(encontrado.captured(1).toUInt());
    return true;
}

void DemoEnProceso::matar()
{
    if (_proceso.state() == QProcess::NotRunning)
        return;
    // Waiting for the exit before reading lets the last lines of standard error into the record.
    _proceso.kill();
    _proceso.waitForFinished(10000);
    _registro += _proceso.readAllStandardError();
}

void DemoEnProceso::detener()
{
    if (_proceso.state() == QProcess::NotRunning)
        return;
    // A server that ignores the request for 10 seconds is killed. Reading standard error again
    // afterwards repeats nothing, because each read drains the buffer.
    _proceso.terminate();
    if (!_proceso.waitForFinished(10000))
        matar();
    _registro += _proceso.readAllStandardError();
}

QUrl DemoEnProceso::url(const QString &ruta) const
{
    QUrl resultado(QStringLiteral("http://127.0.0.1"));
    resultado.setPort(_puerto);
    resultado.setPath(ruta);
    return resultado;
}

QString DemoEnProceso::rutaBase() const
{
    return QDir(_carpeta).filePath(QStringLiteral("tovaral_demo.sqlite"));
}

QVariant DemoEnProceso::leerBase(const QString &consulta, const QVariant &valor) const
{
    const QString conexion = QStringLiteral("lectura-demo");
    QVariant resultado;
    {
        // The inner block destroys the query and the database handle before removeDatabase, which
        // needs the connection to be out of use. Removing it frees the fixed name for the next
        // call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(rutaBase());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(consulta);
            // An invalid value means that the query has no placeholder to bind.
            if (valor.isValid())
                q.addBindValue(valor);
            // A failed open or query also leaves the result invalid, just like an empty one.
            if (q.exec() && q.next())
                resultado = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(conexion);
    return resultado;
}

QByteArray DemoEnProceso::registro()
{
    _registro += _proceso.readAllStandardError();
    return _registro;
}

} // namespace tvx::test
