/*
 * Checks the help of the application's sections both as ayudaDeSeccion returns it and as the
 * dialog from mostrarAyudaSeccion shows it, along with the badges derived from roles. A slot with
 * a _data partner runs once for each row, and the rows hold the expected values, so a change of
 * wording in the product has to be repeated here. Section numbers run from 0 to 21 without 18.
 * Most parts of the dialog are looked up by object name, which makes those names part of what the
 * tests fix. Each run builds its own page, so no widget passes from one row to the next.
 */
#include "core/data/contenido_ayuda.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/etiqueta_recortada.h"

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

// Collects the text of each label with the given object name, at any depth below the root. Several
// labels may share a name, as the steps of a section do, and a name that matches nothing gives an
// empty list. The order is that of the object tree, so comparing the result also checks the order
// in which the labels were put there.
QStringList textos(QWidget *raiz, const QString &nombre)
{
    QStringList lista;
    for (QLabel *etiqueta : raiz->findChildren<QLabel *>(nombre))
        lista.append(etiqueta->text());
    return lista;
}

// Badges are found by their class and not by name, so any EtiquetaInsignia below the dialog
// counts, wherever it was placed.
QStringList insignias(QWidget *dialogo)
{
    QStringList lista;
    for (auto *insignia : dialogo->findChildren<EtiquetaInsignia *>())
        lista.append(insignia->text());
    return lista;
}

} // namespace

