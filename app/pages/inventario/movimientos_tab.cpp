/*
 * Loads stock movements for a period, a type and an optional product, and draws them as cards.
 * Picking a period or type, or switching product, stores the new value, goes back to the first
 * page and starts cargar(), which reads the fields as they stand and repaints before and after its
 * wait. A number from _guardia decides whether an answer may still be applied. Removing the
 * product filter goes out through the page's callback and comes back as establecerFiltro(). A
 * recorded adjustment ends in another cargar().
 */
#include "pages/inventario/movimientos_tab.h"

#include "core/services/inventario_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/ayuda_pagina.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "pages/inventario/dialogo_ajuste_inventario.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// A type other than "entrada" or "salida" falls through to the pencil. etiquetaTipo() and
// colorTipo() fall back to the adjustment look in the same way, so a card always gets an icon, a
// label and a colour that agree.
Icono iconoTipo(const QString &tipo)
{
    if (tipo == u"entrada"_s)
        return Icono::chevronAbajo;
    if (tipo == u"salida"_s)
        return Icono::chevronArriba;
    return Icono::editar;
}

QString etiquetaTipo(const QString &tipo)
{
    if (tipo == u"entrada"_s)
        return u"ENTRADA"_s;
    if (tipo == u"salida"_s)
        return u"SALIDA"_s;
    return u"AJUSTE"_s;
}

QLabel *lineaTenue(const QString &texto, QRgb color, QWidget *padre)
{
    auto *linea = crearEtiqueta(texto, padre);
    linea->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(linea, QColor(color));
    return linea;
}

} // namespace

QString MovimientosTab::textoAyuda()
{
    return u"Es el historial completo de entradas, salidas y ajustes de inventario, con fecha, "
           "hora, quién lo hizo y por qué, ya sea venta, compra, devolución, garantía, cancelación "
           "o ajuste manual. Es el registro detallado y cronológico de todo lo que mueve el stock, "
           "de cualquier producto.\n\n"
           "A diferencia de la pestaña Sin movimiento, que solo lista productos quietos, aquí ves "
           "el detalle línea por línea de cada movimiento.\n\n"
           "Desde aquí también registras un ajuste manual de stock, por ejemplo tras un conteo "
           "físico que no coincide con lo que el sistema cree que hay."_s;
}

QRgb MovimientosTab::colorTipo(const QString &tipo)
{
    if (tipo == u"entrada"_s)
        return colores::exito;
    if (tipo == u"salida"_s)
        return colores::error;
    return colores::celesteOscuro;
}

QString MovimientosTab::textoInsignia(const MovimientoInventario &m)
{
    // An adjustment can go either way, so a positive one gets an explicit plus; an adjustment of 0
    // gets none. For entries and exits the label already tells the direction.
    const bool conMas = m.tipo == u"ajuste"_s && m.cantidad > 0;
    return etiquetaTipo(m.tipo) + u" · "_s + (conMas ? u"+"_s : QString()) +
           formatearEntero(m.cantidad);
}

