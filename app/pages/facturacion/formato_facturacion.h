// What the invoicing tabs share: the date form, the invoice states' badges, the notice for a
// request the server took without a readable answer, and the paged list's frame.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tvx {

// "dd/MM/yy HH:mm" in the active zone; "—" for an unknown date.
QString fechaFacturacion(const std::optional<QDateTime> &instante);

// The badge of an invoice state: its text and colour; an unknown state in capitals, light grey.
QString etiquetaEstadoFactura(const QString &estado);
QColor colorEstadoFactura(const QString &estado);

// The server took the request but its answer could not be read: the outcome shows in the history.
QString textoEnviadaSinRespuesta();

class ListaPaginada;

struct ListaFacturacion
{
    QLabel *vacio;        // the centred grey text of an empty list
    ListaPaginada *lista; // the cards and the pager under them
};
// Adds the empty text and the paged list to `raiz`; `redibujar` runs when the page moves.
ListaFacturacion armarListaFacturacion(QVBoxLayout *raiz, std::function<void()> redibujar);

} // namespace tvx
