// What a page benchmark stands on: the app with its theme, drawn offscreen unless the caller
// chose a platform, and the tests' demo scene without a stored sign-in (a fake server on
// loopback, the client's stores kept away from the user's).
//
//     AppBench app(argc, argv);
//     EscenaBench escena;
//     escena.servidor().responder("GET", "/usuarios/E1", Respuesta::json(...));
#pragma once

#include "core/network/api_service.h"
#include "core/utils/fechas.h"
#include "core/widgets/tema.h"
#include "escena_demo.h"
#include "medidas_bench.h"
#include "servidor_falso.h"

#include <QApplication>

namespace tvx::bench {

class AppBench : public QApplication
{
public:
    // `zona`: the store's time zone, for the benchmarks that show dates.
    AppBench(int &argc, char **argv, const QString &zona = QString())
        : QApplication(sinPantalla(argc), argv)
    {
        aplicarTema(*this);
        if (!zona.isEmpty())
            establecerZonaHorariaActiva(zona);
    }

private:
    // Runs before the QApplication is made, which reads the platform.
    static int &sinPantalla(int &argc)
    {
        sinPantallaSalvoOtra();
        return argc;
    }
};

class EscenaBench : public test::EscenaDemo
{
public:
    EscenaBench() : EscenaDemo(nullptr, sinSesion()) {}

    // Nobody listens: the pages' own loads fail to connect, for benchmarks that set the lists.
    void sinServidor()
    {
        ApiService::establecerUrlBaseParaPruebas(test::ServidorFalso::urlRechazada());
    }

private:
    static Opciones sinSesion()
    {
        Opciones opciones;
        opciones.conSesion = false;
        return opciones;
    }
};

} // namespace tvx::bench
