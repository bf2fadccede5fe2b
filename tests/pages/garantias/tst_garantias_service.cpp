// Warranty claim requests against the fake server: the reading of claims and counters, the
// actions each state offers with its label and colour, and the exact bodies and paths sent.
#include "con_servidor.h"
#include "core/network/network_exception.h"
#include "core/utils/fechas.h"
#include "esperar_tarea.h"
#include "json_prueba.h"
#include "pages/garantias/estados_garantia.h"
#include "pages/garantias/garantias_service.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A complete claim with readable values. The decoding rows change one key of it at a time, so a
// failing row points to that key.
constexpr const char *kRma = R"({"id_rma": "R1", "folio": "RMA-0001", "id_cliente": "C1",
    "nombre_cliente": "Taller Ruiz", "id_producto": "P1", "nombre_producto": "Alternador",
    "cantidad": 1, "motivo": "No carga", "estado": "aprobada", "tipo_resolucion": "reembolso",
    "monto_reembolso": 150.5, "dictamen": "Falla de fábrica",
    "fecha_recepcion": "2024-05-01T10:00:00Z",
    "historial": [{"id_historial": "h1", "estado_nuevo": "revision_tecnica",
                   "nombre_usuario": "Ana", "fecha": "2024-05-02T10:00:00Z"}]})";

// The claim above with `cambios` merged in; a value "<sin>" removes its key.
Json rmaCon(const QByteArray &cambios)
{
    // `{}` changes nothing and gives the base claim back. A null in `cambios` stays in the claim
    // as null, which is a different case from a removed key, and the rows test both.
    return conCambios(parsearJson(QByteArray(kRma)), cambios);
}

// Turns one field into text so a single table can cover fields of different types. An empty
// optional reads `<ninguno>`, which cannot be mistaken for an empty string or a zero.
QString leer(const RMA &r, const QString &campo)
{
    const auto op = [](const std::optional<QString> &v) { return v.value_or(u"<ninguno>"_s); };
    if (campo == u"estado")
        return r.estado;
    if (campo == u"cantidad")
        return QString::number(r.cantidad);
    if (campo == u"monto")
        return r.montoReembolso ? QString::number(*r.montoReembolso) : u"<ninguno>"_s;
    // ISODate text of a UTC time ends in `Z`, so comparing it checks the zone as well as the hour.
    if (campo == u"fecha")
        return r.fechaRecepcion ? r.fechaRecepcion->toString(Qt::ISODate) : u"<ninguno>"_s;
    // value(0) gives a default entry when the history is empty, so asking for its date does not
    // index past the end.
    if (campo == u"fechaHistorial")
        return r.historial.value(0).fecha ? r.historial.value(0).fecha->toString(Qt::ISODate)
                                          : u"<ninguno>"_s;
    if (campo == u"producto")
        return r.nombreProducto;
    if (campo == u"folio")
        return op(r.folio);
    if (campo == u"historial")
        return QString::number(r.historial.size());
    // A field name with no branch above gives `?`, which matches no expected value, so a typing
    // error in a row fails it.
    return u"?"_s;
}

} // namespace

// Sets an answer on the fake server, makes one service call, then compares either the decoded
// result or the request recorded by ultima(). The server is shared by all slots but is started and
// ended around each row.
class TstGarantiasService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    GarantiasService _servicio;

    // The answer has to be registered before the call is made. esperar() then waits for the task
    // and hands back its value or lets its exception through, which the failure tests rely on.
    QList<RMA> listar(const Json &lista)
    {
        _servidor->responder("GET", "/rma/E1", Respuesta::json(lista));
        return esperar(_servicio.listar(u"E1"_s));
    }

