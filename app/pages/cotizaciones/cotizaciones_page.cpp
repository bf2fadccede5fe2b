/*
 * Runs the quotes screen: it loads catalogue, customers, price levels and quotes, feeds the editor
 * and the list of cards, and sends creates, state changes, conversions and prints. The loads run
 * side by side, each under its own numbered guard, so an answer overtaken by a newer load is
 * dropped. A write first asks its GuardiaReenvio for leave and then reports the outcome to it;
 * after a write with no answer, a reloaded list is compared with what was noted at the send. A
 * changed quote stays locked until a list loaded after the change arrives. Coroutines that touch
 * the page after a wait check a QPointer to it first.
 */
#include "pages/cotizaciones/cotizaciones_page.h"

#include "core/network/catalogo_en_flujo.h"
#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/offline/carga_catalogo.h"
#include "core/printing/impresion_service.h"
#include "core/printing/pdf_builder.h"
#include "core/printing/printer_service.h"
#include "core/services/cliente_service.h"
#include "core/utils/desenlace.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/otro_turno.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/columna_por_tandas.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/cotizaciones/cotizacion_card.h"
#include "pages/cotizaciones/dialogo_cobrar.h"
#include "pages/cotizaciones/dialogo_convertir.h"
#include "pages/cotizaciones/editor_cotizacion.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Returns the card and hands its label back through `texto`; it stays hidden until _pintarMensajes
// finds something to show.
QWidget *tarjetaMensaje(QLabel *&texto, QRgb color)
{
    texto = crearEtiqueta(QString());
    texto->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    colorearTexto(texto, QColor(color));
    auto *tarjeta = new SectionCard(texto);
    tarjeta->hide();
    return tarjeta;
}

// "Cancelar cotización": true only for the red button; Esc and the close button are "Cerrar".
class DialogoCancelarCotizacion : public QDialog
{
public:
    DialogoCancelarCotizacion(const Cotizacion &cotizacion, QWidget *padre) : QDialog(padre)
    {
        setObjectName(u"dialogoCancelarCotizacion"_s);
        QVBoxLayout *columna = armarDialogo(this, u"Cancelar cotización"_s);
        auto *texto = crearEtiqueta(
            u"¿Seguro que deseas cancelar la cotización %1? Esto no se puede deshacer."_s.arg(
                cotizacion.folio.value_or(QString())),
            this);
        texto->setObjectName(u"texto"_s);
        texto->setFixedWidth(dialogMaxWidth(padre, 420));
        columna->addWidget(texto);
        QHBoxLayout *botones = filaAcciones(columna);
        auto *cerrar = crearBoton(u"Cerrar"_s, VarianteBoton::texto, this);
        // With autoDefault off here and on the red button, neither becomes the one that Enter
        // presses.
        cerrar->setAutoDefault(false);
        connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
        botones->addWidget(cerrar);
        auto *confirmar = crearBoton(u"Cancelar cotización"_s, VarianteBoton::lleno, this);
        confirmar->setObjectName(u"confirmar"_s);
        confirmar->setAutoDefault(false);
        colorearBoton(confirmar, colores::error);
        connect(confirmar, &QPushButton::clicked, this, [this] {
            // Set before accept(), so whoever reacts to the dialog's end already reads the answer.
            _confirmado = true;
            accept();
        });
        botones->addWidget(confirmar);
    }
    std::optional<bool> confirmado() const { return _confirmado ? std::optional(true) : std::nullopt; }

private:
    bool _confirmado = false;
};

} // namespace

CotizacionesPage::CotizacionesPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaSeccion(u"Cotizaciones"_s,
                    u"Cotiza, aparta y convierte a venta cuando el cliente confirme."_s,
                    companyName, parent),
      _companyId(std::move(companyId))
{
    // "Recargar" is the catalogue's; F5 reloads everything.
    disconnect(botonRecargar(), &QPushButton::clicked, this, &PaginaSeccion::recargar);
    // Without the disconnect above, one click would also run the full reload.
    connect(botonRecargar(), &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(cargarProductos()); });

    _tarjetaExito = tarjetaMensaje(_textoExito, colores::exito);
    _textoExito->setObjectName(u"lineaExito"_s);
    agregar(_tarjetaExito);
    _tarjetaError = tarjetaMensaje(_textoError, colores::error);
    _textoError->setObjectName(u"lineaError"_s);
    agregar(_tarjetaError);

    _editor = new EditorCotizacion(areaDesplazable());
    connect(_editor, &EditorCotizacion::crearPedido, this,
            [this] { lanzarSinEsperar(crearCotizacion()); });
    agregar(_editor);
    // Needs the editor in place: the guard is tied to its create button and reads its cart.
    _prepararGuardiaCreacion();

    auto *cuerpo = new QWidget;
    auto *columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    auto *cabeza = new QHBoxLayout;
    auto *titulo = crearEtiqueta(u"Cotizaciones registradas"_s);
    titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabeza->addWidget(titulo, 1);
    _encontradas = crearEtiqueta(QString());
    _encontradas->setObjectName(u"encontradas"_s);
    colorearTexto(_encontradas, QColor(colores::textoSecundario));
    cabeza->addWidget(_encontradas);
    columna->addLayout(cabeza);
    auto *chips = new QWidget;
    _chips = new FlujoLayout(chips);
    _chips->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(chips);
    _lista = new QVBoxLayout;
    _lista->setSpacing(12);
    columna->addLayout(_lista);
    agregar(new SectionCard(cuerpo));

    // The list is not paged: cards are built a batch at a time as the view nears its end, so a
    // company with thousands of quotes opens at once. A quote's card is costly: a batch stops
    // after half a frame and goes on in the next turns.
    _tandas = new ColumnaPorTandas(areaDesplazable(), 40, this);
    _tandas->establecerPresupuesto(std::chrono::milliseconds(8));

    // The first drawing comes last because it uses the chips' layout, the list, the count label
    // and the batches made above.
    _pintarChips();
    _pintarCotizaciones();
}

