/*
 * Shows the page's deliveries in three columns and lets a card act on its own delivery. The board
 * is rebuilt whole from the page's list, side by side or stacked according to the width, and batch
 * builders make the cards as the view nears them. An action that writes blocks the card's buttons,
 * passes the page's resend guard, sends, and on success waits for the board to reload. That reload
 * may delete the card in the middle of its own coroutine, so the card, the page and the guard are
 * held through QPointers across the waits.
 */
#include "pages/entregas/tablero_entregas.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/printing/pdf_builder.h"
#include "core/printing/printer_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/columna_por_tandas.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/entregas/dialogos_entrega.h"
#include "pages/entregas/entregas_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr int kAnchoAmplio = 900;

QLabel *icono16(Icono cual, const QColor &color)
{
    auto *etiqueta = new QLabel;
    etiqueta->setPixmap(pixmapIcono(cual, 16, color, etiqueta->devicePixelRatioF()));
    return etiqueta;
}

// The cash-on-delivery chip: what is owed while uncollected, what came in once collected.
QLabel *chipCod(const Entrega &e)
{
    const bool cobrado = e.cobrado;
    const QString texto = cobrado ? u"Cobrado %1"_s.arg(formatearMoneda(e.montoCobrado.value_or(0)))
                                  : u"COD %1"_s.arg(formatearMoneda(e.montoACobrar.value_or(0)));
    QLabel *chip = crearEtiqueta(texto);
    chip->setObjectName(u"chipCod"_s);
    chip->setProperty("estado", cobrado ? u"cobrado"_s : u"pendiente"_s);
    chip->setFont(fuente(tema::textoPequeno, QFont::Bold));
    return chip;
}

// A scroll area for a column, or for the three of them.
QScrollArea *desplazable(QWidget *contenido)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(contenido);
    return area;
}

} // namespace

// The page must already be able to give its width and its deliveries, because the board is built
// here and not on first show.
TableroEntregas::TableroEntregas(EntregasPage *pagina, QWidget *padre)
    : QWidget(padre), _pagina(pagina)
{
    _zona = new QVBoxLayout(this);
    _zona->setContentsMargins(0, 8, 0, 0);
    _ladoALado = _pagina->anchoAmplio();
    mostrar();
}

// Rebuilds only when the width crosses between the two arrangements; within one of them the
// layouts adapt by themselves. Rebuilding on each resize would throw away the cards already built
// and the scroll position.
void TableroEntregas::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    if (_pagina->anchoAmplio() != _ladoALado)
        mostrar();
}

// The page may have changed width while the board was hidden, so the arrangement is compared again
// on showing.
void TableroEntregas::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (_pagina->anchoAmplio() != _ladoALado)
        mostrar();
}

