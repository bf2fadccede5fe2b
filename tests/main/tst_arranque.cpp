// Start-up order and the two error hooks, on the app's own QApplication subclass.
#include "catalogo_prueba.h"
#include "core/models/producto.h"
#include "core/network/api_service.h"
#include "core/offline/carga_con_cache.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "main/app_main.h"

#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"
#include "ventas_de_prueba.h"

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
    ErrorDePrueba() : std::runtime_error("falla de prueba") {}
};

QByteArray leerArchivo(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

void escribirArchivo(const QString &ruta, const QByteArray &bytes)
{
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(archivo.write(bytes), bytes.size());
}

// Group and others may neither read nor write it.
bool soloDelUsuario(const QString &ruta)
{
    return (QFile::permissions(ruta) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther)) == 0;
}

const QString kVentaAnterior = u"2a7d5d1e-0000-4000-8000-00000000000a"_s;
const QString kOtraVentaAnterior = u"2b7d5d1e-0000-4000-8000-00000000000b"_s;

// What an older version left in `carpeta`: two sales waiting (in the log only, as a crash
// leaves them) and a catalog copy.
void datosDeVersionAnterior(const QString &carpeta)
{
    CajaClaveValor::establecerCarpetaParaPruebas(carpeta);
    CatalogoCacheService::inicializar();
    CatalogoCacheService::guardar(u"productos"_s, u"12"_s,
                                  Json::array({productoJson({u"p1"_s, u"Balata"_s})}));
    CatalogoCacheService::cerrar();
    ColaVentasService::inicializar();
    ColaVentasService::encolar(test::ventaDePrueba(kVentaAnterior));
    ColaVentasService::encolar(test::ventaDePrueba(kOtraVentaAnterior));
    const QString cola = CajaClaveValor::rutaDe(ColaVentasService::nombreCaja());
    const QByteArray base = leerArchivo(cola);
    const QByteArray diario = leerArchivo(cola + u"-wal"_s);
    ColaVentasService::cerrar();
    QVERIFY(!diario.isEmpty());
    escribirArchivo(cola, base);
    escribirArchivo(cola + u"-wal"_s, diario);
    CajaClaveValor::establecerCarpetaParaPruebas({});
}

// An older folder with what an older version left there, and the new one; the boxes close and
// the folders are given back when it goes.
struct CarpetasDeMudanza
{
    QTemporaryDir anterior;
    QTemporaryDir nueva;

    CarpetasDeMudanza() { datosDeVersionAnterior(anterior.path()); }
    ~CarpetasDeMudanza()
    {
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas(QString());
    }
    bool validas() const { return anterior.isValid() && nueva.isValid(); }
    QString enAnterior(const QString &archivo) const
    {
        return QDir(anterior.path()).filePath(archivo);
    }
    QString enNueva(const QString &archivo) const { return QDir(nueva.path()).filePath(archivo); }
};

