/*
 * Exercises two kinds of device request: PIN sign-in with its user list, which present the
 * device's secret, and the administrator's listing, pairing and revoking. They part ways on a 401:
 * the PIN requests fail at once with the server's message, while listing devices renews the token
 * and repeats the request. One server runs for the whole class. Before each test init builds a new
 * environment on its address, stores old tokens and empties the server's scripts and log, so
 * request counts start at zero.
 */
#include "core/network/api_service.h"
#include "core/services/dispositivo_service.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

const QString kSecreto = u"s3cr3t-d1sp"_s;

// The user's ids are numbers here, while pinLogin expects the text "21" after decoding.
Json sesionPinJson()
{
    Json json = Json::object();
    json["access_token"] = "acc-pin";
    json["refresh_token"] = "ref-pin";
    json["usuario"] = parsearJson(R"({"id_usuario": 21, "id_empresa": 3, "rol": "cajero"})");
    return json;
}

} // namespace

class TstDispositivoService : public QObject
{
    Q_OBJECT
private slots:
    // Started once, not per test, so answers and recorded requests would carry over if init did
    // not clear them.
    void initTestCase() { QVERIFY(_servidor.iniciar()); }

    void cleanup() { _entorno.reset(); }

    void init()
    {
        // The environment must exist before the tokens are written, since its secret store
        // receives them, and before a test creates its service.
        _entorno.emplace(_servidor.url());
        // A stored sign-in, so that a renewal would be tried wherever it applies.
        esperar(_entorno->secretos().escribir(u"auth_token"_s, u"acc-viejo"_s));
        esperar(_entorno->secretos().escribir(u"auth_refresh_token"_s, u"ref-viejo"_s));
        // Clearing has to come before the renewal answer is registered below; the other way round
        // it would be wiped.
        _servidor.olvidarGuiones();
        _servidor.limpiarRegistro();
        // A working renewal is on offer in every test. A PIN request that wrongly tried it would
        // therefore be counted, instead of going unnoticed behind a failed renewal.
        _servidor.responder("POST", "/auth/refrescar-token",
                            Respuesta::json(parsearJson(
                                R"({"access_token": "acc-nuevo", "refresh_token": "ref-nuevo"})")));
    }

