/*
 * Drives AuthService against a local fake HTTP server and checks both directions: the method, path
 * and JSON body that go out, and the value or exception that comes back. A table of cases feeds
 * one data-driven slot, while the other slots cover malformed answers, a rejected login, logout
 * under failure and storing a session locally. The server is started once and shared by the whole
 * class, but its scripts and request log are cleared and the isolated environment is rebuilt
 * before each test. Within a test, an answer has to be scripted before the call that needs it.
 */
#include "core/network/api_service.h"
#include "core/plataforma/preferencias.h"
#include "core/services/auth_service.h"
#include "core/network/auth_session.h"
#include "core/services/guardar_sesiones_locales.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"
#include "registro_pruebas.h"

#include <QtTest>

#include <functional>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Both ids are JSON numbers here, while the checks expect the strings "7" and "3", so the parsing
// has to convert them. Company name and time zone sit in the nested object.
Json usuarioJson()
{
    return parsearJson(R"({"id_usuario": 7, "id_empresa": 3, "nombre": "Ana Ruiz",
        "email": "ana@sol.mx", "rol": "administrador", "es_super_admin": false,
        "email_verificado": false,
        "empresa": {"nombre": "Refacciones Sol", "zona_horaria": "America/Hermosillo"}})");
}

// A complete signed-in answer, with both tokens and the user. The login, 2FA and registration
// cases share it.
Json sesionIniciadaJson()
{
    Json json = Json::object();
    json["access_token"] = "acc-123";
    json["refresh_token"] = "ref-456";
    json["usuario"] = usuarioJson();
    return json;
}

// One request of the service: how to call it, what must go out, what the server answers.
struct Caso
{
    const char *nombre;
    // Makes the call and checks its result. A failed check inside it returns only from this
    // function, so the slot that runs it has to ask whether the test has failed.
    std::function<void(AuthService &)> llamar;
    QByteArray metodo;
    QString ruta;
    Json cuerpo; // null: no body
    // null: an empty answer with status 200
    Json respuesta;
};

