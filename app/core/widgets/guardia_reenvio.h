// What keeps a save dialog or form from writing the same thing twice, one write at a time: the
// write is what was sent (its key), its doubt stays with it until its own evidence or its own
// answered send, and a reload proves it only with a record that cannot have been there before it
// left. The whole life cycle is told in docs/arquitectura.md, "Writes" ("The guard's life
// cycle"): read it before changing anything here.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QPushButton;
class QTimer;

namespace tvx {

class CajaAviso;
struct ResultadoEscritura;

// The doubts that outlive the form or button that sent the write: a dialog cancelled, a tab or
// page built again, cards rebuilt by a load. The session's shell holds them, so they go with the
// company and the sign-in; a guard given a key (`GuardiaReenvio::recordarEn`) finds them.
class DudasPendientes : public QObject
{
    Q_OBJECT
public:
    explicit DudasPendientes(QObject *dueno);
    // Those held by the nearest ancestor of `desde` (or `desde` itself); none when no ancestor
    // holds any (a page shown on its own): then a doubt stays on its guard.
    static DudasPendientes *de(const QObject *desde);
    // How many sends of the write `clave` may have landed with nothing telling whether they did.
    int veces(const QString &clave) const { return _veces.value(clave); }
    void anotar(const QString &clave, int veces);

private:
    QHash<QString, int> _veces;
};

// What the reload says about the write that got no answer.
enum class Reconocimiento {
    guardada,  // the reload shows it
    noAparece, // a fresh reload does not show it (or cannot): it proves nothing
    parecida,  // it shows a record like it that may have been there before it left: nothing proven
    incierta,  // the reload failed or was overtaken: nothing was read
};

// How the reload run for a revision went: fresh when what it loaded is on screen; otherwise the
// failure's text when it failed (empty when the owner went away or a newer load took over).
struct ResultadoRecarga
{
    bool fresca = false;
    QString error;

    ResultadoRecarga(bool siFresca = false) : fresca(siFresca) {}
    static ResultadoRecarga fallida(QString motivo)
    {
        ResultadoRecarga r;
        r.error = std::move(motivo);
        return r;
    }
};

class GuardiaReenvio : public QObject
{
    Q_OBJECT
public:
    using Recargar = std::function<QCoro::Task<ResultadoRecarga>()>;
    // The reload `metodo` of `dueno`; not fresh once the owner is gone.
    template <typename T, typename R>
    static Recargar recargaDe(T *dueno, QCoro::Task<R> (T::*metodo)())
    {
        return [self = QPointer<T>(dueno), metodo]() -> QCoro::Task<ResultadoRecarga> {
            if (!self)
                co_return ResultadoRecarga();
            co_return ResultadoRecarga(co_await (self.data()->*metodo)());
        };
    }
    // Read after a fresh reload: refreshes the form's figures and says whether the write is in
    // it. `veces`: how many sends of it may have landed since the reading was made.
    using Reconocer = std::function<Reconocimiento(int veces)>;
    // Called as the first send of a write leaves: notes what the form shows now and gives the
    // reading for later. Sends of the same write after the question keep the first one's.
    using AlEnviar = std::function<Reconocer()>;

    // `boton` sends (none for a form that rebuilds its button: it asks `admiteClic` and keeps
    // the button off while `recargando`); `aviso` is where the guard tells what became of the
    // write (none for a form that shows `avisoCambiado` its own way).
    GuardiaReenvio(QPushButton *boton, CajaAviso *aviso, QObject *padre);

    // Without it, an unknown outcome leaves the button on at once and a new send asks.
    void establecerRevision(Recargar recargar, AlEnviar alEnviar = {});

