// What the purchases page tests share: the page's three loads on the fake server, opening the
// page and driving its product cards, fields and dialogs.
#pragma once

#include "core/utils/json.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace tvx {
class ComprasPage;
class CampoDropdownBase;
class CampoTexto;
} // namespace tvx

namespace tvx::test {

class ServidorFalso;

// GET of the catalogue, the suppliers and the history; orders answer an empty list.
void responderCargas(ServidorFalso &servidor, const Json &productos, const Json &proveedores,
                     const Json &compras = Json::array());
// Shows the page at `ancho` and waits for its first load.
bool abrirPagina(ComprasPage &pagina, int ancho = 1280);
// A product of the catalogue with a given stock and prices.
Json productoCompra(const QString &id, const QString &nombre, qint64 stock, double costo = 10,
                    double venta = 20);
// Clicks the product's card on the page of the list now on screen; false when not there.
bool tocarProducto(ComprasPage &pagina, const QString &idProducto);
// Replaces a field's text as a user would (the field's edit signals fire).
void teclear(QLineEdit *campo, const QString &texto);
void teclear(CampoTexto *campo, const QString &texto);
// Chooses the entry at `indice` as a click would.
void elegir(CampoDropdownBase *campo, int indice);
// The texts of a widget's labels with an object name, in order.
QStringList textosDe(const QWidget *raiz, const QString &nombre);

} // namespace tvx::test
