/*
 * Builds the whole page in its constructor: a column of padlock, fixed heading and explanation,
 * centred both ways. It checks no role itself; AppShell decides access and passes in the finished
 * text.
 */
#include "main/acceso_restringido.h"

#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "main/pintura_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvx::shell {

AccesoRestringido::AccesoRestringido(const QString &titulo, const QString &texto, QWidget *padre)
    : QWidget(padre)
{
    setObjectName(QStringLiteral("accesoRestringido"));
    auto *exterior = new QVBoxLayout(this);
    exterior->addStretch(1);
    auto *centro = new QWidget(this);
    centro->setMaximumWidth(420);
    centro->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *columna = new QVBoxLayout(centro);
    columna->setSpacing(12);
    columna->addWidget(imagenIcono(Icono::candado, 56, QColor::fromRgba(colores::error), centro), 0,
                       Qt::AlignHCenter);
    auto *encabezado = crearEtiqueta(QStringLiteral("Acceso restringido"), centro);
    encabezado->setObjectName(QStringLiteral("encabezadoRestringido"));
    encabezado->setFont(fuente(tema::textoGrande + 2, QFont::Bold));
    encabezado->setAlignment(Qt::AlignCenter);
    columna->addWidget(encabezado);
    _texto = crearEtiqueta(texto, centro);
    _texto->setObjectName(QStringLiteral("textoRestringido"));
    _texto->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_texto, QColor::fromRgba(colores::textoSecundario));
    columna->addWidget(_texto);
    auto *fila = new QHBoxLayout;
    // Zero stretch lets the column take the width first, up to its 420 maximum; the two spacers
    // then share what is left. In a row 1000 wide, that leaves 290 on each side.
    fila->addStretch(0);
    fila->addWidget(centro, 1);
    fila->addStretch(0);
    exterior->addLayout(fila);
    exterior->addStretch(1);
    // The section's title reaches only assistive technology, since the visible heading is the same
    // for every section.
    setAccessibleName(titulo);
}

QString AccesoRestringido::texto() const
{
    return _texto->text();
}

} // namespace tvx::shell
