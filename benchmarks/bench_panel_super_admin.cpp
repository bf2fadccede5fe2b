// The operator panel with 20,000 companies and 20,000 unresolved errors: decoding each list as a
// ratio to the bare JSON parse, the whole load through the page (three requests on loopback, the
// first table page filled, the errors shown), a table page turned, the error list scrolled to its
// end, and the resident memory of the decoded lists.
#include "core/widgets/control_paginacion.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/admin/panel_super_admin_page.h"
#include "pages/admin/superadmin_service.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Measures the operator panel in two stages that share the same bytes. Each list is first decoded
// alone, which gives the bare parse times used later as the base for the reload ratio. The fake
// server then serves those lists to a real page, whose cargaTerminada signal marks the end of each
// load. The first load serves for the memory figure, and the reloads, page turns and scrolling
// that follow all need it finished. This constant sizes both lists.
constexpr int n = 20000;

Json empresas()
{
    Json lista = Json::array();
    // The last access is null for every ninth company, starting with i = 0, so the optional date
    // is decoded both ways. User counts run from 0 to 39.
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{{"id_empresa", "E" + std::to_string(i)},
                             {"nombre", "Refaccionaria Número " + std::to_string(i)},
                             {"email_admin", "dueno" + std::to_string(i) + "@correo.mx"},
                             {"fecha_registro", "2025-01-15T17:00:00Z"},
                             {"numero_usuarios", i % 40},
                             {"ultimo_acceso", i % 9 ? Json("2026-03-02T18:05:00Z") : Json()}});
    return lista;
}

Json errores()
{
    Json lista = Json::array();
    // Origins alternate and the repeat count cycles from 1 to 5: i = 7 gives "cliente_escritorio"
    // seen 3 times.
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{{"id_error", std::to_string(i)},
                             {"origen", i % 2 ? "cliente_escritorio" : "servidor"},
                             {"tipo_excepcion", "ValueError"},
                             {"ruta", "/ventas/" + std::to_string(i)},
                             {"mensaje", "El valor no es válido para el campo precio"},
                             {"veces", 1 + i % 5},
                             {"primera_vez", "2026-03-01T10:00:00Z"},
                             {"ultima_vez", "2026-03-02T18:05:00Z"}});
    return lista;
}

