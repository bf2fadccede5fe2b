/*
 * Runs the purchases page: it loads products, suppliers and recent purchases together, shares them
 * with the tabs, and registers the purchase entered in the first one. Loads are numbered by
 * _guardia, so overlapping runs do not both apply their results. A registration passes through
 * _guardiaCompra, which can reload the history to find out whether a purchase sent without an
 * answer was recorded. Both flows are coroutines that can outlive the page, so they check a
 * QPointer after waiting and before touching any member. The error and success bars are shared by
 * the page's own messages and the guard's notices.
 */
#include "pages/compras/compras_page.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/offline/carga_catalogo.h"
#include "core/services/proveedor_service.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/esperar_con.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "pages/compras/compras_service.h"
#include "pages/compras/historial_compras.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/compras/ordenes_tab.h"

#include <QLabel>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorosignal.h>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr QRgb kFondoError = colores::rojoProfundo;
constexpr QRgb kFondoExito = colores::verdeProfundo;

QLabel *barra(QRgb fondo, const QString &nombre)
{
    auto *etiqueta = crearEtiqueta(QString());
    etiqueta->setObjectName(nombre);
    etiqueta->setContentsMargins(14, 10, 14, 10);
    // A label does not paint its palette's background by itself; without this the white text would
    // have no coloured bar behind it.
    etiqueta->setAutoFillBackground(true);
    QPalette paleta = etiqueta->palette();
    paleta.setColor(QPalette::Window, QColor(fondo));
    paleta.setColor(QPalette::WindowText, QColor(colores::blanco));
    etiqueta->setPalette(paleta);
    etiqueta->hide();
    return etiqueta;
}

} // namespace

ComprasPage::ComprasPage(QString companyId, QWidget *parent)
    : PaginaPestanas(Icono::recibo, colores::semilla, u"Compras"_s, parent),
      _companyId(std::move(companyId)), _servicio(std::make_unique<ComprasService>())
{
    setObjectName(u"comprasPage"_s);
    agregarRecargar([this] { lanzarSinEsperar(cargar()); });

    _barraError = barra(kFondoError, u"barraError"_s);
    pestanas()->agregarSobreContenido(_barraError);
    _barraExito = barra(kFondoExito, u"barraExito"_s);
    pestanas()->agregarSobreContenido(_barraExito);

    _nueva = new NuevaCompraTab;
    connect(_nueva, &NuevaCompraTab::registrarPedido, this,
            [this] { lanzarSinEsperar(registrarCompra()); });
    // The page keeps pointers to this tab and to the history and updates them after each load,
    // whichever tab is showing. The orders tab is built by a function instead and has to be looked
    // up.
    pestanas()->agregarPestanaViva(u"Nueva compra"_s, _nueva);
    // The orders tab starts with the lists the page holds at that moment.
    pestanas()->agregarPestana(u"Órdenes de compra"_s, [this] {
        return new OrdenesTab(_companyId, _servicio.get(), _catalogo, _proveedores);
    });
    _historial = new HistorialCompras;
    pestanas()->agregarPestanaViva(u"Historial"_s, _historial);

    _guardiaCompra = new GuardiaReenvio(_nueva->botonRegistrar(), nullptr, this);
    GuardiaReenvio::Recargar recargar =
        GuardiaReenvio::recargaDe(this, &ComprasPage::_recargarParaRevisar);
    // A purchase landed when the history holds a new one of the same supplier, reference and
    // lines, registered after it left (another PC may have registered the same one meanwhile);
    // the history lists the newest, so a purchase just made is always in it.
    GuardiaReenvio::AlEnviar alEnviar = [this] {
        // Taken at the moment of sending, because the reload replaces _compras and the form may
        // change before the answer is judged.
        QSet<QString> antes;
        for (const Compra &c : std::as_const(_compras))
            antes.insert(c.idCompra);
        const std::optional<QString> proveedor = _nueva->idProveedor();
        const QString referencia = _nueva->referencia().value_or(QString());
        LineasCompra lineas;
        for (const CompraLine &l : _nueva->lineas())
            lineas.append({l.producto().idProducto, l.cantidad()});
        // Sorted like the result of lineasDe, or the same goods entered in another order would not
        // be recognised.
        lineas = ordenarLineas(std::move(lineas));
        const QDateTime salida = instanteDeSalida();
        return GuardiaReenvio::Reconocer(
            [this, antes, proveedor, referencia, lineas, salida](int veces) {
                // Counts the new purchases with the same content in two groups: those the time
                // check places after the sending, and those that merely look alike. With two
                // matches, one of them timed before the sending, both counts are 1.
                int probadas = 0;
                int parecidas = 0;
                for (const Compra &c : std::as_const(_compras)) {
                    if (antes.contains(c.idCompra) || c.idProveedor != proveedor ||
                        c.referencia.value_or(QString()) != referencia || lineasDe(c) != lineas)
                        continue;
                    ++(creadoTrasSalida(c.fechaCompra, salida) ? probadas : parecidas);
                }
                return veredictoDeAltas(probadas, parecidas, veces);
            });
    };
    _guardiaCompra->establecerRevision(std::move(recargar), std::move(alEnviar));
    // The page is built anew each time it is opened: the same purchase typed again asks first.
    _guardiaCompra->recordarEn([this]() -> QString {
        // The key is made of the kind, supplier, reference and sorted lines, so the order of entry
        // does not matter. Supplier "P1", reference "F7" and lines "B 1", "A 2" give "compra",
        // "P1", "F7", "A 2", "B 1", one per row. Costs and prices are left out, so changing only
        // those still counts as the same purchase.
        QStringList lineas;
        for (const CompraLine &l : _nueva->lineas())
            lineas.append(l.producto().idProducto + u' ' + QString::number(l.cantidad()));
        lineas.sort();
        lineas.prepend(_nueva->referencia().value_or(QString()));
        lineas.prepend(_nueva->idProveedor().value_or(QString()));
        lineas.prepend(u"compra"_s);
        return lineas.join(u'\n');
    });
    // What the guard says of a purchase with no answer is the purchase's own: it goes when the
    // next one starts or another tab shows.
    connect(_guardiaCompra, &GuardiaReenvio::avisoCambiado, this,
            [this](const QString &texto, bool exito) {
                // A bar is emptied only when it still shows the guard's last text, so a message
                // the page has put there since then stays. The new text is remembered afterwards,
                // as the comparison needs the old one.
                if (_barraError->text() == _textoGuardia)
                    _mostrarError(QString());
                if (_barraExito->text() == _textoGuardia)
                    _mostrarExito(QString());
                _textoGuardia = texto;
                if (texto.isEmpty())
                    return;
                if (exito)
                    _mostrarExito(texto);
                else
                    _mostrarError(texto, true);
            });
    connect(_guardiaCompra, &GuardiaReenvio::guardada, this,
            [this] { _nueva->limpiarTrasRegistro(); });
    connect(pestanas(), &PestanasFrescas::pestanaMostrada, this,
            [this] { _guardiaCompra->limpiarAviso(); });
}

