// Warranty claims at scale: 20,000 claims decoded and paged with a page of cards built, and the
// registration form's product matches over 20,000 products on every keystroke. Each is set
// beside a bare loop (a plain substring scan over the same items), with the resident memory the
// loaded lists take. Goal: a keystroke at the 95th percentile within twice its floor's in the same
// run (the form's own match over the same search texts, up to eight, and a repaint of the form).
#include "core/services/venta_service.h"
#include "core/utils/busqueda.h"
#include "core/utils/json.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/garantias/garantias_service.h"
#include "pages/garantias/lista_rma_view.h"
#include "pages/garantias/nuevo_rma_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

using namespace tvx;
using namespace tvx::bench;

namespace {

constexpr int kN = 20000;

Json reclamos(int n)
{
    const char *estados[] = {"recibido", "revision_tecnica", "enviado_proveedor", "aprobada",
                             "rechazada", "resuelta", "cancelada"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{
            {"id_rma", "R" + std::to_string(i)},
            {"folio", "RMA-" + std::to_string(i)},
            {"nombre_cliente", "Taller Mecánico Ruiz"},
            {"id_producto", "P" + std::to_string(i % 500)},
            {"nombre_producto", "Alternador 12V " + std::to_string(i)},
            {"cantidad", 1},
            {"motivo", "No carga la batería"},
            {"estado", estados[i % 7]},
            {"fecha_recepcion", "2024-05-01T16:30:00Z"},
            {"historial",
             Json::array({Json{{"estado_nuevo", "recibido"}, {"nombre_usuario", "Ana"},
                               {"fecha", "2024-05-01T16:30:00Z"}}})}});
    return lista;
}

QList<Producto> productos(int n)
{
    const char *nombres[] = {"Balata delantera cerámica", "Filtro de aceite", "Bujía de iridio",
                             "Amortiguador trasero", "Bomba de agua", "Banda de distribución"};
    QList<Producto> lista;
    lista.reserve(n);
    for (int i = 0; i < n; ++i) {
        Producto p;
        p.idProducto = QStringLiteral("P%1").arg(i);
        p.nombre = QString::fromUtf8(nombres[i % 6]) + QStringLiteral(" %1").arg(i);
        p.sku = QStringLiteral("SKU-%1").arg(i);
        p.codigoBarras = QStringLiteral("750%1").arg(i, 8, 10, QLatin1Char('0'));
        p.marca = QStringLiteral("Marca %1").arg(i % 40);
        p.categoria = QStringLiteral("Motor");
        lista.append(p);
    }
    return lista;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv, QStringLiteral("America/Mexico_City"));
    QTextStream out(stdout);
    QElapsedTimer reloj;

    // ---- claims: decode, then hand the list to the view (first page of cards) -----------------
    const QByteArray bytes = serializarJson(reclamos(kN));
    GarantiasService servicio;
    ListaRmaView vista(&servicio, {}, nullptr);
    vista.resize(1000, 800);
    vista.show();
    QList<double> lista, lazo;
    qint64 memoriaLista = -1;
    for (int ronda = 0; ronda < 5; ++ronda) {
        const qint64 antes = memoriaResidenteKb();
        reloj.restart();
        const QList<RMA> rmas = leerLista<RMA>(parsearJson(bytes));
        vista.mostrar(rmas, false);
        app.processEvents();
        lista.append(milisegundos(reloj));
        if (ronda == 0)
            memoriaLista = memoriaResidenteKb() - antes;

        // The bare loop: one substring test per claim over the same names.
        reloj.restart();
        int aciertos = 0;
        for (const RMA &r : rmas)
            aciertos += r.nombreProducto.contains(QStringLiteral("12V 1999"));
        lazo.append(milisegundos(reloj));
        if (aciertos < 1)
            return 1;
    }

    // ---- form: the matches on every keystroke -----------------------------------------------
    const qint64 antesProductos = memoriaResidenteKb();
    const QList<Producto> catalogo = productos(kN);
    NuevoRmaView formulario(QStringLiteral("E1"), &servicio, nullptr, {}, catalogo, {}, {},
                            nullptr);
    const qint64 memoriaProductos = memoriaResidenteKb() - antesProductos;
    formulario.resize(800, 900);
    formulario.show();
    app.processEvents();
    // Rare words scan the whole catalog: the worst case of a scan that stops at eight.
    const QString tecleado = QStringLiteral("bomba 19999");
    QStringList textos;
    textos.reserve(catalogo.size());
    for (const Producto &p : catalogo)
        textos.append(NuevoRmaView::textoBusqueda(p));
    QList<double> teclas, lazoTeclas, pisos;
    for (int ronda = 0; ronda < 5; ++ronda) {
        formulario.busqueda()->clear();
        for (int i = 1; i <= tecleado.size(); ++i) {
            const QString texto = tecleado.left(i);
            reloj.restart();
            formulario.busqueda()->setText(texto);
            hastaLaPantalla();
            teclas.append(milisegundos(reloj));

            reloj.restart();
            int encontrados = 0;
            for (const Producto &p : catalogo) {
                if (p.nombre.contains(texto, Qt::CaseInsensitive) && ++encontrados == 8)
                    break;
            }
            lazoTeclas.append(milisegundos(reloj));

            reloj.restart();
            const ConsultaBusqueda buscada(texto);
            encontrados = 0;
            for (const QString &t : std::as_const(textos)) {
                if (buscada.coincide(t) && ++encontrados == 8)
                    break;
            }
            pisos.append(milisegundos(reloj) + msRepintado(formulario));
        }
    }
    const double mLista = mediana(lista), mLazo = mediana(lazo);
    const double mTecla = mediana(teclas), mLazoTecla = mediana(lazoTeclas);
    out << "reclamos: " << kN << " (" << bytes.size() / 1024 << " KiB)\n"
        << "decodificar y mostrar la primera página de tarjetas: mediana " << mLista << " ms\n"
        << "lazo simple (una búsqueda de subcadena por reclamo): mediana " << mLazo << " ms\n"
        << "razón: " << (mLazo > 0 ? mLista / mLazo : 0) << "x\n"
        << "memoria residente de la lista y su página (primera vez): "
        << QString::number(memoriaLista / 1024.0, 'f', 1) << " MiB\n"
        << "productos: " << kN << "; coincidencias por tecla: mediana " << mTecla << " ms\n"
        << "lazo simple por tecla (subcadena en el nombre, hasta 8): mediana " << mLazoTecla
        << " ms\n"
        << "razón: " << (mLazoTecla > 0 ? mTecla / mLazoTecla : 0) << "x\n"
        << "memoria residente del catálogo y sus textos de búsqueda: "
        << QString::number(memoriaProductos / 1024.0, 'f', 1) << " MiB\n";
    out.flush();
    Veredictos veredictos;
    veredictos.anotarTecla(QStringLiteral("garantías: tecla a coincidencias del formulario"),
                           teclas, pisos);
    return veredictos.codigo();
}
