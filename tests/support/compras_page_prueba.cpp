#include "compras_page_prueba.h"

#include "catalogo_prueba.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/etiqueta_recortada.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/compras/tarjeta_producto_compra.h"
#include "servidor_falso.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace tvx::test {

void responderCargas(ServidorFalso &servidor, const Json &productos, const Json &proveedores,
                     const Json &compras)
{
    servidor.responder("GET", "/productos/e1", Respuesta::json(productos));
    servidor.responder("GET", "/proveedores/e1", Respuesta::json(proveedores));
    servidor.responderCon("GET", "/compras/e1", [compras](const Solicitud &s) {
        const bool deOrdenes = s.consultaCruda.contains("estado=");
        return Respuesta::json(deOrdenes ? Json::array() : compras);
    });
}

bool abrirPagina(ComprasPage &pagina, int ancho)
{
    pagina.resize(ancho, 900);
    pagina.show();
    return QTest::qWaitFor([&pagina] { return !pagina.cargando(); }, 20000);
}

Json productoCompra(const QString &id, const QString &nombre, qint64 stock, double costo,
                    double venta)
{
    Json p = productoJson(ProductoPrueba{id, nombre, {}, {}, venta, stock, u"Marca"_s});
    p["precio_compra"] = costo;
    return p;
}

bool tocarProducto(ComprasPage &pagina, const QString &idProducto)
{
    for (TarjetaProductoCompra *tarjeta : pagina.nueva()->tarjetas()) {
        if (tarjeta->idProducto() == idProducto) {
            QTest::mouseClick(tarjeta, Qt::LeftButton, {}, QPoint(10, 10));
            return true;
        }
    }
    return false;
}

namespace {

// Counts the key releases that reach a widget.
class ContadorTeclas : public QObject
{
public:
    int soltadas = 0;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyRelease)
            ++soltadas;
        return false;
    }
};

} // namespace

void teclear(QLineEdit *campo, const QString &texto)
{
    // With an assistive client listening on a desktop platform, the accessibility bridge holds
    // every key until the client has seen it and delivers it a turn later, by when the field may
    // have lost a selection made now: what was there goes at once, as a Backspace would take
    // it, and the field has the text once each key has reached it.
    campo->selectAll();
    campo->del();
    ContadorTeclas contador;
    campo->installEventFilter(&contador);
    QTest::keyClicks(campo, texto);
    (void)QTest::qWaitFor([&] { return contador.soltadas >= texto.size(); });
    campo->removeEventFilter(&contador);
}

void teclear(CampoTexto *campo, const QString &texto)
{
    teclear(campo->lineEdit(), texto);
}

void elegir(CampoDropdownBase *campo, int indice)
{
    campo->combo()->setCurrentIndex(indice);
    emit campo->combo()->activated(indice);
}

QStringList textosDe(const QWidget *raiz, const QString &nombre)
{
    QStringList textos;
    for (const QLabel *etiqueta : raiz->findChildren<QLabel *>(nombre)) {
        if (auto *recortada = qobject_cast<const EtiquetaRecortada *>(etiqueta))
            textos << recortada->textoCompleto();
        else
            textos << etiqueta->text();
    }
    return textos;
}

} // namespace tvx::test