QCoro::Task<ResultadoRecarga> ComprasPage::_recargarParaRevisar()
{
    QPointer<ComprasPage> self(this);
    co_await cargar();
    // Another load may have started meanwhile, and cargaTerminada is also emitted by runs whose
    // results were not applied. The wait therefore repeats until no load is running, and only then
    // does _errorCarga describe the outcome.
    while (self && _guardia.cargando())
        co_await qCoro(this, &ComprasPage::cargaTerminada);
    if (!self)
        co_return ResultadoRecarga();
    co_return _errorCarga.isEmpty() ? ResultadoRecarga(true)
                                    : ResultadoRecarga::fallida(_errorCarga);
}

// Defined here because deleting the service through its unique_ptr needs the complete
// ComprasService type.
ComprasPage::~ComprasPage() = default;

OrdenesTab *ComprasPage::ordenesTab() const
{
    // Gives null while another tab is showing, so callers must check it.
    return qobject_cast<OrdenesTab *>(pestanas()->contenidoActual());
}

void ComprasPage::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Only the first showing loads; hiding and showing the page again keeps the lists it has.
    if (_mostrada)
        return;
    _mostrada = true;
    lanzarSinEsperar(cargar());
}

void ComprasPage::_mostrarError(const QString &texto, bool enAmbar)
{
    QPalette paleta = _barraError->palette();
    // The colour is set on every call, so a red error after an amber warning does not keep the
    // amber.
    paleta.setColor(QPalette::Window,
                    enAmbar ? colorDeMensaje(TipoMensaje::aviso) : QColor(kFondoError));
    _barraError->setPalette(paleta);
    _barraError->setText(texto);
    _barraError->setVisible(!texto.isEmpty());
}

void ComprasPage::_mostrarExito(const QString &texto)
{
    _barraExito->setText(texto);
    _barraExito->setVisible(!texto.isEmpty());
}