QList<CotizacionCard *> CotizacionesPage::tarjetas() const
{
    // A drawing still waiting for its turn is done now; otherwise the cards returned would belong
    // to the list before.
    const_cast<CotizacionesPage *>(this)->_pintarCotizacionesPendientes();
    QList<CotizacionCard *> tarjetas;
    // Holds just the cards built so far: with thousands of quotes, the later ones are absent until
    // their batch comes. Cards already deleted are skipped.
    for (const QPointer<CotizacionCard> &tarjeta : _tarjetas)
        if (tarjeta)
            tarjetas.append(tarjeta);
    return tarjetas;
}

QList<QPushButton *> CotizacionesPage::chipsEstado() const
{
    return widgetsDe<QPushButton>(_chips);
}

QString CotizacionesPage::textoEncontradas() const
{
    // As in tarjetas(), a waiting drawing goes first so that the count belongs to the current
    // list.
    const_cast<CotizacionesPage *>(this)->_pintarCotizacionesPendientes();
    return _encontradas->text();
}

QString CotizacionesPage::nombreCliente(const Cotizacion &cotizacion) const
{
    if (!cotizacion.idCliente)
        return u"Público general"_s;
    // Each card asks: a lookup, not a walk through thousands of customers.
    if (_nombresClientes.isEmpty() && !_clientes.isEmpty()) {
        // Filled on the first request after the customers arrive. _cargarClientes must empty it
        // when it replaces the list, since a filled map is not rebuilt.
        _nombresClientes.reserve(_clientes.size());
        // The first of a repeated id, as the walk through the list found it.
        for (const Cliente &cliente : _clientes)
            if (!_nombresClientes.contains(cliente.idCliente))
                _nombresClientes.insert(cliente.idCliente, cliente.nombre);
    }
    // An id that is not in the list, or is asked for before the customers load, reads "Cliente"
    // until _renombrarClientes puts the name in.
    return _nombresClientes.value(*cotizacion.idCliente, u"Cliente"_s);
}

// A quote landed when the reloaded list holds new ones of the same customer and lines, one for
// each send that may have landed. A new quote is open: a list filtered to other states cannot
// show it, so it tells nothing.
void CotizacionesPage::_prepararGuardiaCreacion()
{
    _guardiaCreacion = new GuardiaReenvio(_editor->botonCrear(), nullptr, this);
    GuardiaReenvio::Recargar recargar =
        GuardiaReenvio::recargaDe(this, &CotizacionesPage::_recargarParaRevisar);
    // Takes a snapshot and returns the check that will use it. The values are captured by copy
    // because the cart and the list can both change before the check runs.
    GuardiaReenvio::AlEnviar alEnviar = [this] {
        QSet<QString> antes;
        for (const Cotizacion &c : std::as_const(_cotizaciones))
            antes.insert(c.idCotizacion);
        std::optional<QString> cliente;
        if (_editor->clienteElegido())
            cliente = _editor->clienteElegido()->idCliente;
        const QList<LineaCotizacion> enviadas = _editor->carrito();
        QList<QPair<QString, qint64>> lineas;
        for (const LineaCotizacion &l : enviadas)
            lineas.append({l.producto.nombre, l.cantidad});
        // Both sides are sorted, so the order of lines does not count: a cart of (B, 1), (A, 2)
        // equals a quote that lists (A, 2), (B, 1).
        std::sort(lineas.begin(), lineas.end());
        const QDateTime salida = instanteDeSalida();
        return GuardiaReenvio::Reconocer(
            [this, antes, cliente, enviadas, lineas, salida](int veces) {
                if (_filtro && *_filtro != u"abierta"_s)
                    return Reconocimiento::noAparece;
                // Only a quote made after this one left proves it: another PC may have made the
                // same one meanwhile.
                int probadas = 0;
                int parecidas = 0;
                for (const Cotizacion &c : std::as_const(_cotizaciones)) {
                    // Both customers are optional: a cart without one matches only quotes without
                    // one.
                    if (antes.contains(c.idCotizacion) || c.idCliente != cliente)
                        continue;
                    QList<QPair<QString, qint64>> suyas;
                    for (const DetalleCotizacionItem &d : c.detalles)
                        suyas.append({d.nombreProducto, d.cantidad});
                    std::sort(suyas.begin(), suyas.end());
                    // Same customer and same lines, but the time splits them: a quote made after
                    // the send counts as proof, any other only as alike. The verdict weighs both
                    // counts against the number of sends in doubt.
                    if (suyas == lineas)
                        ++(creadoTrasSalida(c.fechaCotizacion, salida) ? probadas : parecidas);
                }
                const Reconocimiento visto = veredictoDeAltas(probadas, parecidas, veces);
                // crearCotizacion leaves the cart as it is when no answer comes, so the sent lines
                // come out here once the quote is found.
                if (visto == Reconocimiento::guardada)
                    _editor->quitarEnviadas(enviadas);
                return visto;
            });
    };
    _guardiaCreacion->establecerRevision(std::move(recargar), std::move(alEnviar));
    // The page is built anew each time it is opened: the same quote typed again asks first.
    _guardiaCreacion->recordarEn([this]() -> QString {
        // The text that identifies this cart: a fixed title, the customer and the sorted lines.
        // Customer c1 with 2 of p1 and 1 of p2 gives "cotización nueva", "c1", "p1 2", "p2 1", one
        // per line, whatever the order they were added in. Without a customer the second line is
        // empty.
        QStringList lineas;
        for (const LineaCotizacion &l : _editor->carrito())
            lineas.append(l.producto.idProducto + u' ' + QString::number(l.cantidad));
        lineas.sort();
        lineas.prepend(_editor->clienteElegido() ? _editor->clienteElegido()->idCliente
                                                 : QString());
        lineas.prepend(u"cotización nueva"_s);
        return lineas.join(u'\n');
    });
    _avisarEnPagina(_guardiaCreacion);
}

