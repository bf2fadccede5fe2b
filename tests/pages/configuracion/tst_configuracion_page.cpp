// This PC's printer settings: what an empty store shows, the checks of the network fields (only
// when they are on screen), what "Guardar" writes and how a failed write shows, and the test
// ticket sent to a receipt printer on loopback with the settings on screen.
#include "core/plataforma/preferencias.h"
#include "core/utils/fechas.h"
#include "core/utils/reloj.h"
#include "core/widgets/active_company_banner.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/tema.h"
#include "entorno_pruebas.h"
#include "esperas.h"
#include "impresion_falsa.h"
#include "impresora_falsa.h"
#include "pages/configuracion/configuracion_page.h"
#include "registro_pruebas.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Seeds the shared store with four of the five printer keys. printer_abrir_cajon is left out, and
// ticketDePruebaALaImpresoraDeRed counts on that absence. Call it before building the page, which
// takes its values from the store while it is constructed.
void guardarEnPreferencias(const QString &modo, const QString &ip, int puerto, int ancho = 80)
{
    QSettings &prefs = preferencias();
    prefs.setValue(u"printer_modo"_s, modo);
    prefs.setValue(u"printer_ip"_s, ip);
    prefs.setValue(u"printer_puerto"_s, puerto);
    prefs.setValue(u"printer_ancho_mm"_s, ancho);
    // Writes the pending values out now instead of leaving them to a later turn of the event loop.
    prefs.sync();
}

// No bar gives an empty string instead of a crash, so the tests can poll this from the moment of
// the click until the bar appears.
QString mensaje(const QWidget &pagina)
{
    const BarraMensaje *barra = barraActual(&pagina);
    return barra ? barra->texto() : QString();
}

// The whole text has to match, not a part of it. isVisibleTo() leaves out labels that are hidden
// inside the page, without asking whether the page's own window is on screen.
bool muestra(const QWidget &pagina, const QString &texto)
{
    const auto etiquetas = pagina.findChildren<QLabel *>();
    return std::any_of(etiquetas.begin(), etiquetas.end(), [&](const QLabel *l) {
        return l->isVisibleTo(&pagina) && l->text() == texto;
    });
}

// What the settings file holds, read afresh from the disk.
QVariant guardado(const QString &ruta, const QString &clave)
{
    // A missing key comes back as an invalid QVariant, which is how the tests tell "not written"
    // from an empty or zero value.
    return QSettings(ruta, QSettings::IniFormat).value(clave);
}

} // namespace

