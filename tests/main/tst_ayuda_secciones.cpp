/*
 * Checks the help that belongs to each section of the app, both as data in the section table and
 * as shown in its dialog. The tests look a section up by its number, open the dialog over a plain
 * page and read back its labels and badges by object name. They also fix which numbers have help,
 * how roles turn into coloured badges, and how the dialog keeps to its size when the text is long.
 * The dialog is held through a QPointer, so a test can see that closing it also destroys it.
 */
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/etiqueta_recortada.h"
#include "main/secciones.h"
#include "registro_pruebas.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

// Collects the text of the labels with this object name, at any depth and in the order they sit in
// the widget tree. Comparing the list therefore checks order and number as well as wording, and a
// missing label shows up as a shorter list.
QStringList textosAyuda(QWidget *raiz, const QString &nombre)
{
    QStringList lista;
    for (QLabel *etiqueta : raiz->findChildren<QLabel *>(nombre))
        lista.append(etiqueta->text());
    return lista;
}

// Takes the badges by type and not by name, so an extra badge anywhere in the dialog makes the
// comparison fail.
QStringList insigniasAyuda(QWidget *dialogo)
{
    QStringList lista;
    for (auto *insignia : dialogo->findChildren<EtiquetaInsignia *>())
        lista.append(insignia->text());
    return lista;
}

} // namespace

