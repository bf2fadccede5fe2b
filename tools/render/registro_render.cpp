#include "registro_render.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace tvx::render {

namespace {
QMap<QString, FuncionRender> &tabla()
{
    static QMap<QString, FuncionRender> instancia;
    return instancia;
}
} // namespace

bool registrar(const QString &nombre, FuncionRender funcion)
{
    tabla().insert(nombre, std::move(funcion));
    return true;
}

const QMap<QString, FuncionRender> &renders()
{
    return tabla();
}

bool esperarHasta(const std::function<bool()> &condicion)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!condicion() && reloj.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicion();
}

QWidget *columnaDePagina(QWidget *ventana, int ancho)
{
    auto *pagina = new QWidget(ventana);
    pagina->setFixedWidth(ancho);
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(24, 24, 24, 24);
    columna->setSpacing(16);
    return pagina;
}

} // namespace tvx::render