QStringList idsEnCola()
{
    QStringList ids;
    for (const VentaPendiente &venta : ColaVentasService::obtenerPendientes())
        ids << venta.idVentaLocal;
    return ids;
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
        QTRY_COMPARE_WITH_TIMEOUT(servidor.cuenta(QStringLiteral("/errores/reportar-cliente")), 1,
                                  10000);
        QCOMPARE(servidor.ultima().json->at("tipo_excepcion"),
                 Json("(anonymous namespace)::ErrorDePrueba"));
        QCOMPARE(servidor.ultima().json->at("mensaje"), Json("falla de prueba"));

        // An exception of a coroutine nobody awaits: one more report.
        lanzarSinEsperar(tareaQueFalla());
        QTRY_COMPARE_WITH_TIMEOUT(servidor.cuenta(QStringLiteral("/errores/reportar-cliente")), 2,
                                  10000);
        QCOMPARE(servidor.ultima().json->at("tipo_excepcion"),
                 Json("(anonymous namespace)::ErrorDePrueba"));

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
        // It names this user's process: for the user only.
        QVERIFY(soloDelUsuario(QDir(carpeta.path()).filePath(u"tovaral.lock"_s)));
        primera.candado.reset();
        QVERIFY(bloquearInstancia(carpeta.path()).candado);
    }

    // The first start after the working files left the documents folder: the queue with its
    // log and the catalog copy come to the new folder as they were, the older lock goes, and
    // the waiting sales reach the server once, from the new place.
    void datosDeLaCarpetaAnterior()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        EntornoAislado entorno(servidor.url());
        const CarpetasDeMudanza carpetas;
        QVERIFY(carpetas.validas());
        const QTemporaryDir &anterior = carpetas.anterior;
        const QTemporaryDir &nueva = carpetas.nueva;
        const QString cola = ColaVentasService::nombreCaja() + u".sqlite"_s;
        const QByteArray base = leerArchivo(carpetas.enAnterior(cola));
        const QByteArray diario = leerArchivo(carpetas.enAnterior(cola + u"-wal"_s));
        {
            // A lock of an older copy that died.
            QFile candado(carpetas.enAnterior(u"tovaral.lock"_s));
            QVERIFY(candado.open(QIODevice::WriteOnly));
        }

        CajaClaveValor::establecerCarpetaParaPruebas(nueva.path(), anterior.path());
        CandadoInstancia instancia = bloquearInstancia(CajaClaveValor::carpeta());
        traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        QVERIFY2(instancia.candado, qPrintable(instancia.falla));
        QVERIFY(!instancia.candadoAnterior);
        QCOMPARE(CajaClaveValor::carpeta(), nueva.path());
        QCOMPARE(QDir(anterior.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(leerArchivo(carpetas.enNueva(cola)), base);
        QCOMPARE(leerArchivo(carpetas.enNueva(cola + u"-wal"_s)), diario);
        for (const QString &archivo : QDir(nueva.path()).entryList(QDir::Files))
            QVERIFY2(soloDelUsuario(carpetas.enNueva(archivo)), qPrintable(archivo));

        auto raiz = prepararApp(*qApp);
        QVERIFY(tomarAvisosDeArranque().isEmpty());
        QVERIFY(CatalogoCacheService::tieneDatos(u"productos"_s, u"12"_s));
        QCOMPARE(idsEnCola(), (QStringList{kVentaAnterior, kOtraVentaAnterior}));
        servidor.responder("POST", "/ventas", Respuesta::json(test::ventaCreadaDePrueba(), 201));
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 2);
        QCOMPARE(servidor.cuenta(u"/ventas"_s, "POST"), 2);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        raiz.reset();
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();

        // Nothing more to move, nor to say, next time.
        instancia = {};
        instancia = bloquearInstancia(CajaClaveValor::carpeta());
        traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        QVERIFY(instancia.candado);
        raiz = prepararApp(*qApp);
        QVERIFY(tomarAvisosDeArranque().isEmpty());
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(servidor.cuenta(u"/ventas"_s, "POST"), 2);
    }

    // A queue already in the new folder is never replaced: the older queue's sales join it,
    // each under its own local id (the one already there as it stands), and are sent once each;
    // the older file is set aside as it was, and nothing comes back at the next start.
    void colaAnteriorSeFusiona()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        EntornoAislado entorno(servidor.url());
        const CarpetasDeMudanza carpetas;
        QVERIFY(carpetas.validas());
        const QString cola = ColaVentasService::nombreCaja() + u".sqlite"_s;
        const QByteArray base = leerArchivo(carpetas.enAnterior(cola));
        const QByteArray diario = leerArchivo(carpetas.enAnterior(cola + u"-wal"_s));
        const QString venta = u"3c7d5d1e-0000-4000-8000-00000000000c"_s;
        CajaClaveValor::establecerCarpetaParaPruebas(carpetas.nueva.path());
        ColaVentasService::inicializar();
        ColaVentasService::encolar(test::ventaDePrueba(venta));
        // One of the older queue's sales, already here in a newer state.
        ColaVentasService::encolar(test::ventaDePrueba(kVentaAnterior, 999.0));
        ColaVentasService::cerrar();

        CajaClaveValor::establecerCarpetaParaPruebas(carpetas.nueva.path(),
                                                     carpetas.anterior.path());
        CandadoInstancia instancia = bloquearInstancia(CajaClaveValor::carpeta());
        traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        QVERIFY2(instancia.candado, qPrintable(instancia.falla));
        QCOMPARE(CajaClaveValor::carpeta(), carpetas.nueva.path());
        const QStringList avisos = tomarAvisosDeArranque();
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains(u"Se agregó 1 venta de ese archivo"_s), qPrintable(avisos[0]));
        QVERIFY(avisos[0].contains(QDir::toNativeSeparators(carpetas.enAnterior(cola))));

        // The older file and its log, set aside unchanged where they were.
        QVERIFY(!QFileInfo::exists(carpetas.enAnterior(cola)));
        const QStringList apartados =
            QDir(carpetas.anterior.path())
                .entryList({ColaVentasService::nombreCaja() + u".fusionada-*.sqlite"_s});
        QCOMPARE(apartados.size(), 1);
        QCOMPARE(leerArchivo(carpetas.enAnterior(apartados[0])), base);
        QCOMPARE(leerArchivo(carpetas.enAnterior(apartados[0] + u"-wal"_s)), diario);
        QVERIFY(avisos[0].contains(QDir::toNativeSeparators(carpetas.enAnterior(apartados[0]))));
        QVERIFY(
            QFileInfo::exists(carpetas.enNueva(CatalogoCacheService::nombreCaja() + u".sqlite"_s)));

        auto raiz = prepararApp(*qApp);
        QVERIFY(tomarAvisosDeArranque().isEmpty());
        QCOMPARE(idsEnCola(), (QStringList{kVentaAnterior, kOtraVentaAnterior, venta}));
        for (const VentaPendiente &pendiente : ColaVentasService::obtenerPendientes())
            QCOMPARE(pendiente.payload["pagos"][0]["monto"].get<double>(),
                     pendiente.idVentaLocal == kVentaAnterior ? 999.0 : 150.5);
        servidor.responder("POST", "/ventas", Respuesta::json(test::ventaCreadaDePrueba(), 201));
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 3);
        QStringList enviadas;
        for (const Solicitud &solicitud : servidor.solicitudesA(u"/ventas"_s, "POST"))
            enviadas << QString::fromStdString(
                solicitud.json->at("id_venta_local").get<std::string>());
        enviadas.sort();
        QCOMPARE(enviadas, (QStringList{kVentaAnterior, kOtraVentaAnterior, venta}));
        raiz.reset();
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();

        // Merged once: nothing to say or send at the next start.
        instancia = {};
        instancia = bloquearInstancia(CajaClaveValor::carpeta());
        traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        raiz = prepararApp(*qApp);
        QVERIFY(tomarAvisosDeArranque().isEmpty());
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(servidor.cuenta(u"/ventas"_s, "POST"), 3);
    }

    // A move that fails leaves every file where it was, says so, and the app keeps using them
    // until a later start moves them.
    void mudanzaFallidaNoPierde()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("needs a process file-size limit");
