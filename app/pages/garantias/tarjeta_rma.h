// One claim in "Mis RMA": a collapsed card whose title is the state badge, the folio and the
// product; opened, it shows the reason, supplier, verdict, resolution, history and the actions
// the claim's state offers. From a press until its request and the list's reload end, the
// card's buttons are off: a double press sends one request.
#pragma once

#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "pages/garantias/garantias_service.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QPushButton;

namespace tvx {

class DialogoGuardado;
struct ResultadoEscritura;

class TarjetaRma : public TarjetaDesplegable
{
    Q_OBJECT
public:
    // `alCambiar` reloads the list after an action; `superficie` holds the red message bars.
    TarjetaRma(RMA rma, GarantiasService *servicio, std::function<QCoro::Task<>()> alCambiar,
               QWidget *superficie, QWidget *padre = nullptr);

    const RMA &rma() const { return _rma; }
    // The actions on the card, in order; by their text.
    const QList<QPushButton *> &botones() const { return _botones; }
    QPushButton *boton(const QString &texto) const;
    bool ocupada() const { return _ocupada; }

    // How a verdict or a resolution with no answer is checked: `recargar` reloads the claims,
    // `buscar` finds one in what it loaded.
    using Buscar = std::function<std::optional<RMA>(const QString &idRma)>;
    void establecerRevision(GuardiaReenvio::Recargar recargar, Buscar buscar);
    // Where a one-press action finds its guard: by the action's text and the state the claim is
    // in once it landed.
    using GuardiaDe = std::function<GuardiaReenvio *(const QString &accion, const QString &hacia)>;
    void establecerGuardias(GuardiaDe guardiaDe) { _guardiaDe = std::move(guardiaDe); }

private:
    QPushButton *_agregarBoton(const QString &texto, Icono simbolo, QRgb color,
                               std::function<void()> accion);
    // A one-press action: `pedido` sends it once its guard lets it go; `hacia` is the state the
    // claim is in once it landed.
    using Pedido = QCoro::Task<RMA> (GarantiasService::*)(QString idRma);
    QPushButton *_agregarInmediata(const QString &texto, Icono simbolo, QRgb color,
                                   const QString &hacia, Pedido pedido);
    void _ocupar(QPushButton *pulsado, bool ocupada);
    // `enviar` starts the request once the guard lets it go.
    QCoro::Task<> _inmediata(QString accion, QString hacia,
                             std::function<QCoro::Task<ResultadoEscritura>()> enviar);
    QCoro::Task<> _conDialogo(QPushButton *pulsado, DialogoGuardado *dialogo);
    QWidget *_padreDialogo();
    // What the reloaded claim says about the write.
    using Lectura = std::function<Reconocimiento(const RMA &)>;
    // Gives the dialog's guard the reload; `alEnviar`, as the write leaves, gives the reading.
    // `escritura` names the write for a doubt that outlives the dialog ("dictamen").
    void _revisar(DialogoGuardado *dialogo, const QString &escritura,
                  std::function<Lectura()> alEnviar);
    QCoro::Task<> _recargar(QPushButton *pulsado);

    RMA _rma;
    GarantiasService *_servicio;
    std::function<QCoro::Task<>()> _alCambiar;
    GuardiaReenvio::Recargar _recargarRevision;
    Buscar _buscar;
    GuardiaDe _guardiaDe;
    QPointer<QWidget> _superficie;
    QList<QPushButton *> _botones;
    bool _ocupada = false;
};

} // namespace tvx