void CotizacionesPage::_avisarEnPagina(GuardiaReenvio *guardia)
{
    // Good news from the guard goes to the page's own success card and clears the error there;
    // there is no bar to return then, hence the null. Anything else is shown as a passing bar.
    MostrarBarra mostrar = [this](QWidget *pagina, const QString &texto, bool exito,
                                  std::chrono::milliseconds duracion) -> BarraMensaje * {
        if (!exito)
            return mostrarMensaje(pagina, texto, TipoMensaje::aviso, duracion);
        _error.reset();
        _exito = texto;
        _pintarMensajes();
        return nullptr;
    };
    avisarEnBarra(guardia, this, std::move(mostrar));
}

const Cotizacion *CotizacionesPage::_buscar(const QString &idCotizacion) const
{
    // The pointer leads into _cotizaciones and dies when a load replaces the list, so it must not
    // be kept across a wait.
    for (const Cotizacion &c : _cotizaciones)
        if (c.idCotizacion == idCotizacion)
            return &c;
    return nullptr;
}

GuardiaReenvio *CotizacionesPage::guardiaAccion(const QString &idCotizacion, Accion accion) const
{
    // Null until _guardiaDe has made the guard for this pair; both methods must build the key in
    // the same way.
    return _guardiasAccion.value(idCotizacion + u'\n' + QString::number(int(accion)));
}

// A change of state landed when the reloaded quote is in the state it leads to and was not when
// it first left. A conversion landed when the reloaded quote's lines sold, since its first send,
// at least the units of every send that may have landed; a doubt left by a page built earlier
// adds sends this one cannot count, so only a later answer settles it. A list filtered to other
// states cannot show the quote: it tells nothing.
GuardiaReenvio *CotizacionesPage::_guardiaDe(const QString &idCotizacion, Accion accion)
{
    // One guard for each pair of quote and action, made on first use and kept by the page. A doubt
    // about one action therefore does not count as a doubt about another on the same quote.
    const QString clave = idCotizacion + u'\n' + QString::number(int(accion));
    if (GuardiaReenvio *guardia = _guardiasAccion.value(clave))
        return guardia;
    auto *guardia = new GuardiaReenvio(nullptr, nullptr, this);
    _guardiasAccion.insert(clave, guardia);
    // The page is built anew each time it is opened: the doubt stays with the session.
    guardia->recordarEn(u"cotización\n"_s + clave);
    GuardiaReenvio::AlEnviar alEnviar;
    if (accion == Accion::convertir) {
        alEnviar = [this, idCotizacion, guardia] {
            // The units already sold on each line at this moment: only what is sold beyond them
            // can speak for the doubtful sends.
            QHash<QString, qint64> vendidas;
            QString folio;
            if (const Cotizacion *c = _buscar(idCotizacion)) {
                folio = c->folio.value_or(QString());
                for (const DetalleCotizacionItem &d : c->detalles)
                    vendidas.insert(d.idDetalleCot, d.cantidadVendida);
            }
            // The tally starts empty and is shared: abrirDialogoConvertir adds to it when a send
            // gets no answer, and the check below reads the total. It replaces any earlier tally
            // of the quote, in step with the new snapshot.
            auto enviadas = std::make_shared<ConversionesEnDuda>();
            _conversionesEnDuda.insert(idCotizacion, enviadas);
            return GuardiaReenvio::Reconocer([this, idCotizacion, guardia, vendidas, folio,
                                              enviadas](int veces) {
                const Cotizacion *c = _buscar(idCotizacion);
                // With no counted send the loop below would have nothing to test and would end in
                // "guardada". More doubts than counted sends means that some units are unknown
                // here, so the check cannot confirm.
                if (!c || enviadas->envios == 0 || veces > enviadas->envios)
                    return Reconocimiento::noAparece;
                for (auto it = enviadas->unidades.cbegin(); it != enviadas->unidades.cend(); ++it) {
                    qint64 ahora = 0;
                    for (const DetalleCotizacionItem &d : c->detalles)
                        if (d.idDetalleCot == it.key())
                            ahora = d.cantidadVendida;
                    // If 2 were sold before and two doubtful sends of 3 each add up to 6, then 5
                    // sold now is a gain of 3 and proves too little, while 8 is a gain of 6 and
                    // passes. One line that falls short is enough to leave the doubt open.
                    if (ahora - vendidas.value(it.key()) < it.value())
                        return Reconocimiento::noAparece;
                }
                guardia->nombrarGuardado(u"la venta de la cotización %1"_s.arg(folio));
                return Reconocimiento::guardada;
            });
        };
    } else {
        // The state each action leads to, which is what the check looks for after the reload.
        const QString hacia = accion == Accion::apartar   ? u"apartada"_s
                              : accion == Accion::reabrir ? u"abierta"_s
                                                          : u"cancelada"_s;
        alEnviar = [this, idCotizacion, hacia] {
            const Cotizacion *c = _buscar(idCotizacion);
            const QString antes = c ? c->estado : QString();
            return GuardiaReenvio::Reconocer([this, idCotizacion, hacia, antes](int) {
                const Cotizacion *c = _buscar(idCotizacion);
                // A quote that was already in the target state proves nothing, so the state before
                // must differ. A quote missing from the reloaded list also leaves the doubt open.
                return c && antes != hacia && c->estado == hacia ? Reconocimiento::guardada
                                                                 : Reconocimiento::noAparece;
            });
        };
    }
    guardia->establecerRevision(
        GuardiaReenvio::recargaDe(this, &CotizacionesPage::_recargarParaRevisar),
        std::move(alEnviar));
    _avisarEnPagina(guardia);
    return guardia;
}

