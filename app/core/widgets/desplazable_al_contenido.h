#pragma once

#include <QScrollArea>

namespace tvx {

// A scroll area that asks for the whole height of its content (QScrollArea stops at 24 lines
// of text), so it takes no more room than its content until a maximum height makes it scroll.
class DesplazableAlContenido : public QScrollArea
{
    Q_OBJECT

public:
    explicit DesplazableAlContenido(QWidget *contenido, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
};

} // namespace tvx
