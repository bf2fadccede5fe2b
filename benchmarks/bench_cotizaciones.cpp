// The quotes page: with 20,000 products, one catalogue search (the debounced step) through the
// first page of rows on screen, beside its floor (a bare substring scan of the same texts and a
// repaint of the page); and 5,000 quotes decoded and shown (the list is not paged), with the
// resident memory they take. Goals: a search at the 95th percentile within twice its floor's;
// the page open with its first quotes within 1 s.
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int nProductos = 20000;
    const int nCotizaciones = 5000;
    EscenaBench escena;
    ServidorFalso &servidor = escena.servidor();
    servidor.responder("GET", "/productos/12", Respuesta::json(productosJson(nProductos)));
    servidor.responder("GET", "/clientes/12", Respuesta::json(Json::array()));
    servidor.responder("GET", "/niveles_precio/12", Respuesta::json(Json::array()));
    servidor.responder("GET", "/cotizaciones/12", Respuesta::json(cotizacionesJson(nCotizaciones)));

    const qint64 antes = memoriaResidenteKb();
    QElapsedTimer carga;
    carga.start();
    CotizacionesPage pagina(QStringLiteral("12"), QStringLiteral("Refaccionaria"));
    pagina.resize(1280, 900);
    pagina.show();
    while ((pagina.cargando() || pagina.cotizaciones().size() < nCotizaciones) &&
           carga.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 20);
    app.processEvents();
    const double msCarga = milisegundos(carga);
    const qint64 tarjetasIniciales = pagina.tarjetas().size();
    const qint64 despues = memoriaResidenteKb();

    EditorCotizacion *editor = pagina.editor();
    const QStringList consultas{QStringLiteral("b"),        QStringLiteral("bu"),
                                QStringLiteral("bujia"),    QStringLiteral("bujia 1"),
                                QStringLiteral("monroe"),   QStringLiteral("sku-1234"),
                                QStringLiteral("frenos 9"), QStringLiteral("zzzz"),
                                QString()};
    // The bare scan runs over the same six fields, joined and lower-cased once, as the page's
    // own texts are built once per load.
    QStringList textos;
    for (const Producto &p : editor->productosFiltrados())
        textos.append(QStringList{p.nombre, p.sku.value_or(QString()),
                                  p.codigoBarras.value_or(QString()),
                                  p.numeroParteOem.value_or(QString()),
                                  p.marca.value_or(QString()), p.categoria.value_or(QString())}
                          .join(QStringLiteral(" | "))
                          .toLower());
    QList<double> paso;
    QList<double> escaneo;
    QList<double> piso;
    QElapsedTimer reloj;
    int coincidencias = 0;
    for (int ronda = 0; ronda < 5; ++ronda) {
        for (const QString &consulta : consultas) {
            editor->campoBusqueda()->setText(consulta);
            reloj.restart();
            editor->buscarAhora();
            hastaLaPantalla();
            paso.append(milisegundos(reloj));

            reloj.restart();
            coincidencias = 0;
            const QString q = consulta.toLower();
            for (const QString &texto : std::as_const(textos))
                if (texto.contains(q))
                    ++coincidencias;
            escaneo.append(milisegundos(reloj));
            piso.append(escaneo.last() + msRepintado(pagina));
        }
    }
    // What building every card costs: scroll to the end until all of them are there.
    QElapsedTimer todas;
    todas.start();
    QScrollBar *barra = pagina.areaDesplazable()->verticalScrollBar();
    while (pagina.tarjetas().size() < nCotizaciones && todas.elapsed() < 120000) {
        barra->setValue(barra->maximum());
        app.processEvents();
    }
    const double msTodas = milisegundos(todas);
    const qint64 conTodas = memoriaResidenteKb();

    QTextStream out(stdout);
    out << "productos: " << textos.size() << "\n"
        << "búsqueda -> primera página del catálogo: mediana " << mediana(paso)
        << " ms\n"
        << "escaneo simple de subcadenas: mediana " << mediana(escaneo) << " ms\n"
        << "cotizaciones: " << pagina.cotizaciones().size() << ", tarjetas al terminar la carga: "
        << tarjetasIniciales << "\n"
        << "abrir la página hasta tener todo a la vista: " << msCarga << " ms\n"
        << "memoria residente de la página cargada: "
        << textoMiB(crecimientoKb(antes, despues))
        << " MiB\n"
        << "construir las " << nCotizaciones << " tarjetas desplazándose hasta el final: " << msTodas
        << " ms, memoria residente con todas: "
        << (antes >= 0 && conTodas >= 0 ? QString::number((conTodas - antes) / 1024.0, 'f', 1)
                                        : QStringLiteral("?"))
        << " MiB\n";
    out.flush();
    Veredictos veredictos;
    veredictos.anotarTecla(u"cotizaciones: búsqueda a primera página"_s, paso, piso);
    veredictos.anotar(u"cotizaciones: abrir con 5,000"_s, msCarga, 1000, u"ms"_s);
    if (coincidencias < 0)
        veredictos.sinMedir(u"cotizaciones: escaneo"_s);
    return veredictos.codigo();
}
