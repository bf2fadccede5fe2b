/*
 * Keeps a form from sending one write twice after a send whose outcome nobody knows. A send passes
 * through admitirEnvio or notarEnvio, which fix its key and take a reading of the form, and then
 * terminar reports how it ended. An unknown outcome files a doubt under that key and starts
 * _revisar, which reloads the data and lets the reading judge it. The doubt stays, and makes
 * admitirEnvio ask, until a reading or an answered send settles it. Keyed guards also copy their
 * counts to DudasPendientes, where a later guard picks them up. The free functions at the end wire
 * guards to pages and build readings.
 */
#include "core/widgets/guardia_reenvio.h"

#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reloj.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/pagina_seccion.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <qcoro/qcorosignal.h>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {
// One value for all guards, read when a timer is started: changing it does not shorten or lengthen
// a wait already running.
std::chrono::milliseconds esperaOtraMiradaActual{std::chrono::seconds(5)};
// An amber bar stays until the guard has something else to say.
constexpr std::chrono::minutes kAmbarEnBarra{30};
// A server may round its timestamps to the second, and a PC's clock may lag the server's a
// little: a record stamped within this of a write's leaving may be older than the write.
constexpr std::chrono::seconds kHolguraCreacion{2};
} // namespace

DudasPendientes::DudasPendientes(QObject *dueno) : QObject(dueno) {}

DudasPendientes *DudasPendientes::de(const QObject *desde)
{
    // Never made here: one on the window would carry doubts across sign-ins and companies.
    for (const QObject *o = desde; o; o = o->parent())
        if (auto *d = o->findChild<DudasPendientes *>(QString(), Qt::FindDirectChildrenOnly))
            return d;
    // Callers must expect null: _anotar then saves nothing, _heredar takes nothing, and dudosa
    // answers from the guard's own doubts.
    return nullptr;
}

// Takes the total for the write, not an increment, and replaces what was stored. Zero erases the
// entry, which is how _resolver clears a settled doubt through _anotar.
void DudasPendientes::anotar(const QString &clave, int veces)
{
    if (veces > 0)
        _veces.insert(clave, veces);
    else
        _veces.remove(clave);
}

GuardiaReenvio::GuardiaReenvio(QPushButton *boton, CajaAviso *aviso, QObject *padre)
    : QObject(padre), _boton(boton), _aviso(aviso), _pausa(new QTimer(this)),
      _otraMirada(new QTimer(this))
{
    // Nothing is connected to this timer: admiteClic only asks whether it is still running, so its
    // end needs no handler.
    _pausa->setSingleShot(true);
    _otraMirada->setSingleShot(true);
    connect(_otraMirada, &QTimer::timeout, this, &GuardiaReenvio::_mirar);
}

void GuardiaReenvio::_mirar()
{
    // Not under the question nor a reload: the look waits until the form is free.
    if (_preguntando || _recargando) {
        // Tries again later instead of dropping the look. After mirarOtraVez it polls every 20 ms
        // until the form is free; otherwise it waits a whole interval again.
        _otraMirada->start(_mirarPronto ? std::chrono::milliseconds(20) : esperaOtraMirada());
        return;
    }
    _mirarPronto = false;
    // False marks this as the later look, so it does not schedule another one.
    lanzarSinEsperar(_revisar(false));
}

void GuardiaReenvio::establecerRevision(Recargar recargar, AlEnviar alEnviar)
{
    _recargar = std::move(recargar);
    _alEnviar = std::move(alEnviar);
}

void GuardiaReenvio::recordarEn(std::function<QString()> clave)
{
    _claveDe = std::move(clave);
}

void GuardiaReenvio::recordarEn(const QString &clave)
{
    recordarEn([clave] { return clave; });
}

QString GuardiaReenvio::_claveAhora() const
{
    // Without a key function every send gets the empty key, so all the writes of such a guard
    // share one doubt.
    return _claveDe ? _claveDe() : QString();
}

bool GuardiaReenvio::dudosa(const QString &clave) const
{
    if (_dudas.contains(clave))
        return true;
    // The session is asked only by guards that have a key function and only for a non-empty key;
    // otherwise unrelated forms could find each other's doubts under the empty key.
    const DudasPendientes *dudas =
        _claveDe && !clave.isEmpty() ? DudasPendientes::de(this) : nullptr;
    return dudas && dudas->veces(clave) > 0;
}