MovimientosTab::MovimientosTab(QString companyId, InventarioService *inventario,
                               std::optional<FiltroProductoMovimientos> filtro,
                               std::function<void()> quitarFiltro, QWidget *padre)
    : PestanaInventario(padre), _companyId(std::move(companyId)), _inventario(inventario),
      _filtro(std::move(filtro)), _quitarFiltro(std::move(quitarFiltro))
{
    setObjectName(u"movimientosTab"_s);
    auto *herramientas = new QWidget;
    auto *fila = new QHBoxLayout(herramientas);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(botonAyuda(textoAyuda(), u"Movimientos"_s));
    fila->addStretch(1);
    _ajuste = crearBoton(u"Registrar ajuste"_s, VarianteBoton::lleno);
    _ajuste->setObjectName(u"registrarAjuste"_s);
    _ajuste->setIcon(icono(Icono::editar, QColor(colores::sobrePrimario)));
    // The click does not wait for the coroutine, which may outlive this tab; abrirDialogoAjuste()
    // therefore keeps its own QPointer to it.
    connect(_ajuste, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(abrirDialogoAjuste()); });
    fila->addWidget(_ajuste);
    agregarArriba(herramientas);

    _chip = new QFrame;
    _chip->setObjectName(u"chipProducto"_s);
    marcarComoTarjeta(_chip);
    // Maximum keeps the chip no wider than its content instead of letting the column stretch it
    // across the tab.
    _chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *filaChip = new QHBoxLayout(_chip);
    filaChip->setContentsMargins(10, 4, 4, 4);
    filaChip->setSpacing(6);
    auto *iconoFiltro = new QLabel(_chip);
    iconoFiltro->setPixmap(
        pixmapIcono(Icono::filtro, 16, QColor(colores::primario), devicePixelRatioF()));
    filaChip->addWidget(iconoFiltro);
    _textoChip = new EtiquetaRecortada(QString(), _chip);
    _textoChip->setMaximumWidth(360);
    filaChip->addWidget(_textoChip, 1);
    _quitar = new QToolButton(_chip);
    _quitar->setObjectName(u"quitarFiltro"_s);
    _quitar->setToolTip(u"Quitar filtro"_s);
    _quitar->setIcon(icono(Icono::cerrar));
    _quitar->setAutoRaise(true);
    // The chip does not touch _filtro itself: the page owns the filter, clears its own copy and
    // then calls establecerFiltro(), so both stay equal. Without a callback the click does
    // nothing.
    connect(_quitar, &QToolButton::clicked, this, [this] {
        if (_quitarFiltro)
            _quitarFiltro();
    });
    filaChip->addWidget(_quitar);
    agregarArriba(_chip);

    auto *opciones = new QWidget;
    auto *flujo = new FlujoLayout(opciones, 10, 8);
    flujo->addWidget(crearEtiqueta(u"Últimos:"_s));
    // Copied into both combo callbacks, since this local is gone by the time they run. They must
    // store the new value before calling it, because cargar() reads _dias and _tipo as it starts.
    const auto elegido = [this] {
        lote().reiniciar();
        lanzarSinEsperar(cargar());
    };
    _periodo = crearEleccion(
        {{u"7 días"_s, 7}, {u"30 días"_s, 30}, {u"90 días"_s, 90}, {u"1 año"_s, 365}}, 1,
        [this, elegido](const QVariant &dias) {
            _dias = dias.toLongLong();
            elegido();
        });
    _periodo->setObjectName(u"periodo"_s);
    flujo->addWidget(_periodo);
    flujo->addWidget(crearEtiqueta(u"Tipo:"_s));
    // "Todos" sends no type.
    _tipoCombo = crearEleccion({{u"Todos"_s, QVariant()},
                                {u"Entradas"_s, u"entrada"_s},
                                {u"Salidas"_s, u"salida"_s},
                                {u"Ajustes"_s, u"ajuste"_s}},
                               0, [this, elegido](const QVariant &tipo) {
                                   _tipo = tipo.isValid() ? std::optional<QString>(tipo.toString())
                                                          : std::nullopt;
                                   elegido();
                               });
    _tipoCombo->setObjectName(u"tipo"_s);
    flujo->addWidget(_tipoCombo);
    _cantidad = crearEtiqueta(QString());
    _cantidad->setObjectName(u"cantidad"_s);
    flujo->addWidget(_cantidad);
    flujo->addWidget(crearIndicador());
    agregarArriba(opciones);

    // These come last on purpose: cargar() runs up to its first wait inside this call and paints
    // on the way, so the widgets that pintar() uses must already exist.
    _mostrarChip();
    lanzarSinEsperar(cargar());
}

// The label's minimum width follows the text but is capped at its maximum: a text 200 pixels wide
// gives 204, one of 500 gives 360. Without a filter the text is emptied too, so no old name is
// left in the hidden chip.
void MovimientosTab::_mostrarChip()
{
    _chip->setVisible(_filtro.has_value());
    const QString texto = _filtro ? u"Producto: %1"_s.arg(_filtro->nombre) : QString();
    _textoChip->establecerTexto(texto);
    // Its whole text up to the chip's limit; longer names are cut with an ellipsis.
    _textoChip->setMinimumWidth(qMin(_textoChip->fontMetrics().horizontalAdvance(texto) + 4,
                                     _textoChip->maximumWidth()));
}

