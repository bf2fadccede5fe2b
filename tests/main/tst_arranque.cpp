// Start-up order and the two error hooks, on the app's own QApplication subclass.
#include "core/network/api_service.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "main/app_main.h"

#include "entorno_pruebas.h"
#include "servidor_falso.h"

#include <QLockFile>
#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>
#include <QTimer>
#include <QtTest>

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
        auto primera = bloquearInstancia(carpeta.path());
        QVERIFY(primera);
        QVERIFY(!bloquearInstancia(carpeta.path()));
        primera.reset();
        QVERIFY(bloquearInstancia(carpeta.path()));
        QVERIFY(!textoYaAbierta().isEmpty());
    }
};

int main(int argc, char **argv)
{
    AplicacionTovaral app(argc, argv);
    TstArranque prueba;
    return QTest::qExec(&prueba, argc, argv);
}
#include "tst_arranque.moc"