QList<Caso> casos()
{
    // Bodies are later compared as dumped text, so the literals must have the exact JSON types:
    // "3" and 3 do not match.
    const auto texto = [](const char *valor) { return parsearJson(QByteArray(valor)); };
    // clang-format off
    return {
        {"login con empresa",
         [](AuthService &s) { QVERIFY(esperar(s.login(u"a@b.mx"_s, u"pw"_s, u"3"_s)).exito); },
         "POST", u"/auth/login"_s,
         texto(R"({"email": "a@b.mx", "password": "pw", "id_empresa": "3"})"),
         sesionIniciadaJson()},
        {"login sin empresa",
         [](AuthService &s) { QCOMPARE(esperar(s.login(u"a@b.mx"_s, u"pw"_s)).opciones.size(), 1); },
         "POST", u"/auth/login"_s, texto(R"({"email": "a@b.mx", "password": "pw"})"),
         texto(R"({"requiere_seleccion_empresa": true, "opciones": [{"id_empresa": 1}]})")},
        {"verificar 2fa",
         [](AuthService &s) {
             // The code stays a string all the way, because as a number 000123 would lose its
             // leading zeros. The user id takes the opposite path, from the number 7 to "7".
             QCOMPARE(esperar(s.verificar2FA(u"ch"_s, u"000123"_s)).usuario->idUsuario, u"7"_s);
         },
         "POST", u"/auth/verificar-2fa"_s,
         texto(R"({"challenge_token": "ch", "codigo": "000123"})"), sesionIniciadaJson()},
        {"reenviar código 2fa",
         [](AuthService &s) { esperar(s.reenviarCodigo2FAEmail(u"ch"_s)); },
         "POST", u"/auth/2fa/email/reenviar-codigo"_s, texto(R"({"challenge_token": "ch"})"),
         nullptr},
        {"recuperación con mensaje",
         [](AuthService &s) {
             // A message sent by the server is returned unchanged.
             QCOMPARE(esperar(s.solicitarRecuperacion(u"a@b.mx"_s)), u"Revisa tu correo."_s);
         },
         "POST", u"/auth/solicitar-recuperacion"_s, texto(R"({"email": "a@b.mx"})"),
         texto(R"({"mensaje": "Revisa tu correo."})")},
        {"recuperación sin mensaje",
         [](AuthService &s) {
             // An empty object is a valid answer here: without "mensaje" the service supplies its
             // own text instead of failing.
             QCOMPARE(esperar(s.solicitarRecuperacion(u"a@b.mx"_s)),
                      u"Si el correo está registrado, en unos minutos llegará un enlace para "
                      u"recuperar tu contraseña."_s);
         },
         "POST", u"/auth/solicitar-recuperacion"_s, texto(R"({"email": "a@b.mx"})"),
         Json::object()},
        {"registro con ciudad",
         [](AuthService &s) {
             // The arguments are company, city, administrator, email, password and legal
             // acceptance. All but the last are text, so a swapped pair would compile and show up
             // only in the body.
             QVERIFY(esperar(s.registro(u"Sol"_s, u"León"_s, u"Ana"_s, u"a@b.mx"_s, u"pw"_s,
                                        true)).exito);
         },
         "POST", u"/auth/registro"_s,
         texto(R"({"nombre_empresa": "Sol", "ciudad": "León", "nombre_admin": "Ana",
                   "email": "a@b.mx", "password": "pw", "acepto_legal": true})"),
         sesionIniciadaJson()},
        {"registro sin ciudad",
         [](AuthService &s) {
             // A city of nullopt must leave the key out of the body. Sending "ciudad": null would
             // fail the text comparison.
             esperar(s.registro(u"Sol"_s, std::nullopt, u"Ana"_s, u"a@b.mx"_s, u"pw"_s, false));
         },
         "POST", u"/auth/registro"_s,
         texto(R"({"nombre_empresa": "Sol", "nombre_admin": "Ana", "email": "a@b.mx",
                   "password": "pw", "acepto_legal": false})"),
         sesionIniciadaJson()},
        {"aceptar legal",
         [](AuthService &s) { QCOMPARE(esperar(s.aceptarLegal()).rol, u"administrador"_s); },
         "POST", u"/auth/aceptar-legal"_s, nullptr, usuarioJson()},
        {"perfil",
         [](AuthService &s) {
             // The zone comes from the nested company object, not from the top level of the
             // answer.
             QCOMPARE(esperar(s.obtenerPerfil()).zonaHoraria, u"America/Hermosillo"_s);
         },
         "GET", u"/auth/me"_s, nullptr, usuarioJson()},
        {"verificar email",
         [](AuthService &s) { esperar(s.verificarEmail(u"482913"_s)); },
         "POST", u"/auth/email/verificar"_s, texto(R"({"codigo": "482913"})"), nullptr},
        {"reenviar verificación",
         [](AuthService &s) { esperar(s.reenviarVerificacionEmail()); },
         "POST", u"/auth/email/reenviar-verificacion"_s, nullptr, nullptr},
        {"iniciar 2fa",
         [](AuthService &s) {
             const auto d = esperar(s.iniciar2FA());
             QCOMPARE(d.secretoBase32, u"JBSWY3DP"_s);
             QCOMPARE(d.qrCodeBase64, u"iVBORw0KGgo="_s);
         },
         "POST", u"/auth/2fa/iniciar-activacion"_s, nullptr,
         texto(R"({"secreto_base32": "JBSWY3DP", "qr_code_base64": "iVBORw0KGgo="})")},
        {"confirmar 2fa",
         [](AuthService &s) {
             // The call takes the code first and the secret second, while the body lists the
             // secret first. Backup codes are strings, so "0042" keeps its zeros.
             QCOMPARE(esperar(s.confirmar2FA(u"123456"_s, u"JBSWY3DP"_s)),
                      QStringList({u"a1b2"_s, u"0042"_s}));
         },
         "POST", u"/auth/2fa/confirmar-activacion"_s,
         texto(R"({"secreto_base32": "JBSWY3DP", "codigo": "123456"})"),
         texto(R"({"codigos_respaldo": ["a1b2", "0042"]})")},
        {"iniciar 2fa email",
         [](AuthService &s) { esperar(s.iniciarActivacion2FAEmail()); },
         "POST", u"/auth/2fa/email/iniciar-activacion"_s, nullptr, nullptr},
        {"confirmar 2fa email",
         [](AuthService &s) { esperar(s.confirmarActivacion2FAEmail(u"111222"_s)); },
         "POST", u"/auth/2fa/email/confirmar-activacion"_s, texto(R"({"codigo": "111222"})"),
         nullptr},
        {"desactivar 2fa",
         [](AuthService &s) { esperar(s.desactivar2FA(u"pw"_s)); },
         "POST", u"/auth/2fa/desactivar"_s, texto(R"({"password": "pw"})"), nullptr},
        {"cambiar pin",
         [](AuthService &s) { esperar(s.cambiarPin(u"pw"_s, u"004321"_s)); },
         "POST", u"/auth/cambiar-pin"_s,
         texto(R"({"password_actual": "pw", "pin_nuevo": "004321"})"), nullptr},
        {"listar sesiones",
         [](AuthService &s) {
             const auto lista = esperar(s.listarSesiones());
             // Guards the indexing below: on a mismatch the lambda returns here.
             QCOMPARE(lista.size(), 1);
             // The label is derived from the user agent, "Tovaral (Windows NT 10.0)" giving
             // "Windows". The same entry has a null ip_address, which must not make the parsing
             // fail.
             QCOMPARE(lista[0].etiquetaDispositivo(), u"Windows"_s);
         },
         "GET", u"/auth/sesiones"_s, nullptr,
         texto(R"j([{"id_token": 9, "user_agent": "Tovaral (Windows NT 10.0)",
                     "ip_address": null, "creado_en": "2024-05-01T12:00:00Z",
                     "expira_en": "2024-05-08T12:00:00Z"}])j")},
        // The handle goes out as one path segment, whatever it holds.
        {"cerrar sesión",
         [](AuthService &s) { esperar(s.cerrarSesion(u"ab/c?d"_s)); },
         "DELETE", u"/auth/sesiones/ab%2Fc%3Fd"_s, nullptr, nullptr},
        {"logout",
         [](AuthService &s) { esperar(s.logout(u"ref-456"_s)); },
         "POST", u"/auth/logout"_s, texto(R"({"refresh_token": "ref-456"})"), nullptr},
    };
    // clang-format on
}

} // namespace