void MovimientosTab::establecerFiltro(std::optional<FiltroProductoMovimientos> filtro)
{
    // Reduces a filter to its product id, so that a changed name alone updates the chip without a
    // new load. Two absent filters also compare equal, so clearing an empty filter loads nothing.
    const auto id = [](const std::optional<FiltroProductoMovimientos> &f) {
        return f ? std::optional<QString>(f->idProducto) : std::nullopt;
    };
    // Has to be worked out before the move below overwrites the old filter.
    const bool otroProducto = id(filtro) != id(_filtro);
    _filtro = std::move(filtro);
    _mostrarChip();
    if (!otroProducto)
        return;
    lote().reiniciar();
    lanzarSinEsperar(cargar());
}

// Fetches with the current choices and replaces the list on success. On failure the earlier
// movements stay in _movimientos and only _error is set; pintar() passes both on.
QCoro::Task<> MovimientosTab::cargar()
{
    // The tab can be destroyed during the wait, for example when another tab is shown, and the
    // coroutine would then resume with a dangling this.
    QPointer<MovimientosTab> self(this);
    const int numero = _guardia.iniciar();
    // Drops the previous failure and repaints at once, so the loading state shows while the
    // request is under way.
    _error.reset();
    pintar();
    std::optional<QList<MovimientoInventario>> movimientos;
    std::exception_ptr falla;
    // Taken before the wait, so the request carries the product chosen when this load began.
    const std::optional<QString> idProducto =
        _filtro ? std::optional<QString>(_filtro->idProducto) : std::nullopt;
    try {
        movimientos = co_await _inventario->obtenerMovimientos(_companyId, _dias, idProducto, _tipo);
    } catch (...) {
        // The exception is only kept here; turning it into a message waits until the checks below
        // have passed, so a discarded load shows no error.
        falla = std::current_exception();
    }
    // self is tested first because _guardia is a member of the tab. A load that terminar() turns
    // down leaves list and error untouched.
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (movimientos)
        _movimientos = std::move(*movimientos);
    else
        _error = errorDeCarga(falla);
    pintar();
}

// Shows the dialog, waits for its outcome and reloads if something was recorded. The dialog is
// parented to the window, not to this tab, so either can go away before the other; hence the two
// QPointers.
QCoro::Task<> MovimientosTab::abrirDialogoAjuste()
{
    QPointer<MovimientosTab> self(this);
    auto *dialogo = new DialogoAjusteInventario(_companyId, _inventario, window());
    // With no answer the movements and the dialog's catalog reload before the button comes
    // back; the movements may be filtered, so the product's stock tells whether it landed.
    QPointer<DialogoAjusteInventario> vigilado(dialogo);
    // The captures live in this function object, not in the coroutine's frame, so the object must
    // be kept while a reload is running. The dialog is checked after the tab's reload because it
    // may have closed during that wait; the result is then an empty ResultadoRecarga.
    GuardiaReenvio::Recargar recargar = [self, vigilado]() -> QCoro::Task<ResultadoRecarga> {
        if (self)
            co_await self->cargar();
        if (!vigilado)
            co_return ResultadoRecarga();
        co_return co_await vigilado->releerCatalogo();
    };
    GuardiaReenvio::AlEnviar alEnviar = [vigilado] {
        return vigilado ? vigilado->lecturaDelAjuste() : GuardiaReenvio::Reconocer();
    };
    // Must be set before the wait below, since the dialog can send an adjustment as soon as it is
    // shown.
    dialogo->guardia()->establecerRevision(std::move(recargar), std::move(alEnviar));
    // A false result means nothing was recorded, so there is nothing to reload. If the tab is
    // gone, the adjustment stands but there is no list left to refresh.
    const Guardado guardado = co_await esperarGuardado(dialogo);
    if (!guardado || !self)
        co_return;
    // When the save was established by the reload rather than by a direct answer, the user is told
    // so explicitly.
    if (guardado.porRevision)
        mostrarMensajeAcento(this, GuardiaReenvio::textoGuardada(), TipoMensaje::exito);
    // Paging is not reset here, unlike after a change of filter: the choices are the same, only
    // the data is newer.
    co_await self->cargar();
}

