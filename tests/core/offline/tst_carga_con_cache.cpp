// The catalog load's offline copy: read back without a server, it gives the products the answer
// held, in the answer's order, field for field.
#include "catalogo_prueba.h"
#include "core/models/producto.h"
#include "core/offline/carga_con_cache.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/busqueda.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "entorno_pagina.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

QStringList camposBusqueda(const Producto &p)
{
    return {p.nombre, p.sku.value_or(QString())};
}

QCoro::Task<CargaConCache<Producto>> cargar()
{
    return cargarConCache<Producto>(u"/productos/12"_s, u"productos"_s, u"12"_s,
                                    decodificadorDe<Producto>(), camposBusqueda);
}

// Counts a read of the offline copy that gave `esperados` products.
QCoro::Task<> leerCopia(qsizetype esperados, std::shared_ptr<int> leidas)
{
    auto lectura = detalle::leerEnSegundoPlano<Producto>(
        std::nullopt, u"productos"_s, u"12"_s, false, decodificadorDe<Producto>(), camposBusqueda);
    const CargaConCache<Producto> leida = co_await std::move(lectura);
    if (leida.datos.size() == esperados)
        ++*leidas;
}

QList<QString> textosDe(const QList<Producto> &productos)
{
    QList<QString> textos;
    for (const Producto &p : productos)
        textos.append(calcularTextoBusqueda(camposBusqueda(p)));
    return textos;
}

QString texto(const std::optional<QString> &valor)
{
    return valor ? u"«"_s + *valor + u"»"_s : u"null"_s;
}

// The decoded fields, one line a product, so that a copy that loses or reorders anything shows.
QStringList huellas(const QList<Producto> &productos)
{
    QStringList lineas;
    for (const Producto &p : productos) {
        QStringList partes{p.idProducto,
                           p.nombre,
                           texto(p.sku),
                           texto(p.codigoBarras),
                           texto(p.numeroParteOem),
                           texto(p.marca),
                           texto(p.categoria),
                           texto(p.ubicacionPasillo),
                           texto(p.ubicacionAnaquel),
                           texto(p.ubicacionNivel),
                           QString::number(p.precioCompra, 'g', 17),
                           QString::number(p.precioVenta, 'g', 17),
                           QString::number(p.stockActual),
                           QString::number(p.stockMinimo),
                           QString::number(p.esKit)};
        for (const CompatibilidadVehiculo &c : p.compatibilidades)
            partes.append(c.resumen());
        for (const EquivalenciaProducto &e : p.equivalencias)
            partes.append(e.tipo + e.numeroParte + texto(e.marca));
        for (const ComponenteKit &k : p.componentesKit)
            partes.append(k.idProducto + QString::number(k.cantidad));
        lineas.append(partes.join(u'|'));
    }
    return lineas;
}

} // namespace

class TstCargaConCache : public QObject
{
    Q_OBJECT
private slots:
    void copiaSinConexion_data()
    {
        QTest::addColumn<int>("cuantos");
        QTest::newRow("lista corta") << 5;
        QTest::newRow("lista larga") << 450;
        QTest::newRow("lista de muchos trozos") << 1500;
    }

