/*
 * Shows the purchase orders still open and lets the user create, receive or cancel them, with a
 * coroutine started from a button for each action. Fresh data comes through cargar(), which asks
 * for pending and then partial orders, merges them with ordenar() and lets _pintar() rebuild the
 * cards from _ordenes. A write whose answer never came is checked by reloading and comparing the
 * list with what was sent, so _ordenes is both what is shown and the evidence for that check. The
 * tab can be destroyed during a wait, so its coroutines test a QPointer to themselves before
 * touching members again.
 */
#include "pages/compras/ordenes_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"
#include "pages/compras/compras_service.h"
#include "pages/compras/dialogo_nueva_orden.h"
#include "pages/compras/dialogo_recibir_orden.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <qcoro/qcorosignal.h>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// "Cerrar" or "Cancelar orden"; true only for the latter.
QCoro::Task<bool> confirmarCancelacion(QWidget *contexto, QString folio)
{
    // The dialog is a child of contexto and may be deleted with it while the coroutine waits,
    // hence the QPointer and the test before deleteLater().
    QPointer<QDialog> dialogo = new QDialog(contexto);
    dialogo->setObjectName(u"confirmarCancelacion"_s);
    QVBoxLayout *columna = armarDialogo(dialogo, u"Cancelar orden de compra"_s);
    auto *texto = crearEtiqueta(
        u"¿Seguro que deseas cancelar la orden %1? Esto no se puede deshacer."_s.arg(folio),
        dialogo);
    texto->setObjectName(u"mensaje"_s);
    texto->setFixedWidth(dialogMaxWidth(contexto, 420));
    columna->addWidget(texto);
    QHBoxLayout *botones = filaAcciones(columna);
    auto *cerrar = crearBoton(u"Cerrar"_s, VarianteBoton::texto, dialogo);
    cerrar->setObjectName(u"cerrar"_s);
    auto *confirmar = crearBoton(u"Cancelar orden"_s, VarianteBoton::lleno, dialogo);
    confirmar->setObjectName(u"cancelarOrden"_s);
    colorearBoton(confirmar, colores::error);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them. With both off, cancelling an order takes a deliberate click.
    cerrar->setAutoDefault(false);
    confirmar->setAutoDefault(false);
    QObject::connect(cerrar, &QPushButton::clicked, dialogo, &QDialog::reject);
    QObject::connect(confirmar, &QPushButton::clicked, dialogo, &QDialog::accept);
    botones->addWidget(cerrar);
    botones->addWidget(confirmar);
    // Suspends until the dialog closes. Only accept(), wired to the red button, yields Accepted.
    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    co_return resultado == QDialog::Accepted;
}

// First limit asked for in each state; cargar() doubles it while answers come back full.
constexpr qint64 kLimiteOrdenes = 50;

// An order as what it asks for: supplier, reference, and its lines as product, quantity and
// cost in any order. The key of the new-order write, and how a reload finds it.
QString firmaDeOrden(const std::optional<QString> &proveedor, const QString &referencia,
                     QStringList lineas)
{
    // Sorting makes the signature independent of the order in which lines were typed or returned.
    // Supplier and reference go in afterwards so that they keep their fixed places at the front.
    lineas.sort();
    lineas.prepend(referencia);
    // No supplier and an empty supplier id give the same signature.
    lineas.prepend(proveedor.value_or(QString()));
    return lineas.join(u'\n');
}

QString lineaDeFirma(const QString &idProducto, qint64 cantidad, double costo)
{
    // The cost is fixed at two decimals so that 12.5 typed and 12.50 returned read alike: product
    // p1, 3 pieces at 12.5 gives "p1 3 12.50".
    return idProducto + u' ' + QString::number(cantidad) + u' ' + QString::number(costo, 'f', 2);
}

QString firmaDeOrden(const Compra &orden)
{
    // Signature of an order as the server lists it. It must be built exactly like the dialog's
    // version below, or a saved order would never be recognised.
    QStringList lineas;
    for (const DetalleCompra &d : orden.detalles)
        lineas.append(lineaDeFirma(d.idProducto, d.cantidad, d.costoUnitario));
    return firmaDeOrden(orden.idProveedor, orden.referencia.value_or(QString()), lineas);
}

