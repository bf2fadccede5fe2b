// The audit log: labels and icons by action code, the row's lines, dates in the company's zone,
// paging of 20, a failed refresh over held entries, and one bad entry failing the load.
#include "core/models/registro_auditoria.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/section_card.h"
#include "entorno_pagina.h"
#include "pages/auditoria/bitacora_auditoria_page.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QPushButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// Sends audit entries from a fake server to BitacoraAuditoriaPage and checks its rows, pager and
// error state; labels, icons and decoding are tested directly, without a page. The minute given to
// an entry also works as its mark, because the row's foot shows the time and so tells which entry
// is on screen. Page tests register the answer, show the page and wait for the load before reading
// filas(), which is read again after each page change. The expected times depend on the zone set
// once in initTestCase.
Json entrada(const std::string &accion, int minuto = 0)
{
    // The minute is padded to two digits, so 2 gives "18:02:00Z". It has to stay between 0 and 59
    // for the date to be readable.
    return Json{{"id_registro", minuto},
                {"nombre_actor", "Dora"},
                {"accion", accion},
                {"detalle", "Ana: cajero → almacenista"},
                {"creado_en", "2024-05-01T18:" + std::string(minuto < 10 ? "0" : "") +
                                  std::to_string(minuto) + ":00Z"}};
}

// Entry i is stamped with minute i, so n may be at most 60.
Json entradas(int n)
{
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(entrada("usuario.creado", i));
    return lista;
}

// A missing label and an empty one both give an empty string. To prove that a label does not
// exist, look for it with findChild, as filasYPaginas does for the detail.
QString textoDeFila(QWidget *fila, const QString &nombre)
{
    auto *l = fila->findChild<QLabel *>(nombre);
    return l ? l->text() : QString();
}

} // namespace

