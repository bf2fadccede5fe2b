/*
 * Plays the print dialog and the share layer in memory, for tests to steer and inspect. Public
 * fields set beforehand decide whether a call succeeds, is declined or throws, and whatever
 * succeeds is appended to a list.
 */
#include "impresion_falsa.h"

#include <QBuffer>
#include <QPdfWriter>

#include <stdexcept>

namespace tvx::test {

QCoro::Task<bool> DialogoImpresionGrabador::imprimir(QString nombreTrabajo, Pintar pintar)
{
    ++abiertos;
    // The count above comes first, so failed and cancelled calls are included in it.
    if (falla)
        throw std::runtime_error(falla->toStdString());
    if (!respuesta)
        co_return false;
    QByteArray pdf;
    {
        // This block destroys the writer, then its buffer, before the bytes are copied into the
        // job.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&buffer);
        pintar(escritor);
    }
    trabajos.append({nombreTrabajo, pdf});
    co_return true;
}

std::shared_ptr<DialogoImpresionGrabador> DialogoImpresionGrabador::instalar()
{
    auto grabador = std::make_shared<DialogoImpresionGrabador>();
    DialogoImpresion::establecer(grabador);
    return grabador;
}

QCoro::Task<void> CompartirGrabador::compartir(QByteArray datos, QString nombreArchivo,
                                               QString tipoMime)
{
    if (falla)
        throw std::runtime_error(falla->toStdString());
    compartidos.append({nombreArchivo, datos, tipoMime});
    co_return;
}

std::shared_ptr<CompartirGrabador> CompartirGrabador::instalar()
{
    auto grabador = std::make_shared<CompartirGrabador>();
    CompartirArchivo::establecer(grabador);
    return grabador;
}

} // namespace tvx::test
