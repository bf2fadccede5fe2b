/*
 * Loads the company's returns and shows them as cards, one page at a time. cargar() fetches the
 * whole list into _devoluciones, and _pintar() redraws everything from that list and the loading
 * guard, so each change of state ends in a call to it. The paginated list also calls _pintar()
 * back, and it then asks the list for the cards of the current page. Turning a page therefore
 * needs no request.
 */
#include "pages/devoluciones/historial_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"
#include "pages/devoluciones/devoluciones_service.h"
#include "pages/devoluciones/mensaje_devoluciones.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

HistorialTab::HistorialTab(QString companyId, DevolucionesService *servicio, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicio(servicio)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(10);

    auto *cabecera = new QHBoxLayout;
    _encabezado = new EtiquetaRecortada(QString());
    _encabezado->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabecera->addWidget(_encabezado, 1);
    _indicador = new IndicadorCircular(18);
    _indicador->hide();
    cabecera->addWidget(_indicador);
    _recargar = crearBoton(u"Recargar"_s, VarianteBoton::tonal);
    _recargar->setIcon(icono(Icono::refrescar));
    _recargar->setToolTip(u"Recargar (F5)"_s);
    // The button and the page's F5 start the same cargar(), even while another load is running;
    // the guard's number sorts out their answers.
    connect(_recargar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(cargar()); });
    cabecera->addWidget(_recargar);
    raiz->addLayout(cabecera);

    _vacio = crearEtiqueta(QString());
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    // The empty text and the list both take the free space. _pintar() shows one and hides the
    // other, so they never share it.
    raiz->addWidget(_vacio, 1);

    _lista = new ListaPaginada([this] { _pintar(); }, 10);
    raiz->addWidget(_lista, 1);

    _pintar();
    // The first load starts by itself; whoever creates the tab does not have to call cargar().
    lanzarSinEsperar(cargar());
}

int HistorialTab::paginaActual() const
{
    return _lista->lote().pagina();
}

ControlPaginacion *HistorialTab::paginacion() const
{
    return _lista->paginacion();
}

// Safe to call while an earlier load is still waiting. On failure the returns already on screen
// stay and a message bar says what happened, so a failed reload does not empty the tab.
QCoro::Task<> HistorialTab::cargar()
{
    QPointer<HistorialTab> self(this);
    const int numero = _guardia.iniciar();
    // Painted after the guard has started, so that the indicator shows, and "Cargando..." too when
    // there is nothing listed yet.
    _pintar();
    std::optional<QList<Devolucion>> devoluciones;
    std::exception_ptr falla;
    try {
        devoluciones = co_await _servicio->listar(_companyId);
    } catch (...) {
        falla = std::current_exception();
    }
    // The tab may be gone, since it is destroyed with its page, or the guard may not accept this
    // number any more. In both cases the answer is dropped, and with it any failure, before
    // members are touched.
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (devoluciones) {
        _devoluciones = std::move(*devoluciones);
        // The new list may be shorter than the old one, so the paging starts over before the
        // repaint.
        _lista->lote().reiniciar();
    } else {
        // The failure is reported through a filter for connection errors, but the person sees the
        // message in either case.
        reportarSalvoConexion(falla);
        mensajeDevoluciones(
            this, u"No se pudo cargar el historial: %1"_s.arg(mensajeDeError(falla)), true);
    }
    _pintar();
}

void HistorialTab::_pintar()
{
    _encabezado->establecerTexto(
        u"%1 devolución(es) registradas"_s.arg(formatearEntero(_devoluciones.size())));
    _indicador->setVisible(cargando());
    // Emptied before the early return below, so tarjetas() holds no cards of an earlier list when
    // there are no returns.
    _tarjetas.clear();
    if (_devoluciones.isEmpty()) {
        _lista->vaciar();
        // An empty list means two things: before the first answer it is still loading, afterwards
        // there is nothing registered.
        _vacio->setText(cargando() ? u"Cargando..."_s : u"Sin devoluciones registradas"_s);
        _vacio->show();
        _lista->hide();
        return;
    }
    _vacio->hide();
    _lista->show();
    _tarjetas = _lista->mostrarPagina(
        _devoluciones, [this](const Devolucion &d) { return tarjetaDevolucion(d); });
}

// Uses nothing but the return it is given, so it can be static. The object names let the labels be
// found from outside, and "linea" is repeated for every returned line.
TarjetaDesplegable *HistorialTab::tarjetaDevolucion(const Devolucion &d)
{
    auto *encabezado = new QWidget;
    auto *fila = new QHBoxLayout(encabezado);
    fila->setContentsMargins(0, 0, 0, 0);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    // A missing folio shows as a dash before the sale's folio: "— · V-12" for a sale V-12.
    auto *titulo = new EtiquetaRecortada(d.folio.value_or(u"—"_s) + u" · "_s + d.folioVenta);
    titulo->setObjectName(u"titulo"_s);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    auto *subtitulo = new EtiquetaRecortada(fechaDevoluciones(d.fecha) + u" · "_s +
                                            etiquetaMetodoReembolso(d.metodoReembolso) + u" · "_s +
                                            d.nombreUsuario.value_or(u"—"_s));
    subtitulo->setObjectName(u"subtitulo"_s);
    subtitulo->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(subtitulo, QColor(colores::textoSecundario));
    textos->addWidget(titulo);
    textos->addWidget(subtitulo);
    fila->addLayout(textos, 1);
    auto *monto = crearEtiqueta(fmtDevoluciones(d.montoTotal));
    // The amount stays on one line; the stretch given to the texts makes them take up the width
    // that is left.
    monto->setWordWrap(false);
    monto->setObjectName(u"monto"_s);
    monto->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(monto, QColor(colores::aviso));
    fila->addWidget(monto);

    auto *cuerpo = new QWidget;
    auto *columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    auto *motivo = crearEtiqueta(u"Motivo: %1"_s.arg(d.motivo));
    motivo->setObjectName(u"motivo"_s);
    columna->addWidget(motivo);
    // A line of 2 units worth 150 reads "2 × <product> — $150.00". A return without lines shows
    // just its reason.
    for (const DetalleDevolucion &linea : d.detalles) {
        auto *texto = crearEtiqueta(formatearEntero(linea.cantidad) + u" × "_s +
                                    linea.nombreProducto + u" — "_s + fmtDevoluciones(linea.monto));
        texto->setObjectName(u"linea"_s);
        columna->addWidget(texto);
    }
    return new TarjetaDesplegable(encabezado, cuerpo);
}

} // namespace tvx