// Only a list loaded after the write, and not overtaken, says whether the quote is there.
QCoro::Task<ResultadoRecarga> CotizacionesPage::_recargarParaRevisar()
{
    QPointer<CotizacionesPage> self(this);
    co_await _cargarCotizaciones();
    // The load just awaited is over, so a guard still loading means that a newer one has overtaken
    // it. The empty result stands for "cannot tell", apart from a failed load, which carries its
    // message.
    if (!self || _guardiaCotizaciones.cargando())
        co_return ResultadoRecarga();
    if (_cargaCotizacionesFallida)
        co_return ResultadoRecarga::fallida(_error.value_or(QString()));
    co_return ResultadoRecarga(true);
}

QCoro::Task<> CotizacionesPage::cargar()
{
    QPointer<CotizacionesPage> self(this);
    const int numero = guardia().iniciar();
    // Each call starts its load at once and the waits below only gather them, so the whole takes
    // about as long as the slowest. The loads catch their own failures: one that fails does not
    // stop the others.
    auto clientes = _cargarClientes();
    auto productos = cargarProductos();
    auto niveles = _cargarNiveles();
    auto cotizaciones = _cargarCotizaciones();
    co_await std::move(clientes);
    co_await std::move(productos);
    co_await std::move(niveles);
    co_await std::move(cotizaciones);
    // The waits above use only local tasks, so a single check before touching the page is enough.
    if (self)
        guardia().terminar(numero);
}

QCoro::Task<> CotizacionesPage::cargarProductos()
{
    QPointer<CotizacionesPage> self(this);
    const int numero = _guardiaProductos.iniciar();
    // Clears whatever error the page was showing, also one left by another operation.
    _error.reset();
    _pintarMensajes();
    _pintarCargando();
    std::optional<QList<Producto>> productos;
    QList<QString> textos;
    std::exception_ptr falla;
    // Taken now: the page may be gone when the list arrives.
    const QString empresa = _companyId;
    try {
        auto carga = productosDelCatalogo(_companyId, this);
        productos = co_await std::move(carga);
        // Between the two waits the number is only checked, not ended: the catalogue still counts
        // as loading while its search texts are built.
        if (!self || !_guardiaProductos.vigente(numero))
            co_return;
        // A whole catalogue's search texts are built on the pool, not on the GUI thread.
        auto lectura = textosDelCatalogo(empresa, *productos, &camposBusquedaMostrador);
        textos = co_await std::move(lectura);
    } catch (...) {
        // The exception is only kept here. Whether it is told depends on the check below, so the
        // failure of an overtaken load goes by in silence. The other loads do the same.
        falla = std::current_exception();
    }
    if (!self || !_guardiaProductos.terminar(numero))
        co_return;
    // On failure the editor keeps the products it had and the page shows the message.
    if (productos) {
        _editor->establecerProductos(std::move(*productos), std::move(textos));
    } else {
        reportarSalvoConexion(falla);
        _error = mensajeDeError(falla);
        _pintarMensajes();
    }
    _pintarCargando();
}