void MovimientosTab::pintar()
{
    // The count covers the whole loaded list, not just the cards drawn so far, and disappears at
    // zero, where the empty text speaks instead.
    _cantidad->setVisible(!_movimientos.isEmpty());
    _cantidad->setText(u"%1 movimiento(s)"_s.arg(formatearEntero(_movimientos.size())));
    // An empty list has two meanings: while a load runs the text says so, and only afterwards does
    // it claim that the period has no movements.
    pintarLista<MovimientoInventario>(_error, _movimientos, &MovimientosTab::_tarjeta,
                                      cargando() ? u"Cargando..."_s
                                                 : u"Sin movimientos en este periodo"_s);
}

// Builds one card without a parent, so whoever receives it must place it in a layout or otherwise
// take ownership. It is static and reads nothing but the movement.
QWidget *MovimientosTab::_tarjeta(const MovimientoInventario &m)
{
    const QRgb color = colorTipo(m.tipo);
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"tarjetaMovimiento"_s);
    marcarComoTarjeta(tarjeta);
    auto *fila = new QHBoxLayout(tarjeta);
    fila->setContentsMargins(14, 12, 14, 12);
    fila->setSpacing(12);

    auto *insignia = new QLabel(tarjeta);
    insignia->setFixedSize(40, 40);
    insignia->setAlignment(Qt::AlignCenter);
    // A label does not paint its Window colour by default; without this the tinted square set
    // through the palette would not show.
    insignia->setAutoFillBackground(true);
    QPalette paleta = insignia->palette();
    paleta.setColor(QPalette::Window, colorConOpacidad(color, 0.18));
    insignia->setPalette(paleta);
    insignia->setPixmap(pixmapIcono(iconoTipo(m.tipo), 22, QColor(color),
                                    tarjeta->devicePixelRatioF()));
    fila->addWidget(insignia, 0, Qt::AlignTop);

    auto *centro = new QVBoxLayout;
    centro->setSpacing(3);
    auto *nombre = crearEtiqueta(m.productoNombre, tarjeta);
    nombre->setObjectName(u"nombre"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    // Limits the name to two lines plus 2 pixels: with a line spacing of 18 that is 38. The notes
    // below use the same limit, so long texts cannot stretch the card.
    nombre->setMaximumHeight(nombre->fontMetrics().lineSpacing() * 2 + 2);
    centro->addWidget(nombre);
    // The separator is added only with a reference: user "caja1" and reference "V-12" give "caja1
    // · V-12", and without one just "caja1".
    auto *quien = lineaTenue(m.usuarioNombre + (m.referencia ? u" · "_s + *m.referencia : QString()),
                             colores::gris, tarjeta);
    quien->setObjectName(u"usuario"_s);
    centro->addWidget(quien);
    // No label is made for missing notes, so the column keeps no blank gap.
    if (m.observaciones) {
        auto *notas = lineaTenue(*m.observaciones, colores::contorno, tarjeta);
        notas->setObjectName(u"observaciones"_s);
        notas->setMaximumHeight(notas->fontMetrics().lineSpacing() * 2 + 2);
        centro->addWidget(notas);
    }
    fila->addLayout(centro, 1);

    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(4);
    auto *cantidad = new EtiquetaInsignia(textoInsignia(m), color, tarjeta);
    derecha->addWidget(cantidad, 0, Qt::AlignRight);
    auto *fecha =
        lineaTenue(formatearInstante(m.fechaMovimiento, u"dd/MM/yyyy HH:mm"_s), colores::gris,
                   tarjeta);
    fecha->setObjectName(u"fecha"_s);
    fecha->setAlignment(Qt::AlignRight);
    derecha->addWidget(fecha);
    // Takes up the spare height, keeping badge and date at the top when the middle column is
    // taller.
    derecha->addStretch(1);
    fila->addLayout(derecha);
    return tarjeta;
}

} // namespace tvx
