// What several page benchmarks set up and measure alike: a store's lists as the server sends
// them (products, quotes, deliveries, users), a page shown until its list is in, the keystrokes
// of a search page against a bare loop, the pages of a pager, and a history tab's load against a
// bare parse of the same bytes.
#pragma once

#include "core/utils/busqueda.h"
#include "core/utils/json.h"
#include "core/widgets/control_paginacion.h"
#include "medidas_bench.h"
#include "servidor_falso.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>
#include <string>

namespace tvx::bench {

// `n` products of eight kinds and six makes, with prices and stock.
inline Json productosJson(int n)
{
    const char *piezas[] = {"Balata", "Bujía",  "Filtro de aceite", "Amortiguador",
                            "Banda",  "Rótula", "Bomba de agua",    "Termostato"};
    const char *marcas[] = {"Bosch", "NGK", "Gonher", "Monroe", "Gates", "Moog"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{{"id_producto", "p" + std::to_string(i)},
                             {"nombre", std::string(piezas[i % 8]) + " " + std::to_string(i)},
                             {"sku", "SKU-" + std::to_string(100000 + i)},
                             {"codigo_barras", "750" + std::to_string(1000000 + i)},
                             {"marca", marcas[i % 6]},
                             {"categoria", i % 2 ? "Frenos" : "Motor"},
                             {"precio_compra", 60.0 + i % 500},
                             {"precio_venta", 100.0 + i % 900},
                             {"stock_actual", i % 40}});
    return lista;
}

// `n` quotes of three lines each, in every state; with `clientes`, quote i is customer
// "C<i % clientes>"'s, without them nobody's.
inline Json cotizacionesJson(int n, int clientes = 0)
{
    const char *estados[] = {"abierta", "apartada", "parcial", "vendida", "cancelada", "vencida"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        Json detalles = Json::array();
        for (int j = 0; j < 3; ++j)
            detalles.push_back(Json{{"id_detalle_cot", "d" + std::to_string(i * 3 + j)},
                                    {"nombre_producto", "Balata " + std::to_string(j)},
                                    {"cantidad", 2},
                                    {"precio_unitario", 120.5},
                                    {"subtotal", 241.0},
                                    {"cantidad_vendida", 0}});
        lista.push_back(
            Json{{"id_cotizacion", "q" + std::to_string(i)},
                 {"id_cliente", clientes > 0 ? Json("C" + std::to_string(i % clientes)) : Json()},
                 {"folio", "COT-" + std::to_string(10000 + i)},
                 {"estado", estados[i % 6]},
                 {"subtotal", 723.0},
                 {"descuento", 0},
                 {"total", 723.0},
                 {"notas", nullptr},
                 {"fecha_cotizacion", "2026-12-14T16:00:00Z"},
                 {"fecha_vencimiento", "2026-12-16T16:00:00Z"},
                 {"detalles", detalles}});
    }
    return lista;
}

// `n` deliveries in the four states, a third to be charged on delivery; `conRepartidor`: every
// second one has its driver.
inline Json entregasJson(int n, bool conRepartidor)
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
        if (conRepartidor && i % 2)
            e["nombre_repartidor"] = "Juan Pérez";
        lista.push_back(e);
    }
    return lista;
}

// The four reads of company "12"'s deliveries page: the list, no drivers, a summary with
// `porEstado` to stock and on the way, and no charges pending.
inline void responderEntregas(test::ServidorFalso &servidor, const test::Respuesta &lista,
                              int porEstado)
{
    servidor.responder("GET", "/entregas/12", lista);
    servidor.responder("GET", "/entregas/repartidores/12", test::Respuesta::json(Json::array()));
    servidor.responder(
        "GET", "/entregas/resumen/12",
        test::Respuesta::json(
            Json{{"por_surtir", porEstado}, {"en_camino", porEstado}, {"entregadas_hoy", 10}}));
    servidor.responder("GET", "/entregas/12/cobros-pendientes",
                       test::Respuesta::json(Json::array()));
}

// `n` users in three roles, one in nine inactive, one in three with a PIN; `nombre(i)` names
// user i.
inline Json usuariosJson(int n, const std::function<std::string(int)> &nombre)
{
    const char *roles[] = {"cajero", "cajero", "almacenista", "administrador"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{{"id_usuario", "U" + std::to_string(i)},
                             {"nombre", nombre(i)},
                             {"email", "usuario" + std::to_string(i) + "@elpiston.mx"},
                             {"rol", roles[i % 4]},
                             {"activo", i % 9 != 0},
                             {"tiene_password", true},
                             {"tiene_pin", i % 3 == 0},
                             {"correo_provisional", false}});
    return lista;
}

// Shows the page at 1280x900 and runs the event loop until it loaded and holds `n` records
// (`cuantos()`), for a minute at the most, and then until what the load left for the next turns
// (cards built a few at a time) is done: the keystrokes are timed on a settled page, the
// opening has a benchmark of its own.
template <class Pagina, class Cuantos>
void mostrarHastaCargar(Pagina &pagina, Cuantos cuantos, qsizetype n)
{
    pagina.resize(1280, 900);
    pagina.show();
    esperarMientras([&] { return pagina.cargando() || cuantos() < n; }, 60000);
    hastaQuieta();
}

// Five rounds of the queries typed into a search page: each timed from the search to the first
// page of cards on screen (`paso`), and then, when given, the bare loop it is weighed against,
// `desnudo(consulta)`, timed apart. `tras` runs between the two, untimed.
struct MedidaBusqueda
{
    QList<double> paso;
    QList<double> desnudo;
    // The bare match and then a repaint of the page: the keystroke's floor.
    QList<double> piso;
};

