// The users page with 20,000 users: one search keystroke (the debounced step) through the first
// page of cards on screen, as a ratio to a plain substring scan of the same users, and the
// resident memory the loaded list takes. Goal: half a frame (8 ms) a keystroke at the 95th
// percentile.
#include "core/widgets/control_paginacion.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/usuarios/usuarios_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

Json usuarios(int n)
{
    const char *nombres[] = {"Ana", "Beto", "Carmen", "Dora", "Eduardo", "Lupita", "Jorge"};
    const char *apellidos[] = {"Ruiz", "Solís", "Treviño", "Garza", "Ortega", "Villaseñor"};
    const char *roles[] = {"cajero", "cajero", "almacenista", "administrador"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i) {
        const std::string nombre = std::string(nombres[i % 7]) + " " + apellidos[(i / 7) % 6] +
                                   " " + std::to_string(i);
        lista.push_back(Json{{"id_usuario", "U" + std::to_string(i)},
                             {"nombre", nombre},
                             {"email", "usuario" + std::to_string(i) + "@elpiston.mx"},
                             {"rol", roles[i % 4]},
                             {"activo", i % 9 != 0},
                             {"tiene_password", true},
                             {"tiene_pin", i % 3 == 0},
                             {"correo_provisional", false}});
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
    servidor.responder("GET", "/usuarios/E1", Respuesta::json(usuarios(n)));

    const qint64 antes = memoriaResidenteKb();
    UsuariosPage pagina(QStringLiteral("E1"), QStringLiteral("Refaccionaria"));
    pagina.resize(1280, 900);
    pagina.show();
    esperarMientras([&] { return pagina.cargando() || pagina.usuarios().size() < n; }, 60000);
    const qint64 despues = memoriaResidenteKb();

    const QStringList consultas{QStringLiteral("a"),       QStringLiteral("an"),
                                QStringLiteral("ana"),     QStringLiteral("ana ruiz"),
                                QStringLiteral("trevino"), QStringLiteral("almac"),
                                QStringLiteral("usuario1"), QStringLiteral("zzzz"),
                                QString()};
    QList<double> paso;
    QList<double> escaneo;
    int coincidencias = 0;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        for (const QString &consulta : consultas) {
            pagina.campoBusqueda()->setText(consulta);
            reloj.restart();
            pagina.buscarAhora();
            hastaLaPantalla();
            paso.append(milisegundos(reloj));

            // The plain scan: lower-case substring over the same three fields.
            reloj.restart();
            coincidencias = 0;
            const QString q = consulta.toLower();
            for (const Usuario &u : pagina.usuarios())
                if (u.nombre.toLower().contains(q) || u.email.toLower().contains(q) ||
                    u.rol.toLower().contains(q))
                    ++coincidencias;
            escaneo.append(milisegundos(reloj));
        }
    }
    const double mPaso = mediana(paso);
    const double mEscaneo = mediana(escaneo);
    QTextStream out(stdout);
    out << "usuarios: " << pagina.usuarios().size() << "\n"
        << "tecla -> primera página de tarjetas: mediana " << mPaso << " ms\n"
        << "escaneo simple de subcadenas: mediana " << mEscaneo << " ms\n"
        << "razón: " << (mEscaneo > 0 ? mPaso / mEscaneo : 0) << "x\n"
        << "memoria residente de la lista cargada (con su página): "
        << textoMiB(crecimientoKb(antes, despues))
        << " MiB\n";
    out.flush();
    Veredictos veredictos;
    veredictos.anotar(u"usuarios: tecla a primera página"_s, percentil95(paso), 8, u"ms p95"_s);
    return veredictos.codigo();
}
