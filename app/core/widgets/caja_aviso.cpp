#include "core/widgets/caja_aviso.h"

#include "core/widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tvx {

namespace {

QRgb tinte(CajaAviso::Tipo tipo)
{
    switch (tipo) {
    case CajaAviso::Tipo::error:
        return 0xFFF44336;
    case CajaAviso::Tipo::exito:
        return colores::exito;
    case CajaAviso::Tipo::aviso:
        return colores::aviso;
    }
    return 0xFFF44336;
}

QRgb colorTexto(CajaAviso::Tipo tipo)
{
    return tipo == CajaAviso::Tipo::error ? 0xFFFF5252 : tinte(tipo);
}

Icono iconoDe(CajaAviso::Tipo tipo)
{
    switch (tipo) {
    case CajaAviso::Tipo::error:
        return Icono::error;
    case CajaAviso::Tipo::exito:
        return Icono::exito;
    case CajaAviso::Tipo::aviso:
        return Icono::advertencia;
    }
    return Icono::error;
}

QString rgba(QRgb color, double opacidad)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(color))
        .arg(qGreen(color))
        .arg(qBlue(color))
        .arg(opacidad);
}

} // namespace

CajaAviso::CajaAviso(Tipo tipo, QWidget *parent)
    : QFrame(parent)
    , _tipo(tipo)
    , _icono(new QLabel(this))
    , _texto(new QLabel(this))
{
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 10, 12, 10);
    fila->setSpacing(10);
    _icono->setObjectName(QStringLiteral("iconoCajaAviso"));
    _texto->setObjectName(QStringLiteral("textoCajaAviso"));
    _texto->setTextFormat(Qt::PlainText);
    _texto->setWordWrap(true);
    _texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fila->addWidget(_icono, 0, Qt::AlignTop);
    fila->addWidget(_texto, 1);
    establecerTipo(tipo);
    hide();
}

void CajaAviso::mostrar(const QString &texto)
{
    _texto->setText(texto);
    setVisible(!texto.isEmpty());
}

void CajaAviso::ocultar()
{
    _texto->clear();
    hide();
}

QString CajaAviso::texto() const
{
    return _texto->text();
}

void CajaAviso::establecerTipo(Tipo tipo)
{
    _tipo = tipo;
    const QRgb color = tinte(tipo);
    setStyleSheet(QStringLiteral("tvx--CajaAviso { background: %1; border: 1px solid %2; "
                                 "border-radius: 12px; }")
                      .arg(rgba(color, 0.10), rgba(color, 0.30)));
    _texto->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QColor(colorTexto(tipo)).name()));
    _icono->setPixmap(pixmapIcono(iconoDe(tipo), 20, QColor(colorTexto(tipo)), devicePixelRatioF()));
}

} // namespace tvx