// Needs a widget application, as its slots build pages and dialogs. QtTest calls each private slot
// as a test, except those ending in _data, which it calls to fill the table for the slot of the
// same name.
class TstContenidoAyuda : public QObject
{
    Q_OBJECT
private slots:
    // Each section's texts, in the table and on screen, exactly as the product words them.
    void textosDeCadaSeccion_data()
    {
        // The values of a row follow the order of these columns, and the types must match exactly:
        // QFETCH looks a column up by name and stops the run when the type differs. The row's name
        // repeats the section number, so a failure report tells which section broke.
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
        // Lists are compared whole, so Cajero ahead of Administrador would fail this row just as a
        // missing badge would.
        QTest::newRow("1") << 1 << u"Ventas"_s << u"El punto de venta, conocido como POS, es donde se cobra. Es el corazón del sistema, ya que de aquí sale el ticket, se descuenta el inventario y se registra el ingreso."_s
            << QStringList{u"Busca el producto por nombre, o escaneando o escribiendo su código."_s,
                           u"Tócalo para agregarlo al carrito. Ajusta la cantidad si hace falta."_s,
                           u"Elige el cliente si la venta es a crédito o si necesitas factura, ya que es opcional para una venta de contado."_s,
                           u"Selecciona la forma de pago y confirma para generar el ticket."_s,
                           u"Después de cobrar, usa la opción Enviar por correo junto al mensaje de venta exitosa, si el cliente quiere su recibo en PDF además del impreso o en vez de este."_s}
            << QStringList{u"Administrador"_s, u"Cajero"_s};
        QTest::newRow("2") << 2 << u"Cotizaciones"_s << u"Son presupuestos para un cliente que todavía no decide comprar. No mueven inventario ni dinero, solo quedan registrados para retomarlos más adelante."_s
            << QStringList{u"Arma la lista de productos y precios como en una venta normal."_s,
                           u"Asígnala a un cliente para poder encontrarla después."_s,
                           u"Cuando el cliente acepte, conviértela en una venta real desde aquí mismo."_s}
            << QStringList{u"Administrador"_s, u"Cajero"_s};
        // Almacenista takes the place that Cajero has in the two rows before; Proveedores, row 8,
        // expects the same pair.
        QTest::newRow("3") << 3 << u"Compras"_s << u"Registra lo que le compras a tus proveedores. Al confirmar una compra recibida, el stock de esos productos sube automáticamente."_s
            << QStringList{u"Elige el proveedor y agrega los productos que estás comprando."_s,
                           u"Captura el costo real de esta compra, ya que puede variar entre proveedores."_s,
                           u"Marca la compra como recibida cuando la mercancía ya esté en tu almacén, ya que eso es lo que actualiza el inventario."_s}
            << QStringList{u"Administrador"_s, u"Almacenista"_s};
        // One role still needs a list, here of one element, because the dialog's badges are
        // gathered into a list before they are compared.
        QTest::newRow("4") << 4 << u"Cuentas por cobrar"_s << u"El dinero que tus clientes te deben por ventas a crédito. Te ayuda a no perder de vista quién debe, cuánto y desde cuándo."_s
            << QStringList{u"Consulta el saldo pendiente de cada cliente con crédito."_s,
                           u"Registra un abono cuando el cliente pague, parcial o total."_s,
                           u"Revisa qué cuentas llevan más tiempo sin pagarse para dar seguimiento primero a esas."_s}
            << QStringList{u"Administrador"_s};
        QTest::newRow("5") << 5 << u"Cuentas por pagar"_s << u"El dinero que tú le debes a tus proveedores por compras a crédito. Es el espejo de Cuentas por cobrar, pero del otro lado del mostrador."_s
            << QStringList{u"Consulta cuánto le debes a cada proveedor y desde cuándo."_s,
                           u"Registra un pago cuando le abones a un proveedor."_s,
                           u"Úsalo para planear qué pagos son más urgentes antes de que se venza el plazo acordado."_s}
            << QStringList{u"Administrador"_s};
        // A section open to everyone expects a single general badge, not one badge per role.
        // insigniasDeRoles gives that badge for an empty role list.
        QTest::newRow("6") << 6 << u"Inventario"_s << u"Muestra las existencias reales de cada producto y el historial completo de qué movió ese número, con fecha, hora, quién lo hizo y por qué."_s
            << QStringList{u"Consulta cuánto stock tienes de cualquier producto en cualquier momento."_s,
                           u"En la pestaña Movimientos, revisa cada entrada, salida o ajuste con su fecha y hora exactas. Ahí quedan registradas las ventas, compras, devoluciones, garantías y cancelaciones, cada una con su referencia."_s,
                           u"Filtra por producto o por tipo de movimiento para entender rápido por qué cambió una cantidad específica."_s,
                           u"Si un conteo físico no coincide con lo que el sistema cree que hay, usa la opción Registrar ajuste para corregir el stock con el conteo real y un motivo. Queda igual de rastreado que cualquier otro movimiento."_s}
            << QStringList{u"Todos los roles"_s};
        QTest::newRow("7") << 7 << u"Clientes"_s << u"Es tu directorio de clientes, útil para ventas a crédito, cotizaciones y facturación. No es obligatorio tener uno registrado para vender de contado."_s
            << QStringList{u"Busca a un cliente existente por nombre."_s,
                           u"Da de alta uno nuevo con sus datos básicos, y con sus datos fiscales si vas a facturarle."_s,
                           u"Asígnale un nivel de precio especial si ese cliente tiene condiciones distintas al resto."_s}
            << QStringList{u"Todos los roles"_s};
        QTest::newRow("8") << 8 << u"Proveedores"_s << u"Es tu directorio de proveedores, es decir, a quién le compras la mercancía que después vendes."_s
            << QStringList{u"Da de alta un proveedor con sus datos de contacto."_s,
                           u"Consúltalo al registrar una nueva compra."_s,
                           u"Mantén sus datos actualizados para no perder tiempo cuando necesites contactarlo."_s}
            << QStringList{u"Administrador"_s, u"Almacenista"_s};
        // The longest list of steps, with six. Each must appear in its own label named "paso", so
        // joining two of them in one label would fail even with the same words on screen.
        QTest::newRow("9") << 9 << u"Usuarios"_s << u"Da de alta a las personas de tu equipo, como cajeros y almacenistas, con su propio acceso. Cada quien debe tener su propio usuario, nunca compartiendo el tuyo."_s
            << QStringList{u"Crea un usuario nuevo con su correo y asígnale un rol, cajero o almacenista."_s,
                           u"Desactiva temporalmente a alguien que ya no debería entrar, sin borrar su historial."_s,
                           u"Cambia el rol de alguien si cambió de puesto dentro del negocio."_s,
                           u"Si alguien olvidó su contraseña, resetéasela desde aquí con el icono de candado. No hace falta conocer la anterior."_s,
                           u"A un cajero o almacenista también puedes ponerle un PIN de 6 dígitos, con el icono de PIN, para el acceso rápido en caja. Solo funciona desde un equipo ya autorizado en Dispositivos y nunca está disponible para un administrador."_s,
                           u"Cada alta, baja, cambio de rol, reseteo de contraseña y PIN configurado queda registrado en Bitácora de auditoría, con quién lo hizo y cuándo."_s}
            << QStringList{u"Administrador"_s};
        // The section number is what links a row to its content; the order of the rows has no
        // effect on the result.
        QTest::newRow("10") << 10 << u"Configuración"_s << u"Son ajustes que viven en este dispositivo y no en el servidor, como la impresora de tickets. Por eso cada caja o equipo debe configurar la suya."_s
            << QStringList{u"Captura la IP y el puerto de tu impresora de tickets."_s,
                           u"Haz una impresión de prueba para confirmar que quedó bien conectada."_s,
                           u"Repite esta configuración en cada dispositivo nuevo que uses para vender, ya que no se comparte automáticamente entre equipos."_s}
            << QStringList{u"Todos los roles"_s};
        QTest::newRow("11") << 11 << u"Catálogo"_s << u"Reúne todos los productos que vendes, con su nombre, precio, stock y demás datos. Es la base de todo el sistema, ya que sin productos registrados aquí no hay nada que vender."_s
            << QStringList{u"Busca un producto existente por nombre o código."_s,
                           u"Agrega uno nuevo con su precio de compra, precio de venta y stock inicial."_s,
                           u"Edita el precio o los datos de un producto cuando cambien."_s}
            << QStringList{u"Todos los roles"_s};
        QTest::newRow("12") << 12 << u"Garantías"_s << u"Da seguimiento a productos vendidos que un cliente regresa por una falla, mientras siguen dentro del periodo de garantía."_s
            << QStringList{u"Registra una garantía ligada a la venta original."_s,
                           u"Actualiza su estado conforme avanza, entre recibida, en revisión y resuelta."_s,
                           u"Consulta el historial completo de garantías de un cliente o producto."_s}
            << QStringList{u"Administrador"_s, u"Cajero"_s};
        // Both the table and the dialog are checked against these strings character by character,
        // so accents and final full stops count too.
        QTest::newRow("13") << 13 << u"Entregas"_s << u"Es para ventas que no se entregan de inmediato en el mostrador. Deja registro de cuándo y a quién se le entregó la mercancía."_s
            << QStringList{u"Marca una venta como pendiente de entrega si el cliente se la va a llevar después."_s,
                           u"Regístrala como entregada cuando el cliente la recoja."_s,
                           u"Consulta qué entregas siguen pendientes en cualquier momento."_s}
            << QStringList{u"Administrador"_s, u"Cajero"_s};
        QTest::newRow("14") << 14 << u"Reportes"_s << u"Es la vista financiera del negocio, con ventas, utilidad y tendencias a lo largo del tiempo. Es información sensible, por eso es solo para el administrador."_s
            << QStringList{u"Elige un rango de fechas para ver ventas y utilidad de ese periodo."_s,
                           u"Compara distintos periodos para identificar tendencias."_s,
                           u"Usa estos números para decidir qué productos conviene promover o reabastecer."_s,
                           u"Toca el ícono de exportar, junto al selector de fecha, para sacar el corte de caja o el reporte de utilidad en CSV, Excel o PDF. Es útil para tu contador o para trámites ante el SAT."_s}
            << QStringList{u"Administrador"_s};
        QTest::newRow("15") << 15 << u"Devoluciones"_s << u"Cuando un cliente regresa un producto, sin que sea un caso de garantía, esto revierte esa parte de la venta y regresa el producto al inventario."_s
            << QStringList{u"Busca la venta original."_s,
                           u"Elige qué productos se devuelven y la cantidad."_s,
                           u"Confirma la devolución. El stock se actualiza automáticamente, sin necesidad de ajustarlo aparte."_s}
            << QStringList{u"Administrador"_s, u"Cajero"_s};
        // The badge is the general one although the last step reserves the PAC credentials for the
        // administrator: the badge speaks for the section as a whole, and the exception lives only
        // in the text.
        QTest::newRow("16") << 16 << u"Facturación"_s << u"Es la emisión de CFDI, la factura electrónica, para las ventas que lo requieran. Solo es obligatorio si tu negocio factura ante el SAT."_s
            << QStringList{u"Elige la venta que necesitas facturar y confirma los datos fiscales del cliente."_s,
                           u"Genera el CFDI, el cual se timbra directamente con tu proveedor autorizado, conocido como PAC."_s,
                           u"La configuración de tus credenciales del PAC y tus datos fiscales de la empresa es solo para el administrador."_s}
            << QStringList{u"Todos los roles"_s};
        QTest::newRow("17") << 17 << u"Legal"_s << u"El Aviso de Privacidad y los Términos de Servicio que aceptaste al registrar tu cuenta. Aquí puedes volver a leerlos cuando quieras."_s
            << QStringList{u"Consulta el aviso de privacidad para saber cómo se manejan los datos de tu negocio."_s,
                           u"Revisa los términos de servicio del sistema."_s}
            << QStringList{u"Todos los roles"_s};
        // The numbers jump from 17 to 19 because 18 has no help, which sinAyudaNoAbreNada checks.
        // This row also has the only one-step list and the only badge that names the platform's
        // owner.
        QTest::newRow("19") << 19 << u"Panel de administración"_s << u"Esta sección está separada de los tres roles normales, ya que es exclusiva para el dueño de la plataforma, quien opera Tovaral como negocio."_s
            << QStringList{u"Verifica que los respaldos automáticos y el monitoreo de errores sigan corriendo con normalidad."_s}
            << QStringList{u"Solo el dueño de la plataforma"_s};
        QTest::newRow("20") << 20 << u"Bitácora de auditoría"_s << u"Es el registro de quién hizo qué y cuándo en las acciones sensibles del negocio, como cambios de precio manual, cancelación de ventas, y altas, bajas o cambios de rol de tu equipo. No registra absolutamente todo lo que pasa en el sistema, solo lo que necesitarías poder revisar después si algo sale mal."_s
            << QStringList{u"Revisa el listado para ver la acción, quién la hizo y cuándo, de más reciente a más antigua."_s,
                           u"Úsala para aclarar dudas como quién cambió un precio, o quién canceló una venta y por qué."_s,
                           u"Solo un administrador puede consultarla, de modo que nadie más ve estas acciones de otras personas del equipo."_s}
            << QStringList{u"Administrador"_s};
        // textoLargoDesplazaBajoElEncabezado reuses this section because its text is long. If the
        // wording became short enough to fit a small page, the scrolling check there would fail
        // although the dialog still worked.
        QTest::newRow("21") << 21 << u"Dispositivos"_s << u"Aquí autorizas qué computadoras, tabletas o cajas pueden usarse para el acceso rápido por PIN, de modo que un cajero o almacenista pueda entrar tecleando solo 6 dígitos, en vez de su correo y contraseña completos, cada vez que cambia el turno. Un administrador nunca puede entrar por PIN. Esa cuenta siempre necesita su contraseña completa y verificación en dos pasos, porque tiene acceso a reportes financieros y configuración sensible."_s
            << QStringList{u"Emparejar un dispositivo se hace una vez, parado frente al equipo que va a ser la caja, con tu sesión de administrador ya abierta."_s,
                           u"Al emparejar, el sistema te muestra un código secreto una sola vez. Guárdalo en ese mismo equipo, hay un botón para hacerlo automáticamente, porque de lo contrario el emparejamiento no sirve de nada."_s,
                           u"El PIN de cada cajero o almacenista se configura aparte, en Usuarios. Un dispositivo emparejado sin ningún PIN configurado no deja entrar a nadie."_s,
                           u"Si un equipo se pierde, se vende, o simplemente ya no debería usarse como caja, revócalo aquí. Esto corta el acceso por PIN desde ese equipo al instante, sin afectar a los demás."_s,
                           u"Es seguro porque un PIN filtrado, por ejemplo si alguien lo vio de reojo, no sirve en ningún otro lugar. Solo funciona desde un dispositivo que tú ya autorizaste aquí, así que hacen falta las dos cosas juntas."_s}
            << QStringList{u"Administrador"_s};
        // clang-format on
    }
    // Checks the content first and the dialog after it, so a wrong text in the table is reported
    // before any window opens. A failed check leaves the slot at once and QtTest goes on with the
    // next row.
    void textosDeCadaSeccion()
    {
        QFETCH(int, seccion);
        QFETCH(QString, titulo);
        QFETCH(QString, descripcion);
        QFETCH(QStringList, pasos);
        QFETCH(QStringList, insignias);

        const ContenidoAyuda *ayuda = ayudaDeSeccion(seccion);
        // Has to come before the comparisons, which read through the pointer.
        QVERIFY(ayuda);
        QCOMPARE(ayuda->titulo, titulo);
        QCOMPARE(ayuda->descripcion, descripcion);
        QCOMPARE(ayuda->pasos, pasos);

        QWidget pagina;
        pagina.resize(1280, 720);
        pagina.show();
        // QPointer turns null when the dialog is deleted, and the last check of this slot relies
        // on that; a plain pointer would be left dangling.
        QPointer<QDialog> dialogo = mostrarAyudaSeccion(&pagina, seccion);
        QVERIFY(dialogo);
        QVERIFY(dialogo->isVisible());
        // The title is compared through textoCompleto and not text(), so the check does not depend
        // on how much of it the label displays.
        QCOMPARE(dialogo->findChild<EtiquetaRecortada *>(u"titulo"_s)->textoCompleto(), titulo);
        QCOMPARE(dialogo->windowTitle(), titulo);
        // Compared as a list of one, so a second label named "descripcion" fails here as well as a
        // wrong text.
        QCOMPARE(textos(dialogo, u"descripcion"_s), QStringList{descripcion});
        QCOMPARE(textos(dialogo, u"paso"_s), pasos);
        // The leading :: is needed because the column fetched above is a local variable with the
        // same name as the helper and hides it.
        QCOMPARE(::insignias(dialogo), insignias);
        // QLabel's default format guesses whether a string is rich text and would then interpret
        // markup in it. Plain text shows each character as written. Labels that hold a picture are
        // passed over, as the format has no bearing on them.
        for (QLabel *etiqueta : dialogo->findChildren<QLabel *>()) {
            if (etiqueta->pixmap().isNull())
                QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
        }
        // Escape rejects a QDialog. The dialog must then be deleted and not just hidden, and since
        // that may wait for the event loop, QTRY_VERIFY keeps processing events until the pointer
        // is null or its time runs out.
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QTRY_VERIFY(!dialogo);
    }

