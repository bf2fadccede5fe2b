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
    QCoro::Task<void> compartir(QByteArray datos, QString nombreArchivo,
                                QString tipoMime) override
    {
        const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QPointer<QFileDialog> dialogo = new QFileDialog(ventanaVisible());
        dialogo->setAcceptMode(QFileDialog::AcceptSave);
        dialogo->setFileMode(QFileDialog::AnyFile);
        dialogo->setDirectory(carpeta);
        dialogo->selectFile(nombreArchivo);
        const QString extension = QFileInfo(nombreArchivo).suffix();
        if (!extension.isEmpty())
            dialogo->setDefaultSuffix(extension);
        if (QMimeDatabase().mimeTypeForName(tipoMime).isValid())
            dialogo->setMimeTypeFilters({tipoMime});
        else if (!extension.isEmpty())
            dialogo->setNameFilter(QString(extension.toUpper() + QStringLiteral(" (*.") +
                                           extension + QLatin1Char(')')));
        const int resultado = co_await esperarDialogo(dialogo);
        const QStringList elegidos = dialogo ? dialogo->selectedFiles() : QStringList();
        if (dialogo)
            dialogo->deleteLater();
        if (resultado != QDialog::Accepted || elegidos.isEmpty())
            co_return;

        QSaveFile archivo(elegidos.first());
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(datos) != datos.size() ||
            !archivo.commit())
            throw std::runtime_error(archivo.errorString().toStdString());
    }
};

std::shared_ptr<CompartirArchivo> &instanciaCompartir()
{
    static std::shared_ptr<CompartirArchivo> compartir;
    return compartir;
}

} // namespace

std::shared_ptr<CompartirArchivo> CompartirArchivo::actual()
{
    if (!instanciaCompartir())
        instanciaCompartir() = std::make_shared<CompartirGuardandoCopia>();
    return instanciaCompartir();
}

void CompartirArchivo::establecer(std::shared_ptr<CompartirArchivo> compartir)
{
    instanciaCompartir() = std::move(compartir);
}

} // namespace tvx