#else
        const CarpetasDeMudanza carpetas;
        QVERIFY(carpetas.validas());
        const QTemporaryDir &anterior = carpetas.anterior;
        const QTemporaryDir &nueva = carpetas.nueva;
        const QStringList antes = QDir(anterior.path()).entryList(QDir::Files);
        QMap<QString, QByteArray> contenidoAntes;
        for (const QString &archivo : antes)
            contenidoAntes.insert(archivo, leerArchivo(carpetas.enAnterior(archivo)));

        CajaClaveValor::establecerCarpetaParaPruebas(nueva.path(), anterior.path());
        CandadoInstancia instancia = bloquearInstancia(CajaClaveValor::carpeta());
        QVERIFY(instancia.candado);
        {
            const SinEscribirArchivos sinEscribir;
            traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        }
        QVERIFY(instancia.candado);
        const QString aviso = tomarAvisosDeArranque().join(u"\n"_s);

        // Nothing moved, nothing lost: every file as it was, and the app runs on them.
        QCOMPARE(CajaClaveValor::carpeta(), anterior.path());
        QCOMPARE(QDir(anterior.path()).entryList(QDir::Files), antes);
        for (const QString &archivo : antes)
            QCOMPARE(leerArchivo(carpetas.enAnterior(archivo)), contenidoAntes.value(archivo));
        QCOMPARE(QDir(nueva.path()).entryList(QDir::Files), QStringList{u"tovaral.lock"_s});
        QVERIFY2(aviso.contains(u"No pudo moverlos ahí"_s), qPrintable(aviso));
        QVERIFY2(aviso.contains(QDir::toNativeSeparators(anterior.path())), qPrintable(aviso));
        ColaVentasService::inicializar();
        QCOMPARE(idsEnCola(), (QStringList{kVentaAnterior, kOtraVentaAnterior}));
        ColaVentasService::cerrar();

        // The next start moves them.
        instancia = {};
        CajaClaveValor::establecerCarpetaParaPruebas(nueva.path(), anterior.path());
        instancia = bloquearInstancia(CajaClaveValor::carpeta());
        traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        QVERIFY(tomarAvisosDeArranque().isEmpty());
        QCOMPARE(CajaClaveValor::carpeta(), nueva.path());
        ColaVentasService::inicializar();
        QCOMPARE(idsEnCola(), (QStringList{kVentaAnterior, kOtraVentaAnterior}));
