// The audit log with 20,000 entries: decoding them as a ratio to the bare JSON parse, a page of
// 20 rows built and on screen, and the resident memory of the decoded list.
#include "core/models/registro_auditoria.h"
#include "core/widgets/control_paginacion.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/auditoria/bitacora_auditoria_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Each entry depends only on its index, so runs measure the same data: i = 7 gives id 7, action 7
// % 5 = 2 ("venta.cancelada") and "BD-7". Actor and date are the same throughout.
Json entradas(int n)
{
    // The loop picks with i % 5, so a change in the number of actions must change that divisor
    // too.
    const char *acciones[] = {"usuario.rol_cambiado", "producto.precio_actualizado",
                              "venta.cancelada", "2fa.activado", "respaldo.generado"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{{"id_registro", i},
                             {"id_usuario_actor", "U1"},
                             {"nombre_actor", "Dora Villaseñor"},
                             {"accion", acciones[i % 5]},
                             {"detalle", "Balata delantera BD-" + std::to_string(i)},
                             {"entidad_id", std::to_string(i)},
                             {"creado_en", "2024-05-01T18:30:00Z"}});
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    const Json lista = entradas(n);
    const QByteArray bytes = serializarJson(lista);

    QList<double> parseo;
    QList<double> decodificado;
    QElapsedTimer reloj;
    qint64 memoria = -1;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        const Json json = parsearJson(bytes);
        parseo.append(milisegundos(reloj));

        // Read while `json` is still alive, so the bare parse's tree is already in this baseline
        // and not charged to the decoded list.
        const qint64 antes = memoriaResidenteKb();
        reloj.restart();
        // Parses the bytes again inside the timing, so this figure is parse plus decode: medians
        // of 40 and 60 ms would print a ratio of 1.5x.
        const QList<RegistroAuditoria> registros =
            leerLista<RegistroAuditoria>(parsearJson(bytes));
        decodificado.append(milisegundos(reloj));
        // Only the first round counts, since later ones may reuse memory already freed to the
        // process. A negative baseline leaves `memoria` at -1.
        if (ronda == 0 && antes >= 0)
            memoria = memoriaResidenteKb() - antes;
        Q_UNUSED(json);
    }

    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    servidor.responder("GET", "/auditoria/E1", Respuesta::cruda(bytes, "application/json"));
    // Declared after `escena`, so the page is destroyed before the scene that holds its server.
    BitacoraAuditoriaPage pagina(QStringLiteral("E1"));
    mostrarHastaCargar(
        pagina, [&] { return pagina.registros().size(); }, n);
    const QList<double> paginas = medirPaginas(pagina.paginacion());

    const double mParseo = mediana(parseo);
    const double mDecodificado = mediana(decodificado);
    QTextStream out(stdout);
    out << "entradas: " << pagina.registros().size() << "\n"
        << "JSON solo: mediana " << mParseo << " ms; JSON y registros: mediana " << mDecodificado
        << " ms; razón " << (mParseo > 0 ? mDecodificado / mParseo : 0) << "x\n"
        << "página de 20 filas armada y en pantalla: mediana " << mediana(paginas) << " ms\n"
        << "memoria residente de la lista decodificada: "
        << textoMiB(memoria)
        << " MiB\n";
    // No figure is held to a limit here, so slow results do not change the exit code.
    return 0;
}
