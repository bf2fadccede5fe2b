/*
 * Builds the page as a fixed column of blocks and decides which of them show. Typed text goes
 * through the debouncer to alCambiarConsulta and then redibujar, whose page calls mostrarPagina to
 * bind its cards and reach _mostrarPagina here. A load runs between mostrarCargando and
 * terminarCarga, which share `_cargando`; the list comes back only with the drawing that follows.
 * Writes end in a reload with a message, or in an error message that leaves the list alone.
 */
#include "core/widgets/pagina_maestra.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/info_chip.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

// Blocks are added from top to bottom, and those that depend on a load or a drawing start hidden.
// Nothing is drawn here, since redibujar is still pure virtual: the derived page draws once its
// own state is ready.
PaginaMaestra::PaginaMaestra(const QString &titulo, const QString &subtitulo,
                             const QString &nombreEmpresa, const QString &etiquetaBusqueda,
                             QWidget *padre)
    : PaginaSeccion(titulo, subtitulo, nombreEmpresa, padre)
{
    // "Recargar" lives in the search row here.
    botonRecargar()->hide();
    reservarBarra();
    _debounce = new Debounceador(this);

    auto *contenidoBusqueda = new QWidget;
    _columnaBusqueda = new QVBoxLayout(contenidoBusqueda);
    _columnaBusqueda->setContentsMargins(0, 0, 0, 0);
    _columnaBusqueda->setSpacing(12);
    auto *chips = new QWidget(contenidoBusqueda);
    _chips = new QHBoxLayout(chips);
    _chips->setContentsMargins(0, 0, 0, 0);
    _chips->setSpacing(8);
    // The stretch stays last and keeps the chips to the left; agregarChip inserts before it.
    _chips->addStretch(1);
    _columnaBusqueda->addWidget(chips);

    auto *etiqueta = crearEtiqueta(etiquetaBusqueda, contenidoBusqueda);
    etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
    _columnaBusqueda->addWidget(etiqueta);
    _filaBusqueda = new QHBoxLayout;
    _filaBusqueda->setSpacing(8);
    _busqueda = new QLineEdit(contenidoBusqueda);
    _busqueda->setObjectName(u"busqueda"_s);
    _busqueda->setPlaceholderText(etiquetaBusqueda);
    _busqueda->setAccessibleName(etiquetaBusqueda);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _busqueda->setClearButtonEnabled(true);
    _filaBusqueda->addWidget(_busqueda, 1);
    _recargarBusqueda = crearBoton(u"Recargar"_s, VarianteBoton::tonal, contenidoBusqueda);
    _recargarBusqueda->setObjectName(u"recargarBusqueda"_s);
    _recargarBusqueda->setIcon(icono(Icono::refrescar, QColor(colores::sobreContenedorPrimario)));
    connect(_recargarBusqueda, &QPushButton::clicked, this, &PaginaSeccion::recargar);
    _filaBusqueda->addWidget(_recargarBusqueda);
    _columnaBusqueda->addLayout(_filaBusqueda);
    agregar(new SectionCard(contenidoBusqueda));

    // The text is captured by value because the inner function runs later. The query is set before
    // the drawing, which reads it.
    connect(_busqueda, &QLineEdit::textChanged, this, [this](const QString &texto) {
        _debounce->ejecutar([this, texto] {
            alCambiarConsulta(texto);
            redibujar();
        });
    });

    auto *progreso = new QFrame;
    progreso->setObjectName(u"tarjetaProgreso"_s);
    marcarComoTarjeta(progreso);
    auto *centro = new QHBoxLayout(progreso);
    centro->setContentsMargins(24, 32, 24, 32);
    centro->addWidget(new IndicadorCircular(32, progreso), 0, Qt::AlignCenter);
    _progreso = progreso;
    _progreso->hide();
    agregar(_progreso);

    auto *error = new QFrame;
    error->setObjectName(u"tarjetaError"_s);
    marcarComoTarjeta(error);
    auto *filaError = new QHBoxLayout(error);
    filaError->setContentsMargins(20, 16, 20, 16);
    filaError->setSpacing(12);
    auto *iconoError = new QLabel(error);
    iconoError->setPixmap(
        pixmapIcono(Icono::advertencia, 24, QColor(colores::error), devicePixelRatioF()));
    filaError->addWidget(iconoError, 0, Qt::AlignTop);
    _textoError = crearEtiqueta(QString(), error);
    _textoError->setObjectName(u"textoError"_s);
    filaError->addWidget(_textoError, 1);
    auto *reintentar = crearBoton(u"Reintentar"_s, VarianteBoton::contorno, error);
    reintentar->setObjectName(u"reintentar"_s);
    connect(reintentar, &QPushButton::clicked, this, &PaginaSeccion::recargar);
    filaError->addWidget(reintentar, 0, Qt::AlignVCenter);
    _error = error;
    _error->hide();
    agregar(_error);

    _lista = new QWidget;
    _lista->setObjectName(u"lista"_s);
    _columnaLista = new QVBoxLayout(_lista);
    _columnaLista->setContentsMargins(0, 0, 0, 0);
    // No room between a folded grid and the empty card under it.
    _columnaLista->setSpacing(0);
    // The page has not set its own widths yet, so this one is provisional: _prepararRejilla sets
    // it again at each drawing.
    _rejilla = new ResponsiveCardGrid({}, anchoMinimoTarjeta(), 16, _lista);
    _rejilla->setObjectName(u"rejilla"_s);
    _columnaLista->addWidget(_rejilla);
    _lista->hide();
    agregar(_lista);

    // False goes back a page, true goes forward.
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false, [this] { _moverPagina(false); }, [this] { _moverPagina(true); });
    _paginacion->hide();
    agregar(_paginacion);

    // Placed now, while empty, so that whatever agregarPie adds later still falls after the pager.
    auto *pie = new QWidget;
    _pie = new QVBoxLayout(pie);
    _pie->setContentsMargins(0, 0, 0, 0);
    _pie->setSpacing(16);
    agregar(pie);
}

