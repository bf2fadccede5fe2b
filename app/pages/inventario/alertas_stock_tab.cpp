/*
 * Shows the products with a stock alert under four summary figures. cargar() is the one place that
 * fetches: it stores either a result or an error and calls pintar(), which works out the whole
 * screen from those two, so the widgets hold no state of their own. A load that was overtaken, or
 * that ends after the tab is gone, changes nothing. While a refresh runs, or when it fails, the
 * previous result is kept.
 */
#include "pages/inventario/alertas_stock_tab.h"

#include "core/services/inventario_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/ayuda_pagina.h"
#include "core/widgets/campo_info.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"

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

// Shared by the summary figures and colorNivel(), so a count and the alerts it counts have the
// same colour.
constexpr QRgb kSinStock = colores::error;
constexpr QRgb kCritico = colores::naranja;
constexpr QRgb kBajo = colores::aviso;

// Besides returning the card, it appends the label for the figure to `cifras`. The order of the
// calls therefore decides the index by which pintar() finds each figure. The label stays empty
// until then.
QWidget *tarjetaResumen(const QString &etiqueta, QRgb color, QList<QLabel *> &cifras)
{
    auto *tarjeta = new QFrame;
    marcarComoTarjeta(tarjeta);
    auto *columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(14, 10, 14, 10);
    columna->setSpacing(2);
    auto *texto = crearEtiqueta(etiqueta, tarjeta);
    texto->setObjectName(u"etiquetaResumen"_s);
    texto->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(texto, QColor(colores::textoSecundario));
    columna->addWidget(texto);
    auto *cifra = crearEtiqueta(QString(), tarjeta);
    cifra->setObjectName(u"cifraResumen"_s);
    cifra->setFont(fuente(tema::textoGrande, QFont::Bold));
    colorearEtiqueta(cifra, QColor(color));
    columna->addWidget(cifra);
    cifras.append(cifra);
    return tarjeta;
}

void mostrarInfoAlerta(QWidget *contexto, const AlertaStock &a)
{
    // A missing text becomes an empty string, so the dialog is handed the same nine rows for every
    // product.
    const auto texto = [](const std::optional<QString> &valor) { return valor.value_or(QString()); };
    const QList<CampoInfo> filas{
        {u"SKU"_s, texto(a.sku)},
        {u"Número de parte OEM"_s, texto(a.numeroParteOem)},
        {u"Marca"_s, texto(a.marca)},
        {u"Categoría"_s, texto(a.categoria)},
        {u"Ubicación"_s, texto(a.ubicacionCompleta())},
        {u"Precio de venta"_s, formatearMoneda(a.precioVenta)},
        {u"Stock actual"_s, u"%1 unidades"_s.arg(formatearEntero(a.stockActual))},
        {u"Umbral de alerta"_s, u"5 unidades (el mismo para todos los productos)"_s},
        {u"Unidades faltantes"_s, formatearEntero(a.unidadesFaltantes)},
    };
    mostrarInfoDetalle(contexto, filas, Icono::advertencia, a.nombre);
}

} // namespace

QString AlertasStockTab::textoAyuda()
{
    return u"Solo muestra los productos cuyo stock actual llegó al mínimo que configuraste, o "
           "quedó por debajo, para que sepas qué reabastecer antes de quedarte sin piezas.\n\n"
           "Si un producto no tiene un mínimo configurado, nunca aparecerá aquí aunque se quede "
           "sin existencias. El mínimo se ajusta al editar el producto en Catálogo.\n\n"
           "Esta pestaña no muestra tu catálogo completo, solo lo que necesita atención. Para "
           "ver todos tus productos usa la pestaña Buscar productos."_s;
}

// Anything other than "sin_stock" and "critico" is treated as low, an unknown level included.
// etiquetaNivel() splits the levels in the same way, and the two must stay in step: a new level
// added to just one would show the wrong colour or the wrong word.
QRgb AlertasStockTab::colorNivel(const QString &nivel)
{
    if (nivel == u"sin_stock"_s)
        return kSinStock;
    if (nivel == u"critico"_s)
        return kCritico;
    return kBajo;
}

QString AlertasStockTab::etiquetaNivel(const QString &nivel)
{
    if (nivel == u"sin_stock"_s)
        return u"SIN STOCK"_s;
    if (nivel == u"critico"_s)
        return u"CRÍTICO"_s;
    return u"BAJO"_s;
}

