/*
 * Shows one day's cash cut and keeps it in step with the day in the header. A change of day sets
 * _fecha and runs cargar, which awaits the service, stores the result in _corte and calls _pintar;
 * _pintar redraws the header and rebuilds the content from that state. The header's day and the
 * loaded cut can differ, during a load or after a failed one, and then the old cut stays on view
 * but disabled. Exports work from a copy of _corte, so they go on unaffected by a change of day.
 */
#include "pages/reportes/corte_caja_tab.h"

#include "core/exportacion/reporte_exportador.h"
#include "core/printing/printer_service.h"
#include "core/printing/reporte_pdf.h"
#include "core/services/reportes_service.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/columna_por_tandas.h"
#include "core/widgets/dialogo_dia.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/reportes/boton_exportar.h"
#include "pages/reportes/exportar_reporte.h"
#include "pages/reportes/formato_reportes.h"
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

namespace {

constexpr QRgb kVerdeMetodo = colores::exito;
constexpr QRgb kAzulMetodo = colores::informacion;
constexpr QRgb kVioletaMetodo = colores::morado;

// Any code other than cash or card, transfers and unknown ones included, gets the violet business
// icon.
QPixmap pixmapMetodo(const QString &codigo, qreal escala)
{
    if (codigo == u"efectivo"_s)
        return pixmapIcono(Icono::pagos, 22, QColor(kVerdeMetodo), escala);
    if (codigo == u"tarjeta"_s)
        return pixmapIcono(Icono::cartera, 22, QColor(kAzulMetodo), escala);
    return pixmapIcono(Icono::negocio, 22, QColor(kVioletaMetodo), escala);
}

} // namespace

// The day is computed from the member _zona, since the parameter has been moved from by then. This
// relies on the class declaring _zona before _fecha, as members are initialized in declaration
// order.
CorteCajaTab::CorteCajaTab(QString companyId, QString companyName, QString zona, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _zona(std::move(zona)), _servicio(std::make_unique<ReportesService>()),
      _fecha(hoyEnZona(_zona).date())
{
    QVBoxLayout *columna = lienzoReporte(this);

    QVBoxLayout *cabecera = nullptr;
    QFrame *tarjetaDia = tarjetaReporte(&cabecera);
    auto *fila = new QHBoxLayout;
    cabecera->addLayout(fila);
    _anterior = crearBoton(QString(), VarianteBoton::texto);
    _anterior->setObjectName(u"diaAnterior"_s);
    _anterior->setIcon(icono(Icono::chevronIzquierda));
    _anterior->setIconSize(QSize(24, 24));
    _anterior->setToolTip(u"Día anterior"_s);
    connect(_anterior, &QPushButton::clicked, this, [this] { cambiarDia(-1); });
    fila->addWidget(_anterior);

    _botonDia = new QPushButton;
    _botonDia->setObjectName(u"botonDia"_s);
    aplicarVariante(_botonDia, VarianteBoton::texto);
    _botonDia->setCursor(Qt::PointingHandCursor);
    _botonDia->setMinimumHeight(52);
    auto *textosDia = new QVBoxLayout(_botonDia);
    textosDia->setContentsMargins(8, 4, 8, 4);
    textosDia->setSpacing(0);
    _titulo = crearEtiqueta(QString());
    _titulo->setObjectName(u"tituloDia"_s);
    _titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    _titulo->setAlignment(Qt::AlignCenter);
    _subtitulo = crearEtiqueta(QString());
    _subtitulo->setObjectName(u"subtituloDia"_s);
    _subtitulo->setFont(fuente(tema::textoPequeno));
    _subtitulo->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_subtitulo, QColor(colores::textoSecundario));
    for (QLabel *l : {_titulo, _subtitulo}) {
        // The labels lie on top of the button and would otherwise receive the mouse events
        // themselves; this lets a click on the text reach the button.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        textosDia->addWidget(l);
    }
    connect(_botonDia, &QPushButton::clicked, this, [this] { lanzarSinEsperar(elegirFecha()); });
    fila->addWidget(_botonDia, 1);

    _siguiente = crearBoton(QString(), VarianteBoton::texto);
    _siguiente->setObjectName(u"diaSiguiente"_s);
    _siguiente->setIcon(icono(Icono::chevronDerecha));
    _siguiente->setIconSize(QSize(24, 24));
    _siguiente->setToolTip(u"Día siguiente"_s);
    connect(_siguiente, &QPushButton::clicked, this, [this] { cambiarDia(1); });
    fila->addWidget(_siguiente);

    _exportar = new BotonExportar([this](const QString &f) { lanzarSinEsperar(exportar(f)); });
    fila->addWidget(_exportar);
    QToolButton *recargar = botonRecargarReporte(this, [this] { lanzarSinEsperar(cargar()); });
    fila->addWidget(recargar);
    _indicador = new IndicadorCircular(18);
    _indicador->hide();
    fila->addWidget(_indicador);
    columna->addWidget(tarjetaDia);

    _error = new CajaAviso(CajaAviso::Tipo::error);
    _error->setObjectName(u"errorCorte"_s);
    columna->addWidget(_error);

    _contenido = zonaContenidoReporte(columna, u"contenidoCorte"_s, &_columnaContenido);
    // The scroll area is looked up among the tab's descendants, so this has to come after the
    // helpers that build the layout.
    _tandas = new ColumnaPorTandas(findChild<QScrollArea *>(), 40, this);

    // Every widget pointer must be set by now: painting touches the header, the export button, the
    // spinner, the content column and _tandas.
    _pintar();
    lanzarSinEsperar(cargar());
}

