/*
 * Exercises how the sign-in, active user, active company and paired device sessions are persisted,
 * split between a preferences file and a separate secrets store. Tests that load data either save
 * it through a session object or write raw keys straight into the stores, then read it back
 * through the session classes or the raw keys. Session objects are temporaries, so what is saved
 * through one and loaded through another has to travel through the stores. An EntornoAislado is
 * built before any store is touched, and esperar runs each session task to its result or its
 * exception.
 */
#include "core/plataforma/preferencias.h"
#include "core/network/auth_session.h"
#include "core/network/company_session.h"
#include "core/network/dispositivo_session.h"
#include "core/network/user_session.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Gives every field a distinct value so that two swapped fields show up in a comparison. The two
// flags are the opposite of what cargar falls back to (super-admin false, verified true), so a
// flag lost while saving cannot pass as a default.
AuthSession::Datos datosCompletos()
{
    AuthSession::Datos d;
    d.idEmpresa = u"3"_s;
    d.nombreEmpresa = u"Refaccionaria Norte"_s;
    d.emailVerificado = false;
    d.esSuperAdmin = true;
    d.refreshToken = u"refresh-9f8e7d"_s;
    d.token = u"access-1a2b3c"_s;
    d.email = u"ana@norte.mx"_s;
    d.idUsuario = u"7"_s;
    d.nombre = u"Ana Ruiz"_s;
    d.rol = u"administrador"_s;
    d.zonaHoraria = u"America/Tijuana"_s;
    return d;
}

// Returns the raw bytes of the preferences file, so tests can search what is really on disk
// instead of what the settings object reports. A file that cannot be opened gives an empty array,
// in which any "does not contain" check passes; callers therefore also check for a key that must
// be present.
QByteArray contenidoPreferencias(const EntornoAislado &entorno)
{
    // Pending writes may still be in memory; without the sync the file read below could be stale.
    preferencias().sync();
    QFile archivo(entorno.rutaPreferencias());
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return archivo.readAll();
}

} // namespace

// Qt Test runs the private slots in declaration order, and the slot ending in _data supplies the
// rows for the slot of the same name.
class TstAuthSession : public QObject
{
    Q_OBJECT
private slots:
    void guardaSecretosSoloEnElAlmacenProtegido();
    void cargaConValoresPorOmision_data();
    void cargaConValoresPorOmision();
    void borrarConservaEmparejamientoYActivos();
    void renuevaSoloLosTokens();
    void sesionesDeUsuarioYDispositivo();
    void unAlmacenRotoLlegaAlLlamador();
};

void TstAuthSession::guardaSecretosSoloEnElAlmacenProtegido()
{
    EntornoAislado entorno;
    esperar(AuthSession().guardar(datosCompletos()));
    esperar(DispositivoSession().guardar({u"d-1"_s, u"Caja 1"_s, u"secreto-dispositivo"_s}));

    const QByteArray archivo = contenidoPreferencias(entorno);
    QVERIFY(archivo.contains("auth_user_id"));
    QVERIFY(archivo.contains("dispositivo_id"));
    // The searched text is also the failure message, so a failing run shows which of the three
    // secrets reached the file.
    for (const char *secreto : {"access-1a2b3c", "refresh-9f8e7d", "secreto-dispositivo"})
        QVERIFY2(!archivo.contains(secreto), secreto);
    QVERIFY(entorno.secretos().contiene(u"auth_token"_s));
    QVERIFY(entorno.secretos().contiene(u"auth_refresh_token"_s));
    QVERIFY(entorno.secretos().contiene(u"dispositivo_secreto"_s));

    const auto sesion = esperar(AuthSession().cargar());
    // QVERIFY returns from the test on failure, which keeps the dereferences below from touching
    // an empty result.
    QVERIFY(sesion);
    QCOMPARE(sesion->token, u"access-1a2b3c"_s);
    QCOMPARE(sesion->idUsuario, u"7"_s);
    QCOMPARE(sesion->nombre, u"Ana Ruiz"_s);
    QCOMPARE(sesion->email, u"ana@norte.mx"_s);
    QCOMPARE(sesion->rol, u"administrador"_s);
    QCOMPARE(sesion->idEmpresa, u"3"_s);
    QCOMPARE(sesion->nombreEmpresa, u"Refaccionaria Norte"_s);
    QCOMPARE(sesion->zonaHoraria, u"America/Tijuana"_s);
    QVERIFY(sesion->esSuperAdmin);
    QVERIFY(!sesion->emailVerificado);
    QCOMPARE(esperar(AuthSession().leerRefreshToken()), u"refresh-9f8e7d"_s);
}