void TableroEntregas::mostrar()
{
    // The builders stop before the layout is emptied, so that none adds cards to a list that is
    // being taken away. They are then dropped from _tandas, which must not keep pointers to
    // builders made on the old scroll areas.
    for (ColumnaPorTandas *tandas : std::as_const(_tandas))
        tandas->detener();
    _tandas.clear();
    vaciarLayout(_zona);
    _ladoALado = _pagina->anchoAmplio();
    // Kept by the batches that build its cards later.
    const auto datos =
        std::make_shared<const ColumnasEntregas>(ColumnasEntregas::repartir(_pagina->entregas()));
    // Points into datos instead of copying the lists, so it is valid only while datos is held.
    // Code that keeps a Columna or its pointer past this method has to keep datos as well.
    struct Columna
    {
        QString titulo;
        QRgb color;
        const QList<Entrega> *entregas;
    };
    const std::array<Columna, 3> columnas{
        Columna{u"Por surtir"_s, colores::aviso, &datos->porSurtir},
        Columna{u"En camino"_s, colores::informacion, &datos->enCamino},
        Columna{u"Entregadas (recientes)"_s, colores::exito, &datos->entregadas}};
    // Only the cards near the view are built; the rest come a batch at a time as it scrolls.
    auto tarjetas = [this, datos](const QList<Entrega> *entregas) {
        // datos is captured although the body does not name it: it keeps alive the list that
        // entregas points into, even after the page has loaded another.
        return [this, datos, entregas](qsizetype i) -> QWidget * {
            return new TarjetaEntrega(_pagina, entregas->at(i));
        };
    };
    if (_ladoALado) {
        auto *fila = new QHBoxLayout;
        fila->setSpacing(12);
        for (const auto &c : columnas) {
            auto *columna = new QWidget;
            columna->setObjectName(u"columna"_s);
            auto *capas = new QVBoxLayout(columna);
            capas->setContentsMargins(0, 0, 0, 0);
            capas->setSpacing(8);
            // The head counts the whole column, not the cards built so far: with 200 deliveries
            // and 20 cards made it still reads 200.
            capas->addWidget(_cabeza(c.titulo, c.color, c.entregas->size()));
            auto *lista = new QVBoxLayout;
            lista->setSpacing(8);
            capas->addLayout(lista);
            // The stretch comes after the inner list, so later batches grow above it and a short
            // column stays at the top.
            capas->addStretch(1);
            QScrollArea *area = desplazable(columna);
            fila->addWidget(area, 1);
            auto *tandas = new ColumnaPorTandas(area, kTanda, area);
            // The three columns build in the same turn: each takes a third of half a frame.
            tandas->establecerPresupuesto(kPresupuesto / 3);
            tandas->mostrar(lista, c.entregas->size(), tarjetas(c.entregas));
            _tandas.append(tandas);
        }
        _zona->addLayout(fila, 1);
    } else {
        // One scroll area for the three columns: its rows are each column's head and cards in
        // turn, so the cards of a column come before the next column's head as it scrolls.
        struct Fila
        {
            const QList<Entrega> *entregas; // null for a head
            qsizetype indice;               // the column for a head, the card otherwise
        };
        // With 2, 0 and 1 deliveries the rows are head, card, card, head, head, card: six in all.
        // The three heads are there even for empty columns.
        QList<Fila> filas;
        for (qsizetype k = 0; k < 3; ++k) {
            filas.append({nullptr, k});
            for (qsizetype i = 0; i < columnas.at(k).entregas->size(); ++i)
                filas.append({columnas.at(k).entregas, i});
        }
        auto *lista = new QWidget;
        auto *apiladas = new QVBoxLayout(lista);
        apiladas->setContentsMargins(0, 0, 0, 0);
        // The gap depends on the kind of row, so each row brings its own top margin and the
        // layouts add none. Spacing here would be added on top of those gaps.
        apiladas->setSpacing(0);
        auto *cuerpo = new QVBoxLayout;
        cuerpo->setSpacing(0);
        apiladas->addLayout(cuerpo);
        apiladas->addStretch(1);
        QScrollArea *area = desplazable(lista);
        _zona->addWidget(area, 1);
        auto *tandas = new ColumnaPorTandas(area, kTanda, area);
        tandas->establecerPresupuesto(kPresupuesto);
        // Can run long after mostrar has returned, as the view scrolls, so it takes copies of
        // filas and columnas, and datos to keep their lists alive.
        auto crear = [this, datos, filas, columnas](qsizetype i) -> QWidget * {
            const Fila &f = filas.at(i);
            // The gaps of the stacked columns: 16 between two columns, 8 inside one.
            const int arriba = f.entregas ? 8 : (f.indice > 0 ? 16 : 0);
            QWidget *fila = nullptr;
            if (f.entregas) {
                fila = new TarjetaEntrega(_pagina, f.entregas->at(f.indice));
            } else {
                const Columna &c = columnas.at(f.indice);
                fila = _cabeza(c.titulo, c.color, c.entregas->size());
            }
            // Only the head of the first column has no gap above it, so it goes in without a
            // wrapper.
            if (arriba == 0)
                return fila;
            auto *conMargen = new QWidget;
            auto *capa = new QVBoxLayout(conMargen);
            capa->setContentsMargins(0, arriba, 0, 0);
            capa->addWidget(fila);
            return conMargen;
        };
        tandas->mostrar(cuerpo, filas.size(), crear);
        _tandas.append(tandas);
    }
}