QString firmaDeOrden(const DialogoNuevaOrden &dialogo)
{
    // Signature of what the dialog holds at the moment of the call; editing the form changes the
    // next result. The reference is trimmed here.
    QStringList lineas;
    for (const CompraLine &l : dialogo.lineas())
        lineas.append(lineaDeFirma(l.producto().idProducto, l.cantidad(), l.costoUnitario()));
    return firmaDeOrden(dialogo.proveedor()->valor(), dialogo.campoReferencia()->texto().trimmed(),
                        lineas);
}

} // namespace

OrdenesTab::OrdenesTab(QString companyId, ComprasService *servicio, CatalogoCompras catalogo,
                       QList<Proveedor> proveedores, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicio(servicio),
      _catalogo(std::move(catalogo)), _proveedores(std::move(proveedores))
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(10);
    auto *cabecera = new QHBoxLayout;
    _encabezado = new QLabel;
    _encabezado->setObjectName(u"encabezado"_s);
    _encabezado->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabecera->addWidget(_encabezado);
    _indicador = new IndicadorCircular(18);
    _indicador->hide();
    cabecera->addWidget(_indicador);
    cabecera->addStretch(1);
    _nueva = crearBoton(u"Nueva orden"_s);
    _nueva->setObjectName(u"nuevaOrden"_s);
    _nueva->setIcon(icono(Icono::agregar, QColor(colores::sobrePrimario)));
    // The click handler cannot wait for a coroutine, so the task is launched and left to finish by
    // itself. The buttons on the cards do the same.
    connect(_nueva, &QPushButton::clicked, this, [this] { lanzarSinEsperar(nuevaOrden()); });
    cabecera->addWidget(_nueva);
    raiz->addLayout(cabecera);

    _error = crearEtiqueta(QString());
    _error->setObjectName(u"error"_s);
    colorearEtiqueta(_error, QColor(colores::error));
    _error->hide();
    raiz->addWidget(_error);

    _vacio = crearEtiqueta(QString());
    _vacio->setObjectName(u"vacio"_s);
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    // This label and the list below both take the spare height; _pintar() shows just one of them
    // at a time.
    raiz->addWidget(_vacio, 1);

    _lista = new ListaPaginada([this] { _pintar(); });
    raiz->addWidget(_lista, 1);

    // _pintar() touches the heading, spinner, empty text and list, so it can run only once all of
    // them exist. The first load starts after that.
    _pintar();
    lanzarSinEsperar(cargar());
}

QList<Compra> OrdenesTab::ordenar(QList<Compra> pendientes, const QList<Compra> &parciales)
{
    // Pending orders go in first, and the stable sort keeps them ahead of partial ones with the
    // same date.
    pendientes.append(parciales);
    std::stable_sort(pendientes.begin(), pendientes.end(), [](const Compra &a, const Compra &b) {
        const bool conA = a.fechaCompra && a.fechaCompra->isValid();
        const bool conB = b.fechaCompra && b.fechaCompra->isValid();
        // When just one order has a valid date, that one goes first, which sends undated orders to
        // the end.
        if (conA != conB)
            return conA;
        // Two undated orders compare as equal, and their null dates are never dereferenced.
        return conA && *a.fechaCompra > *b.fechaCompra;
    });
    return pendientes;
}

void OrdenesTab::establecerDatos(CatalogoCompras catalogo, QList<Proveedor> proveedores)
{
    _catalogo = std::move(catalogo);
    _proveedores = std::move(proveedores);
    _pintar(); // the cards name their suppliers
}

