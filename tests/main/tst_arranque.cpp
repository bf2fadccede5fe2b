// Start-up order and the two error hooks, on the app's own QApplication subclass.
#include "catalogo_prueba.h"
#include "core/models/producto.h"
#include "core/network/api_service.h"
#include "core/offline/carga_con_cache.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "main/app_main.h"

#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"

#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <qcoro/qcorotimer.h>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {
class ErrorDePrueba : public std::runtime_error
{
public:
    ErrorDePrueba()
        : std::runtime_error("falla de prueba")
    {
    }
};

QByteArray leerArchivo(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

QCoro::Task<CargaConCache<Producto>> cargarProductos()
{
    return cargarConCache<Producto>(u"/productos/12"_s, u"productos"_s, u"12"_s,
                                    decodificadorDe<Producto>());
}

// Writes to files fail as on a full disk while it lives (the process may not grow any file).
class SinEscribirArchivos
{
public:
    SinEscribirArchivos()
    {
#if defined(Q_OS_UNIX)
        _senal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_antes);
        rlimit ninguno = _antes;
        ninguno.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &ninguno);
#endif
    }
    ~SinEscribirArchivos()
    {
#if defined(Q_OS_UNIX)
        setrlimit(RLIMIT_FSIZE, &_antes);
        std::signal(SIGXFSZ, _senal);
#endif
    }
    SinEscribirArchivos(const SinEscribirArchivos &) = delete;
    SinEscribirArchivos &operator=(const SinEscribirArchivos &) = delete;

private:
#if defined(Q_OS_UNIX)
    rlimit _antes{};
    void (*_senal)(int) = nullptr;
#endif
};

QCoro::Task<> tareaQueFalla()
{
    QTimer temporizador;
    temporizador.start(10);
    co_await temporizador;
    throw ErrorDePrueba();
}
} // namespace

class TstArranque : public QObject
{
    Q_OBJECT
private slots:
    void ordenDeArranqueYGanchos()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        EntornoAislado entorno(servidor.url());
        servidor.responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
        QTemporaryDir cajas;
        CajaClaveValor::establecerCarpetaParaPruebas(cajas.path());

