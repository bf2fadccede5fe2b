// The frame of a section page, its load states, the newest-load guard and the tinted box.
#include "core/widgets/caja_aviso.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/page_header.h"
#include "core/widgets/pagina_seccion.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace tvx;
using namespace std::chrono_literals;

namespace {

// Each load answers with its own number after the delay that the test queued for it.
class PaginaPrueba : public PaginaSeccion
{
public:
    PaginaPrueba() : PaginaSeccion(QStringLiteral("Proveedores"), QStringLiteral("Sub"),
                                   QStringLiteral("Refacciones Sol"))
    {
        _estado = new EstadoCarga(new QLabel(QStringLiteral("lista")));
        agregar(_estado);
    }

    QList<std::chrono::milliseconds> demoras;
    int iniciadas = 0;
    int aplicada = 0; // the number of the load whose answer is on screen
    EstadoCarga *_estado;

protected:
    QCoro::Task<> cargar() override
    {
        QPointer self(this);
        const int numero = guardia().iniciar();
        ++iniciadas;
        _estado->mostrarCargando();
        const auto demora = demoras.isEmpty() ? 0ms : demoras.takeFirst();
        QTimer reloj;
        reloj.setSingleShot(true);
        reloj.start(demora);
        co_await reloj;
        if (!self || !guardia().terminar(numero))
            co_return;
        aplicada = numero;
        _estado->mostrarContenido();
    }
};

} // namespace

class TstPaginaSeccion : public QObject
{
    Q_OBJECT
private slots:
    void guardiaSoloDejaLaMasNueva()
    {
        GuardiaCarga guardia;
        QVERIFY(!guardia.cargando());
        const int primera = guardia.iniciar();
        const int segunda = guardia.iniciar();
        QVERIFY(!guardia.vigente(primera));
        QVERIFY(!guardia.terminar(primera)); // stale: the flag belongs to the newest
        QVERIFY(guardia.cargando());
        QVERIFY(guardia.terminar(segunda));
        QVERIFY(!guardia.cargando());

        const int tercera = guardia.iniciar();
        guardia.descartar();
        QVERIFY(!guardia.terminar(tercera));
        QVERIFY(!guardia.cargando());
    }

    // Shown once: one load. F5 and "Recargar" each start one more at once, even while one
    // runs; the slow older answer arriving last does not replace the newer one.
    void cargaAlMostrarYLaMasNuevaGana()
    {
        PaginaPrueba pagina;
        QSignalSpy terminadas(&pagina, &PaginaSeccion::cargaTerminada);
        pagina.demoras = {0ms, 300ms, 10ms};
        QCOMPARE(pagina.iniciadas, 0);
        pagina.show();
        QCOMPARE(pagina.iniciadas, 1);
        QTRY_COMPARE(terminadas.size(), 1);
        QCOMPARE(pagina.aplicada, 1);
        pagina.hide();
        pagina.show();
        QCOMPARE(pagina.iniciadas, 1);

        QCOMPARE(pagina.encabezado()->titulo(), QStringLiteral("Proveedores"));
        pagina.botonRecargar()->click();
        QTest::keyClick(&pagina, Qt::Key_F5);
        QCOMPARE(pagina.iniciadas, 3);
        QVERIFY(pagina.cargando());
        QTRY_COMPARE(terminadas.size(), 3);
        QCOMPARE(pagina.aplicada, 3);
        QVERIFY(!pagina.cargando());
    }

    void estadosDeCarga()
    {
        auto *lista = new QLabel(QStringLiteral("lista"));
        EstadoCarga estado(lista);
        estado.show();
        QSignalSpy reintentos(&estado, &EstadoCarga::reintentar);
        QCOMPARE(estado.estado(), EstadoCarga::Estado::cargando);
        QVERIFY(!lista->isVisible());

        // A first load that fails: the error alone, with "Reintentar".
        estado.mostrarError(QStringLiteral("Sin conexión"));
        QCOMPARE(estado.mensajeError(), QStringLiteral("Sin conexión"));
        QVERIFY(!estado.errorSobreContenido());
        QVERIFY(!lista->isVisible());
        estado.botonReintentar()->click();
        QCOMPARE(reintentos.size(), 1);

        // Loaded, then a reload: the list stays; its failure shows above the kept list.
        estado.mostrarContenido();
        QVERIFY(lista->isVisible());
        estado.mostrarCargando();
        QVERIFY(lista->isVisible());
        estado.mostrarError(QStringLiteral("Sin conexión"));
        QVERIFY(estado.errorSobreContenido());
        QVERIFY(lista->isVisible());
        QVERIFY(estado.botonReintentar()->isVisible());

        // An empty answer replaces the list; a later failure has nothing to keep.
        estado.mostrarVacio(QStringLiteral("Todavía no hay proveedores."));
        QVERIFY(!lista->isVisible());
        estado.mostrarError(QStringLiteral("Sin conexión"));
        QVERIFY(!estado.errorSobreContenido());
        QVERIFY(!lista->isVisible());
    }

    void cajaDeAviso()
    {
        QWidget ventana;
        auto &caja = *new CajaAviso(CajaAviso::Tipo::error, &ventana);
        ventana.show();
        QVERIFY(!caja.isVisible());
        caja.mostrar(QStringLiteral("<b>Email</b> incorrecto"));
        QVERIFY(caja.isVisible());
        QCOMPARE(caja.texto(), QStringLiteral("<b>Email</b> incorrecto"));
        // Server text is never read as markup.
        auto *texto = caja.findChild<QLabel *>(QStringLiteral("textoCajaAviso"));
        QCOMPARE(texto->textFormat(), Qt::PlainText);
        QVERIFY(texto->wordWrap());
        caja.establecerTipo(CajaAviso::Tipo::exito);
        QCOMPARE(caja.tipo(), CajaAviso::Tipo::exito);
        QVERIFY(caja.isVisible());
        caja.ocultar();
        QVERIFY(!caja.isVisible());
        QVERIFY(caja.texto().isEmpty());
    }
};

TOVARAL_PRUEBA(TstPaginaSeccion)
#include "tst_pagina_seccion.moc"
