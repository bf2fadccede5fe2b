// Child process of the queue's crash test: queues sales until it is killed and reports each sale
// whose encolar returned, one id a line, only after it returned. Called as
// "ayudante_cola mudar <anterior> <nueva>", it moves the queue from one folder to the other
// instead, saying "listo" before and "hecho <milliseconds it took>" after.
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"

#include "ventas_de_prueba.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "mudar") {
        const QString anterior = QString::fromLocal8Bit(argv[2]);
        tvx::CajaClaveValor::establecerCarpetaParaPruebas(QString::fromLocal8Bit(argv[3]),
                                                          anterior);
        std::puts("listo");
        std::fflush(stdout);
        QElapsedTimer reloj;
        reloj.start();
        const tvx::MudanzaCajas mudanza =
            tvx::CajaClaveValor::mudar({tvx::ColaVentasService::nombreCaja()}, anterior);
        std::printf("%s %lld\n", mudanza.fallida.isEmpty() ? "hecho" : "fallida",
                    static_cast<long long>(reloj.elapsed()));
        std::fflush(stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "uso: ayudante_cola <carpeta> <prefijo>\n");
        return 2;
    }
    tvx::CajaClaveValor::establecerCarpetaParaPruebas(QString::fromLocal8Bit(argv[1]));
    const QString prefijo = QString::fromLocal8Bit(argv[2]);
    tvx::ColaVentasService::inicializar();
    std::puts("listo");
    std::fflush(stdout);

    // Bounded, so that a child left behind by a dead test stops by itself.
    QElapsedTimer reloj;
    reloj.start();
    for (int n = 0; reloj.elapsed() < 20000; ++n) {
        const QString id =
            prefijo + QLatin1Char('-') + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        tvx::ColaVentasService::encolar(tvx::test::ventaDePrueba(id));
        std::puts(id.toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
