// tovaral_servidor_demo: a local stand-in of the store's REST server, for trying the app and for
// end-to-end runs. State lives in SQLite under --datos; a fresh folder is seeded first.
#include "contexto_demo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace tvx::demo;

namespace {

constexpr quint16 puertoPorDefecto = 8765;
// 8 × 1024 × 1024 = 8,388,608 bytes. The 1024s are typed int, and the product fits in one before
// it widens to qint64.
constexpr qint64 limiteCuerpo = 8 * 1024 * 1024;
const QString nombreArchivo = u"tovaral_demo.sqlite"_s;
const QString nombreRegistro = u"solicitudes.log"_s;
// Past this the log starts over, keeping the previous one beside it.
constexpr qint64 limiteRegistro = 16 * 1024 * 1024;
// The demo users' password: a setting of this tool, printed in the README, guarding no real store.
const QString claveDemoPorDefecto = u"demo1234"_s;
const QString pinDemoPorDefecto = u"123456"_s;

// Opens the SQLite file under a named connection and throws when it cannot; main turns the
// exception into a message and exit code 1. The name must be free: Qt replaces an open connection
// when another is added under the same name, so seeding uses "siembra" and the running server
// "demo".
QSqlDatabase abrir(const QString &ruta, const QString &conexion)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, conexion);
    db.setDatabaseName(ruta);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    // The query is bound to `db` because the connection is a named one, not Qt's default. WAL mode
    // stays with the file, but busy_timeout belongs to this connection: a statement that meets a
    // lock retries for up to 5000 ms before it fails.
    QSqlQuery q(db);
    // WAL: readers (a test, a person with sqlite3) never block the server's writes.
    if (!q.exec(u"PRAGMA journal_mode=WAL"_s) || !q.exec(u"PRAGMA busy_timeout=5000"_s))
        throw std::runtime_error(q.lastError().text().toStdString());
    return db;
}

// The query as it was sent, so the log shows what a search asked for, with the value of any
// secret item left out (the notifications socket carries its token in the query).
QString consultaParaRegistro(const QByteArray &consulta)
{
    // Without a query the path is logged bare, with no trailing "?".
    if (consulta.isEmpty())
        return {};
    QStringList partes;
    for (const QByteArray &item : consulta.split('&')) {
        // -1 when the item has no "="; the whole item is then the key. "token=abc&q=filtro" comes
        // out as "?token=***&q=filtro".
        const qsizetype igual = item.indexOf('=');
        const QString clave = QString::fromUtf8(igual < 0 ? item : item.left(igual));
        // Only the comparison uses the decoded, lower-case name, so "%74oken" counts as "token";
        // the log keeps the key as it was sent.
        const QString nombre = QUrl::fromPercentEncoding(clave.toUtf8()).toLower();
        // Substrings catch names such as "access_token", while "pin" must match whole, or a search
        // item named "pinza" would lose its value.
        const bool secreto = nombre.contains(u"token"_s) || nombre.contains(u"secret"_s) ||
                             nombre.contains(u"password"_s) || nombre.contains(u"clave"_s) ||
                             nombre == u"pin"_s;
        partes.append(secreto && igual >= 0 ? clave + u"=***"_s : QString::fromUtf8(item));
    }
    return u'?' + partes.join(u'&');
}

// Runs on the new file before seeding and again at each start, so the modules' statements have to
// tolerate tables that already exist.
void crearTablas(ContextoDemo &ctx)
{
    for (const ModuloDemo &modulo : modulosDemo())
        modulo.crearTablas(ctx);
}

// A fresh store is seeded in a file of its own and only then put in place, so a start that is
// stopped half-way leaves no half-seeded store behind.
void sembrarSiHaceFalta(const QString &carpeta, ServidorFalso &servidor,
                        const OpcionesSiembra &opciones, qint64 vigencia)
{
    // The presence of this file is the whole test for a seeded store. With one in place, the
    // number of products, the password and the PIN given on the command line change nothing.
    const QString ruta = QDir(carpeta).filePath(nombreArchivo);
    if (QFile::exists(ruta))
        return;
    const QString temporal = ruta + u".nuevo"_s;
    // Leftovers of a start that was stopped while seeding. The -wal and -shm companions go too,
    // since SQLite would otherwise pair an old log with the new file.
    for (const QString &resto : QStringList{temporal, temporal + u"-wal"_s, temporal + u"-shm"_s})
        QFile::remove(resto);
    QElapsedTimer reloj;
    reloj.start();
    {
        // The block ends the context's life before removeDatabase below; Qt warns and breaks
        // queries when a connection is removed while a handle to it is still in use.
        ContextoDemo ctx(servidor, abrir(temporal, u"siembra"_s), vigencia);
        crearTablas(ctx);
        for (const ModuloDemo &modulo : modulosDemo())
            modulo.sembrar(ctx, opciones);
        // Closing the last connection folds the WAL back into the main file, so the rename below
        // has a single file to move.
        ctx.db().close();
    }
    QSqlDatabase::removeDatabase(u"siembra"_s);
    // The temporary file sits in the same folder, so this is a plain rename. QFile::rename does
    // not overwrite: it returns false if the target has appeared meanwhile.
    if (!QFile::rename(temporal, ruta))
        throw std::runtime_error("no se pudo poner en su lugar la base sembrada");
    // Progress goes to stderr, apart from the address line that main prints on stdout.
    std::fprintf(stderr, "tienda demo sembrada: %d productos en %lld ms\n", opciones.productos,
                 reloj.elapsed());
}