// Defined here, where ReportesService is a complete type; the header only forward-declares it, and
// the unique_ptr needs the full type to delete it.
CorteCajaTab::~CorteCajaTab() = default;

// An unknown code comes back unchanged, so a new payment method still shows up under its raw code.
QString CorteCajaTab::etiquetaMetodo(const QString &codigo)
{
    if (codigo == u"efectivo"_s)
        return u"Efectivo"_s;
    if (codigo == u"tarjeta"_s)
        return u"Tarjeta"_s;
    if (codigo == u"transferencia"_s)
        return u"Transferencia"_s;
    return codigo;
}

QString CorteCajaTab::formatearProductosVendidos(const QList<ProductoVendidoResumen> &productos)
{
    if (productos.isEmpty())
        return u"Sin detalle de productos"_s;
    // The exporter's own formatter is used, so the text on screen matches what that formatter
    // gives elsewhere.
    return ReporteExportador::_formatearProductos(productos);
}

bool CorteCajaTab::esHoy() const
{
    // Today is taken in the company's zone, not the computer's. At 05:00 UTC on 2 January, a zone
    // six hours behind UTC is still at 23:00 on 1 January, so 1 January counts as today.
    return _fecha == hoyEnZona(_zona).date();
}

QCoro::Task<> CorteCajaTab::cargar()
{
    // The tab may be destroyed while the request runs; this pointer then turns null, which is
    // checked before any member is used again.
    QPointer<CorteCajaTab> self(this);
    // The company's zone may have changed since sign-in (a fiscal-settings save sets it).
    _zona = zonaHorariaActiva();
    // Identifies this load. When terminar(numero) returns false after the wait, the result and the
    // error are both dropped, so neither reaches the screen.
    const int numero = _guardia.iniciar();
    _error->ocultar();
    _pintar();
    // The day is fixed for this request, because _fecha can change during the wait.
    const QDate dia = _fecha;
    std::optional<CorteCaja> corte;
    // The failure is kept rather than handled in the catch block, so success and failure both pass
    // the check below before a member is touched.
    std::exception_ptr falla;
    try {
        corte = co_await _servicio->obtenerCorteCaja(_companyId, dia);
    } catch (...) {
        falla = std::current_exception();
    }
    // The order matters: _guardia belongs to the tab, so it may be read only once self is known to
    // be alive.
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (corte) {
        // A cut without its date is filed under the day it was asked for.
        corte->fecha = corte->fecha.isValid() ? corte->fecha : dia;
        _corte = std::move(corte);
    } else {
        // _corte is left as it was, so a failed load keeps the previous cut; _pintarContenido
        // disables it if it belongs to another day.
        _error->mostrar(mensajeDeCarga(falla));
    }
    _pintar();
}

// Sets no limit itself. Moving past today is prevented by the next-day button, which _pintar
// disables when the header shows today.
void CorteCajaTab::cambiarDia(int dias)
{
    _fecha = _fecha.addDays(dias);
    lanzarSinEsperar(cargar());
}

QCoro::Task<> CorteCajaTab::elegirFecha()
{
    QPointer<CorteCajaTab> self(this);
    // The first day offered, the last one, which is today in the company's zone, and the day now
    // in the header.
    OpcionesDia opciones{QDate(2020, 1, 1), hoyEnZona(_zona).date(), _fecha};
    const std::optional<QDate> dia = co_await elegirDia(this, opciones);
    // Without a chosen day, _fecha stays as it is and nothing reloads.
    if (!self || !dia)
        co_return;
    _fecha = *dia;
    co_await cargar();
}

