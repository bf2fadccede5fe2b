#include "pages/garantias/lista_rma_view.h"

#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/garantias/tarjeta_rma.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ListaRmaView::ListaRmaView(GarantiasService *servicio, std::function<QCoro::Task<>()> alCambiar,
                           QWidget *superficie, QWidget *padre)
    : QWidget(padre), _servicio(servicio), _alCambiar(std::move(alCambiar)),
      _superficie(superficie)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(10);

    _indicador = new IndicadorCircular(32);
    raiz->addWidget(_indicador, 1, Qt::AlignCenter);
    _vacio = crearEtiqueta(u"Sin registros de garantía"_s);
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    raiz->addWidget(_vacio, 1);

    _desplazable = new QScrollArea;
    _desplazable->setWidgetResizable(true);
    _desplazable->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 8, 0);
    columna->setSpacing(10);
    _lista = new QVBoxLayout;
    _lista->setSpacing(10);
    columna->addLayout(_lista);
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false, [this] { _mover(false); }, [this] { _mover(true); });
    columna->addWidget(_paginacion);
    columna->addStretch(1);
    _desplazable->setWidget(contenido);
    raiz->addWidget(_desplazable, 1);

    _pintar();
}

void ListaRmaView::mostrar(const QList<RMA> &rmas, bool cargando)
{
    _rmas = rmas;
    _cargando = cargando;
    _lote.reiniciar();
    _pintar();
}

void ListaRmaView::_mover(bool adelante)
{
    if (adelante)
        _lote.avanzar();
    else
        _lote.retroceder();
    _pintar();
    desplazarArriba(_desplazable);
}

void ListaRmaView::_pintar()
{
    vaciarLayout(_lista);
    _tarjetas.clear();
    _indicador->setVisible(_cargando);
    _vacio->setVisible(!_cargando && _rmas.isEmpty());
    _desplazable->setVisible(!_cargando && !_rmas.isEmpty());
    if (_cargando || _rmas.isEmpty()) {
        _paginacion->actualizar(0, 0, 0, false, false);
        return;
    }
    const PaginaVisible<RMA> pagina = _lote.paginar(_rmas);
    for (const RMA &rma : pagina.items) {
        auto *tarjeta = new TarjetaRma(rma, _servicio, _alCambiar, _superficie);
        _lista->addWidget(tarjeta);
        _tarjetas.append(tarjeta);
    }
    _paginacion->actualizar(pagina, _rmas.size());
}

} // namespace tvx
