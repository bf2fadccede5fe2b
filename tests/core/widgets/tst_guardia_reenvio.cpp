// The guard of a write keeps each doubt under the write that was sent: another write goes as a
// new one, with its own reading and no question about the first, whose doubt stays until its own
// evidence or answer. The session's holder is the nearest one; without it the doubt stays on the
// guard. A record that may have been on the server before the write left proves nothing.
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reloj.h"
#include "core/widgets/guardia_reenvio.h"
#include "registro_pruebas.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tvx;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(tvx::Reconocimiento)

namespace {

ResultadoEscritura sinRespuestaDeGuardia()
{
    ResultadoEscritura r;
    r.desenlace = DesenlaceEscritura::desconocida;
    return r;
}

// What admitirEnvio decided; none while its question is open.
using Admision = std::shared_ptr<std::optional<bool>>;

QCoro::Task<> admitirEn(GuardiaReenvio *guardia, Admision admision)
{
    *admision = co_await guardia->admitirEnvio();
}

Admision pedirEnvio(GuardiaReenvio *guardia)
{
    Admision admision = std::make_shared<std::optional<bool>>();
    lanzarSinEsperar(admitirEn(guardia, admision));
    return admision;
}

// Whether the send went without a question (decided before one shows over `ventana`).
bool salioSinPregunta(const Admision &admision, QWidget *ventana)
{
    QDialog *duda = nullptr;
    (void)QTest::qWaitFor([&] {
        duda = ventana->findChild<QDialog *>(u"tvxConfirmarAccion"_s);
        return admision->has_value() || (duda && duda->isVisible());
    });
    return admision->has_value() && **admision;
}

// The question over `ventana`, once on screen.
QDialog *preguntaDeGuardia(QWidget *ventana)
{
    QDialog *hallada = nullptr;
    const bool vista = QTest::qWaitFor([&] {
        hallada = ventana->findChild<QDialog *>(u"tvxConfirmarAccion"_s);
        return hallada && hallada->isVisible();
    });
    return vista ? hallada : nullptr;
}

// A form in a session: a window, the shell with its holder, and the form whose key is what it
// holds now; every reload is fresh and its reading says `visto`.
struct FormularioConGuardia
{
    QWidget ventana;
    QWidget *sesion = new QWidget(&ventana);
    QWidget *forma = new QWidget(sesion);
    GuardiaReenvio *guardia = new GuardiaReenvio(nullptr, nullptr, forma);
    QString clave;
    QStringList notadas; // the key of each write whose reading was noted
    Reconocimiento visto = Reconocimiento::noAparece;

    explicit FormularioConGuardia(bool conSesion = true)
    {
        if (conSesion)
            new DudasPendientes(sesion);
        ventana.resize(600, 400);
        ventana.show();
        GuardiaReenvio::Recargar recargar = []() -> QCoro::Task<ResultadoRecarga> {
            co_return ResultadoRecarga(true);
        };
        GuardiaReenvio::AlEnviar alEnviar = [this] {
            notadas.append(clave);
            return GuardiaReenvio::Reconocer([this](int) { return visto; });
        };
        guardia->establecerRevision(std::move(recargar), std::move(alEnviar));
        guardia->recordarEn([this] { return clave; });
    }

    // A send of what the form holds that gets no answer, read once.
    bool enviarSinRespuesta()
    {
        if (!QTest::qWaitFor([this] { return guardia->admiteClic(); }))
            return false;
        QSignalSpy revisada(guardia, &GuardiaReenvio::revisada);
        const Admision admision = pedirEnvio(guardia);
        if (!QTest::qWaitFor([&admision] { return admision->has_value(); }) || !**admision)
            return false;
        guardia->terminar(sinRespuestaDeGuardia());
        return revisada.count() == 1 || revisada.wait();
    }
};

struct Alta
{
    QString id;
    QString nombre;
    std::optional<QDateTime> creadoEn;
};

} // namespace