// The tests share one pattern: press a button on a real page, poll until the message bar shows the
// outcome, then read the settings file or the fake printer. Waiting for the bar comes first
// because both the save and the test ticket finish after the click has returned.
class TstConfiguracionPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { aplicarTema(*qApp); }

    // QtTest runs this before each data row too, so a row starts with its own store and its own
    // dialog recorder and does not see what the row before it saved.
    void init()
    {
        _entorno = std::make_unique<EntornoAislado>();
        _dialogo = DialogoImpresionGrabador::instalar();
    }

    // The clock, the time zone and the print dialog are global to the process. They are put back
    // here and not at the end of a test because a failed check returns early, while cleanup()
    // still runs.
    void cleanup()
    {
        establecerRelojParaPruebas({});
        establecerZonaHorariaActiva(u"America/Mexico_City"_s);
        DialogoImpresion::establecer({});
        _entorno.reset();
    }

    // The flag given to the page changes the caption of the session button; the rest of the body
    // expects the same in both rows.
    void almacenVacio_data()
    {
        QTest::addColumn<bool>("pin");
        QTest::addColumn<QString>("boton");
        QTest::newRow("PC emparejada") << true << u"Cambiar de usuario"_s;
        QTest::newRow("PC sin emparejar") << false << u"Cerrar sesión"_s;
    }

    void almacenVacio()
    {
        QFETCH(bool, pin);
        QFETCH(QString, boton);
        // The callback holds a reference to this counter, so it is declared before the page and
        // outlives it.
        int salidas = 0;
        ConfiguracionPage pagina(u"Refacciones Tovar"_s, [&] { ++salidas; }, pin);
        // The page has to be shown for the isVisible() check below to mean something: inside a
        // window that is not on screen the IP field would count as invisible in network mode as
        // well.
        pagina.show();
        QVERIFY(pagina.botonModoSistema()->isChecked());
        QCOMPARE(pagina.botonModoSistema()->text(), u"Impresora del sistema"_s);
        QVERIFY(pagina.botonAncho80()->isChecked());
        QCOMPARE(pagina.botonAncho80()->text(), u"80 mm"_s);
        QCOMPARE(pagina.campoIp()->texto(), QString());
        QCOMPARE(pagina.campoPuerto()->texto(), u"9100"_s);
        QVERIFY(!pagina.campoIp()->isVisible());
        QVERIFY(muestra(pagina, u"Esta configuración es solo de este dispositivo — cada caja "
                                u"puede tener su propia impresora."_s));
        QCOMPARE(pagina.findChild<ActiveCompanyBanner *>()->texto(),
                 u"Empresa activa: Refacciones Tovar"_s);
        QCOMPARE(pagina.botonSesion()->text(), boton);
        // The callback runs within the click, so the count is compared without waiting, and it
        // must be exactly one.
        pagina.botonSesion()->click();
        QCOMPARE(salidas, 1);
    }

    // An empty expected error means the field is accepted, and a row with both empty is a form
    // that must be stored. The port rows stand on both sides of the limits: 0 is refused, 65535
    // passes and 65536 is refused.
    void validacionEnRed_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("puerto");
        QTest::addColumn<QString>("errorIp");
        QTest::addColumn<QString>("errorPuerto");
        const QString ipMala = u"Escribe una IP válida, como 192.168.1.50."_s;
        const QString obligatorio = u"Este campo es obligatorio."_s;
        // The plain "" fits a QString column because QtTest converts a const char * to QString
        // when it fills the row.
        QTest::newRow("octeto de más de 255") << u"192.168.1.300"_s << u"9100"_s << ipMala << "";
        QTest::newRow("tres partes") << u"192.168.1"_s << u"9100"_s << ipMala << "";
        QTest::newRow("parte vacía") << u"10..0.5"_s << u"9100"_s << ipMala << "";
        QTest::newRow("válida") << u"10.0.0.5"_s << u"9100"_s << "" << "";
        // Spaces alone count as blank, so the message is the one for a required field and not the
        // one for a malformed IP.
        QTest::newRow("IP en blanco") << u"   "_s << u"9100"_s << obligatorio << "";
        QTest::newRow("puerto 0") << u"10.0.0.5"_s << u"0"_s << "" << u"Puerto inválido."_s;
        QTest::newRow("puerto 65536") << u"10.0.0.5"_s << u"65536"_s << ""
                                      << u"Puerto inválido."_s;
        QTest::newRow("puerto 65535") << u"10.0.0.5"_s << u"65535"_s << "" << "";
        QTest::newRow("puerto vacío") << u"10.0.0.5"_s << u""_s << "" << obligatorio;
        QTest::newRow("puerto con letras") << u"10.0.0.5"_s << u"91a"_s << ""
                                           << u"Puerto inválido."_s;
    }

    void validacionEnRed()
    {
        QFETCH(QString, ip);
        QFETCH(QString, puerto);
        QFETCH(QString, errorIp);
        QFETCH(QString, errorPuerto);
        ConfiguracionPage pagina(u"E"_s, {}, false);
        pagina.show();
        // Network mode has to be chosen before saving, since in system mode these two fields are
        // not checked at all.
        pagina.botonModoRed()->click();
        pagina.campoIp()->establecerTexto(ip);
        pagina.campoPuerto()->establecerTexto(puerto);
        pagina.botonGuardar()->click();
        // The errors are read straight after the click: the check is done before the click
        // returns, and only the write that follows a valid form takes longer.
        QCOMPARE(pagina.campoIp()->error(), errorIp);
        QCOMPARE(pagina.campoPuerto()->error(), errorPuerto);
        const bool valido = errorIp.isEmpty() && errorPuerto.isEmpty();
        if (valido)
            QTRY_COMPARE(mensaje(pagina), u"Configuración de impresora guardada"_s);
        else
            QVERIFY(esperarCalma()); // a refused form stores nothing
        // The isolated store starts without printer_modo, so the mere presence of the key tells
        // whether the form was written.
        QCOMPARE(guardado(_entorno->rutaPreferencias(), u"printer_modo"_s).isValid(), valido);
    }

    // The network fields are hidden in the system mode, and what they hold is stored unchecked.
    void camposOcultosNoSeValidan_data()
    {
        QTest::addColumn<QString>("puerto");
        QTest::addColumn<int>("puertoGuardado");
        // 70000 is above the highest port but is still a number, so it is stored as typed; "abc"
        // cannot be read as one and 9100 is stored in its place.
        QTest::newRow("fuera de rango") << u"70000"_s << 70000;
        QTest::newRow("no es un número") << u"abc"_s << 9100;
    }

    void camposOcultosNoSeValidan()
    {
        QFETCH(QString, puerto);
        QFETCH(int, puertoGuardado);
        ConfiguracionPage pagina(u"E"_s, {}, false);
        pagina.show();
        pagina.botonModoRed()->click();
        pagina.campoIp()->establecerTexto(u"999"_s);
        pagina.campoPuerto()->establecerTexto(puerto);
        // Going back to system mode hides the fields with their bad contents still in them. Left
        // in network mode, the same "999" and port would stop the save.
        pagina.botonModoSistema()->click();
        pagina.botonGuardar()->click();
        QTRY_COMPARE(mensaje(pagina), u"Configuración de impresora guardada"_s);
        const QString ruta = _entorno->rutaPreferencias();
        QCOMPARE(guardado(ruta, u"printer_modo"_s).toString(), u"sistema"_s);
        QCOMPARE(guardado(ruta, u"printer_puerto"_s).toInt(), puertoGuardado);
        QCOMPARE(guardado(ruta, u"printer_ip"_s).toString(), u"999"_s);
        QCOMPARE(pagina.campoIp()->error(), QString());
    }

    void guardarEscribeLasCincoPreferencias()
    {
        ConfiguracionPage pagina(u"E"_s, {}, false);
        pagina.show();
        pagina.botonModoRed()->click();
        pagina.campoIp()->establecerTexto(u" 10.0.0.5 "_s);
        pagina.campoPuerto()->establecerTexto(u"9100"_s);
        pagina.botonAncho58()->click();
        pagina.interruptorCajon()->setChecked(true);
        pagina.botonGuardar()->click();
        // Checked before the event loop runs again, so the busy caption and the disabled button
        // must be set within the click itself. That is what stops a second press from starting
        // another save.
        QCOMPARE(pagina.botonGuardar()->text(), u"Guardando..."_s);
        QVERIFY(!pagina.botonGuardar()->isEnabled());
        QTRY_COMPARE(mensaje(pagina), u"Configuración de impresora guardada"_s);
        QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::exito));
        QCOMPARE(pagina.botonGuardar()->text(), u"Guardar"_s);
        QVERIFY(pagina.botonGuardar()->isEnabled());
        const QString ruta = _entorno->rutaPreferencias();
        QCOMPARE(guardado(ruta, u"printer_modo"_s).toString(), u"red"_s);
        QCOMPARE(guardado(ruta, u"printer_ip"_s).toString(), u"10.0.0.5"_s);
        QCOMPARE(guardado(ruta, u"printer_puerto"_s).toInt(), 9100);
        QCOMPARE(guardado(ruta, u"printer_ancho_mm"_s).toInt(), 58);
        // Compared as text, so a stored 1 would not pass for "true".
        QCOMPARE(guardado(ruta, u"printer_abrir_cajon"_s).toString(), u"true"_s);
        // A new visit reads back what was saved.
        ConfiguracionPage otra(u"E"_s, {}, false);
        // This second page is not shown: the values are in place as soon as the constructor ends.
        QVERIFY(otra.botonModoRed()->isChecked());
        QVERIFY(otra.botonAncho58()->isChecked());
        QVERIFY(otra.interruptorCajon()->isChecked());
        QCOMPARE(otra.campoIp()->texto(), u"10.0.0.5"_s);
    }

    // A store that cannot be written: said in red, the form kept as typed, "Guardar" usable.
    void guardarFallido()
    {
        // The store is pointed at a path inside "archivo", which is a plain file and not a folder,
        // so prefs.ini cannot be created there. Unlike a folder without write permission, this
        // also fails for an administrator account.
        QTemporaryDir carpeta;
        const QString noEsCarpeta = carpeta.filePath(u"archivo"_s);
        QFile archivo(noEsCarpeta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.close();
        usarPreferenciasEnArchivo(noEsCarpeta + u"/prefs.ini"_s);
        ConfiguracionPage pagina(u"E"_s, {}, false);
        pagina.show();
        pagina.botonModoRed()->click();
        pagina.campoIp()->establecerTexto(u"10.0.0.5"_s);
        pagina.botonGuardar()->click();
        QTRY_COMPARE(mensaje(pagina), u"No se pudo guardar la configuración de impresora."_s);
        QCOMPARE(barraActual(&pagina)->fondo(), colorDeMensaje(TipoMensaje::error));
        QVERIFY(pagina.botonGuardar()->isEnabled());
        QCOMPARE(pagina.botonGuardar()->text(), u"Guardar"_s);
        QVERIFY(pagina.botonModoRed()->isChecked());
        QCOMPARE(pagina.campoIp()->texto(), u"10.0.0.5"_s);
        // The next write that reaches the disk is a success again.
        usarPreferenciasEnArchivo(_entorno->rutaPreferencias());
        // Pressed on the same page, not on a new one, so the save has to go to the store in force
        // at the time of the click.
        pagina.botonGuardar()->click();
        QTRY_COMPARE(mensaje(pagina), u"Configuración de impresora guardada"_s);
    }

    // The test ticket takes the settings on screen; nothing is saved.
    void ticketDePruebaALaImpresoraDeRed()
    {
        ImpresoraFalsa impresora;
        // The stored port is one that refuses connections. The ticket can therefore reach the fake
        // printer only if the page uses the port typed below and not the saved one.
        guardarEnPreferencias(u"red"_s, u"127.0.0.1"_s, ServidorFalso::urlRechazada().port());
        // 18:00 UTC is 12:00 in Mexico City, six hours behind, which is the "01/03/2025 12:00"
        // expected on the ticket.
        establecerRelojParaPruebas(
            [] { return QDateTime(QDate(2025, 3, 1), QTime(18, 0), Qt::UTC); });
        establecerZonaHorariaActiva(u"America/Mexico_City"_s);
        ConfiguracionPage pagina(u"Refacciones Tovar"_s, {}, false);
        pagina.show();
        pagina.campoPuerto()->establecerTexto(QString::number(impresora.puerto()));
        pagina.botonAncho58()->click();
        pagina.interruptorCajon()->setChecked(true);
        pagina.botonTicketPrueba()->click();
        QVERIFY(!pagina.botonTicketPrueba()->isEnabled());
        QTRY_COMPARE(mensaje(pagina), u"Ticket de prueba enviado correctamente"_s);
        QVERIFY(pagina.botonTicketPrueba()->isEnabled());
        // Reading the bytes before the printer has counted the connection as closed could catch
        // half a ticket.
        QTRY_COMPARE(impresora.cerradas, 1);
        const QByteArray &bytes = impresora.recibido;
        QVERIFY(bytes.contains("TICKET DE PRUEBA"));
        QVERIFY(bytes.contains("Prueba de impresion"));
        QVERIFY(bytes.contains("XAXX010101000"));
        QVERIFY(bytes.contains("01/03/2025 12:00"));
        // The length is given because the third byte is zero and would end an ordinary C string
        // after two bytes.
        QVERIFY(bytes.contains(QByteArray("\x1B\x70\x00\x19\xFA", 5)));
        // 58 mm: no printed line is wider than 32 columns.
        for (const QByteArray &linea : bytes.split('\n')) {
            QByteArray texto = linea;
            // The sequence goes out before counting because it is five bytes long and the skip
            // below covers three. The 0xFA left at its end would count as a printed column.
            texto.replace(QByteArray("\x1B\x70\x00\x19\xFA", 5), {});
            qsizetype visibles = 0;
            for (qsizetype i = 0; i < texto.size(); ++i) {
                if (texto[i] == '\x1B' || texto[i] == '\x1D') {
                    // Together with the loop's own ++i this moves three bytes on: the control byte
                    // and the two after it.
                    i += 2; // a command and its argument
                    continue;
                }
                // Where char is signed, a byte from 0x80 up is negative and would not be counted
                // without the cast.
                if (static_cast<unsigned char>(texto[i]) >= 0x20)
                    ++visibles;
            }
            QVERIFY2(visibles <= 32, linea.constData());
        }
        const QString ruta = _entorno->rutaPreferencias();
        // The store still has the seeded 80 although the ticket was printed at 58, and the drawer
        // key, which the seeding does not write, is still absent.
        QCOMPARE(guardado(ruta, u"printer_ancho_mm"_s).toInt(), 80);
        QVERIFY(!guardado(ruta, u"printer_abrir_cajon"_s).isValid());
    }

    // The last row is a success that shares the body; the exito column picks the bar colour to
    // expect.
    void ticketDePruebaFallido_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("cancelar");
        QTest::addColumn<QString>("esperado"); // "%1" stands for the refused port
        QTest::addColumn<bool>("exito");
        QTest::newRow("red sin IP")
            << u"red"_s << u"  "_s << false
            << u"Configura la IP de tu impresora de red en Configuración → Impresora"_s << false;
        QTest::newRow("puerto que rechaza")
            << u"red"_s << u"127.0.0.1"_s << false
            << u"No se pudo conectar a la impresora en 127.0.0.1:%1. Verifica que esté encendida "
               u"y en la misma red."_s
            << false;
        QTest::newRow("diálogo cancelado")
            << u"sistema"_s << QString() << true << u"Se canceló la impresión"_s << false;
        QTest::newRow("diálogo del sistema")
            << u"sistema"_s << QString() << false << u"Ticket de prueba enviado correctamente"_s
            << true;
    }

    void ticketDePruebaFallido()
    {
        QFETCH(QString, modo);
        QFETCH(QString, ip);
        QFETCH(bool, cancelar);
        QFETCH(QString, esperado);
        QFETCH(bool, exito);
        // The refused port is known only at run time, so the table carries "%1" and the number is
        // filled in when the message is compared.
        const int puerto = ServidorFalso::urlRechazada().port();
        guardarEnPreferencias(modo, ip, puerto);
        _dialogo->respuesta = !cancelar;
        ConfiguracionPage pagina(u"E"_s, {}, false);
        pagina.show();
        pagina.botonTicketPrueba()->click();
        // Longer than the five seconds QtTest waits by default, to leave room for a connection
        // attempt that is slow to fail.
        QTRY_VERIFY_WITH_TIMEOUT(!mensaje(pagina).isEmpty(), 15000);
        if (esperado.contains(u"%1"_s))
            QVERIFY2(mensaje(pagina).startsWith(esperado.arg(puerto)), qPrintable(mensaje(pagina)));
        else
            QCOMPARE(mensaje(pagina), esperado);
        QCOMPARE(barraActual(&pagina)->fondo(),
                 colorDeMensaje(exito ? TipoMensaje::exito : TipoMensaje::error));
        QVERIFY(pagina.botonTicketPrueba()->isEnabled());
        // System mode must open the dialog once, cancelled or not, and network mode must not open
        // it even when the printer cannot be reached.
        QCOMPARE(_dialogo->abiertos, modo == u"sistema"_s ? 1 : 0);
    }

private:
    std::unique_ptr<EntornoAislado> _entorno;
    // init() replaces it for each row. cleanup() takes the recorder out of use but leaves this
    // pointer set until then.
    std::shared_ptr<DialogoImpresionGrabador> _dialogo;
};

TOVARAL_PRUEBA(TstConfiguracionPage)
#include "tst_configuracion_page.moc"
