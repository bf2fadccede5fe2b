/*
 * Feeds days to the range dialog and reads back its range, summary and save button, then opens it
 * through elegirRangoFechas and answers it with clicks or Esc. A final test checks which day
 * counts as today in the active time zone. The clock and the zone are set through free functions
 * and would outlast a test, so cleanup puts both back.
 */
#include "core/utils/fechas.h"
#include "core/utils/reloj.h"
#include "core/widgets/dialogo_rango_fechas.h"
#include "registro_pruebas.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace tvx;

namespace {

// The outer optional is filled when the dialog has been answered; the inner one stays empty when
// the answer carries no range. Callers do not await this task, so destino must live until the
// dialog ends.
QCoro::Task<> guardar(QCoro::Task<std::optional<RangoFechas>> tarea,
                      std::optional<std::optional<RangoFechas>> *destino)
{
    *destino = co_await std::move(tarea);
}

OpcionesRangoFechas opciones(std::optional<RangoFechas> inicial = std::nullopt)
{
    return {QDate(2019, 1, 1), QDate(2024, 4, 20), inicial, QStringLiteral("Buscar ventas entre estas fechas")};
}

} // namespace

class TstDialogoRangoFechas : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        establecerRelojParaPruebas({});
        establecerZonaHorariaActiva(kZonaPorDefecto);
    }

    void clics_data()
    {
        QTest::addColumn<QList<QDate>>("dias");
        QTest::addColumn<QDate>("desde");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QString>("resumen");
        const QDate d1(2024, 4, 1), d15(2024, 4, 15), d10(2024, 4, 10);
        // An invalid desde means that no range is expected, and clics then also expects the save
        // button to be disabled.
        QTest::newRow("nada") << QList<QDate>{} << QDate() << QDate()
                              << u"Fecha de inicio – Fecha final"_qs;
        // One click already makes a range that can be saved, from the 10th to the 10th, although
        // the summary still shows the placeholder for the end.
        QTest::newRow("un día") << QList<QDate>{d10} << d10 << d10 << u"10/04/24 – Fecha final"_qs;
        QTest::newRow("dos días") << QList<QDate>{d1, d15} << d1 << d15 << u"01/04/24 – 15/04/24"_qs;
        // The 1st comes before the chosen 15th, so it becomes a new start; the two days are not
        // swapped into a range.
        QTest::newRow("el segundo antes empieza de nuevo")
            << QList<QDate>{d15, d1} << d1 << d1 << u"01/04/24 – Fecha final"_qs;
        // The 10th lies between the 1st and the 15th, but that pair is already complete, so the
        // click opens a new range instead of shortening it.
        QTest::newRow("el tercero empieza de nuevo")
            << QList<QDate>{d1, d15, d10} << d10 << d10 << u"10/04/24 – Fecha final"_qs;
        // These are the days just outside each limit. If 21 April were accepted, it would close
        // the range that starts on the 1st.
        QTest::newRow("fuera de los límites no cuenta")
            << QList<QDate>{QDate(2018, 12, 31), d1, QDate(2024, 4, 21)} << d1 << d1
            << u"01/04/24 – Fecha final"_qs;
    }
    void clics()
    {
        QFETCH(QList<QDate>, dias);
        QFETCH(QDate, desde);
        QFETCH(QDate, hasta);
        QFETCH(QString, resumen);
        DialogoRangoFechas dialogo(opciones());
        QCOMPARE(dialogo.calendario()->minimumDate(), QDate(2019, 1, 1));
        QCOMPARE(dialogo.calendario()->maximumDate(), QDate(2024, 4, 20));
        for (const QDate &d : dias)
            dialogo.elegirDia(d);
        const auto rango = dialogo.rango();
        QCOMPARE(rango.has_value(), desde.isValid());
        if (rango)
            QCOMPARE(*rango, (RangoFechas{desde, hasta}));
        QCOMPARE(dialogo.findChild<QLabel *>(u"resumenRango"_qs)->text(), resumen);
        QCOMPARE(dialogo.findChild<QPushButton *>(u"botonGuardar"_qs)->isEnabled(),
                 desde.isValid());
    }

    void confirmarODescartar_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<bool>("conRango");
        QTest::newRow("Guardar") << u"botonGuardar"_qs << true;
        QTest::newRow("Cancelar") << u"botonCancelar"_qs << false;
        QTest::newRow("Esc") << u"Esc"_qs << false;
    }
    void confirmarODescartar()
    {
        QFETCH(QString, accion);
        QFETCH(bool, conRango);
        QWidget pagina;
        pagina.resize(800, 700);
        pagina.show();
        const RangoFechas inicial{QDate(2024, 4, 1), QDate(2024, 4, 15)};
        std::optional<std::optional<RangoFechas>> resultado;
        // The call comes back while the dialog is still open, which is why the answer is kept in
        // resultado and the dialog is looked up as a child of pagina.
        guardar(elegirRangoFechas(&pagina, opciones(inicial)), &resultado);
        DialogoRangoFechas *dialogo = nullptr;
        QTRY_VERIFY((dialogo = pagina.findChild<DialogoRangoFechas *>()) && dialogo->isVisible());
        QCOMPARE(dialogo->windowTitle(), u"Buscar ventas entre estas fechas"_qs);
        // The chosen range comes preselected, its last day's month in view.
        QCOMPARE(dialogo->rango(), std::optional(inicial));
        QCOMPARE(dialogo->calendario()->selectedDate(), QDate(2024, 4, 15));

        // The preselected pair is complete, so 3 March starts a new range and 9 March closes it.
        // Both differ from the initial days, so returning the initial range would fail the Guardar
        // row.
        dialogo->elegirDia(QDate(2024, 3, 3));
        dialogo->elegirDia(QDate(2024, 3, 9));
        if (accion == u"Esc")
            QTest::keyClick(dialogo, Qt::Key_Escape);
        else
            QTest::mouseClick(dialogo->findChild<QPushButton *>(accion), Qt::LeftButton);
        QTRY_VERIFY(resultado.has_value());
        if (conRango)
            QCOMPARE(*resultado, std::optional(RangoFechas{QDate(2024, 3, 3), QDate(2024, 3, 9)}));
        else
            QVERIFY(!resultado->has_value());
        QTRY_VERIFY(!pagina.findChild<DialogoRangoFechas *>());
    }

    void hoyEnLaZonaActiva()
    {
        // 03:00 UTC on 2 May is still 1 May in Mexico City (UTC-6).
        establecerRelojParaPruebas([] { return QDateTime(QDate(2024, 5, 2), QTime(3, 0), Qt::UTC); });
        QCOMPARE(hoyEnZonaActiva(), QDate(2024, 5, 1));
        // The clock stays at 03:00 UTC and only the zone changes: Madrid is at UTC+2 in May, so it
        // is 05:00 on 2 May there.
        establecerZonaHorariaActiva(u"Europe/Madrid"_qs);
        QCOMPARE(hoyEnZonaActiva(), QDate(2024, 5, 2));
    }
};

TOVARAL_PRUEBA(TstDialogoRangoFechas)
#include "tst_dialogo_rango_fechas.moc"
