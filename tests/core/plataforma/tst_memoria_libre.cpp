// Giving freed memory back is asked for by several loads at once, from pool threads.
#include "core/plataforma/memoria_libre.h"
#include "registro_pruebas.h"

#include <QtTest>

#include <atomic>
#include <optional>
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

    // A trim holds the allocator's locks that the interface thread needs: a burst of requests
    // (loads and clicks in a row, from any thread) makes one trim, once they stop.
    void rafagaHaceUnRecorte()
    {
        // A request left by an earlier test joins this burst instead of trimming inside it.
        devolverMemoriaLibreAparte();
        QCoreApplication::processEvents();
        const int antes = recortesAparteIniciados();
        std::vector<std::thread> pedidos;
        for (int i = 0; i < 6; ++i)
            pedidos.emplace_back([] { devolverMemoriaLibreAparte(); });
        for (std::thread &pedido : pedidos)
            pedido.join();
        devolverMemoriaLibreAparte();
        QCoreApplication::processEvents(); // every request taken: none has trimmed yet
        QCOMPARE(recortesAparteIniciados(), antes);
        QTRY_COMPARE(recortesAparteIniciados(), antes + 1);
        QCoreApplication::processEvents();
        QCOMPARE(recortesAparteIniciados(), antes + 1);
    }

    // A reading holds trims back however long its answer pauses; the trim asked for meanwhile
    // comes after it.
    void lecturaRetieneElRecorte()
    {
        const int antes = recortesAparteIniciados();
        std::optional<SinRecortesMientras> lectura(std::in_place);
        devolverMemoriaLibreAparte();
        // Past the calm moment: the request waited for the timer, which found the reading.
        QTRY_VERIFY(SinRecortesMientras::recorteRetenido());
        QCOMPARE(recortesAparteIniciados(), antes);
        lectura.reset();
        QVERIFY(!SinRecortesMientras::recorteRetenido());
        QTRY_COMPARE(recortesAparteIniciados(), antes + 1);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstMemoriaLibre)
#include "tst_memoria_libre.moc"
