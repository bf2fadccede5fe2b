// The quotes page with a card of every state and a cart, and its two conversion dialogs,
// against a scripted server on loopback.
#include "registro_render.h"

#include "catalogo_prueba.h"
#include "core/widgets/campo_texto.h"
#include "cotizaciones_falsas.h"
#include "escena_demo.h"
#include "pages/cotizaciones/cotizacion_card.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/dialogo_cobrar.h"
#include "pages/cotizaciones/dialogo_convertir.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_cotizaciones {

using tvx::render::Escenario;

using tvx::render::esperarHasta;

namespace {

// `piezasDeMas`: more catalogue parts, for a catalogue longer than its view.
void prepararEscena(QWidget *ventana, int piezasDeMas)
{
    auto *escena = new Escenario(ventana);
    ServidorFalso &servidor = escena->servidor();
    auto cotizaciones = std::make_shared<CotizacionesFalsas>(servidor);
    // The scene takes a share of the fake quotes, as the local pointer ends with this function
    // while the server goes on answering.
    escena->conservar(cotizaciones);
    servidor.responder(
        "GET", "/clientes/12",
        Respuesta::json(Json::array({clienteJson(u"c1"_s, u"Lupita Ortega"_s),
                                     clienteJson(u"c2"_s, u"Taller Mecánico Ruiz"_s)})));
    Json productos = Json::array(
        {productoJson({u"p1"_s, u"Balata delantera cerámica"_s, u"BD-220"_s, {}, 515, 12}),
         productoJson({u"p2"_s, u"Bujía de iridio NGK"_s, u"ILZKR7B"_s, {}, 189.5, 40}),
         productoJson({u"p3"_s, u"Filtro de aceite"_s, u"FA-1042"_s, {}, 95, 0}),
         productoJson({u"p4"_s, u"Amortiguador trasero"_s, u"AT-77"_s, {}, 1240, 4})});
    const QString piezas[] = {u"Rótula inferior"_s, u"Bomba de agua"_s, u"Termostato"_s,
                              u"Banda de distribución"_s, u"Filtro de aire"_s};
    // Builds distinct parts by counting: part 0 is "Rótula inferior 100" with code RX-300 at 150,
    // and part 25 is "Rótula inferior 125" with code RX-325 at 1,025. The names repeat every five
    // parts and the last value runs from 0 to 8.
    for (int i = 0; i < piezasDeMas; ++i)
        productos.push_back(productoJson({u"x%1"_s.arg(i),
                                          piezas[i % 5] + u" "_s + QString::number(100 + i),
                                          u"RX-%1"_s.arg(300 + i),
                                          {},
                                          150.0 + 35 * i,
                                          i % 9}));
    servidor.responder("GET", "/productos/12", Respuesta::json(productos));
    servidor.responder("GET", "/niveles_precio/12",
                       Respuesta::json(Json::array({nivelJson(u"n1"_s, u"Público"_s, 0),
                                                    nivelJson(u"n2"_s, u"Taller"_s, 10),
                                                    nivelJson(u"n3"_s, u"Mayoreo"_s, 12.5)})));
    const QList<LineaFalsa> lineas = {{u"d1"_s, u"Amortiguador trasero"_s, 2, 1240},
                                      {u"d2"_s, u"Balata delantera cerámica"_s, 1, 515}};
    int n = 1;
    // Seven states make seven quotes, the number of cards paginaCotizaciones() waits for; change
    // both together. The position of "parcial" matters too, since dialogoCantidades() opens the
    // third card.
    for (const char *estado :
         {"abierta", "apartada", "parcial", "vendida", "cancelada", "vencida", "en_revision"}) {
        // A fresh copy for each quote, so the sold piece set for "parcial" does not carry over to
        // the quotes after it.
        QList<LineaFalsa> propias = lineas;
        if (QByteArrayView(estado) == "parcial")
            propias[0].vendida = 1;
        // The number is padded to five digits, so the first quote is COT-01041. The third has no
        // folio, and the odd ones have customer c1 while the even ones have none.
        cotizaciones->agregar(cotizacionJson(
            u"q%1"_s.arg(n), QString::fromLatin1(estado), propias,
            n == 3 ? std::nullopt : std::optional(u"COT-%1"_s.arg(1040 + n, 5, 10, QChar(u'0'))),
            n % 2 ? std::optional(u"c1"_s) : std::nullopt));
        ++n;
    }
}

CotizacionesPage *paginaCotizaciones(QWidget *ventana, QSize tamano, int piezasDeMas = 0)
{
    prepararEscena(ventana, piezasDeMas);
    ventana->resize(tamano);
    auto *pagina = new CotizacionesPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana);
    pagina->resize(tamano);
    pagina->show();
    // Waits for the cards as well as the end of the load, because callers reach for a card by its
    // index.
    esperarHasta([&] { return !pagina->cargando() && pagina->tarjetas().size() == 7; });
    EditorCotizacion *editor = pagina->editor();
    const QList<Producto> productos = editor->productosFiltrados();
    // Adds the first product once and the second twice, so the cart is given both a single and a
    // repeated product. The list must hold at least two.
    editor->agregarAlCarrito(productos.at(0));
    editor->agregarAlCarrito(productos.at(1));
    editor->agregarAlCarrito(productos.at(1));
    return pagina;
}