    // Guards against both a missing section and an extra one. The rows above cannot notice an
    // extra one, since they ask only for the numbers they know.
    void laTablaTieneExactamenteLasSecciones()
    {
        QList<int> esperadas;
        // Gives 0 to 17 and then 19, 20 and 21, which makes 21 numbers, the same as the rows of
        // textosDeCadaSeccion_data. A new section needs this bound or this exception changed, and
        // a row there.
        for (int i = 0; i <= 21; ++i) {
            if (i != 18)
                esperadas.append(i);
        }
        // List comparison heeds order, so keys() must also return the numbers in ascending order.
        QCOMPARE(tablaAyuda().keys(), esperadas);
    }

    void sinAyudaNoAbreNada_data()
    {
        QTest::addColumn<int>("seccion");
        // The three kinds of number without help: the gap inside the range, the first one past its
        // end and one below its start.
        QTest::newRow("18") << 18;
        QTest::newRow("22") << 22;
        QTest::newRow("-1") << -1;
    }
    void sinAyudaNoAbreNada()
    {
        QFETCH(int, seccion);
        QWidget pagina;
        // A number without help must give a null pointer and not an empty dialog.
        QVERIFY(!mostrarAyudaSeccion(&pagina, seccion));
        // Catches a dialog that was created under the page but not returned, which the null result
        // alone would not reveal.
        QVERIFY(!pagina.findChild<QDialog *>());
    }

