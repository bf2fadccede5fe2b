// The frame of the master-data pages (catalog, suppliers, customers): the header, the company
// strip, a card with count chips and the search row ("Recargar" at its end, off while a load
// runs), then a progress card while loading, an error card with "Reintentar" after a failed load
// (above whatever is still loaded), and, when not loading, the empty card or the current page of
// cards followed by the pager. The page keeps its list and says what to draw; the frame debounces
// the search box and scrolls back up when the pager moves.
#pragma once

#include "core/network/resultado_escritura.h"
#include "core/widgets/iconos.h"
#include "core/widgets/lote_visible.h"
#include "core/widgets/pagina_seccion.h"
#include "core/widgets/tarjetas_enlazadas.h"

#include <QList>
#include <QPointer>

#include <exception>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class Debounceador;
class GuardiaReenvio;
class EmptyStateCard;
class InfoChip;

class PaginaMaestra : public PaginaSeccion
{
    Q_OBJECT
public:
    // The window width from which cards may be narrower (see anchoMinimoTarjeta).
    static constexpr int anchoVentanaAmplia = 1100;

    PaginaMaestra(const QString &titulo, const QString &subtitulo, const QString &nombreEmpresa,
                  const QString &etiquetaBusqueda, QWidget *padre = nullptr);

    QLineEdit *campoBusqueda() const { return _busqueda; }
    // Applies the search text now, without waiting for the pause in typing.
    void buscarAhora();
    // A write's failure: red, or orange with the list reloaded when it may have been applied.
    QCoro::Task<> mostrarFallaEscritura(std::exception_ptr falla);
    QCoro::Task<> mostrarResultadoEscritura(ResultadoEscritura resultado);
    QPushButton *botonRecargarBusqueda() const { return _recargarBusqueda; }
    ControlPaginacion *paginacion() const { return _paginacion; }
    QWidget *tarjetaError() const { return _error; }
    // The failure of the last load, on screen; empty when it loaded.
    QString textoError() const;
    // The empty card now on screen, if any.
    EmptyStateCard *tarjetaVacia() const;
    // The cards of the current page, those still owed built first.
    QList<QWidget *> tarjetasVisibles() const;
    // The cards' minimum width: the wide one from a window of anchoVentanaAmplia, else the
    // narrow one (440 and 520 unless the page sets its own).
    int anchoMinimoTarjeta() const;

protected:
    InfoChip *agregarChip(Icono icono, const QString &texto);
    // Beside the search box, before "Recargar".
    void agregarJuntoBusqueda(QWidget *widget);
    // In the search card, under the search row (a hint line, a filter panel).
    void agregarBajoBusqueda(QWidget *widget);
    // After the pager.
    void agregarPie(QWidget *widget);

    // A load starts: the progress card takes the list's place and the error goes.
    void mostrarCargando();
    // The load ended: the progress card goes; with a message, the error card shows it.
    void terminarCarga(const QString &error = {});

    // The current page: the page's cards bound to its items (the cards of the previous drawing
    // are reused) or, when there are none, the empty card; and the pager over the whole
    // filtered list. Nothing shows while loading.
    template <typename T>
    void mostrarPagina(TarjetasEnlazadas<T> &tarjetas, const PaginaVisible<T> &pagina,
                       qsizetype total, const QString &mensajeVacio, Icono iconoVacio)
    {
        _prepararRejilla();
        // An empty page folds the grid, not its cards: the next match shows them at once.
        if (!pagina.items.isEmpty())
            tarjetas.enlazar(_rejillaLayout(), pagina.items);
        _reserva = &tarjetas;
        _mostrarPagina(pagina.desde, pagina.hasta, static_cast<int>(total), pagina.hayAnterior,
                       pagina.haySiguiente, mensajeVacio, iconoVacio);
    }

    // Reloads the list, waits for it, then shows `mensaje` in green (a failed reload shows in
    // the error card and the message still follows).
    QCoro::Task<> recargarConMensaje(QString mensaje);
    // Asks under `titulo` ("Eliminar producto") about `nombre`; on confirmation runs `eliminar`.
    // Success reloads and shows `mensajeExito`; a refusal shows in red. With no answer it says so
    // in amber, reloads, and says "Sí se guardó…" once `sigueEnLista` (asked of the reloaded list)
    // says the record is gone.
    QCoro::Task<> eliminarConfirmado(QString titulo, QString nombre,
                                     std::function<QCoro::Task<>()> eliminar, QString mensajeExito,
                                     std::function<bool()> sigueEnLista);

    void establecerAnchosTarjeta(int amplia, int angosta);

    // Draws the list (and whatever the page shows with it) from the page's state.
    virtual void redibujar() = 0;
    // The search text settled: the page takes the new query and goes back to its first page.
    virtual void alCambiarConsulta(const QString &consulta) = 0;
    // The pager moved one page back or forward.
    virtual void alCambiarPagina(bool siguiente) = 0;

    void resizeEvent(QResizeEvent *evento) override;

private:
    void _prepararRejilla();
    QLayout *_rejillaLayout() const;
    void _mostrarPagina(int desde, int hasta, int total, bool hayAnterior, bool haySiguiente,
                        const QString &mensajeVacio, Icono iconoVacio);
    void _moverPagina(bool siguiente);

    QHBoxLayout *_chips;
    QHBoxLayout *_filaBusqueda;
    QVBoxLayout *_columnaBusqueda;
    QLineEdit *_busqueda;
    QPushButton *_recargarBusqueda;
    QWidget *_progreso;
    QWidget *_error;
    QLabel *_textoError;
    QWidget *_lista;
    QVBoxLayout *_columnaLista;
    QWidget *_rejilla;
    EmptyStateCard *_vacio = nullptr;
    // The page's cards, once drawn: some may still be owed.
    ReservaTarjetas *_reserva = nullptr;
    ControlPaginacion *_paginacion;
    QVBoxLayout *_pie;
    Debounceador *_debounce;
    QPointer<GuardiaReenvio> _revisionEliminar;
    bool _cargando = false;
    bool _ventanaAmplia = true;
    int _anchoTarjetaAmplia = 440;
    int _anchoTarjetaAngosta = 520;
};

} // namespace tvx