class TstGuardiaReenvio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<tvx::Reconocimiento>();
        GuardiaReenvio::fijarEsperaOtraMirada(std::chrono::hours(1));
    }
    void cleanup() { establecerRelojParaPruebas({}); }

    // S1 gets no answer; the form then holds S2: it goes without a question, with its own
    // reading, and its success leaves S1 in doubt, which asks when S1 is typed again.
    void cadaEscrituraSuDuda()
    {
        FormularioConGuardia f;
        f.clave = u"entrega\nS1"_s;
        QVERIFY(f.enviarSinRespuesta());
        QVERIFY(f.guardia->dudosa());

        f.clave = u"entrega\nS2"_s;
        QTRY_VERIFY(f.guardia->admiteClic());
        const Admision segunda = pedirEnvio(f.guardia);
        QVERIFY2(salioSinPregunta(segunda, &f.ventana), "preguntó por otra escritura");
        QCOMPARE(f.notadas, QStringList({u"entrega\nS1"_s, u"entrega\nS2"_s}));
        f.guardia->terminar(ResultadoEscritura());
        QVERIFY(!f.guardia->dudosa(u"entrega\nS2"_s));
        QVERIFY(f.guardia->dudosa(u"entrega\nS1"_s));

        f.clave = u"entrega\nS1"_s;
        QTRY_VERIFY(f.guardia->admiteClic());
        const Admision otraVez = pedirEnvio(f.guardia);
        QDialog *duda = preguntaDeGuardia(&f.ventana);
        QVERIFY2(duda, "S1 salió sin preguntar");
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QTRY_VERIFY(otraVez->has_value());
        QVERIFY(!otraVez->value());
        QVERIFY(f.guardia->dudosa(u"entrega\nS1"_s));
    }

    // Two writes in doubt at once: each keeps its own doubt in the session, and a guard made
    // later (the form built again) asks about the one it holds only.
    void dudasDeVariasEscriturasEnLaSesion()
    {
        FormularioConGuardia f;
        f.clave = u"compra\nA"_s;
        QVERIFY(f.enviarSinRespuesta());
        f.clave = u"compra\nB"_s;
        QTRY_VERIFY(f.guardia->admiteClic());
        QVERIFY(f.enviarSinRespuesta());
        DudasPendientes *dudas = f.sesion->findChild<DudasPendientes *>();
        QVERIFY(dudas);
        QCOMPARE(dudas->veces(u"compra\nA"_s), 1);
        QCOMPARE(dudas->veces(u"compra\nB"_s), 1);

        auto *otra = new GuardiaReenvio(nullptr, nullptr, new QWidget(f.sesion));
        QString claveOtra = u"compra\nC"_s;
        otra->recordarEn([&claveOtra] { return claveOtra; });
        const Admision nueva = pedirEnvio(otra);
        QVERIFY(salioSinPregunta(nueva, &f.ventana));
        otra->terminar(ResultadoEscritura());
        claveOtra = u"compra\nB"_s;
        QTRY_VERIFY(otra->admiteClic());
        const Admision repetida = pedirEnvio(otra);
        QDialog *duda = preguntaDeGuardia(&f.ventana);
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
        QTRY_VERIFY(repetida->has_value());
        QVERIFY(repetida->value());
        // Its answer settles B only.
        otra->terminar(ResultadoEscritura());
        QCOMPARE(dudas->veces(u"compra\nB"_s), 0);
        QCOMPARE(dudas->veces(u"compra\nA"_s), 1);
    }

    // A keyed guard outside any shell: no holder is made on the window, and the doubt stays on
    // the guard (it still asks); a guard under another shell of the same window sees nothing.
    void sinSesionLaDudaQuedaEnLaGuardia()
    {
        FormularioConGuardia f(false);
        f.clave = u"garantía\nP1"_s;
        QVERIFY(f.enviarSinRespuesta());
        QVERIFY(f.ventana.findChildren<DudasPendientes *>().isEmpty());
        QVERIFY(f.guardia->dudosa());
        QTRY_VERIFY(f.guardia->admiteClic());
        const Admision otraVez = pedirEnvio(f.guardia);
        QDialog *duda = preguntaDeGuardia(&f.ventana);
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QTRY_VERIFY(otraVez->has_value());

        auto *otraSesion = new QWidget(&f.ventana);
        new DudasPendientes(otraSesion);
        auto *otra = new GuardiaReenvio(nullptr, nullptr, new QWidget(otraSesion));
        otra->recordarEn(u"garantía\nP1"_s);
        QVERIFY(!otra->dudosa(u"garantía\nP1"_s));
        const Admision ajena = pedirEnvio(otra);
        QVERIFY(salioSinPregunta(ajena, &f.ventana));
    }

    // The reading of a write that adds a record, with the list loaded before the send: a record
    // like it that appears in the reload proves it only when it was made after the send left.
    void altaSoloConRegistroPosterior_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("conHora");
        QTest::addColumn<int>("creadoTras"); // seconds after the send left
        QTest::addColumn<int>("veces");
        QTest::addColumn<Reconocimiento>("esperado");
        using R = Reconocimiento;
        QTest::newRow("de otra PC, sin hora") << u"Taller Ruiz"_s << false << 0 << 1 << R::parecida;
        QTest::newRow("de otra PC, antes del envío")
            << u"Taller Ruiz"_s << true << -30 << 1 << R::parecida;
        QTest::newRow("en el mismo segundo") << u"Taller Ruiz"_s << true << 1 << 1 << R::parecida;
        QTest::newRow("hecho tras el envío") << u"Taller Ruiz"_s << true << 40 << 1 << R::guardada;
        QTest::newRow("dos envíos, uno probado")
            << u"Taller Ruiz"_s << true << 40 << 2 << R::parecida;
        QTest::newRow("otro registro") << u"Llantera Sánchez"_s << true << 40 << 1 << R::noAparece;
    }
    void altaSoloConRegistroPosterior()
    {
        QFETCH(QString, nombre);
        QFETCH(bool, conHora);
        QFETCH(int, creadoTras);
        QFETCH(int, veces);
        QFETCH(Reconocimiento, esperado);
        const QDateTime envio(QDate(2026, 5, 4), QTime(10, 30, 0, 500), Qt::UTC);
        establecerRelojParaPruebas([envio] { return envio; });
        QList<Alta> lista{{u"a1"_s, u"Taller Ruiz"_s, envio.addDays(-3)}};
        std::function<const QList<Alta> &()> leer = [&lista]() -> const QList<Alta> & {
            return lista;
        };
        std::function<QString(const Alta &)> id = [](const Alta &a) { return a.id; };
        std::function<std::function<bool(const Alta &)>()> firma = [] {
            return std::function<bool(const Alta &)>(
                [](const Alta &a) { return a.nombre == u"Taller Ruiz"_s; });
        };
        std::function<std::optional<QDateTime>(const Alta &)> creado = [](const Alta &a) {
            return a.creadoEn;
        };
        const GuardiaReenvio::Reconocer reconocer = reconocerAlta<Alta>(leer, id, firma, creado)();
        // Only the one loaded before: nothing new.
        QCOMPARE(reconocer(1), Reconocimiento::noAparece);
        lista.append(
            {u"a2"_s, nombre,
             conHora ? std::optional<QDateTime>(envio.addSecs(creadoTras)) : std::nullopt});
        QCOMPARE(reconocer(veces), esperado);
        // Without creation times, nothing added proves it.
        const GuardiaReenvio::Reconocer sinHora = reconocerAlta<Alta>(leer, id, firma)();
        lista.append({u"a3"_s, u"Taller Ruiz"_s, envio.addSecs(60)});
        QCOMPARE(sinHora(1), Reconocimiento::parecida);
    }

    // A record like it in the reload: the guard says so in amber, not "Sí se guardó", and the
    // next send of the same write asks.
    void registroParecidoMantieneLaPregunta()
    {
        FormularioConGuardia f;
        f.clave = u"cliente\nTaller Ruiz"_s;
        f.visto = Reconocimiento::parecida;
        QSignalSpy avisos(f.guardia, &GuardiaReenvio::avisoCambiado);
        QSignalSpy guardada(f.guardia, &GuardiaReenvio::guardada);
        QVERIFY(f.enviarSinRespuesta());
        QCOMPARE(avisos.constLast().at(0).toString(),
                 mensajeResultadoDesconocido() + u'\n' + GuardiaReenvio::textoParecida());
        QVERIFY(!avisos.constLast().at(1).toBool());
        QCOMPARE(guardada.count(), 0);
        QVERIFY(f.guardia->dudosa());
        QTRY_VERIFY(f.guardia->admiteClic());
        const Admision otraVez = pedirEnvio(f.guardia);
        QDialog *duda = preguntaDeGuardia(&f.ventana);
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QTRY_VERIFY(otraVez->has_value());
    }
};

TOVARAL_PRUEBA(TstGuardiaReenvio)
#include "tst_guardia_reenvio.moc"
