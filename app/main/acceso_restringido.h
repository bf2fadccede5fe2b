// The page shown in place of a section the user's role may not open.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tvx::shell {

class AccesoRestringido : public QWidget
{
    Q_OBJECT
public:
    AccesoRestringido(const QString &titulo, const QString &texto, QWidget *padre = nullptr);

    QString texto() const;

private:
    QLabel *_texto = nullptr;
};

} // namespace tvx::shell