    // Whether a click may go on at all: not right after a failure, nor while the reload runs or
    // the question is open.
    bool admiteClic() const;
    // Checks a send just before it leaves: false drops it. When an earlier send of the same
    // write (the same key) may have landed, asks first ("Puede que ya se haya registrado…");
    // another write goes without asking. Then as notarEnvio.
    QCoro::Task<bool> admitirEnvio();
    // A send leaves without the question (a write that cannot double, such as a delete): the
    // verdict of the one before goes, and the reading of this write is noted unless its doubt
    // already has one.
    void notarEnvio();
    // How the last send ended (call it after the form has shown the failure): a success clears
    // that write's doubt only.
    void terminar(const ResultadoEscritura &resultado);
    // The doubt of the write last sent goes: the owner settled it otherwise (a pairing revoked),
    // or, for a guard without a key, the form now holds another write.
    void olvidar();
    // The verdict on screen goes (the form's tab changed); the doubt stays.
    void limpiarAviso();
    // Names each write by what it sends: `clave`, asked as each send leaves ("factura\nV7", or
    // the record, target and amount typed), keys its doubt. A send of another key is another
    // write, and the holder of the session (`DudasPendientes`) keeps each doubt so that a guard of
    // the same key made later (the form or tab built again) asks before its first send too. A
    // reload cannot prove the earlier guard's sends (what they carried is gone with it): only an
    // answer to a later send settles that doubt.
    void recordarEn(std::function<QString()> clave);
    void recordarEn(const QString &clave);
    // Called by a reading that recognised the write: what the reload showed ("la factura A-7"),
    // named in "Sí se guardó".
    void nombrarGuardado(const QString &que) { _queSeGuardo = que; }

    bool recargando() const { return _recargando; }
    // A send of the write last sent may have landed and nothing has told whether it did.
    bool dudosa() const { return _dudas.contains(_actual); }
    // The same for the write `clave` (kept here or by the session).
    bool dudosa(const QString &clave) const;
    // The later look at the data is waiting for its time; mirarOtraVez takes it now (or as soon
    // as the question or reload in course ends).
    bool otraMiradaPendiente() const;
    // The last send was shown by a reload, not by its answer: the owner says "Sí se guardó…"
    // where it would give its usual message.
    bool guardadaPorRevision() const { return _porRevision; }
    void mirarOtraVez();

    static QString textoGuardada(const QString &que = {});
    static QString textoTodaviaNo();
    static QString textoParecida();
    static QString textoPregunta();
    // How long after a reload that did not show the write it is looked for once more.
    static std::chrono::milliseconds esperaOtraMirada();
    static void fijarEsperaOtraMirada(std::chrono::milliseconds espera);

    // The interval after a failure during which clicks are dropped (the system's double-click
    // interval when the failure happens).
    int pausaMs() const;

signals:
    // The reload shows the write: the owner closes as after a save.
    void guardada();
    // A reload after an unknown outcome has been read (guardada too).
    void revisada(tvx::Reconocimiento reconocimiento);
    // What the form should say about the write now: `texto` in green when `exito`, in amber
    // otherwise; empty when nothing is to be said.
    void avisoCambiado(const QString &texto, bool exito);

private:
    // One write whose outcome is unknown.
    struct Duda
    {
        int veces = 0;         // its sends that may have landed
        int heredadas = 0;     // of them, sent by gone guards: no reading can account for them
        bool heredada = false; // taken from the session: no reading of its own yet
        Reconocer reconocer;   // noted as its first send here left
        QString texto;         // what the amber warning says
    };

    QCoro::Task<> _revisar(bool primera);
    void _mirar();
    void _habilitar(bool habilitado);
    void _mostrar(const QString &texto, bool exito);
    QString _claveAhora() const;
    void _notar(const QString &clave);
    void _resolver(const QString &clave);
    // Takes the doubt a gone guard of the write `clave` left.
    void _heredar(const QString &clave);
    // Keeps the doubt of `clave` where a later guard of the same write finds it.
    void _anotar(const QString &clave);

