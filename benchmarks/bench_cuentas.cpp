// Receivables with 20,000 accounts of five payments each: decoding beside the bare JSON parse of
// the same bytes, the page's whole load (request, decode, first page), building one page of 20
// cards, and the resident memory the loaded page takes.
#include "core/models/datos_cuenta.h"
#include "core/widgets/control_paginacion.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Builds n accounts from the index alone, so each run serialises the same bytes. Amounts come both
// as strings and as numbers and some fields are null, which makes the decoder take its different
// branches within one answer.
Json cuentas(int n)
{
    const char *metodos[] = {"efectivo", "transferencia", "tarjeta", "cheque", "otro"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        const std::string id = "cxc-" + std::to_string(i);
        Json pagos = Json::array();
        // The five values of j index metodos directly, so this bound and the length of that array
        // have to change together. The date is built as "0" plus j + 1, giving days 01 to 05; it
        // stays a valid two-digit day only up to nine payments.
        for (int j = 0; j < 5; ++j)
            pagos.push_back(Json{{"id_pago_cxc", id + "-p" + std::to_string(j)},
                                 {"id_cuenta", id},
                                 {"monto", j % 2 ? Json("150.50") : Json(150.5)},
                                 {"metodo_pago", metodos[j]},
                                 {"referencia", j == 1 ? Json("SPEI 1234") : Json(nullptr)},
                                 {"fecha_pago", "2026-11-0" + std::to_string(j + 1) + "T16:30:00Z"}});
        // The figures agree with the payments: five times 150.50 is the 752.50 paid, and 2000 less
        // that leaves the 1247.5 of saldo. The client comes from i % 300, so account 301 belongs
        // to cli-1. Odd accounts carry a sale id, even ones null.
        lista.push_back(Json{{"id_cuenta", id},
                             {"id_empresa", "12"},
                             {"id_cliente", "cli-" + std::to_string(i % 300)},
                             {"id_venta", i % 2 ? Json("venta-" + std::to_string(i)) : Json(nullptr)},
                             {"concepto", "Venta a crédito de refacciones " + std::to_string(i)},
                             {"monto_original", 2000},
                             {"monto_pagado", "752.50"},
                             {"saldo", 1247.5},
                             {"estado", "parcial"},
                             {"fecha_emision", "2026-10-20T17:00:00Z"},
                             {"fecha_vencimiento", "2026-12-20T17:00:00Z"},
                             {"notas", nullptr},
                             {"pagos", std::move(pagos)}});
    }
    return lista;
}

// Gives cli-0 to cli-299, the very ids that i % 300 produces in cuentas(). If one of the two
// counts changes, the other must follow, or some accounts would point at clients the answer lacks.
Json clientes()
{
    Json lista = Json::array();
    for (int i = 0; i < 300; ++i)
        lista.push_back(Json{{"id_cliente", "cli-" + std::to_string(i)},
                             {"nombre", "Cliente de crédito " + std::to_string(i)}});
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);
    const int n = 20000;
    // Serialised once: the decoding measure and the fake server's answer both use these bytes, so
    // their times refer to the same input.
    const QByteArray bytes = serializarJson(cuentas(n));

    // Decoding alone, from what was parsed.
    const std::optional<MedidaDecodificacion> decodificacion = medirContraParseo(
        bytes, [n](const Json &parseado) { return leerLista<CuentaCobrar>(parseado).size() == n; });
    // Leaves before the optional is dereferenced for the medians further down.
    if (!decodificacion)
        return 1;

    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    // Answers are registered before the page exists, under paths ending in the same 12 that the
    // page receives as its id.
    servidor.responder("GET", "/cxc/12", Respuesta::cruda(bytes, "application/json"));
    servidor.responder("GET", "/clientes/12", Respuesta::json(clientes()));
    servidor.responder("GET", "/usuarios/12",
                       Respuesta::json(Json::array({Json{{"id_usuario", "u1"}, {"nombre", "Ana"}}})));
    servidor.responder("GET", "/cxc/resumen/12",
                       Respuesta::json(Json{{"total_cuentas", n},
                                            {"cartera_total", 1247.5 * n},
                                            {"vencidas", 0},
                                            {"por_vencer_7dias", 0},
                                            {"cobrado_mes", 0}}));

    // Read once the bytes and the prepared answers are in memory, so those count in the baseline
    // and not in the page's share.
    const qint64 antes = memoriaResidenteKb();
    CuentasPorCobrarPage pagina(QStringLiteral("12"));
    pagina.resize(1280, 900);
    QElapsedTimer reloj;
    // The clock starts after the constructor and the resize, so the load time runs from show() on,
    // while the memory difference includes construction too.
    reloj.start();
    pagina.show();
    // Waiting ends when the page is idle and also holds all n accounts; neither condition is
    // enough alone. Each pass handles events for at most 5 ms, so the conditions and the
    // 120-second cap are checked often. Reaching the cap also ends the wait.
    while ((pagina.ocupada() || pagina.cantidadCuentas() < n) && reloj.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 5);
    const double carga = milisegundos(reloj);
    const qint64 memoria = memoriaResidenteKb() - antes;

    QList<double> pagina20;
    // Nine clicks move through successive pages; 20,000 accounts make 1,000 pages of 20, so the
    // last one is never reached.
    for (int ronda = 0; ronda < 9; ++ronda) {
        reloj.restart();
        pagina.paginacion()->botonSiguiente()->click();
        // Handles what the click queued, so that this work falls inside the measured time.
        app.processEvents();
        pagina20.append(milisegundos(reloj));
    }

    const double mParseo = mediana(decodificacion->parseo);
    const double mDecodificacion = mediana(decodificacion->decodificacion);
    QTextStream out(stdout);
    // The ratio prints 0 when the parse median is 0, which avoids a division by zero.
    out << "cuentas: " << n << " con 5 pagos cada una (" << bytes.size() / 1024 << " KiB)\n"
        << "análisis JSON: mediana " << mParseo << " ms\n"
        << "decodificación (sin el análisis): mediana " << mDecodificacion << " ms\n"
        << "decodificación / análisis: " << (mParseo > 0 ? mDecodificacion / mParseo : 0) << "x\n"
        << "carga de la página (pedidos, decodificación, primera página): " << carga << " ms\n"
        << "una página de 20 tarjetas: mediana " << mediana(pagina20) << " ms\n"
        << "memoria residente de la página cargada: "
        << textoMiB(memoria)
        << " MiB\n";
    return 0;
}