void GuardiaReenvio::_heredar(const QString &clave)
{
    if (!_claveDe || clave.isEmpty())
        return;
    DudasPendientes *dudas = DudasPendientes::de(this);
    const int veces = dudas ? dudas->veces(clave) : 0;
    if (veces <= 0)
        return;
    Duda duda;
    duda.veces = veces;
    // Both counts start equal because none of these sends was made here. Later unknown sends raise
    // only veces: 1 inherited and 1 of our own give veces 2, heredadas 1. As heredadas never drops
    // to 0, _revisar does not run a reading for this doubt.
    duda.heredadas = veces;
    duda.heredada = true;
    duda.texto = mensajeResultadoDesconocido();
    _dudas.insert(clave, std::move(duda));
}

void GuardiaReenvio::_anotar(const QString &clave)
{
    if (!_claveDe || clave.isEmpty())
        return;
    // Works for saving and for clearing: once the doubt has left _dudas, value() returns a default
    // Duda with veces 0, and the session's entry is removed.
    if (DudasPendientes *dudas = DudasPendientes::de(this))
        dudas->anotar(clave, _dudas.value(clave).veces);
}

QString GuardiaReenvio::textoGuardada(const QString &que)
{
    if (que.isEmpty())
        return u"Sí se guardó: la información actualizada ya lo incluye."_s;
    return u"Sí se guardó: la información actualizada ya incluye %1."_s.arg(que);
}

QString GuardiaReenvio::textoTodaviaNo()
{
    return u"Todavía no aparece en la información actualizada; puede que el servidor aún lo esté "
           u"guardando."_s;
}

QString GuardiaReenvio::textoParecida()
{
    return u"Aparece un registro igual, pero puede que no sea este; revisa la lista antes de "
           u"registrarlo de nuevo."_s;
}

QString GuardiaReenvio::textoPregunta()
{
    return u"Puede que ya se haya registrado. Revisa la lista; ¿registrarlo de nuevo?"_s;
}

std::chrono::milliseconds GuardiaReenvio::esperaOtraMirada()
{
    return esperaOtraMiradaActual;
}

void GuardiaReenvio::fijarEsperaOtraMirada(std::chrono::milliseconds espera)
{
    esperaOtraMiradaActual = espera;
}

