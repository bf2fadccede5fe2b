// The counter's loads, cache fallback, search, scanning and product cards.
#include "core/network/catalogo_en_flujo.h"
#include "core/utils/formato.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/tema.h"
#include "esperas.h"
#include "mostrador_prueba.h"
#include "pages/ventas/cart_item_card.h"
#include "pages/ventas/piezas_ventas.h"
#include "pages/ventas/product_card.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

QStringList ids(const QList<Producto> &productos)
{
    QStringList resultado;
    for (const Producto &p : productos)
        resultado.append(p.idProducto);
    return resultado;
}

QStringList idsEnTarjetas(const VentasPage &pagina)
{
    QStringList resultado;
    for (const ProductCard *tarjeta : pagina.tarjetasProductos())
        resultado.append(tarjeta->producto().idProducto);
    return resultado;
}

bool visibleEn(const VentasPage &pagina, const QString &nombreObjeto)
{
    const auto *w = pagina.findChild<QWidget *>(nombreObjeto);
    return w && w->isVisibleTo(&pagina);
}

QString textoDe(const VentasPage &pagina, const QString &nombreObjeto)
{
    const auto *etiqueta = pagina.findChild<QLabel *>(nombreObjeto);
    return etiqueta ? etiqueta->text() : QString();
}

const QString kAviso = u"Mostrando datos guardados de la última vez que hubo conexión — puede que "
                       u"no estén al día."_s;
const QString kSinConexionVentas =
    u"No se pudo conectar con el servidor. Verifica que el servidor esté "
    u"encendido e intenta de nuevo."_s;

Json productos(std::initializer_list<ProductoPrueba> lista)
{
    Json arreglo = Json::array();
    for (const ProductoPrueba &p : lista)
        arreglo.push_back(productoJson(p));
    return arreglo;
}

std::optional<QString> t(const char *texto)
{
    return QString::fromUtf8(texto);
}

// A catalog of oil filters q0..q<n-1>, large enough to arrive in several lots.
Json filtros(int cantidad)
{
    Json catalogo = Json::array();
    for (int i = 0; i < cantidad; ++i)
        catalogo.push_back(
            productoJson({u"q%1"_s.arg(i), u"Filtro de aceite %1"_s.arg(i), u"FIL-%1"_s.arg(i)}));
    return catalogo;
}

// The catalog answered in parts, all but the first held back until `compuerta` opens; the
// page shown and its first cards drawn.
bool abrirConCatalogoRetenido(Mostrador &m, const Json &catalogo,
                              const std::shared_ptr<Compuerta> &compuerta)
{
    const QByteArray cuerpo = serializarJson(catalogo);
    m.servidor.responder("GET", "/productos/12",
                         Respuesta::enPartes(cuerpo, cuerpo.size() / 3, compuerta));
    m.pagina = std::make_unique<VentasPage>(kEmpresa, u"Refaccionaria"_s);
    m.pagina->resize(1280, 900);
    m.pagina->show();
    return QTest::qWaitFor([&] { return !m.pagina->tarjetasProductos().isEmpty(); }, 20000);
}

} // namespace

class TstVentasPage : public QObject
{
    Q_OBJECT
private slots:
    // The counter's rules are part of the app's style sheet.
    void initTestCase() { aplicarTema(*qApp); }
    void cargaLasTresListasYLasGuarda();
    void sinConexionSirveLoGuardado();
    void loEscritoMientrasEsperaLaRed_data();
    void loEscritoMientrasEsperaLaRed();
    void sinConexionNiCopia_data();
    void sinConexionNiCopia();
    void respuestaIlegibleNoReemplazaLaCopia_data();
    void respuestaIlegibleNoReemplazaLaCopia();
    void recargarQuitaElMensajeDeVentaYConservaElAviso();
    void escaneo_data();
    void escaneo();
    void escaneoRapidoNoEsperaAlDebounce();
    void busquedaEsperaLaPausaYPagina();
    void tarjetas_data();
    void tarjetas();
    void disposicionPorAncho();
    void cerrarDuranteLaCarga();
    void laRecargaMasNuevaGana();
    void lasPrimerasTarjetasAntesDelUltimoByte();
    void otraVisitaAlMismoCatalogo();
    void unaPantallaEnLaVentanaPorDefecto_data();
    void unaPantallaEnLaVentanaPorDefecto();
    void unAvisoSeVeConLosProductos_data();
    void unAvisoSeVeConLosProductos();
    void laPaginaNoSeMueveContraLaPersona_data();
    void laPaginaNoSeMueveContraLaPersona();
    void elCarritoSeVeEnUnaPantallaChica_data();
    void elCarritoSeVeEnUnaPantallaChica();
};

void TstVentasPage::cargaLasTresListasYLasGuarda()
{
    Mostrador m;
    m.responderListas(catalogoTienda(), clientesTienda(), nivelesTienda());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());

    QCOMPARE(p.productos().size(), 6);
    QCOMPARE(p.clientes().size(), 3);
    QCOMPARE(p.niveles().size(), 3);
    QVERIFY(!p.mostrandoDatosGuardados());
    QVERIFY(!visibleEn(p, u"textoAvisoCache"_s));
    QVERIFY(!p.mensajeError());
    QCOMPARE(p.tarjetasProductos().size(), 6);
    QCOMPARE(textoDe(p, u"visibles"_s), u"6 visibles"_s);

    // Each answer kept exactly as it came, under its space and the company.
    QCOMPARE(CatalogoCacheService::leer(u"productos"_s, kEmpresa), catalogoTienda());
    QCOMPARE(CatalogoCacheService::leer(u"clientes"_s, kEmpresa), clientesTienda());
    QCOMPARE(CatalogoCacheService::leer(u"niveles_precio"_s, kEmpresa), nivelesTienda());
    QCOMPARE(m.servidor.cuenta("/productos/12", "GET"), 1);
    QCOMPARE(m.servidor.cuenta("/clientes/12", "GET"), 1);
    QCOMPARE(m.servidor.cuenta("/niveles_precio/12", "GET"), 1);
}