QCoro::Task<> ComprasPage::cargar()
{
    QPointer<ComprasPage> self(this);
    const int numero = _guardia.iniciar();
    // The amber warning of a purchase in doubt stays through the reload that tells about it.
    if (_textoGuardia.isEmpty() || _barraError->text() != _textoGuardia)
        _mostrarError(QString());
    indicarCarga(true);
    ProveedorService proveedores;
    ComprasService compras;
    const QString empresa = _companyId;
    // Shared by the three requests below. It lives in this coroutine's frame, like the services,
    // so all three tasks are awaited before any early return.
    std::exception_ptr falla;
    // Started together, then awaited one by one.
    QCoro::Task<std::optional<QList<Producto>>> tareaProductos =
        esperarCon(productosDelCatalogo(empresa, this), falla);
    QCoro::Task<std::optional<QList<Proveedor>>> tareaProveedores =
        esperarCon(proveedores.obtenerProveedores(empresa), falla);
    QCoro::Task<std::optional<QList<Compra>>> tareaCompras =
        esperarCon(compras.listarCompras(empresa, 30), falla);
    std::optional<QList<Producto>> listaProductos = co_await std::move(tareaProductos);
    std::optional<QList<Proveedor>> listaProveedores = co_await std::move(tareaProveedores);
    std::optional<QList<Compra>> listaCompras = co_await std::move(tareaCompras);
    // The search texts of a 20,000-product catalogue are built on the pool, not the UI thread.
    std::optional<CatalogoCompras> catalogo;
    // Checked only after the three awaits: returning earlier would destroy the services and the
    // failure slot while requests still use them.
    if (!self)
        co_return;
    // After any failure the catalogue is not built, as none of the lists will be applied.
    if (!falla && listaProductos) {
        auto armar = [lista = std::move(*listaProductos)]() mutable {
            return CatalogoCompras(std::move(lista));
        };
        auto tarea = enSegundoPlano(std::move(armar));
        catalogo = co_await std::move(tarea);
    }
    // Checked again because building the catalogue was another wait during which the page could
    // close.
    if (!self)
        co_return;
    // A run whose number the guard does not accept changes nothing on the page and leaves the
    // loading indicator to the run that is accepted.
    if (_guardia.terminar(numero)) {
        _errorCarga = falla ? mensajeDeError(falla) : QString();
        // On failure the tabs keep the lists of the last good load; only the error bar changes.
        if (falla) {
            reportarSalvoConexion(falla);
            _mostrarError(_errorCarga);
        } else {
            _catalogo = std::move(*catalogo);
            _proveedores = std::move(*listaProveedores);
            _compras = std::move(*listaCompras);
            _nueva->establecerDatos(_catalogo, _proveedores);
            // Only an orders tab on screen needs the new lists pushed to it; one built later
            // receives them from its factory.
            if (OrdenesTab *ordenes = ordenesTab())
                ordenes->establecerDatos(_catalogo, _proveedores);
            _historial->establecer(_compras);
        }
        indicarCarga(false);
    }
    // Comes after the guard is told, so that a waiter woken by it sees the updated loading state.
    emit cargaTerminada();
}

QCoro::Task<> ComprasPage::registrarCompra()
{
    // The cheap refusals come first, and validar() runs only for a click that can go ahead.
    if (_registrando || !_guardiaCompra->admiteClic() || !_nueva->validar())
        co_return;
    if (_nueva->lineas().isEmpty()) {
        _mostrarError(u"Agrega al menos un producto"_s);
        co_return;
    }
    QPointer<ComprasPage> self(this);
    const bool admitido = co_await _guardiaCompra->admitirEnvio();
    // admitirEnvio may wait for an answer, and a second click could have begun registering in that
    // time, so the flag is tested again before it is set.
    if (!self || !admitido || _registrando)
        co_return;
    _registrando = true;
    _nueva->establecerRegistrando(true);
    _mostrarError(QString());
    _mostrarExito(QString());
    QList<LineaCompraNueva> lineas;
    // Each line is sent with the amounts its texts give now, and with a sale price only when that
    // price is positive and changed.
    for (const CompraLine &l : _nueva->lineas())
        lineas.append(LineaCompraNueva{l.producto().idProducto, l.cantidad(), l.costoUnitario(),
                                       l.precioVentaNuevo()});
    const QString empresa = _companyId;
    const std::optional<QString> proveedor = _nueva->idProveedor();
    const std::optional<QString> referencia = _nueva->referencia();
    const bool cxp = _nueva->generarCxp();
    const qint64 dias = _nueva->diasCredito();
    const std::optional<QString> sinNotas; // a direct purchase carries no notes
    ComprasService *servicio = _servicio.get();
    const ResultadoEscritura resultado = co_await resultadoDe(
        servicio->registrarCompra(empresa, proveedor, referencia, sinNotas, cxp, dias, lineas));
    if (!self)
        co_return;
    if (!resultado.hecha()) {
        // Without an answer the guard reloads the history and says whether it was recorded;
        // the lines stay for the person to check.
        _mostrarError(mensajeDeError(resultado.falla), resultado.desconocida());
        _registrando = false;
        _nueva->establecerRegistrando(false);
        _guardiaCompra->terminar(resultado);
        co_return;
    } else {
        _guardiaCompra->terminar(resultado);
        // Cleared as soon as the purchase is recorded, before the reload, so a failed reload
        // cannot leave the recorded lines in the form.
        _nueva->limpiarTrasRegistro();
        _mostrarExito(u"Compra registrada y stock actualizado correctamente"_s);
        // _registrando stays true through this reload, so further clicks do nothing until it ends.
        // The success message also stays, because cargar only clears the error bar.
        co_await cargar();
        if (!self)
            co_return;
        // The history is shown even if the reload failed, since the purchase itself was recorded.
        pestanas()->mostrarPestana(historial);
    }
    _registrando = false;
    _nueva->establecerRegistrando(false);
}

} // namespace tvx
