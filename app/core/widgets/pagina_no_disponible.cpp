/*
 * Builds a placeholder page: a bold title over a fixed notice, centred in the free height, with an
 * optional back button above them. The constructor does all the work; the one later action is the
 * button's click, which pops the application's navigator.
 */
#include "core/widgets/pagina_no_disponible.h"

#include "core/navigation/navegador.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

PaginaNoDisponible::PaginaNoDisponible(const QString &titulo, QWidget *parent, bool conRegreso)
    : QWidget(parent)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 24, 24, 24);
    if (conRegreso) {
        auto *volver = crearBoton(QStringLiteral("Volver"), VarianteBoton::texto, this);
        volver->setObjectName(QStringLiteral("botonVolver"));
        volver->setIcon(icono(Icono::chevronIzquierda, QColor::fromRgba(colores::primario)));
        connect(volver, &QPushButton::clicked, this, [] { navegador().pop(); });
        columna->addWidget(volver, 0, Qt::AlignLeft);
    }
    // This stretch and the one after the notice share the spare height equally, so both labels sit
    // in the middle while the back button stays at the top.
    columna->addStretch(1);

    auto *encabezado = new QLabel(titulo, this);
    encabezado->setObjectName(QStringLiteral("tituloNoDisponible"));
    // A title with angle brackets is shown as written instead of being read as rich text.
    encabezado->setTextFormat(Qt::PlainText);
    encabezado->setAlignment(Qt::AlignCenter);
    QFont fuente = encabezado->font();
    fuente.setPointSizeF(fuente.pointSizeF() * 1.5);
    fuente.setBold(true);
    encabezado->setFont(fuente);
    columna->addWidget(encabezado);

    auto *texto = new QLabel(textoNoDisponible(), this);
    texto->setObjectName(QStringLiteral("textoNoDisponible"));
    texto->setTextFormat(Qt::PlainText);
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    columna->addWidget(texto);
    columna->addStretch(1);
}

QString PaginaNoDisponible::textoNoDisponible()
{
    return QStringLiteral("Esta sección no está disponible en esta versión de la app.");
}

} // namespace tvx
