// The demo server as the app meets it: a separate process on its own data folder, spoken to over
// HTTP and its web socket.
#include "demo_en_proceso.h"
#include "peticiones_demo.h"

#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWebSocket>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;

namespace {

// Drives a running demo server from the outside and checks its answers, its database, its web
// socket and its log. Requests go out through pedir and subir, and each answer is compared by
// status code first, then by JSON fields; leerBase reads the server's database directly where the
// answer alone would not prove what was stored. Most tests share the server and the two sign-ins
// that initTestCase sets up, so what one test writes is still there for the next. The tests that
// move the clock or restart the process start servers of their own, on other subfolders of the
// same temporary folder.
const QString kAdmin = u"admin@refaccionaria-demo.mx"_s;
const QString kCajero = u"cajero@refaccionaria-demo.mx"_s;
// The password entrar sends by default. tokensRotanYCaducan also searches the request log for it,
// and seguridadDeLaCuenta uses it to confirm changes to the account.
const QString kClave = u"demo1234"_s;
const QString kPin = u"123456"_s;
const QString kIdAdmin = u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a01"_s;
// Must be the user whose PIN is kPin: cajaEmparejadaEntraConPin signs in with this pair and
// expects the role "cajero" back. The PIN row of solicitudesMalas_data repeats the same id inside
// its path, so both have to change together.
const QString kIdCajero = u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a02"_s;

// Gives the whole login answer on a 200 and a null Json on anything else. It does not assert,
// because a QVERIFY in a helper would only leave the helper; callers check is_object() or an empty
// token instead.
Json entrar(DemoEnProceso &demo, const QString &email = kAdmin, const QString &clave = kClave)
{
    const Contestacion c =
        pedir(demo, "POST", u"/auth/login"_s,
              serializarJson(Json{{"email", aStd(email)}, {"password", aStd(clave)}}));
    return c.estado == 200 ? c.json : Json();
}

// Reads a string field without throwing: a null document, a missing field or a value of another
// type all come back as an empty QString. That lets a failed login flow through to a plain
// isEmpty() check. It also means that a field that must be present has to be compared with == or
// tested for emptiness, since an absent one differs from whatever text it is compared with using
// !=.
QString texto(const Json &json, const char *clave)
{
    return json.is_object() && json.contains(clave) && json.at(clave).is_string()
               ? deStd(json.at(clave).get<std::string>())
               : QString();
}

// Builds a sale of one line paid in cash. The payment is a fixed 1.0 whatever the product and
// quantity, and the callers still expect 201, so no test here may rest on the payment matching the
// total. idLocal is what makes a repeated sale recognisable, so each test passes its own: a reused
// one would be answered as a repeat and not stored as a new sale.
Json venta(const QString &idEmpresa, const QString &idLocal, const QString &idProducto,
           qint64 cantidad)
{
    return Json{{"id_empresa", aStd(idEmpresa)},
                {"id_cliente", nullptr},
                {"id_nivel_precio", nullptr},
                {"descuento_total", 0.0},
                {"detalles",
                 Json::array({Json{{"id_producto", aStd(idProducto)}, {"cantidad", cantidad}}})},
                {"pagos", Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 1.0}}})},
                {"id_venta_local", aStd(idLocal)},
                {"generar_cxc", false}};
}

} // namespace

// Qt Test runs the slots in the order they are declared, and several expectations count on it. The
// PIN list in cajaEmparejadaEntraConPin leaves the administrator out, so it has to run before
// seguridadDeLaCuenta gives that account a PIN. It also has to run before another test pairs a
// device on the shared server. Before moving a slot or adding one that writes, look at which
// counts and lists the later slots expect.
class TstServidorDemo : public QObject
{
    Q_OBJECT
private:
    // Declared before _demo on purpose: members are destroyed in reverse order, so the folder
    // outlives the server object that works in it.
    QTemporaryDir _carpeta;
    std::unique_ptr<DemoEnProceso> _demo;
    // The administrator's token, used for most requests. The operator's panel accepts it too,
    // while _tokenCajero is there for the refusals by role.
    QString _token;
    QString _tokenCajero;
    QString _empresa;

    // Describes a server over 60 seeded products without starting it; the caller still has to call
    // iniciar(). The extras go after the product count on the command line. The count matters to
    // reinicioConservaTodoYCarpetaNuevaSiembra, which expects exactly 60 products after a restart.
    std::unique_ptr<DemoEnProceso> nuevoDemo(const QString &carpeta, QStringList extras = {})
    {
        return std::make_unique<DemoEnProceso>(QStringLiteral(TOVARAL_SERVIDOR_DEMO), carpeta,
                                               QStringList{u"--productos"_s, u"60"_s} + extras);
    }

private slots:
    // Everything else needs this sign-in: when a check fails here, Qt Test does not run the test
    // functions at all.
    void initTestCase()
    {
        QVERIFY(_carpeta.isValid());
        _demo = nuevoDemo(_carpeta.filePath(u"principal"_s));
        QVERIFY(_demo->iniciar());
        const Json sesion = entrar(*_demo);
        _token = texto(sesion, "access_token");
        // Has to come before the at() calls further down. After a failed login sesion is null, and
        // at() on a null Json throws, where this check ends with a readable failure.
        QVERIFY(!_token.isEmpty());
        _tokenCajero = texto(entrar(*_demo, kCajero), "access_token");
        QVERIFY(!_tokenCajero.isEmpty());
        _empresa = texto(sesion.at("usuario"), "id_empresa");
        QCOMPARE(deStd(sesion.at("usuario").at("empresa").at("nombre").get<std::string>()),
                 u"Refaccionaria Demo"_s);
    }

    // One row for each refused request. The status codes tell the causes apart: 401 for missing or
    // wrong credentials, 403 for a known caller without the right, 404 for something that does not
    // exist, 409 for a conflict with the current state, 413 for size and 422 for a body or
    // parameter that cannot be accepted.
    void solicitudesMalas_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("token"); // "valido", "cajero", "" or any other text
        QTest::addColumn<int>("estado");