#endif
    }

    // What a move cut short left in the new folder (an older version's copy of the log under
    // its own name, or this one's temporary copies) is no queue: after a move that fails and
    // a day on the old folder, a later start moves the queue with every sale, and the leftovers
    // are gone.
    void restoDeMudanzaCortada_data()
    {
        QTest::addColumn<bool>("temporales");
        QTest::newRow("copia del diario de una versión anterior") << false;
        QTest::newRow("copias temporales") << true;
    }

    void restoDeMudanzaCortada()
    {
        QFETCH(bool, temporales);
#if !defined(Q_OS_UNIX)
        QSKIP("needs a process file-size limit");
#else
        const CarpetasDeMudanza carpetas;
        QVERIFY(carpetas.validas());
        const QString cola = ColaVentasService::nombreCaja() + u".sqlite"_s;
        const QByteArray diario = leerArchivo(carpetas.enAnterior(cola + u"-wal"_s));
        if (temporales) {
            escribirArchivo(carpetas.enNueva(cola + u"-wal.mudando"_s), diario);
            escribirArchivo(carpetas.enNueva(cola + u".mudando"_s),
                            leerArchivo(carpetas.enAnterior(cola)).first(1000));
        } else {
            escribirArchivo(carpetas.enNueva(cola + u"-wal"_s), diario);
        }

        CajaClaveValor::establecerCarpetaParaPruebas(carpetas.nueva.path(),
                                                     carpetas.anterior.path());
        CandadoInstancia instancia = bloquearInstancia(CajaClaveValor::carpeta());
        QVERIFY(instancia.candado);
        {
            const SinEscribirArchivos sinEscribir;
            traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        }
        QCOMPARE(CajaClaveValor::carpeta(), carpetas.anterior.path());
        QVERIFY(tomarAvisosDeArranque().join(u"\n"_s).contains(u"No pudo moverlos ahí"_s));
        // The day goes on in the old folder.
        const QString otraVenta = u"4d7d5d1e-0000-4000-8000-00000000000d"_s;
        ColaVentasService::inicializar();
        ColaVentasService::encolar(test::ventaDePrueba(otraVenta));
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();

        instancia = {};
        CajaClaveValor::establecerCarpetaParaPruebas(carpetas.nueva.path(),
                                                     carpetas.anterior.path());
        instancia = bloquearInstancia(CajaClaveValor::carpeta());
        traerDatosAnteriores(instancia, CajaClaveValor::carpetaAnterior());
        const QString aviso = tomarAvisosDeArranque().join(u"\n"_s);
        QVERIFY2(aviso.isEmpty(), qPrintable(aviso));
        QCOMPARE(CajaClaveValor::carpeta(), carpetas.nueva.path());
        QVERIFY(!QFileInfo::exists(carpetas.enAnterior(cola)));
        QCOMPARE(QDir(carpetas.nueva.path()).entryList({u"*.mudando*"_s}, QDir::Files),
                 QStringList());
        ColaVentasService::inicializar();
        QCOMPARE(idsEnCola(), (QStringList{kVentaAnterior, kOtraVentaAnterior, otraVenta}));
#endif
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