QCoro::Task<> OrdenesTab::cargar()
{
    QPointer<OrdenesTab> self(this);
    // The number identifies this load, as another may start before it ends. It is taken before
    // _pintar() so that cargando() is already true and the spinner shows.
    const int numero = _guardia.iniciar();
    _error->hide();
    _pintar();
    std::optional<QList<Compra>> ordenes;
    std::exception_ptr falla;
    try {
        ComprasService *servicio = _servicio;
        const QString empresa = _companyId;
        // The list has no offset: an answer as long as asked may hide older open orders, so it
        // is asked again for twice as many until it comes back shorter.
        QList<Compra> porEstado[2];
        const QString estados[2] = {Compra::estadoPendiente(), Compra::estadoParcial()};
        for (int i = 0; i < 2; ++i) {
            // Each state starts again from 50. With 70 pending orders, the first answer has 50,
            // not fewer than asked, so 100 are requested; 70 come back and the loop ends. An empty
            // answer ends it at once.
            for (qint64 limite = kLimiteOrdenes;; limite *= 2) {
                const std::optional<QString> estado = estados[i];
                porEstado[i] = co_await servicio->listarCompras(empresa, limite, estado);
                // Checked after each request, before the next turn goes on for a tab that no
                // longer exists.
                if (!self)
                    co_return;
                if (porEstado[i].size() < limite)
                    break;
            }
        }
        // Reached only when both states were read in full. A failure in either leaves ordenes
        // empty, so half a list is never shown as the whole.
        ordenes = ordenar(std::move(porEstado[0]), porEstado[1]);
    } catch (...) {
        // Kept rather than handled here, so that the check on self comes before any widget is
        // touched.
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    // Only a load whose number the guard still accepts may change the list, the error or
    // _cargaFallida; the outcome of any other is dropped.
    if (_guardia.terminar(numero)) {
        _cargaFallida = !ordenes;
        // On failure _ordenes is left alone, so the orders from the last good load stay on screen
        // under the error.
        if (ordenes) {
            _ordenes = std::move(*ordenes);
        } else {
            reportarSalvoConexion(falla);
            _error->setText(mensajeDeError(falla));
            _error->show();
        }
        _pintar();
    }
    // Emitted for dropped loads as well, because _recargarParaRevisar() waits on this signal and
    // checks again each time whether a load is still running.
    emit cargaTerminada();
}

QString OrdenesTab::nombreProveedor(const std::optional<QString> &idProveedor) const
{
    // An order without a supplier and one whose supplier is not in _proveedores read differently:
    // "Sin proveedor" for the first, the generic "Proveedor" for the second.
    if (!idProveedor)
        return u"Sin proveedor"_s;
    for (const Proveedor &p : _proveedores)
        if (p.idProveedor == *idProveedor)
            return p.nombre;
    return u"Proveedor"_s;
}

void OrdenesTab::_pintar()
{
    // Counts the whole list, whichever cards are on display.
    _encabezado->setText(u"%1 orden(es) pendiente(s)"_s.arg(formatearEntero(_ordenes.size())));
    _indicador->setVisible(cargando());
    _tarjetas =
        _lista->mostrarPagina(_ordenes, [this](const Compra &orden) { return _tarjeta(orden); });
    // The text matters only while there are no orders. Reloading over existing ones keeps the
    // cards in view, and the spinner alone tells of the load.
    _vacio->setText(cargando() ? u"Cargando..."_s : u"Sin órdenes pendientes de recibir"_s);
    _vacio->setVisible(_ordenes.isEmpty());
    _lista->setVisible(!_ordenes.isEmpty());
}

QWidget *OrdenesTab::_tarjeta(const Compra &orden)
{
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"tarjetaOrden"_s);
    marcarComoTarjeta(tarjeta);
    auto *columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(16, 12, 16, 12);
    columna->setSpacing(8);

    auto *arriba = new QHBoxLayout;
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *folio = new EtiquetaRecortada(orden.folio.value_or(u"—"_s));
    folio->setObjectName(u"folio"_s);
    folio->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(folio);
    auto *proveedor = new EtiquetaRecortada(nombreProveedor(orden.idProveedor));
    proveedor->setObjectName(u"proveedor"_s);
    colorearEtiqueta(proveedor, QColor(colores::textoSecundario));
    textos->addWidget(proveedor);
    arriba->addLayout(textos, 1);
    const bool parcial = orden.estado == Compra::estadoParcial();
    auto *estado = new EtiquetaInsignia(orden.estado.toUpper(),
                                        parcial ? colores::informacion : colores::aviso);
    estado->setProperty("color", QColor(parcial ? colores::informacion : colores::aviso));
    arriba->addWidget(estado, 0, Qt::AlignTop);
    columna->addLayout(arriba);

    // Pieces are added up over all lines: 10 ordered with 4 received, plus 5 ordered with none
    // received, reads "4 de 15".
    qint64 pedidas = 0;
    qint64 recibidas = 0;
    for (const DetalleCompra &d : orden.detalles) {
        pedidas += d.cantidad;
        recibidas += d.cantidadRecibida;
    }
    auto *avance = crearEtiqueta(u"%1 de %2 piezas recibidas · Total: %3"_s.arg(
        formatearEntero(recibidas), formatearEntero(pedidas), formatearMoneda(orden.total)));
    avance->setObjectName(u"avance"_s);
    columna->addWidget(avance);

    auto *acciones = new QHBoxLayout;
    acciones->addStretch(1);
    // Cancelling is offered only while the order is pending; once partly received it can only be
    // received further.
    if (orden.estado == Compra::estadoPendiente()) {
        auto *cancelar = crearBoton(u"Cancelar"_s, VarianteBoton::contorno);
        cancelar->setObjectName(u"cancelar"_s);
        colorearBoton(cancelar, colores::error);
        // The order is captured by value, since a reload replaces _ordenes while the card may
        // still be there. The explicit this-> is needed because the local button hides the method
        // of the same name.
        connect(cancelar, &QPushButton::clicked, this,
                [this, orden] { lanzarSinEsperar(this->cancelar(orden)); });
        acciones->addWidget(cancelar);
    }
    auto *recibir = crearBoton(u"Recibir"_s, VarianteBoton::tonal);
    recibir->setObjectName(u"recibir"_s);
    recibir->setIcon(icono(Icono::caja));
    connect(recibir, &QPushButton::clicked, this,
            [this, orden] { lanzarSinEsperar(this->recibir(orden)); });
    acciones->addWidget(recibir);
    columna->addLayout(acciones);
    return tarjeta;
}

