/*
 * Shows the PCs of one company as cards and lets the user pair a new one or revoke one. cargar()
 * fills _dispositivos, and _pintar() draws from it the page that _lote selects, so paging and
 * resizing need no new request. Pairing and revoking don't edit that list themselves: once they
 * succeed, they reload it. A write whose answer never arrived is judged by comparing the reloaded
 * list with what was sent. The coroutines hold a QPointer to the page and test it after a wait,
 * because the page can be destroyed meanwhile.
 */
#include "pages/dispositivos/dispositivos_page.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/carga_en_pagina.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/estado_carga.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "pages/dispositivos/dialogo_emparejar.h"
#include "pages/dispositivos/tarjeta_dispositivo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace tvx {

// The base is initialised before the members, so companyName is copied into it while still intact
// and moved into _companyName only afterwards.
DispositivosPage::DispositivosPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaSeccion(QStringLiteral("Dispositivos"),
                    QStringLiteral("Equipos autorizados para el login rápido por PIN (número de "
                                   "identificación personal) en caja."),
                    companyName, parent)
    , _companyId(std::move(companyId))
    , _companyName(std::move(companyName))
{
    setObjectName(QStringLiteral("DispositivosPage"));
    areaDesplazable()->setObjectName(QStringLiteral("listaDispositivos"));
    auto *emparejar = crearBoton(QStringLiteral("Emparejar dispositivo"), VarianteBoton::lleno);
    emparejar->setObjectName(QStringLiteral("botonEmparejarDispositivo"));
    emparejar->setIcon(icono(Icono::agregarEnlace, QColor(colores::sobrePrimario)));
    // The click handler can't await, so the coroutine is launched detached; _emparejar() therefore
    // has to watch over the page's lifetime itself.
    connect(emparejar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_emparejar()); });
    agregarAccion(emparejar);

    auto *explicacion = new QWidget;
    auto *filaExplicacion = new QHBoxLayout(explicacion);
    filaExplicacion->setContentsMargins(0, 0, 0, 0);
    filaExplicacion->setSpacing(12);
    auto *info = new QLabel(explicacion);
    info->setPixmap(pixmapIcono(Icono::info, 24, QColor(colores::primario), devicePixelRatioF()));
    filaExplicacion->addWidget(info, 0, Qt::AlignTop);
    filaExplicacion->addWidget(
        crearEtiqueta(
            QStringLiteral(
                "Para que un cajero o almacenista entre tecleando solo su PIN (en vez de correo y "
                "contraseña completos), primero hay que emparejar AQUÍ el equipo donde va a "
                "trabajar -- una vez por equipo, con tu sesión de administrador. De ahí en "
                "adelante, ese PIN solo funciona desde un equipo que ya autorizaste: si alguien lo "
                "ve de reojo, no le sirve de nada en otro celular o computadora. Un administrador "
                "nunca puede entrar por PIN -- esa cuenta siempre necesita su contraseña "
                "completa."),
            explicacion),
        1);
    agregar(new SectionCard(explicacion));

    auto *lista = new QWidget;
    auto *columnaLista = new QVBoxLayout(lista);
    columnaLista->setContentsMargins(0, 0, 0, 0);
    columnaLista->setSpacing(16);
    // The cards get a container of their own, apart from the pager, so that _pintar() can empty
    // its layout without touching the pager below.
    _contenido = new QWidget(lista);
    _contenido->setObjectName(QStringLiteral("contenido"));
    _capaContenido = new QVBoxLayout(_contenido);
    _capaContenido->setContentsMargins(0, 0, 0, 0);
    columnaLista->addWidget(_contenido);
    // Starts with zero counts and both directions off; _pintar() supplies the real figures. The
    // first callback goes back a page, the second forward.
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false, [this] { _moverPagina(false); }, [this] { _moverPagina(true); },
        lista);
    columnaLista->addWidget(_paginacion);
    _estado = new EstadoCarga(lista);
    connect(_estado, &EstadoCarga::reintentar, this, &PaginaSeccion::recargar);
    agregar(_estado);
}

std::optional<QString> DispositivosPage::error() const
{
    // A value is given only in the error state, so nullopt covers every other state, an empty list
    // included. The guards below turn that nullopt into an empty string.
    if (_estado->estado() != EstadoCarga::Estado::error)
        return std::nullopt;
    return _estado->mensajeError();
}

QList<TarjetaDispositivo *> DispositivosPage::tarjetas() const
{
    // Those of the grid on screen, not of one still to be deleted.
    return _rejilla ? _rejilla->findChildren<TarjetaDispositivo *>()
                    : QList<TarjetaDispositivo *>();
}

