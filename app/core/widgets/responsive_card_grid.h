#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

namespace tvx {

// Columns of equal width: as many as fit cards of the minimum width, at least one; cards wrap
// into rows and keep their own heights. Its parent must bound its width.
class ResponsiveCardGrid : public QWidget
{
    Q_OBJECT
public:
    ResponsiveCardGrid(const QList<QWidget *> &tarjetas, int anchoMinimo, int espacio = 16,
                       QWidget *padre = nullptr);

    static int columnasPara(int ancho, int anchoMinimo);
    static double anchoTarjetaPara(int ancho, int anchoMinimo, int espacio);
};

// The layout behind ResponsiveCardGrid, for containers of one's own.
class CuadriculaLayout : public QLayout
{
public:
    CuadriculaLayout(int anchoMinimo, int espacio, QWidget *padre = nullptr);
    ~CuadriculaLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(_items.size()); }
    QLayoutItem *itemAt(int indice) const override;
    QLayoutItem *takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    void establecerAnchoMinimo(int anchoMinimo);

private:
    int acomodar(const QRect &rect, bool soloMedir) const;

    QList<QLayoutItem *> _items;
    int _anchoMinimo;
    int _espacio;
    // The last width laid out; invalidating the layout forgets its geometry, not this.
    int _anchoDado = 0;
};

} // namespace tvx
