// Giving freed memory back is asked for by several loads at once, from pool threads.
#include "core/plataforma/memoria_libre.h"
#include "registro_pruebas.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace tvx;

class TstMemoriaLibre : public QObject
{
    Q_OBJECT
private slots:
    // The first trims of the process, from many threads released together while others allocate:
    // under the sanitizers this crashed in the C library's heap set-up.
    void variosHilosALaVez()
    {
        constexpr int hilos = 8;
        std::atomic_int listos = 0;
        std::atomic_bool salir = false;
        std::vector<std::thread> trabajo;
        for (int i = 0; i < hilos; ++i)
            trabajo.emplace_back([&, i] {
                ++listos;
                while (listos < hilos)
                    std::this_thread::yield();
                if (i % 2 == 0) {
                    devolverMemoriaLibre();
                    return;
                }
                while (!salir) {
                    QByteArray datos(64 * 1024, 'x');
                    QByteArray copia = datos;
                    copia.detach();
                }
            });
        for (int i = 0; i < hilos; i += 2)
            trabajo[size_t(i)].join();
        salir = true;
        for (int i = 1; i < hilos; i += 2)
            trabajo[size_t(i)].join();
        devolverMemoriaLibre(); // and once more, alone, after the rest
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstMemoriaLibre)
#include "tst_memoria_libre.moc"