QCoro::Task<> CorteCajaTab::exportar(QString formato)
{
    if (!_corte)
        co_return;
    QPointer<CorteCajaTab> self(this);
    // The cut on screen when the export starts, even if another day loads meanwhile.
    const CorteCaja corte = *_corte;
    // _pintar turns this flag into the spinner in place of the export button. exportarReporte
    // reports failures in a message instead of throwing, so the reset below is reached whenever
    // the tab still exists.
    _exportando = true;
    _pintar();
    // The closures below hold copies and not the tab, so they stay usable if it is destroyed while
    // the export is still running.
    const QString empresa = _companyName;
    const QString zona = _zona;
    FuentesExportacion fuentes;
    fuentes.base = u"corte_caja"_s;
    // The date comes from the cut and not from the header, which may already show another day.
    fuentes.fecha = corte.fecha;
    fuentes.csv = [corte, empresa, zona] {
        return ReporteExportador::corteCajaCsv(corte, empresa, zona);
    };
    fuentes.xlsx = [corte, empresa, zona] {
        return ReporteExportador::corteCajaXlsx(corte, empresa, zona);
    };
    fuentes.pdf = [corte, empresa, zona] { return ReportePdf::corteCajaPdf(corte, empresa, zona); };
    co_await exportarReporte(this, formato, std::move(fuentes));
    if (!self)
        co_return;
    _exportando = false;
    _pintar();
}

// Redraws everything from the current state, so it must follow each change to the day, the cut,
// the load or the export. For today the title reads "Hoy" and the subtitle gives the date; for
// other days the title is the long date.
void CorteCajaTab::_pintar()
{
    const bool hoy = esHoy();
    _titulo->setText(hoy ? u"Hoy"_s : fechaLargaReporte(_fecha));
    _subtitulo->setText(fechaCortaReporte(_fecha));
    _siguiente->setEnabled(!hoy);
    // Export needs only a loaded cut, so it stays enabled while an earlier day's cut is on view.
    _exportar->establecer(_corte.has_value(), _exportando);
    _indicador->setVisible(cargando());
    _pintarContenido();
}

// Needs a loaded cut and an index within its sales. _tandas calls it later too, as more rows are
// wanted, and it reads _corte at that moment; cargar replaces _corte and repaints with no wait
// between, so old rows and a new cut never mix.
QWidget *CorteCajaTab::_filaVenta(qsizetype indice) const
{
    const VentaResumenCorte &v = _corte->ventas.at(indice);
    auto *entrada = new QWidget;
    entrada->setObjectName(u"venta"_s);
    auto *fila = new QHBoxLayout(entrada);
    fila->setContentsMargins(0, 4, 0, 4);
    fila->setSpacing(12);
    QLabel *hora = crearEtiqueta(horaReporte(v.hora, _zona));
    hora->setObjectName(u"hora"_s);
    hora->setWordWrap(false);
    // One width for every time, so the folios line up.
    hora->setMinimumWidth(hora->fontMetrics().horizontalAdvance(u"00:00"_s) + 4);
    fila->addWidget(hora, 0, Qt::AlignTop);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *folio = new EtiquetaRecortada(v.folioDisplay);
    folio->setObjectName(u"folio"_s);
    folio->setFont(fuente(tema::textoNormal, QFont::Bold));
    auto *productos = new EtiquetaLineas(formatearProductosVendidos(v.productos), 2);
    productos->setObjectName(u"productos"_s);
    QStringList metodos;
    for (const QString &m : v.metodosPago)
        metodos.append(etiquetaMetodo(m));
    // Joined below into one line: a sale without a customer name, paid in cash and by card, reads
    // "Mostrador", then the user's name, then "Efectivo + Tarjeta", and last the state note if
    // there is one.
    QStringList partes{v.nombreCliente.value_or(u"Mostrador"_s), v.nombreUsuario};
    // A sale on credit took no payment.
    if (!metodos.isEmpty())
        partes.append(metodos.join(u" + "_s));
    if (const QString nota = v.notaDeEstado(); !nota.isEmpty())
        partes.append(nota);
    auto *detalle = new EtiquetaRecortada(partes.join(u" · "_s));
    detalle->setObjectName(u"detalle"_s);
    detalle->setFont(fuente(tema::textoPequeno));
    textos->addWidget(folio);
    textos->addWidget(productos);
    textos->addWidget(detalle);
    fila->addLayout(textos, 1);
    QLabel *total = crearEtiqueta(formatearMoneda(v.total));
    total->setObjectName(u"total"_s);
    total->setWordWrap(false);
    total->setFont(fuente(tema::textoNormal, QFont::Bold));
    fila->addWidget(total, 0, Qt::AlignTop);
    return entrada;
}