        QVERIFY(!ganchosDeErrorInstalados());
        auto raiz = prepararApp(*qApp);
        QCOMPARE(trazaArranque(), (QStringList{QStringLiteral("qt"), QStringLiteral("locale"),
                                               QStringLiteral("traducciones"),
                                               QStringLiteral("cache"), QStringLiteral("cola"),
                                               QStringLiteral("ganchos"), QStringLiteral("raiz")}));
        QVERIFY(CatalogoCacheService::abierta());
        QVERIFY(ColaVentasService::abierta());
        // Qt's own dialogs speak Spanish.
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), u"Imprimir"_s);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), u"Abrir"_s);

        // An exception thrown in a slot: one report, and the loop goes on.
        QTimer::singleShot(0, qApp, [] { throw ErrorDePrueba(); });
        QTRY_COMPARE_WITH_TIMEOUT(servidor.cuenta(QStringLiteral("/errores/reportar-cliente")), 1, 10000);
        QCOMPARE(servidor.ultima().json->at("tipo_excepcion"), Json("(anonymous namespace)::ErrorDePrueba"));
        QCOMPARE(servidor.ultima().json->at("mensaje"), Json("falla de prueba"));

        // An exception of a coroutine nobody awaits: one more report.
        lanzarSinEsperar(tareaQueFalla());
        QTRY_COMPARE_WITH_TIMEOUT(servidor.cuenta(QStringLiteral("/errores/reportar-cliente")), 2, 10000);
        QCOMPARE(servidor.ultima().json->at("tipo_excepcion"), Json("(anonymous namespace)::ErrorDePrueba"));

        bool sigueVivo = false;
        QTimer::singleShot(0, qApp, [&] { sigueVivo = true; });
        QTRY_VERIFY(sigueVivo);
        raiz.reset();
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas(QString());
    }

    // A second copy finds the first one's lock and stops; once the first ends, a copy starts.
    void unaSolaCopiaPorUsuario()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        CandadoInstancia primera = bloquearInstancia(carpeta.path());
        QVERIFY(primera.candado);
        QVERIFY(primera.falla.isEmpty());
        const CandadoInstancia segunda = bloquearInstancia(carpeta.path());
        QVERIFY(!segunda.candado);
        QCOMPARE(segunda.falla, textoYaAbierta());
        primera.candado.reset();
        QVERIFY(bloquearInstancia(carpeta.path()).candado);
    }

    // Only a running copy's lock says the app is open; any other failure says what failed.
    void candadoQueNoSeCrea_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<qint64>("espacioLibre"); // -1: the disk's own
        QTest::addColumn<QString>("dicho");
        QTest::newRow("archivo en lugar de la carpeta")
            << u"archivo"_s << qint64(-1) << u"no pudo crear la carpeta de sus datos"_s;
        QTest::newRow("disco lleno sin carpeta")
            << u"archivo"_s << qint64(0) << u"el disco donde guarda sus datos está lleno"_s;
        QTest::newRow("disco lleno al escribir el candado")
            << u"escritura"_s << qint64(0) << u"el disco donde guarda sus datos está lleno"_s;
        QTest::newRow("escritura fallida con espacio")
            << u"escritura"_s << qint64(-1) << u"no pudo crear su archivo de bloqueo"_s;
        QTest::newRow("carpeta sin permiso")
            << u"permiso"_s << qint64(-1)
            << u"no tiene permiso para escribir en la carpeta de sus datos"_s;
    }

    void candadoQueNoSeCrea()
    {
        QFETCH(QString, caso);
        QFETCH(qint64, espacioLibre);
        QFETCH(QString, dicho);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        QString carpeta = base.filePath(u"datos"_s);
        QVERIFY(QDir().mkpath(carpeta));
        if (caso == u"archivo"_s) {
            // Something else already has the folder's name.
            QFile estorbo(base.filePath(u"estorbo"_s));
            QVERIFY(estorbo.open(QIODevice::WriteOnly));
            carpeta = base.filePath(u"estorbo/datos"_s);
        } else if (caso == u"permiso"_s) {
#if defined(Q_OS_UNIX)
            if (geteuid() == 0)
                QSKIP("root writes into a folder without write permission");
#endif
            QVERIFY(QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::ExeOwner));
        }
        establecerEspacioLibreParaPruebas(espacioLibre);
        auto restaurar = qScopeGuard([&] {
            establecerEspacioLibreParaPruebas(-1);
            QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        CandadoInstancia intento;
        if (caso == u"escritura"_s) {
#if !defined(Q_OS_UNIX)
            QSKIP("needs a process file-size limit");
#endif
            const SinEscribirArchivos sinEscribir;
            intento = bloquearInstancia(carpeta);
        } else {
            intento = bloquearInstancia(carpeta);
        }
        QVERIFY(!intento.candado);
        QVERIFY2(intento.falla.contains(dicho), qPrintable(intento.falla));
        QVERIFY2(intento.falla.contains(QDir::toNativeSeparators(carpeta)),
                 qPrintable(intento.falla));
        QVERIFY(!intento.falla.contains(u"ya está abierto"_s));
    }

    // A lock file that names no process (cut short by a full disk) holds nobody back.
    void candadoSinDuenoSeRetoma()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QFile vacio(QDir(carpeta.path()).filePath(u"tovaral.lock"_s));
        QVERIFY(vacio.open(QIODevice::WriteOnly));
        vacio.close();
        const CandadoInstancia intento = bloquearInstancia(carpeta.path());
        QVERIFY2(intento.candado, qPrintable(intento.falla));
    }

    // A damaged catalog copy never keeps the counter from starting: it is set aside, the cache
    // starts empty and fills from the server, and the person is told once.
    void copiaDelCatalogoDanada()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        EntornoAislado entorno(servidor.url());
        QTemporaryDir cajas;
        QVERIFY(cajas.isValid());
        CajaClaveValor::establecerCarpetaParaPruebas(cajas.path());
        auto restaurar = qScopeGuard([] {
            ColaVentasService::cerrar();
            CatalogoCacheService::cerrar();
            CajaClaveValor::establecerCarpetaParaPruebas(QString());
        });
        QByteArray basura(3 * 4096, Qt::Uninitialized);
        QRandomGenerator azar(62);
        for (char &byte : basura)
            byte = char(azar.bounded(256));
        const QString ruta = CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja());
        {
            QFile archivo(ruta);
            QVERIFY(archivo.open(QIODevice::WriteOnly));
            QCOMPARE(archivo.write(basura), basura.size());
        }

        auto raiz = prepararApp(*qApp);
        QVERIFY(raiz);
        QVERIFY(CatalogoCacheService::abierta());
        QVERIFY(ColaVentasService::abierta());
        const QStringList avisos = tomarAvisosDeArranque();
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains(u"copia del catálogo"_s), qPrintable(avisos[0]));
        const QStringList apartados =
            QDir(cajas.path())
                .entryList({CatalogoCacheService::nombreCaja() + u".danada-*.sqlite"_s});
        QCOMPARE(apartados.size(), 1);
        QCOMPARE(leerArchivo(QDir(cajas.path()).filePath(apartados[0])), basura);
        QVERIFY(avisos[0].contains(
            QDir::toNativeSeparators(QDir(cajas.path()).filePath(apartados[0]))));

        // The person sees it over the app.
        mostrarAvisosDeArranque(*raiz, avisos);
        QMessageBox *caja = nullptr;
        QTRY_VERIFY((caja = raiz->findChild<QMessageBox *>()) != nullptr);
        QCOMPARE(caja->text(), avisos[0]);
        caja->close();

        // The empty copy fills from the server and serves the next offline load.
        const QByteArray productos =
            QByteArray::fromStdString(Json::array({productoJson({u"p1"_s, u"Balata"_s})}).dump());
        servidor.responder("GET", "/productos/12", Respuesta::cruda(productos, "application/json"));
        QVERIFY(!esperar(cargarProductos()).desdeCache);
        ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
        const CargaConCache<Producto> sinConexion = esperar(cargarProductos());
        QVERIFY(sinConexion.desdeCache);
        QCOMPARE(sinConexion.datos.size(), 1);

        // Said once: the next start finds a sound copy.
        raiz.reset();
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();
        raiz = prepararApp(*qApp);
        QVERIFY(tomarAvisosDeArranque().isEmpty());
        QVERIFY(CatalogoCacheService::tieneDatos(u"productos"_s, u"12"_s));
        raiz.reset();
    }
};

int main(int argc, char **argv)
{
    AplicacionTovaral app(argc, argv);
    TstArranque prueba;
    return QTest::qExec(&prueba, argc, argv);
}
#include "tst_arranque.moc"
