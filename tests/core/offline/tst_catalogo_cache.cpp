/*
 * Exercises the on-disk catalog cache through its static calls, against a real SQLite file in a
 * temporary folder. The cache is one state shared by the whole process, so init points the box at
 * a fresh folder and cleanup closes it, while each case opens the cache itself if it needs it.
 * Copies go in directly or through the writer queue and come back as Json or as raw bytes.
 * Reopening the cache, or looking at the file from outside it, shows what really reached the disk.
 */
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/json.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;

namespace {
const QString kProductos = QStringLiteral("productos");
const QString k12 = QStringLiteral("12");
} // namespace

class TstCatalogoCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;

private slots:
    void init()
    {
        // Assigning the new folder deletes the one of the test before, so the box in it must
        // already be closed; cleanup sees to that.
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        // A folder that does not exist yet: the store creates it.
        CajaClaveValor::establecerCarpetaParaPruebas(_dir->filePath(QStringLiteral("docs/tvx")));
    }
    void cleanup()
    {
        // Runs also after cases that never opened the cache or closed it themselves, so closing
        // twice has to stay harmless.
        CatalogoCacheService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
    }

    void cerradaNoGuardaNiLee()
    {
        // Nothing opens the cache here. A closed cache drops a write without throwing and answers
        // reads with nothing; the last check shows that the dropped write did not create the file
        // either.
        QVERIFY(!CatalogoCacheService::abierta());
        CatalogoCacheService::guardar(kProductos, k12, Json::array({1}));
        QVERIFY(!CatalogoCacheService::tieneDatos(kProductos, k12));
        QVERIFY(!CatalogoCacheService::leer(kProductos, k12));
        QVERIFY(!QFile::exists(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja())));
    }

    void porEmpresaReemplazaYPersiste()
    {
        CatalogoCacheService::inicializar();
        QVERIFY(!CatalogoCacheService::tieneDatos(kProductos, k12));
        QVERIFY(!CatalogoCacheService::leer(kProductos, k12));

        const Json primera = Json::parse(R"([{"id_producto":"a","stock":3,"precio":10.5}])");
        const Json segunda = Json::parse(R"([{"id_producto":"b","stock":1,"precio":99.0}])");
        const Json empresa = Json::parse(R"({"nombre":"Refacciones Ñandú","rfc":"XAXX010101000"})");
        CatalogoCacheService::guardar(kProductos, k12, primera);
        CatalogoCacheService::guardar(QStringLiteral("empresa_info"), k12, empresa);
        QCOMPARE(CatalogoCacheService::leer(kProductos, k12), primera);
        // Neither half of the key is enough: the same space under another company and the same
        // company under another space both stay empty.
        QVERIFY(!CatalogoCacheService::tieneDatos(kProductos, QStringLiteral("13")));
        QVERIFY(!CatalogoCacheService::leer(kProductos, QStringLiteral("13")));
        QVERIFY(!CatalogoCacheService::tieneDatos(QStringLiteral("clientes"), k12));

        // Same key, different product: a save that merged would leave both "a" and "b" and fail
        // the comparison.
        CatalogoCacheService::guardar(kProductos, k12, segunda);
        QCOMPARE(CatalogoCacheService::leer(kProductos, k12), segunda);

        // Closed and opened again, as between two runs of the app.
        CatalogoCacheService::cerrar();
        // Once closed, nothing is served from memory, so what is read after the next inicializar
        // came from the file.
        QVERIFY(!CatalogoCacheService::leer(kProductos, k12));
        CatalogoCacheService::inicializar();
        QVERIFY(CatalogoCacheService::tieneDatos(kProductos, k12));
        QCOMPARE(CatalogoCacheService::leer(kProductos, k12), segunda);
        QCOMPARE(CatalogoCacheService::leer(QStringLiteral("empresa_info"), k12), empresa);
        CatalogoCacheService::cerrar();

        // The entries as stored: one per space and company, under "<space>_<company>".
        CajaClaveValor caja(CatalogoCacheService::nombreCaja(), Durabilidad::normal);
        // Three saves but two entries, since the second product list took the place of the first.
        QCOMPARE(caja.cantidad(), 2);
        QCOMPARE(caja.leer(QStringLiteral("productos_12")), serializarJson(segunda));
        QVERIFY(caja.contiene(QStringLiteral("empresa_info_12")));
    }

    void valorQueNoEsJsonFallaAlLeer()
    {
        {
            // The inner block destroys this box before the cache opens the same file. Writing
            // through it is what allows a cut text, as guardar takes a finished Json value.
            CajaClaveValor caja(CatalogoCacheService::nombreCaja(), Durabilidad::normal);
            caja.escribir(QStringLiteral("clientes_12"), QByteArrayLiteral("[{\"id\":"));
        }
        CatalogoCacheService::inicializar();
        // Presence is answered without decoding the entry, so it is true even here. Reading throws
        // instead of returning empty, which keeps a broken copy from passing for a missing one.
        QVERIFY(CatalogoCacheService::tieneDatos(QStringLiteral("clientes"), k12));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 CatalogoCacheService::leer(QStringLiteral("clientes"), k12));
    }

    // A large answer is written from the cache's writer thread on a connection of its own while
    // the box stays open here: stored as its bytes, readable at once, one copy on disk.
    void aparteDesdeOtroHilo()
    {
        CatalogoCacheService::inicializar();
        QByteArray grande(3 * 1024 * 1024, '\0');
        // The values run from 0 to 250: i = 1 gives 131, a byte that cannot start a UTF-8
        // character, and i = 2 gives 262 % 251 = 11. The pattern repeats every 251 bytes, out of
        // step with blocks of a power of two, so a misplaced block would show.
        for (qsizetype i = 0; i < grande.size(); ++i)
            grande[i] = char(i * 131 % 251); // not UTF-8: a text column would mangle it
        // The lambda holds its own reference to the bytes while the other thread uses them.
        // Waiting for the task puts the write before the reads below.
        esperar(enColaGuardados([grande] {
            CatalogoCacheService::guardarAparte(kProductos, k12, grande);
            return true;
        }));
        QCOMPARE(esperar(CatalogoCacheService::leerAparteEnCola(kProductos, k12)), grande);
        QVERIFY(CatalogoCacheService::tieneDatos(kProductos, k12));
        const QString ruta = CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja());
        // Measured with the cache still open, so closing it cannot be what emptied the log. A
        // missing log also gives size 0.
        QCOMPARE(QFileInfo(ruta + QStringLiteral("-wal")).size(), 0);
        // The limit is 3,145,728 * 11 / 10 = 3,460,300 bytes: room for SQLite's own pages, but not
        // for a second copy.
        QVERIFY(QFileInfo(ruta).size() < grande.size() * 11 / 10);

        // Rows stored as text by earlier versions read as the same bytes.
        const QByteArray texto = QByteArrayLiteral("[{\"nombre\":\"Bujía\"}]");
        {
            QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                          QStringLiteral("viejo"));
            bd.setDatabaseName(ruta);
            QVERIFY(bd.open());
            QSqlQuery consulta(bd);
            consulta.prepare(QStringLiteral("INSERT INTO caja (clave, valor) VALUES (?, ?)"));
            consulta.addBindValue(QStringLiteral("clientes_12"));
            // Binding a QString makes SQLite store text, where a QByteArray would be stored as a
            // blob. The "í" takes two bytes in UTF-8, so a wrong conversion on reading would show.
            consulta.addBindValue(QString::fromUtf8(texto));
            QVERIFY(consulta.exec());
        }
        // The connection and its query must be gone before the name is removed, hence the block
        // above.
        QSqlDatabase::removeDatabase(QStringLiteral("viejo"));
        QCOMPARE(CatalogoCacheService::leerAparte(QStringLiteral("clientes"), k12), texto);
        QCOMPARE(CatalogoCacheService::leer(QStringLiteral("clientes"), k12),
                 Json::parse(texto.toStdString()));
    }

    // Only a copy: a file that is no box is set aside and the cache starts empty, said once.
    void archivoQueNoEsUnaCajaSeAparta()
    {
        // Opening a file for writing does not create its folder, and no box has created it yet in
        // this test.
        QVERIFY(QDir().mkpath(CajaClaveValor::carpeta()));
        const QByteArray basura(4096, 'x');
        QFile archivo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja()));
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(basura);
        archivo.close();
        CatalogoCacheService::inicializar();
        QVERIFY(CatalogoCacheService::abierta());
        QVERIFY(!CatalogoCacheService::tieneDatos(QStringLiteral("clientes"), k12));
        QVERIFY(CatalogoCacheService::tomarAviso().contains(QStringLiteral("estaba dañada")));
        const QStringList apartados = QDir(CajaClaveValor::carpeta())
                                          .entryList({CatalogoCacheService::nombreCaja() +
                                                      QStringLiteral(".danada-*.sqlite")});
        // Exactly one file set aside, holding the same bytes: the damaged one was moved, neither
        // rewritten nor deleted.
        QCOMPARE(apartados.size(), 1);
        QFile apartado(QDir(CajaClaveValor::carpeta()).filePath(apartados[0]));
        QVERIFY(apartado.open(QIODevice::ReadOnly));
        QCOMPARE(apartado.readAll(), basura);

        // An empty list is still a stored copy: tieneDatos must tell it from having no entry.
        CatalogoCacheService::guardar(QStringLiteral("clientes"), k12, Json::array());
        CatalogoCacheService::cerrar();
        CatalogoCacheService::inicializar();
        QVERIFY(CatalogoCacheService::tieneDatos(QStringLiteral("clientes"), k12));
        QVERIFY(CatalogoCacheService::tomarAviso().isEmpty());
    }

    // A folder that cannot hold the box is no damage to set aside: it stops the start.
    void carpetaImposibleNoAbre()
    {
        QTemporaryDir base;
        // A plain file sits where the path needs a folder, so "estorbo/cajas" cannot be created.
        QFile estorbo(base.filePath(QStringLiteral("estorbo")));
        QVERIFY(estorbo.open(QIODevice::WriteOnly));
        CajaClaveValor::establecerCarpetaParaPruebas(base.filePath(QStringLiteral("estorbo/cajas")));
        QVERIFY_THROWS_EXCEPTION(ErrorCaja, CatalogoCacheService::inicializar());
        QVERIFY(!CatalogoCacheService::abierta());
        QVERIFY(CatalogoCacheService::tomarAviso().isEmpty());
    }

    // A copy written now wins over one a load queued a moment before (a sale's stock write
    // after the page's own load): the queued one must not land over it.
    void escrituraNuevaGanaALaEncolada()
    {
        CatalogoCacheService::inicializar();
        Json vieja = Json::array();
        // 20,000 products make the queued write slow enough to be still waiting or under way when
        // the direct one comes.
        for (int i = 0; i < 20000; ++i)
            vieja.push_back(Json{{"id_producto", std::to_string(i)}, {"stock_actual", 9}});
        const QByteArray cuerpoViejo = serializarJson(vieja);
        const Json nueva = Json::array({Json{{"id_producto", "a2"}, {"stock_actual", 0}}});
        // The outcome depends on timing, so the race is run ten times. From the second round on,
        // the old body is queued over a file that already holds the new one.
        for (int vuelta = 0; vuelta < 10; ++vuelta) {
            CatalogoCacheService::guardarAparteEnCola(kProductos, k12, cuerpoViejo);
            CatalogoCacheService::guardar(kProductos, k12, nueva);
            QCOMPARE(CatalogoCacheService::leer(kProductos, k12), nueva);
        }
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstCatalogoCache)
#include "tst_catalogo_cache.moc"
