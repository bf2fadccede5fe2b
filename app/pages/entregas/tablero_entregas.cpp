#include "pages/entregas/tablero_entregas.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/printing/impresion_local.h"
#include "core/printing/pdf_builder.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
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

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr QRgb kGrisClaro = 0xFFD1D5DB;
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
    const QString texto = cobrado ? u"Cobrado "_s + formatearMoneda(e.montoCobrado.value_or(0))
                                  : u"COD "_s + formatearMoneda(e.montoACobrar.value_or(0));
    QLabel *chip = crearEtiqueta(texto);
    chip->setObjectName(u"chipCod"_s);
    const QRgb color = cobrado ? colores::exito : colores::naranja;
    chip->setFont(fuente(tema::textoPequeno, QFont::Bold));
    chip->setStyleSheet(u"#chipCod { color: %1; background: %2; border-radius: 8px; padding: 2px 6px; }"_s
                            .arg(QColor(color).name(),
                                 colorConOpacidad(color, 0.15).name(QColor::HexArgb)));
    return chip;
}

} // namespace

TableroEntregas::TableroEntregas(EntregasPage *pagina, QWidget *padre)
    : QWidget(padre), _pagina(pagina)
{
    _zona = new QVBoxLayout(this);
    _zona->setContentsMargins(0, 8, 0, 0);
    _ladoALado = _pagina->anchoAmplio();
    mostrar();
}

void TableroEntregas::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    if (_pagina->anchoAmplio() != _ladoALado)
        mostrar();
}

void TableroEntregas::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (_pagina->anchoAmplio() != _ladoALado)
        mostrar();
}

void TableroEntregas::mostrar()
{
    vaciarLayout(_zona);
    _ladoALado = _pagina->anchoAmplio();
    const ColumnasEntregas c = ColumnasEntregas::repartir(_pagina->entregas());
    QWidget *columnas[] = {_columna(u"Por surtir"_s, colores::aviso, c.porSurtir),
                           _columna(u"En camino"_s, colores::informacion, c.enCamino),
                           _columna(u"Entregadas (recientes)"_s, colores::exito, c.entregadas)};
    if (_ladoALado) {
        auto *fila = new QHBoxLayout;
        fila->setSpacing(12);
        for (QWidget *columna : columnas) {
            auto *desplazable = new QScrollArea;
            desplazable->setWidgetResizable(true);
            desplazable->setFrameShape(QFrame::NoFrame);
            desplazable->setWidget(columna);
            fila->addWidget(desplazable, 1);
        }
        _zona->addLayout(fila, 1);
    } else {
        auto *lista = new QWidget;
        auto *apiladas = new QVBoxLayout(lista);
        apiladas->setContentsMargins(0, 0, 0, 0);
        apiladas->setSpacing(16);
        for (QWidget *columna : columnas)
            apiladas->addWidget(columna);
        apiladas->addStretch(1);
        auto *desplazable = new QScrollArea;
        desplazable->setWidgetResizable(true);
        desplazable->setFrameShape(QFrame::NoFrame);
        desplazable->setWidget(lista);
        _zona->addWidget(desplazable, 1);
    }
}

