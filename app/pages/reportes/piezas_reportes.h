// Cards the cash cut and profit tabs both draw.
#pragma once

#include "core/widgets/iconos.h"

#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;
class QVBoxLayout;

namespace tvx {

// A plain card; `columna` receives its inner layout.
QFrame *tarjetaReporte(QVBoxLayout **columna);
QLabel *tituloTarjetaReporte(const QString &texto);
// A figure: optional icon, the value in bold on one line, its label below.
QFrame *tarjetaCifra(const QString &valor, const QString &etiqueta, std::optional<Icono> simbolo,
                     const QString &nombre);

// The tab's scrolling column, filling `tab`.
QVBoxLayout *lienzoReporte(QWidget *tab);
// The refresh icon button of a tab's top row (F5 does the same).
QToolButton *botonRecargarReporte(QWidget *tab, std::function<void()> recargar);
// Where the loaded report goes, added to `columna`; `interna` receives its layout.
QWidget *zonaContenidoReporte(QVBoxLayout *columna, const QString &nombre, QVBoxLayout **interna);

} // namespace tvx
