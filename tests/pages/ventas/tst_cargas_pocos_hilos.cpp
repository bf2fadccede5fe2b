// The counter's and the quote editor's loads of a long catalogue on a PC with one or two
// threads: they end while the page paints, and the search finds what it finds on eight.
#include "core/utils/en_segundo_plano.h"
#include "core/widgets/tema.h"
#include "mostrador_prueba.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "registro_pruebas.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Past the sizes at which decoding, search texts and the search itself are split in parts.
constexpr int kProductosPocosHilos = 17000;
constexpr int kClientes = 3000;

struct Tienda
{
    Json productos = Json::array();
    Json clientes = Json::array();
    Json niveles = Json::array({nivelJson(u"n1"_s, u"Taller"_s, 10)});
    QStringList bujias; // the ids a search for "bujia" finds

    Tienda()
    {
        for (int i = 0; i < kProductosPocosHilos; ++i) {
            const bool bujia = i % 97 == 0;
            const QString id = u"p%1"_s.arg(i);
            if (bujia)
                bujias.append(id);
            productos.push_back(productoJson(
                {id, bujia ? u"Bujía de iridio %1"_s.arg(i) : u"Filtro de aceite %1"_s.arg(i),
                 u"SKU-%1"_s.arg(i)}));
        }
        for (int i = 0; i < kClientes; ++i)
            clientes.push_back(clienteJson(u"c%1"_s.arg(i), u"Cliente %1"_s.arg(i)));
    }
};

QStringList idsHallados(const QList<Producto> &productos)
{
    QStringList resultado;
    for (const Producto &p : productos)
        resultado.append(p.idProducto);
    return resultado;
}

} // namespace

class TstCargasPocosHilos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { aplicarTema(*qApp); }

    void cargasConPocosHilos_data()
    {
        QTest::addColumn<int>("hilos");
        QTest::newRow("un hilo") << 1;
        QTest::newRow("dos hilos") << 2;
    }
    void cargasConPocosHilos()
    {
        QFETCH(int, hilos);
        const int antes = poolDeTrabajo().maxThreadCount();
        const auto restaurar = qScopeGuard([antes] {
            poolDeTrabajo().setMaxThreadCount(antes);
            QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
        });
        poolDeTrabajo().setMaxThreadCount(hilos);
        QThreadPool::globalInstance()->setMaxThreadCount(hilos);
        static const Tienda tienda;

        Mostrador m;
        m.responderListas(tienda.productos, tienda.clientes, tienda.niveles);
        VentasPage &p = m.abrir(1366, 768);
        // A sanitizer build on one thread takes a while over this many products.
        QVERIFY(QTest::qWaitFor([&p] { return !p.cargasEnCurso(); }, 120000));
        QCOMPARE(p.productosFiltrados().size(), kProductosPocosHilos);
        QVERIFY(!p.grab().isNull());
        p.campoBusqueda()->setText(u"bujia"_s);
        p.buscarAhora();
        QCOMPARE(idsHallados(p.productosFiltrados()), tienda.bujias);

        m.servidor.responder("GET", "/cotizaciones/12", Respuesta::json(Json::array()));
        auto cotizaciones = std::make_unique<CotizacionesPage>(kEmpresa, u"Refaccionaria"_s);
        const auto cerrar = qScopeGuard([&cotizaciones] { cotizaciones.reset(); });
        cotizaciones->resize(1366, 768);
        cotizaciones->show();
        QVERIFY(EntornoPagina::esperarCarga(*cotizaciones, 120000));
        EditorCotizacion *editor = cotizaciones->editor();
        QVERIFY(!cotizaciones->grab().isNull());
        editor->campoBusqueda()->setText(u"BUJÍA"_s);
        editor->buscarAhora();
        QCOMPARE(idsHallados(editor->productosFiltrados()), tienda.bujias);
    }
};

TOVARAL_PRUEBA(TstCargasPocosHilos)
#include "tst_cargas_pocos_hilos.moc"
