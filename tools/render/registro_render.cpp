#include "registro_render.h"

#include "escena_demo.h"
#include "servidor_falso.h"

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

bool esperarHasta(const std::function<bool()> &condicion, int msMaximo)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!condicion() && reloj.elapsed() < msMaximo)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicion();
}

test::ServidorFalso *servidorEn(QWidget *ventana)
{
    return &(new test::EscenaDemo(ventana))->servidor();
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
