/*
 * Switches a page between spinner, error, empty card and content by showing and hiding the
 * children of one column. Each state call sets _estado and then hands _mostrarSolo the pieces that
 * stay visible. Loading and error also depend on _contenidoMostrado, which mostrarContenido sets
 * when there is a content widget and mostrarVacio clears: it decides whether the content stays in
 * view or the spinner or error stands alone. The retry button only emits reintentar; the state
 * changes when the owner makes the next call.
 */
#include "core/widgets/estado_carga.h"

#include "core/widgets/empty_state_card.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tvx {

using namespace Qt::StringLiterals;

EstadoCarga::EstadoCarga(QWidget *contenido, QWidget *padre) : QWidget(padre)
{
    // One column, each state a card shown or hidden: a hidden one takes no room, so the
    // spinner is never as tall as a long list.
    _columna = new QVBoxLayout(this);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(16);

    auto *tarjetaError = new QFrame(this);
    marcarComoTarjeta(tarjetaError);
    _avisoError = tarjetaError;
    _avisoError->setObjectName(u"avisoError"_s);
    {
        auto *fila = new QHBoxLayout(_avisoError);
        fila->setContentsMargins(18, 14, 18, 14);
        fila->setSpacing(12);
        auto *imagen = new QLabel(_avisoError);
        imagen->setPixmap(pixmapIcono(Icono::error, 22, QColor(colores::error),
                                      devicePixelRatioF()));
        fila->addWidget(imagen, 0, Qt::AlignVCenter);
        _textoError = crearEtiqueta(QString(), _avisoError);
        _textoError->setObjectName(u"textoError"_s);
        _textoError->setFont(fuente(tema::textoNormal, QFont::Bold));
        colorearEtiqueta(_textoError, QColor(colores::error));
        fila->addWidget(_textoError, 1);
        _reintentar = crearBoton(u"Reintentar"_s, VarianteBoton::contorno, _avisoError);
        _reintentar->setObjectName(u"reintentar"_s);
        connect(_reintentar, &QPushButton::clicked, this, &EstadoCarga::reintentar);
        fila->addWidget(_reintentar, 0, Qt::AlignVCenter);
    }
    // Goes into the column before the content, which establecerContenido appends at the end: that
    // order is what puts the error above it.
    _columna->addWidget(_avisoError);

    auto *tarjetaCargando = new QFrame(this);
    marcarComoTarjeta(tarjetaCargando);
    _pantallaCargando = tarjetaCargando;
    _pantallaCargando->setObjectName(u"cargando"_s);
    {
        auto *fila = new QHBoxLayout(_pantallaCargando);
        fila->setContentsMargins(18, 32, 18, 32);
        fila->addStretch(1);
        fila->addWidget(new IndicadorCircular(36, _pantallaCargando));
        fila->addStretch(1);
    }
    _columna->addWidget(_pantallaCargando);

    _vacio = new EmptyStateCard(QString(), Icono::bandejaVacia, this);
    _columna->addWidget(_vacio);

    // The column and the three cards must exist by now, since establecerContenido adds to the
    // column and mostrarCargando goes through the cards.
    if (contenido)
        establecerContenido(contenido);
    mostrarCargando();
}

// Puts a new widget in the content's place; the old one leaves the column at once and is deleted
// from the event loop. The new widget must not be null and must differ from the current one.
void EstadoCarga::establecerContenido(QWidget *contenido)
{
    if (_contenido) {
        _columna->removeWidget(_contenido);
        _contenido->deleteLater();
    }
    _contenido = contenido;
    _columna->addWidget(_contenido, 1);
    // A widget set during an error over content shows at once, because _contenidoMostrado carries
    // over from the one it replaces.
    _contenido->setVisible(_estado == Estado::contenido || errorSobreContenido());
}

void EstadoCarga::_mostrarSolo(std::initializer_list<QWidget *> visibles)
{
    // The cast gives the braced list a single element type, which the loop needs to deduce it.
    // _contenido may still be null here.
    for (QWidget *pieza : {_avisoError, _pantallaCargando, static_cast<QWidget *>(_vacio),
                           _contenido}) {
        if (!pieza)
            continue;
        pieza->setVisible(std::find(visibles.begin(), visibles.end(), pieza) != visibles.end());
    }
}

void EstadoCarga::mostrarCargando()
{
    _estado = Estado::cargando;
    if (_contenidoMostrado && _contenido)
        _mostrarSolo({_contenido});
    else
        _mostrarSolo({_pantallaCargando});
}

void EstadoCarga::mostrarError(const QString &mensaje)
{
    _estado = Estado::error;
    _textoError->setText(mensaje);
    if (_contenidoMostrado && _contenido)
        _mostrarSolo({_avisoError, _contenido});
    else
        _mostrarSolo({_avisoError});
}

void EstadoCarga::mostrarVacio(const QString &mensaje, Icono icono)
{
    _estado = Estado::vacio;
    // A search typed on with no match shows the same card again: a new one on each keystroke
    // would be built, styled and laid out for nothing.
    if (_vacio->mensaje() != mensaje || _iconoVacio != icono) {
        auto *nuevo = new EmptyStateCard(mensaje, icono, this);
        // The item handed back is ours; the old widget goes by deleteLater.
        delete _columna->replaceWidget(_vacio, nuevo);
        _vacio->deleteLater();
        _vacio = nuevo;
        _iconoVacio = icono;
    }
    _mostrarSolo({_vacio});
    // An empty answer is an answer: a later failure shows no older list under its error.
    _contenidoMostrado = false;
}

void EstadoCarga::mostrarContenido()
{
    _estado = Estado::contenido;
    _contenidoMostrado = _contenido != nullptr;
    // Without a content widget the list holds just a null, which matches no piece, so everything
    // is hidden.
    _mostrarSolo({_contenido});
}

QString EstadoCarga::mensajeError() const
{
    // The label keeps its last text after the error has gone, so the state decides whether that
    // text still counts.
    return _estado == Estado::error ? _textoError->text() : QString();
}

bool EstadoCarga::errorSobreContenido() const
{
    return _estado == Estado::error && _contenidoMostrado && _contenido;
}

} // namespace tvx