// Median milliseconds of the bare parse and of the parse plus the records, and the resident
// memory the records took the first time.
template <typename T>
void medirDecodificacion(const QByteArray &bytes, double &parseo, double &decodificado,
                         qint64 &memoriaKb)
{
    QList<double> soloJson, conRegistros;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        const Json json = parsearJson(bytes);
        soloJson.append(milisegundos(reloj));
        Q_UNUSED(json);

        // Read while the parsed json of this round is still alive, so that tree weighs on both
        // readings and cancels out of the difference.
        const qint64 antes = memoriaResidenteKb();
        reloj.restart();
        // Parses again inside the timed span, so the figure is parse plus records. The temporary
        // tree is gone by the end of this statement, before memory is read, though the allocator
        // may keep some of its pages.
        const QList<T> registros = leerLista<T>(parsearJson(bytes));
        conRegistros.append(milisegundos(reloj));
        // Only the first round counts, since later ones can reuse memory already freed and would
        // show too little growth. A negative reading is passed on as -1 instead of entering the
        // subtraction.
        if (ronda == 0)
            memoriaKb = antes >= 0 ? memoriaResidenteKb() - antes : -1;
    }
    parseo = mediana(soloJson);
    decodificado = mediana(conRegistros);
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const QByteArray bytesEmpresas = serializarJson(empresas());
    const QByteArray bytesErrores = serializarJson(errores());
    double parseoEmp = 0, decodEmp = 0, parseoErr = 0, decodErr = 0;
    qint64 memEmp = -1, memErr = -1;
    // The record type has to be named, as no parameter lets the compiler deduce it. Both calls
    // come before the page exists, so its own copies don't disturb the memory readings.
    medirDecodificacion<EmpresaSuperAdmin>(bytesEmpresas, parseoEmp, decodEmp, memEmp);
    medirDecodificacion<RegistroErrorItem>(bytesErrores, parseoErr, decodErr, memErr);

    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    servidor.responder("GET", "/superadmin/empresas",
                       Respuesta::cruda(bytesEmpresas, "application/json"));
    servidor.responder("GET", "/superadmin/errores",
                       Respuesta::cruda(bytesErrores, "application/json"));
    servidor.responder("GET", "/superadmin/respaldos",
                       Respuesta::json(Json{{"ultimo_respaldo_exitoso", "2026-03-02T16:00:00Z"},
                                            {"horas_desde_ultimo_exitoso", 2.0},
                                            {"ultimos_10", Json::array()}}));

    // Taken before the constructor, so the difference covers the widgets as well as the loaded
    // lists.
    const qint64 memoriaAntesPagina = memoriaResidenteKb();
    PanelSuperAdminPage pagina(true);
    pagina.resize(1280, 900);
    pagina.show();
    // Must be connected before the loop waits for the first load, or that signal would go
    // uncounted.
    QSignalSpy terminadas(&pagina, &PanelSuperAdminPage::cargaTerminada);
    auto esperarCarga = [&](int cuantas) {
        // The spy is never cleared, so cuantas is the total of loads since the start, not the
        // number still to come. The wait is bounded at 120 s, and the extra turn after it lets
        // pending painting happen.
        esperarMientras([&] { return terminadas.size() < cuantas; }, 120000);
        app.processEvents();
    };
    esperarCarga(1);
    const qint64 memoriaPagina =
        memoriaAntesPagina >= 0 ? memoriaResidenteKb() - memoriaAntesPagina : -1;

    // Whole reloads: three requests at once, decoded, the page painted.
    QList<double> cargas;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        pagina.botonRefrescar()->click();
        // The initial load was signal 1, so round 0 waits for the second and round 4 for the
        // sixth.
        esperarCarga(ronda + 2);
        cargas.append(milisegundos(reloj));
    }

    const QList<double> paginas = medirPaginas(pagina.paginacion());

    QList<double> desplazamientos;
    QScrollBar *barra = pagina.listaErrores()->verticalScrollBar();
    for (int i = 0; i < 10; ++i) {
        reloj.restart();
        // Even passes go to the end and odd ones back to the top. Alternating matters because
        // setting a scroll bar to the value it already has moves nothing.
        barra->setValue(i % 2 ? barra->minimum() : barra->maximum());
        // repaint() draws at once, whereas update() would only queue the work and leave it outside
        // the timed span.
        pagina.listaErrores()->viewport()->repaint();
        desplazamientos.append(milisegundos(reloj));
    }

    QTextStream out(stdout);
    // The row counts and the error text come first because they show whether the load succeeded,
    // without which the times below mean little. Each ratio prints 0 when its base time is 0,
    // avoiding the division.
    out << "empresas: " << pagina.tablaEmpresas()->rowCount()
        << " filas en la tabla; errores: " << pagina.listaErrores()->model()->rowCount()
        << "; error: " << pagina.error().value_or(QStringLiteral("ninguno")) << "\n"
        << "empresas: JSON solo " << parseoEmp << " ms, con registros " << decodEmp << " ms, razón "
        << (parseoEmp > 0 ? decodEmp / parseoEmp : 0) << "x, memoria " << textoMiB(memEmp) << " MiB\n"
        << "errores: JSON solo " << parseoErr << " ms, con registros " << decodErr << " ms, razón "
        << (parseoErr > 0 ? decodErr / parseoErr : 0) << "x, memoria " << textoMiB(memErr) << " MiB\n"
        << "recarga completa del panel (3 solicitudes, tabla y errores en pantalla): mediana "
        << mediana(cargas) << " ms; razón a los dos JSON solos "
        << (parseoEmp + parseoErr > 0 ? mediana(cargas) / (parseoEmp + parseoErr) : 0) << "x\n"
        << "página de 20 empresas en la tabla: mediana " << mediana(paginas) << " ms\n"
        << "lista de errores desplazada al final o al inicio y pintada: mediana "
        << mediana(desplazamientos) << " ms\n"
        << "memoria residente del panel cargado: " << textoMiB(memoriaPagina) << " MiB\n";
    // No goal is judged here: the exit code is 0 whatever the figures say.
    return 0;
}