// The notice for an empty column is part of the head, so an empty column needs no row of its own
// and both arrangements show it alike.
QWidget *TableroEntregas::_cabeza(const QString &titulo, QRgb color, qsizetype cantidad)
{
    auto *cabeza = new QWidget;
    auto *capas = new QVBoxLayout(cabeza);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(8);
    auto *fila = new QHBoxLayout;
    auto *punto = new QLabel(u"●"_s);
    colorearEtiqueta(punto, QColor(color));
    fila->addWidget(punto);
    QLabel *nombre = crearEtiqueta(titulo + u" ("_s + formatearEntero(cantidad) + u')');
    nombre->setObjectName(u"tituloColumna"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(nombre, QColor(color));
    fila->addWidget(nombre, 1);
    capas->addLayout(fila);
    if (cantidad == 0) {
        QLabel *vacio = crearEtiqueta(u"Sin entregas"_s);
        vacio->setObjectName(u"sinEntregas"_s);
        colorearEtiqueta(vacio, QColor(colores::gris));
        capas->addWidget(vacio);
    }
    return cabeza;
}

// Builders at 40 of 100, 10 of 10 and 0 of 5 leave 60 + 0 + 5 = 65. In the stacked arrangement the
// single builder's rows include the heads, so those not yet built count too.
qsizetype TableroEntregas::tarjetasPendientes() const
{
    qsizetype pendientes = 0;
    for (const ColumnaPorTandas *tandas : _tandas)
        pendientes += tandas->cantidad() - tandas->construidas();
    return pendientes;
}

void TableroEntregas::completarTandas()
{
    for (ColumnaPorTandas *tandas : std::as_const(_tandas))
        tandas->completarTanda();
}

// Builds everything in one go, wherever the view is. The inner loop ends only because a call to
// construirTanda adds rows; one that added none would keep it turning forever.
void TableroEntregas::construirTodas()
{
    for (ColumnaPorTandas *tandas : std::as_const(_tandas))
        while (tandas->construidas() < tandas->cantidad())
            tandas->construirTanda();
}

// The card keeps its own copy of the delivery and paints it once. A change of state reaches the
// screen only through a new card, when the board is rebuilt.
TarjetaEntrega::TarjetaEntrega(EntregasPage *pagina, Entrega entrega, QWidget *padre)
    : QFrame(padre), _pagina(pagina), _entrega(std::move(entrega))
{
    marcarComoTarjeta(this);
    // Refers to the member, because the parameter has already been moved from.
    const Entrega &e = _entrega;
    auto *capas = new QVBoxLayout(this);
    capas->setContentsMargins(12, 10, 12, 10);
    capas->setSpacing(6);

    auto *arriba = new QHBoxLayout;
    QLabel *folio = crearEtiqueta(e.folio.value_or(u"—"_s));
    folio->setObjectName(u"folio"_s);
    folio->setFont(fuente(tema::textoNormal, QFont::Bold));
    arriba->addWidget(folio, 1);
    QLabel *total = crearEtiqueta(formatearMoneda(e.totalVenta));
    total->setObjectName(u"totalEntrega"_s);
    arriba->addWidget(total);
    capas->addLayout(arriba);

    auto *cliente = new QHBoxLayout;
    auto *nombre = new EtiquetaRecortada(e.nombreCliente.value_or(u"Cliente mostrador"_s));
    cliente->addWidget(nombre, 1);
    if (e.requiereCobro)
        cliente->addWidget(chipCod(e));
    capas->addLayout(cliente);

    if (e.direccionEntrega) {
        auto *direccion = new QHBoxLayout;
        direccion->addWidget(icono16(Icono::ubicacion, QColor(colores::gris)));
        auto *texto = new EtiquetaRecortada(*e.direccionEntrega);
        texto->setObjectName(u"direccion"_s);
        direccion->addWidget(texto, 1);
        capas->addLayout(direccion);
    }

    auto *repartidor = new QHBoxLayout;
    repartidor->addWidget(icono16(Icono::persona, e.nombreRepartidor
                                                      ? colorEstadoEntrega(e.estado)
                                                      : colorConOpacidad(colores::gris, 0.5)));
    QString quien = u"Sin asignar"_s;
    // The name decides whether anyone is shown. A name without a user id reads "Repartidor A
    // (externo)"; an id without a name still reads "Sin asignar".
    if (e.nombreRepartidor)
        quien = *e.nombreRepartidor + (e.idRepartidor ? QString() : u" (externo)"_s);
    QLabel *conductor = crearEtiqueta(quien);
    conductor->setObjectName(u"repartidor"_s);
    repartidor->addWidget(conductor, 1);
    QLabel *fecha =
        crearEtiqueta(formatearInstante(e.fechaAsignacion.value_or(QDateTime()), u"dd/MM HH:mm"_s));
    fecha->setObjectName(u"fecha"_s);
    fecha->setFont(fuente(tema::textoPequeno));
    repartidor->addWidget(fecha);
    capas->addLayout(repartidor);

    auto *acciones = new QWidget;
    auto *flujo = new FlujoLayout(acciones, 6, 6);
    flujo->setContentsMargins(0, 0, 0, 0);
    const QString id = e.idEntrega;
    // `estado`: the state the action leaves, which alone proves it landed.
    const auto accion = [this, id](const QString &clave, const QString &estado,
                                   QCoro::Task<Entrega> (EntregasService::*metodo)(QString)) {
        // Makes the click handler for the three actions that need nothing but the id. They can
        // share it because their methods have the same signature, which the member pointer
        // requires.
        return [this, id, clave, estado, metodo] {
            // The request is wrapped in a function and not started here: a QCoro task begins
            // running when its coroutine is called, so calling it now would send it before the
            // guard had admitted it.
            std::function<QCoro::Task<Entrega>()> enviar = [this, id,
                                                            metodo]() -> QCoro::Task<Entrega> {
                return (_pagina->servicio()->*metodo)(id);
            };
            lanzarSinEsperar(ejecutar(clave, estado, enviar));
        };
    };
    if (e.puedeAsignar())
        flujo->addWidget(_miniBtn(e.nombreRepartidor ? u"Reasignar"_s : u"Asignar"_s,
                                  Icono::persona, TonoAccion::morado,
                                  [this] { lanzarSinEsperar(dialogoAsignar()); }));
    if (e.puedeIniciar())
        flujo->addWidget(_miniBtn(
            u"En camino"_s, Icono::camion, TonoAccion::informacion,
            accion(u"en camino"_s, estado_entrega::enCamino, &EntregasService::marcarEnCamino)));
    if (e.puedeEntregar())
        flujo->addWidget(_miniBtn(
            u"Entregado"_s, Icono::exito, TonoAccion::exito,
            accion(u"entregado"_s, estado_entrega::entregado, &EntregasService::marcarEntregado)));
    if (e.puedeAsignar())
        flujo->addWidget(
            _miniBtn(u"Cancelar"_s, Icono::cerrar, TonoAccion::error,
                     accion(u"cancelar"_s, estado_entrega::cancelada, &EntregasService::cancelar)));
    if (e.puedeConfirmarCobro())
        flujo->addWidget(_miniBtn(u"Confirmar cobro"_s, Icono::pagos, TonoAccion::exito,
                                  [this] { lanzarSinEsperar(dialogoConfirmarCobro()); }));
    // Offered in every state, unlike the buttons above, since it changes nothing in the delivery.
    flujo->addWidget(_miniBtn(u"Comprobante"_s, Icono::impresora, TonoAccion::gris,
                              [this] { lanzarSinEsperar(imprimirComprobante()); }));
    capas->addWidget(acciones);
}

// Card buttons must be made here: it ties the click to _ocupado and adds the button to _botones,
// through which _ocupar disables it. The text doubles as the key that boton searches for.
QPushButton *TarjetaEntrega::_miniBtn(const QString &texto, Icono cual, TonoAccion tono,
                                      std::function<void()> accion)
{
    auto *boton = new QPushButton(icono(cual, QColor(colorTono(tono))), texto);
    boton->setObjectName(u"accion"_s);
    boton->setProperty("tono", nombreTono(tono));
    boton->setCursor(Qt::PointingHandCursor);
    connect(boton, &QPushButton::clicked, this, [this, accion = std::move(accion)] {
        if (!_ocupado)
            accion();
    });
    _botones.append(boton);
    return boton;
}

// Compares the exact visible text, so "Asignar" is not found on a card that already has a driver
// and shows "Reasignar". Gives null when the delivery's state does not offer the action.
QPushButton *TarjetaEntrega::boton(const QString &texto) const
{
    for (QPushButton *b : _botones)
        if (b->text() == texto)
            return b;
    return nullptr;
}

// The flag is needed besides the disabled buttons because the dialogs and ejecutar can be called
// directly, and they test only the flag.
void TarjetaEntrega::_ocupar(bool ocupado)
{
    _ocupado = ocupado;
    for (QPushButton *b : _botones)
        b->setEnabled(!ocupado);
}

// Shown on the page and not on the card, since a reload may take the card away while the message
// is still up.
void TarjetaEntrega::_error(const QString &texto)
{
    if (_pagina)
        mostrarMensajeAcento(_pagina, texto, TipoMensaje::error);
}

// The one path for the card's writes. clave names the action, buscada is what the reloaded
// delivery must show to prove that it landed, and accion sends the request when called. The
// arguments are taken by value because the coroutine outlives the click that started it.
QCoro::Task<> TarjetaEntrega::ejecutar(QString clave, QString buscada,
                                       std::function<QCoro::Task<Entrega>()> accion)
{
    if (_ocupado || !_pagina)
        co_return;
    QPointer<TarjetaEntrega> self(this);
    QPointer<EntregasPage> pagina = _pagina;
    // The guard is asked of the page for this delivery and action, and does not belong to the
    // card, which a reload replaces.
    QPointer<GuardiaReenvio> guardia = pagina->guardiaAccion(_entrega.idEntrega, clave, buscada);
    if (!guardia->admiteClic())
        co_return;
    // Blocked before the guard's question, so no other action of this card can start while the
    // user is deciding. The paths below that leave a usable card must release it.
    _ocupar(true);
    // After one with no answer, asks before sending it again.
    const bool admitido = co_await guardia->admitirEnvio();
    if (!self)
        co_return;
    // accion reads the card's page pointer, so it is called right after this test, with no wait in
    // between that could make the test stale.
    if (!admitido || !guardia || !pagina) {
        _ocupar(false);
        co_return;
    }
    // A 2xx answer that cannot be read is reported inside: the write is done.
    const ResultadoEscritura resultado = co_await resultadoDe(accion());
    // Told before anything else and even if the card is gone: without it the guard would not learn
    // how the send ended.
    if (guardia)
        guardia->terminar(resultado);
    // The reload usually replaces this card, so self is tested again before the buttons are
    // released. If the card survived, it becomes usable again.
    if (resultado.hecha()) {
        // Off until the board shows the new state: a second click would act on the old one.
        if (pagina)
            co_await pagina->refrescarTablero();
        if (self)
            _ocupar(false);
        co_return;
    }
    if (!self || !pagina)
        co_return;
    // Nothing is known to have changed, so the buttons return at once instead of waiting for a
    // reload.
    _ocupar(false);
    // With no answer the guard says so in amber and reloads the board to tell whether it
    // landed; this card may go with it.
    if (!resultado.desconocida())
        mostrarMensajeAcento(pagina, mensajeDeError(resultado.falla),
                             tipoMensajeDeFalla(resultado.falla));
}

// Asks for the driver first and sends afterwards through ejecutar. The card is not marked busy
// while the dialog is open, so ejecutar tests the flag again once there is an answer.
QCoro::Task<> TarjetaEntrega::dialogoAsignar()
{
    if (_ocupado || !_pagina)
        co_return;
    QPointer<TarjetaEntrega> self(this);
    // The dialog is given the page and not the card, which a reload may remove while the dialog is
    // open. If that happens the choice is dropped by the test of self below.
    auto *dialogo = new DialogoAsignarRepartidor(_entrega, _pagina->repartidores(), _pagina);
    dialogo->setObjectName(u"dialogoAsignar"_s);
    const std::optional<AsignacionRepartidor> eleccion =
        co_await pedirDialogo(dialogo, &DialogoAsignarRepartidor::resultado);
    if (!self || !eleccion)
        co_return;
    const QString id = _entrega.idEntrega;
    const AsignacionRepartidor a = *eleccion;
    std::function<QCoro::Task<Entrega>()> asignar = [this, id, a] {
        return _pagina->servicio()->asignarRepartidor(id, a.idRepartidor, a.nombreExterno);
    };
    const QString clave = u"asignar"_s;
    // A reassignment may leave the delivery in the state it had, so the state proves nothing here;
    // the driver is what the review looks for.
    const QString buscada = huellaRepartidor(a.idRepartidor, a.nombreExterno);
    co_await ejecutar(clave, buscada, std::move(asignar));
}

// Follows the same path as the assignment: a dialog, then ejecutar. Closing the dialog without a
// result sends nothing.
QCoro::Task<> TarjetaEntrega::dialogoConfirmarCobro()
{
    if (_ocupado || !_pagina)
        co_return;
    QPointer<TarjetaEntrega> self(this);
    auto *dialogo = new DialogoConfirmarCobro(_entrega, _pagina);
    dialogo->setObjectName(u"dialogoCobro"_s);
    const std::optional<CobroConfirmado> cobro =
        co_await pedirDialogo(dialogo, &DialogoConfirmarCobro::resultado);
    if (!self || !cobro)
        co_return;
    const QString id = _entrega.idEntrega;
    // Copied so that the request holds the chosen values itself and does not depend on the dialog
    // or on this coroutine's optional.
    const CobroConfirmado c = *cobro;
    std::function<QCoro::Task<Entrega>()> confirmar = [this, id, c] {
        return _pagina->servicio()->confirmarCobro(id, c.metodo, c.monto);
    };
    const QString clave = u"cobro"_s;
    // Being collected is not one of the delivery states, so the method and the amount serve as the
    // proof that the confirmation landed.
    const QString buscada = huellaCobro(c.metodo, c.monto);
    co_await ejecutar(clave, buscada, std::move(confirmar));
}

// Changes nothing on the server, so it needs no guard and does not block the card; other actions
// stay available while it prints.
QCoro::Task<> TarjetaEntrega::imprimirComprobante()
{
    if (!_pagina)
        co_return;
    QPointer<TarjetaEntrega> self(this);
    // What the receipt needs is copied before the first wait. If the card is deleted meanwhile,
    // printing still goes on, and only the message at the end is skipped.
    const Entrega e = _entrega;
    const QString idEmpresa = _pagina->companyId();
    ImpresionService *tickets = _pagina->tickets();
    std::optional<ResultadoImpresion> resultado;
    std::exception_ptr falla;
    // Failures to get the company's data, to build the document or to print it that arrive as
    // exceptions all end in falla.
    try {
        EmpresaTicketInfo empresa = co_await tickets->obtenerDatosEmpresa(idEmpresa);
        // An unknown assignment date prints as "—".
        DocumentoPdf documento = PdfBuilder::comprobanteEntrega(
            e.direccionEntrega, empresa, e.fechaAsignacion.value_or(QDateTime()),
            e.folio.value_or(u"Sin folio"_s), e.nombreCliente, e.nombreRepartidor, e.totalVenta,
            e.notas);
        resultado = co_await PrinterService::imprimirConSistema(std::move(documento));
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    // Printing can fail in two ways: a result that is not ok, which may bring its own message, or
    // an exception. Only the exception goes to the error report; a good result shows nothing.
    if (resultado) {
        if (!resultado->ok)
            _error(resultado->mensaje.value_or(u"No se pudo imprimir"_s));
        co_return;
    }
    reportarSalvoConexion(falla);
    _error(mensajeDeError(falla));
}

} // namespace tvx
