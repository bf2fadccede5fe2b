#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tvx {

// Hands a file made in memory to the person. On the desktop that means saving a copy where they
// choose; choosing nowhere is not a failure. A failure to write is thrown. The MIME type
// ("text/csv", "application/pdf") picks the file kinds the save dialog offers.
class CompartirArchivo
{
public:
    virtual ~CompartirArchivo() = default;
    virtual QCoro::Task<void> compartir(QByteArray datos, QString nombreArchivo,
                                        QString tipoMime) = 0;

    static std::shared_ptr<CompartirArchivo> actual();
    // Tests put a recorder here; an empty pointer brings back the save dialog.
    static void establecer(std::shared_ptr<CompartirArchivo> compartir);
};

} // namespace tvx