// Each row must stream its values in the order and with the exact types of the columns declared
// here. In rows where existe is false, the remaining values are placeholders that the test does
// not compare.
void TstAuthSession::cargaConValoresPorOmision_data()
{
    QTest::addColumn<bool>("conToken");
    QTest::addColumn<QVariantMap>("entradas");
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QStringList>("esperado"); // rol, zona, nombre
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<bool>("verificado");

    // Together with the token, these two ids are the least that yields a session: the first two
    // rows remove the company or the token and expect none.
    const QVariantMap minimo{{u"auth_user_id"_s, u"7"_s}, {u"auth_company_id"_s, u"3"_s}};
    const QStringList porOmision{u"cajero"_s, u"America/Mexico_City"_s, QString()};
    QTest::newRow("sin empresa") << true << QVariantMap{{u"auth_user_id"_s, u"7"_s}} << false
                                 << QStringList() << false << true;
    QTest::newRow("sin token") << false << minimo << false << QStringList() << false << true;
    QTest::newRow("mínimo") << true << minimo << true << porOmision << false << true;

    QVariantMap otros = minimo;
    otros.insert(u"auth_user_rol"_s, u"gerente de turno"_s);
    otros.insert(u"auth_es_super_admin"_s, true);
    otros.insert(u"auth_email_verificado"_s, false);
    // A name stored as empty still loads, and the free-form role comes back unchanged instead of
    // being replaced by "cajero".
    otros.insert(u"auth_user_name"_s, QString());
    QTest::newRow("guardados tal cual")
        << true << otros << true
        << QStringList{u"gerente de turno"_s, u"America/Mexico_City"_s, QString()} << true
        << false;

    // Stores written by older versions hold the flags as text.
    QVariantMap texto = minimo;
    texto.insert(u"auth_es_super_admin"_s, u"true"_s);
    texto.insert(u"auth_email_verificado"_s, u"false"_s);
    QTest::newRow("texto antiguo") << true << texto << true << porOmision << true << false;
    QVariantMap numeros = minimo;
    numeros.insert(u"auth_es_super_admin"_s, u"1"_s);
    numeros.insert(u"auth_email_verificado"_s, u"0"_s);
    QTest::newRow("texto en cifras") << true << numeros << true << porOmision << true << false;
    // Any other word must not make the user a super-admin.
    QVariantMap ilegible = minimo;
    // Unrecognised text falls back to each flag's own default, not to false: "sí" gives
    // super-admin false, while "no" gives verified true.
    ilegible.insert(u"auth_es_super_admin"_s, u"sí"_s);
    ilegible.insert(u"auth_email_verificado"_s, u"no"_s);
    QTest::newRow("texto ilegible") << true << ilegible << true << porOmision << false << true;
}

void TstAuthSession::cargaConValoresPorOmision()
{
    QFETCH(bool, conToken);
    QFETCH(QVariantMap, entradas);
    QFETCH(bool, existe);
    QFETCH(QStringList, esperado);
    QFETCH(bool, superAdmin);
    QFETCH(bool, verificado);
    // Runs once per row, and rows rely on starting empty: "sin token" comes after a row that wrote
    // auth_token, and a leftover token would make it load a session.
    EntornoAislado entorno;
    if (conToken)
        esperar(entorno.secretos().escribir(u"auth_token"_s, u"t"_s));
    // Raw keys are written instead of calling guardar, so a row can leave entries out or hold
    // flags as text.
    for (auto it = entradas.cbegin(); it != entradas.cend(); ++it)
        preferencias().setValue(it.key(), it.value());

    const auto sesion = esperar(AuthSession().cargar());
    QCOMPARE(bool(sesion), existe);
    if (!existe)
        return;
    QCOMPARE(sesion->rol, esperado[0]);
    QCOMPARE(sesion->zonaHoraria, esperado[1]);
    QCOMPARE(sesion->nombre, esperado[2]);
    QCOMPARE(sesion->esSuperAdmin, superAdmin);
    QCOMPARE(sesion->emailVerificado, verificado);
}