// Qt Test runs init and cleanup around every data row as well as every plain slot, so each request
// case starts with a fresh environment and an empty request log.
class TstAuthService : public QObject
{
    Q_OBJECT
private slots:
    // The server has to be listening before the first init(), which passes its URL to the
    // environment.
    void initTestCase() { QVERIFY(_servidor.iniciar()); }

    void cleanup() { _entorno.reset(); }

    void init()
    {
        // emplace destroys an environment that is still there before it builds the new one.
        _entorno.emplace(_servidor.url());
        // Scripts and counts left from an earlier test would upset the slots that check an exact
        // number of requests.
        _servidor.olvidarGuiones();
        _servidor.limpiarRegistro();
    }

    void solicitudes_data()
    {
        QTest::addColumn<int>("indice");
        const auto lista = casos();
        // A row holds only the position in the list. The slot calls casos() again and picks the
        // same entry, so that function must return the same order every time.
        for (int i = 0; i < lista.size(); ++i)
            QTest::newRow(lista[i].nombre) << i;
    }
    void solicitudes()
    {
        QFETCH(int, indice);
        const Caso caso = casos().at(indice);
        // The answer is registered for this exact method and path. The null marker is turned into
        // an answer without a body, not into the JSON text null.
        _servidor.responder(caso.metodo, caso.ruta,
                            caso.respuesta.is_null() ? Respuesta::vacia(200)
                                                     : Respuesta::json(caso.respuesta));
        AuthService servicio;
        caso.llamar(servicio);
        // A check that failed inside the case's function has only left that function. Without this
        // return the slot would go on and add failures that hide the first one.
        if (QTest::currentTestFailed())
            return;
        // Exactly one request: a retry or a token refresh on the side would fail here.
        QCOMPARE(_servidor.total(), 1);
        const Solicitud &enviada = _servidor.ultima();
        QCOMPARE(enviada.metodo, caso.metodo);
        QCOMPARE(enviada.ruta, caso.ruta);
        // "No body" is read loosely: nothing at all, a JSON null or an empty object all pass. On
        // failure the raw body is printed.
        if (caso.cuerpo.is_null()) {
            QVERIFY2(!enviada.json || enviada.json->is_null() || enviada.json->empty(),
                     enviada.cuerpo.constData());
        } else {
            // Must come before the dereference below, since the request may have carried no JSON.
            QVERIFY(enviada.json);
            // Same keys, same order, same JSON types.
            QCOMPARE(QString::fromStdString(enviada.json->dump()),
                     QString::fromStdString(caso.cuerpo.dump()));
        }
    }

