// Quotes: the "Nueva cotización" editor, the company's quotes by state, and the actions on a
// quote (reserve, reopen, cancel, print, convert to a sale).
#pragma once

#include "core/models/cliente.h"
#include "core/models/cotizacion.h"
#include "core/services/cotizacion_service.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/pagina_seccion.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class ColumnaPorTandas;
class CotizacionCard;
class EditorCotizacion;
class FlujoLayout;
class GuardiaReenvio;
struct ResultadoRecarga;

class CotizacionesPage : public PaginaSeccion
{
    Q_OBJECT
public:
    CotizacionesPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    EditorCotizacion *editor() const { return _editor; }
    const QList<Cotizacion> &cotizaciones() const { return _cotizaciones; }
    const std::optional<QString> &filtro() const { return _filtro; }
    const std::optional<QString> &lineaExito() const { return _exito; }
    const std::optional<QString> &lineaError() const { return _error; }
    // The cards built so far, from the top (more are built as the view nears the end). A list
    // loaded but not drawn yet is drawn first.
    QList<CotizacionCard *> tarjetas() const;
    QList<QPushButton *> chipsEstado() const;
    QString textoEncontradas() const;
    bool cargandoCotizaciones() const { return _guardiaCotizaciones.cargando(); }
    GuardiaReenvio *guardiaCreacion() const { return _guardiaCreacion; }
    enum class Accion { apartar, reabrir, cancelar, convertir };
    // The guard of that action on that quote, once it has been pressed.
    GuardiaReenvio *guardiaAccion(const QString &idCotizacion, Accion accion) const;

    // The customer's name as the list and the printed quote show it.
    QString nombreCliente(const Cotizacion &cotizacion) const;

    // The page's actions, as its buttons run them.
    QCoro::Task<> elegirFiltro(std::optional<QString> estado);
    QCoro::Task<> cargarProductos();
    QCoro::Task<> crearCotizacion();
    QCoro::Task<> apartar(Cotizacion cotizacion);
    QCoro::Task<> reabrir(Cotizacion cotizacion);
    QCoro::Task<> confirmarCancelar(Cotizacion cotizacion);
    QCoro::Task<> imprimirCotizacion(Cotizacion cotizacion);
    QCoro::Task<> abrirDialogoConvertir(Cotizacion cotizacion);

protected:
    // The four loads together; F5 and the first show run it.
    QCoro::Task<> cargar() override;

private:
    // The units of each line sent in conversions of one quote whose outcome is unknown.
    struct ConversionesEnDuda
    {
        QHash<QString, qint64> unidades;
        int envios = 0;
    };

    QCoro::Task<> _cargarCotizaciones();
    void _prepararGuardiaCreacion();
    // "Sí se guardó" in the page's success line; the amber warning in a bar that stays.
    void _avisarEnPagina(GuardiaReenvio *guardia);
    GuardiaReenvio *_guardiaDe(const QString &idCotizacion, Accion accion);
    const Cotizacion *_buscar(const QString &idCotizacion) const;
    QCoro::Task<ResultadoRecarga> _recargarParaRevisar();
    QCoro::Task<> _cargarClientes();
    QCoro::Task<> _cargarNiveles();
    QCoro::Task<> _cambiarEstado(Cotizacion cotizacion, Accion accion);
    // A successful write of this quote: its card waits for a list loaded after it.
    QCoro::Task<> _recargarTrasEscribir(QString idCotizacion);
    void _bloquear(const QString &idCotizacion);
    void _fallo(const std::exception_ptr &falla);
    void _pintarCargando();
    void _pintarMensajes();
    void _pintarChips();
    void _pintarCotizaciones();
    // After a load: the cards are drawn on a turn of their own (or when asked for first).
    void _pintarCotizacionesDespues();
    void _pintarCotizacionesPendientes();
    void _renombrarClientes();
    QWidget *_tarjeta(qsizetype indice);

    QString _companyId;
    CotizacionService _servicio;
    QList<Cotizacion> _cotizaciones;
    QList<Cliente> _clientes;
    // The customers' names by id, built from _clientes the first time a card asks.
    mutable QHash<QString, QString> _nombresClientes;
    std::optional<QString> _filtro;
    std::optional<QString> _exito;
    std::optional<QString> _error;
    bool _creando = false;
    bool _cargaCotizacionesFallida = false;
    GuardiaReenvio *_guardiaCreacion;
    // One per quote and action: the cards are rebuilt by every load, the guards stay.
    QHash<QString, GuardiaReenvio *> _guardiasAccion;
    QHash<QString, std::shared_ptr<ConversionesEnDuda>> _conversionesEnDuda;
    // Quotes whose change is on its way, to the number of the first quotes load that shows it.
    QHash<QString, int> _bloqueadas;
    int _ultimaCargaCotizaciones = 0;

    GuardiaCarga _guardiaProductos;
    GuardiaCarga _guardiaClientes;
    GuardiaCarga _guardiaNiveles;
    GuardiaCarga _guardiaCotizaciones;

    QWidget *_tarjetaExito;
    QLabel *_textoExito;
    QWidget *_tarjetaError;
    QLabel *_textoError;
    EditorCotizacion *_editor;
    QLabel *_encontradas;
    FlujoLayout *_chips;
    QVBoxLayout *_lista;
    QList<QPointer<CotizacionCard>> _tarjetas;
    bool _cotizacionesPendientes = false;
    ColumnaPorTandas *_tandas;
};

} // namespace tvx
