// What keeps a save dialog or form from writing the same thing twice. After any failure its
// button ignores clicks for the system's double-click interval, so the second click of a double
// click that lands once the button is back sends nothing. After a write whose outcome is unknown
// the button stays off while the page reloads; then the form's own reading of the reload says
// whether the write is there: "Sí se guardó" (the owner closes), "No se guardó" (the button
// sends it, once) or still unknown, and then a new send asks first.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QPushButton;
class QTimer;

namespace tvx {

class CajaAviso;
struct ResultadoEscritura;

// What the reload says about the write that got no answer.
enum class Reconocimiento { guardada, noGuardada, incierta };

class GuardiaReenvio : public QObject
{
    Q_OBJECT
public:
    // Runs the reload; true when what it loaded is on screen (a failed or overtaken reload tells
    // nothing about the write).
    using Recargar = std::function<QCoro::Task<bool>()>;
    // The reload `metodo` of `dueno`; false once the owner is gone.
    template <typename T> static Recargar recargaDe(T *dueno, QCoro::Task<bool> (T::*metodo)())
    {
        return [self = QPointer<T>(dueno), metodo]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await (self.data()->*metodo)();
        };
    }
    // Read after a fresh reload: refreshes the form's figures and says whether the write is in it.
    using Reconocer = std::function<Reconocimiento()>;
    // Called as a write leaves: notes what the form shows now and gives the reading for later.
    using AlEnviar = std::function<Reconocer()>;

    // `boton` sends (none for a form that rebuilds its button: it asks `admiteClic` and keeps
    // the button off while `recargando`); `aviso` is where the form tells what became of the
    // write (none for a form that tells it from `revisada`).
    GuardiaReenvio(QPushButton *boton, CajaAviso *aviso, QObject *padre);

    // Without it, an unknown outcome leaves the button on at once and a new send asks.
    void establecerRevision(Recargar recargar, AlEnviar alEnviar = {});

    // Whether a click may go on at all: not right after a failure, nor while the reload runs or
    // the question is open.
    bool admiteClic() const;
    // Checks a send just before it leaves: false drops it. When an earlier send of this form may
    // have landed, asks first ("Puede que ya se haya registrado…").
    QCoro::Task<bool> admitirEnvio();
    // How the send ended (call it after the form has shown the failure).
    void terminar(const ResultadoEscritura &resultado);
    // The form now holds another write: nothing sent earlier is in doubt for it.
    void olvidar();

    bool recargando() const { return _recargando; }
    // An earlier send may have landed and nothing has told whether it did.
    bool dudosa() const { return _dudosa; }

    static QString textoGuardada();
    static QString textoNoGuardada();
    static QString textoPregunta();

    // The interval after a failure during which clicks are dropped (the system's double-click
    // interval when the failure happens).
    int pausaMs() const;

signals:
    // The reload shows the write: the owner closes as after a save.
    void guardada();
    // The reload after an unknown outcome has been read (guardada too).
    void revisada(tvx::Reconocimiento reconocimiento);

private:
    QCoro::Task<> _revisar();
    void _habilitar(bool habilitado);

    QPointer<QPushButton> _boton;
    QPointer<CajaAviso> _aviso;
    QTimer *_pausa;
    Recargar _recargar;
    AlEnviar _alEnviar;
    Reconocer _reconocer;
    bool _recargando = false;
    bool _preguntando = false;
    bool _dudosa = false;
};

class PaginaSeccion;

// Reloads the page and waits until no load of it runs; false when the page went away.
QCoro::Task<bool> recargarYEsperar(PaginaSeccion *pagina);

// The usual revision on a section page: the page reloads (`cargaFallida` says whether that load
// failed), then `alEnviar`'s reading runs.
void revisarEnPagina(GuardiaReenvio *guardia, PaginaSeccion *pagina,
                     std::function<bool()> cargaFallida, GuardiaReenvio::AlEnviar alEnviar);

// The reading of a write that adds a record to a list that shows every record of its kind: it
// landed when the reloaded list holds a record that was not there as it left and that
// `firma`'s test (made as it leaves, from what is typed) takes for it; otherwise it did not.
template <typename T, typename Id>
GuardiaReenvio::AlEnviar reconocerAlta(std::function<const QList<T> &()> lista, Id id,
                                       std::function<std::function<bool(const T &)>()> firma)
{
    return [lista, id, firma] {
        QSet<QString> antes;
        for (const T &item : lista())
            antes.insert(id(item));
        std::function<bool(const T &)> esLaMisma = firma();
        return GuardiaReenvio::Reconocer([lista, id, antes, esLaMisma] {
            for (const T &item : lista())
                if (!antes.contains(id(item)) && esLaMisma(item))
                    return Reconocimiento::guardada;
            return Reconocimiento::noGuardada;
        });
    };
}

} // namespace tvx
