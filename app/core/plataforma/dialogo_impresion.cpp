#include "core/plataforma/dialogo_impresion.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <qcoro/qcorosignal.h>

namespace tvx {

namespace {

class DialogoImpresionSistema : public DialogoImpresion
{
public:
    QCoro::Task<bool> imprimir(QString nombreTrabajo, Pintar pintar) override
    {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setDocName(nombreTrabajo);
        impresora.setFullPage(true);
        QPointer<QPrintDialog> dialogo = new QPrintDialog(&impresora, QApplication::activeWindow());
        dialogo->open();
        const int resultado = co_await qCoro(dialogo.data(), &QDialog::finished);
        if (dialogo)
            dialogo->deleteLater();
        if (resultado != QDialog::Accepted)
            co_return false;
        pintar(impresora);
        co_return true;
    }
};

std::shared_ptr<DialogoImpresion> &instancia()
{
    static std::shared_ptr<DialogoImpresion> dialogo;
    return dialogo;
}

} // namespace

std::shared_ptr<DialogoImpresion> DialogoImpresion::actual()
{
    if (!instancia())
        instancia() = std::make_shared<DialogoImpresionSistema>();
    return instancia();
}

void DialogoImpresion::establecer(std::shared_ptr<DialogoImpresion> dialogo)
{
    instancia() = std::move(dialogo);
}

} // namespace tvx