void PaginaMaestra::buscarAhora()
{
    // Drops the pending search first, or the same text would be applied and drawn a second time.
    _debounce->dispose();
    alCambiarConsulta(_busqueda->text());
    redibujar();
}

QString PaginaMaestra::textoError() const
{
    // The label keeps its old text while a new load runs, so the card's own hidden flag decides.
    // Unlike isVisible, that flag does not depend on the page being on screen.
    return _error->isHidden() ? QString() : _textoError->text();
}

EmptyStateCard *PaginaMaestra::tarjetaVacia() const
{
    // isVisibleTo asks whether the list would show if the page did, so this also works before the
    // page is shown. During a load the list is hidden and the answer is null.
    return _vacio && !_vacio->isHidden() && _lista->isVisibleTo(this) ? _vacio : nullptr;
}

QList<QWidget *> PaginaMaestra::tarjetasVisibles() const
{
    QList<QWidget *> tarjetas;
    // A folded grid keeps the cards of an earlier drawing, which would otherwise be taken for the
    // current page.
    if (estaPlegada(_rejilla) || !_lista->isVisibleTo(this))
        return tarjetas;
    // Builds the cards still owed before the layout is read, or the list would come out short.
    // Null until the first drawing.
    if (_reserva)
        _reserva->enUso();
    // Cards kept for a longer page are hidden, not gone.
    for (QWidget *tarjeta : widgetsDe<QWidget>(_rejilla->layout()))
        if (!tarjeta->isHidden())
            tarjetas.append(tarjeta);
    return tarjetas;
}

InfoChip *PaginaMaestra::agregarChip(Icono icono, const QString &texto)
{
    auto *chip = new InfoChip(icono, texto);
    // Just before the closing stretch: with two chips and the stretch the count is 3, so the third
    // chip goes in at 2.
    _chips->insertWidget(_chips->count() - 1, chip);
    return chip;
}

void PaginaMaestra::agregarJuntoBusqueda(QWidget *widget)
{
    // Looked up at each call, so several widgets keep the order in which they were added, all
    // before the button.
    _filaBusqueda->insertWidget(_filaBusqueda->indexOf(_recargarBusqueda), widget);
}

void PaginaMaestra::agregarBajoBusqueda(QWidget *widget)
{
    _columnaBusqueda->addWidget(widget);
}

void PaginaMaestra::agregarPie(QWidget *widget)
{
    _pie->addWidget(widget);
}

void PaginaMaestra::mostrarCargando()
{
    // While this is set, _mostrarPagina keeps the list and pager hidden, so a drawing in the
    // middle of a load does not bring them back.
    _cargando = true;
    _recargarBusqueda->setEnabled(false);
    _error->hide();
    _progreso->show();
    _lista->hide();
    _paginacion->hide();
}

// Does not show the list itself: the caller must draw afterwards, on failure too, so that the
// records still loaded return under the error.
void PaginaMaestra::terminarCarga(const QString &error)
{
    _cargando = false;
    _recargarBusqueda->setEnabled(true);
    _progreso->hide();
    _textoError->setText(error);
    _error->setVisible(!error.isEmpty());
}

void PaginaMaestra::_prepararRejilla()
{
    // Relies on the grid's layout being a CuadriculaLayout. Runs before the cards are bound, so a
    // window that crossed the threshold gets its new width in the same drawing.
    static_cast<CuadriculaLayout *>(_rejilla->layout())
        ->establecerAnchoMinimo(anchoMinimoTarjeta());
}

QLayout *PaginaMaestra::_rejillaLayout() const
{
    return _rejilla->layout();
}

