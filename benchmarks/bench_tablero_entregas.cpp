// The deliveries board with 20,000 deliveries, the way a store opens it: the page shown in a
// window, its four reads answered by a server on loopback, to the first cards. A 5 ms watchdog
// notes every gap of the event loop while it opens and while the board is drawn again (as after
// every action). Goals: no freeze of 50 ms or more on opening, nor of 100 ms on drawing the board
// again.
// Beside them, splitting the list into the three capped columns against a bare loop over it, and
// the resident memory the decoded list takes.
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/entregas/entregas_page.h"
#include "pages/entregas/tablero_entregas.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

qint64 peorHueco(const std::function<void()> &paso, const std::function<bool()> &listo,
                 qint64 despues)
{
    return peorHuecoDelBucle(paso, listo, despues, {5, 50, 60000, false});
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    const Json json = entregasJson(n, true);
    const QByteArray bytes = serializarJson(json);

    const qint64 antes = memoriaResidenteKb();
    const QList<Entrega> lista = leerLista<Entrega>(parsearJson(bytes));
    const qint64 memoria = memoriaResidenteKb() - antes;

    QList<double> repartir;
    QList<double> bucle;
    QElapsedTimer reloj;
    qint64 testigo = 0;
    for (int ronda = 0; ronda < 9; ++ronda) {
        reloj.restart();
        const ColumnasEntregas c = ColumnasEntregas::repartir(lista);
        repartir.append(milisegundos(reloj));
        testigo += c.porSurtir.size();
        reloj.restart();
        qint64 cuenta = 0;
        for (const Entrega &e : lista)
            cuenta += e.estado.size();
        bucle.append(milisegundos(reloj));
        testigo += cuenta;
    }

    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    responderEntregas(servidor, Respuesta::cruda(bytes, "application/json"), 5000);

    // Opening: the page is made and shown, as a click on its section does.
    QWidget ventana;
    ventana.resize(1280, 900);
    ventana.show();
    EntregasPage *pagina = nullptr;
    QElapsedTimer relojApertura;
    qint64 primerasTarjetas = -1;
    auto conTarjetas = [&] {
        const bool hay = pagina && !pagina->cargando() && pagina->entregas().size() == n &&
                         pagina->tablero() && !pagina->findChildren<TarjetaEntrega *>().isEmpty();
        if (hay && primerasTarjetas < 0)
            primerasTarjetas = relojApertura.elapsed();
        return hay;
    };
    const qint64 huecoApertura = peorHueco(
        [&] {
            relojApertura.start();
            pagina = new EntregasPage(QStringLiteral("12"), &ventana);
            pagina->resize(ventana.size());
            pagina->show();
        },
        conTarjetas, 500);
    const qsizetype construidas = pagina->findChildren<TarjetaEntrega *>().size();

    // Drawing the board again, as the reload after every action does.
    QList<double> tablero;
    qint64 huecoRedibujo = 0;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        double ms = 0;
        const qint64 hueco = peorHueco(
            [&] {
                pagina->tablero()->mostrar();
                ms = milisegundos(reloj);
            },
            [] { return true; }, 300);
        tablero.append(ms);
        huecoRedibujo = std::max(huecoRedibujo, hueco);
    }
    // All 120 cards, as a person who scrolls every column to its end gets them.
    reloj.restart();
    pagina->tablero()->construirTodas();
    app.processEvents();
    const double msTodas = milisegundos(reloj);
    const qsizetype todas = pagina->findChildren<TarjetaEntrega *>().size();

    const double mRepartir = mediana(repartir);
    const double mBucle = mediana(bucle);
    const double mTablero = mediana(tablero);
    QTextStream out(stdout);
    out << "entregas: " << n << " (" << bytes.size() / 1024 << " KiB), testigo " << testigo
        << "\n"
        << "repartir y topar en tres columnas: mediana " << mRepartir << " ms\n"
        << "bucle simple sobre la lista: mediana " << mBucle << " ms\n"
        << "razón: " << (mBucle > 0 ? mRepartir / mBucle : 0) << "x\n"
        << "abrir la página: primeras tarjetas a los " << primerasTarjetas << " ms, "
        << construidas << " tarjetas hechas\n"
        << "armar el tablero de nuevo: mediana " << mTablero << " ms\n"
        << "todas las tarjetas (" << todas << "): " << msTodas << " ms\n"
        << "memoria residente de la lista decodificada: " << textoMiB(memoria) << " MiB\n";
    out.flush();
    Veredictos veredictos;
    if (huecoApertura >= 0)
        veredictos.anotar(QStringLiteral("entregas: congelamiento al abrir"), double(huecoApertura),
                          50, QStringLiteral("ms"));
    else
        veredictos.sinMedir(QStringLiteral("entregas: congelamiento al abrir"));
    veredictos.anotar(QStringLiteral("entregas: congelamiento al armar de nuevo"),
                      double(huecoRedibujo), 100, QStringLiteral("ms"));
    delete pagina;
    return veredictos.codigo();
}
