#include "core/utils/esperar_dialogo.h"

#include <QApplication>
#include <QDialog>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace tvx {

namespace {

// Emits once per dialog, on a later turn of the event loop, whether the dialog finished or was
// destroyed first; so the waiting coroutine never resumes inside a destructor.
class RelevoDialogo : public QObject
{
    Q_OBJECT
public:
    explicit RelevoDialogo(QDialog *dialogo)
    {
        connect(
            dialogo, &QDialog::finished, this, [this](int r) { emit terminado(r); },
            Qt::QueuedConnection);
        connect(
            dialogo, &QObject::destroyed, this, [this] { emit terminado(QDialog::Rejected); },
            Qt::QueuedConnection);
    }
signals:
    void terminado(int resultado);
};

} // namespace

QCoro::Task<int> esperarDialogo(QDialog *dialogo)
{
    if (!dialogo)
        co_return QDialog::Rejected;
    auto relevo = std::make_unique<RelevoDialogo>(dialogo);
    auto espera = qCoro(relevo.get(), &RelevoDialogo::terminado);
    dialogo->open();
    co_return co_await std::move(espera);
}

QWidget *ventanaVisible()
{
    QWidget *ventana = QApplication::activeWindow();
    return ventana && ventana->isVisible() ? ventana : nullptr;
}

} // namespace tvx

#include "esperar_dialogo.moc"
