// The demo server as the app meets it: a separate process on its own data folder, spoken to over
// HTTP and its web socket.
#include "demo_en_proceso.h"

#include "core/utils/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;

namespace {

const QString kAdmin = u"admin@refaccionaria-demo.mx"_s;
const QString kClave = u"demo1234"_s;

struct Contestacion
{
    int estado = 0;
    QByteArray crudo;
    Json json;
};

Contestacion pedir(DemoEnProceso &demo, const QByteArray &metodo, const QString &ruta,
                   const QByteArray &cuerpo = {}, const QString &token = {})
{
    static QNetworkAccessManager red;
    QNetworkRequest peticion(demo.url(ruta.section(u'?', 0, 0)));
    if (ruta.contains(u'?')) {
        QUrl url = peticion.url();
        url.setQuery(ruta.section(u'?', 1));
        peticion.setUrl(url);
    }
    peticion.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        peticion.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *respuesta = red.sendCustomRequest(peticion, metodo, cuerpo);
    QTest::qWaitFor([respuesta] { return respuesta->isFinished(); }, 60000);
    Contestacion c;
    c.estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    c.crudo = respuesta->readAll();
    c.json = Json::parse(c.crudo.cbegin(), c.crudo.cend(), nullptr, false);
    respuesta->deleteLater();
    return c;
}

Json entrar(DemoEnProceso &demo, const QString &email = kAdmin, const QString &clave = kClave)
{
    const Contestacion c =
        pedir(demo, "POST", u"/auth/login"_s,
              serializarJson(Json{{"email", aStd(email)}, {"password", aStd(clave)}}));
    return c.estado == 200 ? c.json : Json();
}

QString texto(const Json &json, const char *clave)
{
    return json.is_object() && json.contains(clave) && json.at(clave).is_string()
               ? deStd(json.at(clave).get<std::string>())
               : QString();
}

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

class TstServidorDemo : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _carpeta;
    std::unique_ptr<DemoEnProceso> _demo;
    QString _token;
    QString _empresa;

