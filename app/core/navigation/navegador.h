#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <functional>

class QWidget;

namespace tvx {

// The app's one stack of pages, shown in a QStackedWidget of the main window (the top of the
// stack is the visible page). Until a container is attached, or after it is gone, every call does
// nothing, so callers need not know whether the root view exists yet.
class Navegador : public QObject
{
    Q_OBJECT
public:
    using FabricaPagina = std::function<QWidget *()>;

    // The container that hosts the pages; the navigator never owns it.
    void establecerContenedor(QStackedWidget *contenedor);
    bool activo() const { return !_contenedor.isNull(); }

    void registrarRuta(const QString &nombre, FabricaPagina fabrica);
    bool tieneRuta(const QString &nombre) const { return _rutas.contains(nombre); }

    // A page handed to the navigator belongs to it; a page taken off the stack is deleted later
    // (never inside the call, so a page may remove itself from one of its own handlers). When the
    // navigator is inactive, or a route is unknown, nothing happens and the result is false.
    bool push(QWidget *pagina);
    bool pushNamed(const QString &ruta);
    // Takes the top page off; the last page stays (false).
    bool pop();
    // Puts the page in the place of the top page.
    bool reemplazar(QWidget *pagina);
    // Pushes the page and removes every page beneath it.
    bool reemplazarTodo(QWidget *pagina);
    bool reemplazarTodoCon(const QString &ruta);

    QWidget *paginaActual() const;
    int profundidad() const;
    bool contiene(const QWidget *pagina) const;

signals:
    void paginaCambiada(QWidget *pagina);

private:
    QWidget *construir(const QString &ruta) const;
    void quitar(QWidget *pagina);
    void mostrar(QWidget *pagina);

    QPointer<QStackedWidget> _contenedor;
    QHash<QString, FabricaPagina> _rutas;
};

// The process-wide navigator, made on first use.
Navegador &navegador();

} // namespace tvx
