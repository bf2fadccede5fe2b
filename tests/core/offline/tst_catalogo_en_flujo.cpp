// The catalog read while it arrives: cut into runs wherever the bytes break, decoded into the
// same products as a reading of the whole answer, shared with the last load while unchanged, and
// kept in the cache a run at a time.
#include "catalogo_prueba.h"
#include "core/models/producto.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/offline/carga_catalogo.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/cortador_arreglo_json.h"
#include "entorno_pagina.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Products with what a cut can break: escapes, brackets and commas inside strings, text beyond
// ASCII (raw and escaped), fields missing, null, of the other type, and unknown ones.
QByteArray catalogoRaro(int cantidad)
{
    QByteArray cuerpo = "[\n";
    for (int i = 0; i < cantidad; ++i) {
        if (i)
            cuerpo += ",\n ";
        const std::string id = "p" + std::to_string(i);
        Json p = Json::object();
        p["id_producto"] = id;
        p["precio_compra"] = i % 2 ? Json("80.25") : Json(80);
        p["precio_venta"] = 120.5;
        p["stock_actual"] = i;
        QByteArray texto;
        switch (i % 5) {
        case 0:
            p["nombre"] = "Balata \"premium\" 1/2\\ [x], {y}";
            p["sku"] = "S-" + std::to_string(i);
            p["precio_venta"] = "150.50";
            p["stock_actual"] = "7";
            p["extra"] = Json{{"a", Json::array({1, Json{{"b", "]"}}})}};
            texto = serializarJson(p);
            break;
        case 1:
            p["nombre"] = "Cigüeñal ñandú 日本 😀";
            p["marca"] = nullptr;
            p["categoria"] = "Motor";
            p["precio_venta"] = 99.9;
            p["stock_actual"] = 3;
            p["compatibilidades"] = Json::array({Json{{"anio_desde", 2015},
                                                      {"anio_hasta", "2018"},
                                                      {"marca", "Nissan"},
                                                      {"modelo", "Versa"},
                                                      {"motor", nullptr}}});
            texto = serializarJson(p);
            break;
        case 2:
            p["nombre"] = "Escapado é ñ 😀 \t\n";
            p["es_kit"] = true;
            p["componentes_kit"] = Json::array({Json{{"id_producto", "p1"}, {"cantidad", 2}}});
            // Escaped as some servers send it, with blanks around the punctuation.
            texto = QByteArray::fromStdString(p.dump(1));
            texto.replace("é", "\\u00e9").replace("ñ", "\\u00f1").replace("😀", "\\ud83d\\ude00");
            break;
        case 3:
            p["nombre"] = "Solo lo mínimo " + std::to_string(i);
            texto = serializarJson(p);
            break;
        default:
            texto = serializarJson(productoConAplicacionesJson(QString::fromStdString(id)));
            break;
        }
        cuerpo += texto;
    }
    cuerpo += "\n]";
    return cuerpo;
}

QList<Producto> leidoEntero(const QByteArray &cuerpo)
{
    return parsearProductos(parsearJson(cuerpo));
}

// The runs put back into one list of products.
QList<Producto> deCorridas(const QList<CorridaArreglo> &corridas)
{
    QList<Producto> productos;
    for (const CorridaArreglo &c : corridas)
        productos.append(parsearProductos(parsearJson("[" + c.texto + "]")));
    return productos;
}

QCoro::Task<ResultadoFlujoCatalogo> leer(QList<Producto> *lotes = nullptr)
{
    OpcionesFlujoCatalogo opciones;
    DestinoLotes destino;
    if (lotes) {
        destino.agregar = [lotes](QList<Producto> productos, QList<QString>) {
            lotes->append(std::move(productos));
            return true;
        };
        destino.todo = [lotes]() -> std::optional<std::pair<QList<Producto>, QList<QString>>> {
            return std::pair{*lotes, QList<QString>()};
        };
    }
    return leerCatalogoEnFlujo(u"/productos/12"_s, u"12"_s, opciones, destino);
}

int filasDeCorridas()
{
    const QString conexion = u"tst_catalogo_en_flujo"_s;
    int filas = -1;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(u"QSQLITE"_s, conexion);
        bd.setDatabaseName(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja()));
        if (bd.open()) {
            QSqlQuery consulta(bd);
            if (consulta.exec(u"SELECT count(*) FROM caja WHERE substr(clave, 1, 12) = "
                              u"'productos_12' AND clave != 'productos_12'"_s) &&
                consulta.next())
                filas = consulta.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(conexion);
    return filas;
}

} // namespace

