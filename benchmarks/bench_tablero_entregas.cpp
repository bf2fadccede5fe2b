// The deliveries board with 20,000 deliveries: splitting them into the three capped columns and
// drawing the board, each beside a bare loop over the same list, and the resident memory the
// decoded list takes.
#include "core/widgets/tema.h"
#include "entorno_pruebas.h"
#include "medidas_bench.h"
#include "pages/entregas/entregas_page.h"
#include "pages/entregas/tablero_entregas.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

Json entregas(int n)
{
    const char *estados[] = {"por_surtir", "en_camino", "entregado", "cancelada"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        Json e{{"id_entrega", "D" + std::to_string(i)},
               {"id_venta", "V" + std::to_string(i)},
               {"folio", "V-" + std::to_string(1000 + i)},
               {"estado", estados[i % 4]},
               {"nombre_cliente", "Taller Mecánico Ruiz"},
               {"direccion_entrega", "Av. Juárez 120, Col. Centro"},
               {"total_venta", "1240.50"},
               {"requiere_cobro", i % 3 == 0},
               {"monto_a_cobrar", 1240.5},
               {"fecha_asignacion", "2024-05-01T16:30:00Z"}};
        if (i % 2)
            e["nombre_repartidor"] = "Juan Pérez";
        lista.push_back(e);
    }
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    sinPantallaSalvoOtra();
    QApplication app(argc, argv);
    aplicarTema(app);

    const int n = 20000;
    const Json json = entregas(n);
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

    ServidorFalso servidor;
    servidor.iniciar();
    EntornoAislado entorno(servidor.url());
    servidor.responder("GET", "/entregas/12", Respuesta::cruda(bytes, "application/json"));
    servidor.responder("GET", "/entregas/repartidores/12", Respuesta::json(Json::array()));
    servidor.responder("GET", "/entregas/resumen/12",
                       Respuesta::json(Json{{"por_surtir", 5000}, {"en_camino", 5000},
                                            {"entregadas_hoy", 10}}));
    servidor.responder("GET", "/entregas/12/cobros-pendientes", Respuesta::json(Json::array()));
    EntregasPage pagina(QStringLiteral("12"));
    pagina.resize(1280, 900);
    pagina.show();
    reloj.restart();
    while ((pagina.cargando() || pagina.entregas().size() < n) && reloj.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 5);
    QList<double> tablero;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        pagina.tablero()->mostrar();
        app.processEvents();
        tablero.append(milisegundos(reloj));
    }

    const double mRepartir = mediana(repartir);
    const double mBucle = mediana(bucle);
    const double mTablero = mediana(tablero);
    QTextStream out(stdout);
    out << "entregas: " << n << " (" << bytes.size() / 1024 << " KiB), testigo " << testigo
        << "\n"
        << "repartir y topar en tres columnas: mediana " << mRepartir << " ms\n"
        << "bucle simple sobre la lista: mediana " << mBucle << " ms\n"
        << "razón: " << (mBucle > 0 ? mRepartir / mBucle : 0) << "x\n"
        << "armar el tablero (120 tarjetas): mediana " << mTablero << " ms, razón "
        << (mBucle > 0 ? mTablero / mBucle : 0) << "x\n"
        << "memoria residente de la lista decodificada: "
        << textoMiB(memoria)
        << " MiB\n";
    return 0;
}
