/*
 * Drives the form widgets the way a user and a caller would: it builds text and drop-down fields
 * from plain options, validates them, types or clicks through Qt Test, then reads back the labels,
 * error text and callback records. Table-driven tests take their rows from the matching `_data`
 * slot. The lower part opens the detail dialog and checks what it leaves out and that it destroys
 * itself on closing, then measures an opened drop-down list on screen. The tests build their own
 * widgets, but the application-wide theme is shared state, so the test that applies it has to stay
 * last.
 */
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/tema.h"
#include "registro_pruebas.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;

namespace {

// Relies on `findChildren` returning labels in child order, so adding a label after the hint
// inside a field would make this return the wrong one. The field must hold at least one label,
// since `last()` may not be called on an empty list.
QLabel *pistaDe(CampoFormulario *campo)
{
    // The hint is the last label of the field.
    return campo->findChildren<QLabel *>().last();
}

// Matches labels by exact object name at any depth below `raiz`. The texts keep child order, so
// comparing the result with a list also checks the order in which the labels were created.
QStringList textosDe(QWidget *raiz, const QString &nombre)
{
    QStringList textos;
    for (QLabel *etiqueta : raiz->findChildren<QLabel *>(nombre))
        textos.append(etiqueta->text());
    return textos;
}

} // namespace

class TstCampos : public QObject
{
    Q_OBJECT
private slots:
    // A help text that is empty but not null and one that is null are separate rows, because both
    // must give the requirement sentence alone, with no leading space left over from joining the
    // two parts.
    void pista_data()
    {
        QTest::addColumn<bool>("requerido");
        QTest::addColumn<QString>("ayuda");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("opcional con ayuda")
            << false << QStringLiteral("Escanéalo con el lector aquí, o captúralo a mano.")
            << QStringLiteral("Escanéalo con el lector aquí, o captúralo a mano. Campo opcional.");
        QTest::newRow("obligatorio, ayuda vacía")
            << true << QStringLiteral("") << QStringLiteral("Campo obligatorio.");
        QTest::newRow("obligatorio sin ayuda")
            << true << QString() << QStringLiteral("Campo obligatorio.");
        QTest::newRow("opcional sin ayuda")
            << false << QString() << QStringLiteral("Campo opcional.");
    }
    // Runs the same row through both field types, so a text field and a drop-down cannot drift
    // apart in how they word the hint.
    void pista()
    {
        QFETCH(bool, requerido);
        QFETCH(QString, ayuda);
        QFETCH(QString, esperada);
        CampoTexto texto(
            {.etiqueta = QStringLiteral("Código"), .requerido = requerido, .ayuda = ayuda});
        QCOMPARE(pistaDe(&texto)->text(), esperada);
        CampoDropdown<int> eleccion(std::nullopt, QStringLiteral("Nivel"), requerido, ayuda,
                                    {{1, QStringLiteral("Uno")}});
        QCOMPARE(pistaDe(&eleccion)->text(), esperada);
    }