// Every test builds its own page and dialog, so the tests share no state and can run in any order
// or alone.
class TstAyudaSecciones : public QObject
{
    Q_OBJECT
private slots:
    // A few sections' help, in their rows and on screen, exactly as the product words it (the
    // rest are data). Title, icon and badges come from the row itself.
    void textosDeCadaSeccion_data()
    {
        QTest::addColumn<int>("seccion");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QStringList>("pasos");
        QTest::addColumn<QStringList>("insignias");
        // clang-format off
        QTest::newRow("0") << 0 << u"Dashboard"_s << u"Es la primera pantalla que ves al entrar. Te da un resumen rápido de cómo va tu negocio hoy, sin tener que ir sección por sección."_s
            << QStringList{u"Revisa las ventas del día y compáralas con días anteriores."_s,
                           u"Si aparece un aviso naranja de stock bajo arriba de todo, tócalo para ir directo a revisar esos productos."_s,
                           u"Mira la lista de productos con poco stock antes de que se agoten."_s,
                           u"Si eres nuevo, usa la tarjeta Primeros pasos para saber qué configurar primero."_s,
                           u"Toca cualquier tarjeta del resumen para ir directo a esa sección."_s}
            << QStringList{u"Todos los roles"_s};
        QTest::newRow("1") << 1 << u"Ventas"_s << u"El punto de venta, conocido como POS, es donde se cobra. Es el corazón del sistema, ya que de aquí sale el ticket, se descuenta el inventario y se registra el ingreso."_s
            << QStringList{u"Busca el producto por nombre, o escaneando o escribiendo su código."_s,
                           u"Tócalo para agregarlo al carrito. Ajusta la cantidad si hace falta."_s,
                           u"Elige el cliente si la venta es a crédito o si necesitas factura, ya que es opcional para una venta de contado."_s,
                           u"Selecciona la forma de pago y confirma para generar el ticket."_s,
                           u"Después de cobrar, usa la opción Enviar por correo junto al mensaje de venta exitosa, si el cliente quiere su recibo en PDF además del impreso o en vez de este."_s}
            << QStringList{u"Administrador"_s, u"Cajero"_s};
        QTest::newRow("14") << 14 << u"Reportes"_s << u"Es la vista financiera del negocio, con ventas, utilidad y tendencias a lo largo del tiempo. Es información sensible, por eso es solo para el administrador."_s
            << QStringList{u"Elige un rango de fechas para ver ventas y utilidad de ese periodo."_s,
                           u"Compara distintos periodos para identificar tendencias."_s,
                           u"Usa estos números para decidir qué productos conviene promover o reabastecer."_s,
                           u"Toca el ícono de exportar, junto al selector de fecha, para sacar el corte de caja o el reporte de utilidad en CSV, Excel o PDF. Es útil para tu contador o para trámites ante el SAT."_s}
            << QStringList{u"Administrador"_s};
        QTest::newRow("19") << 19 << u"Panel de administración"_s << u"Esta sección está separada de los tres roles normales, ya que es exclusiva para el dueño de la plataforma, quien opera Tovaral como negocio."_s
            << QStringList{u"Verifica que los respaldos automáticos y el monitoreo de errores sigan corriendo con normalidad."_s}
            << QStringList{u"Solo el dueño de la plataforma"_s};
        QTest::newRow("21") << 21 << u"Dispositivos"_s << u"Aquí autorizas qué computadoras, tabletas o cajas pueden usarse para el acceso rápido por PIN, de modo que un cajero o almacenista pueda entrar tecleando solo 6 dígitos, en vez de su correo y contraseña completos, cada vez que cambia el turno. Un administrador nunca puede entrar por PIN. Esa cuenta siempre necesita su contraseña completa y verificación en dos pasos, porque tiene acceso a reportes financieros y configuración sensible."_s
            << QStringList{u"Emparejar un dispositivo se hace una vez, parado frente al equipo que va a ser la caja, con tu sesión de administrador ya abierta."_s,
                           u"Al emparejar, el sistema te muestra un código secreto una sola vez. Guárdalo en ese mismo equipo, hay un botón para hacerlo automáticamente, porque de lo contrario el emparejamiento no sirve de nada."_s,
                           u"El PIN de cada cajero o almacenista se configura aparte, en Usuarios. Un dispositivo emparejado sin ningún PIN configurado no deja entrar a nadie."_s,
                           u"Si un equipo se pierde, se vende, o simplemente ya no debería usarse como caja, revócalo aquí. Esto corta el acceso por PIN desde ese equipo al instante, sin afectar a los demás."_s,
                           u"Es seguro porque un PIN filtrado, por ejemplo si alguien lo vio de reojo, no sirve en ningún otro lugar. Solo funciona desde un dispositivo que tú ya autorizaste aquí, así que hacen falta las dos cosas juntas."_s}
            << QStringList{u"Administrador"_s};
        // clang-format on
    }
    void textosDeCadaSeccion()
    {
        QFETCH(int, seccion);
        QFETCH(QString, titulo);
        QFETCH(QString, descripcion);
        QFETCH(QStringList, pasos);
        QFETCH(QStringList, insignias);

        // The number is cast straight to Seccion, and the lookup gives a pointer, so the entry is
        // checked before its fields are read.
        const EntradaSeccion *entrada = entradaSeccion(Seccion(seccion));
        QVERIFY(entrada);
        QCOMPARE(entrada->etiqueta, titulo);
        QCOMPARE(entrada->ayuda.descripcion, descripcion);
        QCOMPARE(entrada->ayuda.pasos, pasos);

        QWidget pagina;
        pagina.resize(1280, 720);
        pagina.show();
        // The QPointer turns null by itself when the dialog is deleted, which the last step of
        // this test relies on.
        QPointer<QDialog> dialogo = mostrarAyudaSeccion(&pagina, Seccion(seccion));
        QVERIFY(dialogo);
        QVERIFY(dialogo->isVisible());
        // The title label may cut its text to fit the width, so the full text is compared and not
        // what is drawn.
        QCOMPARE(dialogo->findChild<EtiquetaRecortada *>(u"titulo"_s)->textoCompleto(), titulo);
        QCOMPARE(dialogo->windowTitle(), titulo);
        // Comparing with a list of one also proves that the description is shown only once.
        QCOMPARE(textosAyuda(dialogo, u"descripcion"_s), QStringList{descripcion});
        QCOMPARE(textosAyuda(dialogo, u"paso"_s), pasos);
        QCOMPARE(insigniasAyuda(dialogo), insignias);
        // QLabel guesses by default whether its text is rich text, and would then read markup in
        // it. Every label that shows text must be set to plain; labels that hold a picture are
        // left out.
        for (QLabel *etiqueta : dialogo->findChildren<QLabel *>()) {
            if (etiqueta->pixmap().isNull())
                QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
        }
        QTest::keyClick(dialogo, Qt::Key_Escape);
        // Escape has to destroy the dialog, not just hide it. Deletion can wait for the event
        // loop, hence the repeated check.
        QTRY_VERIFY(!dialogo);
    }

    // Every section has its help, and the numbers stay the ones they were given.
    void cadaSeccionTraeSuAyuda()
    {
        // Filled in table order and compared as a list, so moving a row fails the test just as
        // adding, dropping or renumbering one does.
        QList<int> numeros;
        for (const EntradaSeccion &entrada : tablaSecciones()) {
            numeros.append(int(entrada.seccion));
            QVERIFY2(!entrada.ayuda.descripcion.isEmpty(), qPrintable(entrada.etiqueta));
            QVERIFY2(!entrada.ayuda.pasos.isEmpty(), qPrintable(entrada.etiqueta));
        }
        // Runs from 0 to 21 without 18, which makes 21 sections. The gap has to stay: closing it
        // would shift 19, 20 and 21 to other numbers.
        QList<int> esperadas;
        for (int i = 0; i <= 21; ++i) {
            if (i != 18)
                esperadas.append(i);
        }
        QCOMPARE(numeros, esperadas);
    }

