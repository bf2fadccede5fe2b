// "Cobrar": the company's sales of the last 60 days (at most 40), each with its lines, where a
// line that requires a core and has none yet offers to charge it. The server decides which lines
// require a core and for how much.
#pragma once

#include "core/models/venta_lookup.h"
#include "core/widgets/guardia_carga.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class CascosService;
class GuardiaReenvio;
class IndicadorCircular;
class TarjetaDesplegable;
class VentaService;

class CobrarCascoView : public QWidget
{
    Q_OBJECT
public:
    // The services belong to the tab; `alCobrar` reloads its counters; `superficie` holds the
    // message bars.
    CobrarCascoView(QString companyId, CascosService *cascos, VentaService *ventas,
                    std::function<QCoro::Task<>()> alCobrar, QWidget *superficie,
                    QWidget *padre = nullptr);

    bool cargando() const { return _guardia.cargando(); }
    const QList<VentaLookup> &ventas() const { return _ventas; }
    QCheckBox *soloPendientes() const { return _soloPendientes; }
    QLabel *textoError() const { return _error; }
    QLabel *textoVacio() const { return _vacio; }
    IndicadorCircular *indicador() const { return _indicador; }
    const QList<TarjetaDesplegable *> &tarjetas() const { return _tarjetas; }

    QCoro::Task<> buscar();
    QCoro::Task<> cobrar(VentaLookup venta, DetalleVentaLookup linea, QPointer<QPushButton> boton);

    // The resend guard of one line (none until its "Cobrar" has been shown): the buttons are
    // rebuilt by every search, the guard stays.
    GuardiaReenvio *guardiaCobro(const QString &idVenta, const QString &idDetalle) const;
    // The line's "Cobrar" on screen, if any.
    QPushButton *botonCobro(const QString &idVenta, const QString &idDetalle) const;

private:
    // True when what it found is on screen (not overtaken, not failed).
    QCoro::Task<bool> _buscar();
    void _pintar();
    TarjetaDesplegable *_tarjeta(const VentaLookup &venta);
    GuardiaReenvio *_guardiaDe(const VentaLookup &venta, const DetalleVentaLookup &linea);
    void _actualizarBotones();

    QString _companyId;
    CascosService *_cascos;
    VentaService *_servicioVentas;
    std::function<QCoro::Task<>()> _alCobrar;
    QWidget *_superficie;
    GuardiaCarga _guardia;
    QList<VentaLookup> _ventas;
    // Whether the sales on screen came from a "solo con casco pendiente" search.
    bool _listaSoloPendientes = true;
    QHash<QString, GuardiaReenvio *> _guardiasCobro;
    QHash<QString, QPointer<QPushButton>> _botonesCobro;
    QSet<QString> _cobrando;

    QCheckBox *_soloPendientes;
    IndicadorCircular *_indicador;
    QLabel *_error;
    QLabel *_vacio;
    QScrollArea *_desplazable;
    QVBoxLayout *_lista;
    QList<TarjetaDesplegable *> _tarjetas;
};

} // namespace tvx
