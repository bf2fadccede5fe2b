#include "tovaral_engine.h"

#include "main/app_main.h"

int tovaral_engine_run(int argc, char **argv, const char *titulo, int ancho, int alto)
{
    return tvx::ejecutarApp(argc, argv, QString::fromUtf8(titulo), QSize(ancho, alto));
}
