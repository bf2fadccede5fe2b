// The date-range picker: a month calendar where the first click picks the first day and the
// second the last; "Guardar" gives the range, Esc and "Cancelar" give nothing.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace tvx {

struct RangoFechas
{
    QDate desde;
    QDate hasta;
    bool operator==(const RangoFechas &) const = default;
};

struct OpcionesRangoFechas
{
    QDate primerDia;   // first selectable day
    QDate ultimoDia;   // last selectable day
    std::optional<RangoFechas> inicial;
    QString ayuda;     // shown as the dialog's title
};

// Today's date in the active time zone: the last selectable day of most pickers.
QDate hoyEnZonaActiva();

class DialogoRangoFechas : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoRangoFechas(const OpcionesRangoFechas &opciones, QWidget *padre = nullptr);

    // The range chosen so far; a first day alone is a one-day range.
    std::optional<RangoFechas> rango() const;
    // As a click on that day in the calendar.
    void elegirDia(QDate dia);
    QCalendarWidget *calendario() const { return _calendario; }

private:
    void pintar();

    QCalendarWidget *_calendario;
    QLabel *_resumen;
    QPushButton *_guardar;
    QDate _desde;
    QDate _hasta;
};

// Opens the picker over `contexto` and waits: the confirmed range, or nothing when dismissed.
QCoro::Task<std::optional<RangoFechas>> elegirRangoFechas(QWidget *contexto,
                                                          OpcionesRangoFechas opciones);

} // namespace tvx