class TstCatalogoEnFlujo : public QObject
{
    Q_OBJECT
private slots:
    // Every place the bytes may break, in two pieces and byte by byte: the same products.
    void cortadorEnCualquierCorte()
    {
        const QByteArray cuerpo = catalogoRaro(7);
        const QList<Producto> esperados = leidoEntero(cuerpo);
        for (qsizetype corte = 0; corte <= cuerpo.size(); ++corte) {
            CortadorArreglo cortador(2);
            QList<CorridaArreglo> corridas;
            cortador.alimentar(QByteArrayView(cuerpo).first(corte), corridas);
            cortador.alimentar(QByteArrayView(cuerpo).sliced(corte), corridas);
            QVERIFY2(cortador.terminar(corridas), qPrintable(u"corte %1"_s.arg(corte)));
            QCOMPARE(corridas.size(), 4);
            QCOMPARE(corridas.last().desde, 6);
            QVERIFY2(deCorridas(corridas) == esperados, qPrintable(u"corte %1"_s.arg(corte)));
        }
        CortadorArreglo unoAUno(3);
        QList<CorridaArreglo> corridas;
        for (const char c : cuerpo)
            unoAUno.alimentar(QByteArrayView(&c, 1), corridas);
        QVERIFY(unoAUno.terminar(corridas));
        QVERIFY(deCorridas(corridas) == esperados);
    }