void PaginaMaestra::_mostrarPagina(int desde, int hasta, int total, bool hayAnterior,
                                   bool haySiguiente, const QString &mensajeVacio, Icono iconoVacio)
{
    // `hasta` is the place of the last item shown, so zero means there are none.
    const bool vacia = hasta == 0;
    // Only the message is compared: the card is kept between drawings that repeat it and rebuilt
    // when, say, "no records" turns into "no matches".
    if (vacia && (!_vacio || _vacio->mensaje() != mensajeVacio)) {
        if (_vacio) {
            // deleteLater waits for the event loop, so the old card is hidden now or both would
            // show for a moment.
            _vacio->hide();
            _vacio->deleteLater();
        }
        _vacio = new EmptyStateCard(mensajeVacio, iconoVacio, _lista);
        _columnaLista->addWidget(_vacio);
    }
    if (_vacio)
        _vacio->setVisible(vacia);
    plegar(_rejilla, vacia);
    _paginacion->actualizar(desde, hasta, total, hayAnterior, haySiguiente);
    _lista->setVisible(!_cargando);
    // A list that fits exactly on one page has no pager; it takes one more record.
    _paginacion->setVisible(!_cargando && total > LoteVisible::tamanoPagina);
}

int PaginaMaestra::anchoMinimoTarjeta() const
{
    // Measures the whole window, not the page. With the default widths a window of 1100 gives 440
    // and one of 1099 gives 520.
    return window()->width() >= anchoVentanaAmplia ? _anchoTarjetaAmplia : _anchoTarjetaAngosta;
}

void PaginaMaestra::establecerAnchosTarjeta(int amplia, int angosta)
{
    // Only stored: the grid takes them at the next drawing.
    _anchoTarjetaAmplia = amplia;
    _anchoTarjetaAngosta = angosta;
}

void PaginaMaestra::resizeEvent(QResizeEvent *evento)
{
    PaginaSeccion::resizeEvent(evento);
    const bool amplia = window()->width() >= anchoVentanaAmplia;
    // Redraws only when the threshold is crossed: from 1200 to 1050 it does, from 1050 to 900 it
    // does not. The flag starts true, so the first resize in a narrow window draws.
    if (amplia != _ventanaAmplia) {
        _ventanaAmplia = amplia;
        redibujar();
    }
}

QCoro::Task<> PaginaMaestra::recargarConMensaje(QString mensaje)
{
    // The page may be closed during the reload, and the message needs it as its parent. The text
    // is a by-value parameter, so it outlives the wait.
    QPointer<PaginaMaestra> self(this);
    co_await cargar();
    if (self)
        mostrarMensajeAcento(self, mensaje, TipoMensaje::exito);
}

QCoro::Task<> PaginaMaestra::mostrarFallaEscritura(std::exception_ptr falla)
{
    co_await mostrarResultadoEscritura(ResultadoEscritura::de(falla));
}

QCoro::Task<> PaginaMaestra::mostrarResultadoEscritura(ResultadoEscritura resultado)
{
    QPointer<PaginaMaestra> self(this);
    // The write may or may not have been applied, so the list is reloaded for the user to see
    // which.
    if (resultado.desconocida()) {
        // Said at once; the list then shows what the write would have changed.
        mostrarMensajeAcento(this, resultado.mensaje, TipoMensaje::aviso);
        co_await cargar();
        co_return;
    }
    // A refused write changed nothing to show, so there is no reload; an empty message falls back
    // to the general one.
    mostrarMensajeAcento(this,
                         resultado.mensaje.isEmpty() ? mensajeErrorGeneral() : resultado.mensaje,
                         TipoMensaje::error);
}

// Confirms, prepares the revision, sends the request and then splits three ways: no answer,
// refusal or success. The parameters are by value because they must last through several waits.
QCoro::Task<> PaginaMaestra::eliminarConfirmado(QString titulo, QString nombre,
                                                std::function<QCoro::Task<>()> eliminar,
                                                QString mensajeExito,
                                                std::function<bool()> sigueEnLista)
{
    QPointer<PaginaMaestra> self(this);
    const bool confirmado = co_await confirmarEliminar(this, titulo, nombre);
    // The page can go while the question is open; nothing has been sent by then.
    if (!self || !confirmado)
        co_return;
    // The revision asks whether the write landed, which for a deletion is the opposite of still
    // being in the list.
    std::function<bool()> eliminado = [sigueEnLista] { return !sigueEnLista(); };
    // Made before the request leaves, so it is ready if no answer comes. Held weakly, since it may
    // be gone after the wait.
    QPointer<GuardiaReenvio> revision = guardiaDeEscrituraSuelta(
        _revisionEliminar, this, [this] { return textoError(); }, std::move(eliminado));
    auto pedido = eliminar();
    const ResultadoEscritura resultado = co_await resultadoDe(std::move(pedido));
    if (!self)
        co_return;
    // The revision takes over the unknown outcome; without it, the plain warning and reload are
    // used.
    if (resultado.desconocida()) {
        if (revision)
            revision->terminar(resultado);
        else
            co_await mostrarResultadoEscritura(resultado);
        co_return;
    }
    if (!resultado.hecha()) {
        co_await mostrarResultadoEscritura(resultado);
        co_return;
    }
    const QString mensaje = std::move(mensajeExito);
    co_await recargarConMensaje(mensaje);
}

void PaginaMaestra::_moverPagina(bool siguiente)
{
    // The state moves first, then the drawing reads it, and the scroll comes last so that the new
    // page is seen from its top.
    alCambiarPagina(siguiente);
    redibujar();
    desplazarArriba(areaDesplazable());
}

} // namespace tvx
