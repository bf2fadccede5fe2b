#include "pages/garantias/cobrar_casco_view.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/services/venta_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/garantias/estados_garantia.h"
#include "pages/garantias/garantias_service.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {


QLabel *etiquetaGris(const QString &texto)
{
    auto *etiqueta = crearEtiqueta(texto);
    etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiqueta, QColor(colores::textoSecundario));
    return etiqueta;
}

} // namespace

CobrarCascoView::CobrarCascoView(QString companyId, CascosService *cascos, VentaService *ventas,
                                 std::function<QCoro::Task<>()> alCobrar, QWidget *superficie,
                                 QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _cascos(cascos),
      _servicioVentas(ventas), _alCobrar(std::move(alCobrar)), _superficie(superficie)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 8, 0, 0);
    columna->setSpacing(8);

    auto *encabezado = new QHBoxLayout;
    _soloPendientes = new QCheckBox(u"Solo con casco pendiente"_s);
    _soloPendientes->setFont(fuente(tema::textoPequeno));
    _soloPendientes->setChecked(true);
    encabezado->addWidget(_soloPendientes);
    encabezado->addStretch(1);
    _indicador = new IndicadorCircular(18);
    _indicador->hide();
    encabezado->addWidget(_indicador);
    auto *recargar = new QToolButton;
    recargar->setObjectName(u"recargar"_s);
    recargar->setIcon(icono(Icono::refrescar));
    recargar->setToolTip(u"Recargar"_s);
    recargar->setShortcut(QKeySequence(Qt::Key_F5));
    encabezado->addWidget(recargar);
    columna->addLayout(encabezado);

    _error = crearEtiqueta(QString());
    colorearEtiqueta(_error, QColor(colores::error));
    _error->hide();
    columna->addWidget(_error);

    _vacio = crearEtiqueta(QString());
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    columna->addWidget(_vacio, 1);

    _desplazable = new QScrollArea;
    _desplazable->setWidgetResizable(true);
    _desplazable->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    _lista = new QVBoxLayout(contenido);
    _lista->setContentsMargins(0, 0, 0, 0);
    _lista->setSpacing(8);
    _desplazable->setWidget(contenido);
    columna->addWidget(_desplazable, 1);

    connect(_soloPendientes, &QCheckBox::toggled, this, [this] { lanzarSinEsperar(buscar()); });
    connect(recargar, &QToolButton::clicked, this, [this] { lanzarSinEsperar(buscar()); });

    _pintar();
    lanzarSinEsperar(buscar());
}

