/*
 * Builds the labels and the button that the account page and its dialogs share, so that error
 * lines, grey notes and dangerous actions look alike. An error label is created hidden and is
 * afterwards driven through mostrarTextoError().
 */
#include "pages/cuenta/piezas_cuenta.h"

#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/tema.h"

#include <QLabel>
#include <QPushButton>

namespace tvx {

QLabel *crearTextoError(QWidget *padre, const QString &nombre)
{
    auto *etiqueta = crearEtiqueta(QString(), padre);
    etiqueta->setObjectName(nombre);
    colorearEtiqueta(etiqueta, QColor::fromRgba(colores::acentoRojo));
    etiqueta->hide();
    return etiqueta;
}

void mostrarTextoError(QLabel *etiqueta, const std::optional<QString> &mensaje)
{
    // Worked out before the label changes, since it compares with the old state. Repeating a
    // message that is already shown does not scroll again; a new text, or a hidden line, does.
    const bool nuevo = mensaje && (etiqueta->isHidden() || etiqueta->text() != *mensaje);
    etiqueta->setText(mensaje.value_or(QString()));
    etiqueta->setVisible(mensaje.has_value());
    if (nuevo)
        llevarALaVista(etiqueta);
}

QLabel *crearTextoGris(const QString &texto, QWidget *padre, int tamanoPx)
{
    auto *etiqueta = crearEtiqueta(texto, padre);
    etiqueta->setFont(fuente(tamanoPx));
    colorearEtiqueta(etiqueta, QColor::fromRgba(colores::gris));
    return etiqueta;
}

QPushButton *crearBotonPeligro(const QString &texto, QWidget *padre)
{
    auto *boton = crearBoton(texto, VarianteBoton::lleno, padre);
    colorearBoton(boton, kRojoPeligro);
    return boton;
}

} // namespace tvx
