/*
 * Checks the printer settings and the ways a document leaves the app: bytes sent to a network
 * printer, a PDF given to the print dialog, and a PDF that is shared. Before each test, init makes
 * a fresh environment and installs recorders in place of the dialog and the share step, so tests
 * can set their answers and read what they were given. Network tests use local sockets. Outcomes
 * come back as a ResultadoImpresion, whose message is checked when it is not ok. One test puts the
 * real dialogs back, and the next init replaces them again.
 */
#include "core/plataforma/compartir_archivo.h"
#include "core/printing/esc_pos_builder.h"
#include "core/printing/pdf_builder.h"
#include "core/printing/printer_service.h"
#include "core/printing/printer_settings.h"
#include "core/utils/fechas.h"

#include "core/plataforma/preferencias.h"

#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "herramientas_pdf.h"
#include "impresion_falsa.h"
#include "impresora_falsa.h"
#include "recibos_ejemplo.h"
#include "registro_pruebas.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace tvx;
using namespace tvx::test;

namespace {

// Starts from the defaults, so the paper width and the drawer keep their default values unless a
// test changes them.
PrinterSettings ajustesRed(const QString &ip, int puerto)
{
    return PrinterSettings{}.copyWith(ModoImpresion::redEscPos, ip, puerto);
}

// Compared as a whole, so a change to the service's wording has to be made here too.
const QString kSinIp =
    QStringLiteral("Configura la IP de tu impresora de red en Configuración → Impresora");

} // namespace