QCoro::Task<> CobrarCascoView::buscar()
{
    QPointer<CobrarCascoView> self(this);
    const int numero = _guardia.iniciar();
    _error->hide();
    _pintar();
    FiltrosVentas filtros;
    filtros.soloConCascoPendiente = _soloPendientes->isChecked();
    std::optional<QList<VentaLookup>> ventas;
    std::exception_ptr falla;
    try {
        ventas = co_await _servicioVentas->obtenerVentas(_companyId, 60, 40, filtros);
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (falla) {
        reportarSalvoConexion(falla);
        _error->setText(mensajeDeError(falla));
        _error->show();
    } else {
        _ventas = std::move(*ventas);
    }
    _pintar();
}

QCoro::Task<> CobrarCascoView::cobrar(VentaLookup venta, DetalleVentaLookup linea,
                                      QPointer<QPushButton> boton)
{
    QPointer<CobrarCascoView> self(this);
    if (boton)
        boton->setEnabled(false);
    // The line's amount as the server gave it: the quantity never multiplies it.
    const double monto = linea.montoCasco;
    try {
        co_await escrituraHecha(
            _cascos->cobrar(_companyId, linea.idProducto, venta.idVenta, monto));
    } catch (...) {
        const std::exception_ptr falla = std::current_exception();
        if (!self)
            co_return;
        reportarSalvoConexion(falla);
        if (boton)
            boton->setEnabled(true);
        errorGarantias(_superficie, falla);
        // It may have been charged: the summary and the search show whether it was.
        if (esResultadoDesconocido(falla)) {
            lanzarSinEsperar(_alCobrar());
            lanzarSinEsperar(buscar());
        }
        co_return;
    }
    if (!self)
        co_return;
    lanzarSinEsperar(_alCobrar());
    lanzarSinEsperar(buscar());
    exitoGarantias(_superficie, u"Casco de "_s + fmtGarantias(monto) + u" cobrado sobre "_s +
                                    venta.folioDisplay);
}

void CobrarCascoView::_pintar()
{
    _indicador->setVisible(_guardia.cargando());
    const bool vacia = _ventas.isEmpty();
    _vacio->setVisible(vacia);
    _desplazable->setVisible(!vacia);
    _vacio->setText(_guardia.cargando() ? u"Buscando..."_s : u"No hay ventas que coincidan"_s);
    // While a search runs the list on screen stays as it is.
    if (_guardia.cargando())
        return;
    vaciarLayout(_lista);
    _tarjetas.clear();
    for (const VentaLookup &venta : std::as_const(_ventas)) {
        TarjetaDesplegable *tarjeta = _tarjeta(venta);
        _tarjetas.append(tarjeta);
        _lista->addWidget(tarjeta);
    }
    _lista->addStretch(1);
}

TarjetaDesplegable *CobrarCascoView::_tarjeta(const VentaLookup &venta)
{
    auto *encabezado = new QWidget;
    auto *fila = new QHBoxLayout(encabezado);
    fila->setContentsMargins(12, 8, 12, 8);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = crearEtiqueta(venta.folioDisplay + u"  ·  "_s +
                                 venta.nombreCliente.value_or(u"Mostrador"_s));
    titulo->setObjectName(u"titulo"_s);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(titulo);
    auto *fecha = etiquetaGris(fechaGarantias(venta.fechaVenta));
    fecha->setObjectName(u"fecha"_s);
    textos->addWidget(fecha);
    fila->addLayout(textos, 1);
    auto *total = crearEtiqueta(fmtGarantias(venta.total));
    total->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(total, QColor(colores::exito));
    fila->addWidget(total);

    auto *cuerpo = new QWidget;
    auto *lineas = new QVBoxLayout(cuerpo);
    lineas->setContentsMargins(12, 0, 12, 8);
    lineas->setSpacing(10);
    for (const DetalleVentaLookup &linea : venta.detalles) {
        auto *renglon = new QHBoxLayout;
        auto *textosLinea = new QVBoxLayout;
        textosLinea->setSpacing(2);
        auto *arriba = new QHBoxLayout;
        auto *nombre = new EtiquetaLineas(linea.nombreProducto, 2);
        arriba->addWidget(nombre, 1);
        if (!linea.requiereCasco) {
            auto *guion = crearEtiqueta(u"—"_s);
            guion->setObjectName(u"sinCasco"_s);
            colorearEtiqueta(guion, QColor(colores::blanco));
            arriba->addWidget(guion);
        } else if (linea.yaTieneCasco) {
            auto *marca = new QLabel;
            marca->setPixmap(pixmapIcono(Icono::exito, 16, QColor(colores::exito), devicePixelRatioF()));
            arriba->addWidget(marca);
            auto *cobrado = crearEtiqueta(u"Ya cobrado"_s);
            cobrado->setObjectName(u"yaCobrado"_s);
            colorearEtiqueta(cobrado, QColor(colores::exito));
            arriba->addWidget(cobrado);
        }
        textosLinea->addLayout(arriba);
        textosLinea->addWidget(etiquetaGris(formatearEntero(linea.cantidad) + u" × "_s +
                                            fmtGarantias(linea.precioUnitario)));
        renglon->addLayout(textosLinea, 1);
        if (linea.requiereCasco && !linea.yaTieneCasco) {
            auto *boton = new QPushButton(u"Cobrar "_s + fmtGarantias(linea.montoCasco));
            boton->setObjectName(u"cobrar"_s);
            QColor apagado(colores::aviso);
            apagado.setAlphaF(0.4);
            darAspecto(boton, {.fondo = QColor(colores::aviso),
                               .texto = QColor(colores::sobreAviso),
                               .sinBorde = true,
                               .radio = 14,
                               .rellenoV = 6,
                               .rellenoH = 14,
                               .fondoDeshabilitado = apagado});
            QPointer<QPushButton> guardado(boton);
            connect(boton, &QPushButton::clicked, this, [this, venta, linea, guardado] {
                lanzarSinEsperar(cobrar(venta, linea, guardado));
            });
            renglon->addWidget(boton, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        lineas->addLayout(renglon);
    }
    auto *tarjeta = new TarjetaDesplegable(encabezado, cuerpo);
    return tarjeta;
}

} // namespace tvx
