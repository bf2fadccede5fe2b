// The system keychain seam against a real Secret Service: gnome-keyring in a private D-Bus
// session that this program starts for itself, with its keyrings in a temporary folder, so the
// user's own keyring is never touched.
#include "core/plataforma/almacen_secretos.h"
#include "core/plataforma/preferencias.h"
#include "core/network/dispositivo_session.h"
#include "esperar_tarea.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char kMarca[] = "TOVARAL_BUS_PRIVADO";

// Keyrings, sockets and settings of the bus and the daemon, all under the temporary folder;
// set before the bus starts, so a daemon that the bus itself activates uses them too.
bool aislarEn(const QTemporaryDir &carpeta)
{
    for (const auto &[variable, sub] :
         {std::pair{"XDG_DATA_HOME", "datos"}, std::pair{"XDG_CONFIG_HOME", "config"},
          std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "run"}}) {
        const QString ruta = carpeta.filePath(QString::fromLatin1(sub));
        if (!QDir().mkpath(ruta))
            return false;
        QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(ruta));
    }
    return true;
}

} // namespace

class TstAlmacenSecretosLlavero : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void guardaLeeYBorraUnToken();
    void guardaCargaYOlvidaUnEmparejamiento();

private:
    QString _motivoSinServicio;
};

void TstAlmacenSecretosLlavero::initTestCase()
{
    if (qgetenv(kMarca) != "1") {
        _motivoSinServicio = u"dbus-run-session no está instalado: no hay bus privado"_s;
        return;
    }
    const QString programa = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
    if (programa.isEmpty()) {
        _motivoSinServicio = u"gnome-keyring-daemon no está instalado"_s;
        return;
    }
    QProcess demonio;
    demonio.start(programa, {u"--unlock"_s, u"--components=secrets"_s});
    if (!demonio.waitForStarted(10000)) {
        _motivoSinServicio = u"gnome-keyring-daemon no arrancó: "_s + demonio.errorString();
        return;
    }
    // An empty password line creates and unlocks the login keyring (with no line at all the
    // daemon would ask through a prompter, which needs a display).
    demonio.write("\n");
    demonio.closeWriteChannel();
    // It forks into the background and prints the variables that point at it.
    if (!demonio.waitForFinished(20000) || demonio.exitCode() != 0) {
        _motivoSinServicio = u"gnome-keyring-daemon falló: "_s +
                             QString::fromLocal8Bit(demonio.readAllStandardError());
        return;
    }
    const QList<QByteArray> lineas = demonio.readAllStandardOutput().split('\n');
    for (const QByteArray &linea : lineas) {
        const qsizetype igual = linea.indexOf('=');
        if (igual > 0)
            qputenv(linea.left(igual).constData(), linea.mid(igual + 1));
    }
}

void TstAlmacenSecretosLlavero::guardaLeeYBorraUnToken()
{
    if (!_motivoSinServicio.isEmpty())
        QSKIP(qPrintable(u"Sin Secret Service real: "_s + _motivoSinServicio));
    AlmacenSecretosLlavero almacen(u"Tovaral-pruebas"_s);
    const QString clave = u"auth_token"_s;
    const QString token = u"eyJhbGciOi.ñandú.123"_s;

    QVERIFY(!esperar(almacen.leer(clave)));
    esperar(almacen.escribir(clave, token));
    QCOMPARE(esperar(almacen.leer(clave)), token);
    esperar(almacen.escribir(clave, u"otro"_s)); // an existing entry is replaced
    QCOMPARE(esperar(almacen.leer(clave)), u"otro"_s);
    esperar(almacen.borrar(clave));
    QVERIFY(!esperar(almacen.leer(clave)));
    esperar(almacen.borrar(clave)); // removing what is not there is no failure
}

void TstAlmacenSecretosLlavero::guardaCargaYOlvidaUnEmparejamiento()
{
    if (!_motivoSinServicio.isEmpty())
        QSKIP(qPrintable(u"Sin Secret Service real: "_s + _motivoSinServicio));
    QTemporaryDir carpeta;
    const QString rutaPreferencias = carpeta.filePath(u"preferencias.ini"_s);
    usarPreferenciasEnArchivo(rutaPreferencias);
    establecerAlmacenSecretos(std::make_unique<AlmacenSecretosLlavero>(u"Tovaral-pruebas"_s));

    esperar(DispositivoSession().guardar({u"7"_s, u"Caja 1"_s, u"s3cr3t-ñ"_s}));
    const auto guardado = esperar(DispositivoSession().cargar());
    QVERIFY(guardado);
    QCOMPARE(guardado->idDispositivo, u"7"_s);
    QCOMPARE(guardado->nombre, u"Caja 1"_s);
    QCOMPARE(guardado->secreto, u"s3cr3t-ñ"_s);
    // The secret lives in the keyring only, never in the preferences file.
    QCOMPARE(esperar(AlmacenSecretosLlavero(u"Tovaral-pruebas"_s).leer(u"dispositivo_secreto"_s)),
             u"s3cr3t-ñ"_s);
    QFile archivo(rutaPreferencias);
    if (archivo.open(QIODevice::ReadOnly))
        QVERIFY(!archivo.readAll().contains("s3cr3t"));

    esperar(DispositivoSession().olvidar());
    QVERIFY(!esperar(DispositivoSession().cargar()));
    QVERIFY(!esperar(AlmacenSecretosLlavero(u"Tovaral-pruebas"_s).leer(u"dispositivo_secreto"_s)));
}

int main(int argc, char **argv)
{
    // First run: start the same program again inside its own session bus.
    if (qEnvironmentVariableIsEmpty(kMarca)) {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        QTemporaryDir carpeta;
        if (!dbus.isEmpty() && carpeta.isValid() && aislarEn(carpeta)) {
            qputenv(kMarca, "1");
            QStringList argumentos{QStringLiteral("--"), QString::fromLocal8Bit(argv[0])};
            for (int i = 1; i < argc; ++i)
                argumentos.append(QString::fromLocal8Bit(argv[i]));
            QProcess hijo;
            hijo.setProcessChannelMode(QProcess::ForwardedChannels);
            hijo.setInputChannelMode(QProcess::ForwardedInputChannel);
            hijo.start(dbus, argumentos);
            if (!hijo.waitForFinished(-1))
                return 1;
            return hijo.exitStatus() == QProcess::NormalExit ? hijo.exitCode() : 1;
        }
        qputenv(kMarca, "0");
    }
    QCoreApplication app(argc, argv);
    TstAlmacenSecretosLlavero prueba;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_almacen_secretos_llavero.moc"