class TstPrinterService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { establecerZonaHorariaActiva(QStringLiteral("America/Mexico_City")); }
    void init()
    {
        // Fresh preferences for each test, so settings saved by one are not read by the next.
        _entorno = std::make_unique<EntornoAislado>();
        // A new recorder each time means empty lists and no answer or failure left over from the
        // test before.
        _dialogo = DialogoImpresionGrabador::instalar();
        _compartir = CompartirGrabador::instalar();
    }
    // Dropped here and not by the next assignment, which would build the new environment while the
    // old one still existed.
    void cleanup() { _entorno.reset(); }
    void cleanupTestCase()
    {
        // An empty value brings back the real layer, so the recorders do not stay in place for
        // tests run after this class.
        DialogoImpresion::establecer({});
        CompartirArchivo::establecer({});
    }

    void ajustesPorDefecto()
    {
        // Nothing has been stored yet, so each value read here is a default.
        const PrinterSettings s = PrinterSettings::cargar();
        QCOMPARE(s.modo, ModoImpresion::sistemaOperativo);
        QCOMPARE(s.ip, QString());
        QCOMPARE(s.puerto, 9100);
        QCOMPARE(s.anchoPapel, AnchoPapel::mm80);
        QCOMPARE(s.abrirCajonAlCobrar, false);
    }

    // The first three columns are stored values and the last three are what must be read from
    // them. Matching is exact: "RED" and " red" both fall back to the system mode, and widths of
    // 57 and 580 fall back to 80 mm. A port of "abc" becomes 9100, while 1 is a number and is
    // kept.
    void ajustesLeidos_data()
    {
        // QVariant columns let a row store a value of the wrong type, such as text for the port.
        QTest::addColumn<QVariant>("modo");
        QTest::addColumn<QVariant>("ancho");
        QTest::addColumn<QVariant>("puerto");
        QTest::addColumn<ModoImpresion>("modoLeido");
        QTest::addColumn<AnchoPapel>("anchoLeido");
        QTest::addColumn<int>("puertoLeido");
        const auto red = ModoImpresion::redEscPos;
        const auto sistema = ModoImpresion::sistemaOperativo;
        QTest::newRow("red y 58") << QVariant(QStringLiteral("red")) << QVariant(58)
                                  << QVariant(9200) << red << AnchoPapel::mm58 << 9200;
        QTest::newRow("sistema y 80") << QVariant(QStringLiteral("sistema")) << QVariant(80)
                                      << QVariant(9100) << sistema << AnchoPapel::mm80 << 9100;
        QTest::newRow("RED en mayusculas")
            << QVariant(QStringLiteral("RED")) << QVariant(57) << QVariant(QStringLiteral("abc"))
            << sistema << AnchoPapel::mm80 << 9100;
        QTest::newRow("red con blancos") << QVariant(QStringLiteral(" red")) << QVariant(580)
                                         << QVariant(1) << sistema << AnchoPapel::mm80 << 1;
    }
    void ajustesLeidos()
    {
        QFETCH(QVariant, modo);
        QFETCH(QVariant, ancho);
        QFETCH(QVariant, puerto);
        QFETCH(ModoImpresion, modoLeido);
        QFETCH(AnchoPapel, anchoLeido);
        QFETCH(int, puertoLeido);
        QSettings &prefs = preferencias();
        // The keys are written directly, since saving a PrinterSettings could not produce the odd
        // values of some rows.
        prefs.setValue(QStringLiteral("printer_modo"), modo);
        prefs.setValue(QStringLiteral("printer_ancho_mm"), ancho);
        prefs.setValue(QStringLiteral("printer_puerto"), puerto);
        const PrinterSettings s = PrinterSettings::cargar();
        QCOMPARE(s.modo, modoLeido);
        QCOMPARE(s.anchoPapel, anchoLeido);
        QCOMPARE(s.puerto, puertoLeido);
    }

    void ajustesGuardados()
    {
        // All five settings are given, and four of them differ from the defaults, so a value that
        // was not saved would show.
        const PrinterSettings s = PrinterSettings{}.copyWith(
            ModoImpresion::redEscPos, QStringLiteral("192.168.1.50"), 9100, AnchoPapel::mm58, true);
        s.guardar();
        {
            // Read back from the file, as the next start of the app would.
            const QSettings prefs(_entorno->rutaPreferencias(), QSettings::IniFormat);
            // The mode is stored as a word and the width as a plain number of millimetres, the
            // same forms that ajustesLeidos writes by hand.
            QCOMPARE(prefs.value(QStringLiteral("printer_modo")).toString(), QStringLiteral("red"));
            QCOMPARE(prefs.value(QStringLiteral("printer_ip")).toString(),
                     QStringLiteral("192.168.1.50"));
            QCOMPARE(prefs.value(QStringLiteral("printer_puerto")).toInt(), 9100);
            QCOMPARE(prefs.value(QStringLiteral("printer_ancho_mm")).toInt(), 58);
            QCOMPARE(prefs.value(QStringLiteral("printer_abrir_cajon")).toBool(), true);
        }
        QCOMPARE(PrinterSettings::cargar(), s);

        // Saving the defaults must overwrite what was stored before. If default values were
        // skipped, the old network mode would still be read.
        PrinterSettings{}.guardar();
        QCOMPARE(preferencias().value(QStringLiteral("printer_modo")).toString(),
                 QStringLiteral("sistema"));
        QCOMPARE(PrinterSettings::cargar(), PrinterSettings{});
    }

    void copyWithCambiaSoloLoDado()
    {
        // All five fields are moved away from their defaults, so one that copyWith resets by
        // mistake cannot go unseen.
        const PrinterSettings base = PrinterSettings{}.copyWith(
            ModoImpresion::redEscPos, QStringLiteral("10.0.0.9"), 9101, AnchoPapel::mm58, true);
        // nullopt keeps the current mode, and the arguments left out keep their fields too.
        const PrinterSettings copia = base.copyWith(std::nullopt, QStringLiteral("10.0.0.10"));
        QCOMPARE(copia.ip, QStringLiteral("10.0.0.10"));
        // Putting the old address back must give the base again, which compares all the other
        // fields in one step.
        QCOMPARE(copia.copyWith(std::nullopt, base.ip), base);
    }

    void enviaPorRed()
    {
        ImpresoraFalsa impresora;
        // The pattern repeats every 251 bytes, a prime, so it does not line up with buffers sized
        // in powers of two. A piece lost or moved on the way would change the bytes. Zeros are
        // among them, so a send that stopped at a zero would fail too.
        QByteArray bytes(20000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i % 251);
        const ResultadoImpresion r = esperar(
            PrinterService::enviarPorRed(bytes, QStringLiteral("127.0.0.1"), impresora.puerto()));
        QVERIFY2(r.ok, qPrintable(r.mensaje.value_or(QString())));
        QVERIFY(!r.mensaje);
        // The sender can be done before the fake printer has seen the connection close. Waiting
        // for the close makes sure that all the bytes are in before they are compared.
        QTRY_COMPARE_WITH_TIMEOUT(impresora.cerradas, 1, 10000);
        QCOMPARE(impresora.conexiones, 1);
        QCOMPARE(impresora.recibido, bytes);
    }

    // Network mode builds the ticket for the roll and pulses the drawer with every ticket.
    void ticketPorRed()
    {
        ImpresoraFalsa impresora;
        // The blanks around the address must be removed before connecting, or the connection would
        // fail.
        const PrinterSettings ajustes =
            ajustesRed(QStringLiteral("  127.0.0.1 "), impresora.puerto())
                .copyWith(std::nullopt, std::nullopt, std::nullopt, AnchoPapel::mm58, true);
        const ResultadoImpresion r = esperar(
            PrinterService::imprimirTicketVenta(ajustes, empresaEjemplo(), reciboEjemplo()));
        QVERIFY2(r.ok, qPrintable(r.mensaje.value_or(QString())));
        QTRY_COMPARE_WITH_TIMEOUT(impresora.cerradas, 1, 10000);
        // The expected bytes are built here with the 58 mm width and the drawer flag on, so the
        // test fails if the service drops either setting.
        QCOMPARE(impresora.recibido,
                 EscPosBuilder(AnchoPapel::mm58)
                     .construirTicketVenta(true, empresaEjemplo(), reciboEjemplo()));
        // The length of 8 is given because the bytes include a zero, where a plain C string would
        // end.
        QVERIFY(impresora.recibido.endsWith(QByteArray("\x1B\x70\x00\x19\xFA\x1D\x56\x01", 8)));
        // The print dialog must stay closed when the ticket goes over the network.
        QCOMPARE(_dialogo->abiertos, 0);
    }

    void redSinIp()
    {
        // An empty address and one made of blanks count the same, and both are refused before any
        // connection.
        for (const QString &ip : {QString(), QStringLiteral("   ")}) {
            ImpresoraFalsa impresora;
            const ResultadoImpresion r = esperar(PrinterService::imprimirTicketVenta(
                ajustesRed(ip, impresora.puerto()), empresaEjemplo(), reciboEjemplo()));
            QVERIFY(!r.ok);
            QCOMPARE(r.mensaje, kSinIp);
            QVERIFY(esperarCalma()); // a connection attempt, which must not come, would show by now
            QCOMPARE(impresora.conexiones, 0);
            QCOMPARE(_dialogo->abiertos, 0);
        }
    }

    void impresoraQueRechaza()
    {
        // A port where connections are refused, so the failure comes at once and not by the time
        // limit.
        const int puerto = ServidorFalso::urlRechazada().port();
        const ResultadoImpresion r = esperar(PrinterService::imprimirTicketVenta(
            ajustesRed(QStringLiteral("127.0.0.1"), puerto), empresaEjemplo(), reciboEjemplo()));
        QVERIFY(!r.ok);
        // The message is checked in two parts: the fixed advice up to the bracket, then the reason
        // inside it.
        const QString inicio = QStringLiteral("No se pudo conectar a la impresora en 127.0.0.1:") +
                               QString::number(puerto) +
                               QStringLiteral(". Verifica que esté encendida y en la misma red. (");
        QVERIFY2(r.mensaje->startsWith(inicio), qPrintable(*r.mensaje));
        QVERIFY(r.mensaje->endsWith(QStringLiteral("(la impresora rechazó la conexión)")));
    }

    // An address where nothing answers fails by our own limit, in Spanish.
    void impresoraQueNoContesta()
    {
        // The system gives up on a silent address only after minutes: ending inside this
        // wait is our own limit at work.
        const ResultadoImpresion r =
            esperar(PrinterService::enviarPorRed(QByteArray("x"), QStringLiteral("192.0.2.1"), 9100,
                                                 std::chrono::milliseconds(500)),
                    std::chrono::seconds(30));
        QVERIFY(!r.ok);
        // The reason in brackets is left open: without a network the attempt may fail at once
        // instead of running out of time.
        QVERIFY2(r.mensaje->startsWith(QStringLiteral("No se pudo conectar a la impresora en "
                                                      "192.0.2.1:9100.")),
                 qPrintable(*r.mensaje));
        // These words would show that the socket's own English error text had been passed on to
        // the user.
        for (const char *ingles : {"Connection", "Network", "timed out", "refused"})
            QVERIFY2(!r.mensaje->contains(QLatin1String(ingles)), qPrintable(*r.mensaje));
    }

    // A printer that takes the connection and then stops reading fails by the same limit.
    void impresoraQueSeAtasca()
    {
        QTcpServer atascada;
        // Port 0 lets the system pick a free one, so the test does not clash with a port in use.
        QVERIFY(atascada.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> aceptadas;
        connect(&atascada, &QTcpServer::newConnection, this, [&] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *s = atascada.nextPendingConnection()) {
                s->setReadBufferSize(1); // reads no more: the system buffers fill up
                aceptadas.append(s);
            }
        });
        // The data sent below is 64 MiB, more than the buffers on both sides are expected to hold,
        // so the write cannot finish while the other end is not reading.
        const int puerto = atascada.serverPort();
        // Without our limit the write would wait for ever: ending inside this wait is the limit.
        const ResultadoImpresion r =
            esperar(PrinterService::enviarPorRed(QByteArray(64 * 1024 * 1024, 'x'),
                                                 QStringLiteral("127.0.0.1"), puerto,
                                                 std::chrono::milliseconds(500)),
                    std::chrono::seconds(30));
        QVERIFY(!r.ok);
        // Same advice as for a refused connection, with a different reason in brackets. Here the
        // reason is certain, so the whole message is compared.
        QCOMPARE(*r.mensaje, QStringLiteral("No se pudo conectar a la impresora en 127.0.0.1:") +
                                 QString::number(puerto) +
                                 QStringLiteral(". Verifica que esté encendida y en la misma "
                                                "red. (la impresora no respondió a tiempo)"));
        // One connection in all: the service does not try again after running out of time.
        QCOMPARE(aceptadas.size(), 1);
    }

    void puertoFueraDeRango()
    {
        // 70000 is above 65535, the highest TCP port. It must come back as a failed result with
        // the general print message, not the one about connecting.
        const ResultadoImpresion r = esperar(
            PrinterService::enviarPorRed(QByteArray("x"), QStringLiteral("127.0.0.1"), 70000));
        QVERIFY(!r.ok);
        QVERIFY2(r.mensaje->startsWith(QStringLiteral("Error al imprimir: ")),
                 qPrintable(*r.mensaje));
    }

    // The roll widths in points: 58 mm is 164.41 and 80 mm is 226.77.
    void ticketPorSistema_data()
    {
        QTest::addColumn<AnchoPapel>("ancho");
        QTest::addColumn<qreal>("puntos");
        QTest::newRow("58 mm") << AnchoPapel::mm58 << 58 * 72.0 / 25.4;
        QTest::newRow("80 mm") << AnchoPapel::mm80 << 80 * 72.0 / 25.4;
    }
    void ticketPorSistema()
    {
        QFETCH(AnchoPapel, ancho);
        QFETCH(qreal, puntos);
        // The mode stays at its default, the system one. An address is filled in all the same, to
        // show that the mode decides the path and not the presence of an address.
        const PrinterSettings ajustes = PrinterSettings{}.copyWith(
            std::nullopt, QStringLiteral("127.0.0.1"), std::nullopt, ancho, true);
        const ResultadoImpresion r = esperar(
            PrinterService::imprimirTicketVenta(ajustes, empresaEjemplo(), reciboEjemplo()));
        QVERIFY(r.ok);
        QCOMPARE(_dialogo->trabajos.size(), 1);
        // The job has this fixed name, whatever the folio of the receipt.
        QCOMPARE(_dialogo->trabajos[0].nombre, QStringLiteral("Document"));
        // Printed at the document's own size (the printer rounds it to whole points).
        const InfoPdf info = infoPdf(_dialogo->trabajos[0].pdf);
        QCOMPARE(info.paginas, 1);
        // Rounding to whole points moves 164.41 to 164 and 226.77 to 227, so the error is at most
        // 0.41 and fits within 0.6.
        QVERIFY2(qAbs(info.tamano.width() - puntos) < 0.6,
                 qPrintable(QString::number(info.tamano.width())));
        QVERIFY(
            textoPdf(_dialogo->trabajos[0].pdf).contains(QStringLiteral("Gracias por su compra")));
    }

    void sistemaCanceladoOFallido()
    {
        const DocumentoPdf doc = PdfBuilder::ticketVenta(empresaEjemplo(), reciboEjemplo());
        // Makes the recorder answer as if the user had closed the dialog.
        _dialogo->respuesta = false;
        ResultadoImpresion r = esperar(PrinterService::imprimirConSistema(doc));
        QVERIFY(!r.ok);
        QCOMPARE(r.mensaje, QStringLiteral("Se canceló la impresión"));

        // The answer is still false here, so this also shows that a failure is reported as such
        // and not as a cancelled print.
        _dialogo->falla = QStringLiteral("sin impresoras");
        r = esperar(PrinterService::imprimirConSistema(doc));
        QVERIFY(!r.ok);
        QCOMPARE(r.mensaje, QStringLiteral("Error al imprimir: sin impresoras"));
        // Neither the cancelled print nor the failed one may leave a job behind.
        QVERIFY(_dialogo->trabajos.isEmpty());
    }

    void compartir()
    {
        const QByteArray pdf = PdfBuilder::ticketVenta(empresaEjemplo(), reciboEjemplo()).guardar();
        ResultadoImpresion r =
            esperar(PrinterService::compartirPdfBytes(pdf, QStringLiteral("Venta #57.pdf")));
        QVERIFY(r.ok);
        QCOMPARE(_compartir->compartidos.size(), 1);
        QCOMPARE(_compartir->compartidos[0].nombre, QStringLiteral("Venta #57.pdf"));
        // The bytes are passed on as they are, under the name the caller gave.
        QCOMPARE(_compartir->compartidos[0].datos, pdf);
        QCOMPARE(_compartir->compartidos[0].tipoMime, QStringLiteral("application/pdf"));

        // A failure while sharing becomes a result with its own opening words, different from
        // those for printing.
        _compartir->falla = QStringLiteral("disco lleno");
        r = esperar(PrinterService::compartirPdfBytes(pdf, QStringLiteral("x.pdf")));
        QVERIFY(!r.ok);
        QCOMPARE(r.mensaje, QStringLiteral("Error al compartir: disco lleno"));
    }

    // The real layers, driven as a person would: the print dialog cancelled, the copy saved.
    void dialogosDelSistema()
    {
        // Removes the recorders that init has just installed, so the real dialogs open in this
        // test.
        DialogoImpresion::establecer({});
        CompartirArchivo::establecer({});
        // Acts on the dialog as soon as it shows; the wait below runs the event loop.
        QTimer sondeo;
        sondeo.setInterval(20);
        const auto cuando = [&sondeo](auto encontrado, auto accion) {
            // Drops the action set by the previous call; otherwise the print dialog's action would
            // still run while the file dialog is awaited.
            sondeo.disconnect();
            QObject::connect(&sondeo, &QTimer::timeout, [&sondeo, encontrado, accion] {
                if (auto *d = encontrado()) {
                    // Stopped before acting, because the action may run events of its own and
                    // another tick would then act on the same dialog twice.
                    sondeo.stop();
                    accion(d);
                }
            });
            sondeo.start();
        };
        // Finds a visible top-level window of the wanted type. The argument is a null pointer used
        // for its type alone, which lets the template lambda deduce T; it is not dereferenced.
        const auto dialogoDe = []<typename T>(T *) -> T * {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
                    return d;
            return nullptr;
        };

        // Armed before the print call, since the dialog opens while that call is being waited for.
        cuando([=] { return dialogoDe(static_cast<QPrintDialog *>(nullptr)); },
               [](QPrintDialog *d) { d->reject(); });
        const ResultadoImpresion r = esperar(PrinterService::imprimirConSistema(
            PdfBuilder::ticketVenta(empresaEjemplo(), reciboEjemplo())));
        QVERIFY(!r.ok);
        QCOMPARE(r.mensaje, QStringLiteral("Se canceló la impresión"));

        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("Venta #57.pdf"));
        QStringList filtros;
        cuando([=] { return dialogoDe(static_cast<QFileDialog *>(nullptr)); },
               [ruta, &filtros](QFileDialog *d) {
                   // Read while the dialog is still open, as it may be gone once it has been
                   // accepted.
                   filtros = d->nameFilters();
                   d->selectFile(ruta);
                   // accept() is protected in QFileDialog but public in QDialog. Calling it
                   // through the base reaches the same override, so the dialog's own checks still
                   // run.
                   static_cast<QDialog *>(d)->accept(); // through its checks
               });
        const QByteArray pdf("%PDF-1.4 copia");
        const ResultadoImpresion c =
            esperar(PrinterService::compartirPdfBytes(pdf, QStringLiteral("Venta #57.pdf")));
        QVERIFY2(c.ok, qPrintable(c.mensaje.value_or(QString())));
        // The copy is read from disk, so an ok result is not taken as proof that the file was
        // written.
        QFile guardado(ruta);
        QVERIFY(guardado.open(QIODevice::ReadOnly));
        QCOMPARE(guardado.readAll(), pdf);
        // The type offers its own kind of file first.
        QVERIFY2(!filtros.isEmpty() && filtros.first().contains(QStringLiteral("*.pdf")),
                 qPrintable(filtros.join(u'|')));
        // Named in Spanish, as every kind the app saves.
        QCOMPARE(filtros.first(), QStringLiteral("Documento PDF (*.pdf)"));
        // The other kinds are asked for directly, with no dialog: the extension goes in, and the
        // Spanish label with its pattern comes out.
        QCOMPARE(filtroDeArchivo(QStringLiteral("csv")), QStringLiteral("Archivo CSV (*.csv)"));
        QCOMPARE(filtroDeArchivo(QStringLiteral("xlsx")),
                 QStringLiteral("Libro de Excel (*.xlsx)"));
    }

private:
    // Owned by one test at a time: made in init and dropped in cleanup.
    std::unique_ptr<EntornoAislado> _entorno;
    // Unlike the environment, the recorders are not dropped in cleanup; the next init replaces
    // them.
    std::shared_ptr<DialogoImpresionGrabador> _dialogo;
    std::shared_ptr<CompartirGrabador> _compartir;
};

TOVARAL_PRUEBA(TstPrinterService)
#include "tst_printer_service.moc"
