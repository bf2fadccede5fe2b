/*
 * Shows profit over a date range and lets the user change, reload or export it. A preset or a
 * picked range sets _inicio and _fin and then runs cargar, which fetches the report and the best
 * sellers and stores them together with the range they were asked for. _pintar rebuilds the view
 * from the members, so a method changes state first and repaints afterwards. The asynchronous
 * methods hold a QPointer to the tab and check it after waiting, because the tab can be destroyed
 * in the meantime.
 */
#include "pages/reportes/utilidad_tab.h"

#include "core/exportacion/reporte_exportador.h"
#include "core/printing/reporte_pdf.h"
#include "core/services/reportes_service.h"
#include "core/utils/esperar_con.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/dialogo_rango_fechas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/reportes/boton_exportar.h"
#include "pages/reportes/exportar_reporte.h"
#include "pages/reportes/formato_reportes.h"
#include "pages/reportes/grafica_barras.h"
#include "pages/reportes/piezas_reportes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

UtilidadTab::UtilidadTab(QString companyId, QString companyName, QString zona, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _zona(std::move(zona)), _servicio(std::make_unique<ReportesService>())
{
    const QDate hoy = hoyEnZona(_zona).date();
    // Seven days counting today: on 7 June the range is 1 to 7 June. This must match the initial
    // _preset, semana, which marks the chip.
    _inicio = hoy.addDays(-6);
    _fin = hoy;

    QVBoxLayout *columna = lienzoReporte(this);

    auto *controles = new QWidget;
    auto *flujo = new FlujoLayout(controles);
    flujo->setContentsMargins(0, 0, 0, 0);
    const std::pair<RangoPreset, QString> presets[] = {
        {RangoPreset::hoy, u"Hoy"_s},
        {RangoPreset::semana, u"Últimos 7 días"_s},
        {RangoPreset::mes, u"Este mes"_s},
    };
    // The order of `presets` fixes the index of each chip, and chip() depends on it: 0 is hoy, 1
    // is semana, 2 is mes.
    for (int i = 0; i < 3; ++i) {
        const RangoPreset p = presets[i].first;
        _chips[i] = crearChipEleccion(presets[i].second, false);
        connect(_chips[i], &QPushButton::clicked, this, [this, p] { aplicarPreset(p); });
        flujo->addWidget(_chips[i]);
    }
    _chipRango = crearChipEleccion(QString(), false);
    _chipRango->setObjectName(u"chipRango"_s);
    // This chip opens a dialog and can't be checked; an active custom range shows in its text
    // instead, set by _pintar.
    _chipRango->setCheckable(false);
    _chipRango->setIcon(icono(Icono::calendario));
    connect(_chipRango, &QPushButton::clicked, this,
            [this] { lanzarSinEsperar(elegirRangoPersonalizado()); });
    flujo->addWidget(_chipRango);
    _exportar = new BotonExportar([this](const QString &f) { lanzarSinEsperar(exportar(f)); });
    flujo->addWidget(_exportar);
    QToolButton *recargar = botonRecargarReporte(this, [this] { lanzarSinEsperar(cargar()); });
    flujo->addWidget(recargar);
    _indicador = new IndicadorCircular(18);
    _indicador->hide();
    flujo->addWidget(_indicador);
    columna->addWidget(controles);

    _error = new CajaAviso(CajaAviso::Tipo::error);
    _error->setObjectName(u"errorUtilidad"_s);
    columna->addWidget(_error);

    _contenido = zonaContenidoReporte(columna, u"contenidoUtilidad"_s, &_columnaContenido);

    // The widget pointers have no initial value, so neither painting nor loading may run before
    // the lines above have set them all.
    _pintar();
    lanzarSinEsperar(cargar());
}

UtilidadTab::~UtilidadTab() = default;

QPushButton *UtilidadTab::chip(RangoPreset preset) const
{
    switch (preset) {
    case RangoPreset::hoy:
        return _chips[0];
    case RangoPreset::semana:
        return _chips[1];
    case RangoPreset::mes:
        return _chips[2];
    // personalizado has no entry in _chips and leaves the switch to return the range chip.
    case RangoPreset::personalizado:
        break;
    }
    return _chipRango;
}

QCoro::Task<> UtilidadTab::cargar()
{
    QPointer<UtilidadTab> self(this);
    // The company's zone may have changed since sign-in (a fiscal-settings save sets it).
    _zona = zonaHorariaActiva();
    const int numero = _guardia.iniciar();
    _error->ocultar();
    _pintar();
    // The range is copied because the user can pick another while the requests run; the copies are
    // what gets recorded with the result.
    const QDate inicio = _inicio;
    const QDate fin = _fin;
    // Both go out before either is awaited.
    QCoro::Task<ReporteUtilidad> pedidoReporte =
        _servicio->obtenerUtilidad(_companyId, inicio, fin);
    QCoro::Task<QList<ProductoTop>> pedidoProductos =
        _servicio->obtenerProductosTop(_companyId, inicio, fin);
    std::exception_ptr falla;
    std::optional<ReporteUtilidad> reporte = co_await esperarCon(std::move(pedidoReporte), falla);
    std::optional<QList<ProductoTop>> productos =
        co_await esperarCon(std::move(pedidoProductos), falla);
    // `self` is tested first because _guardia is a member and is gone once the tab is. A false
    // from terminar drops this load's result without touching the view.
    if (!self || !_guardia.terminar(numero))
        co_return;
    // The report and the products are replaced together or not at all. If either request fails,
    // the previous pair stays and the error appears above it.
    if (reporte && productos) {
        _reporte = std::move(reporte);
        _productos = std::move(*productos);
        _inicioCargado = inicio;
        _finCargado = fin;
    } else {
        _error->mostrar(mensajeDeCarga(falla));
    }
    _pintar();
}

void UtilidadTab::aplicarPreset(RangoPreset preset)
{
    // Today is worked out again at each click, in the company's zone, so a tab left open past
    // midnight gets the new day.
    const QDate hoy = hoyEnZona(_zona).date();
    _preset = preset;
    switch (preset) {
    case RangoPreset::hoy:
        _inicio = hoy;
        _fin = hoy;
        break;
    case RangoPreset::semana:
        _inicio = hoy.addDays(-6);
        _fin = hoy;
        break;
    case RangoPreset::mes:
        // The month runs up to today, not to its last day: on 15 May the range is 1 to 15 May.
        _inicio = QDate(hoy.year(), hoy.month(), 1);
        _fin = hoy;
        break;
    case RangoPreset::personalizado:
        // A custom range has no dates of its own to compute, so the current ones stay and no load
        // starts.
        _pintar();
        return;
    }
    lanzarSinEsperar(cargar());
}

QCoro::Task<> UtilidadTab::elegirRangoPersonalizado()
{
    QPointer<UtilidadTab> self(this);
    OpcionesRangoFechas opciones;
    opciones.primerDia = QDate(2020, 1, 1);
    opciones.ultimoDia = hoyEnZona(_zona).date();
    opciones.inicial = RangoFechas{_inicio, _fin};
    opciones.ayuda = u"Rango personalizado"_s;
    const std::optional<RangoFechas> rango = co_await elegirRangoFechas(this, opciones);
    // A cancelled dialog gives no range and returns here, before any member has changed, so the
    // previous preset and dates remain in force.
    if (!self || !rango)
        co_return;
    _preset = RangoPreset::personalizado;
    _inicio = rango->desde;
    _fin = rango->hasta;
    co_await cargar();
}

// `formato` is taken by value because the button's callback passes a reference, which could be
// dead by the time this coroutine resumes.
QCoro::Task<> UtilidadTab::exportar(QString formato)
{
    if (!_reporte)
        co_return;
    QPointer<UtilidadTab> self(this);
    // The export works on copies, which the lambdas below capture in turn. A load that finishes
    // during the wait can replace _reporte and _productos without mixing two ranges in one file.
    const ReporteUtilidad reporte = *_reporte;
    const QList<ProductoTop> productos = _productos;
    const QString empresa = _companyName;
    _exportando = true;
    _pintar();
    FuentesExportacion fuentes;
    fuentes.base = u"reporte_utilidad"_s;
    // The fallback is the end of the loaded range, not _fin, which may already belong to a newer
    // choice whose report has not arrived.
    fuentes.fecha = reporte.fechaFin.isValid() ? reporte.fechaFin : _finCargado;
    fuentes.csv = [reporte, productos, empresa] {
        return ReporteExportador::utilidadCsv(reporte, productos, empresa);
    };
    fuentes.xlsx = [reporte, productos, empresa] {
        return ReporteExportador::utilidadXlsx(reporte, productos, empresa);
    };
    fuentes.pdf = [reporte, productos, empresa] {
        return ReportePdf::utilidadPdf(reporte, productos, empresa);
    };
    co_await exportarReporte(this, formato, std::move(fuentes));
    // The flag is a member, so it can be cleared only if the tab still exists after the wait.
    if (!self)
        co_return;
    _exportando = false;
    _pintar();
}

void UtilidadTab::_pintar()
{
    // The marks are set from _preset and not from the click, so the view follows the stored state;
    // with a custom range none of the three is checked.
    for (const RangoPreset p : {RangoPreset::hoy, RangoPreset::semana, RangoPreset::mes})
        chip(p)->setChecked(_preset == p);
    // A custom range from 1 to 15 May 2024 reads "01/05/24 – 15/05/24"; with a preset the chip
    // goes back to its generic name.
    _chipRango->setText(_preset == RangoPreset::personalizado
                            ? fechaCortaReporte(_inicio) + u" – "_s + fechaCortaReporte(_fin)
                            : u"Rango personalizado"_s);
    _exportar->establecer(_reporte.has_value(), _exportando);
    _indicador->setVisible(cargando());
    _pintarContenido();
}

void UtilidadTab::_pintarContenido()
{
    // The cards are built anew on each repaint, including the start and end of an export, so the
    // old ones have to go first. Pointers to these widgets must not be kept across a call to
    // _pintar.
    vaciarLayout(_columnaContenido);
    _contenido->setVisible(_reporte.has_value());
    if (!_reporte)
        return;
    const ReporteUtilidad &r = *_reporte;
    // An earlier range's report stays readable but never passes for the range now chosen.
    _contenido->setEnabled(_inicioCargado == _inicio && _finCargado == _fin);

    auto *cifras = new QHBoxLayout;
    cifras->setSpacing(12);
    cifras->addWidget(tarjetaCifra(formatearMoneda(r.ingresosTotales), u"Ingresos"_s, std::nullopt,
                                   u"cifraIngresos"_s));
    cifras->addWidget(
        tarjetaCifra(formatearMoneda(r.costoTotal), u"Costo"_s, std::nullopt, u"cifraCosto"_s));
    cifras->addWidget(tarjetaCifra(formatearMoneda(r.utilidadBruta), u"Utilidad"_s, std::nullopt,
                                   u"cifraUtilidad"_s));
    _columnaContenido->addLayout(cifras);

    // The margin is optional. Without it the whole card is left out, and the sales count goes with
    // it.
    if (r.margenPct) {
        QVBoxLayout *col = nullptr;
        QFrame *margen = tarjetaReporte(&col);
        margen->setObjectName(u"tarjetaMargen"_s);
        auto *fila = new QHBoxLayout;
        auto *simbolo = new QLabel;
        simbolo->setPixmap(
            pixmapIcono(Icono::tendenciaAlza, 22, QColor(colores::primario), devicePixelRatioF()));
        fila->addWidget(simbolo);
        QLabel *texto = crearEtiqueta(
            u"Margen de utilidad: %1%"_s.arg(ReporteExportador::textoMargen(r.margenPct)));
        texto->setObjectName(u"margen"_s);
        texto->setFont(fuente(tema::textoNormal, QFont::Bold));
        // The stretch gives the spare width to the margin text and pushes the sales count to the
        // right edge.
        fila->addWidget(texto, 1);
        QLabel *ventas = crearEtiqueta(u"%1 venta(s)"_s.arg(formatearEntero(r.ventasCount)));
        ventas->setObjectName(u"ventasCount"_s);
        fila->addWidget(ventas);
        col->addLayout(fila);
        _columnaContenido->addWidget(margen);
    }

    // The notice explains why income can include sales that the profit leaves out, so it appears
    // only when at least one line lacks a cost.
    if (r.lineasSinCosto > 0) {
        auto *aviso = new CajaAviso(CajaAviso::Tipo::aviso);
        aviso->setObjectName(u"avisoSinCosto"_s);
        aviso->mostrar(
            u"%1 línea(s) de venta en este rango no tienen costo registrado (ventas de antes de esta actualización) y no entraron al cálculo de utilidad. Los ingresos sí las incluyen."_s
                .arg(formatearEntero(r.lineasSinCosto)));
        _columnaContenido->addWidget(aviso);
    }

    if (!r.desgloseDiario.isEmpty()) {
        QVBoxLayout *col = nullptr;
        QFrame *tendencia = tarjetaReporte(&col);
        tendencia->setObjectName(u"tendencia"_s);
        col->addWidget(tituloTarjetaReporte(u"Tendencia de ingresos"_s));
        col->addWidget(new GraficaBarras(r.desgloseDiario));
        _columnaContenido->addWidget(tendencia);
    }

    if (!_productos.isEmpty()) {
        QVBoxLayout *col = nullptr;
        QFrame *lista = tarjetaReporte(&col);
        lista->setObjectName(u"productosTop"_s);
        col->addWidget(tituloTarjetaReporte(u"Productos más vendidos"_s));
        int posicion = 0;
        for (const ProductoTop &p : std::as_const(_productos)) {
            auto *entrada = new QWidget;
            entrada->setObjectName(u"producto"_s);
            auto *fila = new QHBoxLayout(entrada);
            fila->setContentsMargins(0, 2, 0, 2);
            fila->setSpacing(12);
            // The rank is simply the place in the list as it was received; nothing is sorted here.
            // The increment comes first, so the first product gets 1.
            QLabel *numero = crearEtiqueta(QString::number(++posicion));
            numero->setObjectName(u"posicion"_s);
            numero->setAlignment(Qt::AlignCenter);
            numero->setFixedSize(28, 28);
            marcarPieza(numero, "pildora");
            fila->addWidget(numero);
            auto *textos = new QVBoxLayout;
            textos->setSpacing(0);
            auto *nombre = new EtiquetaRecortada(p.nombreProducto);
            nombre->setObjectName(u"nombre"_s);
            nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
            // The SKU tells apart products that share a name.
            QLabel *unidades = crearEtiqueta(
                (p.sku ? u"SKU %1 · "_s.arg(*p.sku) : QString()) +
                formatearEntero(p.cantidadVendida) +
                (p.cantidadVendida == 1 ? u" unidad vendida"_s : u" unidades vendidas"_s));
            unidades->setObjectName(u"unidades"_s);
            unidades->setFont(fuente(tema::textoPequeno));
            colorearEtiqueta(unidades, QColor(colores::textoSecundario));
            textos->addWidget(nombre);
            textos->addWidget(unidades);
            // Only the name and units column stretches, which lines up the income figures at the
            // right edge of the card.
            fila->addLayout(textos, 1);
            QLabel *ingresos = crearEtiqueta(formatearMoneda(p.ingresos));
            ingresos->setObjectName(u"ingresos"_s);
            ingresos->setFont(fuente(tema::textoNormal, QFont::Bold));
            fila->addWidget(ingresos);
            col->addWidget(entrada);
        }
        _columnaContenido->addWidget(lista);
    }
}

} // namespace tvx
