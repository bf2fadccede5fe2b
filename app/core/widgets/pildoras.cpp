/*
 * Creates small styled widgets and returns them to the caller, keeping no state. Each result
 * belongs to the given parent, or to the caller when that is null.
 */
#include "core/widgets/pildoras.h"

#include "core/widgets/etiqueta_ajustada.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

QPushButton *crearChipEleccion(const QString &texto, bool elegido, QWidget *padre)
{
    auto *chip = new QPushButton(texto, padre);
    // Clicking toggles the chip by itself; making a set of chips exclusive is up to the caller.
    chip->setCheckable(true);
    chip->setChecked(elegido);
    chip->setCursor(Qt::PointingHandCursor);
    marcarPieza(chip, "chip");
    return chip;
}

QLabel *crearPildora(const QString &texto, QWidget *padre)
{
    auto *pildora = new EtiquetaRepetida(padre);
    pildora->setTextFormat(Qt::PlainText);
    pildora->setText(texto);
    pildora->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    marcarPieza(pildora, "pildora");
    // The pill never grows wider than its text, even when the row has room to spare.
    pildora->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pildora;
}

QWidget *crearCampoEtiquetado(const QString &etiqueta, QLineEdit *campo, QWidget *padre)
{
    auto *contenedor = new QWidget(padre);
    auto *columna = new QVBoxLayout(contenedor);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    auto *titulo = new QLabel(contenedor);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(etiqueta);
    titulo->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    colorearTexto(titulo, QColor(colores::textoSecundario));
    columna->addWidget(titulo);
    // The container takes over the field and deletes it with itself, so a caller that keeps the
    // pointer must not use it after the container is gone.
    campo->setParent(contenedor);
    columna->addWidget(campo);
    return contenedor;
}

} // namespace tvx