QCoro::Task<> DispositivosPage::cargar()
{
    co_await cargarEnPagina(this, guardia(), _estado, _servicio.listar(_companyId),
                            [this](QList<DispositivoInfo> dispositivos) {
                                // The order matters: _pintar() reads both the list and _lote, so
                                // both must be up to date before it runs.
                                _dispositivos = std::move(dispositivos);
                                // A page reached in the old list need not exist in the new one,
                                // which may be shorter.
                                _lote.reiniciar();
                                _pintar();
                                // For an empty list _pintar() has built no grid and hidden the
                                // pager, which leaves this message as the content.
                                if (_dispositivos.isEmpty())
                                    _estado->mostrarVacio(
                                        QStringLiteral(
                                            "Todavía no has emparejado ningún dispositivo."),
                                        Icono::dispositivos);
                            });
}

QCoro::Task<> DispositivosPage::_emparejar()
{
    // Page and dialog can each disappear while the coroutine is suspended, the dialog also as a
    // child of the page, so both are held weakly.
    QPointer<DispositivosPage> self(this);
    QPointer<DialogoEmparejar> dialogo = new DialogoEmparejar(this);
    // A pairing without an answer reloads the list; it landed when a PC of that name shows that
    // was not there before and was paired after it left (one paired elsewhere meanwhile is not
    // this one, and must not be offered for revoking). Its secret never reached this PC, so the
    // dialog offers to revoke it.
    GuardiaReenvio::AlEnviar alEnviar = [this, dialogo] {
        // Taken at the moment of sending: the reload replaces _dispositivos before the comparison
        // below runs, and by then the earlier ids would be lost.
        QSet<QString> antes;
        for (const DispositivoInfo &d : std::as_const(_dispositivos))
            antes.insert(d.idDispositivo);
        // Also fixed at sending, because the field could hold another name by the time the list is
        // compared.
        const QString nombre = dialogo ? dialogo->nombre() : QString();
        const QDateTime salida = instanteDeSalida();
        // Captures the snapshot by value but reads _dispositivos through this, so it compares the
        // old ids with the list as it stands when called.
        return GuardiaReenvio::Reconocer([this, dialogo, antes, nombre, salida](int) {
            QList<DispositivoInfo> nuevos;
            int parecidos = 0;
            for (const DispositivoInfo &d : std::as_const(_dispositivos)) {
                // Drops devices that were already there, bear another name or are already revoked;
                // what is left are candidates for this pairing.
                if (antes.contains(d.idDispositivo) || d.nombre != nombre || d.revocado())
                    continue;
                // Say "Caja 1" was sent when the list held A. If the reload adds B and C, both
                // "Caja 1", B created after the send and C before it, then nuevos holds B and
                // parecidos is 1. Only B would be offered for revoking.
                if (creadoTrasSalida(d.creadoEn, salida))
                    nuevos.append(d);
                else
                    ++parecidos;
            }
            // Each new one lacks its code here, however many sends went out.
            if (nuevos.isEmpty() || !dialogo)
                return veredictoDeAltas(0, parecidos, 1);
            // The name is given to the guard before the verdict is returned.
            dialogo->guardia()->nombrarGuardado(QStringLiteral("\"") + nombre +
                                                QStringLiteral("\""));
            dialogo->anotarEmparejadosSinCodigo(std::move(nuevos));
            return Reconocimiento::guardada;
        });
    };
    // The same name typed in a new dialog asks first while one may have landed.
    dialogo->guardia()->recordarEn([dialogo]() -> QString {
        // The key is built anew on each call, so it follows the name as it is typed. It is empty
        // once the dialog is gone.
        return dialogo ? QStringLiteral("dispositivo\n") + dialogo->nombre() : QString();
    });
    revisarEnPagina(
        dialogo->guardia(), this, [this] { return error().value_or(QString()); },
        std::move(alEnviar));
    // Suspends until the dialog closes; everything the guard does above happens during this wait.
    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    // self is tested first because nothing of the page may be touched if it is gone. A cancelled
    // dialog leaves the list as it was.
    if (!self || resultado != QDialog::Accepted)
        co_return;
    co_await cargar();
    // The reload is another suspension, so the earlier test of self no longer counts.
    if (self)
        _mostrarMensaje(QStringLiteral("Dispositivo emparejado"), false);
}