    void usuariosParaPinLlevanElSecretoEnEncabezado()
    {
        // The id "d/7" must stay one path segment. User ids are accepted as a number or as text,
        // and a missing name reads as empty.
        _servidor.responder("GET", "/dispositivos/d%2F7/usuarios",
                            Respuesta::json(parsearJson(R"([{"id_usuario": 21, "nombre": "Luis"},
                                                            {"id_usuario": "22"}])")));
        const auto usuarios =
            esperar(DispositivoService().listarUsuariosParaPin(u"d/7"_s, kSecreto));
        QCOMPARE(usuarios.size(), 2);
        QCOMPARE(usuarios[0].idUsuario, u"21"_s);
        QCOMPARE(usuarios[1].nombre, QString());

        const Solicitud &enviada = _servidor.ultima();
        // The secret belongs in the header alone: paths and query strings commonly end up in logs,
        // so both are checked to be free of it.
        QCOMPARE(enviada.encabezado("X-Device-Secret"), kSecreto.toUtf8());
        QVERIFY(!enviada.ruta.contains(kSecreto));
        QVERIFY(enviada.consultaCruda.isEmpty());
    }

    void usuariosParaPinRechazadoNoRenueva()
    {
        _servidor.responder("GET", "/dispositivos/7/usuarios",
                            Respuesta::error(401, u"Dispositivo no autorizado."_s));
        try {
            esperar(DispositivoService().listarUsuariosParaPin(u"7"_s, kSecreto));
            // Without this line a call that returned normally would skip the handler and its
            // checks.
            QFAIL("la lista rechazada no falló");
        } catch (const ErrorHttp &error) {
            QVERIFY(error.causa);
            // The 401 is classed as a validation error and not as an expired session, because it
            // concerns the device's secret, which a new token cannot mend.
            QCOMPARE(error.causa->tipo, TipoErrorRed::errorValidacion);
            QCOMPARE(error.causa->statusCode, std::optional(401));
            QCOMPARE(error.causa->mensaje, u"Dispositivo no autorizado."_s);
        }
        QCOMPARE(_servidor.cuenta("/auth/refrescar-token"), 0);
        // A count of one shows that the rejected request was not repeated either.
        QCOMPARE(_servidor.cuenta("/dispositivos/7/usuarios"), 1);
    }

    void pinLogin()
    {
        _servidor.responder("POST", "/dispositivos/pin-login",
                            Respuesta::json(sesionPinJson()));
        const auto r =
            esperar(DispositivoService().pinLogin(u"7"_s, u"21"_s, u"012345"_s, kSecreto));
        // A complete session in the answer means success straight away, with no second step and no
        // options to choose from.
        QVERIFY(r.exito);
        QVERIFY(!r.requiere2FA);
        QVERIFY(r.opciones.isEmpty());
        QCOMPARE(r.accessToken, std::optional(u"acc-pin"_s));
        QCOMPARE(r.usuario->idUsuario, u"21"_s);

        const Solicitud &enviada = _servidor.ultima();
        QVERIFY(enviada.json);
        Json esperado = Json::object();
        esperado["id_dispositivo"] = "7";
        esperado["secreto_dispositivo"] = aStd(kSecreto);
        esperado["id_usuario"] = "21";
        // The PIN is sent as text; as a number, 012345 would lose its leading zero.
        esperado["pin"] = "012345";
        // Comparing the whole body also catches a field too many, which checks on single keys
        // would miss.
        QCOMPARE(QString::fromStdString(enviada.json->dump()),
                 QString::fromStdString(esperado.dump()));
    }

    void pinRechazadoNoRenueva()
    {
        _servidor.responder("POST", "/dispositivos/pin-login",
                            Respuesta::error(401, u"PIN incorrecto."_s));
        try {
            esperar(DispositivoService().pinLogin(u"7"_s, u"21"_s, u"000000"_s, kSecreto));
            QFAIL("el PIN rechazado no falló");
        } catch (const ErrorHttp &error) {
            QVERIFY(error.causa);
            QCOMPARE(error.causa->tipo, TipoErrorRed::errorValidacion);
            QCOMPARE(error.causa->mensaje, u"PIN incorrecto."_s);
        }
        // A wrong PIN must not use up the stored refresh token, although one is available.
        QCOMPARE(_servidor.cuenta("/auth/refrescar-token"), 0);
    }

    void peticionesDeAdministrador()
    {
        // A null revocado_en means the device is still active, so revocado() must be false.
        _servidor.responder("GET", "/dispositivos/3",
                            Respuesta::json(parsearJson(R"([{"id_dispositivo": 7, "nombre": "Caja",
                                "creado_en": "2024-01-02T08:00:00Z", "revocado_en": null}])")));
        _servidor.responder(
            "POST", "/dispositivos/emparejar",
            Respuesta::json(
                parsearJson(R"({"id_dispositivo": 8, "nombre": "Caja 2", "secreto": "nuevo"})")));
        // Revoking answers 204 with no content, which has to count as success without any
        // decoding.
        _servidor.responder("POST", "/dispositivos/8/revocar", Respuesta::vacia(204));
        DispositivoService servicio;

        const auto lista = esperar(servicio.listar(u"3"_s));
        QCOMPARE(lista.size(), 1);
        QVERIFY(!lista[0].revocado());

        const auto pareja = esperar(servicio.emparejar(u"Caja 2"_s));
        QCOMPARE(pareja.secreto, u"nuevo"_s);
        // Pairing sends just the name; the id and the secret come back from the server.
        QCOMPARE(QString::fromStdString(_servidor.ultima().json->dump()),
                 uR"({"nombre":"Caja 2"})"_s);

        // The id arrived as the number 8 and is used here as text in the path, linking the pairing
        // result to the revocation.
        esperar(servicio.revocar(pareja.idDispositivo));
        QCOMPARE(_servidor.ultima().ruta, u"/dispositivos/8/revocar"_s);
        QVERIFY(_servidor.ultima().cuerpo.isEmpty());
    }

    void unaListaQueNoEsListaFalla()
    {
        // An empty object must not pass for an empty list, or a malformed answer would look like
        // having no devices.
        _servidor.responder("GET", "/dispositivos/3", Respuesta::json(Json::object()));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(DispositivoService().listar(u"3"_s)));
    }

    // An administrator's request under "/dispositivos/" still renews an expired sign-in.
    void listarRenuevaElToken()
    {
        // The queued answer is used once and the standing one after it: the first request gets the
        // 401, and its repetition gets the empty list.
        _servidor.encolar("GET", "/dispositivos/3", Respuesta::error(401, u"expirado"_s));
        _servidor.responder("GET", "/dispositivos/3", Respuesta::json(Json::array()));
        QVERIFY(esperar(DispositivoService().listar(u"3"_s)).isEmpty());
        QCOMPARE(_servidor.cuenta("/auth/refrescar-token"), 1);
        // The last request is the repeated one, and it must carry the renewed token and not the
        // stored "acc-viejo".
        QCOMPARE(_servidor.ultima().encabezado("Authorization"), QByteArray("Bearer acc-nuevo"));
    }

private:
    // Declared before the environment, so it is destroyed after it: the environment was built on
    // this server's address.
    ServidorFalso _servidor;
    std::optional<EntornoAislado> _entorno;
};

TOVARAL_PRUEBA_SIN_GUI(TstDispositivoService)
#include "tst_dispositivo_service.moc"
