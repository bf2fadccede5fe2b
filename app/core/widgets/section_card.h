#pragma once

#include <QFrame>

namespace tvx {

// A rounded card around one control that groups part of a page (a form, a table, a list).
class SectionCard : public QFrame
{
    Q_OBJECT
public:
    explicit SectionCard(QWidget *hijo, QWidget *padre = nullptr);

    QWidget *hijo() const { return _hijo; }

private:
    QWidget *_hijo;
};

} // namespace tvx