// Signing out must remove every auth_ entry and both tokens, yet leave the active user, the active
// company and the device pairing usable.
void TstAuthSession::borrarConservaEmparejamientoYActivos()
{
    EntornoAislado entorno;
    esperar(AuthSession().guardar(datosCompletos()));
    esperar(UserSession().guardar(u"7"_s, u"Ana Ruiz"_s));
    esperar(CompanySession().guardar(u"3"_s, u"Refaccionaria Norte"_s));
    esperar(DispositivoSession().guardar({u"d-1"_s, u"Caja 1"_s, u"secreto-dispositivo"_s}));

    esperar(AuthSession().borrar());

    QVERIFY(!esperar(AuthSession().cargar()));
    QVERIFY(!esperar(AuthSession().leerToken()));
    QVERIFY(!esperar(AuthSession().leerRefreshToken()));
    const QByteArray archivo = contenidoPreferencias(entorno);
    QVERIFY(!archivo.contains("auth_"));
    // Also proves the file was really read, since the check above would pass on empty content.
    QVERIFY(archivo.contains("active_company_id"));
    const auto usuario = esperar(UserSession().cargar());
    QVERIFY(usuario);
    QCOMPARE(usuario->nombre, u"Ana Ruiz"_s);
    const auto dispositivo = esperar(DispositivoSession().cargar());
    QVERIFY(dispositivo);
    QCOMPARE(dispositivo->secreto, u"secreto-dispositivo"_s);
}

void TstAuthSession::renuevaSoloLosTokens()
{
    EntornoAislado entorno;
    esperar(AuthSession().guardar(datosCompletos()));
    // The refresh token goes first and the access token second: "r-2" comes back from
    // leerRefreshToken and "a-2" as the session token.
    esperar(AuthSession().actualizarTokens(u"r-2"_s, u"a-2"_s));
    esperar(AuthSession().actualizarEmailVerificado());
    const auto sesion = esperar(AuthSession().cargar());
    QVERIFY(sesion);
    QCOMPARE(sesion->token, u"a-2"_s);
    QCOMPARE(esperar(AuthSession().leerRefreshToken()), u"r-2"_s);
    // The saved data had this flag false, so true here can only come from the update.
    QVERIFY(sesion->emailVerificado);
    QCOMPARE(sesion->nombre, u"Ana Ruiz"_s);
}

void TstAuthSession::sesionesDeUsuarioYDispositivo()
{
    EntornoAislado entorno;
    preferencias().setValue(u"active_user_id"_s, u"7"_s);
    QVERIFY(!esperar(UserSession().cargar())); // an id without a name is nothing

    preferencias().setValue(u"dispositivo_id"_s, u"d-1"_s);
    QVERIFY(!esperar(DispositivoSession().cargar())); // no secret
    esperar(entorno.secretos().escribir(u"dispositivo_secreto"_s, u"s"_s));
    const auto dispositivo = esperar(DispositivoSession().cargar());
    QVERIFY(dispositivo);
    // No name was stored for the device, so cargar supplies this fallback text.
    QCOMPARE(dispositivo->nombre, u"Este dispositivo"_s);

    esperar(DispositivoSession().olvidar());
    QVERIFY(!esperar(DispositivoSession().cargar()));
    QVERIFY(!entorno.secretos().contiene(u"dispositivo_secreto"_s));
    QVERIFY(!preferencias().contains(u"dispositivo_id"_s));

    esperar(UserSession().guardar(u"7"_s, u"Ana"_s));
    esperar(CompanySession().guardar(u"3"_s, u"Norte"_s));
    esperar(UserSession().borrar());
    esperar(CompanySession().borrar());
    QVERIFY(!esperar(UserSession().cargar()));
    // The company is checked by its raw keys, which shows that both id and name are gone and not
    // merely that loading yields nothing.
    QVERIFY(!preferencias().contains(u"active_company_id"_s));
    QVERIFY(!preferencias().contains(u"active_company_name"_s));
}

void TstAuthSession::unAlmacenRotoLlegaAlLlamador()
{
    EntornoAislado entorno;
    entorno.secretos().establecerFallando(true);
    // Nothing stored: the store is not asked, so a broken one does not hide the sign-in page.
    QVERIFY(!esperar(AuthSession().cargar()));
    QVERIFY(!esperar(DispositivoSession().cargar()));
    QVERIFY_THROWS_EXCEPTION(ErrorAlmacenSecretos, esperar(AuthSession().guardar(datosCompletos())));
    // A stored sign-in or pairing that cannot be read reaches the caller.
    entorno.secretos().establecerFallando(false);
    // The store has to work again while saving, so that the later failures come from reading
    // entries that do exist.
    esperar(AuthSession().guardar(datosCompletos()));
    esperar(DispositivoSession().guardar({u"d1"_s, u"Caja 1"_s, u"secreto"_s}));
    entorno.secretos().establecerFallando(true);
    QVERIFY_THROWS_EXCEPTION(ErrorAlmacenSecretos, esperar(AuthSession().cargar()));
    QVERIFY_THROWS_EXCEPTION(ErrorAlmacenSecretos, esperar(DispositivoSession().cargar()));
}

// The class with Q_OBJECT is declared in this .cpp, so the generated moc file has to be included
// below it.
TOVARAL_PRUEBA_SIN_GUI(TstAuthSession)
#include "tst_auth_session.moc"
