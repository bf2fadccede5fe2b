// The product editor on a 20,000-product catalogue: opening it (kit candidates and their shared
// choice list) and adding one kit row, beside a bare loop that only builds the candidates' texts
// (the ratio shows what the dialog adds); then the resident memory with five kit rows, which
// share one list instead of holding a copy each. Goal: opening within 100 ms, a row within one
// frame (16 ms).
#include "core/models/producto.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/productos/dialogo_editor_producto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>

using namespace tvx;
using namespace tvx::bench;
using namespace Qt::StringLiterals;

namespace {

// Builds the products in memory, with no JSON involved. Names cycle through five parts and end in
// the index, so no two are equal.
QList<Producto> catalogo(int n)
{
    const QStringList piezas{u"Bujía de iridio"_s, u"Filtro de aceite"_s, u"Balata delantera"_s,
                             u"Amortiguador trasero"_s, u"Banda de distribución"_s};
    QList<Producto> productos;
    productos.reserve(n);
    for (int i = 0; i < n; ++i) {
        Producto p;
        p.idProducto = u"prod-%1"_s.arg(i);
        p.nombre = piezas[i % piezas.size()] + u" modelo %1"_s.arg(i);
        // One product in three has no SKU, so the text loop takes both of its branches. Padding to
        // six digits turns 11 into SKU-000011.
        if (i % 3 != 0)
            p.sku = u"SKU-%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        p.precioVenta = 50 + (i % 900);
        productos.append(p);
    }
    return productos;
}

// Finds the button by object name, first the section and then the button inside it. Neither lookup
// is checked, so both names must match the ones the dialog sets.
QPushButton *agregarKit(const DialogoEditorProducto &dialogo)
{
    return dialogo.findChild<QWidget *>(u"seccionKit"_s)->findChild<QPushButton *>(u"agregar"_s);
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);
    QWidget ventana;
    ventana.resize(1280, 900);
    ventana.show();
    const QList<Producto> productos = catalogo(20000);
    // The edited product is itself in the catalogue, so the bare loop has to skip it by id.
    const Producto editado = productos.at(10);

    constexpr int rondas = 9;
    QList<double> aperturas;
    QList<double> filas;
    QList<double> desnudo;
    for (int i = 0; i < rondas; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        QStringList textos;
        textos.reserve(productos.size());
        for (const Producto &p : productos) {
            if (p.idProducto == editado.idProducto)
                continue;
            const QString sku = p.sku.value_or(QString());
            // A missing or blank SKU leaves the name alone. Product 11 becomes "Filtro de aceite
            // modelo 11 · SKU: SKU-000011".
            textos.append(sku.trimmed().isEmpty() ? p.nombre : p.nombre + u" · SKU: "_s + sku);
        }
        desnudo.append(milisegundos(reloj));

        // Opening covers the constructor, show() and one pass over the pending events.
        reloj.restart();
        auto *dialogo = new DialogoEditorProducto(u"e1"_s, editado, productos, &ventana);
        dialogo->show();
        QApplication::processEvents();
        aperturas.append(milisegundos(reloj));

        // Each round has a new dialog, so this always times the first row added to it.
        reloj.restart();
        agregarKit(*dialogo)->click();
        QApplication::processEvents();
        filas.append(milisegundos(reloj));
        // Deleted outside both timings, and at once, so dialogs do not pile up under the parent
        // window and weigh on later rounds.
        delete dialogo;
    }

    // Read after the timed rounds, so memory they left behind belongs to the baseline.
    const qint64 antes = memoriaResidenteKb();
    auto *dialogo = new DialogoEditorProducto(u"e1"_s, editado, productos, &ventana);
    dialogo->show();
    QApplication::processEvents();
    const qint64 abierto = memoriaResidenteKb();
    // The five clicks come first and events are handled once afterwards, before the last reading.
    for (int i = 0; i < 5; ++i)
        agregarKit(*dialogo)->click();
    QApplication::processEvents();
    const qint64 conFilas = memoriaResidenteKb();

    const double apertura = mediana(aperturas);
    const double fila = mediana(filas);
    QTextStream out(stdout);
    out << "editor con " << productos.size() << " productos en el catálogo\n"
        << "abrir el editor (candidatos y lista compartida): mediana " << apertura << " ms\n"
        << "agregar una fila de kit: mediana " << fila << " ms\n"
        << "solo armar los textos de los candidatos: mediana " << mediana(desnudo) << " ms\n"
        << "memoria residente: antes de abrir " << antes << " KiB, abierto " << abierto
        << " KiB, con cinco filas de kit " << conFilas << " KiB\n";
    delete dialogo;
    // Both medians must be strictly below their goals: 99.9 ms and 15.9 ms return 0, while exactly
    // 100 ms to open returns 1.
    return apertura < 100 && fila < 16 ? 0 : 1;
}
