/*
 * These tests feed JSON samples straight to the models for sign-in, the current user, open
 * sessions and paired devices, with no server involved. They fix which fields are required, which
 * fall back to a default and which input raises a decoding error. Ids may come as numbers or text
 * and end up as text, and times without a zone are read as UTC. The sign-in and user tests share
 * one base user, which they extend or alter field by field.
 */
#include "core/models/dispositivo_info.h"
#include "core/models/resultado_login.h"
#include "core/models/sesion_activa.h"
#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

// A user with a role, a verified email and a company with its own time zone. Its zone and role
// differ from the fallbacks, America/Mexico_City and empleado, so a test can tell a value that was
// read from one that was filled in.
Json usuarioBase()
{
    return parsearJson(R"({"id_usuario": 7, "id_empresa": "e1", "nombre": "Ana", "email": "a@x.mx",
        "rol": "cajero", "empresa": {"nombre": "Refacciones Sol", "zona_horaria": "America/Tijuana"},
        "email_verificado": true})");
}

} // namespace

class TstModelosSesion : public QObject
{
    Q_OBJECT
private slots:
    // A sign-in answer has three shapes: choose a company, give a second factor, or a finished
    // session. Only the last one sets exito.
    void formasDelLogin()
    {
        // Both flags are set on purpose: the choice of company wins, and requiere2FA stays false
        // although the answer asks for it.
        Json eleccion = parsearJson(R"({"requiere_seleccion_empresa": true, "requiere_2fa": true,
            "challenge_token": "c", "opciones": [{"id_empresa": 3, "nombre": "Norte"},
            {"id_empresa": "4", "nombre": null}]})");
        const auto e = ResultadoLogin::fromJson(eleccion);
        QVERIFY(!e.exito);
        QVERIFY(!e.requiere2FA);
        QCOMPARE(e.opciones.size(), 2);
        QCOMPARE(e.opciones[0].idEmpresa, QStringLiteral("3"));
        // A null name becomes an empty string and does not reject the option. QString compares
        // null and empty as equal, so this check accepts either.
        QCOMPARE(e.opciones[1].nombre, QString());

        // The method is optional: without it the answer still counts as a second-factor request,
        // and the method stays empty instead of getting a default.
        const auto sinMetodo = ResultadoLogin::fromJson(
            parsearJson(R"({"requiere_2fa": true, "challenge_token": "ch-1"})"));
        QVERIFY(!sinMetodo.exito);
        QVERIFY(sinMetodo.requiere2FA);
        QCOMPARE(sinMetodo.challengeToken, std::optional<QString>(QStringLiteral("ch-1")));
        QVERIFY(!sinMetodo.metodo2FA);
        QVERIFY(sinMetodo.opciones.isEmpty());
        const auto conMetodo = ResultadoLogin::fromJson(parsearJson(
            R"({"requiere_2fa": true, "challenge_token": "c", "metodo_2fa": "email"})"));
        QCOMPARE(conMetodo.metodo2FA, std::optional<QString>(QStringLiteral("email")));

        Json dentro = Json::object();
        // The flag is present but false, which must be treated like a missing one and not as a
        // choice of company.
        dentro["requiere_seleccion_empresa"] = false;
        dentro["access_token"] = "acc";
        dentro["refresh_token"] = "ref";
        dentro["usuario"] = usuarioBase();
        const auto s = ResultadoLogin::fromJson(dentro);
        QVERIFY(s.exito);
        QVERIFY(!s.requiere2FA);
        QVERIFY(s.opciones.isEmpty());
        QCOMPARE(s.accessToken, std::optional<QString>(QStringLiteral("acc")));
        QCOMPARE(s.refreshToken, std::optional<QString>(QStringLiteral("ref")));
        QVERIFY(s.usuario);
        // The base user has the number 7 as its id; it is kept as the text "7".
        QCOMPARE(s.usuario->idUsuario, QStringLiteral("7"));
        QCOMPARE(s.usuario->zonaHoraria, QStringLiteral("America/Tijuana"));
        QCOMPARE(s.usuario->nombreEmpresa, QStringLiteral("Refacciones Sol"));