private slots:
    // The active zone is deliberately not UTC, so a date wrongly read as local time gives a
    // different hour in the decoding rows.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }
    // Qt Test runs init() and cleanup() around each data row, so answers and recorded requests do
    // not leak between rows. If the server cannot start, the row fails before its test body runs.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    // Most oddities fall back to a value instead of failing: a missing or null state reads
    // `recibido`, numbers may come as text, and an unreadable amount becomes none. Quantity is
    // stricter; see cantidadIlegibleFallaLaLista.
    void decodificar_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sin estado") << R"({"estado": "<sin>"})"_ba << u"estado"_s << u"recibido"_s;
        QTest::newRow("estado nulo") << R"({"estado": null})"_ba << u"estado"_s << u"recibido"_s;
        QTest::newRow("cantidad texto") << R"({"cantidad": "2"})"_ba << u"cantidad"_s << u"2"_s;
        QTest::newRow("monto no numerico")
            << R"({"monto_reembolso": "abc"})"_ba << u"monto"_s << u"<ninguno>"_s;
        QTest::newRow("monto texto")
            << R"({"monto_reembolso": "150.5"})"_ba << u"monto"_s << u"150.5"_s;
        QTest::newRow("monto nulo")
            << R"({"monto_reembolso": null})"_ba << u"monto"_s << u"<ninguno>"_s;
        // With the active zone at UTC-6, reading this text as local time would give 16:00Z.
        // Getting 10:00Z back shows that a missing zone is taken as UTC.
        QTest::newRow("fecha sin zona es UTC") << R"({"fecha_recepcion": "2024-05-01T10:00:00"})"_ba
                                              << u"fecha"_s << u"2024-05-01T10:00:00Z"_s;
        // Unknown stays unknown: it must never read as the moment of reading.
        QTest::newRow("sin fecha") << R"({"fecha_recepcion": "<sin>"})"_ba << u"fecha"_s
                                   << u"<ninguno>"_s;
        QTest::newRow("fecha ilegible") << R"({"fecha_recepcion": "ayer"})"_ba << u"fecha"_s
                                        << u"<ninguno>"_s;
        QTest::newRow("historial sin fecha")
            << R"({"historial": [{"estado_nuevo": "recibido"}]})"_ba << u"fechaHistorial"_s
            << u"<ninguno>"_s;
        QTest::newRow("historial nulo") << R"({"historial": null})"_ba << u"historial"_s << u"0"_s;
        QTest::newRow("sin producto") << R"({"nombre_producto": null})"_ba << u"producto"_s
                                      << u"—"_s;
        // A numeric folio is kept as its digits: 17 becomes the text `17`.
        QTest::newRow("folio numerico") << R"({"folio": 17})"_ba << u"folio"_s << u"17"_s;
    }
    void decodificar()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        const QList<RMA> lista = listar(Json::array({rmaCon(cambios)}));
        // The size is compared first because a failed check leaves the function, which guards
        // lista[0] below.
        QCOMPARE(lista.size(), 1);
        QCOMPARE(leer(lista[0], campo), esperado);
    }

    // One claim whose quantity is not a whole number fails the whole list.
    void cantidadIlegibleFallaLaLista_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        // 2.5 is refused and not cut down to 2. A whole number written as text, such as "2", is
        // accepted, as the `cantidad texto` row of decodificar shows.
        QTest::newRow("decimal") << R"({"cantidad": 2.5})"_ba;
        QTest::newRow("sin cantidad") << R"({"cantidad": "<sin>"})"_ba;
        QTest::newRow("texto") << R"({"cantidad": "dos"})"_ba;
    }
    void cantidadIlegibleFallaLaLista()
    {
        QFETCH(QByteArray, cambios);
        // The first claim is sound, so the exception shows that one bad entry sinks the list and
        // is not just skipped.
        _servidor->responder("GET", "/rma/E1",
                             Respuesta::json(Json::array({rmaCon("{}"), rmaCon(cambios)})));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.listar(u"E1"_s)));
    }

    // `acciones` holds one digit per question, in the order noted above its column. `01101` for
    // `revision_tecnica` reads: no review, may be sent to the supplier, may be ruled on, cannot be
    // resolved, still open.
    void estados_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<uint>("color");
        // revisar, enviar, dictaminar, resolver, abierto
        QTest::addColumn<QString>("acciones");
        QTest::newRow("recibido") << u"recibido"_s << u"RECIBIDO"_s << 0xFF38BDF8u << u"11001"_s;
        QTest::newRow("revision") << u"revision_tecnica"_s << u"REVISIÓN TÉCNICA"_s
                                  << 0xFFF59E0Bu << u"01101"_s;
        QTest::newRow("proveedor") << u"enviado_proveedor"_s << u"CON PROVEEDOR"_s << 0xFF7C5CFFu
                                   << u"00101"_s;
        QTest::newRow("aprobada") << u"aprobada"_s << u"APROBADA"_s << 0xFF22C55Eu << u"00011"_s;
        QTest::newRow("rechazada") << u"rechazada"_s << u"RECHAZADA"_s << 0xFFEF4444u
                                   << u"00011"_s;
        QTest::newRow("resuelta") << u"resuelta"_s << u"RESUELTA"_s << 0xFF22C55Eu << u"00000"_s;
        QTest::newRow("cancelada") << u"cancelada"_s << u"CANCELADA"_s << 0xFF6B7280u
                                   << u"00000"_s;
        // An unknown code is shown in capitals with a neutral grey and counts as open, but allows
        // none of the four steps.
        QTest::newRow("desconocido") << u"en_bodega"_s << u"EN_BODEGA"_s << 0xFF9CA3AFu
                                     << u"00001"_s;
        // Codes compare exactly: another case is an unknown code.
        QTest::newRow("mayusculas") << u"Recibido"_s << u"RECIBIDO"_s << 0xFF9CA3AFu
                                    << u"00001"_s;
    }
    void estados()
    {
        QFETCH(QString, estado);
        QFETCH(QString, etiqueta);
        QFETCH(uint, color);
        QFETCH(QString, acciones);
        // Only `estado` is set on the claim, so the five answers must follow from the state code
        // without help from other fields.
        RMA r;
        r.estado = estado;
        QCOMPARE(labelEstadoRma(estado), etiqueta);
        QCOMPARE(colorEstadoRma(estado), QRgb(color));
        // QString::number takes each bool as an int and writes 0 or 1, so the joined text lines up
        // with the expected digits. The calls must keep the order of the column.
        const QString obtenido = QString::number(r.puedeRevisar()) +
                                 QString::number(r.puedeEnviarProveedor()) +
                                 QString::number(r.puedeDictaminar()) +
                                 QString::number(r.puedeResolver()) +
                                 QString::number(r.estaAbierto());
        QCOMPARE(obtenido, acciones);
    }

    void resumen_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<bool>("valido");
        // `en_revision` and `reembolsado_mes` arrive as text and must still be read as 2 and
        // 1234.5.
        QTest::newRow("completo") << R"({"total_abiertas": 7, "en_revision": "2",
            "esperando_proveedor": 3, "resueltas_mes": 4, "reembolsado_mes": "1234.5"})"_ba
                                  << true;
        // A missing counter is an error and not a zero, so the page cannot show a summary with
        // invented figures.
        QTest::newRow("sin resueltas_mes") << R"({"total_abiertas": 7, "en_revision": 2,
            "esperando_proveedor": 3, "reembolsado_mes": 1234.5})"_ba << false;
        QTest::newRow("contador no numerico") << R"({"total_abiertas": "n/d", "en_revision": 2,
            "esperando_proveedor": 3, "resueltas_mes": 4, "reembolsado_mes": 0})"_ba << false;
        QTest::newRow("no es objeto") << "[]"_ba << false;
    }
    void resumen()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, valido);
        // The body is sent exactly as written, with a JSON content type, so the row that is not an
        // object reaches the decoder untouched.
        _servidor->responder("GET", "/rma/resumen/E1",
                             Respuesta::cruda(cuerpo, "application/json"));
        if (!valido) {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                     esperar(_servicio.obtenerResumen(u"E1"_s)));
            return;
        }
        const ResumenRMA r = esperar(_servicio.obtenerResumen(u"E1"_s));
        QCOMPARE(r.totalAbiertas, 7);
        QCOMPARE(r.enRevision, 2);
        QCOMPARE(r.reembolsadoMes, 1234.5);
    }

    // The expected bodies are compared byte for byte, so key order matters, and unset optional
    // fields must be left out, not sent as null.
    void cuerpoCrear_data()
    {
        QTest::addColumn<bool>("completo");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("minimo")
            << false
            << R"({"id_empresa":"E1","id_producto":"P1","cantidad":1,"motivo":"No enciende"})"_ba;
        // The compiler joins the two adjacent raw strings with nothing between them, so the
        // expected body is one line without spaces.
        QTest::newRow("completo")
            << true
            << R"({"id_empresa":"E1","id_producto":"P1","id_cliente":"C1","id_venta":"V1",)"
               R"("id_proveedor":"PV1","cantidad":3,"motivo":"No enciende","notas":"Caja abierta"})"_ba;
    }
    void cuerpoCrear()
    {
        QFETCH(bool, completo);
        QFETCH(QByteArray, esperado);
        // Creation answers 201 and not 200, and the service has to accept it as success and decode
        // the claim in it.
        _servidor->responder("POST", "/rma", Respuesta::json(rmaCon("{}"), 201));
        DatosNuevoRma datos;
        datos.idEmpresa = u"E1"_s;
        datos.idProducto = u"P1"_s;
        datos.motivo = u"No enciende"_s;
        // The minimal row leaves `cantidad` alone and still expects 1 in the body, so 1 is the
        // default of DatosNuevoRma.
        if (completo) {
            datos.cantidad = 3;
            datos.idCliente = u"C1"_s;
            datos.idVenta = u"V1"_s;
            datos.idProveedor = u"PV1"_s;
            datos.notas = u"Caja abierta"_s;
        }
        const RMA r = esperar(_servicio.crear(datos));
        // The id comes from the server's claim, since DatosNuevoRma was given none.
        QCOMPARE(r.idRma, u"R1"_s);
        QCOMPARE(_servidor->ultima().cuerpo, esperado);
    }

    // `accion` selects a case in the switch of acciones(), so the numbers in the rows and the case
    // labels must change together. `consulta` is the raw query, which is empty except for the
    // ruling.
    void acciones_data()
    {
        QTest::addColumn<int>("accion");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QByteArray>("consulta");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("revision") << 0 << "PUT"_ba << u"/rma/R1/revision-tecnica"_s << ""_ba
                                  << "{}"_ba;
        QTest::newRow("proveedor") << 1 << "PUT"_ba << u"/rma/R1/enviar-proveedor"_s << ""_ba
                                   << "{}"_ba;
        QTest::newRow("rechazar") << 2 << "PUT"_ba << u"/rma/R1/dictamen"_s << "aprobar=false"_ba
                                  << R"({"dictamen":"Golpe visible"})"_ba;
        QTest::newRow("aprobar") << 3 << "PUT"_ba << u"/rma/R1/dictamen"_s << "aprobar=true"_ba
                                 << R"({"dictamen":"Falla de fábrica"})"_ba;
        QTest::newRow("rechazo sin accion")
            << 4 << "POST"_ba << u"/rma/R1/resolver"_s << ""_ba
            << R"({"tipo_resolucion":"rechazo_sin_accion"})"_ba;
        QTest::newRow("reembolso")
            << 5 << "POST"_ba << u"/rma/R1/resolver"_s << ""_ba
            << R"({"tipo_resolucion":"reembolso","monto_reembolso":150.5,"notas":"En efectivo"})"_ba;
        QTest::newRow("cancelar") << 6 << "PUT"_ba << u"/rma/R1/cancelar"_s << ""_ba << "{}"_ba;
    }
    void acciones()
    {
        QFETCH(int, accion);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, ruta);
        QFETCH(QByteArray, consulta);
        QFETCH(QByteArray, cuerpo);
        // Accepts any method and any action path of R1, so a wrong one still gets an answer and
        // the failure shows in the comparisons below with the value actually sent.
        _servidor->responder("*", Ruta::prefijo("/rma/R1/"), Respuesta::json(rmaCon("{}")));
        const QString id = u"R1"_s;
        switch (accion) {
        case 0: esperar(_servicio.pasarARevision(id)); break;
        case 1: esperar(_servicio.enviarAProveedor(id)); break;
        case 2: esperar(_servicio.emitirDictamen(id, false, u"Golpe visible"_s)); break;
        case 3: esperar(_servicio.emitirDictamen(id, true, u"Falla de fábrica"_s)); break;
        // Each nullopt leaves its key out of the body, so closing without action sends the type
        // alone.
        case 4: esperar(_servicio.resolver(id, u"rechazo_sin_accion"_s, std::nullopt, std::nullopt)); break;
        case 5: esperar(_servicio.resolver(id, u"reembolso"_s, 150.5, u"En efectivo"_s)); break;
        case 6: esperar(_servicio.cancelar(id)); break;
        }
        const Solicitud s = _servidor->ultima();
        QCOMPARE(s.metodo, metodo);
        QCOMPARE(s.ruta, ruta);
        QCOMPARE(s.consultaCruda, consulta);
        QCOMPARE(s.cuerpo, cuerpo);
    }

    // Ids go into the path as one escaped segment each.
    void idsEnLaRuta()
    {
        // The empty array is a valid list of claims, so the call succeeds and the recorded path
        // can be read.
        _servidor->responder("*", Ruta::prefijo("/rma/"), Respuesta::json(Json::array()));
        esperar(_servicio.listar(u"E/1 ?"_s));
        // In `E/1 ?` the slash becomes `%2F`, the space `%20` and the question mark `%3F`.
        // Unescaped, the slash would add a path segment and the question mark would start a query.
        QCOMPARE(_servidor->ultima().ruta, u"/rma/E%2F1%20%3F"_s);
    }

    // An applied action whose answer cannot be read fails as a decoding error, which callers
    // must not take for a refused request.
    void respuestaIlegible()
    {
        // The status is a success, but `ok` is not JSON. The service reports this as
        // ErrorDecodificacion, and the page's test respuestaIlegibleEsExito shows the other half:
        // the dialog closes and the list reloads as after a readable answer.
        _servidor->responder("POST", "/rma/R1/resolver", Respuesta::cruda("ok"));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.resolver(u"R1"_s, u"reemplazo"_s,
                                                            std::nullopt, std::nullopt)));
    }
};

TOVARAL_PRUEBA(TstGarantiasService)
#include "tst_garantias_service.moc"