QCoro::Task<> CotizacionesPage::_cargarClientes()
{
    QPointer<CotizacionesPage> self(this);
    const int numero = _guardiaClientes.iniciar();
    _pintarCargando();
    std::optional<QList<Cliente>> clientes;
    std::exception_ptr falla;
    try {
        // A local of the coroutine, so it lives on through the wait below.
        ClienteService servicio;
        clientes = co_await servicio.obtenerClientes(_companyId);
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self || !_guardiaClientes.terminar(numero))
        co_return;
    if (clientes) {
        // The order matters: the new list goes in, the old names go out, and only then are the
        // cards renamed. Renaming before the clear would read the old names again.
        _clientes = std::move(*clientes);
        _nombresClientes.clear();
        _editor->establecerClientes(_clientes);
        _renombrarClientes();
    } else {
        // The old list stays; quotes of unknown customers read "Cliente".
        reportarSalvoConexion(falla);
    }
    _pintarCargando();
}

QCoro::Task<> CotizacionesPage::_cargarNiveles()
{
    QPointer<CotizacionesPage> self(this);
    const int numero = _guardiaNiveles.iniciar();
    _pintarCargando();
    std::optional<QList<NivelPrecio>> niveles;
    std::exception_ptr falla;
    try {
        niveles = co_await _servicio.obtenerNiveles(_companyId);
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self || !_guardiaNiveles.terminar(numero))
        co_return;
    // Comes after terminar(), which ends the loading state that this reads.
    _pintarCargando();
    // A failure here shows nothing on the page; the editor goes on with the levels it already had.
    if (niveles)
        _editor->establecerNiveles(std::move(*niveles));
    else
        reportarSalvoConexion(falla);
}

QCoro::Task<> CotizacionesPage::_cargarCotizaciones()
{
    QPointer<CotizacionesPage> self(this);
    const int numero = _guardiaCotizaciones.iniciar();
    // Published before the first wait, so _recargarTrasEscribir can read which load it has just
    // started.
    _ultimaCargaCotizaciones = numero;
    // The guard is already loading, so this clears the cards and shows the spinner.
    _pintarCotizaciones();
    std::optional<QList<Cotizacion>> cotizaciones;
    std::exception_ptr falla;
    try {
        auto pedido = _servicio.obtenerCotizaciones(_companyId, _filtro);
        cotizaciones = co_await std::move(pedido);
    } catch (...) {
        falla = std::current_exception();
    }
    // Also drops the answer for an earlier filter when another was chosen meanwhile.
    if (!self || !_guardiaCotizaciones.terminar(numero))
        co_return;
    // Kept for _recargarParaRevisar, which has no other way to learn how this load ended, as the
    // failure is handled here.
    _cargaCotizacionesFallida = !cotizaciones;
    if (cotizaciones) {
        _cotizaciones = std::move(*cotizaciones);
        // Frees the quotes whose change is older than this list. Those still at INT_MAX have a
        // write on its way and stay locked. A failed load frees none, so a changed quote then
        // waits for the next list that arrives.
        _bloqueadas.removeIf(
            [numero](QHash<QString, int>::iterator it) { return it.value() <= numero; });
    } else {
        reportarSalvoConexion(falla);
        _error = mensajeDeError(falla);
        _pintarMensajes();
    }
    _pintarCotizacionesDespues();
}

QCoro::Task<> CotizacionesPage::elegirFiltro(std::optional<QString> estado)
{
    _filtro = std::move(estado);
    // The chips show the choice at once, before the new list arrives.
    _pintarChips();
    co_await _cargarCotizaciones();
}

// ---- the editor's create -----------------------------------------------------------------------

QCoro::Task<> CotizacionesPage::crearCotizacion()
{
    if (_creando || !_guardiaCreacion->admiteClic())
        co_return;
    if (_editor->carrito().isEmpty()) {
        _error = u"Agrega al menos un producto"_s;
        _pintarMensajes();
        co_return;
    }
    QPointer<CotizacionesPage> self(this);
    const bool admitido = co_await _guardiaCreacion->admitirEnvio();
    // _creando is tested again because the wait above can let a second click come this far before
    // either has set it.
    if (!self || !admitido || _creando)
        co_return;
    _creando = true;
    _editor->establecerCreando(true);
    _exito.reset();
    _error.reset();
    _pintarMensajes();

    // A copy of what is sent: the success path takes exactly these lines out of the cart, whatever
    // it holds by then.
    const QList<LineaCotizacion> enviadas = _editor->carrito();
    Json detalles = Json::array();
    // The lines carry product and quantity but no price; the chosen price level travels on its own
    // as idNivel.
    for (const LineaCotizacion &linea : enviadas)
        detalles.push_back(
            Json{{"id_producto", aStd(linea.producto.idProducto)}, {"cantidad", linea.cantidad}});
    std::optional<QString> idCliente;
    if (_editor->clienteElegido())
        idCliente = _editor->clienteElegido()->idCliente;
    std::optional<QString> idNivel;
    if (_editor->nivelElegido())
        idNivel = _editor->nivelElegido()->idNivel;
    const ResultadoEscritura resultado = co_await resultadoDe(
        _servicio.crearCotizacion(std::move(detalles), idCliente, _companyId, idNivel));
    if (!self)
        co_return;
    if (!resultado.hecha()) {
        // Without an answer the guard says so, reloads the list and tells whether it was made;
        // the cart stays for the person to check.
        if (!resultado.desconocida())
            _error = mensajeDeError(resultado.falla);
        _pintarMensajes();
        _creando = false;
        _editor->establecerCreando(false);
        _guardiaCreacion->terminar(resultado);
        co_return;
    }
    // The guard learns that the write was done before the reload starts, so a failure of that
    // reload is not taken for a doubt about the quote.
    _guardiaCreacion->terminar(resultado);
    _editor->quitarEnviadas(enviadas);
    _exito = u"Cotización creada correctamente"_s;
    _pintarMensajes();
    // _creando stays set during this wait, so no second create can start until the list has been
    // asked for again.
    co_await _cargarCotizaciones();
    if (!self)
        co_return;
    _creando = false;
    _editor->establecerCreando(false);
}

