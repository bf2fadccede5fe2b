/*
 * Checks how the session classes divide their data between the preferences file and the protected
 * secret store, what loading returns when parts are missing, and what clearing leaves behind.
 * Every slot first creates its own isolated environment. The session objects are temporaries, so
 * whatever one call passes to the next goes through those two stores. Some slots save and load
 * through the classes, while others write raw entries to build states that a normal save would not
 * leave.
 */
#include "core/plataforma/preferencias.h"
#include "core/network/auth_session.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"

#include <QFile>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The values differ from what loading fills in for missing entries: role cajero, the Mexico City
// zone, super admin false and email verified true. A field lost on the way therefore shows up as a
// wrong value instead of passing as a default.
AuthSession::Datos datosCompletos()
{
    AuthSession::Datos d;
    d.companyId = u"3"_s;
    d.companyName = u"Refaccionaria Norte"_s;
    d.emailVerificado = false;
    d.esSuperAdmin = true;
    d.refreshToken = u"refresh-9f8e7d"_s;
    d.token = u"access-1a2b3c"_s;
    d.userEmail = u"ana@norte.mx"_s;
    d.userId = u"7"_s;
    d.userName = u"Ana Ruiz"_s;
    d.userRol = u"administrador"_s;
    d.companyZonaHoraria = u"America/Tijuana"_s;
    return d;
}

// Returns the raw bytes on disk, after a sync because QSettings may delay its writes. A file that
// cannot be opened gives an empty result, which passes any check for absence, so callers should
// also check that some expected key is present.
QByteArray contenidoPreferencias(const EntornoAislado &entorno)
{
    preferencias().sync();
    QFile archivo(entorno.rutaPreferencias());
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return archivo.readAll();
}

} // namespace

class TstAuthSession : public QObject
{
    Q_OBJECT
private slots:
    void guardaSecretosSoloEnElAlmacenProtegido();
    void cargaConValoresPorOmision_data();
    void cargaConValoresPorOmision();
    void clearConservaEmparejamientoYActivos();
    void renuevaSoloLosTokens();
    void sesionesDeUsuarioYDispositivo();
    void unAlmacenRotoLlegaAlLlamador();
};

void TstAuthSession::guardaSecretosSoloEnElAlmacenProtegido()
{
    EntornoAislado entorno;
    esperar(AuthSession().save(datosCompletos()));
    esperar(DispositivoSession().guardar({u"d-1"_s, u"Caja 1"_s, u"secreto-dispositivo"_s}));

    const QByteArray archivo = contenidoPreferencias(entorno);
    // These two keys prove that the file was written and read, which gives weight to the search
    // for secrets below.
    QVERIFY(archivo.contains("auth_user_id"));
    QVERIFY(archivo.contains("dispositivo_id"));
    for (const char *secreto : {"access-1a2b3c", "refresh-9f8e7d", "secreto-dispositivo"})
        QVERIFY2(!archivo.contains(secreto), secreto);
    QVERIFY(entorno.secretos().contiene(u"auth_token"_s));
    QVERIFY(entorno.secretos().contiene(u"auth_refresh_token"_s));
    QVERIFY(entorno.secretos().contiene(u"dispositivo_secreto"_s));

    const auto sesion = esperar(AuthSession().load());
    QVERIFY(sesion);
    QCOMPARE(sesion->token, u"access-1a2b3c"_s);
    QCOMPARE(sesion->userId, u"7"_s);
    QCOMPARE(sesion->userName, u"Ana Ruiz"_s);
    QCOMPARE(sesion->userEmail, u"ana@norte.mx"_s);
    QCOMPARE(sesion->userRol, u"administrador"_s);
    QCOMPARE(sesion->companyId, u"3"_s);
    QCOMPARE(sesion->companyName, u"Refaccionaria Norte"_s);
    QCOMPARE(sesion->companyZonaHoraria, u"America/Tijuana"_s);
    // The flags are saved as booleans but load() returns them as the words "true" and "false".
    QCOMPARE(sesion->esSuperAdmin, u"true"_s);
    QCOMPARE(sesion->emailVerificado, u"false"_s);
    // The refresh token has its own getter, apart from load().
    QCOMPARE(esperar(AuthSession().getRefreshToken()), u"refresh-9f8e7d"_s);
}