QCoro::Task<> OrdenesTab::nuevaOrden()
{
    QPointer<OrdenesTab> self(this);
    auto *dialogo = new DialogoNuevaOrden(_companyId, _servicio, _catalogo, _proveedores, this);
    // Landed when orders like the one sent are listed, one for each send that may have landed,
    // that the server made after the first send left (every open order is listed, so one made
    // then always is). One new to the list but maybe older (another PC's, an earlier send's
    // landing late) proves nothing.
    std::function<const QList<Compra> &()> lista = [this]() -> const QList<Compra> & {
        // The return type is spelled out above because a plain lambda would return a copy, and the
        // reference handed on would then point to a temporary.
        return _ordenes;
    };
    const auto id = [](const Compra &c) { return c.idCompra; };
    // Works in two steps: calling the outer function reads the dialog and freezes its signature,
    // and the function it returns compares listed orders with that frozen text, whatever the form
    // holds later.
    std::function<std::function<bool(const Compra &)>()> firma = [dialogo] {
        const QString enviada = firmaDeOrden(*dialogo);
        return std::function<bool(const Compra &)>(
            [enviada](const Compra &c) { return firmaDeOrden(c) == enviada; });
    };
    std::function<std::optional<QDateTime>(const Compra &)> creadaEn = [](const Compra &c) {
        return c.fechaCompra;
    };
    GuardiaReenvio::AlEnviar alEnviar =
        reconocerAlta(std::move(lista), id, std::move(firma), std::move(creadaEn));
    dialogo->guardia()->establecerRevision(
        GuardiaReenvio::recargaDe(this, &OrdenesTab::_recargarParaRevisar), std::move(alEnviar));
    // The dialog and the tab are built anew: the same order typed again asks first.
    dialogo->guardia()->recordarEn(
        [dialogo]() -> QString { return u"orden\n"_s + firmaDeOrden(*dialogo); });
    const Guardado creada = co_await esperarGuardado(dialogo);
    // Without a save reported by the dialog there is nothing new to show, so the list is not
    // reloaded.
    if (!self || !creada)
        co_return;
    // A save found out by the reload check is announced here.
    if (creada.porRevision)
        mostrarMensajeAcento(this, GuardiaReenvio::textoGuardada(), TipoMensaje::exito);
    co_await cargar();
}