    QPointer<QPushButton> _boton;
    QPointer<CajaAviso> _aviso;
    QTimer *_pausa;
    QTimer *_otraMirada;
    Recargar _recargar;
    AlEnviar _alEnviar;
    Reconocer _enCurso; // the reading of the send in course, kept if its outcome is unknown
    QString _queSeGuardo;
    std::function<QString()> _claveDe;
    QHash<QString, Duda> _dudas; // by key ("" for a guard without one)
    QString _actual;             // the key of the last send
    bool _recargando = false;
    bool _preguntando = false;
    bool _mirarPronto = false; // mirarOtraVez: as soon as the form is free, not a wait later
    bool _porRevision = false;
};

class BarraMensaje;
class PaginaSeccion;

// How a page shows a message bar: green when `exito`, amber otherwise, for as long as given.
using MostrarBarra = std::function<BarraMensaje *(QWidget *pagina, const QString &texto, bool exito,
                                                  std::chrono::milliseconds duracion)>;

// Shows what `guardia` says about its write in `pagina`'s message bar (the back-office colours
// unless `mostrar` draws another): the amber warning stays until the guard's next word or
// another message takes its place.
void avisarEnBarra(GuardiaReenvio *guardia, QWidget *pagina, MostrarBarra mostrar = {});

// Reloads the page and waits until no load of it runs; false when the page went away.
QCoro::Task<bool> recargarYEsperar(PaginaSeccion *pagina);

// The usual reload of a revision on a section page (`errorDeCarga` gives the failure of that
// load, empty when it loaded).
GuardiaReenvio::Recargar recargaDePagina(PaginaSeccion *pagina,
                                         std::function<QString()> errorDeCarga);

// The usual revision on a section page: the page reloads, then `alEnviar`'s reading runs.
void revisarEnPagina(GuardiaReenvio *guardia, PaginaSeccion *pagina,
                     std::function<QString()> errorDeCarga, GuardiaReenvio::AlEnviar alEnviar);

// The guard of a page's one-off write that cannot double (a delete), so none asks first: made
// anew for each write in `guardia` (the previous one's verdict goes with it), it tells in the
// page's message bar; after an unknown outcome the page reloads and `hecha`, asked of the
// reloaded page, says whether the write shows. Its send is noted already.
GuardiaReenvio *guardiaDeEscrituraSuelta(QPointer<GuardiaReenvio> &guardia, PaginaSeccion *pagina,
                                         std::function<QString()> errorDeCarga,
                                         std::function<bool()> hecha);
// The same for a part of a page with its own reload; `pagina` shows the bar.
GuardiaReenvio *guardiaDeEscrituraSuelta(QPointer<GuardiaReenvio> &guardia, QWidget *pagina,
                                         GuardiaReenvio::Recargar recargar,
                                         std::function<bool()> hecha);

// The guard a page keeps for one record's action `clave` in `guardias`, made on first use and
// owned by `dueno`; its doubt is kept by the session under `tipo`, since the cards that press
// it, or the page itself, are built anew. `creada` says when it was made now, to be set up.
GuardiaReenvio *guardiaPorClave(QHash<QString, GuardiaReenvio *> &guardias, QObject *dueno,
                                const QString &tipo, const QString &clave, bool &creada);

// The instant a write leaves, by the app's clock.
QDateTime instanteDeSalida();

// The reading of a write that changes one record: it landed when `huella`, read from the
// reloaded record (none while it is out of view), is not what it was as the write first left
// and, given `buscada`, is that one; without `buscada`, only a change from a record then in view.
GuardiaReenvio::AlEnviar reconocerCambio(std::function<std::optional<QString>()> huella,
                                         std::optional<QString> buscada = std::nullopt);

// A record that matches a write adding one proves it only when it cannot have been on the
// server before the write left: created after `salida` (the app's clock as it left) by more than
// the rounding of a server's timestamp. None (no creation time) proves nothing.
bool creadoTrasSalida(const std::optional<QDateTime> &creadoEn, const QDateTime &salida);
// What a reload says of a write that adds a record: `probadas` matching records created after it
// left, `parecidas` matching ones that may be older (new to the list since it was loaded, or with
// no usable creation time). Proven only by as many records as sends that may have landed.
Reconocimiento veredictoDeAltas(int probadas, int parecidas, int veces);

// The reading of a write that adds a record to a list that shows every record of its kind: the
// reloaded list's records that were not there as it first left and that `firma`'s test (made
// then, from what is typed) takes for it prove it when `creadoEn` says they were created after
// it left, one for each send that may have landed; without `creadoEn` they are only "parecida"
// (another PC may have added the same record between the list's load and the send).
template <typename T, typename Id>
GuardiaReenvio::AlEnviar
reconocerAlta(std::function<const QList<T> &()> lista, Id id,
              std::function<std::function<bool(const T &)>()> firma,
              std::function<std::optional<QDateTime>(const T &)> creadoEn = {})
{
    return [lista, id, firma, creadoEn] {
        QSet<QString> antes;
        for (const T &item : lista())
            antes.insert(id(item));
        std::function<bool(const T &)> esLaMisma = firma();
        const QDateTime salida = instanteDeSalida();
        return GuardiaReenvio::Reconocer(
            [lista, id, antes, esLaMisma, creadoEn, salida](int veces) {
                int probadas = 0;
                int parecidas = 0;
                for (const T &item : lista()) {
                    if (antes.contains(id(item)) || !esLaMisma(item))
                        continue;
                    if (creadoEn && creadoTrasSalida(creadoEn(item), salida))
                        ++probadas;
                    else
                        ++parecidas;
                }
                return veredictoDeAltas(probadas, parecidas, veces);
            });
    };
}

} // namespace tvx