    std::unique_ptr<DemoEnProceso> nuevoDemo(const QString &carpeta, QStringList extras = {})
    {
        return std::make_unique<DemoEnProceso>(QStringLiteral(TOVARAL_SERVIDOR_DEMO), carpeta,
                                               QStringList{u"--productos"_s, u"60"_s} + extras);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_carpeta.isValid());
        _demo = nuevoDemo(_carpeta.filePath(u"principal"_s));
        QVERIFY(_demo->iniciar());
        const Json sesion = entrar(*_demo);
        _token = texto(sesion, "access_token");
        QVERIFY(!_token.isEmpty());
        _empresa = texto(sesion.at("usuario"), "id_empresa");
        QCOMPARE(deStd(sesion.at("usuario").at("empresa").at("nombre").get<std::string>()),
                 u"Refaccionaria Demo"_s);
    }

    void solicitudesMalas_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("token"); // "valido", "" or any other text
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
    }

    void solicitudesMalas()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(QString, ruta);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, token);
        QFETCH(int, estado);
        if (token == u"valido"_s)
            token = _token;
        const Contestacion c = pedir(*_demo, metodo, ruta, cuerpo, token);
        QCOMPARE(c.estado, estado);
        QVERIFY2(c.json.is_object() && c.json.contains("detail"), c.crudo.constData());
        // It keeps answering.
        QCOMPARE(pedir(*_demo, "GET", u"/auth/me"_s, {}, _token).estado, 200);
    }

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
        const qint64 cantidad = stock - minimo + 1;

        QWebSocket socket;
        QStringList mensajes;
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [&mensajes](const QString &m) { mensajes.append(m); });
        QUrl ws = _demo->url(u"/ws/notificaciones"_s);
        ws.setScheme(u"ws"_s);
        ws.setQuery(u"token="_s + _token);
        socket.open(ws);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::ConnectedState, 10000);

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
        QCOMPARE(_demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, id)
                     .toLongLong(),
                 stock - cantidad);
        // The counter's list shows the new stock.
        const Contestacion lista = pedir(*_demo, "GET", u"/productos/"_s + _empresa, {}, _token);
        QCOMPARE(lista.estado, 200);
        bool visto = false;
        for (const Json &p : lista.json)
            if (texto(p, "id_producto") == id) {
                QCOMPARE(p.at("stock_actual").get<qint64>(), stock - cantidad);
                visto = true;
            }
        QVERIFY(visto);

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
        const qint64 quedan = linea.at("cantidad").get<qint64>() - 1;
        const qint64 stock =
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong();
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
        QCOMPARE(demasiadas.estado, 422);
        QVERIFY(!texto(demasiadas.json, "detail").isEmpty());
        const Contestacion hecha = pedir(*_demo, "POST", u"/devoluciones"_s, devolucion(1), _token);
        QCOMPARE(hecha.estado, 201);
        QCOMPARE(hecha.json.at("monto_total").get<double>(),
                 linea.at("precio_unitario").get<double>());
        QCOMPARE(
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong(),
            stock + 1);
        const Contestacion detalle =
            pedir(*_demo, "GET", u"/ventas/detalle/"_s + texto(abierta, "id_venta"), {}, _token);
        QCOMPARE(detalle.json.at("detalles")[0].at("cantidad_devuelta").get<qint64>(), 2);

        // The whole sale: what is still out comes back; a second cancellation is refused.
        const Contestacion cancelar =
            pedir(*_demo, "PUT", u"/ventas/"_s + texto(abierta, "id_venta") + u"/cancelar"_s,
                  serializarJson(Json{{"motivo", "Error de captura"}}), _token);
        QCOMPARE(cancelar.estado, 200);
        QCOMPARE(texto(cancelar.json, "estado"), u"cancelada"_s);
        QCOMPARE(
            _demo->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, producto)
                .toLongLong(),
            stock + 1 + quedan - 1);
        const Contestacion otra =
            pedir(*_demo, "PUT", u"/ventas/"_s + texto(abierta, "id_venta") + u"/cancelar"_s,
                  serializarJson(Json{{"motivo", "Otra vez"}}), _token);
        QCOMPARE(otra.estado, 400);
    }

    void webSocketSinTokenValidoSeRechaza()
    {
        QWebSocket socket;
        QUrl ws = _demo->url(u"/ws/notificaciones"_s);
        ws.setScheme(u"ws"_s);
        ws.setQuery(u"token=inventado"_s);
        QSignalSpy error(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        socket.open(ws);
        QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 10000);
        QVERIFY(socket.state() != QAbstractSocket::ConnectedState);
    }

    void tokensRotanYCaducan()
    {
        auto demo = nuevoDemo(_carpeta.filePath(u"caducidad"_s), {u"--vigencia-acceso"_s, u"1"_s});
        QVERIFY(demo->iniciar());
        const Json sesion = entrar(*demo);
        const QString acceso = texto(sesion, "access_token");
        const QString refresco = texto(sesion, "refresh_token");
        QCOMPARE(pedir(*demo, "GET", u"/auth/me"_s, {}, acceso).estado, 200);
        QTest::qWait(2100);
        QCOMPARE(pedir(*demo, "GET", u"/auth/me"_s, {}, acceso).estado, 401);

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

        // One line per request, and no secret in any of them.
        demo->detener();
        const QByteArray registro = demo->registro();
        QVERIFY(registro.contains("POST /auth/login 200"));
        QVERIFY(registro.contains("GET /auth/me 401"));
        for (const QString &secreto :
             {kClave, acceso, refresco, texto(renovada.json, "access_token")})
            QVERIFY2(!registro.contains(secreto.toUtf8()), qPrintable(secreto));
    }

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

        demo->matar();
        QVERIFY(demo->iniciar());
        sesion = entrar(*demo, u"cajero@refaccionaria-demo.mx"_s);
        QVERIFY(sesion.is_object());
        const Contestacion lista =
            pedir(*demo, "GET", u"/productos/"_s + empresa, {}, texto(sesion, "access_token"));
        QCOMPARE(lista.estado, 200);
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
        QCOMPARE(otro->leerBase(u"SELECT COUNT(*) FROM ventas WHERE id_venta_local IS NOT NULL"_s).toInt(), 0);
        QVERIFY(entrar(*otro).is_object());
    }
};

QTEST_GUILESS_MAIN(TstServidorDemo)
#include "tst_servidor_demo.moc"
