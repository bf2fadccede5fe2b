/*
 * Stacks a clickable header row, a thin divider and a body, and shows or hides the last two
 * together. Clicks reach the card through an event filter on the row, which flips the state with
 * establecerExpandida(), the same path that callers use.
 */
#include "core/widgets/tarjeta_desplegable.h"

#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

TarjetaDesplegable::TarjetaDesplegable(QWidget *encabezado, QWidget *cuerpo, QWidget *padre)
    : QFrame(padre), _encabezado(encabezado), _cuerpo(cuerpo)
{
    setObjectName(u"tarjetaDesplegable"_s);
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    _fila = new QWidget(this);
    _fila->setObjectName(u"filaEncabezado"_s);
    _fila->setCursor(Qt::PointingHandCursor);
    auto *fila = new QHBoxLayout(_fila);
    fila->setContentsMargins(16, 12, 16, 12);
    fila->setSpacing(10);
    fila->addWidget(encabezado, 1);
    _flecha = new QLabel(_fila);
    _flecha->setObjectName(u"flecha"_s);
    fila->addWidget(_flecha);
    _fila->installEventFilter(this);
    columna->addWidget(_fila);

    // The line is painted from its palette, so it needs the automatic background fill.
    _divisor = new QFrame(this);
    _divisor->setFixedHeight(1);
    _divisor->setAutoFillBackground(true);
    QPalette paleta = _divisor->palette();
    paleta.setColor(QPalette::Window, QColor(colores::contornoSuave));
    _divisor->setPalette(paleta);
    columna->addWidget(_divisor);

    // Hiding this wrapper removes the margins along with the body, so a collapsed card leaves no
    // gap.
    auto *marcoCuerpo = new QWidget(this);
    auto *margen = new QVBoxLayout(marcoCuerpo);
    margen->setContentsMargins(16, 12, 16, 16);
    margen->addWidget(cuerpo);
    columna->addWidget(marcoCuerpo);
    _marcoCuerpo = marcoCuerpo;

    // Comes last because it touches the wrapper, the divider and the arrow. The state is already
    // false, so no signal is emitted.
    establecerExpandida(false);
}

void TarjetaDesplegable::establecerExpandida(bool expandida)
{
    // Compared before the field is overwritten. The widgets are refreshed even without a change,
    // which the constructor relies on.
    const bool cambio = expandida != _expandida;
    _expandida = expandida;
    _marcoCuerpo->setVisible(expandida);
    _divisor->setVisible(expandida);
    _flecha->setPixmap(pixmapIcono(expandida ? Icono::chevronArriba : Icono::chevronAbajo, 20,
                                   QColor(colores::textoSecundario), devicePixelRatioF()));
    if (cambio)
        emit expandidaCambiada(expandida);
}

bool TarjetaDesplegable::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == _fila && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton) {
        establecerExpandida(!_expandida);
        // The release is consumed here; other events go on to the base class.
        return true;
    }
    return QFrame::eventFilter(objeto, evento);
}

} // namespace tvx