    void validacion_data()
    {
        QTest::addColumn<bool>("requerido");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("corrioExtra");
        const QString obligatorio = QStringLiteral("Este campo es obligatorio.");
        // Blanks alone count as missing: three spaces in a required field give the mandatory
        // error, and the extra check must not run at all.
        QTest::newRow("obligatorio con blancos")
            << true << QStringLiteral("   ") << obligatorio << false;
        QTest::newRow("obligatorio vacío") << true << QString() << obligatorio << false;
        // An optional field left empty still reaches the extra check. It receives the empty
        // string, so the expected error is the bare prefix "extra: " with nothing after it.
        QTest::newRow("opcional vacío corre la extra")
            << false << QString() << QStringLiteral("extra: ") << true;
        QTest::newRow("obligatorio lleno corre la extra")
            << true << QStringLiteral("abc") << QStringLiteral("extra: abc") << true;
        QTest::newRow("la extra acepta") << true << QStringLiteral("ok") << QString() << true;
    }
    void validacion()
    {
        QFETCH(bool, requerido);
        QFETCH(QString, texto);
        QFETCH(QString, error);
        QFETCH(bool, corrioExtra);
        // Set from inside the callback, which captures it by reference. Declared before the field,
        // it outlives it.
        bool corrio = false;
        CampoTexto campo({.texto = texto,
                          .etiqueta = QStringLiteral("Nombre"),
                          .requerido = requerido,
                          .validacionExtra = [&](const QString &valor) -> std::optional<QString> {
                              corrio = true;
                              if (valor == u"ok")
                                  return std::nullopt;
                              return QString(QStringLiteral("extra: ") + valor);
                          }});
        const auto resultado = campo.validar();
        // Has to be compared before the second `validar()` further down, which runs the extra
        // check again and would set the flag for rows that expect it unset.
        QCOMPARE(corrio, corrioExtra);
        QCOMPARE(resultado.value_or(QString()), error);
        QCOMPARE(campo.error(), error);
        // The error takes the hint's place and goes once the value is fixed.
        QCOMPARE(pistaDe(&campo)->text(), error.isEmpty() ? campo.textoPista() : error);
        // "ok" is neither blank nor refused by the extra check, so this one value repairs the
        // field for all rows, whichever rule failed first.
        campo.establecerTexto(QStringLiteral("ok"));
        QVERIFY(!campo.validar());
        QCOMPARE(pistaDe(&campo)->text(), campo.textoPista());
    }

