/*
 * Runs the user service against a fake HTTP server and checks both directions: the method, path
 * and body it sends, and how strictly it reads the answer. Each test programs an answer, awaits
 * the call through esperar and then looks at the last request the server got. Bodies are compared
 * as bytes, so the order of the keys and the keys left out count as much as the values.
 */
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/services/usuario_service.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

using TextoOpcional = std::optional<QString>;

class TstUsuarioService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    // One service object lasts through all the tests, while the server is started and ended around
    // each of them.
    UsuarioService _servicio;

    void responderUsuario()
    {
        // The wildcard method and the path prefix let one answer serve both the POST to /usuarios
        // and the PUT to /usuarios/u1.
        _servidor->responder("*", Ruta::prefijo("/usuarios"),
                             Respuesta::json(parsearJson(
                                 R"({"id_usuario": "u1", "nombre": "Ana", "rol": "cajero"})")));
    }

private slots:
    void init()
    {
        // A failed check in init makes Qt Test skip the test function, so no test runs without its
        // server.
        QVERIFY(_servidor.iniciar());
    }
    void cleanup()
    {
        _servidor.terminar();
    }

    void crear_data()
    {
        QTest::addColumn<TextoOpcional>("email");
        QTest::addColumn<TextoOpcional>("password");
        QTest::addColumn<TextoOpcional>("pin");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("cajero solo con pin")
            << TextoOpcional(u""_s) << TextoOpcional(u""_s) << TextoOpcional(u"123456"_s)
            << R"({"id_empresa":"e1","nombre":"Ana","pin":"123456","rol":"cajero"})"_ba;
        // An absent optional leaves its key out of the body; it is not sent as null.
        QTest::newRow("sin nada opcional")
            << TextoOpcional() << TextoOpcional() << TextoOpcional()
            << R"({"id_empresa":"e1","nombre":"Ana","rol":"cajero"})"_ba;
        // With everything present the keys follow the order id_empresa, nombre, email, password,
        // pin, rol, which is not the argument order of crearUsuario, where email comes first.
        QTest::newRow("completo")
            << TextoOpcional(u"ana@x.mx"_s) << TextoOpcional(u"s3creta!"_s)
            << TextoOpcional(u"654321"_s)
            << R"({"id_empresa":"e1","nombre":"Ana","email":"ana@x.mx","password":"s3creta!",)"
               R"("pin":"654321","rol":"cajero"})"_ba;
    }
    void crear()
    {
        QFETCH(TextoOpcional, email);
        QFETCH(TextoOpcional, password);
        QFETCH(TextoOpcional, pin);
        QFETCH(QByteArray, cuerpo);
        responderUsuario();
        const Usuario u =
            esperar(_servicio.crearUsuario(email, u"e1"_s, u"Ana"_s, password, pin, u"cajero"_s));
        QCOMPARE(u.idUsuario, u"u1"_s);
        QCOMPARE(_servidor->ultima().metodo, "POST"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/usuarios"_s);
        QCOMPARE(_servidor->ultima().cuerpo, cuerpo);
    }

    void actualizar_data()
    {
        QTest::addColumn<TextoOpcional>("rol");
        QTest::addColumn<std::optional<bool>>("activo");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("solo rol") << TextoOpcional(u"almacenista"_s) << std::optional<bool>()
                                  << R"({"rol":"almacenista"})"_ba;
        QTest::newRow("reactivar")
            << TextoOpcional() << std::optional<bool>(true) << R"({"activo":true})"_ba;
        // A false is a value to send: the key is dropped only when the optional is absent.
        QTest::newRow("ambos") << TextoOpcional(u"cajero"_s) << std::optional<bool>(false)
                               << R"({"rol":"cajero","activo":false})"_ba;
        // Without changes the PUT is still sent, with an empty object as its body.
        QTest::newRow("nada") << TextoOpcional() << std::optional<bool>() << "{}"_ba;
    }
    void actualizar()
    {
        QFETCH(TextoOpcional, rol);
        QFETCH(std::optional<bool>, activo);
        QFETCH(QByteArray, cuerpo);
        responderUsuario();
        esperar(_servicio.actualizarUsuario(u"u1"_s, {rol, activo}));
        QCOMPARE(_servidor->ultima().metodo, "PUT"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/usuarios/u1"_s);
        QCOMPARE(_servidor->ultima().cuerpo, cuerpo);
    }

    void listarYRespuestasEstrictas()
    {
        // The first user comes without activo and must be read as active; the second says false
        // and must not.
        _servidor->responder(
            "GET", "/usuarios/e1",
            Respuesta::json(
                parsearJson(R"([{"id_usuario": "u1"}, {"id_usuario": "u2", "activo": false}])")));
        const auto usuarios = esperar(_servicio.obtenerUsuarios(u"e1"_s));
        QCOMPARE(usuarios.size(), 2);
        QVERIFY(usuarios[0].activo && !usuarios[1].activo);

        // Here activo is the number 0, neither a boolean nor missing: the reading throws instead
        // of taking the user as inactive.
        _servidor->responder(
            "GET", "/usuarios/e2",
            Respuesta::json(parsearJson(R"([{"id_usuario": "u1", "activo": 0}])")));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.obtenerUsuarios(u"e2"_s)));
    }

    void operacionesSinRespuesta()
    {
        // The answer cannot be parsed, yet the four calls below must succeed, which holds only
        // while they do not read it as JSON.
        _servidor->responder("*", Ruta::prefijo("/usuarios/"), Respuesta::cruda("no es JSON"));
        esperar(_servicio.resetearPassword(u"u1"_s, u"nueva-clave"_s));
        QCOMPARE(_servidor->ultima().ruta, u"/usuarios/u1/resetear-password"_s);
        QCOMPARE(_servidor->ultima().cuerpo, R"({"password_nueva":"nueva-clave"})"_ba);
        esperar(_servicio.establecerPin(u"u1"_s, u"123456"_s));
        QCOMPARE(_servidor->ultima().ruta, u"/usuarios/u1/establecer-pin"_s);
        QCOMPARE(_servidor->ultima().cuerpo, R"({"pin":"123456"})"_ba);
        esperar(_servicio.quitarPin(u"u1"_s));
        QCOMPARE(_servidor->ultima().ruta, u"/usuarios/u1/quitar-pin"_s);
        // No body at all, unlike the update without changes, which sends {}.
        QVERIFY(_servidor->ultima().cuerpo.isEmpty());
        esperar(_servicio.eliminarUsuario(u"u1"_s));
        QCOMPARE(_servidor->ultima().metodo, "DELETE"_ba);
        QVERIFY(_servidor->ultima().cuerpo.isEmpty());
    }

    // A failed delete reaches the caller unchanged, so the screen can offer to deactivate.
    void eliminarFallido()
    {
        _servidor->responder("DELETE", "/usuarios/u1",
                             Respuesta::error(409, u"El usuario tiene ventas registradas"_s));
        try {
            esperar(_servicio.eliminarUsuario(u"u1"_s));
            QFAIL("se esperaba un error");
        } catch (...) {
            const auto red = networkExceptionDe(std::current_exception());
            // Must hold before red is dereferenced below; QVERIFY leaves the function when it
            // fails.
            QVERIFY(red.has_value());
            QCOMPARE(red->statusCode, 409);
            QCOMPARE(red->mensaje, u"El usuario tiene ventas registradas"_s);
        }
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstUsuarioService)
#include "tst_usuario_service.moc"
