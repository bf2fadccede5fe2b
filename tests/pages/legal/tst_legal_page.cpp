// The legal section as a section page: its two documents, a failed load with "Reintentar", and
// overlapping loads where only the newest is shown.
#include "core/utils/json.h"
#include "core/widgets/estado_carga.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "pages/legal/legal_page.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;

namespace {

// The two documents differ only in the title passed here, so the title alone tells a test which
// document, or which version of it, is on screen.
Respuesta documento(const char *titulo)
{
    return Respuesta::json(Json{{"titulo", titulo},
                                {"fecha_vigencia", "2025-01-01"},
                                {"secciones", Json::array({Json{{"contenido", "Texto."}}})}});
}

// True only when a label holds exactly this text and would be seen if the window were shown.
// Labels of a tab that is not current fail isVisibleTo, so a document merely loaded into a hidden
// tab does not count.
bool muestra(const QWidget *pagina, const QString &texto)
{
    const auto etiquetas = pagina->findChildren<QLabel *>();
    return std::any_of(etiquetas.begin(), etiquetas.end(), [&](const QLabel *l) {
        return l->isVisibleTo(pagina->window()) && l->text() == texto;
    });
}

} // namespace

class TstLegalPage : public QObject
{
    Q_OBJECT
private slots:
    void documentosEnPestanas()
    {
        EntornoPagina e;
        e.servidor.responder("GET", "/legal/aviso-privacidad", documento("Aviso"));
        e.servidor.responder("GET", "/legal/terminos-servicio", documento("Términos"));
        LegalPage pagina;
        pagina.resize(900, 700);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::contenido);
        QVERIFY(muestra(&pagina, QStringLiteral("Aviso")));
        pagina.pestanas()->setCurrentIndex(1);
        QTRY_VERIFY(muestra(&pagina, QStringLiteral("Términos")));
        QVERIFY(!muestra(&pagina, QStringLiteral("Aviso")));
    }

    void falloYReintento()
    {
        EntornoPagina e;
        e.servidor.responder("GET", "/legal/aviso-privacidad", documento("Aviso"));
        // One failed document out of two is enough for the load error, even though the privacy
        // notice was answered.
        e.servidor.responder("GET", "/legal/terminos-servicio",
                             Respuesta::error(500, QStringLiteral("x")));
        LegalPage pagina;
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        QCOMPARE(pagina.estado()->mensajeError(),
                 QStringLiteral("No se pudieron cargar los documentos legales. Intenta de nuevo."));
        // Replaces the standing 500 before the click, because the retry takes whatever answer is
        // set when its request arrives.
        e.servidor.responder("GET", "/legal/terminos-servicio", documento("Términos"));
        pagina.estado()->botonReintentar()->click();
        QTRY_COMPARE(pagina.estado()->estado(), EstadoCarga::Estado::contenido);
        QVERIFY(muestra(&pagina, QStringLiteral("Aviso")));
    }

    // The first load answers late with old texts; F5 meanwhile loads the new ones. The late
    // answer must not replace them, nor end the loading of the newer one.
    void laCargaMasNuevaGana()
    {
        EntornoPagina e;
        // A queued answer is used once and goes before the standing one, so the first load gets
        // "Viejo" after 600 ms and the second gets "Nuevo" without delay.
        e.servidor.encolar("GET", "/legal/aviso-privacidad", documento("Viejo").conDemora(600ms));
        e.servidor.encolar("GET", "/legal/terminos-servicio", documento("Viejo").conDemora(600ms));
        e.servidor.responder("GET", "/legal/aviso-privacidad", documento("Nuevo"));
        e.servidor.responder("GET", "/legal/terminos-servicio", documento("Nuevo"));
        LegalPage pagina;
        pagina.show();
        // F5 must wait until both first requests are in; pressed sooner, the second load could
        // take a queued "Viejo" itself.
        QVERIFY(e.servidor.esperarSolicitudes(2));
        QTest::keyClick(&pagina, Qt::Key_F5);
        QTRY_VERIFY(muestra(&pagina, QStringLiteral("Nuevo")));
        // Two documents in each of two loads make 4 requests.
        QTRY_COMPARE_WITH_TIMEOUT(e.servidor.total(), 4, 5000);
        // The old one arrives too, and is dropped.
        QVERIFY(esperarQueLlegue(e.servidor, "/legal/terminos-servicio", 2));
        QVERIFY(muestra(&pagina, QStringLiteral("Nuevo")));
        QVERIFY(!muestra(&pagina, QStringLiteral("Viejo")));
        // The late answers must leave the page idle as well as unchanged.
        QVERIFY(!pagina.cargando());
    }
};

TOVARAL_PRUEBA(TstLegalPage)
#include "tst_legal_page.moc"
