/*
 * Provides the frame shared by the inventory tabs: pieces at the top, an error line, an
 * empty-state block and a paged list. A subclass fills the top and overrides pintar(), which the
 * list also calls back. _ponerLista() applies the error, cards and empty text of one paint
 * together and switches the loading indicators. Pieces that scroll with the list change where the
 * empty text goes and whether the list may fold away.
 */
#include "pages/inventario/pestana_inventario.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

PestanaInventario::PestanaInventario(QWidget *padre) : QWidget(padre)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(10);
    _arriba = new QVBoxLayout;
    _arriba->setSpacing(10);
    raiz->addLayout(_arriba);

    _error = crearEtiqueta(QString());
    _error->setObjectName(u"errorPestana"_s);
    colorearEtiqueta(_error, QColor(colores::error));
    _error->hide();
    raiz->addWidget(_error);

    _bloqueVacio = new QWidget;
    auto *bloque = new QVBoxLayout(_bloqueVacio);
    bloque->setContentsMargins(0, 24, 0, 24);
    bloque->addStretch(1);
    _iconoVacio = new QLabel;
    _iconoVacio->setAlignment(Qt::AlignCenter);
    _iconoVacio->hide();
    bloque->addWidget(_iconoVacio);
    _vacio = crearEtiqueta(QString());
    _vacio->setObjectName(u"vacioPestana"_s);
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    bloque->addWidget(_vacio);
    bloque->addStretch(1);
    raiz->addWidget(_bloqueVacio, 1);

    // pintar() is virtual, so the callback reaches the subclass's version only after this
    // constructor has finished; the list must not call it before then.
    _lista = new ListaPaginada([this] { pintar(); }, 10);
    raiz->addWidget(_lista, 1);
}

// With conLaLista the widget goes inside the list and scrolls with it. That also sets
// _conEncabezado, which keeps the list unfolded when there are no cards, as folding it would hide
// the widget.
void PestanaInventario::agregarArriba(QWidget *widget, bool conLaLista)
{
    if (!conLaLista) {
        _arriba->addWidget(widget);
        return;
    }
    _conEncabezado = true;
    _lista->agregarEncabezado(widget);
}

// Without an icon the label is hidden and the colour is ignored.
void PestanaInventario::establecerIconoVacio(std::optional<Icono> icono, QRgb color)
{
    _iconoVacio->setVisible(icono.has_value());
    if (icono)
        _iconoVacio->setPixmap(pixmapIcono(*icono, 48, QColor(color), devicePixelRatioF()));
}

// The indicator starts hidden and without a parent: the caller must put it in a layout and keep it
// alive as long as the tab, because each _ponerLista() goes through the stored pointers.
IndicadorCircular *PestanaInventario::crearIndicador()
{
    auto *indicador = new IndicadorCircular(16);
    indicador->hide();
    _indicadores.append(indicador);
    return indicador;
}

QComboBox *PestanaInventario::crearEleccion(const QList<std::pair<QString, QVariant>> &opciones,
                                            int elegida,
                                            std::function<void(const QVariant &)> alElegir)
{
    auto *combo = new QComboBox;
    for (const auto &[texto, valor] : opciones)
        combo->addItem(texto, valor);
    // Selecting in code does not emit activated, so the callback hears only of the user's picks
    // and never of this starting choice.
    combo->setCurrentIndex(elegida);
    // activated, not currentIndexChanged: it fires for the current item too.
    connect(combo, &QComboBox::activated, this,
            [combo, alElegir = std::move(alElegir)](int indice) { alElegir(combo->itemData(indice)); });
    return combo;
}

QFrame *PestanaInventario::divisor(QWidget *padre)
{
    auto *linea = new QFrame(padre);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Plain);
    QPalette paleta = linea->palette();
    // A Plain frame line is drawn in the palette's WindowText colour, so that is the role to
    // change.
    paleta.setColor(QPalette::WindowText, QColor(colores::contornoSuave));
    linea->setPalette(paleta);
    return linea;
}

QWidget *PestanaInventario::lineaUbicacion(const QString &texto)
{
    auto *linea = new QWidget;
    auto *fila = new QHBoxLayout(linea);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    auto *pin = new QLabel(linea);
    pin->setPixmap(pixmapIcono(Icono::ubicacion, 14, QColor(colores::gris), linea->devicePixelRatioF()));
    fila->addWidget(pin);
    auto *etiqueta = crearEtiqueta(texto, linea);
    etiqueta->setObjectName(u"ubicacion"_s);
    etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(etiqueta, QColor(colores::gris));
    fila->addWidget(etiqueta, 1);
    return linea;
}

void PestanaInventario::_ponerLista(const std::optional<QString> &error,
                                    const QList<QWidget *> &tarjetas, const QString &vacio)
{
    for (IndicadorCircular *indicador : std::as_const(_indicadores))
        indicador->setVisible(cargando());
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    _tarjetas = tarjetas;
    const bool vacia = tarjetas.isEmpty();
    _vacio->setText(vacio);
    // Under pieces that scroll with the list, the empty text goes in there too, after them.
    if (_conEncabezado && !_vacioEnLaLista) {
        // The move happens once; the flag makes later paints skip it. The block leaves the outer
        // layout before the list takes it, so it is never managed by two layouts.
        _vacioEnLaLista = true;
        layout()->removeWidget(_bloqueVacio);
        _lista->agregarEncabezado(_bloqueVacio);
    }
    _bloqueVacio->setVisible(vacia);
    // The list folds only when it has neither cards nor pieces of its own. With such pieces it
    // stays open even when empty, since the empty text now sits inside it too.
    plegar(_lista, vacia && !_conEncabezado);
}

// Reporting is a side effect of asking for the text, so call this once per failure and keep the
// result, as cargar() does in _error.
QString errorDeCarga(const std::exception_ptr &falla)
{
    reportarSalvoConexion(falla);
    return mensajeDeError(falla);
}

} // namespace tvx
