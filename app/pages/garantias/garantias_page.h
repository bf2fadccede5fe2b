// Section 12, warranties: the tabs "Cascos" (core charges) and "RMA / Garantías" (warranty
// claims). The page opens on "Cascos"; each tab is built afresh whenever it is shown.
#pragma once

#include <QString>
#include <QWidget>

namespace tvx {

class PestanasFrescas;
class RmaTab;

class GarantiasPage : public QWidget
{
    Q_OBJECT
public:
    GarantiasPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    PestanasFrescas *pestanas() const { return _pestanas; }
    // The claims tab while it is on screen, else null.
    RmaTab *rma() const;

    static constexpr int indiceCascos = 0;
    static constexpr int indiceRma = 1;

private:
    // The content of "Cascos".
    QWidget *crearPestanaCascos();

    QString _companyId;
    QString _companyName; // shown nowhere
    PestanasFrescas *_pestanas;
};

} // namespace tvx