void TstVentasPage::sinConexionSirveLoGuardado()
{
    Mostrador m;
    CatalogoCacheService::guardar(u"productos"_s, kEmpresa, catalogoTienda());
    CatalogoCacheService::guardar(u"clientes"_s, kEmpresa, clientesTienda());
    CatalogoCacheService::guardar(u"niveles_precio"_s, kEmpresa, nivelesTienda());
    m.sinServidor();
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());

    QCOMPARE(ids(p.productos()),
             (QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s, u"p5"_s, u"p6"_s}));
    QCOMPARE(p.clientes().size(), 3);
    QCOMPARE(p.niveles().size(), 3);
    QVERIFY(p.mostrandoDatosGuardados());
    QVERIFY(visibleEn(p, u"textoAvisoCache"_s));
    QVERIFY(!p.mensajeError());
    QCOMPARE(p.tarjetasProductos().size(), 6);
    // The cached list is searched like a loaded one.
    p.campoBusqueda()->setText(u"balatas"_s);
    p.buscarAhora();
    QCOMPARE(idsEnTarjetas(p), QStringList{u"p3"_s});
}

// While the counter waits for the network to fail before it shows the saved catalog, what is
// typed or scanned is kept and applied, in order, once the list shows: a search filters it, a
// scan (the code and Enter) puts its product in the cart.
void TstVentasPage::loEscritoMientrasEsperaLaRed_data()
{
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<bool>("conEnter");
    QTest::addColumn<QString>("enCampo");
    QTest::addColumn<QStringList>("filtrados");
    QTest::addColumn<QStringList>("enCarrito");
    QTest::newRow("búsqueda") << u"balatas"_s << false << u"balatas"_s << QStringList{u"p3"_s}
                              << QStringList{};
    QTest::newRow("escaneo") << u"7501000000028"_s << true << QString()
                             << QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s, u"p5"_s, u"p6"_s}
                             << QStringList{u"p2"_s};
}

void TstVentasPage::loEscritoMientrasEsperaLaRed()
{
    QFETCH(QString, escrito);
    QFETCH(bool, conEnter);
    QFETCH(QString, enCampo);
    QFETCH(QStringList, filtrados);
    QFETCH(QStringList, enCarrito);
    Mostrador m;
    CatalogoCacheService::guardar(u"productos"_s, kEmpresa, catalogoTienda());
    // No answer: the client gives up after its time-outs and retries, a few seconds.
    ApiService::establecerTiemposPorDefectoParaPruebas(std::chrono::seconds(5),
                                                       std::chrono::milliseconds(300));
    m.servidor.responder("GET", "/productos/12", Respuesta::nuncaResponde());
    m.servidor.responder("GET", "/clientes/12", Respuesta::json(clientesTienda()));
    m.servidor.responder("GET", "/niveles_precio/12", Respuesta::json(nivelesTienda()));
    m.pagina = std::make_unique<VentasPage>(kEmpresa, u"Refaccionaria"_s);
    m.pagina->resize(1280, 900);
    m.pagina->show();
    QVERIFY(QTest::qWaitForWindowActive(m.pagina.get()));
    QTRY_COMPARE(m.servidor.cuenta("/productos/12", "GET"), 1);
    QVERIFY(m.pagina->cargandoProductos());
    // The keyboard types into whatever has the cursor.
    QCoreApplication::processEvents();
    QWidget *destino = QApplication::focusWidget() ? QApplication::focusWidget() : m.pagina.get();
    QTest::keyClicks(destino, escrito);
    if (conEnter)
        QTest::keyClick(destino, Qt::Key_Return);
    QVERIFY(m.esperarCargas());
    VentasPage &p = *m.pagina;
    QVERIFY(p.mostrandoDatosGuardados());
    QCOMPARE(p.campoBusqueda()->text(), enCampo);
    QVERIFY(p.campoBusqueda()->hasFocus());
    QCOMPARE(ids(p.productosFiltrados()), filtrados);
    QStringList lineas;
    for (const CarritoItem &linea : p.carrito().lineas())
        lineas.append(linea.producto.idProducto);
    QCOMPARE(lineas, enCarrito);
}

void TstVentasPage::sinConexionNiCopia_data()
{
    QTest::addColumn<bool>("clientesGuardados");
    QTest::newRow("nada guardado") << false;
    // The customers come from the cache: the notice shows although the products failed.
    QTest::newRow("solo clientes guardados") << true;
}

void TstVentasPage::sinConexionNiCopia()
{
    QFETCH(bool, clientesGuardados);
    Mostrador m;
    if (clientesGuardados)
        CatalogoCacheService::guardar(u"clientes"_s, kEmpresa, clientesTienda());
    m.sinServidor();
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());

    QCOMPARE(p.mensajeError(), kSinConexionVentas);
    QVERIFY(visibleEn(p, u"textoError"_s));
    QCOMPARE(textoDe(p, u"textoError"_s), kSinConexionVentas);
    auto *reintentar = [&]() -> QPushButton * {
        for (auto *b : p.findChildren<QPushButton *>())
            if (b->text() == u"Reintentar"_s)
                return b;
        return nullptr;
    }();
    QVERIFY(reintentar && reintentar->isVisibleTo(&p));
    QVERIFY(p.productos().isEmpty());
    QCOMPARE(p.mostrandoDatosGuardados(), clientesGuardados);
    QCOMPARE(visibleEn(p, u"textoAvisoCache"_s), clientesGuardados);
    QCOMPARE(p.clientes().size(), clientesGuardados ? 3 : 0);
    const auto *vacio = p.findChild<EmptyStateCard *>();
    QVERIFY(vacio);
    QCOMPARE(vacio->mensaje(), u"Carga productos para comenzar."_s);

    // "Reintentar" runs the products load again; with the server back it clears the card.
    QVERIFY(m.servidor.iniciar());
    ApiService::establecerUrlBaseParaPruebas(m.servidor.url());
    m.responderListas(catalogoTienda());
    reintentar->click();
    QVERIFY(m.esperarCargas());
    QVERIFY(!p.mensajeError());
    QVERIFY(!visibleEn(p, u"textoError"_s));
    QCOMPARE(p.productos().size(), 6);
}

