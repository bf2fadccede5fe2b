#include "main/app_main.h"

#include <QApplication>
#include <QMainWindow>

namespace tvx {

int ejecutarApp(int argc, char **argv, const QString &titulo, QSize tamano)
{
    QApplication aplicacion(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovaral"));
    QApplication::setOrganizationName(QStringLiteral("Tovaral"));

    QMainWindow ventana;
    ventana.setWindowTitle(titulo);
    ventana.resize(tamano);
    ventana.move(10, 10);
    ventana.show();
    return QApplication::exec();
}

} // namespace tvx
