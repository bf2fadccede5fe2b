#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace tvx {

// The strip that names the active company, shown below a page's header.
class ActiveCompanyBanner : public QFrame
{
    Q_OBJECT
public:
    explicit ActiveCompanyBanner(const QString &nombreEmpresa, QWidget *padre = nullptr);

    QString texto() const;

private:
    QLabel *_texto;
};

} // namespace tvx
