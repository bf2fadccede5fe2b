// What the list tabs of the inventory page share: their own toolbar on top, the red error line,
// the centred text of an empty list, and the cards of the current page (20 a page, in the
// server's order) with the pager under them. The newest load wins; a tab that was left drops its
// answers with it.
#pragma once

#include "core/widgets/guardia_carga.h"
#include "core/widgets/iconos.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class IndicadorCircular;

class PestanaInventario : public QWidget
{
    Q_OBJECT
public:
    bool cargando() const { return _guardia.cargando(); }
    int paginaActual() const { return _lista->lote().pagina(); }
    QLabel *textoError() const { return _error; }
    // Shown only while the list is empty.
    QLabel *textoVacio() const { return _vacio; }
    ControlPaginacion *paginacion() const { return _lista->paginacion(); }
    // The cards on the page; those a budget still owes (pintarPagina) are built first.
    QList<QWidget *> tarjetas() const { return _reserva ? _reserva->enUso() : _tarjetas; }

    // A thin line between a card's body and its actions.
    static QFrame *divisor(QWidget *padre);
    // A card's location line: a pin and the text (named "ubicacion").
    static QWidget *lineaUbicacion(const QString &texto);

protected:
    explicit PestanaInventario(QWidget *padre = nullptr);

    // Above the error line, in order; with `conLaLista`, at the top of the list's own scrolling
    // column, above the cards (a tall piece, such as the search's filters, then scrolls with
    // them instead of being squeezed; the list no longer folds when empty, its text shows under
    // these pieces).
    void agregarArriba(QWidget *widget, bool conLaLista = false);
    // An icon over the empty text (none by default), e.g. the search tab's magnifier.
    void establecerIconoVacio(std::optional<Icono> icono, QRgb color = colores::textoSecundario);
    // A small spinner for the toolbar, shown while the newest load runs.
    IndicadorCircular *crearIndicador();
    // A choice (e.g. a period) whose every pick, the current one too, hands `alElegir` the
    // item's value: choosing again is the way to retry a failed load.
    QComboBox *crearEleccion(const QList<std::pair<QString, QVariant>> &opciones, int elegida,
                             std::function<void(const QVariant &)> alElegir);

    // Draws everything from the tab's state.
    virtual void pintar() = 0;
    // The error line (none hides it) and the current page of `lista`, or `vacio` when it is empty.
    template <typename T>
    void pintarLista(const std::optional<QString> &error, const QList<T> &lista,
                     const std::function<QWidget *(const T &)> &tarjeta, const QString &vacio)
    {
        _reserva = nullptr;
        _ponerLista(error, _lista->mostrarPagina(lista, tarjeta), vacio);
    }
    // The same with the cards of `tarjetas` bound again (for a list that changes as one types):
    // `pagina` is the current page of a list of `total` items.
    template <typename T>
    void pintarPagina(const std::optional<QString> &error, TarjetasEnlazadas<T> &tarjetas,
                      const PaginaVisible<T> &pagina, qsizetype total, const QString &vacio)
    {
        // An empty page folds the list, not its cards: the next match shows them at once.
        if (pagina.items.isEmpty()) {
            _reserva = nullptr;
            _ponerLista(error, {}, vacio);
            return;
        }
        _lista->mostrarPagina(tarjetas, pagina, total);
        // Cards a budget still owes come on the next turns.
        _reserva = &tarjetas;
        _ponerLista(error, tarjetas.hechas(), vacio);
    }
    LoteVisible &lote() { return _lista->lote(); }

    GuardiaCarga _guardia;

private:
    void _ponerLista(const std::optional<QString> &error, const QList<QWidget *> &tarjetas,
                     const QString &vacio);

    QVBoxLayout *_arriba;
    bool _conEncabezado = false;
    bool _vacioEnLaLista = false;
    QLabel *_error;
    QWidget *_bloqueVacio;
    QLabel *_iconoVacio;
    QLabel *_vacio;
    ListaPaginada *_lista;
    QList<QWidget *> _tarjetas;
    ReservaTarjetas *_reserva = nullptr; // the tab's own, when the page came from one
    QList<IndicadorCircular *> _indicadores;
};

// The failure text of a tab's load ("Ocurrió un error inesperado..." for anything unexpected,
// which is also reported).
QString errorDeCarga(const std::exception_ptr &falla);

} // namespace tvx