    void insigniasDeRoles_data()
    {
        // A row gives the role keys, then the badge texts and their colours side by side. The last
        // two lists need the same length, because the slot reads both with one index.
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QList<QRgb>>("colores");
        // No roles at all means no restriction. Colours are written as 0xAARRGGBB, so the leading
        // FF is full opacity; this blue is also the one expected for Cajero in the next row.
        QTest::newRow("todos") << QStringList() << QStringList{u"Todos los roles"_s}
                               << QList<QRgb>{0xFF38BDF8};
        // The badges follow the order of the roles given: green belongs to the first,
        // Administrador, and blue to the second, Cajero.
        QTest::newRow("dos roles en orden")
            << QStringList{u"administrador"_s, u"cajero"_s}
            << QStringList{u"Administrador"_s, u"Cajero"_s} << QList<QRgb>{0xFF22C55E, 0xFF38BDF8};
        // superadmin stands second here, which shows that it replaces the other badges wherever it
        // appears: two roles go in and one badge comes out.
        QTest::newRow("superadmin oculta los demás")
            << QStringList{u"administrador"_s, u"superadmin"_s}
            << QStringList{u"Solo el dueño de la plataforma"_s} << QList<QRgb>{0xFFEF4444};
        // An unknown role is not dropped. It keeps its key as the text, with no capital added, and
        // takes the grey 0xFF9E9E9E.
        QTest::newRow("almacenista y desconocido")
            << QStringList{u"almacenista"_s, u"chofer"_s}
            << QStringList{u"Almacenista"_s, u"chofer"_s} << QList<QRgb>{0xFFF59E0B, 0xFF9E9E9E};
    }
    void insigniasDeRoles()
    {
        QFETCH(QStringList, roles);
        QFETCH(QStringList, textos);
        QFETCH(QList<QRgb>, colores);
        // The tvx:: is required: inside this slot the bare name means the slot itself, which takes
        // no arguments.
        const auto insignias = tvx::insigniasDeRoles(roles);
        // Comes before the loop because at() must not be given an index past the end. With fewer
        // expected texts than badges, the loop would otherwise read outside the list.
        QCOMPARE(insignias.size(), textos.size());
        for (qsizetype i = 0; i < insignias.size(); ++i) {
            QCOMPARE(insignias.at(i).texto, textos.at(i));
            QCOMPARE(insignias.at(i).color, colores.at(i));
        }
    }

