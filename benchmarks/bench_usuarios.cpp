// The users page with 20,000 users: one search keystroke (the debounced step) through the first
// page of cards on screen, against its floor in the same run (a plain substring scan of the same
// users' texts, lower-cased beforehand, and a repaint of the page), and the resident memory the
// loaded list takes. Goal: a keystroke at the 95th percentile within twice its floor's.
#include "core/widgets/control_paginacion.h"
#include "escena_bench.h"
#include "listas_bench.h"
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

std::string nombreUsuario(int i)
{
    const char *nombres[] = {"Ana", "Beto", "Carmen", "Dora", "Eduardo", "Lupita", "Jorge"};
    const char *apellidos[] = {"Ruiz", "Solís", "Treviño", "Garza", "Ortega", "Villaseñor"};
    return std::string(nombres[i % 7]) + " " + apellidos[(i / 7) % 6] + " " + std::to_string(i);
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    EscenaBench escena;
    escena.servidor().responder("GET", "/usuarios/E1",
                                Respuesta::json(usuariosJson(n, &nombreUsuario)));

    const qint64 antes = memoriaResidenteKb();
    UsuariosPage pagina(QStringLiteral("E1"), QStringLiteral("Refaccionaria"));
    mostrarHastaCargar(
        pagina, [&] { return pagina.usuarios().size(); }, n);
    const qint64 despues = memoriaResidenteKb();

    const QStringList consultas{
        QStringLiteral("a"),        QStringLiteral("an"),      QStringLiteral("ana"),
        QStringLiteral("ana ruiz"), QStringLiteral("trevino"), QStringLiteral("almac"),
        QStringLiteral("usuario1"), QStringLiteral("zzzz"),    QString()};
    int coincidencias = 0;
    // The plain scan: lower-case substring over the same three fields, joined once.
    QStringList textos;
    for (const Usuario &u : pagina.usuarios())
        textos.append(QStringList{u.nombre, u.email, u.rol}.join(u' ').toLower());
    const MedidaBusqueda medida = medirBusqueda(pagina, consultas, [&](const QString &consulta) {
        coincidencias = 0;
        const QString q = consulta.toLower();
        for (const QString &texto : std::as_const(textos))
            if (texto.contains(q))
                ++coincidencias;
    });
    QTextStream out(stdout);
    out << "usuarios: " << pagina.usuarios().size() << "\n";
    informarBusqueda(out, medida, u"escaneo simple de subcadenas"_s, crecimientoKb(antes, despues));
    out.flush();
    Veredictos veredictos;
    veredictos.anotarTecla(u"usuarios: tecla a primera página"_s, medida.paso, medida.piso);
    return veredictos.codigo();
}
