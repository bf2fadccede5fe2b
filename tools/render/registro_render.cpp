/*
 * Keeps the table of renders and builds the stage they are drawn on. Static initialisers in the
 * render files fill the table through `registrar`, and `main` later walks it through `renders`. An
 * `Escenario` is a child of the window, so deleting the window also ends the scene and its server;
 * it sets the time zone and the clock first and creates the demo scene after them.
 */
#include "registro_render.h"

#include "core/utils/fechas.h"
#include "core/utils/reloj.h"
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
    // Built on first use, because the initialisers that register renders run in no fixed order
    // between files.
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
    // Asked once more, since the last turn of the loop may have fulfilled it just as the time ran
    // out.
    return condicion();
}

Escenario::Escenario(QWidget *ventana) : Escenario(ventana, Opciones{}) {}

Escenario::Escenario(QWidget *ventana, Opciones opciones) : QObject(ventana)
{
    // Set before the scene serves anything.
    if (!opciones.zonaHoraria.isEmpty())
        establecerZonaHorariaActiva(opciones.zonaHoraria);
    if (opciones.reloj) {
        establecerRelojParaPruebas(std::move(opciones.reloj));
        _conReloj = true;
    }
    _escena = new test::EscenaDemo(
        this, {.idEmpresa = opciones.idEmpresa, .conSesion = opciones.conSesion});
}

Escenario::~Escenario()
{
    if (_conReloj)
        establecerRelojParaPruebas({});
}

test::ServidorFalso &Escenario::servidor() const
{
    return _escena->servidor();
}

test::ServidorFalso *servidorEn(QWidget *ventana)
{
    return &(new Escenario(ventana))->servidor();
}

QWidget *llenarVentana(QWidget *ventana, QWidget *pagina)
{
    pagina->setParent(ventana);
    // A widget holds only one layout, so an existing one is reused.
    if (!ventana->layout())
        new QVBoxLayout(ventana);
    ventana->layout()->setContentsMargins(0, 0, 0, 0);
    ventana->layout()->addWidget(pagina);
    return pagina;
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