    void ocultoTieneUnaLinea()
    {
        // Hiding the text wins over the requested line count: 3 is asked for, 1 is reported, and
        // the field is backed by a `QLineEdit`, which has the password echo mode, with no
        // multi-line editor.
        CampoTexto pin({.etiqueta = QStringLiteral("PIN"), .lineas = 3, .oculto = true});
        QCOMPARE(pin.lineas(), 1);
        QVERIFY(pin.lineEdit());
        QCOMPARE(pin.lineEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(!pin.textoMultilinea());

        CampoTexto notas({.etiqueta = QStringLiteral("Notas"), .lineas = 3});
        QCOMPARE(notas.lineas(), 3);
        QVERIFY(notas.textoMultilinea());
    }

    void filtrosYManejadores()
    {
        QStringList cambios;
        QStringList enviados;
        CampoTexto campo({.etiqueta = QStringLiteral("PIN"),
                          .alCambiar = [&](const QString &t) { cambios.append(t); },
                          .alEnviar = [&](const QString &t) { enviados.append(t); },
                          .filtros = {filtroSoloDigitos(), filtroLongitudMaxima(6)}});
        // Of the eight keys typed, the filters drop "a" as a non-digit and "7" as the seventh
        // digit, leaving "123456".
        QTest::keyClicks(campo.lineEdit(), QStringLiteral("12a34567"));
        QCOMPARE(campo.texto(), QStringLiteral("123456"));
        // Only the latest notification is checked, so the number of calls made for rejected keys
        // is left open.
        QCOMPARE(cambios.last(), QStringLiteral("123456"));
        QTest::keyClick(campo.lineEdit(), Qt::Key_Return);
        QCOMPARE(enviados, QStringList{QStringLiteral("123456")});

        // Setting the value from code is not a user edit.
        cambios.clear();
        campo.establecerTexto(QStringLiteral("999"));
        QVERIFY(cambios.isEmpty());
    }

    void eleccion_data()
    {
        QTest::addColumn<bool>("requerido");
        QTest::addColumn<std::optional<int>>("inicial");
        QTest::addColumn<bool>("valido");
        QTest::newRow("obligatorio sin elegir") << true << std::optional<int>() << false;
        QTest::newRow("opcional sin elegir") << false << std::optional<int>() << true;
        QTest::newRow("obligatorio elegido") << true << std::optional<int>(2) << true;
        // 9 is not among the options 1 and 2, so the field counts as unchosen and a required one
        // fails, just as if no initial value had been given.
        QTest::newRow("valor ausente de la lista") << true << std::optional<int>(9) << false;
    }
    void eleccion()
    {
        QFETCH(bool, requerido);
        QFETCH(std::optional<int>, inicial);
        QFETCH(bool, valido);
        std::optional<int> elegido;
        CampoDropdown<int> campo(inicial, QStringLiteral("Nivel"), requerido, QString(),
                                 {{1, QStringLiteral("Mayoreo")}, {2, QStringLiteral("Taller")}},
                                 [&](const std::optional<int> &v) { elegido = v; });
        const auto error = campo.validar();
        QCOMPARE(!error.has_value(), valido);
        // Dereferencing is fine here: the comparison above leaves the test unless an error is
        // present exactly when the row is invalid.
        if (!valido)
            QCOMPARE(*error, QStringLiteral("Este campo es obligatorio."));

        campo.combo()->setCurrentIndex(0);
        // `setCurrentIndex` does not emit `activated`, which Qt reserves for a choice made by the
        // user, so the signal is sent by hand. Index 0 is the first option, whose value is 1.
        emit campo.combo()->activated(0);
        QCOMPARE(campo.valor(), std::optional<int>(1));
        QCOMPARE(elegido, std::optional<int>(1));
        QVERIFY(!campo.validar());
    }

    void validarFormularioMuestraTodos()
    {
        QWidget formulario;
        auto *columna = new QVBoxLayout(&formulario);
        auto *nombre = new CampoTexto({.etiqueta = QStringLiteral("Nombre"), .requerido = true});
        auto *correo = new CampoTexto({.etiqueta = QStringLiteral("Correo")});
        auto *rol = new CampoDropdown<int>(std::nullopt, QStringLiteral("Rol"), true, QString(),
                                           {{1, QStringLiteral("Cajero")}});
        // Adding the fields to the layout makes them children of the form, which then deletes them
        // and is also where validation looks for them.
        columna->addWidget(nombre);
        columna->addWidget(correo);
        columna->addWidget(rol);
        // Both required fields must show their error after a single call, so validation may not
        // stop at the first failure. The optional one between them stays without an error.
        QVERIFY(!validarFormulario(&formulario));
        QVERIFY(!nombre->error().isEmpty());
        QVERIFY(correo->error().isEmpty());
        QVERIFY(!rol->error().isEmpty());
        nombre->establecerTexto(QStringLiteral("Ana"));
        rol->establecerValor(1);
        QVERIFY(validarFormulario(&formulario));
    }

    void etiquetasEnTextoPlano()
    {
        CampoTexto campo(
            {.etiqueta = QStringLiteral("<b>x</b>"), .ayuda = QStringLiteral("<i>y</i>")});
        for (QLabel *etiqueta : campo.findChildren<QLabel *>())
            QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
    }

    void infoDetalle()
    {
        QWidget pagina;
        pagina.resize(1000, 700);
        pagina.show();
        auto *extra = new QLabel(QStringLiteral("2 × Bujía"));
        QDialog *dialogo = mostrarInfoDetalle(
            &pagina,
            {{QStringLiteral("SKU"), QStringLiteral("BUJ-1")},
             {QStringLiteral("Marca"), QStringLiteral("   ")},
             {QStringLiteral("Notas"), QString()},
             {QStringLiteral("Modelo"), QStringLiteral("  NGK  ")}},
            Icono::caja, QStringLiteral("Bujía"),
            {.subtitulo = QStringLiteral("Producto"),
             .extra = {seccionInfo(QStringLiteral("Componentes del kit"), extra)}});
        QVERIFY(dialogo->isVisible());
        QVERIFY(dialogo->isModal());
        // Returned at once; blank values left out; a value keeps its blanks.
        QCOMPARE(textosDe(dialogo, QStringLiteral("valor")),
                 (QStringList{QStringLiteral("BUJ-1"), QStringLiteral("  NGK  ")}));
        QCOMPARE(dialogo->findChild<QLabel *>(QStringLiteral("subtitulo"))->text(),
                 QStringLiteral("Producto"));
        QVERIFY(extra->isVisibleTo(dialogo));
        for (QLabel *etiqueta : dialogo->findChildren<QLabel *>()) {
            // Skips the label made by this test, which keeps Qt's automatic text format, and
            // labels that show a picture instead of text.
            if (etiqueta != extra && etiqueta->pixmap().isNull())
                QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
        }

        // The guarded pointer turns null when the dialog is destroyed. The retrying check keeps
        // events running, so a deletion deferred to the event loop is seen too.
        QPointer<QDialog> vigilado(dialogo);
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QTRY_VERIFY(!vigilado); // deletes itself
    }

    void infoDetalleSinValores()
    {
        QWidget pagina;
        pagina.show();
        QDialog *dialogo = mostrarInfoDetalle(
            &pagina, {{QStringLiteral("SKU"), QStringLiteral(" ")}}, Icono::persona,
            QStringLiteral("Ana"), {.extra = {new QLabel(QStringLiteral("extra"))}});
        // The only value is a single space, so no row may be built, and with no subtitle given its
        // label must be absent rather than empty.
        QVERIFY(dialogo->findChildren<QWidget *>(QStringLiteral("fila")).isEmpty());
        QVERIFY(!dialogo->findChild<QLabel *>(QStringLiteral("subtitulo")));
        QList<QPushButton *> botones = dialogo->findChildren<QPushButton *>();
        QCOMPARE(botones.size(), 1);
        QCOMPARE(botones.first()->text(), QStringLiteral("Cerrar"));
        QPointer<QDialog> vigilado(dialogo);
        QTest::mouseClick(botones.first(), Qt::LeftButton);
        QTRY_VERIFY(!vigilado);
    }

    void botonInfoCorreLaAccion()
    {
        int veces = 0;
        // The button is created without a parent, so the test owns it and must delete it.
        std::unique_ptr<QToolButton> boton(
            botonInfo([&] { ++veces; }, QStringLiteral("Ver detalle")));
        QCOMPARE(boton->toolTip(), QStringLiteral("Ver detalle"));
        QCOMPARE(boton->iconSize(), QSize(20, 20));
        QTest::mouseClick(boton.get(), Qt::LeftButton);
        QCOMPARE(veces, 1);
    }

    // Under the app's theme a drop-down opens under its box with every option up to the
    // combo's limit in view, whichever option is chosen. Last: it leaves the theme on.
    void listaAbiertaMuestraSusOpciones_data()
    {
        QTest::addColumn<int>("opciones");
        QTest::addColumn<int>("elegida");
        QTest::newRow("tres roles, el último elegido") << 3 << 2;
        QTest::newRow("cinco") << 5 << 0;
        QTest::newRow("treinta: hasta el tope") << 30 << 20;
    }
    void listaAbiertaMuestraSusOpciones()
    {
        QFETCH(int, opciones);
        QFETCH(int, elegida);
        aplicarTema(*qApp);
        QList<EntradaDropdown<int>> entradas;
        for (int i = 0; i < opciones; ++i)
            entradas.append({i, QStringLiteral("Opción %1").arg(i + 1)});
        QWidget ventana;
        auto *columna = new QVBoxLayout(&ventana);
        columna->addStretch(1);
        auto *campo = new CampoDropdown<int>(elegida, QStringLiteral("Rol"), true, QString(),
                                             entradas);
        columna->addWidget(campo);
        columna->addStretch(1);
        ventana.resize(420, 360);
        ventana.show();
        // Positions are compared in screen coordinates below, so the window must really be on
        // screen before the list opens.
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));

        QComboBox *combo = campo->combo();
        combo->showPopup();
        QAbstractItemView *vista = combo->view();
        QTRY_VERIFY(vista->isVisible());
        int enVista = 0;
        for (int i = 0; i < opciones; ++i) {
            const QRect fila = vista->visualRect(vista->model()->index(i, 0));
            // `visualRect` is in viewport coordinates. A row cut off by the edge is not contained
            // and so does not count, which makes a list slightly too short fail.
            enVista += vista->viewport()->rect().contains(fila) ? 1 : 0;
        }
        QCOMPARE(enVista, qMin(opciones, combo->maxVisibleItems()));
        // Not laid over the box (as a list that lines its chosen row up with the box is).
        const QPoint centro = combo->mapToGlobal(combo->rect().center());
        // The view sits inside a separate popup window. That window's geometry is in global
        // coordinates, hence the mapping of the box's centre.
        QVERIFY(!vista->window()->geometry().contains(centro));
        combo->hidePopup();
    }
};

TOVARAL_PRUEBA(TstCampos)
#include "tst_campos.moc"