    // The three kinds of number without help: the gap inside the range, the first one past the
    // end, and one below zero.
    void sinAyudaNoAbreNada_data()
    {
        QTest::addColumn<int>("seccion");
        QTest::newRow("18") << 18;
        QTest::newRow("22") << 22;
        QTest::newRow("-1") << -1;
    }
    void sinAyudaNoAbreNada()
    {
        QFETCH(int, seccion);
        QWidget pagina;
        // An unknown number gives a null pointer instead of an empty dialog, and the next check
        // makes sure that none was left behind as a child of the page.
        QVERIFY(!mostrarAyudaSeccion(&pagina, Seccion(seccion)));
        QVERIFY(!pagina.findChild<QDialog *>());
    }

    // The colours are written as alpha, red, green, blue, with FF for opaque. An empty list of
    // roles stands for everybody, not for nobody.
    void insigniasDeRoles_data()
    {
        QTest::addColumn<QList<Rol>>("roles");
        QTest::addColumn<bool>("soloSuperAdmin");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QList<QRgb>>("colores");
        QTest::newRow("todos") << QList<Rol>() << false << QStringList{u"Todos los roles"_s}
                               << QList<QRgb>{0xFF38BDF8};
        QTest::newRow("dos roles en orden")
            << QList<Rol>{Rol::administrador, Rol::cajero} << false
            << QStringList{u"Administrador"_s, u"Cajero"_s} << QList<QRgb>{0xFF22C55E, 0xFF38BDF8};
        // The flag wins over the list: Administrador is passed as a role, yet the only badge is
        // the owner's.
        QTest::newRow("el operador oculta los demás")
            << QList<Rol>{Rol::administrador} << true
            << QStringList{u"Solo el dueño de la plataforma"_s} << QList<QRgb>{0xFFEF4444};
        // A role outside the known three still gets a badge, the grey Usuario, instead of being
        // left out.
        QTest::newRow("almacenista y desconocido")
            << QList<Rol>{Rol::almacenista, Rol::otro} << false
            << QStringList{u"Almacenista"_s, u"Usuario"_s} << QList<QRgb>{0xFFF59E0B, 0xFF9E9E9E};
    }
    void insigniasDeRoles()
    {
        QFETCH(QList<Rol>, roles);
        QFETCH(bool, soloSuperAdmin);
        QFETCH(QStringList, textos);
        QFETCH(QList<QRgb>, colores);
        // The namespace is needed because this slot has the same name and hides the free function
        // inside the class.
        const auto insignias = tvx::insigniasDeRoles(roles, soloSuperAdmin);
        // Compared first, as a failed QCOMPARE leaves the function: the loop can then index textos
        // with the positions of insignias without running past its end.
        QCOMPARE(insignias.size(), textos.size());
        for (qsizetype i = 0; i < insignias.size(); ++i) {
            QCOMPARE(insignias.at(i).texto, textos.at(i));
            QCOMPARE(insignias.at(i).color, colores.at(i));
        }
    }

    // Uses a low page and a section with long help, so the text cannot fit and has to scroll while
    // the title, badges and close button stay in reach.
    void textoLargoDesplazaBajoElEncabezado()
    {
        QWidget pagina;
        pagina.resize(900, 500);
        pagina.show();
        QPointer<QDialog> dialogo = mostrarAyudaSeccion(&pagina, Seccion::dispositivos);
        QVERIFY(dialogo);
        // On a page 500 high the dialog may take 500 - 160 = 340, plus 1 for rounding, so at most
        // 341. The width has its own limit of 480, well below the page's 900.
        QVERIFY(dialogo->height() <= 500 - 160 + 1);
        QVERIFY(dialogo->width() <= 480);
        auto *area = dialogo->findChild<QScrollArea *>(u"desplazable"_s);
        // A maximum above 0 means the content is taller than the visible area. The value is only
        // right after the layout has run, so it is waited for.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        // The header and badges are outside the scrolling area.
        QVERIFY(!area->widget()->isAncestorOf(dialogo->findChild<QLabel *>(u"titulo"_s)));
        QVERIFY(!area->widget()->isAncestorOf(dialogo->findChild<EtiquetaInsignia *>()));
        auto *cerrar = dialogo->findChild<QToolButton *>(u"cerrar"_s);
        // The close button must end the dialog in the same way as Escape does, by destroying it.
        QTest::mouseClick(cerrar, Qt::LeftButton);
        QTRY_VERIFY(!dialogo);
    }
};

TOVARAL_PRUEBA(TstAyudaSecciones)
#include "tst_ayuda_secciones.moc"