    // Covers the case where the help is taller than the dialog may grow: the dialog stays within
    // its limits, the text scrolls, and the title and the badges stay put.
    void textoLargoDesplazaBajoElEncabezado()
    {
        QWidget pagina;
        // Lower than the 720 used for the section texts, so that the height limit comes into play.
        pagina.resize(900, 500);
        pagina.show();
        QPointer<QDialog> dialogo = mostrarAyudaSeccion(&pagina, 21);
        QVERIFY(dialogo);
        // The limit is the page's height less 160, with one pixel of slack for rounding: 500 - 160
        // + 1 = 341.
        QVERIFY(dialogo->height() <= 500 - 160 + 1);
        // The page is 900 wide, so it is the dialog's own limit that is tested here and not the
        // room available.
        QVERIFY(dialogo->width() <= 480);
        auto *area = dialogo->findChild<QScrollArea *>(u"desplazable"_s);
        // The scroll range is known only once the layout has settled, which may take a few events,
        // hence the waiting form. A maximum above 0 means that the content is taller than the
        // visible part.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        // The header and badges are outside the scrolling area.
        QVERIFY(!area->widget()->isAncestorOf(dialogo->findChild<QLabel *>(u"titulo"_s)));
        // Looks at the first badge found. As a descendant of the scrolled widget it would move out
        // of view along with the text.
        QVERIFY(!area->widget()->isAncestorOf(dialogo->findChild<EtiquetaInsignia *>()));
        auto *cerrar = dialogo->findChild<QToolButton *>(u"cerrar"_s);
        // The close button must end in the same deletion that Escape brings about in
        // textosDeCadaSeccion, so both ways of closing are covered.
        QTest::mouseClick(cerrar, Qt::LeftButton);
        QTRY_VERIFY(!dialogo);
    }
};

QTEST_MAIN(TstContenidoAyuda)
#include "tst_contenido_ayuda.moc"
