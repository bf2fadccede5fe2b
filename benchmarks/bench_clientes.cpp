// The customers page with 20,000 customers: one search keystroke (the debounced step) through
// the first page of 20 cards laid out, beside a bare loop of the same match over the same search
// texts and a repaint of the page (its floor), and the resident memory the loaded list takes.
// Goal: a keystroke at the 95th percentile within twice its floor's.
#include "core/utils/busqueda.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/clientes/clientes_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

// Appended, not prefixed: GCC 12 at -O3 takes "literal" + std::string for an overflow.
std::string conNumero(std::string texto, long long numero)
{
    return texto += std::to_string(numero);
}

Json clientes(int n)
{
    const char *nombres[] = {"Ana", "Beto", "Carmen", "José", "Lupita", "Taller", "Transportes"};
    const char *apellidos[] = {"Ruiz", "Solís", "Pérez", "Garza", "del Valle", "López"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        Json c{{"id_cliente", conNumero("C", i)},
               {"nombre", std::string(nombres[i % 7]) + " " + apellidos[(i / 7) % 6] + " " +
                              std::to_string(i)},
               {"telefono", conNumero("33 ", 10000000 + i * 37)},
               {"email", i % 3 ? Json(conNumero("cliente", i) + "@correo.mx") : Json()},
               {"ciudad", "Guadalajara"}};
        if (i % 4 == 0)
            c["rfc"] = conNumero("XAXX", 100000 + i) + "AB1";
        lista.push_back(c);
    }
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    servidor.responder("GET", "/clientes/E1", Respuesta::json(clientes(n)));
    servidor.responder("GET", "/niveles_precio/E1", Respuesta::json(Json::array()));

    const qint64 antes = memoriaResidenteKb();
    ClientesPage pagina(QStringLiteral("E1"), QStringLiteral("Refaccionaria"));
    mostrarHastaCargar(
        pagina, [&] { return pagina.clientes().size(); }, n);
    // The cards come over a few turns; all are on screen before anyone types.
    Q_UNUSED(pagina.tarjetasVisibles());
    const qint64 despues = memoriaResidenteKb();

    QStringList textos;
    textos.reserve(n);
    for (const Cliente &c : pagina.clientes())
        textos.append(calcularTextoBusqueda(ClientesPage::camposBusqueda(c)));

    const QStringList consultas{
        QStringLiteral("a"),        QStringLiteral("an"),         QStringLiteral("ana"),
        QStringLiteral("ana ruiz"), QStringLiteral("jose perez"), QStringLiteral("xaxx1001"),
        QStringLiteral("33 1000"),  QStringLiteral("zzzz"),       QString()};
    int tarjetas = 0;
    const MedidaBusqueda medida = medirBusqueda(
        pagina, consultas,
        [&textos](const QString &consulta) { coincidenciasDesnudas(textos, consulta); },
        [&] { tarjetas = std::max(tarjetas, int(pagina.tarjetasVisibles().size())); });
    QTextStream out(stdout);
    out << "clientes: " << pagina.clientes().size() << " (hasta " << tarjetas
        << " tarjetas por página)\n";
    informarBusqueda(out, medida, u"bucle de búsqueda desnudo"_s, crecimientoKb(antes, despues));
    out.flush();
    Veredictos veredictos;
    veredictos.anotarTecla(u"clientes: tecla a primera página"_s, medida.paso, medida.piso);
    return veredictos.codigo();
}
