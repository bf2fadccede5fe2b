#pragma once

#include <QWidget>

class QStackedWidget;

namespace tvx {

// The root view: the app's page stack with the gate first and the "/login" route.
class TovaralApp : public QWidget
{
    Q_OBJECT
public:
    explicit TovaralApp(QWidget *parent = nullptr);

private:
    QStackedWidget *_pila = nullptr;
};

} // namespace tvx