// Finds the dialog by its type among the page's descendants, once it is visible. The result is
// null if it did not appear.
template <class D> D *dialogoAbierto(QWidget *pagina)
{
    esperarHasta([&] { return pagina->findChild<D *>() && pagina->findChild<D *>()->isVisible(); });
    return pagina->findChild<D *>();
}

DialogoConvertir *dialogoCantidades(QWidget *ventana)
{
    CotizacionesPage *pagina = paginaCotizaciones(ventana, QSize(1280, 900));
    // Index 2 is the "parcial" quote in the order added: one of its two shock absorbers is already
    // sold, so the dialog has a line with less left than was quoted.
    pagina->tarjetas().at(2)->boton(u"Convertir a venta"_s)->click();
    return dialogoAbierto<DialogoConvertir>(pagina);
}

} // namespace

TVX_RENDER(cotizaciones_1280)
{
    CotizacionesPage *pagina = paginaCotizaciones(ventana, QSize(1280, 2400));
    return pagina;
}

// A catalogue longer than its view, on a laptop screen.
TVX_RENDER(cotizaciones_catalogo_1280x720)
{
    // With the four fixed products, 26 more make a catalogue of 30.
    return paginaCotizaciones(ventana, QSize(1280, 720), 26);
}

TVX_RENDER(cotizaciones_900)
{
    return paginaCotizaciones(ventana, QSize(900, 3000));
}

TVX_RENDER(cotizaciones_dialogo_cantidades)
{
    DialogoConvertir *dialogo = dialogoCantidades(ventana);
    dialogo->botonMenos(1)->click();
    return dialogo;
}

TVX_RENDER(cotizaciones_dialogo_cobrar)
{
    DialogoConvertir *cantidades = dialogoCantidades(ventana);
    // Read before the click, so the quantities dialog is not used again once it has been
    // confirmed. The payment dialog is then searched for under this same parent.
    auto *pagina = cantidades->parentWidget();
    cantidades->botonConvertir()->click();
    auto *cobro = dialogoAbierto<DialogoCobrar>(pagina);
    QLineEdit *recibido = cobro->campoRecibido()->lineEdit();
    // More than enough cash: the quote has 1 × 1,240 + 515 = 1,755 left at list price, so there is
    // change to show.
    recibido->setText(u"3000"_s);
    // In Qt, setText() emits textChanged but not textEdited, which is kept for typing. Emitting it
    // by hand runs whatever listens for a user's edit.
    emit recibido->textEdited(recibido->text());
    return cobro;
}

} // namespace render_cotizaciones
