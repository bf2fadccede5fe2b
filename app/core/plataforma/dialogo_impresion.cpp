/*
 * Shows the system's print dialog and, once it is accepted, runs the caller's paint routine on the
 * printer the dialog configured. Callers get the dialog object from a process-wide holder that
 * builds the system one when empty and can be given another.
 */
#include "core/plataforma/dialogo_impresion.h"

#include "core/utils/esperar_dialogo.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace tvx {

namespace {

class DialogoImpresionSistema : public DialogoImpresion
{
public:
    QCoro::Task<bool> imprimir(QString nombreTrabajo, Pintar pintar) override
    {
        auto impresora = std::make_shared<QPrinter>(QPrinter::HighResolution);
        impresora->setDocName(nombreTrabajo);
        // Painting coordinates start at the corner of the paper, not of the printable area, so
        // margins are left to the paint routine.
        impresora->setFullPage(true);
        QPointer<QPrintDialog> dialogo = new QPrintDialog(impresora.get(), ventanaVisible());
        // The dialog is deleted after this coroutine ends; the printer must outlive it.
        QObject::connect(dialogo, &QObject::destroyed, [impresora] {});
        const int resultado = co_await esperarDialogo(dialogo);
        if (dialogo)
            dialogo->deleteLater();
        // Nothing is painted before acceptance; an exception from the paint routine reaches
        // whoever awaits this task.
        if (resultado != QDialog::Accepted)
            co_return false;
        pintar(*impresora);
        co_return true;
    }
};

std::shared_ptr<DialogoImpresion> &instanciaDialogo()
{
    static std::shared_ptr<DialogoImpresion> dialogo;
    return dialogo;
}

} // namespace

std::shared_ptr<DialogoImpresion> DialogoImpresion::actual()
{
    // A replacement set through establecer stays in use until another call changes it.
    if (!instanciaDialogo())
        instanciaDialogo() = std::make_shared<DialogoImpresionSistema>();
    return instanciaDialogo();
}

void DialogoImpresion::establecer(std::shared_ptr<DialogoImpresion> dialogo)
{
    instanciaDialogo() = std::move(dialogo);
}

QString duenoDialogoImpresion()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("de Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("de macOS");
#else
    return QStringLiteral("del sistema");
#endif
}

} // namespace tvx
