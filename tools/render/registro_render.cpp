#include "registro_render.h"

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