// The service is used again at every load, so it has to stay valid for as long as the tab does.
AlertasStockTab::AlertasStockTab(QString companyId, InventarioService *servicio, QWidget *padre)
    : PestanaInventario(padre), _companyId(std::move(companyId)), _servicio(servicio)
{
    setObjectName(u"alertasStockTab"_s);
    _resumen = new QWidget;
    _resumen->setObjectName(u"resumenAlertas"_s);
    auto *fila = new QHBoxLayout(_resumen);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    // These four calls fill _cifras in order: 0 out of stock, 1 critical, 2 low, 3 value to
    // restock. pintar() writes by those indices, so moving a card means changing them there too.
    fila->addWidget(tarjetaResumen(u"Sin stock"_s, kSinStock, _cifras), 1);
    fila->addWidget(tarjetaResumen(u"Crítico"_s, kCritico, _cifras), 1);
    fila->addWidget(tarjetaResumen(u"Bajo"_s, kBajo, _cifras), 1);
    fila->addWidget(tarjetaResumen(u"Valor a reponer"_s, colores::texto, _cifras), 1);
    // Stays hidden until there is a result, as the figures have no text yet.
    _resumen->hide();
    agregarArriba(_resumen);

    auto *barra = new QWidget;
    auto *herramientas = new QHBoxLayout(barra);
    herramientas->setContentsMargins(0, 0, 0, 0);
    herramientas->addWidget(botonAyuda(textoAyuda(), u"Alertas de stock"_s));
    herramientas->addStretch(1);
    herramientas->addWidget(crearIndicador());
    _refrescar = crearBoton(u"Refrescar"_s, VarianteBoton::tonal);
    _refrescar->setObjectName(u"refrescar"_s);
    _refrescar->setIcon(icono(Icono::refrescar));
    connect(_refrescar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(cargar(true)); });
    herramientas->addWidget(_refrescar);
    agregarArriba(barra);

    // Must stay at the end: cargar() calls pintar() before it first suspends, and that already
    // uses _refrescar, _resumen and _cifras.
    lanzarSinEsperar(cargar());
}

QCoro::Task<> AlertasStockTab::cargar(bool refrescar)
{
    QPointer<AlertasStockTab> self(this);
    const int numero = _guardia.iniciar();
    // The old error goes and the screen is painted at once, while the last result stays visible
    // until the new one arrives.
    _error.reset();
    pintar();
    // The outcome is kept in locals and handled after the try, so that one check for a destroyed
    // tab or an overtaken load covers success and failure alike.
    std::optional<ResultadoAlertas> resultado;
    std::exception_ptr falla;
    try {
        resultado = co_await _servicio->obtenerAlertasStock(_companyId, refrescar);
    } catch (...) {
        falla = std::current_exception();
    }
    // `self` comes first: once the tab is gone, _guardia must not be touched.
    if (!self || !_guardia.terminar(numero))
        co_return;
    // Exactly one of the two is set here. A failure leaves _resultado alone, so after a failed
    // refresh pintar() has both the error and the earlier alerts.
    if (resultado)
        _resultado = std::move(resultado);
    else
        _error = errorDeCarga(falla);
    pintar();
}

void AlertasStockTab::pintar()
{
    _refrescar->setEnabled(!cargando());
    _resumen->setVisible(_resultado.has_value());
    // Without a result the labels are not touched; the row that holds them is hidden anyway.
    if (_resultado) {
        const ResumenAlertas &r = _resultado->resumen;
        _cifras[0]->setText(formatearEntero(r.sinStock));
        _cifras[1]->setText(formatearEntero(r.critico));
        _cifras[2]->setText(formatearEntero(r.bajo));
        _cifras[3]->setText(formatearMoneda(r.valorFaltante));
    }
    // An empty list can mean two things, which _resultado tells apart: loaded with no alerts gives
    // the "niveles óptimos" text, and nothing loaded yet gives "Cargando alertas...". The icon
    // chosen below follows the same split.
    const QList<AlertaStock> alertas = _resultado ? _resultado->alertas : QList<AlertaStock>{};
    pintarLista<AlertaStock>(_error, alertas, &AlertasStockTab::tarjetaAlerta,
                             _resultado ? u"¡Todo el inventario está en niveles óptimos!"_s
                                        : u"Cargando alertas..."_s);
    if (_resultado)
        establecerIconoVacio(Icono::exito, colores::exito);
    else
        establecerIconoVacio(Icono::relojArena);
}