void CorteCajaTab::_pintarContenido()
{
    // Must come before the column is emptied: the batches go into a layout inside the sales card,
    // which is about to be removed.
    _tandas->detener();
    vaciarLayout(_columnaContenido);
    // Before the first successful load there is no cut, so the whole area is hidden.
    _contenido->setVisible(_corte.has_value());
    if (!_corte)
        return;
    const CorteCaja &c = *_corte;
    // An earlier day's cut stays readable but never passes for the day in the header.
    _contenido->setEnabled(c.fecha == _fecha);

    auto *cifras = new QHBoxLayout;
    cifras->setSpacing(12);
    cifras->addWidget(
        tarjetaCifra(formatearEntero(c.ventasCount), u"Ventas"_s, Icono::recibo, u"cifraVentas"_s));
    cifras->addWidget(tarjetaCifra(formatearMoneda(c.ingresosTotal), u"Ingresos"_s, Icono::pagos,
                                   u"cifraIngresos"_s));
    cifras->addWidget(tarjetaCifra(formatearMoneda(c.efectivoEsperado), u"Efectivo esperado"_s,
                                   Icono::caja, u"cifraEfectivo"_s));
    _columnaContenido->addLayout(cifras);

    // A day without payments by method gets no breakdown card at all, rather than an empty one.
    if (!c.desgloseMetodoPago.isEmpty()) {
        QVBoxLayout *col = nullptr;
        QFrame *desglose = tarjetaReporte(&col);
        desglose->setObjectName(u"desglose"_s);
        col->addWidget(tituloTarjetaReporte(u"Desglose por método de pago"_s));
        for (const DesglosePago &d : c.desgloseMetodoPago) {
            auto *fila = new QHBoxLayout;
            auto *simbolo = new QLabel;
            simbolo->setObjectName(u"iconoMetodo"_s);
            // Keeps the raw code on the widget, since several codes can share the same icon.
            simbolo->setProperty("metodo", d.metodoPago);
            // Drawn at the screen's pixel ratio, so the icon stays sharp on scaled displays.
            simbolo->setPixmap(pixmapMetodo(d.metodoPago, devicePixelRatioF()));
            fila->addWidget(simbolo);
            auto *textos = new QVBoxLayout;
            textos->setSpacing(0);
            QLabel *nombre = crearEtiqueta(etiquetaMetodo(d.metodoPago));
            nombre->setObjectName(u"metodo"_s);
            QLabel *cantidad = crearEtiqueta(d.textoCantidad());
            cantidad->setObjectName(u"cantidadMetodo"_s);
            cantidad->setFont(fuente(tema::textoPequeno));
            colorearEtiqueta(cantidad, QColor(colores::textoSecundario));
            textos->addWidget(nombre);
            textos->addWidget(cantidad);
            fila->addLayout(textos, 1);
            QLabel *monto = crearEtiqueta(formatearMoneda(d.monto));
            monto->setFont(fuente(tema::textoNormal, QFont::Bold));
            fila->addWidget(monto);
            col->addLayout(fila);
        }
        _columnaContenido->addWidget(desglose);
    }

    QVBoxLayout *col = nullptr;
    QFrame *ventas = tarjetaReporte(&col);
    ventas->setObjectName(u"ventasDelDia"_s);
    // Counts the sales actually listed, whereas the figure card above shows ventasCount as the cut
    // carries it.
    QLabel *titulo =
        tituloTarjetaReporte(u"Ventas del día (%1)"_s.arg(formatearEntero(c.ventas.size())));
    titulo->setObjectName(u"tituloVentas"_s);
    col->addWidget(titulo);
    if (c.ventas.isEmpty()) {
        QLabel *vacio = crearEtiqueta(u"Sin ventas registradas este día"_s);
        vacio->setObjectName(u"sinVentas"_s);
        colorearEtiqueta(vacio, QColor(colores::textoSecundario));
        col->addWidget(vacio);
    }
    // A day of thousands of sales: rows are built a batch at a time as the view nears the end.
    _tandas->mostrar(col, c.ventas.size(), [this](qsizetype i) { return _filaVenta(i); });
    _columnaContenido->addWidget(ventas);
}

} // namespace tvx
