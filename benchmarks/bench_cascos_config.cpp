// Core settings at scale: 20,000 product settings in "Configurar", one filter keystroke with
// the rows on screen rebuilt, set beside a bare loop (a plain substring scan over the same
// texts), and the resident memory the loaded list and its view take. Goal: a keystroke at the 95th
// percentile within twice its floor's in the same run (that scan over texts lower-cased
// beforehand and a repaint of the view).
#include "core/utils/json.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/garantias/config_cascos_view.h"
#include "pages/garantias/garantias_service.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

using namespace tvx;
using namespace tvx::bench;
using namespace tvx::test;

namespace {

// Sets both the size of the served list and the count the view must hold after loading; with any
// other count main returns 1 before a key is timed.
constexpr int kN = 20000;

// Each row depends on its index alone, so every run filters the same data. For i = 19998: 19998 %
// 6 = 0 gives "Acumulador LTH 12V 19998", % 40 gives "Marca 38", % 300 gives a price of 1198, and
// % 3 = 0 sets requiere_casco with a monto_casco of 350.
Json configuraciones(int n)
{
    const char *nombres[] = {"Acumulador LTH 12V", "Alternador remanufacturado",
                             "Marcha reconstruida", "Balata delantera cerámica",
                             "Filtro de aceite", "Bomba de agua"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{{"id_producto", "P" + std::to_string(i)},
                             {"nombre", std::string(nombres[i % 6]) + " " + std::to_string(i)},
                             {"sku", "SKU-" + std::to_string(i)},
                             {"marca", "Marca " + std::to_string(i % 40)},
                             {"precio_venta", 1000 + i % 300},
                             {"requiere_casco", i % 3 == 0},
                             {"monto_casco", i % 3 == 0 ? 350 : 0}});
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv, QStringLiteral("America/Mexico_City"));
    QTextStream out(stdout);

    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    const Json lista = configuraciones(kN);
    // Registered before the view is built, under the same E1 that the view receives.
    servidor.responder("GET", "/cascos/config/E1", Respuesta::json(lista));
    QStringList textos;
    for (const Json &c : lista)
        textos.append(deStd(c.at("nombre").get<std::string>()) + u' ' +
                      deStd(c.at("sku").get<std::string>()) + u' ' +
                      deStd(c.at("marca").get<std::string>()));

    CascosService servicio;
    // Read once the JSON list and textos exist, so the difference leaves them out; minusculas is
    // filled after the second reading for the same reason.
    const qint64 antes = memoriaResidenteKb();
    ConfigCascosView vista(QStringLiteral("E1"), &servicio, nullptr);
    vista.resize(1000, 800);
    vista.show();
    // Waiting runs the event loop, which lets the load advance. The size check catches a load that
    // ended without all the rows.
    if (!QTest::qWaitFor([&vista] { return !vista.cargando(); }, 60000) ||
        vista.configuraciones().size() != kN)
        return 1;
    app.processEvents();
    const qint64 memoria = memoriaResidenteKb() - antes;
    const auto filasSinFiltro = vista.filas().size();

    // 16 characters, so five rounds give 80 samples per list. In the plain scans "acumulador"
    // finds the 3,334 rows with i % 6 = 0, while "acumulador 1" finds none, because "LTH 12V"
    // stands between the word and the number.
    const QString tecleado = QStringLiteral("acumulador 19998");
    QElapsedTimer reloj;
    QStringList minusculas;
    for (const QString &t : std::as_const(textos))
        minusculas.append(t.toLower());
    QList<double> teclas, lazo, pisos;
    for (int ronda = 0; ronda < 5; ++ronda) {
        // Done before the clock starts, so a round's first key filters from the empty field and
        // not from the previous round's full text.
        vista.busqueda()->clear();
        for (int i = 1; i <= tecleado.size(); ++i) {
            const QString texto = tecleado.left(i);
            reloj.restart();
            vista.busqueda()->setText(texto);
            hastaLaPantalla();
            teclas.append(milisegundos(reloj));

            reloj.restart();
            int encontrados = 0;
            for (const QString &t : std::as_const(textos))
                encontrados += t.contains(texto, Qt::CaseInsensitive);
            lazo.append(milisegundos(reloj));
            if (encontrados < 0)
                return 1;

            reloj.restart();
            // Lower-casing the query stays inside the timed span, since it changes with each key;
            // the texts were lowered once beforehand.
            const QString buscado = texto.toLower();
            encontrados = 0;
            for (const QString &t : std::as_const(minusculas))
                encontrados += t.contains(buscado);
            pisos.append(milisegundos(reloj) + msRepintado(vista));
        }
    }
    const double mTecla = mediana(teclas), mLazo = mediana(lazo);
    out << "configuraciones: " << kN << "; filas en pantalla sin filtro: " << filasSinFiltro << "\n"
        << "una tecla del filtro y sus filas en pantalla: mediana " << mTecla << " ms\n"
        << "lazo simple (subcadena en nombre, SKU y marca): mediana " << mLazo << " ms\n"
        << "razón: " << (mLazo > 0 ? mTecla / mLazo : 0) << "x\n"
        << "memoria residente de la lista y su vista: " << QString::number(memoria / 1024.0, 'f', 1)
        << " MiB\n";
    out.flush();
    Veredictos veredictos;
    // Judged against pisos; lazo only feeds the printed ratio. Both lists gain one sample per key,
    // in the same order.
    veredictos.anotarTecla(QStringLiteral("cascos: tecla del filtro a sus filas"), teclas, pisos);
    return veredictos.codigo();
}