        // A second-factor answer is not a sign-in where only a sign-in may come back.
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 ResultadoLogin::sesionIniciadaDesdeJson(parsearJson(
                                     R"({"requiere_2fa": true, "challenge_token": "c"})")));
    }

    // Each row is valid JSON of the wrong shape: a list at the top, tokens without a user, or text
    // or a number where an object belongs. An empresa that is text fails here, whereas a null one
    // is accepted for a user and gets defaults.
    void loginMalFormado_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("lista") << QByteArray("[]");
        QTest::newRow("sin usuario")
            << QByteArray(R"({"access_token": "a", "refresh_token": "r"})");
        QTest::newRow("usuario texto")
            << QByteArray(R"({"access_token": "a", "refresh_token": "r", "usuario": "u"})");
        QTest::newRow("opcion no objeto")
            << QByteArray(R"({"requiere_seleccion_empresa": true, "opciones": [1]})");
        QTest::newRow("empresa no objeto")
            << QByteArray(R"({"access_token": "a", "refresh_token": "r",
                "usuario": {"id_usuario": 1, "id_empresa": 2, "empresa": "Sol"}})");
    }
    void loginMalFormado()
    {
        QFETCH(QByteArray, json);
        // Parsing happens inside the checked expression, so a row with broken JSON would no longer
        // test the model. Keep the rows well formed.
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, ResultadoLogin::fromJson(parsearJson(json)));
    }

    // The flags accept only real booleans, and each falls back to its own default. es_super_admin
    // given as the text "true" stays false, and so does the legal flag given as 1, while
    // email_verificado is false only for a real false: null and the text "false" both leave it
    // true.
    void usuarioActual_data()
    {
        QTest::addColumn<QByteArray>("cambio"); // merged over the base user
        // This must be one of the names in the table built by usuarioActual(); an unknown name
        // looks up an empty string and the comparison fails.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("super admin en texto")
            << QByteArray(R"({"es_super_admin": "true"})") << "esSuperAdmin"
            << "false";
        QTest::newRow("super admin") << QByteArray(R"({"es_super_admin": true})") << "esSuperAdmin"
                                     << "true";
        QTest::newRow("verificado nulo")
            << QByteArray(R"({"email_verificado": null})") << "emailVerificado"
            << "true";
        QTest::newRow("verificado falso")
            << QByteArray(R"({"email_verificado": false})") << "emailVerificado"
            << "false";
        QTest::newRow("verificado texto")
            << QByteArray(R"({"email_verificado": "false"})") << "emailVerificado"
            << "true";
        QTest::newRow("sin rol") << QByteArray(R"({"rol": null})") << "rol"
                                 << "empleado";
        QTest::newRow("empresa nula") << QByteArray(R"({"empresa": null})") << "zonaHoraria"
                                      << "America/Mexico_City";
        // The change replaces the whole empresa object, so the zone America/Tijuana of the base
        // user is gone and the fallback is used.
        QTest::newRow("empresa sin zona")
            << QByteArray(R"({"empresa": {"nombre": "Sol"}})") << "zonaHoraria"
            << "America/Mexico_City";
        QTest::newRow("totp") << QByteArray(R"({"totp_habilitado": true})") << "totpHabilitado"
                              << "true";
        QTest::newRow("re-aceptar legal")
            << QByteArray(R"({"requiere_re_aceptar_legal": 1})") << "requiereReAceptarLegal"
            << "false";
    }
    // The flags are turned into text so that one expected column can serve booleans and strings
    // alike.
    void usuarioActual()
    {
        QFETCH(QByteArray, cambio);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        Json json = usuarioBase();
        // The merge is shallow: a nested object in the change takes the place of the old one and
        // is not combined with it.
        json.update(parsearJson(cambio)); // keeps a null as a null
        const auto u = UsuarioActual::fromJson(json);
        const QHash<QString, QString> campos{
            {QStringLiteral("esSuperAdmin"), u.esSuperAdmin ? u"true"_s : u"false"_s},
            {QStringLiteral("emailVerificado"), u.emailVerificado ? u"true"_s : u"false"_s},
            {QStringLiteral("totpHabilitado"), u.totpHabilitado ? u"true"_s : u"false"_s},
            {QStringLiteral("requiereReAceptarLegal"),
             u.requiereReAceptarLegal ? u"true"_s : u"false"_s},
            {QStringLiteral("rol"), u.rol},
            {QStringLiteral("zonaHoraria"), u.zonaHoraria},
        };
        QCOMPARE(campos.value(campo), esperado);
    }

    // The two ids alone make a valid user. The email counts as verified when nothing is said about
    // it, while the extra rights and the second factor by email stay off.
    void usuarioMinimo()
    {
        const auto u =
            UsuarioActual::fromJson(parsearJson(R"({"id_usuario": 12, "id_empresa": 3})"));
        QCOMPARE(u.idUsuario, QStringLiteral("12"));
        QCOMPARE(u.idEmpresa, QStringLiteral("3"));
        QCOMPARE(u.nombre, QString());
        QCOMPARE(u.rol, QStringLiteral("empleado"));
        QCOMPARE(u.nombreEmpresa, QString());
        QCOMPARE(u.zonaHoraria, QStringLiteral("America/Mexico_City"));
        QVERIFY(u.emailVerificado);
        QVERIFY(!u.esSuperAdmin);
        QVERIFY(!u.email2faHabilitado);
    }

    // The order in which the systems are tested matters, since agents name more than one. The
    // Android sample also contains "Linux", and the iPhone and iPad samples contain "Mac OS X", so
    // Android must be tried before Linux and iOS before macOS.
    void etiquetaDispositivo_data()
    {
        QTest::addColumn<QString>("agente");
        // Tells an absent agent from an empty one, which the text column cannot do as both rows
        // hold QString().
        QTest::addColumn<bool>("nulo");
        QTest::addColumn<QString>("etiqueta");
        QTest::newRow("nulo") << QString() << true << "Dispositivo desconocido";
        QTest::newRow("vacío") << QString() << false << "Dispositivo desconocido";
        QTest::newRow("android")
            << "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120 Mobile"
            << false << "Android";
        QTest::newRow("iphone")
            << "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15"
            << false << "iOS";
        QTest::newRow("ipad") << "Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)" << false << "iOS";
        QTest::newRow("app ios") << "Tovaral/2.1 (iOS 17.1)" << false << "iOS";
        QTest::newRow("windows") << "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120" << false
                                 << "Windows";
        QTest::newRow("macintosh")
            << "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)" << false << "macOS";
        // The capitals show that the match ignores case.
        QTest::newRow("mac os") << "curl (MAC OS 14)" << false << "macOS";
        QTest::newRow("linux") << "Mozilla/5.0 (X11; Linux x86_64) Firefox/121.0" << false
                               << "Linux";
        // An agent that is present but matches no system gets the browser label; "unknown device"
        // is kept for an absent or empty agent.
        QTest::newRow("otro") << "Dart/3.2 (dart:io)" << false << "Navegador web";
    }
    void etiquetaDispositivo()
    {
        QFETCH(QString, agente);
        QFETCH(bool, nulo);
        QFETCH(QString, etiqueta);
        SesionActiva sesion;
        // With nulo set, the optional is left unset. Otherwise a null string is swapped for an
        // empty one that is not null, so the second row really tests an agent that is present and
        // empty.
        if (!nulo)
            sesion.userAgent = agente.isNull() ? QString(u""_s) : agente;
        QCOMPARE(sesion.etiquetaDispositivo(), etiqueta);
    }

    // The agent may be null, but both dates are required.
    void sesionesActivas()
    {
        const auto lista = leerLista<SesionActiva>(parsearJson(R"([
            {"id_token": 5, "user_agent": null, "ip_address": "10.0.0.2",
             "creado_en": "2024-03-01T10:00:00", "expira_en": "2024-03-08T10:00:00Z"}])"));
        QCOMPARE(lista.size(), 1);
        QCOMPARE(lista[0].idToken, QStringLiteral("5"));
        QVERIFY(!lista[0].userAgent);
        QCOMPARE(lista[0].creadoEn, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));

        // The first sample has no expiry and the second has a creation date that is not a date.
        // Either one makes reading the list throw.
        for (const char *malo :
             {R"([{"id_token": 5, "creado_en": "2024-03-01T10:00:00"}])",
              R"([{"id_token": 5, "creado_en": "ayer", "expira_en": "2024-03-08"}])"})
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                     leerLista<SesionActiva>(parsearJson(QByteArray(malo))));
    }

    // A device counts as revoked when it has a revocation date, and the last use may be null for
    // one that was never used.
    void dispositivos()
    {
        const auto lista = leerLista<DispositivoInfo>(parsearJson(R"([
            {"id_dispositivo": 31, "nombre": "Caja 1", "creado_en": "2024-01-02T08:00:00Z",
             "ultimo_uso_en": "2024-02-03T15:30:00", "revocado_en": null},
            {"id_dispositivo": "d2", "nombre": null, "creado_en": "2024-01-02T08:00:00Z",
             "ultimo_uso_en": null, "revocado_en": "2024-02-04T00:00:00-06:00"}])"));
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].idDispositivo, QStringLiteral("31"));
        QVERIFY(!lista[0].revocado());
        QCOMPARE(lista[0].ultimoUsoEn,
                 std::optional(QDateTime(QDate(2024, 2, 3), QTime(15, 30), Qt::UTC)));
        QVERIFY(lista[1].revocado());
        QVERIFY(!lista[1].ultimoUsoEn);
        QCOMPARE(lista[1].nombre, QString());
        // The offset is applied: midnight at -06:00 is 06:00 UTC on the same day.
        QCOMPARE(*lista[1].revocadoEn, QDateTime(QDate(2024, 2, 4), QTime(6, 0), Qt::UTC));

        // An empty list is fine, but a null creation date in a single element makes the list fail.
        QVERIFY(leerLista<DispositivoInfo>(Json::array()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 leerLista<DispositivoInfo>(
                                     parsearJson(R"([{"id_dispositivo": 1, "creado_en": null}])")));

        // Pairing data can do without a name, which is then empty, but not without the secret.
        const auto pareja = DatosEmparejamiento::fromJson(
            parsearJson(R"({"id_dispositivo": 9, "secreto": "s3cr3t"})"));
        QCOMPARE(pareja.idDispositivo, QStringLiteral("9"));
        QCOMPARE(pareja.nombre, QString());
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, DatosEmparejamiento::fromJson(
                                                          parsearJson(R"({"id_dispositivo": 9})")));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstModelosSesion)
#include "tst_modelos_sesion.moc"