void TstAuthSession::cargaConValoresPorOmision_data()
{
    QTest::addColumn<bool>("conToken");
    QTest::addColumn<QVariantMap>("entradas");
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QStringList>("esperado"); // rol, zona, superadmin, verificado, nombre

    const QVariantMap minimo{{u"auth_user_id"_s, u"7"_s}, {u"auth_company_id"_s, u"3"_s}};
    // A session exists only with a token, a user id and a company id. This row lacks the company
    // and the next one the token, and both must load as nothing.
    QTest::newRow("sin empresa") << true << QVariantMap{{u"auth_user_id"_s, u"7"_s}} << false
                                 << QStringList();
    QTest::newRow("sin token") << false << minimo << false << QStringList();
    // The bare minimum shows the defaults. A missing verification flag counts as verified, whereas
    // a missing super admin flag counts as not granted.
    QTest::newRow("mínimo") << true << minimo << true
                            << QStringList{u"cajero"_s, u"America/Mexico_City"_s, u"false"_s,
                                           u"true"_s, QString()};
    // Stored values win over defaults: a role outside the usual names comes back untouched, and an
    // empty name stays empty.
    QVariantMap otros = minimo;
    otros.insert(u"auth_user_rol"_s, u"gerente de turno"_s);
    otros.insert(u"auth_es_super_admin"_s, false);
    otros.insert(u"auth_email_verificado"_s, true);
    otros.insert(u"auth_user_name"_s, QString());
    QTest::newRow("guardados tal cual")
        << true << otros << true
        << QStringList{u"gerente de turno"_s, u"America/Mexico_City"_s, u"false"_s, u"true"_s,
                       QString()};
}

void TstAuthSession::cargaConValoresPorOmision()
{
    QFETCH(bool, conToken);
    QFETCH(QVariantMap, entradas);
    QFETCH(bool, existe);
    QFETCH(QStringList, esperado);
    EntornoAislado entorno;
    // Entries are written directly to each store because save() takes a whole session and could
    // not produce these partial ones.
    if (conToken)
        esperar(entorno.secretos().escribir(u"auth_token"_s, u"t"_s));
    for (auto it = entradas.cbegin(); it != entradas.cend(); ++it)
        preferencias().setValue(it.key(), it.value());

    const auto sesion = esperar(AuthSession().load());
    QCOMPARE(bool(sesion), existe);
    // Rows without a session have an empty expected list, so going on would index past its end.
    if (!existe)
        return;
    QCOMPARE(sesion->userRol, esperado[0]);
    QCOMPARE(sesion->companyZonaHoraria, esperado[1]);
    QCOMPARE(sesion->esSuperAdmin, esperado[2]);
    QCOMPARE(sesion->emailVerificado, esperado[3]);
    QCOMPARE(sesion->userName, esperado[4]);
}

void TstAuthSession::clearConservaEmparejamientoYActivos()
{
    EntornoAislado entorno;
    esperar(AuthSession().save(datosCompletos()));
    esperar(UserSession().save(u"7"_s, u"Ana Ruiz"_s));
    esperar(CompanySession().save(u"3"_s, u"Refaccionaria Norte"_s));
    esperar(DispositivoSession().guardar({u"d-1"_s, u"Caja 1"_s, u"secreto-dispositivo"_s}));

    esperar(AuthSession().clear());

    QVERIFY(!esperar(AuthSession().load()));
    QVERIFY(!esperar(AuthSession().getToken()));
    QVERIFY(!esperar(AuthSession().getRefreshToken()));
    const QByteArray archivo = contenidoPreferencias(entorno);
    // One search for the shared prefix covers every sign-in key. The line after it shows that the
    // file still has other content.
    QVERIFY(!archivo.contains("auth_"));
    QVERIFY(archivo.contains("active_company_id"));
    const auto usuario = esperar(UserSession().load());
    QVERIFY(usuario);
    QCOMPARE(usuario->name, u"Ana Ruiz"_s);
    const auto dispositivo = esperar(DispositivoSession().cargar());
    QVERIFY(dispositivo);
    // The device secret lives in the same store as the tokens, so clear() has to delete its own
    // keys there and must not empty the store.
    QCOMPARE(dispositivo->secreto, u"secreto-dispositivo"_s);
}

