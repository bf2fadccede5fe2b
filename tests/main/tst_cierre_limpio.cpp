// Closing the app after a scan ends the process cleanly: the beep's sound object must go while
// the application still exists, not among the static destructors after the audio library.
// The app runs in a child process (this same program) so its whole exit can be watched.
#include "core/plataforma/caja_clave_valor.h"
#include "core/services/sonido_service.h"
#include "main/app_main.h"

#include "entorno_pruebas.h"
#include "servidor_falso.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;

namespace {

const char *const kHijo = "TOVARAL_CIERRE_LIMPIO_HIJO";

// The real start-up and root view, a few scans with the real player, then the window closes.
int ejecutarHijo(int argc, char **argv)
{
    AplicacionTovaral aplicacion(argc, argv);
    QTemporaryDir cajas;
    CajaClaveValor::establecerCarpetaParaPruebas(cajas.path());
    EntornoAislado entorno(ServidorFalso::urlRechazada());
    std::unique_ptr<QWidget> raiz = prepararApp(aplicacion);
    raiz->show();
    QTimer::singleShot(100, raiz.get(), [] {
        for (int i = 0; i < 3; ++i)
            SonidoService::instancia().reproducirBeepEscaner();
    });
    QTimer::singleShot(600, raiz.get(), [&raiz] { raiz->close(); });
    QObject::connect(&aplicacion, &QGuiApplication::lastWindowClosed, &aplicacion,
                     &QCoreApplication::quit);
    return QApplication::exec();
}

} // namespace

class TstCierreLimpio : public QObject
{
    Q_OBJECT
private slots:
    void cerrarTrasEscanearTerminaLimpio()
    {
        // Several runs: the crash it guards against showed in most runs, not all.
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            QProcess hijo;
            QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
            entorno.insert(QString::fromLatin1(kHijo), QStringLiteral("1"));
            hijo.setProcessEnvironment(entorno);
            hijo.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(hijo.waitForFinished(60000));
            const QByteArray errores = hijo.readAllStandardError();
            QVERIFY2(hijo.exitStatus() == QProcess::NormalExit, errores.constData());
            QVERIFY2(hijo.exitCode() == 0, errores.constData());
            for (const char *marca : {"AddressSanitizer", "runtime error", "malloc", "double free"})
                QVERIFY2(!errores.contains(marca), errores.constData());
        }
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kHijo))
        return ejecutarHijo(argc, argv);
    QCoreApplication aplicacion(argc, argv);
    TstCierreLimpio prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_cierre_limpio.moc"
