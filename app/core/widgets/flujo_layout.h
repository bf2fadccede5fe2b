#pragma once

#include <QLayout>
#include <QList>

namespace tvx {

// Lays items out left to right and wraps them onto further lines when short of room; each line
// is aligned as asked (left or centred). Items keep their size hints.
class FlujoLayout : public QLayout
{
public:
    explicit FlujoLayout(QWidget *padre = nullptr, int espacioH = 8, int espacioV = 8);
    ~FlujoLayout() override;

    void setAlineacionLineas(Qt::Alignment alineacion) { _alineacion = alineacion; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(_items.size()); }
    QLayoutItem *itemAt(int indice) const override;
    QLayoutItem *takeAt(int indice) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int acomodar(const QRect &rect, bool soloMedir) const;

    QList<QLayoutItem *> _items;
    int _espacioH;
    int _espacioV;
    Qt::Alignment _alineacion = Qt::AlignLeft;
};

} // namespace tvx