void TstVentasPage::respuestaIlegibleNoReemplazaLaCopia_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    Json malo = catalogoTienda();
    malo[3]["precio_venta"] = "gratis";
    QTest::newRow("un producto ilegible") << serializarJson(malo);
    QTest::newRow("no es una lista") << QByteArray(R"({"productos": []})");
    QTest::newRow("un elemento no es objeto") << QByteArray(R"([1, 2])");
}

void TstVentasPage::respuestaIlegibleNoReemplazaLaCopia()
{
    QFETCH(QByteArray, cuerpo);
    Mostrador m;
    const Json bueno = productos({{u"b1"_s, u"Bomba de agua"_s, t("BOM-1"), t("111"), 500, 9}});
    CatalogoCacheService::guardar(u"productos"_s, kEmpresa, bueno);
    m.responderListas(Json::array());
    m.servidor.responder("GET", "/productos/12", Respuesta::cruda(cuerpo, "application/json"));
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());

    // Not a connection problem: the failure shows and the cache is not consulted...
    QCOMPARE(p.mensajeError(), u"Ocurrió un error inesperado. Intenta de nuevo."_s);
    QVERIFY(p.productos().isEmpty());
    QVERIFY(!p.mostrandoDatosGuardados());
    // ...nor overwritten: the good copy still serves when the server is gone.
    QCOMPARE(CatalogoCacheService::leer(u"productos"_s, kEmpresa), bueno);
    m.sinServidor();
    VentasPage &otra = m.abrir();
    QVERIFY(!otra.cargasEnCurso());
    QCOMPARE(ids(otra.productos()), QStringList{u"b1"_s});
    QVERIFY(otra.mostrandoDatosGuardados());
}

void TstVentasPage::recargarQuitaElMensajeDeVentaYConservaElAviso()
{
    Mostrador m;
    CatalogoCacheService::guardar(u"clientes"_s, kEmpresa, clientesTienda());
    m.servidor.responder("GET", "/productos/12", Respuesta::json(catalogoTienda()));
    m.servidor.responder("GET", "/niveles_precio/12", Respuesta::json(nivelesTienda()));
    // The customers time out: a connection problem, served from the cache.
    ApiService::establecerTiemposPorDefectoParaPruebas(std::chrono::seconds(5),
                                                       std::chrono::milliseconds(300));
    m.servidor.responder("GET", "/clientes/12", Respuesta::nuncaResponde());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    QVERIFY(p.mostrandoDatosGuardados());
    QCOMPARE(p.clientes().size(), 3);

    p.establecerMensajeVenta(u"Venta realizada correctamente. Total $10.00"_s, true);
    QVERIFY(p.mensajeVenta());
    p.botonRecargar()->click();
    QVERIFY(p.cargandoProductos());
    QVERIFY(!p.botonRecargar()->isEnabled());
    QVERIFY(!p.mensajeVenta());
    QVERIFY(m.esperarCargas());
    QVERIFY(p.botonRecargar()->isEnabled());
    // A load from the server never lowers the notice.
    QVERIFY(p.mostrandoDatosGuardados());
    QCOMPARE(m.servidor.cuenta("/productos/12", "GET"), 2);
    QCOMPARE(m.servidor.cuenta("/clientes/12", "GET"), 3); // the first try and two retries
}

void TstVentasPage::escaneo_data()
{
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("agregado");      // empty: nothing added
    QTest::addColumn<QStringList>("filtrados"); // what the text then shows
    const QStringList todos{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
    QTest::newRow("código de barras único") << u"7501000000011"_s << u"a"_s << todos;
    QTest::newRow("sku en mayúsculas y con blanco") << u"  FIL-9 "_s << u"b"_s << todos;
    QTest::newRow("código compartido por dos")
        << u"7509999"_s << QString() << QStringList{u"g"_s, u"h"_s};
    QTest::newRow("código de uno, sku de otro")
        << u"XYZ"_s << QString() << QStringList{u"c"_s, u"d"_s};
    QTest::newRow("código guardado con blanco final")
        << u"7500"_s << QString() << QStringList{u"e"_s};
    QTest::newRow("parcial") << u"750100000001"_s << QString() << QStringList{u"a"_s};
    QTest::newRow("sin acentos plegados") << u"ñu-1"_s << QString() << QStringList{u"f"_s};
    QTest::newRow("vacío") << u"   "_s << QString() << todos;
}

void TstVentasPage::escaneo()
{
    QFETCH(QString, escrito);
    QFETCH(QString, agregado);
    QFETCH(QStringList, filtrados);
    Mostrador m;
    m.responderListas(productos({
        {u"a"_s, u"Bujía"_s, t("BUJ-1"), t("7501000000011"), 90, 10},
        {u"b"_s, u"Filtro"_s, t("fil-9"), t("7501000000028"), 145, 10},
        {u"c"_s, u"Balata"_s, t("BAL-3"), t("xyz"), 689, 10},
        {u"d"_s, u"Banda"_s, t("XYZ"), std::nullopt, 1250, 10},
        {u"e"_s, u"Empaque"_s, std::nullopt, t("7500 "), 30, 10},
        {u"f"_s, u"Ñandú"_s, t("nu-1"), std::nullopt, 30, 10},
        {u"g"_s, u"Tapón"_s, t("TAP-1"), t("7509999"), 30, 10},
        {u"h"_s, u"Tapón largo"_s, t("TAP-2"), t("7509999"), 40, 10},
    }));
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());

    p.campoBusqueda()->setFocus();
    p.campoBusqueda()->setText(escrito);
    QTest::keyClick(p.campoBusqueda(), Qt::Key_Return);
    if (agregado.isEmpty()) {
        QVERIFY(p.carrito().isEmpty());
        QCOMPARE(m.sonido->reproducciones(), 0);
        QCOMPARE(p.campoBusqueda()->text(), escrito); // stays and filters like any search
        QCOMPARE(ids(p.productosFiltrados()), filtrados);
        return;
    }
    QCOMPARE(p.carrito().size(), 1);
    QCOMPARE(p.carrito().at(0).producto.idProducto, agregado);
    QCOMPARE(p.carrito().at(0).cantidad, 1);
    QCOMPARE(m.sonido->reproducciones(), 1);
    QCOMPARE(m.sonido->ultimo(), QUrl(u"qrc:/sonidos/beep_escaner.wav"_s));
    QVERIFY(p.campoBusqueda()->text().isEmpty());
    QCOMPARE(ids(p.productosFiltrados()), filtrados);

    // The same code again: one line of 2 and a second beep.
    p.campoBusqueda()->setText(escrito);
    QTest::keyClick(p.campoBusqueda(), Qt::Key_Return);
    QCOMPARE(p.carrito().size(), 1);
    QCOMPARE(p.carrito().at(0).cantidad, 2);
    QCOMPARE(m.sonido->reproducciones(), 2);
    QCOMPARE(p.tarjetasCarrito().size(), 1);
    QCOMPARE(p.tarjetasCarrito().at(0)->textoCantidad(), u"2"_s);
}

