/*
 * Lists the sales that need a review, as cards, in a stack that shows one of four views: loading,
 * error, empty or the list. cargar fetches the sales and stores either the list or an error text,
 * and _pintar then picks the view from that state. The list's own callback also leads to _pintar,
 * which redraws from the stored sales without a new request. The views must exist before the
 * constructor starts the first load, since loading repaints at once.
 */
#include "pages/reportes/ventas_por_revisar_tab.h"

#include "core/services/reportes_service.h"
#include "core/utils/fechas.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"
#include "pages/reportes/formato_reportes.h"
#include "pages/reportes/piezas_reportes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

VentasPorRevisarTab::VentasPorRevisarTab(QString companyId, QString zona, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _zona(std::move(zona)),
      _servicio(std::make_unique<ReportesService>())
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(8);
    auto *arriba = new QHBoxLayout;
    arriba->addStretch(1);
    QToolButton *recargar = botonRecargarReporte(this, [this] { lanzarSinEsperar(cargar()); });
    arriba->addWidget(recargar);
    raiz->addLayout(arriba);

    _pila = new QStackedWidget;
    _vistaCargando = new QWidget;
    auto *centro = new QVBoxLayout(_vistaCargando);
    centro->addStretch(1);
    centro->addWidget(new IndicadorCircular(32), 0, Qt::AlignCenter);
    centro->addStretch(1);
    _pila->addWidget(_vistaCargando);

    _vistaError = new QWidget;
    auto *error = new QVBoxLayout(_vistaError);
    error->addStretch(1);
    _textoError = crearEtiqueta(QString());
    _textoError->setObjectName(u"textoError"_s);
    _textoError->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_textoError, QColor(colores::gris));
    error->addWidget(_textoError);
    _reintentar = crearBoton(u"Reintentar"_s, VarianteBoton::tonal);
    _reintentar->setIcon(icono(Icono::refrescar));
    connect(_reintentar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(cargar()); });
    error->addWidget(_reintentar, 0, Qt::AlignCenter);
    error->addStretch(1);
    _pila->addWidget(_vistaError);

    _vacio = new EmptyStateCard(
        u"No hay ventas pendientes de revisión.\n\nAquí aparecerían las ventas hechas sin conexión "
        u"que, al sincronizarse, el stock ya no alcanzaba -- se registraron igual, pero conviene "
        u"confirmar el inventario real."_s,
        Icono::exito);
    _pila->addWidget(_vacio);

    // Repainting from the callback calls mostrarPagina again with the sales already in memory.
    _desplazable = new ListaPaginada([this] { _pintar(); });
    _pila->addWidget(_desplazable);
    raiz->addWidget(_pila, 1);

    lanzarSinEsperar(cargar());
}

VentasPorRevisarTab::~VentasPorRevisarTab() = default;

QWidget *VentasPorRevisarTab::vistaActual() const
{
    return _pila->currentWidget();
}

QCoro::Task<> VentasPorRevisarTab::cargar()
{
    QPointer<VentasPorRevisarTab> self(this);
    // The company's zone may have changed since sign-in (a fiscal-settings save sets it).
    _zona = zonaHorariaActiva();
    const int numero = _guardia.iniciar();
    // The old error is cleared before the repaint, so a retry starts without it and the view
    // switches to the loading indicator.
    _error.reset();
    _pintar();
    std::optional<QList<VentaPorRevisar>> ventas;
    std::exception_ptr falla;
    try {
        ventas = co_await _servicio->obtenerVentasPorRevisar(_companyId);
    } catch (...) {
        // The exception is only kept here and turned into text further down, after the check that
        // the tab still exists and this load still counts.
        falla = std::current_exception();
    }
    // The order matters: _guardia belongs to the tab, so it may be touched only once `self` is
    // known to be alive.
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (ventas) {
        _ventas = std::move(*ventas);
        // A new list starts its paging over, and this has to happen before _pintar draws the page.
        _desplazable->lote().reiniciar();
    } else {
        // _ventas keeps the previous sales after a failure, but they are not shown, because
        // _pintar tests the error before the list.
        _error = mensajeDeCarga(falla);
    }
    _pintar();
}

void VentasPorRevisarTab::_pintar()
{
    // The stored card pointers are dropped before the list is emptied or refilled, so none is left
    // pointing to a deleted card.
    _tarjetas.clear();
    if (cargando() || _error || _ventas.isEmpty())
        _desplazable->vaciar();
    // The order of the tests sets the priority: loading hides an earlier result, an error hides an
    // older list, and the empty card appears only after a load that succeeded with no sales.
    if (cargando()) {
        _pila->setCurrentWidget(_vistaCargando);
        return;
    }
    if (_error) {
        _textoError->setText(*_error);
        _pila->setCurrentWidget(_vistaError);
        return;
    }
    if (_ventas.isEmpty()) {
        _pila->setCurrentWidget(_vacio);
        return;
    }
    _tarjetas = _desplazable->mostrarPagina(
        _ventas, [this](const VentaPorRevisar &v) { return tarjetaVenta(v); });
    _pila->setCurrentWidget(_desplazable);
}

QFrame *VentasPorRevisarTab::tarjetaVenta(const VentaPorRevisar &v) const
{
    auto *marco = new QFrame;
    marcarComoTarjeta(marco);
    marco->setObjectName(u"ventaPorRevisar"_s);
    auto *fila = new QHBoxLayout(marco);
    fila->setContentsMargins(16, 12, 16, 12);
    fila->setSpacing(12);
    auto *simbolo = new QLabel;
    simbolo->setPixmap(
        pixmapIcono(Icono::advertencia, 24, QColor(colores::aviso), devicePixelRatioF()));
    fila->addWidget(simbolo);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = new EtiquetaRecortada(v.folioDisplay + u" — "_s + formatearMoneda(v.total));
    titulo->setObjectName(u"titulo"_s);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    // Date and time are both taken in the company's zone, so they can't disagree around midnight:
    // a sale at 03:30 UTC on 1 June 2024, in a zone six hours behind, reads "31/05/24 21:30". An
    // invalid date gives a single dash for both.
    QString subtitulo = v.fechaVenta.isValid()
                            ? fechaCortaReporte(enZona(v.fechaVenta, _zona).date()) + u" "_s +
                                  horaReporte(v.fechaVenta, _zona)
                            : u"—"_s;
    subtitulo += u" · "_s + v.nombreUsuario;
    // The customer is optional; without one the subtitle ends with the user's name and no dangling
    // separator.
    if (v.nombreCliente)
        subtitulo += u" · "_s + *v.nombreCliente;
    auto *sub = new EtiquetaRecortada(subtitulo);
    sub->setObjectName(u"subtitulo"_s);
    sub->setFont(fuente(tema::textoPequeno));
    textos->addWidget(titulo);
    textos->addWidget(sub);
    fila->addLayout(textos, 1);
    return marco;
}

} // namespace tvx
