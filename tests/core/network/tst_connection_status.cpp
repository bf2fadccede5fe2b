/*
 * Checks the shared connection state and the banner that shows it. The first test moves that state
 * through real requests to a local fake server and counts the change signals. The second sets the
 * state by hand and reads the banner's height, width and pixels. Both work on the one object that
 * connectionStatus() returns, so each ends by bringing it back to connected.
 */
#include "core/network/api_service.h"
#include "core/network/connection_status.h"
#include "core/network/connectivity_banner.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"
#include "registro_pruebas.h"

#include <QImage>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the request to its end and reduces the outcome to a bool. Only ErrorHttp counts as a
// failure: any other exception escapes, so it cannot pass for a failed request.
bool falla(QCoro::Task<Json> tarea)
{
    try {
        esperar(std::move(tarea));
        return false;
    } catch (const ErrorHttp &) {
        return true;
    }
}

} // namespace

class TstConnectionStatus : public QObject
{
    Q_OBJECT
private slots:
    void soloLasSolicitudesCambianElEstado();
    void bannerSigueAlEstado();
};

// Two connection failures notify once; an error answer while offline changes nothing; the next
// success notifies once more.
void TstConnectionStatus::soloLasSolicitudesCambianElEstado()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    // Set before the first request: /ventas never answers, so each POST to it ends only by timing
    // out.
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 200ms);
    servidor.responder("POST", "/ventas", Respuesta::nuncaResponde());
    servidor.responder("GET", "/caido", Respuesta::error(500, u"x"_s));
    servidor.responder("GET", "/auth/me", Respuesta::json(Json::object()));
    // Created before any request and never cleared, so its count is cumulative: 1 after both
    // time-outs, still 1 after the 500, 2 after the two successes.
    QSignalSpy cambios(&connectionStatus(), &ConnectionStatus::cambiado);

    QVERIFY(connectionStatus().conectado());
    QVERIFY(falla(ApiService::client().post(u"/ventas"_s)));
    QVERIFY(falla(ApiService::client().post(u"/ventas"_s)));
    QVERIFY(!connectionStatus().conectado());
    QCOMPARE(cambios.count(), 1);

    QVERIFY(falla(ApiService::client().get(u"/caido"_s)));
    QVERIFY(!connectionStatus().conectado());
    QCOMPARE(cambios.count(), 1);

    QVERIFY(!falla(ApiService::client().get(u"/auth/me"_s)));
    QVERIFY(!falla(ApiService::client().get(u"/auth/me"_s)));
    QVERIFY(connectionStatus().conectado());
    QCOMPARE(cambios.count(), 2);
}

void TstConnectionStatus::bannerSigueAlEstado()
{
    EntornoAislado entorno;
    QWidget ventana; // as in the shell: the bar sits in a column above the content
    auto *columna = new QVBoxLayout(&ventana);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->setSizeConstraint(QLayout::SetNoConstraint); // the window's size stays the test's
    // Built without a parent: adding it to the window's layout makes the window its owner, which
    // deletes it.
    auto *banner = new ConnectivityBanner;
    columna->addWidget(banner);
    columna->addStretch();
    ventana.resize(600, 200);
    ventana.show();
    QCOMPARE(banner->height(), 0); // closed at start, whatever the server's state

    connectionStatus().marcarDesconectado();
    // Polled for up to 5 s, since the bar need not reach its full height within the call that
    // marks the change.
    QTRY_COMPARE_WITH_TIMEOUT(banner->height(), ConnectivityBanner::kAltura, 5000);
    QCOMPARE(banner->width(), 600);
    const QImage imagen = banner->grab().toImage();
    // A point near the corner, clear of the icon and text, shows the plain opaque red background.
    QCOMPARE(imagen.pixel(3, 3), QColor::fromRgba(0xFFEF4444).rgba());
    int blancos = 0; // the icon and the text, in the middle of the bar
    // Samples 300 columns by 16 rows, 4800 pixels. The red background has a lightness of about
    // 153, (239 + 68) / 2, so it stays under the threshold of 200 and only near-white pixels
    // count.
    for (int x = 150; x < 450; ++x) {
        for (int y = 8; y < 24; ++y)
            blancos += QColor(imagen.pixel(x, y)).lightness() > 200 ? 1 : 0;
    }
    QVERIFY(blancos > 50);

    connectionStatus().marcarConectado();
    QTRY_COMPARE_WITH_TIMEOUT(banner->height(), 0, 5000);
}

TOVARAL_PRUEBA(TstConnectionStatus)
#include "tst_connection_status.moc"