void TstVentasPage::escaneoRapidoNoEsperaAlDebounce()
{
    Mostrador m;
    m.responderListas(catalogoTienda());
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());

    // A scanner: thirteen digits and Enter, faster than the search pause.
    p.campoBusqueda()->setFocus();
    QTest::keyClicks(p.campoBusqueda(), u"7501000000035"_s);
    QTest::keyClick(p.campoBusqueda(), Qt::Key_Return);
    QCOMPARE(p.carrito().size(), 1);
    QCOMPARE(p.carrito().at(0).producto.idProducto, u"p3"_s);
    QCOMPARE(m.sonido->reproducciones(), 1);
    QVERIFY(p.campoBusqueda()->text().isEmpty());
    // The list shows everything again, at once and after the pause.
    QCOMPARE(p.tarjetasProductos().size(), 6);
    // The search the keys left pending runs on the cleared field: no late filter.
    for (const Debounceador *pausa : p.findChildren<Debounceador *>())
        QTRY_VERIFY(!pausa->pendiente());
    QCOMPARE(p.tarjetasProductos().size(), 6);
}

void TstVentasPage::busquedaEsperaLaPausaYPagina()
{
    Mostrador m;
    Json lista = Json::array();
    for (int i = 1; i <= 45; ++i)
        lista.push_back(productoJson({u"x%1"_s.arg(i), u"Filtro %1"_s.arg(i), {}, {}, 100, 10}));
    lista.push_back(productoJson({u"y"_s, u"Pistón"_s, t("PIS-1"), {}, 100, 10, t("Moresa")}));
    m.responderListas(lista);
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    QCOMPARE(p.tarjetasProductos().size(), 20);
    auto *pager = p.findChild<ControlPaginacion *>();
    QVERIFY(pager);
    QCOMPARE(pager->textoRango(), u"1–20 de 46"_s);
    pager->botonSiguiente()->click();
    pager->botonSiguiente()->click();
    QCOMPARE(pager->textoRango(), u"41–46 de 46"_s);
    QCOMPARE(p.tarjetasProductos().size(), 6);

    // Typing waits for the pause, then filters from the first page.
    p.campoBusqueda()->setFocus();
    QTest::keyClicks(p.campoBusqueda(), u"PISTON  moresa"_s);
    QCOMPARE(p.tarjetasProductos().size(), 6);
    QTRY_COMPARE(idsEnTarjetas(p), QStringList{u"y"_s});
    QCOMPARE(textoDe(p, u"visibles"_s), u"1 visibles"_s);

    QTest::keyClicks(p.campoBusqueda(), u" denso"_s);
    QTRY_VERIFY(p.tarjetasProductos().isEmpty());
    const auto *vacio = p.findChild<EmptyStateCard *>();
    QVERIFY(vacio && vacio->isVisibleTo(&p));
    QCOMPARE(vacio->mensaje(), u"No hay productos que coincidan con la búsqueda."_s);

    // Only blanks: every product, from the first page.
    p.campoBusqueda()->selectAll();
    QTest::keyClicks(p.campoBusqueda(), u"   "_s);
    QTRY_COMPARE(p.tarjetasProductos().size(), 20);
    QCOMPARE(pager->textoRango(), u"1–20 de 46"_s);
    QCOMPARE(p.productosFiltrados().size(), 46);
}

void TstVentasPage::tarjetas_data()
{
    QTest::addColumn<qint64>("stock");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("roja");
    QTest::newRow("6") << qint64(6) << u"Stock: 6"_s << false;
    QTest::newRow("5") << qint64(5) << u"Stock: 5"_s << true;
    QTest::newRow("0") << qint64(0) << u"Stock: 0"_s << true;
    QTest::newRow("-2") << qint64(-2) << u"Stock: -2"_s << true;
    QTest::newRow("miles") << qint64(1234567) << u"Stock: 1,234,567"_s << false;
    QTest::newRow("negativo en miles") << qint64(-1234) << u"Stock: -1,234"_s << true;
}

void TstVentasPage::tarjetas()
{
    QFETCH(qint64, stock);
    QFETCH(QString, texto);
    QFETCH(bool, roja);
    Mostrador m;
    m.responderListas(productos({{u"a"_s, u"Bujía"_s, {}, {}, 1234.5, stock}}), Json::array(),
                      Json::array({nivelJson(u"n1"_s, u"Mayoreo"_s, 10)}));
    VentasPage &p = m.abrir();
    QVERIFY(!p.cargasEnCurso());
    p.elegirNivel(p.niveles().at(0));

    QCOMPARE(p.tarjetasProductos().size(), 1);
    const ProductCard *tarjeta = p.tarjetasProductos().at(0);
    QCOMPARE(tarjeta->textoStock(), texto);
    QCOMPARE(tarjeta->stockBajo(), roja);
    QCOMPARE(tarjeta->colorTextoStock(), QColor(roja ? 0xFFFF5252 : 0xFFB2FF59));
    QCOMPARE(tarjeta->property("tvxVentas").toString(),
             roja ? u"tarjetaProductoBaja"_s : u"tarjetaProducto"_s);
    // Always the list price, even with a level chosen; never a stock check.
    QCOMPARE(tarjeta->textoPrecio(), u"Venta: $1,234.50"_s);
    QVERIFY(tarjeta->botonAgregar()->isEnabled());
    tarjeta->botonAgregar()->click();
    QCOMPARE(p.carrito().size(), 1);
    QCOMPARE(m.sonido->reproducciones(), 1);
}

