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
// fresh load. A tab added with `agregarPestanaViva` is the exception: its page is built once and
// only hidden while another tab is shown, so what was typed in it stays. Ctrl+Tab and
// Ctrl+Shift+Tab move between tabs, as a click does.
class PestanasFrescas : public QWidget
{
    Q_OBJECT
public:
    using Fabrica = std::function<QWidget *()>;

    explicit PestanasFrescas(QWidget *padre = nullptr);

    int agregarPestana(const QString &titulo, Fabrica fabrica, const QIcon &icono = {});
    // A tab whose page (it becomes a child) lives as long as the tabs.
    int agregarPestanaViva(const QString &titulo, QWidget *pagina, const QIcon &icono = {});
    // Shows a tab, building its content; showing the current tab again rebuilds it (a live
    // one stays as it is).
    void mostrarPestana(int indice);
    // A message for every tab, e.g. a save's error. It floats in the tab bar's row, right of the
    // tabs (under the bar when that room is too narrow), and takes no room from the content:
    // showing it never moves a form's button from under the pointer.
    void agregarSobreContenido(QWidget *pieza);

    int pestanaActual() const { return _actual; }
    int cantidad() const { return _fabricas.size(); }
    QWidget *contenidoActual() const { return _contenido; }
    QTabBar *barra() const { return _barra; }

protected:
    bool event(QEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

signals:
    // After the new content is in place.
    void pestanaMostrada(int indice, QWidget *contenido);

private:
    int agregar(const QString &titulo, const QIcon &icono);
    void construir(int indice);
    void colocarSobreContenido();

    QTabBar *_barra;
    QVBoxLayout *_columna;
    QVBoxLayout *_zona;
    QList<Fabrica> _fabricas;
    QList<QPointer<QWidget>> _vivas; // null for a tab built on each visit
    QList<QPointer<QWidget>> _sobre;
    QPointer<QWidget> _contenido;
    int _actual = -1;
    bool _cambiando = false;
};

} // namespace tvx