QWidget *TableroEntregas::_columna(const QString &titulo, QRgb color,
                                   const QList<Entrega> &entregas)
{
    auto *columna = new QWidget;
    columna->setObjectName(u"columna"_s);
    auto *capas = new QVBoxLayout(columna);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(8);
    auto *cabeza = new QHBoxLayout;
    auto *punto = new QLabel(u"●"_s);
    colorearEtiqueta(punto, QColor(color));
    cabeza->addWidget(punto);
    QLabel *nombre = crearEtiqueta(titulo + u" ("_s + formatearEntero(entregas.size()) + u')');
    nombre->setObjectName(u"tituloColumna"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(nombre, QColor(color));
    cabeza->addWidget(nombre, 1);
    capas->addLayout(cabeza);
    if (entregas.isEmpty()) {
        QLabel *vacio = crearEtiqueta(u"Sin entregas"_s);
        vacio->setObjectName(u"sinEntregas"_s);
        colorearEtiqueta(vacio, QColor(colores::gris));
        capas->addWidget(vacio);
    }
    for (const Entrega &e : entregas)
        capas->addWidget(new TarjetaEntrega(_pagina, e));
    if (_ladoALado)
        capas->addStretch(1);
    return columna;
}

TarjetaEntrega::TarjetaEntrega(EntregasPage *pagina, Entrega entrega, QWidget *padre)
    : QFrame(padre), _pagina(pagina), _entrega(std::move(entrega))
{
    marcarComoTarjeta(this);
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
    colorearEtiqueta(total, QColor(colores::exito));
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
    if (e.nombreRepartidor)
        quien = *e.nombreRepartidor + (e.idRepartidor ? QString() : u" (externo)"_s);
    QLabel *conductor = crearEtiqueta(quien);
    conductor->setObjectName(u"repartidor"_s);
    repartidor->addWidget(conductor, 1);
    QLabel *fecha = crearEtiqueta(
        formatearInstante(e.fechaAsignacion.value_or(QDateTime()), u"dd/MM HH:mm"_s));
    fecha->setObjectName(u"fecha"_s);
    fecha->setFont(fuente(tema::textoPequeno));
    repartidor->addWidget(fecha);
    capas->addLayout(repartidor);

    auto *acciones = new QWidget;
    auto *flujo = new FlujoLayout(acciones, 6, 6);
    flujo->setContentsMargins(0, 0, 0, 0);
    const QString id = e.idEntrega;
    const auto accion = [this, id](QCoro::Task<Entrega> (EntregasService::*metodo)(QString)) {
        return [this, id, metodo] {
            lanzarSinEsperar(ejecutar([this, id, metodo]() -> QCoro::Task<Entrega> {
                return (_pagina->servicio()->*metodo)(id);
            }));
        };
    };
    if (e.puedeAsignar())
        flujo->addWidget(_miniBtn(e.nombreRepartidor ? u"Reasignar"_s : u"Asignar"_s,
                                  Icono::persona, colores::morado,
                                  [this] { lanzarSinEsperar(dialogoAsignar()); }));
    if (e.puedeIniciar())
        flujo->addWidget(_miniBtn(u"En camino"_s, Icono::camion, colores::informacion,
                                  accion(&EntregasService::marcarEnCamino)));
    if (e.puedeEntregar())
        flujo->addWidget(_miniBtn(u"Entregado"_s, Icono::exito, colores::exito,
                                  accion(&EntregasService::marcarEntregado)));
    if (e.puedeAsignar())
        flujo->addWidget(
            _miniBtn(u"Cancelar"_s, Icono::cerrar, colores::error, accion(&EntregasService::cancelar)));
    if (e.puedeConfirmarCobro())
        flujo->addWidget(_miniBtn(u"Confirmar cobro"_s, Icono::pagos, colores::exito,
                                  [this] { lanzarSinEsperar(dialogoConfirmarCobro()); }));
    flujo->addWidget(_miniBtn(u"Comprobante"_s, Icono::impresora, kGrisClaro,
                              [this] { lanzarSinEsperar(imprimirComprobante()); }));
    capas->addWidget(acciones);
}

QPushButton *TarjetaEntrega::_miniBtn(const QString &texto, Icono cual, QRgb color,
                                      std::function<void()> accion)
{
    auto *boton = new QPushButton(icono(cual, QColor(color)), texto);
    boton->setObjectName(u"accion"_s);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setStyleSheet(
        u"#accion { color: %1; background: %2; border: none; border-radius: 8px; padding: 4px 10px; }"_s
            .arg(QColor(color).name(), colorConOpacidad(color, 0.14).name(QColor::HexArgb)));
    connect(boton, &QPushButton::clicked, this, [this, accion = std::move(accion)] {
        if (!_ocupado)
            accion();
    });
    _botones.append(boton);
    return boton;
}

QPushButton *TarjetaEntrega::boton(const QString &texto) const
{
    for (QPushButton *b : _botones)
        if (b->text() == texto)
            return b;
    return nullptr;
}

void TarjetaEntrega::_ocupar(bool ocupado)
{
    _ocupado = ocupado;
    for (QPushButton *b : _botones)
        b->setEnabled(!ocupado);
}

void TarjetaEntrega::_error(const QString &texto)
{
    if (_pagina)
        mostrarMensajeAcento(_pagina, texto, TipoMensaje::error);
}

QCoro::Task<> TarjetaEntrega::ejecutar(std::function<QCoro::Task<Entrega>()> accion)
{
    if (_ocupado || !_pagina)
        co_return;
    QPointer<TarjetaEntrega> self(this);
    QPointer<EntregasPage> pagina = _pagina;
    _ocupar(true);
    std::exception_ptr falla;
    try {
        // A 2xx answer that cannot be read is reported inside: the write is done.
        co_await escrituraHecha(accion());
    } catch (...) {
        falla = std::current_exception();
    }
    if (!falla) {
        // Off until the board shows the new state: a second click would act on the old one.
        if (pagina)
            co_await pagina->refrescarTablero();
        if (self)
            _ocupar(false);
        co_return;
    }
    if (!self || !pagina)
        co_return;
    _ocupar(false);
    reportarSalvoConexion(falla);
    mostrarMensajeAcento(pagina, mensajeDeError(falla), tipoMensajeDeFalla(falla));
    // It may have been applied: the board shows whether it was. This card may go with it.
    if (esResultadoDesconocido(falla))
        lanzarSinEsperar(pagina->refrescarTablero());
}

QCoro::Task<> TarjetaEntrega::dialogoAsignar()
{
    if (_ocupado || !_pagina)
        co_return;
    QPointer<TarjetaEntrega> self(this);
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
    co_await ejecutar(std::move(asignar));
}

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
    const CobroConfirmado c = *cobro;
    std::function<QCoro::Task<Entrega>()> confirmar = [this, id, c] {
        return _pagina->servicio()->confirmarCobro(id, c.metodo, c.monto);
    };
    co_await ejecutar(std::move(confirmar));
}

QCoro::Task<> TarjetaEntrega::imprimirComprobante()
{
    if (!_pagina)
        co_return;
    QPointer<TarjetaEntrega> self(this);
    const Entrega e = _entrega;
    const QString idEmpresa = _pagina->companyId();
    TicketService *tickets = _pagina->tickets();
    std::optional<ResultadoImpresion> resultado;
    std::exception_ptr falla;
    try {
        EmpresaTicketInfo empresa = co_await tickets->obtenerDatosEmpresa(idEmpresa);
        // An unknown assignment date prints as "—".
        DocumentoPdf documento = PdfBuilder::comprobanteEntrega(
            e.direccionEntrega, empresa, e.fechaAsignacion.value_or(QDateTime()),
            e.folio.value_or(u"Sin folio"_s), e.nombreCliente, e.nombreRepartidor, e.totalVenta,
            e.notas);
        resultado = co_await ImpresionLocal::imprimirConSistema(std::move(documento));
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    if (resultado) {
        if (!resultado->ok)
            _error(resultado->mensaje.value_or(u"No se pudo imprimir"_s));
        co_return;
    }
    reportarSalvoConexion(falla);
    _error(mensajeDeError(falla));
}

} // namespace tvx
