// Cards the cash cut and profit tabs both draw.
#pragma once

#include "core/widgets/iconos.h"

#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace tvx {

// A plain card; `columna` receives its inner layout.
QFrame *tarjetaReporte(QVBoxLayout **columna);
QLabel *tituloTarjetaReporte(const QString &texto);
// A figure: optional icon, the value in bold on one line, its label below.
QFrame *tarjetaCifra(const QString &valor, const QString &etiqueta, std::optional<Icono> simbolo,
                     const QString &nombre);

} // namespace tvx
