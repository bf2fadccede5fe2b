// A payment that a gateway in front of the server answers with a 502 or a 504: the server may
// have recorded it after the gateway gave up, so the dialog says in amber that we do not know,
// the list is reloaded, what was typed stays, and sending it again asks first.
#include "core/utils/json.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/guardia_reenvio.h"
#include "cuentas_prueba.h"
#include "esperas.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

const RutasLedger kCxCPasarela{"/cxc/e1",   "/clientes/e1", "/cxc/resumen/e1",
                               "id_cuenta", "id_cliente",   "id_pago_cxc"};

} // namespace

class TstAbonoAntePasarela : public QObject
{
    Q_OBJECT
private slots:
    void abonoSinDesenlace_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("504 de la pasarela")
            << 504 << QByteArray("<html><h1>504 Gateway Time-out</h1></html>");
        QTest::newRow("502 sin cuerpo") << 502 << QByteArray();
    }
    void abonoSinDesenlace()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        EscenaCuentas<CuentasPorCobrarPage> s(kCxCPasarela);
        const Json cuentas =
            Json::array({cuentaJson(kCxCPasarela, u"a1"_s, u"c1"_s, u"parcial"_s, Json::object())});
        const Json clientes = parsearJson(R"([{"id_cliente": "c1", "nombre": "Taller Ruiz"}])");
        const Json resumen = parsearJson(R"({"total_cuentas": 1, "cartera_total": 1000,
                                             "vencidas": 0, "por_vencer_7dias": 0,
                                             "cobrado_mes": 0})");
        QVERIFY(s.abrir(cuentas, clientes, resumen));
        s.e.servidor.responder("POST", "/cxc/a1/abonar",
                               Respuesta::cruda(cuerpo, "text/html", estado));
        QPointer<DialogoGuardado> d = s.abrirPago(0);
        QVERIFY(d);
        campo(d, "monto")->establecerTexto(u"50"_s);
        campo(d, "referencia")->establecerTexto(u"SPEI 9"_s);
        d->botonAceptar()->click();

        QVERIFY(QTest::qWaitFor([&] { return d->avisoError()->isVisible(); }, 20000));
        QVERIFY2(d->avisoError()->texto().startsWith(u"No sabemos si se guardó…"_s),
                 qPrintable(d->avisoError()->texto()));
        QCOMPARE(d->avisoError()->tipo(), CajaAviso::Tipo::aviso);
        QVERIFY(s.esperarCargas(2)); // reloaded to look for it
        QVERIFY(d && d->isVisible());
        QCOMPARE(campo(d, "monto")->texto(), u"50"_s);
        QCOMPARE(campo(d, "referencia")->texto(), u"SPEI 9"_s);

        // The reload does not show it, which proves nothing: a new send asks first.
        QTRY_VERIFY(d->botonAceptar()->isEnabled());
        QTRY_VERIFY(d->guardia()->admiteClic()); // past the double-click pause
        d->botonAceptar()->click();
        QDialog *duda = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            duda = d->findChild<QDialog *>(u"tvxConfirmarAccion"_s);
            return duda && duda->isVisible();
        }));
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(s.posts().size(), 1);
        d->reject();
    }
};

TOVARAL_PRUEBA(TstAbonoAntePasarela)

#include "tst_abono_ante_pasarela.moc"
