#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QPagedPaintDevice;

namespace tvx {

// The operating system's print dialog. The caller hands over the paint routine of its document;
// it sets the printer's page itself, so the page the dialog proposes is not used.
class DialogoImpresion
{
public:
    using Pintar = std::function<void(QPagedPaintDevice &)>;

    virtual ~DialogoImpresion() = default;
    // True once printed, false when the person cancelled; a failure is thrown.
    virtual QCoro::Task<bool> imprimir(QString nombreTrabajo, Pintar pintar) = 0;

    static std::shared_ptr<DialogoImpresion> actual();
    // Tests put a recorder here; an empty pointer brings back the system dialog.
    static void establecer(std::shared_ptr<DialogoImpresion> dialogo);
};

// Whose print dialog it is, as a sentence says it: "de Windows", "de macOS", "del sistema".
QString duenoDialogoImpresion();

} // namespace tvx
