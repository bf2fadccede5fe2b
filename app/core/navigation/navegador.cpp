/*
 * Keeps the page stack in the container itself: index 0 is the bottom and the last index the top.
 * Pages enter through push, and both push and pop end in mostrar, which emits paginaCambiada. The
 * replacing calls push first and remove afterwards, so a failed push leaves the old pages in
 * place.
 */
#include "core/navigation/navegador.h"

#include <QStackedWidget>
#include <QWidget>

namespace tvx {

void Navegador::establecerContenedor(QStackedWidget *contenedor)
{
    _contenedor = contenedor;
}

void Navegador::registrarRuta(const QString &nombre, FabricaPagina fabrica)
{
    _rutas.insert(nombre, std::move(fabrica));
}

QWidget *Navegador::construir(const QString &ruta) const
{
    const auto fabrica = _rutas.constFind(ruta);
    // A route registered with an empty function counts as unknown, since calling one would throw.
    if (fabrica == _rutas.constEnd() || !*fabrica) {
        qWarning("Navegador: ruta desconocida %s", qPrintable(ruta));
        return nullptr;
    }
    return (*fabrica)();
}

void Navegador::quitar(QWidget *pagina)
{
    // removeWidget leaves the container as the page's parent, and the deletion waits for the event
    // loop.
    _contenedor->removeWidget(pagina);
    pagina->hide();
    pagina->deleteLater();
}

void Navegador::mostrar(QWidget *pagina)
{
    _contenedor->setCurrentWidget(pagina);
    // A page that already has a focus child keeps it, so going back does not reset where the
    // person was.
    if (!pagina->focusWidget())
        pagina->setFocus(Qt::OtherFocusReason);
    emit paginaCambiada(pagina);
}

bool Navegador::push(QWidget *pagina)
{
    if (!pagina)
        return false;
    if (!_contenedor) {
        // The navigator took ownership with the call, so a page it cannot show must be deleted
        // here or it would leak.
        delete pagina;
        return false;
    }
    _contenedor->addWidget(pagina);
    mostrar(pagina);
    return true;
}

bool Navegador::pushNamed(const QString &ruta)
{
    // Checked before construir, so that no page is built just to be deleted by push.
    if (!_contenedor)
        return false;
    return push(construir(ruta));
}

bool Navegador::pop()
{
    if (!_contenedor || _contenedor->count() < 2)
        return false;
    QWidget *tope = _contenedor->widget(_contenedor->count() - 1);
    quitar(tope);
    mostrar(_contenedor->widget(_contenedor->count() - 1));
    return true;
}

bool Navegador::reemplazar(QWidget *pagina)
{
    // Must be read before the push, after which the top is the new page.
    QWidget *anterior = paginaActual();
    if (!push(pagina))
        return false;
    if (anterior)
        quitar(anterior);
    return true;
}

bool Navegador::reemplazarTodo(QWidget *pagina)
{
    if (!push(pagina))
        return false;
    // The new page is last, so taking index 0 removes the old ones from the bottom up: with three
    // old pages the count goes 4, 3, 2, 1.
    while (_contenedor->count() > 1)
        quitar(_contenedor->widget(0));
    return true;
}

bool Navegador::reemplazarTodoCon(const QString &ruta)
{
    if (!_contenedor)
        return false;
    return reemplazarTodo(construir(ruta));
}

QWidget *Navegador::paginaActual() const
{
    if (!_contenedor || _contenedor->count() == 0)
        return nullptr;
    return _contenedor->widget(_contenedor->count() - 1);
}

int Navegador::profundidad() const
{
    return _contenedor ? _contenedor->count() : 0;
}

bool Navegador::contiene(const QWidget *pagina) const
{
    return pagina && _contenedor && _contenedor->indexOf(const_cast<QWidget *>(pagina)) >= 0;
}

Navegador &navegador()
{
    static Navegador instancia;
    return instancia;
}

} // namespace tvx
