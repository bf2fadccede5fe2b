/*
 * Lets a person pick a range of days with successive clicks on one calendar. The state is the pair
 * _desde and _hasta: both null before a pick, only _desde set after a first click, both set once
 * the range is closed. elegirDia moves that state and pintar redraws the marks, the summary and
 * the button from it, so a change to the pair must be followed by pintar. rango() reads the pair,
 * and elegirRangoFechas shows the dialog and returns that reading.
 */
#include "core/widgets/dialogo_rango_fechas.h"

#include "core/utils/fechas.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace tvx {

QDate hoyEnZonaActiva()
{
    return hoyEnZona(zonaHorariaActiva()).date();
}

namespace {

QString textoDia(QDate dia)
{
    return dia.isValid() ? dia.toString(QStringLiteral("dd/MM/yy")) : QString();
}

} // namespace

DialogoRangoFechas::DialogoRangoFechas(const OpcionesRangoFechas &opciones, QWidget *padre)
    : QDialog(padre)
{
    setObjectName(QStringLiteral("dialogoRangoFechas"));
    QVBoxLayout *columna = armarDialogo(this, opciones.ayuda);

    _resumen = crearEtiqueta(QString(), this);
    _resumen->setObjectName(QStringLiteral("resumenRango"));
    _resumen->setFont(fuente(tema::textoGrande, QFont::DemiBold));
    columna->addWidget(_resumen);

    _calendario = crearCalendario(this, opciones.primerDia, opciones.ultimoDia);
    columna->addWidget(_calendario);

    if (opciones.inicial && opciones.inicial->desde.isValid()) {
        _desde = qBound(opciones.primerDia, opciones.inicial->desde, opciones.ultimoDia);
        // The lower limit is the _desde already clamped, so the end cannot fall before it: with
        // March offered, 20 February to 10 March opens as 1 to 10 March. A null end becomes
        // _desde, a closed one-day range.
        _hasta = qBound(_desde, opciones.inicial->hasta, opciones.ultimoDia);
        _calendario->setSelectedDate(_hasta);
    } else {
        _calendario->setSelectedDate(opciones.ultimoDia);
    }
    connect(_calendario, &QCalendarWidget::clicked, this, &DialogoRangoFechas::elegirDia);
    connect(_calendario, &QCalendarWidget::activated, this, &DialogoRangoFechas::elegirDia);

    QHBoxLayout *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, this);
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    _guardar = crearBoton(QStringLiteral("Guardar"), VarianteBoton::lleno, this);
    _guardar->setObjectName(QStringLiteral("botonGuardar"));
    // Enter in the calendar picks a day; only a click on "Guardar" confirms.
    cancelar->setAutoDefault(false);
    _guardar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_guardar, &QPushButton::clicked, this, &QDialog::accept);
    botones->addWidget(cancelar);
    botones->addWidget(_guardar);
    // Needs _resumen and _guardar in place, so it comes last.
    pintar();
}

std::optional<RangoFechas> DialogoRangoFechas::rango() const
{
    if (!_desde.isValid())
        return std::nullopt;
    return RangoFechas{_desde, _hasta.isValid() ? _hasta : _desde};
}

void DialogoRangoFechas::elegirDia(QDate dia)
{
    // Checked here too because a caller can pass a day directly, past the calendar's own limits.
    if (!dia.isValid() || dia < _calendario->minimumDate() || dia > _calendario->maximumDate())
        return;
    // A third click starts over, as does a day before the first one.
    if (!_desde.isValid() || _hasta.isValid() || dia < _desde) {
        _desde = dia;
        _hasta = QDate();
    } else {
        // Clicks on 5, 12 and 8 give 5 alone, then 5 to 12, then 8 alone. The same day twice
        // closes a one-day range.
        _hasta = dia;
    }
    pintar();
}

void DialogoRangoFechas::pintar()
{
    // A null date clears the format of every day; without this the previous range would stay
    // painted.
    _calendario->setDateTextFormat(QDate(), QTextCharFormat());
    if (_desde.isValid()) {
        QTextCharFormat enRango;
        enRango.setBackground(colorConOpacidad(colores::semilla, 0.35));
        QTextCharFormat extremo;
        extremo.setBackground(QColor(colores::semilla));
        extremo.setForeground(QColor(colores::blanco));
        const QDate fin = _hasta.isValid() ? _hasta : _desde;
        // Only the days strictly between the ends: 3 to 6 tints 4 and 5. With one day, fin equals
        // _desde and the loop does not run.
        for (QDate d = _desde.addDays(1); d < fin; d = d.addDays(1))
            _calendario->setDateTextFormat(d, enRango);
        _calendario->setDateTextFormat(_desde, extremo);
        _calendario->setDateTextFormat(fin, extremo);
    }
    const QString inicio = _desde.isValid() ? textoDia(_desde) : QStringLiteral("Fecha de inicio");
    const QString fin = _hasta.isValid() ? textoDia(_hasta) : QStringLiteral("Fecha final");
    _resumen->setText(inicio + QStringLiteral(" – ") + fin);
    _guardar->setEnabled(_desde.isValid());
}

QCoro::Task<std::optional<RangoFechas>> elegirRangoFechas(QWidget *contexto,
                                                          OpcionesRangoFechas opciones)
{
    auto *dialogo = new DialogoRangoFechas(opciones, contexto);
    co_return co_await pedirDialogo(dialogo, &DialogoRangoFechas::rango);
}

} // namespace tvx