void TstVentasPage::disposicionPorAncho()
{
    Mostrador m;
    m.responderListas(catalogoTienda());
    VentasPage &p = m.abrir(VentasPage::anchoAmplio);
    QVERIFY(!p.cargasEnCurso());
    auto *ayuda = p.findChild<QLabel *>(u"ayudaBusqueda"_s);
    auto *productosCard = p.findChild<QLineEdit *>(u"buscarProducto"_s);
    auto *finalizar = p.botonFinalizar();
    QTRY_VERIFY(p.amplio());
    QCOMPARE(ayuda->text(),
             u"Nombre, SKU (código único del producto) o escanea el código de barras"_s);
    const auto arriba = [&](QWidget *w) { return w->mapTo(&p, QPoint(0, 0)); };
    QTRY_VERIFY(arriba(finalizar).x() > arriba(productosCard).x() + productosCard->width());
    QWidget *bloqueCliente = p.botonElegirCliente()->parentWidget();
    QWidget *info = p.campoDescuento()->parentWidget()->parentWidget();
    QTRY_COMPARE(bloqueCliente->width(), 440);

    p.resize(VentasPage::anchoAmplio - 1, 900);
    QVERIFY(!p.amplio());
    QCOMPARE(ayuda->text(), u"Nombre, SKU o escanea el código de barras"_s);
    QTRY_VERIFY(arriba(finalizar).y() > arriba(productosCard).y() + 200);
    QTRY_COMPARE(bloqueCliente->width(), info->width());
}

// F5 while the first loads still run: the older answers, arriving last, change nothing.
void TstVentasPage::laRecargaMasNuevaGana()
{
    Mostrador m;
    const auto tarde = std::chrono::milliseconds(800);
    m.servidor.encolar("GET", "/productos/12",
                       Respuesta::json(Json::array({catalogoTienda().at(0)})).conDemora(tarde));
    m.servidor.encolar("GET", "/clientes/12",
                       Respuesta::json(Json::array({clientesTienda().at(0)})).conDemora(tarde));
    m.servidor.encolar("GET", "/niveles_precio/12",
                       Respuesta::json(Json::array()).conDemora(tarde));
    m.responderListas(catalogoTienda(), clientesTienda(), nivelesTienda());
    m.pagina = std::make_unique<VentasPage>(kEmpresa, u"Refaccionaria"_s);
    m.pagina->resize(1280, 900);
    m.pagina->show();
    QVERIFY(m.servidor.esperarSolicitudes(3));
    m.enviarUnaEscritura(); // the reload cannot take the catalog's load in flight
    QTest::keyClick(m.pagina.get(), Qt::Key_F5);
    QTRY_COMPARE(m.pagina->productos().size(), 6);
    QVERIFY(esperarQueLlegue(m.servidor, "/productos/12", 2));
    QVERIFY(m.esperarCargas());
    VentasPage &p = *m.pagina;
    QCOMPARE(p.productos().size(), 6);
    QCOMPARE(p.tarjetasProductos().size(), 6);
    QCOMPARE(p.clientes().size(), 3);
    QCOMPARE(p.niveles().size(), 3);
    QVERIFY(!p.cargandoProductos());
    QVERIFY(p.botonRecargar()->isEnabled());
}

// A large catalog arrives in two parts, the second held back until the cards are on screen:
// they show before the last byte, the search covers what has come and says so, and the rest
// joins them once it arrives.
void TstVentasPage::lasPrimerasTarjetasAntesDelUltimoByte()
{
    Mostrador m;
    const Json catalogo = filtros(3000);
    auto compuerta = std::make_shared<Compuerta>();
    m.responderListas(Json::array());
    QVERIFY(abrirConCatalogoRetenido(m, catalogo, compuerta));
    VentasPage &p = *m.pagina;

    QCOMPARE(m.servidor.respondidas("/productos/12"), 0); // the rest is still held back
    QVERIFY(p.cargandoProductos());
    const qsizetype llegados = p.productos().size();
    QVERIFY(llegados > 0 && llegados < 3000);
    QCOMPARE(p.tarjetasProductos().first()->producto().idProducto, u"q0"_s);
    QVERIFY(visibleEn(p, u"avanceCatalogo"_s));
    QCOMPARE(textoDe(p, u"avanceCatalogo"_s), u"Cargando catálogo… "_s + formatearEntero(llegados));
    p.campoBusqueda()->setText(u"fil-1"_s);
    p.buscarAhora();
    QCOMPARE(idsEnTarjetas(p).first(), u"q1"_s);

    compuerta->abrir();
    QVERIFY(m.esperarCargas());
    QCOMPARE(p.productos().size(), 3000);
    QVERIFY(!visibleEn(p, u"avanceCatalogo"_s));
    p.campoBusqueda()->setText(u"fil-2999"_s);
    p.buscarAhora();
    QCOMPARE(idsEnTarjetas(p), QStringList{u"q2999"_s});
    CatalogoCacheService::esperarGuardados();
    QCOMPARE(CatalogoCacheService::leer(u"productos"_s, kEmpresa), catalogo);
}