void TstAuthSession::renuevaSoloLosTokens()
{
    EntornoAislado entorno;
    esperar(AuthSession().save(datosCompletos()));
    // The refresh token comes first and the access token second. Both are strings, so only the two
    // checks below would reveal a swap.
    esperar(AuthSession().actualizarTokens(u"r-2"_s, u"a-2"_s));
    esperar(AuthSession().actualizarEmailVerificado());
    const auto sesion = esperar(AuthSession().load());
    QVERIFY(sesion);
    QCOMPARE(sesion->token, u"a-2"_s);
    QCOMPARE(esperar(AuthSession().getRefreshToken()), u"r-2"_s);
    // The sample session starts as not verified, so "true" can only come from the update.
    QCOMPARE(sesion->emailVerificado, u"true"_s);
    // A field that neither update touches must survive both of them.
    QCOMPARE(sesion->userName, u"Ana Ruiz"_s);
}

void TstAuthSession::sesionesDeUsuarioYDispositivo()
{
    EntornoAislado entorno;
    preferencias().setValue(u"active_user_id"_s, u"7"_s);
    QVERIFY(!esperar(UserSession().load())); // an id without a name is nothing

    preferencias().setValue(u"dispositivo_id"_s, u"d-1"_s);
    QVERIFY(!esperar(DispositivoSession().cargar())); // no secret
    esperar(entorno.secretos().escribir(u"dispositivo_secreto"_s, u"s"_s));
    const auto dispositivo = esperar(DispositivoSession().cargar());
    QVERIFY(dispositivo);
    // No name was stored, only the id and the secret, so the fallback name is returned.
    QCOMPARE(dispositivo->nombre, u"Este dispositivo"_s);

    esperar(DispositivoSession().olvidar());
    QVERIFY(!esperar(DispositivoSession().cargar()));
    // Forgetting the device must remove both halves, the secret here and the id in the
    // preferences.
    QVERIFY(!entorno.secretos().contiene(u"dispositivo_secreto"_s));
    QVERIFY(!preferencias().contains(u"dispositivo_id"_s));

    esperar(UserSession().save(u"7"_s, u"Ana"_s));
    esperar(CompanySession().save(u"3"_s, u"Norte"_s));
    esperar(UserSession().clear());
    esperar(CompanySession().clear());
    QVERIFY(!esperar(UserSession().load()));
    // The keys are checked directly, because a missing session could also mean that just one of
    // the two was removed.
    QVERIFY(!preferencias().contains(u"active_company_id"_s));
    QVERIFY(!preferencias().contains(u"active_company_name"_s));
}

// A failing store must raise an error and not look like "no session", which is an empty result.
// Otherwise callers could not tell a signed-out user from a store that cannot be read.
void TstAuthSession::unAlmacenRotoLlegaAlLlamador()
{
    EntornoAislado entorno;
    entorno.secretos().establecerFallando(true);
    QVERIFY_THROWS_EXCEPTION(ErrorAlmacenSecretos, esperar(AuthSession().load()));
    QVERIFY_THROWS_EXCEPTION(ErrorAlmacenSecretos, esperar(AuthSession().save(datosCompletos())));
}

// Builds this test's own main with a QCoreApplication, so it needs no display. The moc include has
// to follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstAuthSession)
#include "tst_auth_session.moc"
