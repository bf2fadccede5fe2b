#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTabBar;
class QVBoxLayout;

namespace tvx {

// Tabs whose content is built anew each time the tab is shown: leaving a tab destroys what it
// held (its input, its requests' late answers), coming back starts it with its defaults and a
// fresh load. Ctrl+Tab and Ctrl+Shift+Tab move between tabs, as a click does.
class PestanasFrescas : public QWidget
{
    Q_OBJECT
public:
    using Fabrica = std::function<QWidget *()>;

    explicit PestanasFrescas(QWidget *padre = nullptr);

    int agregarPestana(const QString &titulo, Fabrica fabrica, const QIcon &icono = {});
    // Shows a tab, building its content; showing the current tab again rebuilds it.
    void mostrarPestana(int indice);

    int pestanaActual() const { return _actual; }
    int cantidad() const { return _fabricas.size(); }
    QWidget *contenidoActual() const { return _contenido; }
    QTabBar *barra() const { return _barra; }

signals:
    // After the new content is in place.
    void pestanaMostrada(int indice, QWidget *contenido);

private:
    void construir(int indice);

    QTabBar *_barra;
    QVBoxLayout *_zona;
    QList<Fabrica> _fabricas;
    QPointer<QWidget> _contenido;
    int _actual = -1;
    bool _cambiando = false;
};

} // namespace tvx