QWidget *AlertasStockTab::tarjetaAlerta(const AlertaStock &a)
{
    const QRgb color = colorNivel(a.nivelAlerta);
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"tarjetaAlerta"_s);
    marcarComoTarjeta(tarjeta);
    auto *columna = new QVBoxLayout(tarjeta);
    // No margin on the left or at the top, so that the coloured bar touches the card's edge. The
    // text columns bring their own 10 at the top instead.
    columna->setContentsMargins(0, 0, 12, 8);
    columna->setSpacing(6);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    auto *barra = new QFrame(tarjeta);
    barra->setFixedWidth(5);
    // A plain QFrame does not paint its Window colour by itself; without this the bar would be
    // invisible.
    barra->setAutoFillBackground(true);
    QPalette paleta = barra->palette();
    paleta.setColor(QPalette::Window, QColor(color));
    barra->setPalette(paleta);
    fila->addWidget(barra);

    auto *centro = new QVBoxLayout;
    centro->setContentsMargins(0, 10, 0, 0);
    centro->setSpacing(4);
    auto *nombre = crearEtiqueta(a.nombre, tarjeta);
    nombre->setObjectName(u"nombre"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    // Room for two lines and 2 pixels to spare: with a line spacing of 18 that makes 38. A very
    // long name cannot stretch the card beyond that.
    nombre->setMaximumHeight(nombre->fontMetrics().lineSpacing() * 2 + 2);
    centro->addWidget(nombre);
    // Both values go into one arg() call, which replaces them in a single pass, so a "%2" inside a
    // SKU is not taken for a placeholder. Without a brand the second one is simply empty.
    if (a.sku) {
        auto *sku =
            crearEtiqueta(u"SKU: %1  %2"_s.arg(*a.sku, a.marca.value_or(QString())), tarjeta);
        sku->setObjectName(u"sku"_s);
        sku->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(sku, QColor(colores::gris));
        centro->addWidget(sku);
    }
    if (const auto ubicacion = a.ubicacionCompleta())
        centro->addWidget(lineaUbicacion(*ubicacion));
    // The stretch gives the spare width to the middle column; the bar and the figures on the right
    // keep what they need.
    fila->addLayout(centro, 1);

    auto *derecha = new QVBoxLayout;
    derecha->setContentsMargins(0, 10, 0, 0);
    derecha->setSpacing(4);
    auto *nivel = new EtiquetaInsignia(etiquetaNivel(a.nivelAlerta), color, tarjeta);
    derecha->addWidget(nivel, 0, Qt::AlignRight);
    auto *disponibles =
        crearEtiqueta(u"%1 disponibles"_s.arg(formatearEntero(a.stockActual)), tarjeta);
    disponibles->setObjectName(u"disponibles"_s);
    disponibles->setAlignment(Qt::AlignRight);
    derecha->addWidget(disponibles);
    auto *faltan = crearEtiqueta(u"Faltan %1"_s.arg(formatearEntero(a.unidadesFaltantes)), tarjeta);
    faltan->setObjectName(u"faltan"_s);
    faltan->setAlignment(Qt::AlignRight);
    colorearEtiqueta(faltan, QColor(color));
    derecha->addWidget(faltan);
    fila->addLayout(derecha);
    columna->addLayout(fila);

    columna->addWidget(divisor(tarjeta));
    auto *acciones = new QHBoxLayout;
    acciones->addStretch(1);
    // The alert is copied into the click handler because `a` refers to an element of the list
    // being painted, which may be gone by the time of the click. The card is watched through a
    // QPointer for the same reason, as the dialog needs it as context.
    QPointer<QFrame> vigilada(tarjeta);
    acciones->addWidget(botonInfo(
        [vigilada, a] {
            if (vigilada)
                mostrarInfoAlerta(vigilada, a);
        },
        u"Ver información completa"_s, tarjeta));
    columna->addLayout(acciones);
    return tarjeta;
}

} // namespace tvx