        QTest::newRow("JSON roto") << QByteArray("POST") << u"/ventas"_s
                                   << QByteArray("{\"detalles\": [") << u"valido"_s << 422;
        QTest::newRow("cuerpo que no es objeto")
            << QByteArray("POST") << u"/auth/login"_s << QByteArray("[1,2]") << QString() << 422;
        QTest::newRow("correo numérico")
            << QByteArray("POST") << u"/auth/login"_s
            << QByteArray(R"({"email": 5, "password": "x"})") << QString() << 422;
        QTest::newRow("cantidad en texto")
            << QByteArray("POST") << u"/ventas"_s
            << QByteArray(R"({"detalles": [{"id_producto": "prod-000001", "cantidad": "dos"}]})")
            << u"valido"_s << 422;
        QTest::newRow("detalles no es lista")
            << QByteArray("POST") << u"/ventas"_s << QByteArray(R"({"detalles": 3})") << u"valido"_s
            << 422;
        QTest::newRow("producto inexistente")
            << QByteArray("POST") << u"/ventas"_s
            << QByteArray(R"({"detalles": [{"id_producto": "no-existe", "cantidad": 1}]})")
            << u"valido"_s << 404;
        // 9 * 1024 * 1024 is 9,437,184 bytes of the letter x, which is not JSON either. Expecting
        // 413 and not 422 means that the size has to be refused before the body is parsed.
        QTest::newRow("cuerpo enorme") << QByteArray("POST") << u"/ventas"_s
                                       << QByteArray(9 * 1024 * 1024, 'x') << u"valido"_s << 413;
        QTest::newRow("ruta desconocida")
            << QByteArray("GET") << u"/no/existe"_s << QByteArray() << u"valido"_s << 404;
        QTest::newRow("sin token")
            << QByteArray("GET") << u"/auth/me"_s << QByteArray() << QString() << 401;
        QTest::newRow("token falso")
            << QByteArray("GET") << u"/productos/x"_s << QByteArray() << u"falso"_s << 401;
        QTest::newRow("otra empresa")
            << QByteArray("GET") << u"/productos/otra"_s << QByteArray() << u"valido"_s << 403;
        QTest::newRow("refresco desconocido")
            << QByteArray("POST") << u"/auth/refrescar-token"_s
            << QByteArray(R"({"refresh_token": "inventado"})") << QString() << 401;
        QTest::newRow("clave equivocada")
            << QByteArray("POST") << u"/auth/login"_s
            << QByteArray(R"({"email": "admin@refaccionaria-demo.mx", "password": "otra"})")
            << QString() << 401;
        // The answer is 401 and not 404, so a caller without a valid secret gets the same status
        // for an unknown device as for a paired one with a wrong secret, which
        // cajaEmparejadaEntraConPin checks.
        QTest::newRow("usuarios de un dispositivo desconocido")
            << QByteArray("GET") << u"/dispositivos/no-existe/usuarios"_s << QByteArray()
            << QString() << 401;
        QTest::newRow("PIN con un secreto inventado")
            << QByteArray("POST") << u"/dispositivos/pin-login"_s
            << QByteArray(R"({"id_dispositivo": "x", "secreto_dispositivo": "y",
                             "id_usuario": "z", "pin": "123456"})")
            << QString() << 401;
        // The name is a single blank. Names are trimmed, as the pairing test shows with "  Caja 2
        // ", so this one counts as empty.
        QTest::newRow("emparejar sin nombre")
            << QByteArray("POST") << u"/dispositivos/emparejar"_s
            << QByteArray(R"({"nombre": " "})") << u"valido"_s << 422;
        QTest::newRow("cajero empareja")
            << QByteArray("POST") << u"/dispositivos/emparejar"_s
            << QByteArray(R"({"nombre": "Caja 9"})") << u"cajero"_s << 403;
        QTest::newRow("cajero lista usuarios")
            << QByteArray("GET") << u"/usuarios/6f1c2a7e-0d4b-4c1e-9a55-2b1f0c9d7e01"_s
            << QByteArray() << u"cajero"_s << 403;
        // The company id in this row and the next is written out and has to be that of the seeded
        // company. The rows are meant to be refused for their role or missing e-mail, not for
        // naming another company.
        QTest::newRow("rol inventado")
            << QByteArray("POST") << u"/usuarios"_s
            << QByteArray(R"({"id_empresa": "6f1c2a7e-0d4b-4c1e-9a55-2b1f0c9d7e01",
                             "nombre": "Ana", "rol": "jefe", "pin": "123456"})")
            << u"valido"_s << 422;
        // Only the role and the missing e-mail matter here: escriturasQuedanEnLaBitacora creates a
        // cashier without an e-mail and gets 201 with a provisional one.
        QTest::newRow("administrador sin correo")
            << QByteArray("POST") << u"/usuarios"_s
            << QByteArray(R"({"id_empresa": "6f1c2a7e-0d4b-4c1e-9a55-2b1f0c9d7e01",
                             "nombre": "Ana", "rol": "administrador"})")
            << u"valido"_s << 422;
        QTest::newRow("PIN de cinco dígitos")
            << QByteArray("POST")
            << u"/usuarios/9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a02/establecer-pin"_s
            << QByteArray(R"({"pin": "12345"})") << u"valido"_s << 422;
        // The id is the administrator's own, the same as kIdAdmin, and the request carries that
        // administrator's token. The refusal also protects this suite, which goes on using the
        // account.
        QTest::newRow("eliminarse a sí mismo")
            << QByteArray("DELETE") << u"/usuarios/9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a01"_s
            << QByteArray() << u"valido"_s << 409;
        QTest::newRow("usuario de otra empresa") << QByteArray("PUT") << u"/usuarios/no-existe"_s
                                                 << QByteArray("{}") << u"valido"_s << 404;
        QTest::newRow("eliminar producto inexistente")
            << QByteArray("DELETE") << u"/productos/no-existe"_s << QByteArray() << u"valido"_s
            << 404;
        QTest::newRow("bitácora de otra empresa")
            << QByteArray("GET") << u"/auditoria/otra"_s << QByteArray() << u"valido"_s << 403;
        QTest::newRow("cajero en el panel del operador")
            << QByteArray("GET") << u"/superadmin/empresas"_s << QByteArray() << u"cajero"_s << 403;
        // A value that is neither true nor false has to be refused; reading it quietly as false
        // would return the unfiltered list.
        QTest::newRow("filtro de errores ilegible")
            << QByteArray("GET") << u"/superadmin/errores?solo_sin_resolver=quizas"_s
            << QByteArray() << u"valido"_s << 422;
    }

    // Runs once for each row. A refusal has to carry the expected status and a JSON object with
    // "detail", whatever layer refused it, so even an oversized body or an unknown path is
    // answered in that shape. The request after it shows that the bad one neither brought the
    // process down nor cost the administrator the session.
    void solicitudesMalas()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(QString, ruta);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, token);
        QFETCH(int, estado);
        if (token == u"valido"_s)
            token = _token;
        else if (token == u"cajero"_s)
            token = _tokenCajero;
        const Contestacion c = pedir(*_demo, metodo, ruta, cuerpo, token);
        QCOMPARE(c.estado, estado);
        QVERIFY2(c.json.is_object() && c.json.contains("detail"), c.crudo.constData());
        // It keeps answering.
        QCOMPARE(pedir(*_demo, "GET", u"/auth/me"_s, {}, _token).estado, 200);
    }

    // Sells enough of one product to cross its minimum, sends the identical sale again, and then
    // looks for the effect of exactly one sale in the table, the stock, the product list and the
    // web socket.
    void ventaIdempotenteBajaStockYAvisa()
    {
        // A product two above its minimum: selling three leaves it below.
        const QString id = _demo
                               ->leerBase(u"SELECT id_producto FROM productos WHERE stock_actual "
                                          "> stock_minimo + 1 ORDER BY id_producto"_s)
                               .toString();
        QVERIFY(!id.isEmpty());
        const qint64 stock =
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, id)
                .toLongLong();
        const qint64 minimo =
            _demo->leerBase(u"SELECT stock_minimo FROM productos WHERE id_producto = ?"_s, id)
                .toLongLong();
        // Leaves the stock one below the minimum. With 7 in stock and a minimum of 5 it sells 7 -
        // 5 + 1 = 3 and leaves 4. The query above asks for more than minimum + 1, so the quantity
        // is at least 3.
        const qint64 cantidad = stock - minimo + 1;

        QWebSocket socket;
        QStringList mensajes;
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [&mensajes](const QString &m) { mensajes.append(m); });
        // The socket uses the server's own address with the scheme changed to ws. The token
        // travels in the query here, not through pedir, which is why the log has to mask it;
        // tokensRotanYCaducan checks that.
        QUrl ws = _demo->url(u"/ws/notificaciones"_s);
        ws.setScheme(u"ws"_s);
        ws.setQuery(u"token="_s + _token);
        socket.open(ws);
        // The sale must wait for the connection: a notice sent before the socket is connected
        // would not reach it, and the wait for a message below would run out.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::ConnectedState, 10000);

        // Both requests send these same bytes, as an app does when it never saw the first answer.
        // The first creates the sale and gets 201; the second gets 200 with the same id and folio,
        // since id_venta_local is already known.
        const QByteArray cuerpo = serializarJson(venta(_empresa, u"local-1"_s, id, cantidad));
        const Contestacion primera = pedir(*_demo, "POST", u"/ventas"_s, cuerpo, _token);
        QCOMPARE(primera.estado, 201);
        const Contestacion repetida = pedir(*_demo, "POST", u"/ventas"_s, cuerpo, _token);
        QCOMPARE(repetida.estado, 200);
        QCOMPARE(texto(repetida.json, "id_venta"), texto(primera.json, "id_venta"));
        QVERIFY(repetida.json.at("folio") == primera.json.at("folio"));

        QCOMPARE(
            _demo->leerBase(u"SELECT COUNT(*) FROM ventas WHERE id_venta_local = ?"_s, u"local-1"_s)
                .toInt(),
            1);
        // The repeated request must not take stock a second time: with 7 in stock and 3 sold this
        // has to read 4, not 1.
        QCOMPARE(_demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, id)
                     .toLongLong(),
                 stock - cantidad);
        // The counter's list shows the new stock.
        const Contestacion lista = pedir(*_demo, "GET", u"/productos/"_s + _empresa, {}, _token);
        QCOMPARE(lista.estado, 200);
        // Without this flag the loop would pass on a list that does not hold the product at all.
        bool visto = false;
        for (const Json &p : lista.json)
            if (texto(p, "id_producto") == id) {
                QCOMPARE(p.at("stock_actual").get<qint64>(), stock - cantidad);
                visto = true;
            }
        QVERIFY(visto);

        // The notice comes over a separate connection and may arrive after the HTTP answers, so
        // this keeps the event loop running for up to ten seconds instead of checking once.
        QTRY_COMPARE_WITH_TIMEOUT(mensajes.size(), 1, 10000);
        const Json aviso = parsearJson(mensajes.first().toUtf8());
        QCOMPARE(texto(aviso, "tipo"), u"stock_critico"_s);
        QVERIFY(!texto(aviso, "detalle").isEmpty());

        // The lookups find it.
        const Contestacion detalle = pedir(
            *_demo, "GET", u"/ventas/detalle/"_s + texto(primera.json, "id_venta"), {}, _token);
        QCOMPARE(detalle.estado, 200);
        QCOMPARE(texto(detalle.json, "folio_display"), texto(primera.json, "folio_display"));
        const Contestacion recientes =
            pedir(*_demo, "GET", u"/ventas/"_s + _empresa + u"?dias=1&limit=10"_s, {}, _token);
        QCOMPARE(recientes.estado, 200);
        QVERIFY(recientes.json.is_array() && !recientes.json.empty());
    }

    // The cores page's sales: lines carry their product's core setting and whether it was
    // charged; the pending filter keeps the open sales with a line still to charge.
    void cascosDeLasVentas()
    {
        // The same period and limit serve the filtered and the unfiltered request, so the two
        // lists differ only by the filter.
        const QString consulta = u"/ventas/"_s + _empresa + u"?dias=60&limit=40"_s;
        // Picks the lines with the given pair of flags, each with its sale, since a charge needs
        // ids from both. The flags are compared as Json booleans, so a null or a number does not
        // pass for false. Sale and line are copied, which lets the result outlive the list it was
        // taken from.
        const auto lineas = [](const Json &ventas, bool requiere, bool cobrado) {
            QList<std::pair<Json, Json>> halladas;
            for (const Json &v : ventas)
                for (const Json &l : v.at("detalles"))
                    if (l.at("requiere_casco") == Json(requiere) &&
                        l.at("ya_tiene_casco") == Json(cobrado))
                        halladas.append(std::make_pair(v, l));
            return halladas;
        };
        const Contestacion pendientes =
            pedir(*_demo, "GET", consulta + u"&solo_con_casco_pendiente=true"_s, {}, _token);
        QCOMPARE(pendientes.estado, 200);
        QVERIFY(pendientes.json.is_array() && !pendientes.json.empty());
        for (const Json &v : pendientes.json) {
            // Each sale the filter returns has to be open and to hold at least one line that needs
            // a core and has not been charged; its other lines may be of any kind.
            QVERIFY(texto(v, "estado") != u"cancelada"_s);
            QVERIFY(!lineas(Json::array({v}), true, false).isEmpty());
        }
        const Contestacion todas =
            pedir(*_demo, "GET", consulta + u"&solo_con_casco_pendiente=false"_s, {}, _token);
        QVERIFY(todas.json.size() > pendientes.json.size());
        QVERIFY(!lineas(todas.json, true, true).isEmpty()); // a seeded charge

        // Taken from the server's own list rather than written out, so the test does not depend on
        // which sales the seed left pending. The first entry exists because the loop above found a
        // pending line in every sale of a list that is not empty.
        const auto [venta, linea] = lineas(pendientes.json, true, false).constFirst();
        QVERIFY(linea.at("monto_casco").get<double>() > 0);
        const QByteArray cobro =
            serializarJson(Json{{"id_empresa", aStd(_empresa)},
                                {"id_venta", venta.at("id_venta")},
                                {"id_producto", linea.at("id_producto")},
                                {"monto", linea.at("monto_casco")}});
        // The same charge twice: the line is charged once, and the second attempt conflicts with
        // it instead of adding another amount.
        QCOMPARE(pedir(*_demo, "POST", u"/cascos"_s, cobro, _token).estado, 201);
        QCOMPARE(pedir(*_demo, "POST", u"/cascos"_s, cobro, _token).estado, 409);
        const Contestacion lista =
            pedir(*_demo, "GET", consulta + u"&solo_con_casco_pendiente=false"_s, {}, _token);
        bool cobrada = false;
        // Both ids are compared because a sale may have several lines; the sale's id alone could
        // match another line that was charged before.
        for (const auto &[v, l] : lineas(lista.json, true, true))
            cobrada = cobrada || (v.at("id_venta") == venta.at("id_venta") &&
                                  l.at("id_detalle") == linea.at("id_detalle"));
        QVERIFY(cobrada);
    }

    // The returns page's requests: the seeded sales and return, a return beyond the units
    // left refused whole, a return and a cancellation that put the stock back.
    void devolucionesYCancelacion()
    {
        const QString consulta = u"/ventas/"_s + _empresa + u"?dias=30&limit=50"_s;
        const Contestacion ventas = pedir(*_demo, "GET", consulta, {}, _token);
        QCOMPARE(ventas.estado, 200);
        Json abierta;
        Json cancelada;
        for (const Json &v : ventas.json) {
            // A cancelled sale is set aside first, so abierta can only be one that still accepts
            // returns. The search looks at the first line alone and wants exactly one unit
            // returned, because the sums below count on that 1. When several sales match, the last
            // one stays.
            if (texto(v, "estado") == u"cancelada"_s)
                cancelada = v;
            else if (v.at("detalles")[0].value("cantidad_devuelta", 0) == 1)
                abierta = v;
        }
        QVERIFY(abierta.is_object() && cancelada.is_object());
        const Contestacion historial =
            pedir(*_demo, "GET", u"/devoluciones/"_s + _empresa, {}, _token);
        QCOMPARE(historial.estado, 200);
        QVERIFY(historial.json.is_array() && !historial.json.empty());

        const Json &linea = abierta.at("detalles")[0];
        const QString producto = texto(linea, "id_producto");
        // The units not yet returned. For a line of 4 with 1 returned, quedan is 3: asking for 4
        // is refused, and returning 1 leaves 2 out.
        const qint64 quedan = linea.at("cantidad").get<qint64>() - 1;
        const qint64 stock =
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong();
        // Builds a return of the chosen number of units of that one line. It names the line of the
        // sale and not the product, so a product sold on two lines stays unambiguous.
        const auto devolucion = [&](qint64 cantidad) {
            return serializarJson(
                Json{{"id_empresa", aStd(_empresa)},
                     {"id_venta", abierta.at("id_venta")},
                     {"motivo", "Pieza equivocada"},
                     {"metodo_reembolso", "tarjeta"},
                     {"detalles", Json::array({Json{{"id_detalle_venta", linea.at("id_detalle")},
                                                    {"cantidad", cantidad}}})}});
        };
        const Contestacion demasiadas =
            pedir(*_demo, "POST", u"/devoluciones"_s, devolucion(quedan + 1), _token);
        // Nothing of the excessive return may be booked, not even the units that were still
        // available. The stock check after the next return would show it: it expects one unit more
        // than before both requests.
        QCOMPARE(demasiadas.estado, 422);
        QVERIFY(!texto(demasiadas.json, "detail").isEmpty());
        const Contestacion hecha = pedir(*_demo, "POST", u"/devoluciones"_s, devolucion(1), _token);
        QCOMPARE(hecha.estado, 201);
        // One unit came back, so the refund is exactly the line's unit price.
        QCOMPARE(hecha.json.at("monto_total").get<double>(),
                 linea.at("precio_unitario").get<double>());
        QCOMPARE(
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong(),
            stock + 1);
        const Contestacion detalle =
            pedir(*_demo, "GET", u"/ventas/detalle/"_s + texto(abierta, "id_venta"), {}, _token);
        // The unit returned in the seed plus the one returned here.
        QCOMPARE(detalle.json.at("detalles")[0].at("cantidad_devuelta").get<qint64>(), 2);

        // The whole sale: what is still out comes back; a second cancellation is refused.
        const Contestacion cancelar =
            pedir(*_demo, "PUT", u"/ventas/"_s + texto(abierta, "id_venta") + u"/cancelar"_s,
                  serializarJson(Json{{"motivo", "Error de captura"}}), _token);
        QCOMPARE(cancelar.estado, 200);
        QCOMPARE(texto(cancelar.json, "estado"), u"cancelada"_s);
        // Cancelling brings back only the units still out, not the whole line. With quedan at 3
        // the return added 1 and the cancellation adds 3 - 1 = 2, so the stock ends at stock + 3.
        // Putting the full 4 back would count returned units twice.
        QCOMPARE(
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong(),
            stock + 1 + quedan - 1);
        const Contestacion otra =
            pedir(*_demo, "PUT", u"/ventas/"_s + texto(abierta, "id_venta") + u"/cancelar"_s,
                  serializarJson(Json{{"motivo", "Otra vez"}}), _token);
        QCOMPARE(otra.estado, 400);
    }

    // The reports page's requests over the seeded week: a cut whose drawer cash is what the cash
    // payments settled, a profit with lines lacking cost, and the two offline sales to review.
    void reportesDeLaSemanaSembrada()
    {
        // The day is that of the shop's time zone, not of UTC. At 20:00 in Mexico City, six hours
        // behind UTC, it is already 02:00 of the next day in UTC, and a UTC date would ask for the
        // wrong cut.
        const QDate hoy =
            QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("America/Mexico_City")).date();
        // Yesterday rather than today keeps the sales the tests above have just posted out of the
        // cut.
        const QString ayer = hoy.addDays(-1).toString(Qt::ISODate);
        const Contestacion corte = pedir(
            *_demo, "GET", u"/reportes/corte-caja/"_s + _empresa + u"?fecha="_s + ayer, {}, _token);
        QCOMPARE(corte.estado, 200);
        QVERIFY(corte.json.at("ventas_count").get<int>() >= 3);
        // The cash rows explain the drawer: sales, refunds and payments on accounts.
        double efectivo = 0;
        // The amounts are added as they come, with no change of sign, so refunds lower the sum
        // only if their rows are already negative. Payment by other methods stays out, since it
        // never reaches the drawer.
        for (const Json &m : corte.json.at("desglose_metodo_pago"))
            if (const QString metodo = texto(m, "metodo_pago");
                metodo == u"efectivo"_s || metodo == u"Reembolsos en efectivo"_s ||
                metodo == u"Abonos en efectivo"_s)
                efectivo += m.at("monto").get<double>();
        // Compared in whole cents, because sums of doubles differ in their last bits: 0.1 + 0.2 is
        // not exactly 0.3, but both round to 30 cents.
        QCOMPARE(qRound64(corte.json.at("efectivo_esperado").get<double>() * 100),
                 qRound64(efectivo * 100));

        // Both ends count, so six days back through today makes the seven daily entries expected
        // below.
        const QString rango = u"?fecha_inicio="_s + hoy.addDays(-6).toString(Qt::ISODate) +
                              u"&fecha_fin="_s + hoy.toString(Qt::ISODate);
        const Contestacion utilidad =
            pedir(*_demo, "GET", u"/reportes/utilidad/"_s + _empresa + rango, {}, _token);
        QCOMPARE(utilidad.estado, 200);
        QCOMPARE(utilidad.json.at("desglose_diario").size(), size_t(7));
        QVERIFY(utilidad.json.at("margen_pct").get<double>() > 0);
        QVERIFY(utilidad.json.at("lineas_sin_costo").get<int>() > 0);
        const Contestacion top =
            pedir(*_demo, "GET", u"/reportes/productos-top/"_s + _empresa + rango + u"&limit=5"_s,
                  {}, _token);
        QCOMPARE(top.json.size(), size_t(5));

        const Contestacion revisar =
            pedir(*_demo, "GET", u"/reportes/ventas-por-revisar/"_s + _empresa, {}, _token);
        QCOMPARE(revisar.estado, 200);
        // The sale posted earlier with the id "local-1" is not among these two, so carrying an
        // id_venta_local does not by itself send a sale to review.
        QCOMPARE(revisar.json.size(), size_t(2));
    }

    // Follows one till from pairing to revocation. The pairing answer gives the device's secret,
    // the secret opens the list of users, and secret plus PIN give an ordinary access token. After
    // the revocation the same secret and the right PIN are refused.
    void cajaEmparejadaEntraConPin()
    {
        const Contestacion emparejado = pedir(*_demo, "POST", u"/dispositivos/emparejar"_s,
                                              R"({"nombre": "  Caja 2 "})", _token);
        QCOMPARE(emparejado.estado, 201);
        QCOMPARE(texto(emparejado.json, "nombre"), u"Caja 2"_s);
        const QString id = texto(emparejado.json, "id_dispositivo");
        // Kept as bytes because pedir takes the device's secret as its last argument, apart from
        // the user's token; the requests for the user list send only this.
        const QByteArray secreto = texto(emparejado.json, "secreto").toUtf8();
        QVERIFY(!secreto.isEmpty());
        const QString rutaUsuarios = u"/dispositivos/"_s + id + u"/usuarios"_s;
        QCOMPARE(pedir(*_demo, "GET", rutaUsuarios, {}, {}, "otro").estado, 401);

        // Those with a PIN, the administrator not among them.
        const Contestacion usuarios = pedir(*_demo, "GET", rutaUsuarios, {}, {}, secreto);
        QCOMPARE(usuarios.estado, 200);
        QStringList nombres;
        for (const Json &u : usuarios.json)
            nombres.append(texto(u, "nombre"));
        // The comparison covers the order too, so the server has to return the names in this order
        // and not only the right set.
        QCOMPARE(nombres, (QStringList{u"Jorge Ramírez"_s, u"Miguel Ángel Torres"_s}));

        // Not const: the same body is sent with a wrong PIN, then with the right one, and once
        // more after the revocation, so only the PIN or the device's state can explain the
        // different answers.
        Json cuerpo{{"id_dispositivo", aStd(id)},
                    {"secreto_dispositivo", aStd(QString::fromUtf8(secreto))},
                    {"id_usuario", aStd(kIdCajero)},
                    {"pin", "654321"}};
        const Contestacion mal =
            pedir(*_demo, "POST", u"/dispositivos/pin-login"_s, serializarJson(cuerpo));
        QCOMPARE(mal.estado, 401);
        QCOMPARE(texto(mal.json, "detail"), u"PIN incorrecto"_s);
        cuerpo["pin"] = aStd(kPin);
        const Contestacion bien =
            pedir(*_demo, "POST", u"/dispositivos/pin-login"_s, serializarJson(cuerpo));
        QCOMPARE(bien.estado, 200);
        QCOMPARE(texto(bien.json.at("usuario"), "rol"), u"cajero"_s);
        QCOMPARE(pedir(*_demo, "GET", u"/auth/me"_s, {}, texto(bien.json, "access_token")).estado,
                 200);

        // The list shows it used, beside the seeded pair (one of them revoked).
        const Contestacion lista = pedir(*_demo, "GET", u"/dispositivos/"_s + _empresa, {}, _token);
        QCOMPARE(lista.estado, 200);
        // The two seeded devices plus the one paired here. The pairing attempts in
        // solicitudesMalas must therefore have left nothing behind.
        QCOMPARE(qsizetype(lista.json.size()), 3);
        int revocados = 0;
        for (const Json &d : lista.json) {
            QVERIFY(!texto(d, "creado_en").isEmpty());
            // A bool adds 0 or 1, so this counts the devices with a revocation date. The one
            // paired here is revoked only after the loop, which leaves the seeded one.
            revocados += d.at("revocado_en").is_string();
            if (texto(d, "id_dispositivo") == id)
                QVERIFY(d.at("ultimo_uso_en").is_string());
        }
        QCOMPARE(revocados, 1);

        QCOMPARE(pedir(*_demo, "POST", u"/dispositivos/"_s + id + u"/revocar"_s, {}, _token).estado,
                 200);
        // 403 here against 401 for a wrong secret: the secret is still recognised, but the device
        // is no longer allowed in.
        QCOMPARE(pedir(*_demo, "GET", rutaUsuarios, {}, {}, secreto).estado, 403);
        QCOMPARE(pedir(*_demo, "POST", u"/dispositivos/pin-login"_s, serializarJson(cuerpo)).estado,
                 403);
        // No row may hold the secret as it was handed out. COUNT(*) gives 0, which toBool() turns
        // into false.
        QVERIFY(!_demo
                     ->leerBase(u"SELECT COUNT(*) FROM dispositivos WHERE huella_secreto = ?"_s,
                                QString::fromUtf8(secreto))
                     .toBool());
    }

    // Makes a known series of changes and then reads them back from the audit log. Apart from the
    // six entries expected below, nothing done here may write to the log: neither the sale, nor
    // the refused deletions, nor the reads in between.
    void escriturasQuedanEnLaBitacora()
    {
        const Contestacion creado = pedir(*_demo, "POST", u"/usuarios"_s,
                                          serializarJson(Json{{"id_empresa", aStd(_empresa)},
                                                              {"nombre", "Ana Solís"},
                                                              {"pin", "246810"},
                                                              {"rol", "cajero"}}),
                                          _token);
        QCOMPARE(creado.estado, 201);
        QVERIFY(creado.json.at("correo_provisional").get<bool>());
        QVERIFY(!creado.json.at("tiene_password").get<bool>());
        QVERIFY(creado.json.at("tiene_pin").get<bool>());
        const QString rutaAna = u"/usuarios/"_s + texto(creado.json, "id_usuario");

        // One request with two changes, and the log has to show two entries for it, the role first
        // and the deactivation second.
        Contestacion cambio =
            pedir(*_demo, "PUT", rutaAna, R"({"rol": "almacenista", "activo": false})", _token);
        QCOMPARE(cambio.estado, 200);
        QCOMPARE(texto(cambio.json, "rol"), u"almacenista"_s);
        QVERIFY(!cambio.json.at("activo").get<bool>());
        QCOMPARE(pedir(*_demo, "POST", rutaAna + u"/quitar-pin"_s, {}, _token).estado, 200);
        QCOMPARE(pedir(*_demo, "DELETE", rutaAna, {}, _token).estado, 200);
        const Contestacion lista = pedir(*_demo, "GET", u"/usuarios/"_s + _empresa, {}, _token);
        QCOMPARE(lista.estado, 200);
        for (const Json &u : lista.json)
            QVERIFY(texto(u, "nombre") != u"Ana Solís"_s);

        // A product already sold stays; another one goes and leaves the counter's list.
        const QByteArray venta1 =
            serializarJson(venta(_empresa, u"local-b"_s, u"prod-000010"_s, 1));
        QCOMPARE(pedir(*_demo, "POST", u"/ventas"_s, venta1, _token).estado, 201);
        QCOMPARE(pedir(*_demo, "DELETE", u"/productos/prod-000010"_s, {}, _token).estado, 409);
        // The cashier's attempt comes before the administrator's, while the product still exists,
        // so the refusal can only be about the role.
        QCOMPARE(pedir(*_demo, "DELETE", u"/productos/prod-000011"_s, {}, _tokenCajero).estado,
                 403);
        QCOMPARE(pedir(*_demo, "DELETE", u"/productos/prod-000011"_s, {}, _token).estado, 200);
        const Contestacion productos =
            pedir(*_demo, "GET", u"/productos/"_s + _empresa, {}, _token);
        for (const Json &p : productos.json)
            QVERIFY(texto(p, "id_producto") != u"prod-000011"_s);

        // Newest first, by the one who did it, above the seeded history.
        const Contestacion bitacora = pedir(*_demo, "GET", u"/auditoria/"_s + _empresa, {}, _token);
        QCOMPARE(bitacora.estado, 200);
        // More than the six entries made here, so the history from before this test has to be in
        // the answer as well.
        QVERIFY(bitacora.json.size() > 25);
        QStringList acciones;
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(texto(bitacora.json[i], "nombre_actor"), u"Laura Méndez"_s);
            // The list comes newest first; prepending turns the six entries round, so they can be
            // compared in the order in which the changes were made.
            acciones.prepend(texto(bitacora.json[i], "accion"));
        }
        QCOMPARE(acciones, (QStringList{u"usuario.creado"_s, u"usuario.rol_cambiado"_s,
                                        u"usuario.desactivado"_s, u"usuario.pin_quitado"_s,
                                        u"usuario.eliminado"_s, u"producto.eliminado"_s}));
        // Sorts after any timestamp that begins with a four-digit year, so the first entry passes.
        // ISO timestamps of one format sort as text in order of time, and <= allows two entries of
        // the same instant.
        QString anterior = u"9999"_s;
        for (const Json &e : bitacora.json) {
            QVERIFY(texto(e, "creado_en") <= anterior);
            anterior = texto(e, "creado_en");
        }

        // The dashboard counts the sale.
        const Contestacion resumen =
            pedir(*_demo, "GET", u"/reportes/dashboard/"_s + _empresa, {}, _token);
        QCOMPARE(resumen.estado, 200);
        // A lower bound and not an exact count, because tests above have sold on this same server.
        QVERIFY(resumen.json.at("ventas_hoy").get<qint64>() >= 1);
        QVERIFY(!resumen.json.at("top_productos_semana").empty());
    }

    // The demo administrator is also the operator here; the cashier's 403 on the same path is a
    // row of solicitudesMalas_data.
    void panelDelOperador()
    {
        const Contestacion empresas = pedir(*_demo, "GET", u"/superadmin/empresas"_s, {}, _token);
        QCOMPARE(empresas.estado, 200);
        QVERIFY(empresas.json.size() > 20);
        bool propia = false;
        for (const Json &e : empresas.json) {
            QVERIFY(e.at("numero_usuarios").is_number_integer());
            if (texto(e, "id_empresa") == _empresa) {
                propia = true;
                QCOMPARE(texto(e, "nombre"), u"Refaccionaria Demo"_s);
                QCOMPARE(texto(e, "email_admin"), kAdmin);
                // Compared with a count over the whole table and no filter by company, so this
                // holds only while the usuarios table has no users of other companies.
                QCOMPARE(e.at("numero_usuarios").get<qint64>(),
                         _demo->leerBase(u"SELECT COUNT(*) FROM usuarios"_s).toLongLong());
                QVERIFY(e.at("ultimo_acceso").is_string());
            }
        }
        QVERIFY(propia);

        const Contestacion respaldos = pedir(*_demo, "GET", u"/superadmin/respaldos"_s, {}, _token);
        QCOMPARE(respaldos.estado, 200);
        QVERIFY(respaldos.json.at("horas_desde_ultimo_exitoso").get<double>() < 3);
        QCOMPARE(qsizetype(respaldos.json.at("ultimos_10").size()), 10);

        const Contestacion abiertos =
            pedir(*_demo, "GET", u"/superadmin/errores?solo_sin_resolver=true"_s, {}, _token);
        const Contestacion todos = pedir(*_demo, "GET", u"/superadmin/errores"_s, {}, _token);
        QCOMPARE(abiertos.estado, 200);
        QVERIFY(!abiertos.json.empty());
        // Exactly one of the errors is resolved. The request without the filter returns it along
        // with the open ones.
        QCOMPARE(abiertos.json.size() + 1, todos.json.size());
    }

    void webSocketSinTokenValidoSeRechaza()
    {
        QWebSocket socket;
        QUrl ws = _demo->url(u"/ws/notificaciones"_s);
        ws.setScheme(u"ws"_s);
        ws.setQuery(u"token=inventado"_s);
        // The spy has to be in place before open(), or an early error would be missed. qOverload
        // picks the signal, because QWebSocket has a getter of the same name.
        QSignalSpy error(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        socket.open(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 10000);
        QVERIFY(socket.state() != QAbstractSocket::ConnectedState);
    }

    // Needs a server of its own: moving the clock forward would expire _token on the shared one.
    // The 600 seconds of token life and the test clock are command-line options, and /prueba/reloj
    // moves the clock by the seconds given.
    void tokensRotanYCaducan()
    {
        auto demo = nuevoDemo(_carpeta.filePath(u"caducidad"_s),
                              {u"--vigencia-acceso"_s, u"600"_s, u"--reloj-de-prueba"_s});
        QVERIFY(demo->iniciar());
        const Json sesion = entrar(*demo);
        const QString acceso = texto(sesion, "access_token");
        const QString refresco = texto(sesion, "refresh_token");
        QCOMPARE(pedir(*demo, "GET", u"/auth/me"_s, {}, acceso).estado, 200);
        // The server's clock moves past the token's life; nothing waits for it.
        QCOMPARE(pedir(*demo, "POST", u"/prueba/reloj"_s, serializarJson(Json{{"segundos", 300}}))
                     .estado,
                 200);
        // 300 of the 600 seconds have gone by, which leaves ample margin for the time the test
        // itself takes.
        QCOMPARE(pedir(*demo, "GET", u"/auth/me"_s, {}, acceso).estado, 200);
        // The shifts add up: 300 + 301 = 601, one second past the token's life.
        QCOMPARE(pedir(*demo, "POST", u"/prueba/reloj"_s, serializarJson(Json{{"segundos", 301}}))
                     .estado,
                 200);
        QCOMPARE(pedir(*demo, "GET", u"/auth/me"_s, {}, acceso).estado, 401);

        // Sent twice: the first time it is exchanged for a new pair, the second time it has to
        // fail, because the exchange used it up. The access token is not needed, which is the
        // point, since it has already expired.
        const QByteArray cuerpo = serializarJson(Json{{"refresh_token", aStd(refresco)}});
        const Contestacion renovada = pedir(*demo, "POST", u"/auth/refrescar-token"_s, cuerpo);
        QCOMPARE(renovada.estado, 200);
        QVERIFY(texto(renovada.json, "refresh_token") != refresco);
        QCOMPARE(
            pedir(*demo, "GET", u"/auth/me"_s, {}, texto(renovada.json, "access_token")).estado,
            200);
        // A refresh token works once.
        QCOMPARE(pedir(*demo, "POST", u"/auth/refrescar-token"_s, cuerpo).estado, 401);

        // Signing out ends the pair.
        const QByteArray nuevo =
            serializarJson(Json{{"refresh_token", renovada.json.at("refresh_token")}});
        QCOMPARE(pedir(*demo, "POST", u"/auth/logout"_s, nuevo).estado, 200);
        QCOMPARE(pedir(*demo, "POST", u"/auth/refrescar-token"_s, nuevo).estado, 401);

        // A search's query shows in the log; the socket's token does not.
        pedir(*demo, "GET", u"/buscar?q=balata%20roja&limit=5"_s);
        // A plain GET to the socket's path with the expired token. It is refused with 401, and the
        // log line expected below keeps limit=1 and shows *** in place of the token, so only that
        // parameter is masked.
        pedir(*demo, "GET", u"/ws/notificaciones?limit=1&token="_s + acceso);

        // One line per request in the data folder's log, not on the console, and no secret in
        // any of them.
        demo->detener();
        QVERIFY(!demo->registro().contains("/auth/"));
        QFile archivo(demo->carpetaDatos() + u"/solicitudes.log"_s);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        const QByteArray registro = archivo.readAll();
        QVERIFY(registro.contains("POST /auth/login 200"));
        QVERIFY(registro.contains("GET /auth/me 401"));
        QVERIFY(registro.contains("GET /buscar?q=balata%20roja&limit=5 404"));
        QVERIFY(registro.contains("GET /ws/notificaciones?limit=1&token=*** 401"));
        // Passwords and refresh tokens travelled in bodies and access tokens with the requests or
        // in the socket's query; none may appear anywhere in the log. A failure prints the one
        // that was found.
        for (const QString &secreto :
             {kClave, acceso, refresco, texto(renovada.json, "access_token")})
            QVERIFY2(!registro.contains(secreto.toUtf8()), qPrintable(secreto));
    }

    // The account security page's requests: a wrong password is 400, never 401 (which would
    // sign the app out); the second step by e-mail on and off; the seeded sessions closed.
    void seguridadDeLaCuenta()
    {
        // Posts with the administrator's token and hands back the status alone, which is all these
        // steps compare.
        const auto enviar = [this](const QString &ruta, const Json &cuerpo) {
            return pedir(*_demo, "POST", ruta, serializarJson(cuerpo), _token).estado;
        };
        QCOMPARE(enviar(u"/auth/cambiar-pin"_s, Json{{"password_actual", "otra"}, {"pin_nuevo", "123456"}}),
                 400);
        // From here on the administrator has a PIN on the shared server and would show up in a
        // till's list of users.
        QCOMPARE(enviar(u"/auth/cambiar-pin"_s, Json{{"password_actual", aStd(kClave)}, {"pin_nuevo", "123456"}}),
                 200);

        QCOMPARE(enviar(u"/auth/2fa/email/iniciar-activacion"_s, Json::object()), 200);
        QCOMPARE(enviar(u"/auth/2fa/email/confirmar-activacion"_s, Json{{"codigo", "000000"}}), 400);
        QCOMPARE(enviar(u"/auth/2fa/email/confirmar-activacion"_s, Json{{"codigo", "123456"}}), 200);
        QVERIFY(pedir(*_demo, "GET", u"/auth/me"_s, {}, _token).json.at("email_2fa_habilitado") == true);
        QCOMPARE(enviar(u"/auth/2fa/desactivar"_s, Json{{"password", "otra"}}), 400);
        // Leaves the second step off again, as the account was found, so a later sign-in with the
        // password alone would still get its tokens.
        QCOMPARE(enviar(u"/auth/2fa/desactivar"_s, Json{{"password", aStd(kClave)}}), 200);
        QVERIFY(pedir(*_demo, "GET", u"/auth/me"_s, {}, _token).json.at("email_2fa_habilitado") == false);

        const Json antes = pedir(*_demo, "GET", u"/auth/sesiones"_s, {}, _token).json;
        // Enough sessions to close one and still have others. The last in the list is taken; it
        // must not be the one behind _token, which the requests after the deletion still use.
        QVERIFY(antes.is_array() && antes.size() >= 3);
        const Json &previa = antes.back();
        QVERIFY(previa.at("user_agent").is_string());
        // The id goes into the path as one segment, so characters such as / or + have to be
        // percent-encoded or the route would not match.
        const QString ruta = u"/auth/sesiones/"_s + QString::fromLatin1(QUrl::toPercentEncoding(
                                                       texto(previa, "id_token")));
        QCOMPARE(pedir(*_demo, "DELETE", ruta, {}, _token).estado, 200);
        QCOMPARE(pedir(*_demo, "DELETE", ruta, {}, _token).estado, 404);
        QCOMPARE(pedir(*_demo, "GET", u"/auth/sesiones"_s, {}, _token).json.size(), antes.size() - 1);
    }

    // A template saved from the wizard imports as it stands; a second upload updates the
    // products, while balances name parties that must exist.
    void importaciones()
    {
        // The folder comes from the environment. Without the variable the path starts at /tests
        // and the open() check fails. The file is shared with the widget tests, so a change to the
        // template there has to keep its two rows here.
        QFile plantilla(qEnvironmentVariable("TOVARAL_TEST_SOURCE_DIR") +
                        u"/tests/core/widgets/golden/plantilla_productos.csv"_s);
        QVERIFY(plantilla.open(QIODevice::ReadOnly));
        const QByteArray productos = plantilla.readAll();
        const QString base = u"/productos/"_s + _empresa + u"/importar"_s;
        const Contestacion vista =
            subir(*_demo, base + u"/previsualizar"_s, productos, u"plantilla.csv"_s, {}, _token);
        QCOMPARE(vista.estado, 200);
        QCOMPARE(vista.json.at("total_filas").get<int>(), 2);
        QVERIFY(vista.json.at("campos_obligatorios_sin_detectar").empty());
        Json mapeo = Json::object();
        // Builds the mapping the wizard would send if the user accepted each suggestion: field
        // name to detected column index, copied as the preview gave it.
        for (const Json &campo : vista.json.at("campos"))
            mapeo[campo.at("campo").get<std::string>()] = campo.at("columna_detectada_indice");
        const QByteArray textoMapeo = serializarJson(mapeo);
        const Contestacion primera =
            subir(*_demo, base, productos, u"plantilla.csv"_s, textoMapeo, _token);
        QCOMPARE(primera.estado, 200);
        QCOMPARE(primera.json.at("filas_con_error").get<int>(), 0);
        // Only the sum is fixed, because a row may match a product that already exists. The second
        // upload is strict: none created and both updated.
        QCOMPARE(primera.json.at("productos_creados").get<int>() +
                     primera.json.at("productos_actualizados").get<int>(),
                 2);
        const Contestacion segunda =
            subir(*_demo, base, productos, u"plantilla.csv"_s, textoMapeo, _token);
        QCOMPARE(segunda.json.at("productos_creados").get<int>(), 0);
        QCOMPARE(segunda.json.at("productos_actualizados").get<int>(), 2);

        const QString saldos = u"/cxc/"_s + _empresa + u"/importar-saldos"_s;
        // \xE1 is á in Latin-1 and is not valid UTF-8 in this place, so the server has to
        // recognise the encoding to find the party by name. The unknown party in the first row
        // does not stop the second from creating its account.
        const Contestacion cxc =
            subir(*_demo, saldos, "cliente,monto\nNadie Conocido,100\nMec\xE1nica Ejemplo,250\n",
                  u"saldos.csv"_s, R"({"cliente": 0, "monto": 1})", _token);
        QCOMPARE(cxc.estado, 200);
        QCOMPARE(cxc.json.at("cuentas_creadas").get<int>(), 1);
        QCOMPARE(cxc.json.at("errores").size(), 1u);
        // Rows are counted as in the file: the header is 1, so the first row of data is 2.
        QCOMPARE(cxc.json.at("errores").at(0).at("fila").get<int>(), 2);
        QCOMPARE(texto(cxc.json.at("errores").at(0), "valor_nombre"), u"Nadie Conocido"_s);
        QCOMPARE(subir(*_demo, saldos, "x", u"saldos.csv"_s, R"({"cliente": 0, "monto": 1})",
                       _tokenCajero)
                     .estado,
                 403);
        // A spreadsheet is refused at the preview with 422, even from a user who may import.
        QCOMPARE(subir(*_demo, base + u"/previsualizar"_s, "PK\x03\x04", u"lista.xlsx"_s, {},
                       _token)
                     .estado,
                 422);
    }

    // Uses servers of its own, since it ends the process and relies on exact product counts, which
    // importaciones may have changed on the shared one.
    void reinicioConservaTodoYCarpetaNuevaSiembra()
    {
        auto demo = nuevoDemo(_carpeta.filePath(u"reinicio"_s));
        QVERIFY(demo->iniciar());
        Json sesion = entrar(*demo);
        const QString empresa = texto(sesion.at("usuario"), "id_empresa");
        const Contestacion creada =
            pedir(*demo, "POST", u"/ventas"_s,
                  serializarJson(venta(empresa, u"local-r"_s, u"prod-000002"_s, 1)),
                  texto(sesion, "access_token"));
        QCOMPARE(creada.estado, 201);
        const qint64 stock =
            demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s,
                           u"prod-000002"_s)
                .toLongLong();

        // Ends the process through matar and not detener, then starts it on the same folder. The
        // sale was answered with 201, so it and its stock must already be in the stored data.
        demo->matar();
        QVERIFY(demo->iniciar());
        sesion = entrar(*demo, u"cajero@refaccionaria-demo.mx"_s);
        QVERIFY(sesion.is_object());
        const Contestacion lista =
            pedir(*demo, "GET", u"/productos/"_s + empresa, {}, texto(sesion, "access_token"));
        QCOMPARE(lista.estado, 200);
        // Still the 60 of the first start: the second start has to find the folder in use and not
        // seed it again, which would add products or reset the stock compared next.
        QCOMPARE(qsizetype(lista.json.size()), 60);
        QCOMPARE(demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s,
                                u"prod-000002"_s)
                     .toLongLong(),
                 stock);
        const Contestacion detalle =
            pedir(*demo, "GET", u"/ventas/detalle/"_s + texto(creada.json, "id_venta"), {},
                  texto(sesion, "access_token"));
        QCOMPARE(detalle.estado, 200);
        demo->detener();

        // A fresh folder gets its own seed.
        auto otro = std::make_unique<DemoEnProceso>(QStringLiteral(TOVARAL_SERVIDOR_DEMO),
                                                    _carpeta.filePath(u"fresca"_s),
                                                    QStringList{u"--productos"_s, u"25"_s});
        QVERIFY(otro->iniciar());
        QCOMPARE(otro->leerBase(u"SELECT COUNT(*) FROM productos"_s).toInt(), 25);
        // Seeded sales carry no local id, so a sale that has one was posted by a client. Zero here
        // also shows that nothing came over from the folder used above.
        QCOMPARE(otro->leerBase(u"SELECT COUNT(*) FROM ventas WHERE id_venta_local IS NOT NULL"_s).toInt(), 0);
        QVERIFY(entrar(*otro).is_object());
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class would have no meta-object code and would not link.
TOVARAL_PRUEBA_SIN_GUI(TstServidorDemo)
#include "tst_servidor_demo.moc"
