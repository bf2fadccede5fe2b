/*
 * Lets a person pick one day from a bounded month calendar. The calendar itself holds the choice
 * and dia() reads it back, so there is no second copy to keep in step. elegirDia creates the
 * dialog and hands dia to pedirDialogo as the way to read the answer.
 */
#include "core/widgets/dialogo_dia.h"

#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

DialogoDia::DialogoDia(const OpcionesDia &opciones, QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("dialogoDia"));
    QVBoxLayout *columna = armarDialogo(this, QStringLiteral("Elegir día"));

    _calendario = crearCalendario(this, opciones.primerDia, opciones.ultimoDia);
    // qBound pulls the starting day inside the range: with 1 to 20 March offered, 25 March becomes
    // 20 March, and a null date, which sorts before the rest, becomes the first day.
    _calendario->setSelectedDate(qBound(opciones.primerDia, opciones.inicial, opciones.ultimoDia));
    // A double click (or Enter) on a day is the quick way to take it.
    connect(_calendario, &QCalendarWidget::activated, this, &QDialog::accept);
    columna->addWidget(_calendario);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, this);
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    auto *aceptar = crearBoton(QStringLiteral("Aceptar"), VarianteBoton::lleno, this);
    aceptar->setObjectName(QStringLiteral("botonAceptar"));
    // Keeps Enter from pressing a button, so in the calendar it takes the day.
    cancelar->setAutoDefault(false);
    aceptar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
    botones->addWidget(cancelar);
    botones->addWidget(aceptar);
}

std::optional<QDate> DialogoDia::dia() const
{
    const QDate elegido = _calendario->selectedDate();
    if (!elegido.isValid())
        return std::nullopt;
    return elegido;
}

QCoro::Task<std::optional<QDate>> elegirDia(QWidget *contexto, OpcionesDia opciones)
{
    auto *dialogo = new DialogoDia(opciones, contexto);
    co_return co_await pedirDialogo(dialogo, &DialogoDia::dia);
}

} // namespace tvx