// The device is taken by value: a reference into _dispositivos could dangle, since a reload may
// replace the list while the confirmation is open.
QCoro::Task<> DispositivosPage::_revocar(DispositivoInfo dispositivo)
{
    QPointer<DispositivosPage> self(this);
    const bool si = co_await confirmarAccion(
        this, QStringLiteral("Revocar dispositivo"),
        QStringLiteral("¿Revocar \"%1\"? Nadie podrá volver a entrar por PIN desde ese equipo "
                       "hasta que se empareje de nuevo. Si el equipo se perdió o ya no es de "
                       "confianza, esto es justo lo que quieres hacer.")
            .arg(dispositivo.nombre),
        QStringLiteral("Revocar"));
    if (!self || !si)
        co_return;
    const QString id = dispositivo.idDispositivo;
    // Looks the device up by id in the list as it is when called, so after a reload it reports the
    // new state. A device no longer listed counts as not revoked.
    std::function<bool()> revocado = [this, id] {
        for (const DispositivoInfo &d : std::as_const(_dispositivos))
            if (d.idDispositivo == id)
                return d.revocado();
        return false;
    };
    // Set up before the request is sent, so that it is ready if the answer never comes.
    QPointer<GuardiaReenvio> revision = guardiaDeEscrituraSuelta(
        _revisionRevocar, this, [this] { return error().value_or(QString()); },
        std::move(revocado));
    // A 2xx whose answer cannot be read is a revocation.
    const ResultadoEscritura resultado = co_await resultadoDe(_servicio.revocar(id));
    if (!self)
        co_return;
    // With no known outcome neither success nor failure may be announced, so the guard takes over
    // and the coroutine ends. If the guard is gone, the tests below decide.
    if (resultado.desconocida() && revision) {
        // Said in amber now; the reloaded list then shows whether it was revoked.
        revision->terminar(resultado);
        co_return;
    }
    // A known failure is reported with its own text and severity, and the list is not reloaded.
    if (!resultado.hecha()) {
        mostrarMensajeAcento(this, mensajeDeError(resultado.falla),
                             tipoMensajeDeFalla(resultado.falla));
        co_return;
    }
    // The reload brings the revoked state into _dispositivos; the card on screen is not altered
    // directly.
    co_await cargar();
    if (self)
        _mostrarMensaje(QStringLiteral("Dispositivo revocado"), false);
}

void DispositivosPage::_mostrarMensaje(const QString &texto, bool error)
{
    mostrarMensajeAcento(this, texto, error ? TipoMensaje::error : TipoMensaje::exito);
}

int DispositivosPage::_anchoMinimoTarjeta() const
{
    // Measures the whole window, not the page: at 1100 pixels the minimum is 420, at 1099 it is
    // 500.
    return window()->width() >= 1100 ? 420 : 500;
}

void DispositivosPage::resizeEvent(QResizeEvent *evento)
{
    // Going from 1200 to 1050 pixels changes the minimum from 420 to 500 and repaints; from 1050
    // to 900 it stays at 500 and nothing is rebuilt. A painted minimum of 0 means there is no grid
    // to adapt.
    PaginaSeccion::resizeEvent(evento);
    // The cards' minimum width follows the window; the grid is rebuilt only when it changes.
    if (_anchoMinimoPintado && _anchoMinimoPintado != _anchoMinimoTarjeta())
        _pintar();
}

void DispositivosPage::_moverPagina(bool adelante)
{
    // No range check is made here; the page shown is whatever _lote yields when _pintar() asks it.
    if (adelante)
        _lote.avanzar();
    else
        _lote.retroceder();
    _pintar();
    // Otherwise the new page would appear at the scroll position left by the old one.
    desplazarArriba(areaDesplazable());
}

// The page of cards and the pager; the load state is the load's to set.
void DispositivosPage::_pintar()
{
    // Stays 0 when the page turns out to have no cards, which keeps resizeEvent() from repainting.
    _anchoMinimoPintado = 0;
    while (QLayoutItem *item = _capaContenido->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deleted on the next turn, where it is: one of its buttons may be what called us.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item but not its widget, so the two are released
        // separately.
        delete item;
    }
    const PaginaVisible<DispositivoInfo> pagina = _lote.paginar(_dispositivos);
    if (!pagina.items.isEmpty()) {
        QList<QWidget *> tarjetas;
        for (const DispositivoInfo &d : pagina.items) {
            // The callback outlives this function and its local page of items, so it needs its own
            // copy of the device.
            const DispositivoInfo copia = d;
            tarjetas.append(new TarjetaDispositivo(
                d, [this, copia] { lanzarSinEsperar(_revocar(copia)); }));
        }
        // The same value is stored and given to the grid, so resizeEvent() compares against what
        // was really used.
        _anchoMinimoPintado = _anchoMinimoTarjeta();
        _rejilla = new ResponsiveCardGrid(tarjetas, _anchoMinimoPintado, 16, _contenido);
        _capaContenido->addWidget(_rejilla);
    }
    _paginacion->actualizar(pagina, _dispositivos.size());
    // With exactly tamanoPagina devices everything fits on one page and the pager stays hidden.
    _paginacion->setVisible(_dispositivos.size() > LoteVisible::tamanoPagina);
}

} // namespace tvx