// The body {"segundos": N} of a test switch; nothing unless N is a whole number, zero or more.
std::optional<qint64> segundosPedidos(const Solicitud &s)
{
    const tvx::Json &cuerpo = cuerpoObjeto(s);
    const auto it = cuerpo.find("segundos");
    // The order matters: the number is read only once it is known to be there and whole. 30
    // passes; 30.0, "30" and -1 do not. Zero passes because it is how late replies are turned off.
    if (it == cuerpo.end() || !it->is_number_integer() || it->get<qint64>() < 0)
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Has to come before the options are built, because the default of --datos is the
    // AppDataLocation folder, whose path contains the application name.
    QCoreApplication::setApplicationName(u"tovaral_servidor_demo"_s);

    QCommandLineParser opciones;
    opciones.setApplicationDescription(u"Servidor REST de demostración de Tovaral"_s);
    opciones.addHelpOption();
    const QCommandLineOption puerto(u"puerto"_s, u"Puerto en 127.0.0.1; 0 elige uno libre."_s,
                                    u"N"_s, QString::number(puertoPorDefecto));
    const QCommandLineOption datos(
        u"datos"_s, u"Carpeta de la base SQLite."_s, u"DIR"_s,
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QCommandLineOption productos(
        u"productos"_s, u"Productos que se siembran en una tienda nueva."_s, u"N"_s, u"2000"_s);
    const QCommandLineOption vigencia(
        u"vigencia-acceso"_s, u"Segundos de vida del token de acceso."_s, u"S"_s, u"1800"_s);
    const QCommandLineOption clave(u"clave-demo"_s,
                                   u"Contraseña de los usuarios demo de una tienda nueva."_s,
                                   u"TEXTO"_s, claveDemoPorDefecto);
    const QCommandLineOption pin(u"pin-demo"_s,
                                 u"PIN de los usuarios demo que entran en una caja emparejada."_s,
                                 u"TEXTO"_s, pinDemoPorDefecto);
    const QCommandLineOption caer(u"caer-tras-ventas"_s,
                                  u"Para pruebas: termina sin responder tras guardar la venta N."_s,
                                  u"N"_s, u"0"_s);
    const QCommandLineOption relojDePrueba(
        u"reloj-de-prueba"_s,
        u"Para pruebas: POST /prueba/reloj {\"segundos\": N} adelanta el reloj de las sesiones."_s);
    const QCommandLineOption escriturasTardias(
        u"escrituras-tardias"_s,
        u"Para pruebas: POST /prueba/escrituras-tardias {\"segundos\": N} aplica cada escritura "
        u"siguiente y la responde N segundos tarde (0 a tiempo); la respuesta a esta también."_s);
    opciones.addOptions(
        {puerto, datos, productos, vigencia, clave, pin, caer, relojDePrueba, escriturasTardias});
    // Ends the process by itself on --help or an unknown option, so what follows sees only options
    // it knows.
    opciones.process(app);

    bool puertoValido = false;
    bool cantidadValida = false;
    // Read as a uint and compared with 65535 before the later cast to quint16; otherwise 70000
    // would wrap round to port 4464.
    const uint numeroPuerto = opciones.value(puerto).toUInt(&puertoValido);
    const int cantidad = opciones.value(productos).toInt(&cantidadValida);
    // Needs no flag of its own: text that is not a number gives 0, which the `segundos < 1` test
    // refuses.
    const qint64 segundos = opciones.value(vigencia).toLongLong();
    if (!puertoValido || numeroPuerto > 65535 || !cantidadValida || cantidad < 0 || segundos < 1) {
        std::fprintf(stderr, "opciones inválidas (vea --help)\n");
        // 2 means bad options; failures while starting up return 1.
        return 2;
    }
    const QString carpeta = opciones.value(datos);
    if (!QDir().mkpath(carpeta)) {
        std::fprintf(stderr, "no se pudo crear la carpeta %s\n", qPrintable(carpeta));
        return 1;
    }

    // The request log has a file of its own in the data folder, so it never floods the console
    // of whoever started the server (the app's, under the run script).
    const QString rutaRegistro = QDir(carpeta).filePath(nombreRegistro);
    // A log that does not exist yet has size 0 and is left alone. The size is looked at only here,
    // at start, and the old ".1" goes first because rename will not replace it.
    if (QFileInfo(rutaRegistro).size() > limiteRegistro) {
        QFile::remove(rutaRegistro + u".1"_s);
        QFile::rename(rutaRegistro, rutaRegistro + u".1"_s);
    }
    QFile registro(rutaRegistro);
    if (!registro.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "no se pudo abrir el registro %s\n", qPrintable(rutaRegistro));
        return 1;
    }

    // Declared after `registro` and before `ctx`. Locals are destroyed in reverse order, so the
    // log file outlives the server whose signal writes to it, and the server outlives the context
    // that refers to it.
    ServidorFalso servidor;
    servidor.guardarRegistro(false);
    servidor.fijarLimiteCuerpo(limiteCuerpo);
    servidor.fijarRespuestaPorDefecto(Respuesta::error(404, u"Not Found"_s));
    QObject::connect(&servidor, &ServidorFalso::respuestaEnviada, &servidor,
                     [&registro](const QByteArray &metodo, const QString &ruta, int estado,
                                 qint64 ms, const QByteArray &consulta) {
                         registro.write(
                             u"%1 %2 %3 %4 %5 ms\n"_s
                                 .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                                      QString::fromLatin1(metodo),
                                      ruta + consultaParaRegistro(consulta))
                                 .arg(estado)
                                 .arg(ms)
                                 .toUtf8());
                         // Hands each line to the system at once, so the log can be followed
                         // during a run and keeps its lines if the process ends abruptly.
                         registro.flush();
                     });

    try {
        sembrarSiHaceFalta(carpeta, servidor,
                           OpcionesSiembra{cantidad, opciones.value(clave), opciones.value(pin)},
                           segundos);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no se pudo sembrar la tienda demo: %s\n", e.what());
        return 1;
    }

    // An optional so that it can be built inside the try, where a failure is reported, and still
    // live until exec returns; the route handlers hold references to it.
    std::optional<ContextoDemo> ctx;
    try {
        ctx.emplace(servidor, abrir(QDir(carpeta).filePath(nombreArchivo), u"demo"_s), segundos);
        // For a store seeded on an earlier start, this adds the tables it lacks.
        crearTablas(*ctx);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no se pudo abrir la tienda demo: %s\n", e.what());
        return 1;
    }
    // Text that is not a number gives 0, the same as the option's default.
    ctx->caerTrasVentas(opciones.value(caer).toInt());
    // The route exists only with this option, so an ordinary run offers no way to move the session
    // clock.
    if (opciones.isSet(relojDePrueba)) {
        ctx->publica("POST", "/prueba/reloj", [&ctx](const Solicitud &s) {
            const std::optional<qint64> cuantos = segundosPedidos(s);
            if (!cuantos)
                return Respuesta::error(422, u"segundos: entero no negativo"_s);
            ctx->adelantarReloj(*cuantos);
            return Respuesta::json(tvx::Json{{"ahora", ctx->ahoraSegundos()}});
        });
    }
    if (opciones.isSet(escriturasTardias)) {
        ctx->publica("POST", "/prueba/escrituras-tardias", [&servidor](const Solicitud &s) {
            const std::optional<qint64> cuantos = segundosPedidos(s);
            if (!cuantos)
                return Respuesta::error(422, u"segundos: entero no negativo"_s);
            const std::chrono::seconds demora(*cuantos);
            // The mode changes before this request is answered, so its own reply is late too.
            // {"segundos": 3} delays by three seconds; {"segundos": 0} goes back to normal
            // delivery.
            servidor.fijarEntrega(demora.count() > 0
                                      ? ServidorFalso::Entrega::aplicarYResponderTarde
                                      : ServidorFalso::Entrega::normal,
                                  demora);
            return Respuesta::json(tvx::Json{{"segundos", *cuantos}});
        });
    }
    // Before iniciar, so the first request already finds the modules' routes.
    for (const ModuloDemo &modulo : modulosDemo())
        modulo.registrar(*ctx);

    if (!servidor.iniciar(quint16(numeroPuerto))) {
        std::fprintf(stderr, "no se pudo escuchar en 127.0.0.1:%u\n", numeroPuerto);
        return 1;
    }
    // With --puerto 0 the system picks the port, and this line is how whoever started the server
    // learns it.
    std::printf("Servidor demo escuchando en %s (datos en %s; solicitudes en %s)\n",
                qPrintable(servidor.url().toString()), qPrintable(QDir(carpeta).absolutePath()),
                qPrintable(nombreRegistro));
    // Into a pipe stdout is block-buffered and exec does not return while serving, so without this
    // a script waiting for the address would wait on.
    std::fflush(stdout);
    return app.exec();
}