class TstAuditoriaPage : public QObject
{
    Q_OBJECT
private slots:
    // Mexico City is six hours behind UTC on the dates used here, so 18:30 UTC is expected as
    // 12:30.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    void etiquetasEIconos_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<int>("icono");
        QTest::newRow("rol") << u"usuario.rol_cambiado"_s << u"Rol cambiado"_s
                             << int(Icono::gafete);
        QTest::newRow("precio") << u"producto.precio_actualizado"_s << u"Precio actualizado"_s
                                << int(Icono::etiquetaPrecio);
        QTest::newRow("2fa") << u"2fa.desactivado"_s << u"2FA desactivado"_s
                             << int(Icono::usuarioVerificado);
        // A code that is not in the list keeps its raw text as the label, but still gets the sales
        // icon from its "venta" beginning. Codes are compared with their case, so "Usuario.creado"
        // matches nothing and falls back to the history icon.
        QTest::newRow("venta sin lista") << u"venta.x"_s << u"venta.x"_s
                                         << int(Icono::puntoDeVenta);
        QTest::newRow("vacía") << QString() << QString() << int(Icono::historial);
        QTest::newRow("exacta") << u"Usuario.creado"_s << u"Usuario.creado"_s
                                << int(Icono::historial);
    }

    void etiquetasEIconos()
    {
        QFETCH(QString, accion);
        QFETCH(QString, etiqueta);
        QFETCH(int, icono);
        RegistroAuditoria r;
        r.accion = accion;
        QCOMPARE(r.etiquetaAccion(), etiqueta);
        QCOMPARE(int(BitacoraAuditoriaPage::iconoDe(accion)), icono);
    }

    void decodificacion()
    {
        // A numeric action is turned into text, and a date without a zone is taken as UTC before
        // it is shown in the company's zone. The detail is null and the actor is missing; both end
        // as empty optionals.
        const RegistroAuditoria r = RegistroAuditoria::fromJson(
            Json{{"accion", 7}, {"detalle", nullptr}, {"creado_en", "2024-05-01T18:30:00"}});
        QCOMPARE(r.accion, u"7"_s);
        QVERIFY(!r.detalle);
        QVERIFY(!r.nombreActor);
        QCOMPARE(BitacoraAuditoriaPage::fechaCompleta(r.creadoEn), u"01/05/2024 12:30"_s);
        // The date is the one required field: a record without it, or with text that is not a
        // date, throws.
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 RegistroAuditoria::fromJson(Json{{"accion", "venta.cancelada"}}));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 RegistroAuditoria::fromJson(Json{{"creado_en", "ayer"}}));
    }

    void filasYPaginas()
    {
        EntornoPagina e;
        Json lista = entradas(25);
        // The first three entries are changed one by one: a known action at minute 30, an empty
        // detail and no actor. They fall on the first page, so rows 0 to 2 show the three cases.
        lista[0] = entrada("usuario.rol_cambiado", 30);
        lista[1]["detalle"] = "";
        lista[2].erase("nombre_actor");
        e.servidor.responder("GET", "/auditoria/E1", Respuesta::json(lista));
        BitacoraAuditoriaPage pagina(u"E1"_s);
        pagina.resize(1000, 800);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));

        QList<QWidget *> filas = pagina.filas();
        QCOMPARE(filas.size(), 20);
        QCOMPARE(textoDeFila(filas.at(0), u"etiqueta"_s), u"Rol cambiado"_s);
        QCOMPARE(textoDeFila(filas.at(0), u"detalle"_s), u"Ana: cajero → almacenista"_s);
        QCOMPARE(textoDeFila(filas.at(0), u"pie"_s), u"Dora · 01/05/2024 12:30"_s);
        // An empty detail creates no label at all, not a blank line.
        QVERIFY(!filas.at(1)->findChild<QLabel *>(u"detalle"_s));
        QCOMPARE(textoDeFila(filas.at(2), u"pie"_s), u"— · 01/05/2024 12:02"_s);
        QCOMPARE(pagina.paginacion()->textoRango(), u"1–20 de 25"_s);

        pagina.paginacion()->botonSiguiente()->click();
        filas = pagina.filas();
        QCOMPARE(filas.size(), 5);
        // Row 0 of the second page is entry 20, stamped 18:20 UTC, hence 12:20.
        QCOMPARE(textoDeFila(filas.at(0), u"pie"_s), u"Dora · 01/05/2024 12:20"_s);
        QCOMPARE(pagina.paginacion()->textoRango(), u"21–25 de 25"_s);

        // A failed refresh: its card in place of the list, the pager of the 25 held.
        e.servidor.responder("GET", "/auditoria/E1", Respuesta::error(409, u"Bitácora en mantenimiento"_s));
        pagina.recargar();
        QVERIFY(e.esperarCarga(pagina));
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::error);
        QCOMPARE(pagina.estado()->mensajeError(), u"Bitácora en mantenimiento"_s);
        // isVisibleTo asks whether the card would show if the page did, so the check concerns the
        // card's own state and not that of the window.
        QVERIFY(!pagina.findChild<SectionCard *>()->isVisibleTo(&pagina));
        QVERIFY(pagina.paginacion()->isVisibleTo(&pagina));
        // The failure leaves the earlier entries in memory, which is why the pager still has 25 to
        // count.
        QCOMPARE(pagina.registros().size(), 25);

        // The next good load starts again at the first page.
        e.servidor.responder("GET", "/auditoria/E1", Respuesta::json(entradas(22)));
        pagina.estado()->botonReintentar()->click();
        // The retry is answered later through the event loop, so the state is polled until it
        // changes from error to content.
        QTRY_COMPARE(pagina.estado()->estado(), EstadoCarga::Estado::contenido);
        // The page was on its second page before the failure, and 22 entries would still fill one,
        // so landing on 0 shows a real reset and not a page number cut to fit.
        QCOMPARE(pagina.paginaActual(), 0);
        QCOMPARE(pagina.filas().size(), 20);
        QVERIFY(pagina.findChild<SectionCard *>()->isVisibleTo(&pagina));
    }

    void entradaSinFechaFallaLaCarga()
    {
        EntornoPagina e;
        Json lista = entradas(3);
        // Only the middle entry is damaged. The two good ones around it are dropped as well, so
        // the list ends empty instead of partly filled.
        lista[1].erase("creado_en");
        e.servidor.responder("GET", "/auditoria/E1", Respuesta::json(lista));
        BitacoraAuditoriaPage pagina(u"E1"_s);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        QCOMPARE(pagina.estado()->estado(), EstadoCarga::Estado::error);
        QCOMPARE(pagina.estado()->mensajeError(),
                 u"Ocurrió un error inesperado. Intenta de nuevo."_s);
        QVERIFY(pagina.registros().isEmpty());
    }

    void bitacoraVacia()
    {
        EntornoPagina e;
        e.servidor.responder("GET", "/auditoria/E1", Respuesta::json(Json::array()));
        BitacoraAuditoriaPage pagina(u"E1"_s);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        QVERIFY(pagina.filas().isEmpty());
        // Becomes true only if a single label has both the exact text and is visible, so a hidden
        // message does not count.
        bool mensaje = false;
        for (QLabel *l : pagina.findChildren<QLabel *>())
            mensaje |= l->text() == u"Todavía no hay ninguna acción registrada."_s &&
                       l->isVisibleTo(&pagina);
        QVERIFY(mensaje);
        QVERIFY(!pagina.paginacion()->isVisibleTo(&pagina));
    }
};

TOVARAL_PRUEBA(TstAuditoriaPage)
#include "tst_auditoria_page.moc"
