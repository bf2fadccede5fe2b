#pragma once

#include "core/widgets/iconos.h"

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QToolButton;
class QWidget;

namespace tvx {

// One label/value row of the detail dialog.
struct CampoInfo
{
    QString etiqueta;
    QString valor;
};

struct OpcionesInfoDetalle
{
    QString subtitulo{};
    QList<QWidget *> extra{}; // shown after the rows, in order
};

// Opens the read-only detail dialog and returns at once (the dialog deletes itself when it
// closes). Rows whose value is empty or blank are left out; the others show the value as given.
QDialog *mostrarInfoDetalle(QWidget *contexto, const QList<CampoInfo> &filas, Icono icono,
                            const QString &titulo, OpcionesInfoDetalle opciones = {});

// A captioned block for the `extra` list of the detail dialog.
QWidget *seccionInfo(const QString &titulo, QWidget *contenido);

// The compact "info" button that lists put on each item to open its detail dialog.
QToolButton *botonInfo(std::function<void()> accion, const QString &tooltip,
                       QWidget *padre = nullptr);

} // namespace tvx
