// "Historial": every return the company registered, as the server sends them, 20 to a page; each
// card opens to show the reason and the returned lines.
#pragma once

#include "core/widgets/guardia_carga.h"
#include "pages/devoluciones/devolucion.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace tvx {

class ControlPaginacion;
class DevolucionesService;
class EtiquetaRecortada;
class IndicadorCircular;
class ListaPaginada;
class TarjetaDesplegable;

class HistorialTab : public QWidget
{
    Q_OBJECT
public:
    // The service belongs to the page and outlives the tab.
    HistorialTab(QString companyId, DevolucionesService *servicio, QWidget *padre = nullptr);

    const QList<Devolucion> &devoluciones() const { return _devoluciones; }
    bool cargando() const { return _guardia.cargando(); }
    int paginaActual() const;

    // "<n> devolución(es) registradas"
    EtiquetaRecortada *encabezado() const { return _encabezado; }
    QLabel *textoVacio() const { return _vacio; }
    QPushButton *botonRecargar() const { return _recargar; }
    ControlPaginacion *paginacion() const;
    const QList<TarjetaDesplegable *> &tarjetas() const { return _tarjetas; }

    QCoro::Task<> cargar();

    // One return's card, closed.
    static TarjetaDesplegable *tarjetaDevolucion(const Devolucion &devolucion);

private:
    void _pintar();

    QString _companyId;
    DevolucionesService *_servicio;
    QList<Devolucion> _devoluciones;
    GuardiaCarga _guardia;

    EtiquetaRecortada *_encabezado;
    IndicadorCircular *_indicador;
    QPushButton *_recargar;
    QLabel *_vacio;
    ListaPaginada *_lista;
    QList<TarjetaDesplegable *> _tarjetas;
};

} // namespace tvx