QCoro::Task<> OrdenesTab::recibir(Compra orden)
{
    QPointer<OrdenesTab> self(this);
    // Copied before the order is moved into the dialog on the next line; reading it from orden
    // afterwards would find a moved-from value.
    const QString idOrden = orden.idCompra;
    auto *dialogo = new DialogoRecibirOrden(_servicio, std::move(orden), this);
    // Landed when each line sent gained what was sent, once for each send that may have landed.
    // An order fully received leaves the list of open ones.
    auto reconocer = [dialogo, idOrden](const QList<Compra> &antes, const QList<Compra> &ahora,
                                        int veces) {
        // Finds this order in a list, or returns null. The pointer refers into the list passed in
        // and is good only while that list is unchanged.
        const auto buscar = [&idOrden](const QList<Compra> &lista) -> const Compra * {
            for (const Compra &c : lista)
                if (c.idCompra == idOrden)
                    return &c;
            return nullptr;
        };
        const Compra *previa = buscar(antes);
        const Compra *actual = buscar(ahora);
        // Without the order as it was before the send there is nothing to measure a gain against.
        if (!previa)
            return Reconocimiento::noAparece;
        const QList<LineaRecibida> enviadas = dialogo->lineasEnviadas();
        // Having left the list proves the save only if what was sent would have completed the
        // order. With 6 pieces pending, sending 6 counts as saved; sending 4 does not, as
        // something else must have closed it.
        if (!actual) {
            qint64 pendientes = 0;
            for (const DetalleCompra &d : previa->detalles)
                pendientes += d.cantidadPendiente();
            qint64 sumadas = 0;
            for (const LineaRecibida &l : enviadas)
                sumadas += l.cantidadRecibidaAhora;
            return sumadas == pendientes ? Reconocimiento::guardada : Reconocimiento::noAparece;
        }
        // Done before the lines are compared, so the dialog gets the reloaded order even when the
        // send turns out not to have landed.
        dialogo->actualizarOrden(*actual);
        for (const LineaRecibida &l : enviadas) {
            // -1 stands for a line not found, which a real count cannot be confused with.
            qint64 antesRecibidas = -1;
            qint64 ahoraRecibidas = -1;
            for (const DetalleCompra &d : previa->detalles)
                if (d.idDetalleCompra == l.idDetalleCompra)
                    antesRecibidas = d.cantidadRecibida;
            for (const DetalleCompra &d : actual->detalles)
                if (d.idDetalleCompra == l.idDetalleCompra)
                    ahoraRecibidas = d.cantidadRecibida;
            // The match is exact: 4 received before and 3 sent must now read 7 for one landed
            // send, or 10 when veces is 2. Any other figure, such as one altered by a reception
            // elsewhere, proves nothing.
            if (antesRecibidas < 0 ||
                ahoraRecibidas != antesRecibidas + veces * l.cantidadRecibidaAhora)
                return Reconocimiento::noAparece;
        }
        return Reconocimiento::guardada;
    };
    _revisarConRecarga(dialogo, std::move(reconocer));
    // Opened anew for the next try: a reception of this order in doubt asks first.
    dialogo->guardia()->recordarEn(u"recepción\n"_s + idOrden);
    const Guardado recibida = co_await esperarGuardado(dialogo);
    if (!self || !recibida)
        co_return;
    if (recibida.porRevision)
        mostrarMensajeAcento(this, GuardiaReenvio::textoGuardada(), TipoMensaje::exito);
    co_await cargar();
}