// The counter opened again while the same catalog arrives once more: it shows the kept catalog's
// products as they are confirmed, searched and scanned only as far as they came, and once all is
// in it holds the kept catalog itself.
void TstVentasPage::otraVisitaAlMismoCatalogo()
{
    Mostrador m;
    const Json catalogo = filtros(3000);
    m.responderListas(catalogo);
    m.abrir();
    m.pagina.reset();

    auto compuerta = std::make_shared<Compuerta>();
    QVERIFY(abrirConCatalogoRetenido(m, catalogo, compuerta));
    VentasPage &p = *m.pagina;
    QVERIFY(p.cargandoProductos());
    const qsizetype llegados = p.cantidadProductos();
    QVERIFY(llegados > 0 && llegados < 3000);
    QCOMPARE(textoDe(p, u"avanceCatalogo"_s), u"Cargando catálogo… "_s + formatearEntero(llegados));
    QCOMPARE(textoDe(p, u"visibles"_s), formatearEntero(llegados) + u" visibles"_s);
    p.campoBusqueda()->setText(u"fil-2999"_s); // not come yet
    p.buscarAhora();
    QVERIFY(p.tarjetasProductos().isEmpty());
    QTest::keyClick(p.campoBusqueda(), Qt::Key_Return);
    QVERIFY(p.carrito().isEmpty());
    p.campoBusqueda()->setText(u"fil-1"_s);
    QTest::keyClick(p.campoBusqueda(), Qt::Key_Return);
    QCOMPARE(p.carrito().size(), 1);
    QCOMPARE(p.carrito().at(0).producto.idProducto, u"q1"_s);

    compuerta->abrir();
    QVERIFY(m.esperarCargas());
    QCOMPARE(p.cantidadProductos(), 3000);
    QVERIFY(p.productos().isSharedWith(CatalogoCompartido::de(kEmpresa)->productos));
    p.campoBusqueda()->setText(u"fil-2999"_s);
    p.buscarAhora();
    QCOMPARE(idsEnTarjetas(p), QStringList{u"q2999"_s});
    QCOMPARE(p.carrito().size(), 1);
}

void TstVentasPage::cerrarDuranteLaCarga()
{
    Mostrador m;
    m.servidor.responder(
        "GET", "/productos/12",
        Respuesta::json(catalogoTienda()).conDemora(std::chrono::milliseconds(200)));
    m.servidor.responder(
        "GET", "/clientes/12",
        Respuesta::json(clientesTienda()).conDemora(std::chrono::milliseconds(200)));
    m.servidor.responder(
        "GET", "/niveles_precio/12",
        Respuesta::json(nivelesTienda()).conDemora(std::chrono::milliseconds(200)));
    m.pagina = std::make_unique<VentasPage>(kEmpresa, u"Refaccionaria"_s);
    m.pagina->show();
    QVERIFY(m.servidor.esperarSolicitudes(3));
    QVERIFY(m.pagina->cargandoProductos());
    m.pagina->campoBusqueda()->setFocus();
    QTest::keyClicks(m.pagina->campoBusqueda(), u"bal"_s); // a search pending too
    m.pagina.reset();
    // The answers arrive for a page that is gone; the cache still keeps them.
    QTRY_VERIFY(CatalogoCacheService::tieneDatos(u"niveles_precio"_s, kEmpresa));
    QTRY_VERIFY(CatalogoCacheService::tieneDatos(u"productos"_s, kEmpresa));
    QVERIFY(esperarQueLleguenTodas(m.servidor, Ruta::prefijo("/"))); // to the gone page
}

// The counter as the shell shows it in its default 1280 by 720 window (beside the extended rail
// and under the top bar), at 100 % and at 125 % (a 1024 by 576 screen, compact rail), and in a
// narrow window (products above the cart), in the app's look. Once loaded it is ready to scan
// and, with no scrolling by the person, the search field and a whole row of cards are in view;
// the total and "Finalizar venta" stay in view whatever the number of lines, adding a line does
// not move the page, and a message floats above the button.
void TstVentasPage::unaPantallaEnLaVentanaPorDefecto_data()
{
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<int>("lineas");
    QTest::addColumn<bool>("nivelesTarde");
    for (const auto &[escala, tamano] :
         {std::pair{u"100 %"_s, QSize(1048, 656)}, std::pair{u"125 %"_s, QSize(944, 512)}}) {
        for (int lineas : {0, 3, 12})
            QTest::addRow("%s, %d líneas", qPrintable(escala), lineas) << tamano << lineas << false;
    }
    QTest::newRow("niveles después de los productos") << QSize(1048, 656) << 0 << true;
    QTest::newRow("estrecha, 3 líneas") << QSize(760, 656) << 3 << false;
}

