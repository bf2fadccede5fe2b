// The user's own files on this PC: the preferences and the boxes are readable by the user only.
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/preferencias.h"
#include "registro_pruebas.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tvx;

namespace {

// Read and write bits for anyone but the owner. A file passes when none remain after masking: 0600
// gives nothing, while 0644 leaves ReadGroup and ReadOther.
constexpr QFileDevice::Permissions ajenos = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;

} // namespace

class TstArchivosPrivados : public QObject
{
    Q_OBJECT
private slots:
    void soloElUsuarioLee()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        // The subfolder does not exist yet, so saving has to create it.
        const QString rutaPreferencias = carpeta.filePath(QStringLiteral("pref/preferencias.ini"));
        usarPreferenciasEnArchivo(rutaPreferencias);
        preferencias().setValue(QStringLiteral("correo"), QStringLiteral("ana@taller.mx"));
        // QSettings may hold a change in memory; sync() puts the file on disk so its permissions
        // can be read.
        preferencias().sync();
        QCOMPARE(preferencias().status(), QSettings::NoError);
        QCOMPARE(QFileInfo(rutaPreferencias).permissions() & ajenos, QFileDevice::Permissions());
        // A missing file would report no permissions and pass the check above; this one needs a
        // real file.
        QVERIFY(QFileInfo(rutaPreferencias).permissions() & QFileDevice::ReadOwner);

        CajaClaveValor::establecerCarpetaParaPruebas(carpeta.path());
        {
            CajaClaveValor caja(QStringLiteral("tvx_prueba"), Durabilidad::completa);
            caja.escribir(QStringLiteral("k"), QByteArray("{}"));
            // Listed while the box is open, so that the pattern also catches files SQLite keeps
            // beside the database only during use, such as its log.
            const QStringList archivos =
                QDir(carpeta.path()).entryList({QStringLiteral("tvx_prueba.sqlite*")});
            // Keeps the loop below from passing on an empty list.
            QVERIFY(archivos.contains(QStringLiteral("tvx_prueba.sqlite")));
            for (const QString &archivo : archivos)
                QCOMPARE(QFileInfo(carpeta.filePath(archivo)).permissions() & ajenos,
                         QFileDevice::Permissions());
            QCOMPARE(caja.leer(QStringLiteral("k")), std::optional(QByteArray("{}")));
        }
        CajaClaveValor::establecerCarpetaParaPruebas({});
        usarPreferenciasEnArchivo(carpeta.filePath(QStringLiteral("otra.ini")));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstArchivosPrivados)
#include "tst_archivos_privados.moc"
