/*
 * Shows a message in a tinted box whose colour and icon follow its kind. The kind and the message
 * travel apart: a change of kind redraws the tint, the icon and the text colour, while a message
 * only sets the text and shows the box. A failure goes through both, kind first, because showing
 * the text reads the kind to decide whether to scroll.
 */
#include "core/widgets/caja_aviso.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

QRgb colorDe(CajaAviso::Tipo tipo)
{
    switch (tipo) {
    case CajaAviso::Tipo::error:
        return colores::error;
    case CajaAviso::Tipo::exito:
        return colores::exito;
    case CajaAviso::Tipo::aviso:
        break;
    }
    return colores::aviso;
}

Icono iconoDe(CajaAviso::Tipo tipo)
{
    switch (tipo) {
    case CajaAviso::Tipo::error:
        return Icono::error;
    case CajaAviso::Tipo::exito:
        return Icono::exito;
    case CajaAviso::Tipo::aviso:
        break;
    }
    return Icono::advertencia;
}

} // namespace

CajaAviso::CajaAviso(Tipo tipo, QWidget *parent) : QFrame(parent), _tipo(tipo)
{
    setObjectName(u"cajaAviso"_s);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(10, 10, 10, 10);
    fila->setSpacing(8);
    _icono = new QLabel(this);
    fila->addWidget(_icono, 0, Qt::AlignTop);
    _texto = new QLabel(this);
    _texto->setObjectName(u"textoCajaAviso"_s);
    // Messages appear as written: a `<` in one is not read as markup.
    _texto->setTextFormat(Qt::PlainText);
    _texto->setWordWrap(true);
    fila->addWidget(_texto, 1);
    _pintar();
    // Hidden explicitly, so showing the form doesn't bring up an empty box, and the first message
    // counts as new.
    hide();
}

void CajaAviso::mostrar(const QString &texto)
{
    // Only a new error pulls the view to it; redrawing the same one leaves the scroll alone.
    const bool nuevo = isHidden() || _texto->text() != texto;
    _texto->setText(texto);
    show();
    if (nuevo && _tipo == Tipo::error)
        llevarALaVista(this);
}

void CajaAviso::mostrarFalla(const std::exception_ptr &falla)
{
    establecerTipo(esResultadoDesconocido(falla) ? Tipo::aviso : Tipo::error);
    mostrar(mensajeDeError(falla));
}

void CajaAviso::ocultar()
{
    // Emptied as well, so texto() holds nothing once the box is gone.
    _texto->clear();
    hide();
}

QString CajaAviso::texto() const
{
    return _texto->text();
}

void CajaAviso::establecerTipo(Tipo tipo)
{
    if (tipo == _tipo)
        return;
    _tipo = tipo;
    _pintar();
}

void CajaAviso::_pintar()
{
    const QRgb color = colorDe(_tipo);
    // One colour gives both: at a tenth of its opacity the background, at three tenths the line.
    darAspecto(this, {.fondo = colorConOpacidad(color, 0.10),
                      .borde = colorConOpacidad(color, 0.30),
                      .radio = 12});
    _icono->setPixmap(pixmapIcono(iconoDe(_tipo), 18, QColor(color), devicePixelRatioF()));
    colorearTexto(_texto, QColor(color));
}

} // namespace tvx
