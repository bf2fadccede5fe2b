// A destination of the shell's section list, as the rail and the drawer draw it.
#pragma once

#include "core/navigation/seccion.h"
#include "core/widgets/iconos.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace tvx::shell {

// One entry of the section list.
struct NavItem
{
    Seccion seccion;
    QString etiqueta;
    Icono icono;
    QColor color;
};

// A destination of the rail or a row of the drawer: icon and label in the access colour.
class BotonNav : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Forma { compacto, extendido, fila };

    BotonNav(const NavItem &item, Forma forma, bool actual, QWidget *padre = nullptr);

    Seccion seccion() const { return _item.seccion; }
    QColor color() const { return _item.color; }
    bool actual() const { return _actual; }
    // Marks it as the current destination or not; repaints only on a change.
    void establecerActual(bool actual);
    // Whether it already draws `item` in `forma`: then a switch needs no new button.
    bool muestra(const NavItem &item, Forma forma) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void enterEvent(QEnterEvent *evento) override;
    void leaveEvent(QEvent *evento) override;
    // A click asks for the section; the mark moves when the shell shows it, not before.
    void nextCheckState() override {}

private:
    NavItem _item;
    Forma _forma;
    bool _actual;
};

} // namespace tvx::shell
