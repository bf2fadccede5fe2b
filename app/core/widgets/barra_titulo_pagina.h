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

// The frame of a page pushed over another: the title bar on top and, under it, a scrolling
// canvas with `pieza` centred in it, at most `anchoMaximo` wide. It lays out `pagina` itself.
void armarPaginaEmpujada(QWidget *pagina, const QString &titulo, QWidget *pieza, int anchoMaximo,
                         Qt::Alignment alineacion = {});

} // namespace tvx