void OrdenesTab::_revisarConRecarga(
    DialogoGuardado *dialogo,
    std::function<Reconocimiento(const QList<Compra> &, const QList<Compra> &, int)> reconocer)
{
    // The functions below are kept by the dialog's guard and run later, so they hold a QPointer to
    // the tab and test it on each call.
    QPointer<OrdenesTab> self(this);
    GuardiaReenvio::Recargar recargar =
        GuardiaReenvio::recargaDe(this, &OrdenesTab::_recargarParaRevisar);
    GuardiaReenvio::AlEnviar alEnviar = [self, reconocer = std::move(reconocer)] {
        if (!self)
            return GuardiaReenvio::Reconocer();
        // A copy, because cargar() replaces _ordenes and the comparison needs the list as it stood
        // at this point. QList shares its data, so the copy costs little.
        const QList<Compra> antes = self->_ordenes;
        // Runs after the reload: antes is the frozen list, self->_ordenes the fresh one.
        return GuardiaReenvio::Reconocer([self, reconocer, antes](int veces) {
            return self ? reconocer(antes, self->_ordenes, veces) : Reconocimiento::noAparece;
        });
    };
    dialogo->guardia()->establecerRevision(std::move(recargar), std::move(alEnviar));
}

QCoro::Task<ResultadoRecarga> OrdenesTab::_recargarParaRevisar()
{
    QPointer<OrdenesTab> self(this);
    co_await cargar();
    // Another load may have started meanwhile and made this one stale. Waiting until none is
    // running means _cargaFallida and _ordenes speak of the latest outcome.
    while (self && _guardia.cargando())
        co_await qCoro(this, &OrdenesTab::cargaTerminada);
    if (!self)
        co_return ResultadoRecarga();
    // cargar() wrote the error text together with the flag, so the label holds the reason for this
    // failure.
    co_return _cargaFallida ? ResultadoRecarga::fallida(_error->text()) : ResultadoRecarga(true);
}

QCoro::Task<> OrdenesTab::cancelar(Compra orden)
{
    QPointer<OrdenesTab> self(this);
    const bool si = co_await confirmarCancelacion(this, orden.folio.value_or(QString()));
    if (!self || !si)
        co_return;
    // It may be cancelled without an answer: then it has left the list of open orders.
    const QString id = orden.idCompra;
    // Evaluated when called, so it looks at the list as reloaded by then.
    std::function<bool()> cancelada = [this, id] {
        return std::none_of(_ordenes.cbegin(), _ordenes.cend(),
                            [&id](const Compra &c) { return c.idCompra == id; });
    };
    // Prepared before the request leaves, so that a lost answer finds its check ready. The guard
    // may be gone by the time the request ends, hence the QPointer.
    QPointer<GuardiaReenvio> revision = guardiaDeEscrituraSuelta(
        _revisionCancelar, this, GuardiaReenvio::recargaDe(this, &OrdenesTab::_recargarParaRevisar),
        std::move(cancelada));
    // The card's buttons stay off while the request runs: one cancellation at a time.
    setEnabled(false);
    std::exception_ptr falla;
    try {
        ComprasService *servicio = _servicio;
        co_await escrituraHecha(servicio->cancelarOrden(id));
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    // Comes before the outcomes are told apart, so that none of them leaves the tab disabled.
    setEnabled(true);
    if (!falla) {
        // The order vanishing from the reloaded list is the confirmation; no message is shown.
        lanzarSinEsperar(cargar());
        co_return;
    }
    reportarSalvoConexion(falla);
    if (esResultadoDesconocido(falla)) {
        // Said in amber now; the reloaded list then shows whether it was cancelled.
        if (revision)
            revision->terminar(ResultadoEscritura::de(falla));
        co_return;
    }
    // Closes the message still showing, so that the new one takes its place.
    if (BarraMensaje *anterior = barraActual(this))
        anterior->cerrar();
    // Reached only when the failure is a definite one; the list stays as it was.
    new BarraMensaje(this, QString(), mensajeDeError(falla), QColor(kRojoPeligro), std::nullopt,
                     BarraMensaje::duracionNormal);
}

} // namespace tvx