// ---- actions on a quote ------------------------------------------------------------------------

void CotizacionesPage::_fallo(const std::exception_ptr &falla)
{
    // Used by the printing path, which has no guard of its own. An unknown outcome gives a passing
    // bar and a reload; any other failure goes to the error card.
    if (ResultadoEscritura::deReportando(falla).desconocida()) {
        // Not a refusal: the list, reloaded, shows whether it was made.
        mostrarFalla(this, falla, std::chrono::seconds(10));
        lanzarSinEsperar(_cargarCotizaciones());
        return;
    }
    _error = mensajeDeError(falla);
    _pintarMensajes();
}

void CotizacionesPage::_bloquear(const QString &idCotizacion)
{
    // No load number gets past this value, so a list that lands while the write is still out
    // cannot enable the card again. The redraw is what disables the buttons.
    _bloqueadas.insert(idCotizacion, INT_MAX);
    _pintarCotizaciones();
}

QCoro::Task<> CotizacionesPage::_recargarTrasEscribir(QString idCotizacion)
{
    // Calling it starts the load, which is why its number can be read on the next line. If that is
    // 12, the lock drops from INT_MAX to 12: list 12 frees the quote and, if 13 overtakes it, list
    // 13 does.
    auto recarga = _cargarCotizaciones();
    // The load has taken its number before its first wait: only a list that new or newer shows
    // the quote as it now is.
    _bloqueadas.insert(idCotizacion, _ultimaCargaCotizaciones);
    co_await std::move(recarga);
}

QCoro::Task<> CotizacionesPage::apartar(Cotizacion cotizacion)
{
    // The quote is taken by value, as in the other actions: the card and the list it came from can
    // be replaced during the wait.
    co_await _cambiarEstado(std::move(cotizacion), Accion::apartar);
}

QCoro::Task<> CotizacionesPage::reabrir(Cotizacion cotizacion)
{
    co_await _cambiarEstado(std::move(cotizacion), Accion::reabrir);
}

QCoro::Task<> CotizacionesPage::confirmarCancelar(Cotizacion cotizacion)
{
    QPointer<CotizacionesPage> self(this);
    // The quote is not locked while the dialog is open; _cambiarEstado checks and locks it after
    // the answer.
    const std::optional<bool> confirmado = co_await pedirDialogo(
        new DialogoCancelarCotizacion(cotizacion, this), &DialogoCancelarCotizacion::confirmado);
    if (!self || !confirmado)
        co_return;
    co_await _cambiarEstado(std::move(cotizacion), Accion::cancelar);
}

QCoro::Task<> CotizacionesPage::_cambiarEstado(Cotizacion cotizacion, Accion accion)
{
    const QString id = cotizacion.idCotizacion;
    // A QPointer, because the guard belongs to the page and is used again after the waits.
    QPointer<GuardiaReenvio> guardia = _guardiaDe(id, accion);
    if (_bloqueadas.contains(id) || !guardia->admiteClic())
        co_return;
    QPointer<CotizacionesPage> self(this);
    // Locked before the guard is asked, since asking can wait and another action on the same quote
    // could start meanwhile.
    _bloquear(id);
    // After a change with no answer, asks before sending it again.
    const bool admitido = co_await guardia->admitirEnvio();
    if (!self)
        co_return;
    // Nothing has been sent, so the lock is simply lifted with no reload.
    if (!admitido || !guardia) {
        _bloqueadas.remove(id);
        _pintarCotizaciones();
        co_return;
    }
    // Creating the task already sends the request, so only the chosen call may be made.
    QCoro::Task<Cotizacion> pedido = accion == Accion::apartar   ? _servicio.apartarCotizacion(id)
                                     : accion == Accion::reabrir ? _servicio.reabrirCotizacion(id)
                                                                 : _servicio.cancelarCotizacion(id);
    const ResultadoEscritura resultado = co_await resultadoDe(std::move(pedido));
    if (!self)
        co_return;
    if (!resultado.hecha()) {
        // Without an answer the guard says so, reloads the list and tells whether it changed.
        _bloqueadas.remove(id);
        if (!resultado.desconocida()) {
            _error = mensajeDeError(resultado.falla);
            _pintarMensajes();
        }
        _pintarCotizaciones();
        if (guardia)
            guardia->terminar(resultado);
        co_return;
    }
    if (guardia)
        guardia->terminar(resultado);
    // The lock stays on after success: the old state's buttons must not come back before the new
    // list is here.
    co_await _recargarTrasEscribir(id);
}