    // Both answers are valid JSON with status 200 but the wrong shape: an array where login needs
    // an object, and a company given as text instead of an object. Each must end in a decoding
    // error rather than a half-filled result.
    void respuestaMalFormadaFalla()
    {
        _servidor.responder("POST", "/auth/login", Respuesta::json(Json::array()));
        _servidor.responder("GET", "/auth/me",
                            Respuesta::json(parsearJson(R"({"id_usuario": 1, "id_empresa": 2,
                                                            "empresa": "Sol"})")));
        AuthService servicio;
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(servicio.login(u"a@b.mx"_s, u"pw"_s)));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(servicio.obtenerPerfil()));
    }

    void loginRechazadoLlevaElTextoDelServidor()
    {
        // With a stored refresh token the client has something it could refresh with, which gives
        // the zero count at the end its meaning: a 401 from login means bad credentials, not an
        // expired session.
        esperar(_entorno->secretos().escribir(u"auth_refresh_token"_s, u"ref-viejo"_s));
        _servidor.responder("POST", "/auth/login",
                            Respuesta::error(401, u"Correo o contraseña incorrectos."_s));
        AuthService servicio;
        try {
            esperar(servicio.login(u"a@b.mx"_s, u"malo"_s));
            // Reached only if the login returns normally, because the expected exception skips it.
            QFAIL("el login rechazado no falló");
        } catch (const ErrorHttp &error) {
            // The cause can be absent, so it is checked before the two reads through it.
            QVERIFY(error.causa);
            QCOMPARE(error.causa->tipo, TipoErrorRed::errorValidacion);
            QCOMPARE(error.causa->mensaje, u"Correo o contraseña incorrectos."_s);
        }
        QCOMPARE(_servidor.cuenta("/auth/refrescar-token"), 0);
    }

    void logoutNuncaFalla()
    {
        AuthService servicio;
        _servidor.responder("POST", "/auth/logout", Respuesta::error(500, u"caído"_s));
        // There is no catch here: an exception leaving the service would fail the test, so
        // returning at all is the result being checked.
        esperar(servicio.logout(u"ref"_s));
        QCOMPARE(_servidor.cuenta("/auth/logout"), 1); // an error answer is not re-sent

        // With nothing listening the client retries, then the sign-out goes on.
        ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
        esperar(servicio.logout(u"ref"_s));
    }

    void guardarSesionesLocalesGuardaCadaDato()
    {
        // Starts from the default zone, so that the comparison after saving shows the change came
        // from the save.
        establecerZonaHorariaActiva(kZonaPorDefecto);
        const UsuarioActual usuario = UsuarioActual::fromJson(usuarioJson());
        esperar(guardarSesionesLocales(u"ref-456"_s, u"acc-123"_s, usuario));

        QCOMPARE(zonaHorariaActiva(), u"America/Hermosillo"_s);
        QSettings &prefs = preferencias();
        // User and company are stored twice, under auth_ keys for the signed-in account and under
        // active_ keys for the current selection. Both sets must be written.
        const QList<QPair<QString, QVariant>> esperadas{
            {u"auth_user_id"_s, u"7"_s},
            {u"auth_user_name"_s, u"Ana Ruiz"_s},
            {u"auth_user_email"_s, u"ana@sol.mx"_s},
            {u"auth_user_rol"_s, u"administrador"_s},
            {u"auth_company_id"_s, u"3"_s},
            {u"auth_company_name"_s, u"Refacciones Sol"_s},
            {u"auth_company_zona_horaria"_s, u"America/Hermosillo"_s},
            {u"active_user_id"_s, u"7"_s},
            {u"active_user_name"_s, u"Ana Ruiz"_s},
            {u"active_company_id"_s, u"3"_s},
            {u"active_company_name"_s, u"Refacciones Sol"_s},
        };
        for (const auto &[clave, valor] : esperadas)
            QCOMPARE(prefs.value(clave).toString(), valor.toString());
        QCOMPARE(prefs.value(u"auth_es_super_admin"_s).toBool(), false);
        QCOMPARE(prefs.value(u"auth_email_verificado"_s).toBool(), false);

        // The tokens live only in the protected store.
        QCOMPARE(esperar(_entorno->secretos().leer(u"auth_token"_s)), std::optional(u"acc-123"_s));
        QCOMPARE(esperar(_entorno->secretos().leer(u"auth_refresh_token"_s)),
                 std::optional(u"ref-456"_s));
        // Searches every stored value, not just the known keys, so a token saved under some new
        // key is caught too.
        for (const QString &clave : prefs.allKeys()) {
            const QString valor = prefs.value(clave).toString();
            QVERIFY2(!valor.contains(u"acc-123"_s) && !valor.contains(u"ref-456"_s),
                     qPrintable(clave));
        }
        // QSettings may hold writes in memory. Without the sync the file could lack recent values
        // and the search below would prove little.
        prefs.sync();
        QFile archivo(prefs.fileName());
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        const QByteArray contenido = archivo.readAll();
        QVERIFY(!contenido.contains("acc-123") && !contenido.contains("ref-456"));

        // Reads everything back through a new AuthSession, joining the token from the protected
        // store with the fields from the preferences.
        const auto cargada = esperar(AuthSession().cargar());
        QVERIFY(cargada);
        QCOMPARE(cargada->token, u"acc-123"_s);
        QVERIFY(!cargada->emailVerificado);
    }

    void laZonaCambiaAntesDeEscribir()
    {
        establecerZonaHorariaActiva(kZonaPorDefecto);
        // The secret store now fails on use, so the save must throw. The zone is expected to have
        // changed all the same, which fixes the order: zone first, then the writes.
        _entorno->secretos().establecerFallando(true);
        const UsuarioActual usuario = UsuarioActual::fromJson(usuarioJson());
        QVERIFY_THROWS_EXCEPTION(ErrorAlmacenSecretos,
                                 esperar(guardarSesionesLocales(u"r"_s, u"t"_s, usuario)));
        _entorno->secretos().establecerFallando(false);
        QCOMPARE(zonaHorariaActiva(), u"America/Hermosillo"_s);
    }

private:
    // Declared before the environment and therefore destroyed after it, so the server outlives
    // what points at its URL.
    ServidorFalso _servidor;
    // Optional so that it can be built after the server has a URL and replaced for each test.
    std::optional<EntornoAislado> _entorno;
};

TOVARAL_PRUEBA_SIN_GUI(TstAuthService)
#include "tst_auth_service.moc"
