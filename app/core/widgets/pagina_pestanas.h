// The frame of a section whose content lives in tabs: the section's icon and title over a
// `PestanasFrescas`. The page adds its tabs to `pestanas()`; a page whose own data feeds its
// tabs also gets the frame's spinner and "Recargar" beside the title.
#pragma once

#include <QRgb>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QAbstractButton;
class QVBoxLayout;

namespace tvx {

enum class Icono;
class IndicadorCircular;
class PestanasFrescas;

class PaginaPestanas : public QWidget
{
    Q_OBJECT
public:
    PestanasFrescas *pestanas() const { return _pestanas; }
    // Null unless the page asked for one (`agregarRecargar`).
    QAbstractButton *botonRecargar() const { return _recargar; }

protected:
    PaginaPestanas(Icono simbolo, const QString &titulo, QWidget *padre = nullptr);
    // The section's icon in a colour of its own.
    PaginaPestanas(Icono simbolo, QRgb colorSimbolo, const QString &titulo, QWidget *padre = nullptr);

    // F5 anywhere in the page runs `recargar` (e.g. reload the list of the tab on screen).
    void recargarConF5(std::function<void()> recargar);
    // "Recargar" at the end of the title row, and F5 too, run `recargar`.
    void agregarRecargar(std::function<void()> recargar);
    // The spinner beside the title, while the page's own load runs.
    void indicarCarga(bool cargando);
    // A piece between the title and the tabs (a note, the day's counters).
    void agregarBajoTitulo(QWidget *pieza);

private:
    QVBoxLayout *_columna;
    QHBoxLayout *_banda;
    IndicadorCircular *_indicador;
    QAbstractButton *_recargar = nullptr;
    PestanasFrescas *_pestanas;
};

} // namespace tvx
