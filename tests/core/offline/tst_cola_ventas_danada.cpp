// A queue file damaged on disk: the sales that can still be read are sent once each, the person is
// told what was lost, and the damaged file is kept as it was.
#include "con_cola_ventas.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/plataforma/caja_clave_valor.h"

#include "esperar_tarea.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "ventas_de_prueba.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;

namespace {

const QString kVentaA = QStringLiteral("1a7d5d1e-0000-4000-8000-00000000000a");
const QString kVentaB = QStringLiteral("1b7d5d1e-0000-4000-8000-00000000000b");
const QString kVentaC = QStringLiteral("1c7d5d1e-0000-4000-8000-00000000000c");
constexpr qsizetype kPagina = 4096;
// The file's first page, with the header that makes it a database.
const QString kPrimeraPagina = QStringLiteral("primera");

// A sale of `lineas` lines: with many, each record fills most of a page of its own.
VentaPendiente ventaDeLineas(const QString &id, int lineas)
{
    VentaPendiente venta = ventaDePrueba(id);
    Json detalles = Json::array();
    for (int i = 0; i < lineas; ++i) {
        Json detalle = venta.payload["detalles"][0];
        detalle["id_producto"] = aStd(QStringLiteral("balata-%1-ñ").arg(i));
        detalles.push_back(detalle);
    }
    venta.payload["detalles"] = detalles;
    return venta;
}

// SQLite's own verdict on a file, through a connection of the test's.
QString revisionSqlite(const QString &ruta)
{
    const QString nombre = QStringLiteral("prueba_integridad");
    QString resultado;
    {
        QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        bd.setDatabaseName(ruta);
        if (bd.open()) {
            QSqlQuery consulta(bd);
            if (consulta.exec(QStringLiteral("PRAGMA integrity_check")) && consulta.next())
                resultado = consulta.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(nombre);
    return resultado;
}

QByteArray leerArchivo(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// The table leaf page that holds a sale's record, or 0.
qsizetype paginaDe(const QByteArray &archivo, const QString &id)
{
    const QByteArray marca = QByteArray("\"idVentaLocal\":\"").append(id.toUtf8());
    for (qsizetype pagina = 1; pagina * kPagina < archivo.size(); ++pagina) {
        const QByteArray bytes = archivo.mid(pagina * kPagina, kPagina);
        if (quint8(bytes[0]) == 0x0d && bytes.contains(marca))
            return pagina + 1;
    }
    return 0;
}

} // namespace

class TstColaVentasDanada : public QObject
{
    Q_OBJECT

    ConColaVentas _cola;

private slots:
    void init() { QVERIFY(_cola.iniciar(ConColaVentas::Cola::porAbrir)); }
    void cleanup() { _cola.terminar(); }

    void paginaDanada_data()
    {
        QTest::addColumn<int>("lineas");
        QTest::addColumn<QString>("danada"); // whose page is damaged; empty: the table's root
        QTest::addColumn<QStringList>("recuperadas");
        QTest::addColumn<QString>("dicho");

        // Three large sales: the table's first page only points to the pages that hold them.
        QTest::newRow("raíz de la tabla")
            << 30 << QString() << QStringList{kVentaA, kVentaB, kVentaC}
            << QStringLiteral("Se recuperaron 3 ventas");
        QTest::newRow("hoja de una venta")
            << 30 << kVentaB << QStringList{kVentaA, kVentaC}
            << QStringLiteral("No se pudo leer 1 venta que esperaba en la cola (identificador ") +
                   kVentaB;
        // SQLite no longer sees a database; the pages after the first still hold every sale.
        QTest::newRow("primera página")
            << 30 << kPrimeraPagina << QStringList{kVentaA, kVentaB, kVentaC}
            << QStringLiteral("Se recuperaron 3 ventas");
        // Three small sales all on the table's first page: gone, but their ids are still known.
        QTest::newRow("tabla de una hoja")
            << 1 << QString() << QStringList()
            << QStringLiteral("No se pudieron leer 3 ventas que esperaban en la cola "
                              "(identificadores %1, %2, %3)")
                   .arg(kVentaA, kVentaB, kVentaC);
    }

    void paginaDanada()
    {
        QFETCH(int, lineas);
        QFETCH(QString, danada);
        QFETCH(QStringList, recuperadas);
        QFETCH(QString, dicho);

        ColaVentasService::inicializar();
        for (const QString &id : {kVentaA, kVentaB, kVentaC})
            ColaVentasService::encolar(ventaDeLineas(id, lineas));
        ColaVentasService::cerrar();

        const QString ruta = CajaClaveValor::rutaDe(ColaVentasService::nombreCaja());
        QByteArray archivo = leerArchivo(ruta);
        const qsizetype pagina = danada.isEmpty()           ? 2
                                 : danada == kPrimeraPagina ? 1
                                                            : paginaDe(archivo, danada);
        QVERIFY(pagina >= 1);
        QRandomGenerator azar(62);
        for (qsizetype i = (pagina - 1) * kPagina; i < pagina * kPagina; ++i)
            archivo[i] = char(azar.bounded(256));
        {
            QFile salida(ruta);
            QVERIFY(salida.open(QIODevice::WriteOnly));
            QCOMPARE(salida.write(archivo), archivo.size());
        }

        ColaVentasService::inicializar();
        QVERIFY(ColaVentasService::abierta());

        // Told once, in words, with the count and where the damaged file went.
        const QString aviso = ColaVentasService::tomarAviso();
        QVERIFY2(aviso.contains(QStringLiteral("estaba dañado")), qPrintable(aviso));
        QVERIFY2(aviso.contains(dicho), qPrintable(aviso));
        QVERIFY(ColaVentasService::tomarAviso().isEmpty());
        const QStringList apartados =
            QDir(_cola.carpeta())
                .entryList({ColaVentasService::nombreCaja() + QStringLiteral(".danada-*.sqlite")});
        QCOMPARE(apartados.size(), 1);
        const QString apartado = QDir(_cola.carpeta()).filePath(apartados[0]);
        QVERIFY2(aviso.contains(QDir::toNativeSeparators(apartado)), qPrintable(aviso));
        QCOMPARE(leerArchivo(apartado), archivo);

        // The fresh queue is sound and holds exactly the sales read back.
        QCOMPARE(revisionSqlite(ruta), QStringLiteral("ok"));
        QStringList enCola;
        for (const VentaPendiente &venta : ColaVentasService::obtenerPendientes())
            enCola << venta.idVentaLocal;
        QCOMPARE(enCola, recuperadas);

        // Each recovered sale reaches the server once, as it was charged.
        _cola->responder("POST", "/ventas", Respuesta::json(ventaCreadaDePrueba(), 201));
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), recuperadas.size());
        const QList<Solicitud> enviadas = _cola->solicitudesA("/ventas", "POST");
        QCOMPARE(enviadas.size(), recuperadas.size());
        for (qsizetype i = 0; i < enviadas.size(); ++i)
            QCOMPARE(enviadas[i].cuerpo,
                     serializarJson(ventaDeLineas(recuperadas[i], lineas).payload));
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);

        // New sales go into the fresh file, and the next start finds nothing to say.
        ColaVentasService::encolar(
            ventaDePrueba(QStringLiteral("1d7d5d1e-0000-4000-8000-0000000d")));
        ColaVentasService::cerrar();
        ColaVentasService::inicializar();
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);
        QVERIFY(ColaVentasService::tomarAviso().isEmpty());
        QCOMPARE(leerArchivo(apartado), archivo);
    }

    // A change of files cut short by a crash is finished, or undone, by the next start.
    void cambioInterrumpido()
    {
        ColaVentasService::inicializar();
        ColaVentasService::encolar(ventaDePrueba(kVentaA));
        ColaVentasService::cerrar();
        const QString ruta = CajaClaveValor::rutaDe(ColaVentasService::nombreCaja());

        // Half written: it goes, and the queue is the one that was there.
        const QString enCurso =
            CajaClaveValor::rutaDe(ColaVentasService::nombreCaja() + QStringLiteral(".rescatando"));
        QVERIFY(QFile::copy(ruta, enCurso));
        ColaVentasService::inicializar();
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);
        QVERIFY(!QFile::exists(enCurso));
        ColaVentasService::cerrar();

        // Whole (the damaged file already copied aside): it takes the queue's place.
        {
            CajaClaveValor otra(ColaVentasService::nombreCaja() + QStringLiteral(".rescate"),
                                Durabilidad::completa);
            otra.escribir(kVentaB, serializarJson(ventaDePrueba(kVentaB).toJson()));
        }
        ColaVentasService::inicializar();
        QCOMPARE(ColaVentasService::obtenerPendientes().size(), 1);
        QCOMPARE(ColaVentasService::obtenerPendientes()[0].idVentaLocal, kVentaB);
        QCOMPARE(revisionSqlite(ruta), QStringLiteral("ok"));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstColaVentasDanada)
#include "tst_cola_ventas_danada.moc"
