/*
 * Builds a tinted strip with an icon and the company's name, which is put into the label once, at
 * construction.
 */
#include "core/widgets/active_company_banner.h"

#include "core/widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tvx {

ActiveCompanyBanner::ActiveCompanyBanner(const QString &nombreEmpresa, QWidget *padre)
    : QFrame(padre)
{
    setObjectName(QStringLiteral("tvxEmpresaActiva"));
    setAttribute(Qt::WA_StyledBackground, true);
    darAspecto(this, {.fondo = colorConOpacidad(colores::primario, 0.10),
                      .borde = colorConOpacidad(colores::primario, 0.28),
                      .radio = 14});
    // The strip takes the full width offered, while its height follows its content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 10, 14, 10);
    fila->setSpacing(10);
    auto *imagen = new QLabel(this);
    // The icon is drawn for the screen's pixel ratio at this moment, so it is not drawn again for
    // another one.
    imagen->setPixmap(
        pixmapIcono(Icono::negocio, 20, QColor(colores::primario), devicePixelRatioF()));
    fila->addWidget(imagen, 0, Qt::AlignVCenter);
    _texto = crearEtiqueta(QStringLiteral("Empresa activa: %1").arg(nombreEmpresa), this);
    _texto->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    fila->addWidget(_texto, 1);
}

QString ActiveCompanyBanner::texto() const
{
    return _texto->text();
}

} // namespace tvx