int GuardiaReenvio::pausaMs() const
{
    // Asked of the system each time, so a changed double-click setting applies from the next
    // failure.
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool GuardiaReenvio::admiteClic() const
{
    return !_pausa->isActive() && !_recargando && !_preguntando;
}

QCoro::Task<bool> GuardiaReenvio::admitirEnvio()
{
    if (!admiteClic())
        co_return false;
    // Only a doubt about this very write asks; another write goes as a new one.
    const QString clave = _claveAhora();
    // The guard's own doubt comes first: inheriting over it would replace its reading and its text
    // with the session's bare count.
    if (!_dudas.contains(clave))
        _heredar(clave);
    if (_dudas.contains(clave)) {
        // The guard may be destroyed while the question is open, so no member may be touched after
        // the await until this pointer has been checked.
        QPointer<GuardiaReenvio> self(this);
        // While this is set admiteClic refuses further clicks and _mirar puts its look off, so
        // nothing reloads the form under the question.
        _preguntando = true;
        QWidget *contexto = _boton ? _boton->window() : qobject_cast<QWidget *>(parent());
        const QString titulo = u"¿Registrarlo de nuevo?"_s;
        const QString texto = textoPregunta();
        const QString accion = u"Registrar de nuevo"_s;
        const bool si = co_await confirmarAccion(contexto, titulo, texto, accion);
        if (!self)
            co_return false;
        _preguntando = false;
        // A reload the later look started while the question was open must end first.
        if (!si || _recargando)
            co_return false;
    }
    // Uses the key read before the question, so the send is filed under the write the person was
    // asked about.
    _notar(clave);
    co_return true;
}

void GuardiaReenvio::notarEnvio()
{
    _notar(_claveAhora());
}

void GuardiaReenvio::_notar(const QString &clave)
{
    // The later look belonged to the write before; a send of it takes another anyway.
    _otraMirada->stop();
    // Cleared before the new reading exists, so a name left by an earlier reading cannot show up
    // in this write's "Sí se guardó".
    _queSeGuardo.clear();
    _porRevision = false;
    _mostrar(QString(), false);
    _actual = clave;
    _enCurso = {};
    // A send after the question keeps the first send's reading (none, when there was none):
    // only what the form showed before any of them left can prove one. A doubt left by a gone
    // guard has none here: this send's reading counts that guard's sends too.
    auto duda = _dudas.find(clave);
    // With no doubt yet, the reading waits in _enCurso, and terminar moves it into a doubt only if
    // the outcome turns out unknown.
    if (duda == _dudas.end())
        _enCurso = _alEnviar ? _alEnviar() : Reconocer();
    else if (duda->heredada) {
        // Clearing heredada below makes this happen once; later sends of the same write keep this
        // reading.
        duda->reconocer = _alEnviar ? _alEnviar() : Reconocer();
        duda->heredada = false;
    }
}

void GuardiaReenvio::_resolver(const QString &clave)
{
    _dudas.remove(clave);
    // The later look concerns the last write sent, so settling a doubt under a different key
    // leaves it running.
    if (clave == _actual)
        _otraMirada->stop();
    // Must follow the removal above: run earlier, it would save the old count again instead of
    // erasing it.
    _anotar(clave);
}

void GuardiaReenvio::olvidar()
{
    // Clears the doubt only; a warning on screen stays until limpiarAviso or the next send.
    _resolver(_actual);
}

void GuardiaReenvio::limpiarAviso()
{
    _mostrar(QString(), false);
}

bool GuardiaReenvio::otraMiradaPendiente() const
{
    return _otraMirada->isActive();
}

void GuardiaReenvio::mirarOtraVez()
{
    if (!_otraMirada->isActive())
        return;
    _otraMirada->stop();
    // Set before _mirar, which reads it to choose the short retry if the form is busy.
    _mirarPronto = true;
    _mirar();
}

void GuardiaReenvio::terminar(const ResultadoEscritura &resultado)
{
    if (resultado.hecha()) {
        _enCurso = {};
        // An answered success also settles earlier unknown sends of the same key, and erases their
        // count from the session.
        _resolver(_actual);
        return;
    }
    _pausa->start(pausaMs());
    // A known failure says nothing about earlier sends, so a doubt they left keeps its count and
    // reading and the next send still asks.
    if (!resultado.desconocida())
        return;
    auto duda = _dudas.find(_actual);
    if (duda == _dudas.end()) {
        Duda nueva;
        // Only a new doubt takes the reading in course. An existing one has its own from _notar,
        // so _enCurso is empty in that case.
        nueva.reconocer = std::move(_enCurso);
        duda = _dudas.insert(_actual, std::move(nueva));
    }
    _enCurso = {};
    // A new doubt starts at 0 and becomes 1 here; a repeat that also ends unknown makes it 2, and
    // a reading of added records must then find two.
    ++duda->veces;
    duda->texto = resultado.mensaje.isEmpty() ? mensajeResultadoDesconocido() : resultado.mensaje;
    _anotar(_actual);
    _mostrar(duda->texto, false);
    lanzarSinEsperar(_revisar(true));
}

void GuardiaReenvio::_habilitar(bool habilitado)
{
    if (_boton)
        _boton->setEnabled(habilitado);
}

void GuardiaReenvio::_mostrar(const QString &texto, bool exito)
{
    if (_aviso) {
        if (texto.isEmpty()) {
            _aviso->ocultar();
        } else {
            _aviso->establecerTipo(exito ? CajaAviso::Tipo::exito : CajaAviso::Tipo::aviso);
            _aviso->mostrar(texto);
        }
    }
    // Emitted even without a CajaAviso, since avisarEnBarra and forms with their own display
    // depend on the signal alone. An empty text tells them to take the notice down.
    emit avisoCambiado(texto, exito);
}

QCoro::Task<> GuardiaReenvio::_revisar(bool primera)
{
    QPointer<GuardiaReenvio> self(this);
    // Set before the first suspension, so no click or later look can slip in while the reload
    // runs.
    _recargando = true;
    _habilitar(false);
    ResultadoRecarga recarga;
    if (_recargar) {
        // The copy lives in this coroutine's frame. A lambda coroutine such as recargaDePagina's
        // reads its captures from the closure after resuming, so the closure must outlast the
        // await even if establecerRevision replaces the member.
        Recargar recargar = _recargar;
        recarga = co_await recargar();
        if (!self)
            co_return;
    }
    // The write looked at is the last one sent; a doubt of another write stays as it is.
    const QString clave = _actual;
    // Looked up only after the await, because an iterator taken earlier might not survive changes
    // to the hash in the meantime.
    const auto duda = _dudas.constFind(clave);
    const QString textoDuda = duda != _dudas.cend() ? duda->texto : mensajeResultadoDesconocido();
    Reconocimiento visto = Reconocimiento::incierta;
    // A reload that is not fresh leaves the verdict at incierta and the reading is not run: it
    // would judge old data.
    if (recarga.fresca) {
        visto = Reconocimiento::noAparece;
        // What a gone guard sent is not known here (its figures, its amounts): a reading cannot
        // account for it, so only an answer settles such a doubt.
        if (duda != _dudas.cend() && duda->heredadas == 0 && duda->reconocer) {
            Reconocer reconocer = duda->reconocer;
            visto = reconocer(std::max(duda->veces, 1));
        }
    }
    _recargando = false;
    _habilitar(true);
    if (visto == Reconocimiento::guardada) {
        _resolver(clave);
        _porRevision = true;
        // Built after the reading has run, because the reading is what may name the record through
        // nombrarGuardado.
        _mostrar(textoGuardada(_queSeGuardo), true);
    } else {
        // Absence proves nothing, nor does a record like it: the amber warning stays, and the
        // next send of this write asks.
        const QString segunda = !recarga.fresca                     ? recarga.error
                                : visto == Reconocimiento::parecida ? textoParecida()
                                                                    : textoTodaviaNo();
        // The second line is left out when there is nothing to add, as when a reload was not fresh
        // but gave no error text.
        _mostrar(segunda.isEmpty() ? textoDuda : textoDuda + u'\n' + segunda, false);
        // Only the first look arms the timer, so one unknown outcome leads to two reloads at most.
        // Without a reload function there is nothing to look at later.
        if (primera && _recargar)
            _otraMirada->start(esperaOtraMirada());
    }
    emit revisada(visto);
    // A slot of revisada may delete the guard, hence the check before the second signal.
    if (self && visto == Reconocimiento::guardada)
        emit guardada();
}

void avisarEnBarra(GuardiaReenvio *guardia, QWidget *pagina, MostrarBarra mostrar)
{
    if (!mostrar)
        mostrar = [](QWidget *destino, const QString &texto, bool exito,
                     std::chrono::milliseconds duracion) {
            return mostrarMensajeAcento(destino, texto,
                                        exito ? TipoMensaje::exito : TipoMensaje::aviso, duracion);
        };
    QPointer<QWidget> destino(pagina);
    // Shared so that the handler remembers its last bar from one signal to the next; the QPointer
    // inside turns null if the bar is destroyed first.
    auto barra = std::make_shared<QPointer<BarraMensaje>>();
    QObject::connect(guardia, &GuardiaReenvio::avisoCambiado, pagina,
                     [destino, barra, mostrar](const QString &texto, bool exito) {
                         if (!destino)
                             return;
                         // Only the guard's own bar goes: another message may have taken its place.
                         if (*barra && barraActual(destino) == barra->data())
                             (*barra)->cerrar();
                         *barra = nullptr;
                         if (texto.isEmpty())
                             return;
                         *barra = mostrar(destino, texto, exito,
                                          exito ? BarraMensaje::duracionNormal
                                                : std::chrono::milliseconds(kAmbarEnBarra));
                     });
}

QCoro::Task<bool> recargarYEsperar(PaginaSeccion *pagina)
{
    QPointer<PaginaSeccion> vigilada(pagina);
    if (!vigilada)
        co_return false;
    vigilada->recargar();
    // A loop, not a single wait: if another load is already running when one ends, it waits for
    // that one too. A load that finished at once skips the wait.
    while (vigilada && vigilada->cargando())
        co_await qCoro(vigilada.data(), &PaginaSeccion::cargaTerminada);
    co_return bool(vigilada);
}

GuardiaReenvio::Recargar recargaDePagina(PaginaSeccion *pagina,
                                         std::function<QString()> errorDeCarga)
{
    QPointer<PaginaSeccion> vigilada(pagina);
    return [vigilada, errorDeCarga]() -> QCoro::Task<ResultadoRecarga> {
        const bool sigue = co_await recargarYEsperar(vigilada.data());
        // The page is checked before errorDeCarga runs, since that function may read from it. The
        // default result is not fresh and has no error text.
        if (!sigue || !vigilada)
            co_return ResultadoRecarga();
        const QString error = errorDeCarga();
        co_return error.isEmpty() ? ResultadoRecarga(true) : ResultadoRecarga::fallida(error);
    };
}

void revisarEnPagina(GuardiaReenvio *guardia, PaginaSeccion *pagina,
                     std::function<QString()> errorDeCarga, GuardiaReenvio::AlEnviar alEnviar)
{
    guardia->establecerRevision(recargaDePagina(pagina, std::move(errorDeCarga)),
                                std::move(alEnviar));
}

GuardiaReenvio *guardiaDeEscrituraSuelta(QPointer<GuardiaReenvio> &guardia, QWidget *pagina,
                                         GuardiaReenvio::Recargar recargar,
                                         std::function<bool()> hecha)
{
    if (guardia)
        guardia->deleteLater();
    // No button and no CajaAviso: its messages reach the person only through the bar connected
    // below.
    guardia = new GuardiaReenvio(nullptr, nullptr, pagina);
    avisarEnBarra(guardia, pagina);
    GuardiaReenvio::AlEnviar alEnviar = [hecha] {
        return GuardiaReenvio::Reconocer([hecha](int) {
            return hecha() ? Reconocimiento::guardada : Reconocimiento::noAparece;
        });
    };
    // Must come before notarEnvio, which calls alEnviar to take the reading; in the other order
    // the doubt would have none and could not be proven.
    guardia->establecerRevision(std::move(recargar), std::move(alEnviar));
    guardia->notarEnvio();
    return guardia;
}

GuardiaReenvio *guardiaDeEscrituraSuelta(QPointer<GuardiaReenvio> &guardia, PaginaSeccion *pagina,
                                         std::function<QString()> errorDeCarga,
                                         std::function<bool()> hecha)
{
    return guardiaDeEscrituraSuelta(guardia, static_cast<QWidget *>(pagina),
                                    recargaDePagina(pagina, std::move(errorDeCarga)),
                                    std::move(hecha));
}

GuardiaReenvio *guardiaPorClave(QHash<QString, GuardiaReenvio *> &guardias, QObject *dueno,
                                const QString &tipo, const QString &clave, bool &creada)
{
    creada = false;
    // The map is searched by clave alone, while the session key adds tipo: two kinds of action
    // with equal claves need separate maps, or they would share a guard.
    if (GuardiaReenvio *guardia = guardias.value(clave))
        return guardia;
    auto *guardia = new GuardiaReenvio(nullptr, nullptr, dueno);
    // The map holds plain pointers to guards that dueno owns, so it must not be used after dueno
    // has destroyed them.
    guardias.insert(clave, guardia);
    guardia->recordarEn(tipo + u'\n' + clave);
    creada = true;
    return guardia;
}

QDateTime instanteDeSalida()
{
    return ahoraUtc();
}

bool creadoTrasSalida(const std::optional<QDateTime> &creadoEn, const QDateTime &salida)
{
    // The comparison is strict. For a write that left at 10:00:00, a record created at 10:00:02
    // proves nothing, while one created at 10:00:03 does. An invalid time on either side gives
    // false.
    return creadoEn && creadoEn->isValid() && salida.isValid() &&
           *creadoEn > salida.addSecs(kHolguraCreacion.count());
}

Reconocimiento veredictoDeAltas(int probadas, int parecidas, int veces)
{
    // The floor of 1 keeps veces 0 from counting as proven with no record at all. With veces 2,
    // one proven record gives parecida and two give guardada.
    if (probadas >= std::max(veces, 1))
        return Reconocimiento::guardada;
    return probadas + parecidas > 0 ? Reconocimiento::parecida : Reconocimiento::noAparece;
}

GuardiaReenvio::AlEnviar reconocerCambio(std::function<std::optional<QString>()> huella,
                                         std::optional<QString> buscada)
{
    return [huella, buscada] {
        // Read as the write leaves and kept by value, so the later comparison is with the record
        // as it was then, not as first loaded.
        const std::optional<QString> antes = huella();
        return GuardiaReenvio::Reconocer([huella, buscada, antes](int) {
            const std::optional<QString> ahora = huella();
            // From "A" with buscada "B", a reload showing "B" proves the change and one showing
            // "C" does not; without buscada, "C" would do. A record that already read "B" before
            // the send cannot prove it. If it was out of view then, only a match with buscada
            // counts.
            const bool cambio =
                ahora && ahora != antes && (buscada ? ahora == buscada : antes.has_value());
            return cambio ? Reconocimiento::guardada : Reconocimiento::noAparece;
        });
    };
}

} // namespace tvx