void TstVentasPage::unaPantallaEnLaVentanaPorDefecto()
{
    QFETCH(QSize, tamano);
    QFETCH(int, lineas);
    QFETCH(bool, nivelesTarde);
    Mostrador m;
    Json catalogo = catalogoTienda();
    for (int i = 7; i <= 12; ++i)
        catalogo.push_back(productoJson(
            ProductoPrueba{u"p%1"_s.arg(i), u"Refacción de prueba %1"_s.arg(i), {}, {}, 50.0 + i}));
    m.responderListas(catalogo, clientesTienda(), nivelesTienda());
    if (nivelesTarde)
        m.servidor.responder(
            "GET", "/niveles_precio/12",
            Respuesta::json(nivelesTienda()).conDemora(std::chrono::milliseconds(300)));
    VentasPage &p = m.abrir(tamano.width(), tamano.height());
    QVERIFY(!p.niveles().isEmpty());
    QCOMPARE(p.amplio(), tamano.width() >= VentasPage::anchoAmplio);
    QTRY_COMPARE(p.window()->focusWidget(), p.campoBusqueda());

    auto *pagina = p.findChild<QScrollArea *>(u"desplazablePagina"_s);
    QWidget *vista = pagina->viewport();
    const auto rectEn = [](QWidget *w, QWidget *en) {
        return QRect(w->mapTo(en, QPoint(0, 0)), w->size());
    };
    // The page has gone to the products; lines added now must not move it.
    QTRY_VERIFY(pagina->verticalScrollBar()->value() > 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int posicion = pagina->verticalScrollBar()->value();
    for (int i = 0; i < lineas; ++i) {
        p.agregarAlCarrito(p.productos().at(i));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(pagina->verticalScrollBar()->value(), posicion);
    }
    QCOMPARE(p.tarjetasCarrito().size(), lineas);

    FilaTotal *total = nullptr;
    for (FilaTotal *fila : p.findChildren<FilaTotal *>())
        if (fila->etiqueta() == u"Total"_s)
            total = fila;
    QVERIFY(total);
    const QRect areaPagina = p.rect();
    QTRY_VERIFY(vista->rect().contains(rectEn(p.campoBusqueda(), vista)));
    if (lineas > 0)
        QTRY_VERIFY(total->isVisibleTo(&p) && areaPagina.contains(rectEn(total, &p)));
    QTRY_VERIFY(p.botonFinalizar()->isVisibleTo(&p) &&
                areaPagina.contains(rectEn(p.botonFinalizar(), &p)));
    // Neither is under the scrolling page, where a move of the page would hide them.
    QVERIFY(!rectEn(p.botonFinalizar(), &p).intersects(rectEn(vista, &p)));
    // A whole row of cards, in their box and on screen.
    auto *zona = p.findChild<QAbstractScrollArea *>(u"zonaTarjetas"_s);
    const QList<ProductCard *> tarjetas = p.tarjetasProductos();
    const int porFila = int(std::count_if(tarjetas.cbegin(), tarjetas.cend(), [&](QWidget *t) {
        return t->y() == tarjetas.first()->y();
    }));
    QVERIFY(porFila >= 2);
    for (ProductCard *tarjeta : tarjetas.mid(0, porFila)) {
        QVERIFY(zona->viewport()->rect().contains(rectEn(tarjeta, zona->viewport())));
        QVERIFY(vista->rect().contains(rectEn(tarjeta, vista)));
    }
    // Scrolling up still shows the header, the company and the customer card.
    QVERIFY(!vista->rect().contains(rectEn(p.botonRecargar(), vista)));
    if (lineas > 0) {
        // The newest line is in view in the cart's own box.
        auto *cajaLineas = p.findChild<QAbstractScrollArea *>(u"zonaLineas"_s);
        QTRY_VERIFY(cajaLineas->viewport()->rect().contains(
            rectEn(p.tarjetasCarrito().last(), cajaLineas->viewport())));
    }
    // A message over the page leaves the button free.
    BarraMensaje *barra = mostrarMensaje(&p, u"Venta registrada"_s, TipoMensaje::exito);
    QVERIFY(barra->isVisible());
    QVERIFY(!barra->geometry().intersects(rectEn(p.botonFinalizar(), &p)));
}

// A notice above the products stays in view with them when the page goes to its working area.
void TstVentasPage::unAvisoSeVeConLosProductos_data()
{
    QTest::addColumn<bool>("sinConexion");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("copia sin conexión") << true << u"textoAvisoCache"_s;
    QTest::newRow("error al cargar") << false << u"textoError"_s;
}

void TstVentasPage::unAvisoSeVeConLosProductos()
{
    QFETCH(bool, sinConexion);
    QFETCH(QString, aviso);
    Mostrador m;
    m.responderListas(catalogoTienda(), clientesTienda(), nivelesTienda());
    VentasPage &p = m.abrir(1048, 656);
    QTRY_COMPARE(p.window()->focusWidget(), p.campoBusqueda());
    for (int i : {0, 1, 2})
        p.tarjetasProductos().at(i)->botonAgregar()->click();
    // A reload with a cart: the server is gone (the copy of the first load serves), or fails.
    if (sinConexion)
        m.sinServidor();
    else
        m.servidor.responder("GET", "/productos/12", Respuesta::error(500, u"Falla"_s));
    QTest::keyClick(&p, Qt::Key_F5);
    QTRY_VERIFY(p.findChild<QLabel *>(aviso)->isVisibleTo(&p));
    QVERIFY(m.esperarCargas());

    // All at once, on the page moved down to them: each alone may pass while the reload
    // still redraws the page.
    // The button stands in the strip under the page, the rest in the scrolled page.
    QScrollArea *pagina = m.desplazable();
    const QList<std::pair<QWidget *, QWidget *>> vistos{
        {p.findChild<QLabel *>(aviso), pagina->viewport()},
        {p.campoBusqueda(), pagina->viewport()},
        {p.botonFinalizar(), &p}};
    const auto fuera = [&] {
        QStringList nombres;
        for (const auto &[w, donde] : vistos)
            if (!w->isVisibleTo(&p) ||
                !donde->rect().contains(QRect(w->mapTo(donde, QPoint(0, 0)), w->size())))
                nombres.append(w->objectName());
        return nombres;
    };
    QTRY_VERIFY2(fuera().isEmpty() && pagina->verticalScrollBar()->value() > 0,
                 qPrintable(fuera().join(u", "_s)));
}

// The page goes to the products once per load when they do not fit under the header, and never
// against the person: not after they moved it, not while they work in another field.
void TstVentasPage::laPaginaNoSeMueveContraLaPersona_data()
{
    QTest::addColumn<QSize>("tamano");
    QTest::addColumn<bool>("vaALosProductos");
    QTest::addColumn<bool>("subir");
    QTest::addColumn<bool>("enDescuento");
    QTest::addColumn<bool>("buscaConFoco");
    const QSize corta(1048, 656);
    QTest::newRow("subió y recarga") << corta << true << true << false << true;
    QTest::newRow("escribe el descuento y recarga") << corta << true << false << true << false;
    QTest::newRow("estrecha, subió y recarga") << QSize(760, 656) << true << true << false << true;
    QTest::newRow("cabe bajo el encabezado")
        << QSize(1280, 1000) << false << false << false << true;
}

void TstVentasPage::laPaginaNoSeMueveContraLaPersona()
{
    QFETCH(QSize, tamano);
    QFETCH(bool, vaALosProductos);
    QFETCH(bool, subir);
    QFETCH(bool, enDescuento);
    QFETCH(bool, buscaConFoco);
    Mostrador m;
    m.responderListas(catalogoTienda(), clientesTienda(), nivelesTienda());
    VentasPage &p = m.abrir(tamano.width(), tamano.height());
    QTRY_COMPARE(p.window()->focusWidget(), p.campoBusqueda());
    QScrollArea *pagina = m.desplazable();
    QCOMPARE(pagina->verticalScrollBar()->value() > 0, vaALosProductos);

    if (subir) {
        m.subirConLaRueda();
        QCOMPARE(pagina->verticalScrollBar()->value(), 0);
        QVERIFY(p.desplazadaPorLaPersona());
    }
    QWidget *aLaVista = p.botonRecargar();
    if (enDescuento) {
        // Reached with the keyboard, as Tab does: the page shows the field.
        aLaVista = p.campoDescuento();
        pagina->ensureWidgetVisible(aLaVista);
        aLaVista->setFocus(Qt::TabFocusReason);
    }
    const int cargas = m.servidor.cuenta("/productos/12", "GET");

    QTest::keyClick(&p, Qt::Key_F5);
    QTRY_COMPARE(m.servidor.cuenta("/productos/12", "GET"), cargas + 1);
    QVERIFY(m.esperarCargas());
    QVERIFY(esperarCalma());
    QCOMPARE(p.window()->focusWidget() == p.campoBusqueda(), buscaConFoco);
    const QRect enVista(aLaVista->mapTo(pagina->viewport(), QPoint(0, 0)), aLaVista->size());
    QVERIFY(pagina->viewport()->rect().contains(enVista));
}

// The counter in the shell of a window that fills a 1280 by 720 screen with a 40 px panel, at
// 100 % and at 125 %: the work area less a title bar of up to 36 px (1280 by 644, and 1024 by 508
// device-independent pixels at 125 %), less the rail and the top bar. With no scrolling by the
// person: the search field, a row of cards, the whole pager, three cart lines with their names,
// the total and "Finalizar venta", none over another; the cards scroll in their own box.
void TstVentasPage::elCarritoSeVeEnUnaPantallaChica_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("lineas");
    for (const auto &[escala, area] :
         {std::pair{u"100 %"_s, QSize(1038, 577)}, std::pair{u"125 %"_s, QSize(926, 441)}}) {
        for (int lineas : {3, 12})
            QTest::addRow("%s, %d líneas", qPrintable(escala), lineas) << area << lineas;
    }
}

