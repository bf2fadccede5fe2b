#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tvx {

// The title bar of a page pushed over another one: a back arrow that pops it, and its title.
class BarraTituloPagina : public QWidget
{
    Q_OBJECT
public:
    explicit BarraTituloPagina(const QString &titulo, QWidget *padre = nullptr);

    QString titulo() const;
    QPushButton *botonVolver() const { return _volver; }

private:
    QPushButton *_volver;
    QLabel *_titulo;
};

} // namespace tvx