    void copiaSinConexion()
    {
        QFETCH(int, cuantos);
        EntornoPagina entorno;
        // Not sorted by id, with accents, symbols, nulls and nested lists.
        Json respuesta = Json::array();
        for (int i = cuantos; i > 0; --i) {
            const QString id = u"p%1"_s.arg(i * 7 % 1000);
            respuesta.push_back(
                i % 4 == 0 ? productoConAplicacionesJson(id)
                           : productoJson({id,
                                           u"Piñón ñandú «%1» 😀"_s.arg(i),
                                           i % 2 ? std::optional(u"SKU-%1"_s.arg(i)) : std::nullopt,
                                           {},
                                           10.5 + i,
                                           i % 9}));
        }
        // Laid out as no serialiser here would write it: the copy must be the bytes that came.
        const QByteArray cuerpo = "\n  " + QByteArray::fromStdString(respuesta.dump(1)) + "\n";
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cuerpo, "application/json"));

        const CargaConCache<Producto> enLinea = esperar(cargar());
        QVERIFY(!enLinea.desdeCache);
        QCOMPARE(enLinea.datos.size(), cuantos);
        QCOMPARE(enLinea.textosBusqueda, textosDe(enLinea.datos));
        QCOMPARE(CatalogoCacheService::leerAparte(u"productos"_s, u"12"_s), cuerpo);

        entorno.sinServidor();
        const CargaConCache<Producto> guardada = esperar(cargar());
        QVERIFY(guardada.desdeCache);
        QCOMPARE(huellas(guardada.datos), huellas(enLinea.datos));
        QCOMPARE(huellas(guardada.datos), huellas(leerLista<Producto>(respuesta)));
        QCOMPARE(guardada.textosBusqueda, enLinea.textosBusqueda);
    }

    // A read of the copy waits for the queued writes on the writer's own thread: while a write
    // takes its time, the pool's threads stay free for other work (they once all waited on it,
    // and everything queued behind them with them).
    void leerLaCopiaNoOcupaElPool()
    {
        EntornoPagina entorno;
        const QByteArray cuerpo = serializarJson(catalogoTienda());
        CatalogoCacheService::guardarAparte(u"productos"_s, u"12"_s, cuerpo);
        auto soltar = std::make_shared<QSemaphore>();
        colaGuardados().start([soltar] { soltar->acquire(); }); // a slow write
        bool soltada = false;
        const auto alSalir = qScopeGuard([&] {
            if (!soltada)
                soltar->release();
        });
        auto leidas = std::make_shared<int>(0);
        const int lecturas = poolDeTrabajo().maxThreadCount();
        for (int i = 0; i < lecturas; ++i)
            lanzarSinEsperar(leerCopia(qsizetype(catalogoTienda().size()), leidas));
        auto otraTarea = std::make_shared<std::atomic_bool>(false);
        lanzarSinEsperar(enSegundoPlano([otraTarea] { return otraTarea->exchange(true); }));
        QTRY_VERIFY_WITH_TIMEOUT(*otraTarea, 10000);
        QCOMPARE(*leidas, 0); // behind the write
        soltada = true;
        soltar->release();
        QTRY_COMPARE_WITH_TIMEOUT(*leidas, lecturas, 10000);
    }

    // The counter's reading keeps one copy of each repeated text and list of fitments; products
    // whose fitments differ in one field keep their own.
    void textosRepetidosCompartidos()
    {
        Json lista = Json::array();
        for (const char *motor : {"1.6L", "1.6L", "", "1.8L"})
            for (int anio : {2015, 2015, 2016}) {
                Json p = productoConAplicacionesJson(u"p%1"_s.arg(lista.size()));
                p["compatibilidades"][0]["motor"] = motor;
                p["compatibilidades"][0]["anio_desde"] = anio;
                lista.push_back(p);
            }
        lista[3]["compatibilidades"][1]["motor"] = ""; // empty, not unknown
        lista[4]["marca"] = "brembo";
        const QList<Producto> leidos = parsearProductos(lista);
        QCOMPARE(huellas(leidos), huellas(leerLista<Producto>(lista)));
        QCOMPARE(leidos[0].compatibilidades.constData(), leidos[1].compatibilidades.constData());
        QCOMPARE(leidos[0].compatibilidades.constData(), leidos[4].compatibilidades.constData());
        for (int otro : {2, 3, 6})
            QVERIFY(leidos[0].compatibilidades.constData() !=
                    leidos[otro].compatibilidades.constData());
        QCOMPARE(leidos[0].marca->constData(), leidos[5].marca->constData());
        QCOMPARE(leidos[0].categoria->constData(), leidos[11].categoria->constData());
        QCOMPARE(*leidos[4].marca, u"brembo"_s);
    }

    // A large list is read in pieces; one unreadable item still fails all of it, as a short list
    // does, and nothing replaces the offline copy.
    void itemIlegibleFallaLaListaLarga_data()
    {
        QTest::addColumn<QByteArray>("malo");
        QTest::newRow("sin nombre") << QByteArray(R"({"id_producto":"x"})");
        QTest::newRow("no es objeto") << QByteArray("17");
        QTest::newRow("json roto") << QByteArray(R"({"id_producto":"x",})");
    }

    void itemIlegibleFallaLaListaLarga()
    {
        QFETCH(QByteArray, malo);
        EntornoPagina entorno;
        QByteArray cuerpo = "[";
        for (int i = 0; i < 1500; ++i) {
            if (i)
                cuerpo += ",\n";
            cuerpo += i == 900 ? malo
                               : QByteArray::fromStdString(
                                     productoJson({u"p%1"_s.arg(i), u"Balata %1"_s.arg(i)}).dump());
        }
        cuerpo += "]";
        QVERIFY(cuerpo.size() > 256 * 1024);
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cuerpo, "application/json"));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(cargar()));
        QVERIFY(!CatalogoCacheService::tieneDatos(u"productos"_s, u"12"_s));
    }
};

TOVARAL_PRUEBA(TstCargaConCache)
#include "tst_carga_con_cache.moc"
