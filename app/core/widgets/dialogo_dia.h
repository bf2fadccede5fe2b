// The one-day picker, beside the range picker: a month calendar limited to the days offered;
// "Aceptar" gives the day, Esc and "Cancelar" give nothing.
#pragma once

#include <QDate>
#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QCalendarWidget;

namespace tvx {

struct OpcionesDia
{
    QDate primerDia; // first selectable day
    QDate ultimoDia; // last selectable day
    QDate inicial;   // held within the two
};

class DialogoDia : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoDia(const OpcionesDia &opciones, QWidget *padre = nullptr);

    std::optional<QDate> dia() const;
    QCalendarWidget *calendario() const { return _calendario; }

private:
    QCalendarWidget *_calendario;
};

// Opens the picker over `contexto` and waits: the chosen day, or nothing when dismissed.
QCoro::Task<std::optional<QDate>> elegirDia(QWidget *contexto, OpcionesDia opciones);

} // namespace tvx