    void cortadorRechazaLoQueNoEsUnaLista_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<bool>("entera");
        QTest::addColumn<bool>("noEsArreglo");
        QTest::newRow("vacía") << QByteArray("  [ ] ") << true << false;
        QTest::newRow("cortada") << QByteArray("[{\"a\":\"]\"}") << false << false;
        QTest::newRow("algo después") << QByteArray("[{\"a\":1}] x") << false << false;
        QTest::newRow("un objeto") << QByteArray("{\"productos\":[]}") << false << true;
        QTest::newRow("nada") << QByteArray() << false << false;
        // The whole reading refuses a comma before "]", also where a run has just closed.
        QTest::newRow("coma final al cerrar una corrida") << QByteArray("[1,2,]") << false << false;
        QTest::newRow("coma final") << QByteArray("[1, ]") << false << false;
        // It skips a byte-order mark only as the text's first bytes.
        QTest::newRow("marca de orden") << QByteArray("\xEF\xBB\xBF[1]") << true << false;
        QTest::newRow("marca tras blancos") << QByteArray(" \xEF\xBB\xBF[1]") << false << true;
        QTest::newRow("marca a medias") << QByteArray("\xEF\xBB[1]") << false << true;
    }

    void cortadorRechazaLoQueNoEsUnaLista()
    {
        QFETCH(QByteArray, texto);
        QFETCH(bool, entera);
        QFETCH(bool, noEsArreglo);
        CortadorArreglo cortador(2);
        QList<CorridaArreglo> corridas;
        cortador.alimentar(texto, corridas);
        QCOMPARE(cortador.terminar(corridas), entera);
        QCOMPARE(cortador.noEsArreglo(), noEsArreglo);
        if (noEsArreglo)
            QCOMPARE(cortador.tomarTodo(), texto);
    }

    // Through the fake server, in two chunks cut in the middle of a string: the products in
    // order, as a whole reading gives them, also in the lots handed over on the way.
    void igualQueLaLecturaEntera()
    {
        EntornoPagina entorno;
        const QByteArray cuerpo = catalogoRaro(1500);
        QVERIFY(cuerpo.size() > 300 * 1024);
        const qsizetype corte = cuerpo.indexOf("ñandú", cuerpo.size() / 2) + 2;
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::enPartes(cuerpo, corte, nullptr));
        QList<Producto> lotes;
        const ResultadoFlujoCatalogo leido = esperar(leer(&lotes));
        const QList<Producto> esperados = leidoEntero(cuerpo);
        QCOMPARE(leido.catalogo->productos.size(), 1500);
        QVERIFY(leido.catalogo->productos == esperados);
        QVERIFY(lotes == esperados);
        QVERIFY(!leido.sinCambios);
    }

    // A catalog of several turns' worth: every product once and in order, in lots no larger
    // than a turn takes, whatever the runs' order of decoding.
    void loteGrandeEnVariosTurnos()
    {
        EntornoPagina entorno;
        const QByteArray cuerpo = catalogoRaro(3 * int(kProductosPorTurno) + 500);
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cuerpo, "application/json"));
        QList<Producto> lotes;
        qsizetype mayorLote = 0;
        DestinoLotes destino;
        destino.agregar = [&](QList<Producto> productos, QList<QString>) {
            mayorLote = std::max(mayorLote, productos.size());
            lotes.append(std::move(productos));
            return true;
        };
        destino.todo = [&]() -> std::optional<std::pair<QList<Producto>, QList<QString>>> {
            return std::pair{lotes, QList<QString>()};
        };
        const OpcionesFlujoCatalogo opciones;
        const ResultadoFlujoCatalogo leido =
            esperar(leerCatalogoEnFlujo(u"/productos/12"_s, u"12"_s, opciones, destino));
        QVERIFY(lotes == leidoEntero(cuerpo));
        QVERIFY(leido.catalogo->productos.isSharedWith(lotes));
        QVERIFY(mayorLote > 0 && mayorLote <= kProductosPorTurno);
    }

    // A product that does not decode fails the whole list, the lots shown so far aside.
    void unProductoIlegibleFallaLaLista()
    {
        EntornoPagina entorno;
        QByteArray cuerpo = catalogoRaro(1200);
        cuerpo.replace("\"p1000\",", "\"p1000\",,");
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cuerpo, "application/json"));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(leer()));
        QVERIFY(!CatalogoCompartido::de(u"12"_s));
    }

    // The same answer again: the products of the last load, shared, nothing held twice. One
    // product changed: only its run is new, the rest shared with the last load.
    void loQueNoCambioSeComparte()
    {
        EntornoPagina entorno;
        const QByteArray cuerpo = catalogoRaro(1200);
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cuerpo, "application/json"));
        const ResultadoFlujoCatalogo primero = esperar(leer());
        const ResultadoFlujoCatalogo segundo = esperar(leer());
        QVERIFY(segundo.sinCambios);
        QCOMPARE(segundo.catalogo.get(), primero.catalogo.get());
        QCOMPARE(segundo.catalogo->productos.constData(), primero.catalogo->productos.constData());

        QByteArray cambiado = cuerpo;
        cambiado.replace("Solo lo mínimo 3\"", "Solo lo máximo 3\"");
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cambiado, "application/json"));
        const ResultadoFlujoCatalogo tercero = esperar(leer());
        QVERIFY(!tercero.sinCambios);
        QVERIFY(tercero.catalogo->productos == leidoEntero(cambiado));
        QCOMPARE(tercero.catalogo->productos.at(3).nombre, u"Solo lo máximo 3"_s);
        QCOMPARE(CatalogoCompartido::de(u"12"_s).get(), tercero.catalogo.get());
    }

    // The last load's catalog again, to a destination that takes the kept lists: the part that
    // repeats it from the start is told, not copied; from the first run that differs the rest
    // follows in lots, and the whole is the new answer.
    void laRepeticionSeDiceSinCopiar_data()
    {
        QTest::addColumn<QByteArray>("cambio");
        QTest::addColumn<bool>("conPrefijo");
        QTest::newRow("igual") << QByteArray() << true;
        QTest::newRow("cambia al final") << QByteArray("Solo lo mínimo 2998\"") << true;
        QTest::newRow("cambia al inicio") << QByteArray("Solo lo mínimo 3\"") << false;
    }
    void laRepeticionSeDiceSinCopiar()
    {
        QFETCH(QByteArray, cambio);
        QFETCH(bool, conPrefijo);
        EntornoPagina entorno;
        const QByteArray cuerpo = catalogoRaro(3000);
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cuerpo, "application/json"));
        const ResultadoFlujoCatalogo primero = esperar(leer());

        QByteArray nuevo = cuerpo;
        if (!cambio.isEmpty())
            nuevo.replace(cambio, QByteArray(cambio).replace("mínimo", "máximo"));
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(nuevo, "application/json"));
        QList<qsizetype> prefijos;
        std::shared_ptr<const InstantaneaCatalogo> deCatalogo;
        QList<Producto> lotes;
        bool loteAntesDelPrefijo = false;
        DestinoLotes destino;
        destino.prefijo = [&](std::shared_ptr<const InstantaneaCatalogo> catalogo,
                              qsizetype cantidad) {
            loteAntesDelPrefijo = loteAntesDelPrefijo || !lotes.isEmpty();
            deCatalogo = std::move(catalogo);
            prefijos.append(cantidad);
            return true;
        };
        destino.agregar = [&](QList<Producto> productos, QList<QString>) {
            lotes.append(std::move(productos));
            return true;
        };
        auto todos = [&] {
            QList<Producto> productos = prefijos.isEmpty()
                                            ? QList<Producto>()
                                            : deCatalogo->productos.first(prefijos.last());
            productos.append(lotes);
            return productos;
        };
        destino.todo = [&]() -> std::optional<std::pair<QList<Producto>, QList<QString>>> {
            return std::pair{todos(), QList<QString>()};
        };
        const OpcionesFlujoCatalogo opciones;
        const ResultadoFlujoCatalogo segundo =
            esperar(leerCatalogoEnFlujo(u"/productos/12"_s, u"12"_s, opciones, destino));

        QCOMPARE(!prefijos.isEmpty(), conPrefijo);
        QVERIFY(!loteAntesDelPrefijo);
        QVERIFY(std::is_sorted(prefijos.cbegin(), prefijos.cend()));
        if (conPrefijo)
            QCOMPARE(deCatalogo.get(), primero.catalogo.get());
        QVERIFY(todos() == leidoEntero(nuevo));
        QVERIFY(segundo.catalogo->productos == leidoEntero(nuevo));
        QCOMPARE(segundo.sinCambios, cambio.isEmpty());
        if (cambio.isEmpty()) {
            QVERIFY(lotes.isEmpty());
            QCOMPARE(prefijos.last(), 3000);
            QCOMPARE(segundo.catalogo.get(), primero.catalogo.get());
        }
    }

    // The cache holds the catalog as runs: a reload that changed one product writes one run
    // and drops the one it replaced; a copy an older version stored whole is read, then
    // replaced by runs.
    void laCajaGuardaSoloLoQueCambio()
    {
        EntornoPagina entorno;
        const QByteArray viejo = serializarJson(catalogoTienda());
        CatalogoCacheService::guardarAparte(u"productos"_s, u"12"_s, viejo);
        QCOMPARE(CatalogoCacheService::leerAparte(u"productos"_s, u"12"_s).value_or(""), viejo);

        const QByteArray cuerpo = catalogoRaro(1200); // five runs
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cuerpo, "application/json"));
        const CargaConCache<Producto> carga = esperar(cargarCatalogoConCache(u"12"_s, nullptr));
        QVERIFY(carga.datos == leidoEntero(cuerpo));
        QCOMPARE(carga.textosBusqueda.size(), carga.datos.size());
        QCOMPARE(carga.textosBusqueda.at(1),
                 calcularTextoBusqueda(camposBusquedaMostrador(carga.datos.at(1))));
        CatalogoCacheService::esperarGuardados();
        QCOMPARE(filasDeCorridas(), 5);
        QCOMPARE(CatalogoCacheService::leer(u"productos"_s, u"12"_s), parsearJson(cuerpo));

        QByteArray cambiado = cuerpo;
        cambiado.replace("Solo lo mínimo 3\"", "Solo lo máximo 3\"");
        entorno.servidor.responder("GET", "/productos/12",
                                   Respuesta::cruda(cambiado, "application/json"));
        CatalogoCompartido::olvidar(); // a new start of the app: only the file knows
        CatalogoCacheService::cerrar();
        CatalogoCacheService::inicializar();
        esperar(cargarCatalogoConCache(u"12"_s, nullptr));
        CatalogoCacheService::esperarGuardados();
        QCOMPARE(filasDeCorridas(), 5);
        const std::optional<QByteArray> guardado =
            CatalogoCacheService::leerAparte(u"productos"_s, u"12"_s);
        QVERIFY(guardado);
        QVERIFY(leidoEntero(*guardado) == leidoEntero(cambiado));

        // Offline, the runs serve the counter.
        entorno.servidor.detener();
        const CargaConCache<Producto> sinRed = esperar(cargarCatalogoConCache(u"12"_s, nullptr));
        QVERIFY(sinRed.desdeCache);
        QVERIFY(sinRed.datos == leidoEntero(cambiado));
    }
};

TOVARAL_PRUEBA(TstCatalogoEnFlujo)
#include "tst_catalogo_en_flujo.moc"