QCoro::Task<> CotizacionesPage::abrirDialogoConvertir(Cotizacion cotizacion)
{
    const QString id = cotizacion.idCotizacion;
    QPointer<GuardiaReenvio> guardia = _guardiaDe(id, Accion::convertir);
    // A quote with no lines left to sell, one already locked or a guard that refuses the click
    // ends here with nothing opened.
    if (lineasPendientes(cotizacion).isEmpty() || _bloqueadas.contains(id) ||
        !guardia->admiteClic())
        co_return;
    QPointer<CotizacionesPage> self(this);
    _bloquear(id);
    // For the ways out that leave the quote as it was. It holds a QPointer and not the bare page,
    // so a call after the page is gone does nothing.
    const auto liberar = [self, id] {
        if (!self)
            return;
        self->_bloqueadas.remove(id);
        self->_pintarCotizaciones();
    };
    // A conversion with no answer may have made the sale: asks before anything opens.
    const bool admitido = co_await guardia->admitirEnvio();
    if (!self)
        co_return;
    if (!admitido || !guardia) {
        liberar();
        co_return;
    }
    // The quote stays locked through both dialogs, so its other actions cannot change it while the
    // person chooses lines and payment.
    const std::optional<QList<ItemConversion>> elegidos =
        co_await DialogoConvertir::pedir(this, cotizacion);
    if (!self)
        co_return;
    // Closing the dialog and choosing no lines come to the same thing: no sale.
    if (!elegidos || elegidos->isEmpty()) {
        liberar();
        co_return;
    }
    // Amounts stay in whole cents up to the request, so no rounding builds up on the way.
    const qint64 centavos = centavosACobrar(*elegidos);
    const std::optional<PagoConversion> pago = co_await DialogoCobrar::pedir(this, centavos);
    if (!self)
        co_return;
    if (!pago) {
        liberar();
        co_return;
    }
    Json items = Json::array();
    for (const ItemConversion &item : *elegidos)
        items.push_back(
            Json{{"id_detalle_cot", aStd(item.idDetalleCot)}, {"cantidad", item.cantidad}});
    Json objetoPago = Json::object();
    objetoPago["metodo_pago"] = aStd(pago->metodoPago);
    // Divided only here, for the wire: 12550 cents go out as 125.5.
    objetoPago["monto"] = double(pago->centavos) / 100.0;
    // The field is left out altogether when the dialog gives no received amount.
    if (pago->centavosRecibidos)
        objetoPago["monto_recibido"] = double(*pago->centavosRecibidos) / 100.0;
    Json pagos = Json::array({objetoPago});
    const ResultadoEscritura resultado = co_await resultadoDe(
        _servicio.convertirCotizacion(id, std::move(items), std::move(pagos)));
    if (!self)
        co_return;
    if (!resultado.hecha()) {
        if (resultado.desconocida()) {
            // What the reload must show sold before it may say the sale was made.
            if (const std::shared_ptr<ConversionesEnDuda> enviadas = _conversionesEnDuda.value(id)) {
                // Must come before terminar() below, which can lead to the check that reads this
                // tally. Two unanswered sends of 2 units of a line leave 4 units and 2 sends.
                for (const ItemConversion &item : *elegidos)
                    enviadas->unidades[item.idDetalleCot] += item.cantidad;
                ++enviadas->envios;
            }
        } else {
            _error = mensajeDeError(resultado.falla);
            _pintarMensajes();
        }
        liberar();
        if (guardia)
            guardia->terminar(resultado);
        co_return;
    }
    // The guard is settled before the reload, so the new list is not used to decide a sale already
    // known to be made.
    if (guardia)
        guardia->terminar(resultado);
    _exito = u"Cotización convertida en venta"_s;
    _pintarMensajes();
    co_await _recargarTrasEscribir(id);
}

QCoro::Task<> CotizacionesPage::imprimirCotizacion(Cotizacion cotizacion)
{
    QPointer<CotizacionesPage> self(this);
    // Read before the first wait, so the document names the customer as known at the click.
    const QString cliente = nombreCliente(cotizacion);
    try {
        ImpresionService tickets;
        const EmpresaTicketInfo empresa = co_await tickets.obtenerDatosEmpresa(_companyId);
        if (!self)
            co_return;
        // The lines are copied from the quote as it was clicked, with its own prices and
        // subtotals, not from the current catalogue.
        QList<ReciboLinea> lineas;
        for (const DetalleCotizacionItem &detalle : cotizacion.detalles)
            lineas.append({detalle.nombreProducto, detalle.cantidad, detalle.precioUnitario,
                           detalle.subtotal});
        DocumentoPdf documento = PdfBuilder::cotizacion(
            empresa, cotizacion.fechaCotizacion, cotizacion.fechaVencimiento,
            cotizacion.folio.value_or(u"Sin folio"_s), lineas, cliente, cotizacion.descuento,
            cotizacion.subtotal, cotizacion.total, cotizacion.notas);
        auto trabajo = PrinterService::imprimirConSistema(std::move(documento));
        const ResultadoImpresion resultado = co_await std::move(trabajo);
        if (!self)
            co_return;
        // Printing can fail in two ways: a result that is not ok, told by its own message, or an
        // exception, which goes to _fallo.
        if (!resultado.ok) {
            _error = resultado.mensaje.value_or(u"No se pudo imprimir"_s);
            _pintarMensajes();
        }
    } catch (...) {
        if (self)
            _fallo(std::current_exception());
    }
}