void TstVentasPage::elCarritoSeVeEnUnaPantallaChica()
{
    QFETCH(QSize, area);
    QFETCH(int, lineas);
    Mostrador m;
    // More than a page of cards: the pager shows. Long names, as a store's are.
    Json catalogo = catalogoTienda();
    for (int i = 1; i <= 24; ++i)
        catalogo.push_back(productoJson(
            ProductoPrueba{u"x%1"_s.arg(i),
                           u"Filtro de aceite para motor 1.6L Nissan Versa y March %1"_s.arg(i),
                           {},
                           {},
                           100.0 + i}));
    m.responderListas(catalogo, clientesTienda(), nivelesTienda());
    VentasPage &p = m.abrir(area.width(), area.height());
    QTRY_COMPARE(p.window()->focusWidget(), p.campoBusqueda());
    for (int i = 0; i < lineas; ++i)
        p.agregarAlCarrito(p.productos().at(6 + i));
    QCOMPARE(p.tarjetasCarrito().size(), lineas);

    QScrollArea *pagina = m.desplazable();
    QWidget *vista = pagina->viewport();
    auto *cajaTarjetas = p.findChild<QAbstractScrollArea *>(u"zonaTarjetas"_s);
    auto *cajaLineas = p.findChild<QAbstractScrollArea *>(u"zonaLineas"_s);
    auto *paginacion = p.findChild<ControlPaginacion *>();
    FilaTotal *total = nullptr;
    for (FilaTotal *fila : p.findChildren<FilaTotal *>())
        if (fila->etiqueta() == u"Total"_s)
            total = fila;
    QVERIFY(total && paginacion);
    const auto rectEn = [](const QWidget *w, const QWidget *en) {
        return QRect(w->mapTo(en, QPoint(0, 0)), w->size());
    };
    // What shows of the scrolled page, and the cart lines' and cards' own boxes, in the page.
    const auto enVista = [&](const QWidget *w, const QAbstractScrollArea *caja = nullptr) {
        const QRect r = rectEn(w, &p);
        return w->isVisibleTo(&p) && rectEn(vista, &p).contains(r) &&
               (!caja || rectEn(caja->viewport(), &p).contains(r));
    };
    // The three cart lines nearest the newest, whole, with their names.
    const auto lineasVistas = [&] {
        QList<QWidget *> vistas;
        for (CartItemCard *linea : p.tarjetasCarrito()) {
            const auto *nombre = linea->findChild<EtiquetaLineas *>(u"nombreLinea"_s);
            if (nombre && enVista(linea, cajaLineas) &&
                !nombre->lineasVisibles().value(0).isEmpty())
                vistas.append(linea);
        }
        return vistas;
    };
    const auto filaDeTarjetas = [&] {
        QList<QWidget *> fila;
        const QList<ProductCard *> tarjetas = p.tarjetasProductos();
        for (ProductCard *t : tarjetas)
            if (t->y() == tarjetas.first()->y())
                fila.append(t);
        return fila;
    };
    const auto todoALaVista = [&] {
        if (!enVista(p.campoBusqueda()) || !enVista(paginacion) || lineasVistas().size() < 3 ||
            filaDeTarjetas().size() < 2)
            return false;
        for (QWidget *t : filaDeTarjetas())
            if (!enVista(t, cajaTarjetas))
                return false;
        // The total and the button stand in the strip under the page, on screen.
        for (QWidget *w :
             {static_cast<QWidget *>(total), static_cast<QWidget *>(p.botonFinalizar())})
            if (!w->isVisibleTo(&p) || !p.rect().contains(rectEn(w, &p)) ||
                rectEn(w, &p).intersects(rectEn(vista, &p)))
                return false;
        return true;
    };
    QTRY_VERIFY(todoALaVista());
    QVERIFY(!p.desplazadaPorLaPersona());
    // The cards scroll in their own box; nothing lies over anything else.
    QVERIFY(cajaTarjetas->verticalScrollBar()->maximum() > 0);
    QList<QWidget *> piezas{p.campoBusqueda(), paginacion, total, p.botonFinalizar()};
    piezas += filaDeTarjetas();
    piezas += lineasVistas().mid(0, 3);
    for (qsizetype i = 0; i < piezas.size(); ++i)
        for (qsizetype j = i + 1; j < piezas.size(); ++j)
            QVERIFY2(!rectEn(piezas.at(i), &p).intersects(rectEn(piezas.at(j), &p)),
                     qPrintable(u"%1 / %2"_s.arg(i).arg(j)));
}

TOVARAL_PRUEBA(TstVentasPage)
#include "tst_ventas_page.moc"
