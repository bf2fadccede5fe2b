// "Historial": every invoice of the company, 20 to a page. A card opens to show the stamping
// data and offers what fits its state: cancel with a SAT motive, check a pending cancellation
// again, or confirm that an uncertain stamping did not happen.
#pragma once

#include "core/models/factura.h"
#include "core/widgets/guardia_carga.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace tvx {

class ControlPaginacion;
class EtiquetaRecortada;
class FacturacionService;
class IndicadorCircular;
class ListaPaginada;
class TarjetaDesplegable;

class HistorialFacturasTab : public QWidget
{
    Q_OBJECT
public:
    // The service belongs to the page and outlives the tab.
    HistorialFacturasTab(QString companyId, FacturacionService *servicio,
                         QWidget *padre = nullptr);

    struct TarjetaVista
    {
        QString idFactura;
        TarjetaDesplegable *tarjeta = nullptr;
        QLabel *insignia = nullptr;
        QLabel *titulo = nullptr;
        QLabel *subtitulo = nullptr;
        QPushButton *confirmar = nullptr;  // "Confirmar que no se timbró"
        QPushButton *verificar = nullptr;  // "Verificar estado"
        QPushButton *cancelar = nullptr;   // "Cancelar factura"
    };

    // Which follow-ups an invoice offers.
    static bool ofreceConfirmarNoTimbrada(const Factura &f);
    static bool ofreceVerificar(const Factura &f);
    static bool ofreceCancelar(const Factura &f);

    const QList<Factura> &facturas() const { return _facturas; }
    bool cargando() const { return _guardia.cargando(); }
    // An action of this invoice is running (its request or the reload after it).
    bool ocupada(const QString &idFactura) const { return _ocupadas.contains(idFactura); }

    QLabel *encabezado() const { return _encabezado; }
    QLabel *textoVacio() const { return _vacio; }
    QPushButton *botonRecargar() const { return _recargar; }
    ControlPaginacion *paginacion() const;
    const QList<TarjetaVista> &tarjetas() const { return _tarjetas; }

    QCoro::Task<> cargar();
    QCoro::Task<> cancelar(Factura factura);
    QCoro::Task<> verificarCancelacion(Factura factura);
    QCoro::Task<> confirmarNoTimbrada(Factura factura);

private:
    enum class Accion { cancelar, verificar, confirmar };
    QCoro::Task<> _ejecutar(Factura factura, Accion accion, QString motivo);
    void _pintar();
    TarjetaVista _tarjeta(const Factura &f);

    QString _companyId;
    FacturacionService *_servicio;
    QList<Factura> _facturas;
    GuardiaCarga _guardia;
    QSet<QString> _ocupadas;
    QSet<QString> _abiertas; // cards open, kept across a redraw

    QLabel *_encabezado;
    IndicadorCircular *_indicador;
    QPushButton *_recargar;
    QLabel *_vacio;
    ListaPaginada *_lista;
    QList<TarjetaVista> _tarjetas;
};

} // namespace tvx