// ---- drawing -----------------------------------------------------------------------------------

void CotizacionesPage::_pintarCargando()
{
    // Reads the three guards as they stand, so it has to be called after each iniciar() and
    // terminar(), not before.
    _editor->establecerCargando(_guardiaProductos.cargando(), _guardiaClientes.cargando(),
                                _guardiaNiveles.cargando());
    // Only the catalogue decides this button, since that is what it reloads.
    botonRecargar()->setEnabled(!_guardiaProductos.cargando());
}

void CotizacionesPage::_pintarMensajes()
{
    // Draws what _exito and _error hold, so each change to them needs a call here. A card shows
    // when its value is set, even if the text is empty.
    _textoExito->setText(_exito.value_or(QString()));
    _tarjetaExito->setVisible(_exito.has_value());
    _textoError->setText(_error.value_or(QString()));
    _tarjetaError->setVisible(_error.has_value());
}

void CotizacionesPage::_pintarChips()
{
    vaciarLayout(_chips);
    const auto agregarChip = [this](const QString &texto, std::optional<QString> valor) {
        // "Todas" carries no value and so is the chosen one exactly when no filter is set.
        auto *chip = crearChipEleccion(texto, valor == _filtro);
        connect(chip, &QPushButton::clicked, this,
                [this, valor] { lanzarSinEsperar(elegirFiltro(valor)); });
        _chips->addWidget(chip);
    };
    agregarChip(u"Todas"_s, std::nullopt);
    for (const EstadoCotizacion &estado : estadosCotizacion())
        agregarChip(estado.etiqueta, estado.valor);
}

void CotizacionesPage::_pintarCotizacionesDespues()
{
    // Answers that land together run in one go: the cards, costly, wait for a turn that is
    // theirs alone.
    if (std::exchange(_cotizacionesPendientes, true))
        return;
    enOtroTurno(this, [this] { _pintarCotizacionesPendientes(); });
}

void CotizacionesPage::_pintarCotizacionesPendientes()
{
    // If the list was drawn in the meantime the flag is already down, and the booked turn has
    // nothing to do.
    if (_cotizacionesPendientes)
        _pintarCotizaciones();
}

// The cards built so far keep their place: only the names change.
void CotizacionesPage::_renombrarClientes()
{
    if (_cotizacionesPendientes)
        return; // drawn later, with these names
    // Cards not built yet need nothing: _tarjeta asks for the name when it makes them.
    for (const QPointer<CotizacionCard> &tarjeta : std::as_const(_tarjetas))
        if (tarjeta)
            tarjeta->establecerCliente(nombreCliente(tarjeta->cotizacion()));
}

void CotizacionesPage::_pintarCotizaciones()
{
    _cotizacionesPendientes = false;
    // During a load this still counts the previous list, which stays until the new one arrives.
    _encontradas->setText(u"%1 encontradas"_s.arg(formatearEntero(_cotizaciones.size())));
    vaciarLayout(_lista);
    _tarjetas.clear();
    // Stopped before the early returns below; a batch still running would go on adding cards under
    // the spinner or the empty message.
    _tandas->detener();
    if (_guardiaCotizaciones.cargando()) {
        _lista->addWidget(new IndicadorCircular(32), 0, Qt::AlignHCenter);
        return;
    }
    if (_cotizaciones.isEmpty()) {
        _lista->addWidget(
            new EmptyStateCard(u"No hay cotizaciones para mostrar."_s, Icono::documento));
        return;
    }
    // Cards are asked for later by index into _cotizaciones. That holds because a load stops the
    // batches when it starts, before it replaces the list.
    _tandas->mostrar(_lista, _cotizaciones.size(), [this](qsizetype i) { return _tarjeta(i); });
}

QWidget *CotizacionesPage::_tarjeta(qsizetype indice)
{
    const Cotizacion &cotizacion = _cotizaciones.at(indice);
    // The lock is read once, at building: a change in _bloqueadas shows only after the list is
    // drawn again.
    auto *tarjeta = new CotizacionCard(cotizacion, nombreCliente(cotizacion),
                                       _bloqueadas.contains(cotizacion.idCotizacion));
    // Each connection keeps its own copy of the quote, so a click acts on what the card shows and
    // not on whatever the list holds at that index by then.
    connect(tarjeta, &CotizacionCard::apartar, this,
            [this, cotizacion] { lanzarSinEsperar(apartar(cotizacion)); });
    connect(tarjeta, &CotizacionCard::reabrir, this,
            [this, cotizacion] { lanzarSinEsperar(reabrir(cotizacion)); });
    connect(tarjeta, &CotizacionCard::cancelar, this,
            [this, cotizacion] { lanzarSinEsperar(confirmarCancelar(cotizacion)); });
    connect(tarjeta, &CotizacionCard::convertir, this,
            [this, cotizacion] { lanzarSinEsperar(abrirDialogoConvertir(cotizacion)); });
    connect(tarjeta, &CotizacionCard::imprimir, this,
            [this, cotizacion] { lanzarSinEsperar(imprimirCotizacion(cotizacion)); });
    // Kept as a QPointer, so the entry turns null if the card is deleted before the list is
    // cleared.
    _tarjetas.append(tarjeta);
    return tarjeta;
}

} // namespace tvx
