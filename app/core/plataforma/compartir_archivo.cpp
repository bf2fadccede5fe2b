/*
 * Saves bytes held in memory to a file the person picks, without blocking while the dialog is
 * open. A share request goes to whichever object the process-wide holder has, and the default one
 * passes its bytes to guardarCopiaComo, which sets up a save dialog, waits on archivoElegido for a
 * path and writes there. Cancelling travels back as an empty optional, while a write error travels
 * as an exception through the awaiting coroutines.
 */
#include "core/plataforma/compartir_archivo.h"

#include "core/utils/esperar_dialogo.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace tvx {

namespace {

class CompartirGuardandoCopia : public CompartirArchivo
{
public:
    QCoro::Task<void> compartir(QByteArray datos, QString nombreArchivo, QString tipoMime) override
    {
        // The name's own suffix wins; the MIME type is asked only when there is none. "ventas.csv"
        // gives "csv", while "ventas" with "application/pdf" gives "pdf".
        QString extension = QFileInfo(nombreArchivo).suffix();
        if (extension.isEmpty())
            extension = QMimeDatabase().mimeTypeForName(tipoMime).preferredSuffix();
        const QString sinTitulo;
        auto guardado = guardarCopiaComo(std::move(datos), nombreArchivo, extension, sinTitulo,
                                         ventanaVisible());
        co_await std::move(guardado);
    }
};

std::shared_ptr<CompartirArchivo> &instanciaCompartir()
{
    static std::shared_ptr<CompartirArchivo> compartir;
    return compartir;
}

} // namespace

QCoro::Task<std::optional<QString>> archivoElegido(QFileDialog *dialogo)
{
    // The dialog can be destroyed while this coroutine is suspended, for instance along with its
    // parent, so the pointer is tested again after the wait.
    QPointer<QFileDialog> vivo(dialogo);
    const int resultado = co_await esperarDialogo(vivo);
    const QStringList elegidos = vivo ? vivo->selectedFiles() : QStringList();
    if (vivo)
        vivo->deleteLater();
    if (resultado != QDialog::Accepted || elegidos.isEmpty())
        co_return std::nullopt;
    co_return elegidos.first();
}

QCoro::Task<std::optional<QString>> guardarCopiaComo(QByteArray datos, QString nombreSugerido,
                                                     QString extension, QString titulo,
                                                     QWidget *padre)
{
    QPointer<QFileDialog> dialogo = new QFileDialog(padre);
    if (!titulo.isEmpty())
        dialogo->setWindowTitle(titulo);
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    dialogo->setFileMode(QFileDialog::AnyFile);
    dialogo->setDirectory(carpetaInicialArchivos());
    dialogo->selectFile(nombreSugerido);
    // With a default suffix the dialog completes a name typed without one: "ventas" becomes
    // "ventas.csv".
    if (!extension.isEmpty()) {
        dialogo->setDefaultSuffix(extension);
        // Our own names: the MIME database names its kinds in English.
        dialogo->setNameFilter(filtroDeArchivo(extension));
    }
    auto eleccion = archivoElegido(dialogo);
    const std::optional<QString> ruta = co_await std::move(eleccion);
    if (!ruta)
        co_return std::nullopt;

    // QSaveFile writes to a temporary file and takes the final name only in commit(), so a failed
    // or short write leaves a file already there as it was.
    QSaveFile archivo(*ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(datos) != datos.size() ||
        !archivo.commit())
        throw std::runtime_error(archivo.errorString().toStdString());
    co_return ruta;
}

std::shared_ptr<CompartirArchivo> CompartirArchivo::actual()
{
    // The default is built on first use, and again after establecer received an empty pointer.
    if (!instanciaCompartir())
        instanciaCompartir() = std::make_shared<CompartirGuardandoCopia>();
    return instanciaCompartir();
}

void CompartirArchivo::establecer(std::shared_ptr<CompartirArchivo> compartir)
{
    instanciaCompartir() = std::move(compartir);
}

QString filtroDeArchivo(const QString &extension)
{
    // Comparison and pattern use the lower-case form, so "CSV" and "csv" both give "Archivo CSV
    // (*.csv)".
    const QString minuscula = extension.toLower();
    QString nombre = extension.toUpper();
    if (minuscula == QLatin1String("csv"))
        nombre = QStringLiteral("Archivo CSV");
    else if (minuscula == QLatin1String("xlsx"))
        nombre = QStringLiteral("Libro de Excel");
    else if (minuscula == QLatin1String("pdf"))
        nombre = QStringLiteral("Documento PDF");
    return nombre + QStringLiteral(" (*.") + minuscula + QLatin1Char(')');
}

QString carpetaInicialArchivos()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace tvx