// The bare match a keystroke's floor is made of: `consulta` over `textos`, normalised beforehand,
// with the app's own test; how many match.
inline qsizetype coincidenciasDesnudas(const QList<QString> &textos, const QString &consulta)
{
    const ConsultaBusqueda busqueda(consulta);
    qsizetype coincidencias = 0;
    for (const QString &texto : textos)
        coincidencias += busqueda.coincide(texto) ? 1 : 0;
    return coincidencias;
}

template <class Pagina>
MedidaBusqueda medirBusqueda(Pagina &pagina, const QStringList &consultas,
                             const std::function<void(const QString &)> &desnudo = {},
                             const std::function<void()> &tras = {})
{
    MedidaBusqueda medida;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        for (const QString &consulta : consultas) {
            pagina.campoBusqueda()->setText(consulta);
            reloj.restart();
            pagina.buscarAhora();
            hastaLaPantalla();
            medida.paso.append(milisegundos(reloj));
            if (tras)
                tras();
            if (!desnudo)
                continue;
            reloj.restart();
            desnudo(consulta);
            medida.desnudo.append(milisegundos(reloj));
            medida.piso.append(medida.desnudo.last() + msRepintado(pagina));
        }
    }
    return medida;
}

// The medians of a search benchmark, the bare loop's under `nombreDesnudo`, their ratio and the
// memory the loaded list took with its page.
inline void informarBusqueda(QTextStream &out, const MedidaBusqueda &medida,
                             const QString &nombreDesnudo, qint64 memoriaKb)
{
    const double mPaso = mediana(medida.paso);
    const double mDesnudo = mediana(medida.desnudo);
    out << "tecla -> primera página de tarjetas: mediana " << mPaso << " ms\n"
        << nombreDesnudo << ": mediana " << mDesnudo << " ms\n"
        << "razón: " << (mDesnudo > 0 ? mPaso / mDesnudo : 0) << "x\n"
        << "memoria residente de la lista cargada (con su página): " << textoMiB(memoriaKb)
        << " MiB\n";
}

// Five rounds of a bare parse of `bytes` and then, timed apart, `decodificar` given what was
// parsed; nothing when a decoding came out wrong.
struct MedidaDecodificacion
{
    QList<double> parseo;
    QList<double> decodificacion;
};

inline std::optional<MedidaDecodificacion>
medirContraParseo(const QByteArray &bytes, const std::function<bool(const Json &)> &decodificar)
{
    MedidaDecodificacion medida;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        reloj.restart();
        const Json parseado = parsearJson(bytes);
        medida.parseo.append(milisegundos(reloj));
        reloj.restart();
        const bool bien = decodificar(parseado);
        medida.decodificacion.append(milisegundos(reloj));
        if (!bien)
            return std::nullopt;
    }
    return medida;
}

// Twenty clicks on the pager's next page, each timed until the event loop has run once.
inline QList<double> medirPaginas(ControlPaginacion *paginacion)
{
    QList<double> paginas;
    QElapsedTimer reloj;
    for (int i = 0; i < 20; ++i) {
        reloj.restart();
        paginacion->botonSiguiente()->click();
        QCoreApplication::processEvents();
        paginas.append(milisegundos(reloj));
    }
    return paginas;
}

// How a history tab is driven: shown from its page (`abrir`), loading while `cargando()`, right
// once loaded if `valida()` (when given) holds, its pager, and the page's other tab shown again
// (`volver`) so the next round loads afresh.
struct PasosHistorial
{
    std::function<void()> abrir;
    std::function<bool()> cargando;
    std::function<bool()> valida;
    std::function<ControlPaginacion *()> paginacion;
    std::function<void()> volver;
};

struct MedidaHistorial
{
    QList<double> carga;
    QList<double> parseo;
    // What the first load took, in KiB.
    qint64 memoria = -1;
};

// Five rounds of the tab opened, its `n` records loaded and its second page shown, each beside a
// bare parse of the same `bytes`; nothing when a load came out wrong.
inline std::optional<MedidaHistorial> medirHistorial(const QByteArray &bytes, qsizetype n,
                                                     const PasosHistorial &pasos)
{
    MedidaHistorial medida;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        const qint64 antes = memoriaResidenteKb();
        reloj.restart();
        pasos.abrir();
        while (pasos.cargando() && reloj.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (pasos.valida && !pasos.valida())
            return std::nullopt;
        pasos.paginacion()->botonSiguiente()->click();
        QCoreApplication::processEvents();
        medida.carga.append(milisegundos(reloj));
        if (ronda == 0)
            medida.memoria = memoriaResidenteKb() - antes;

        reloj.restart();
        const Json parseado = parsearJson(bytes);
        medida.parseo.append(milisegundos(reloj));
        if (qsizetype(parseado.size()) != n)
            return std::nullopt;
        pasos.volver();
        QCoreApplication::processEvents();
    }
    return medida;
}

// "<registros>: <n> (<KiB> KiB)", the load's median (`paso` says what it covers), the bare
// parse's, their ratio and the memory of the first load.
inline void informarHistorial(QTextStream &out, const char *registros, qsizetype n, qsizetype bytes,
                              const char *paso, const MedidaHistorial &medida)
{
    const double mCarga = mediana(medida.carga);
    const double mParseo = mediana(medida.parseo);
    out << registros << ": " << n << " (" << bytes / 1024 << " KiB)\n"
        << paso << ": mediana " << mCarga << " ms\n"
        << "solo el análisis JSON de los mismos bytes: mediana " << mParseo << " ms\n"
        << "razón: " << (mParseo > 0 ? mCarga / mParseo : 0) << "x\n"
        << "memoria residente de la lista cargada (primera vez): " << textoMiB(medida.memoria)
        << " MiB\n";
}

} // namespace tvx::bench
