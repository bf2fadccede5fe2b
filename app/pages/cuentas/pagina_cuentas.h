// The receivables and payables pages: the header with its actions, the red band that shows every
// failure over the last loaded data, the tabs "Cuentas" and "Resumen", and the payment and
// new-account dialogs. One page serves both ledgers; a LibroCuentas, built once for each in its
// page's source, gives it its texts and its requests.
#pragma once

#include "core/models/datos_cuenta.h"
#include "core/models/usuario.h"
#include "core/utils/colores.h"
#include "core/widgets/lote_visible.h"
#include "core/widgets/pagina_seccion.h"

#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace tvx {

class AsistenteImportacion;
class CampoTexto;
class ControlPaginacion;
class DialogoGuardado;
enum class Reconocimiento;
class IndicadorCircular;
class TarjetaDesplegable;
template <typename T> class CampoDropdown;

// One figure of the summary tab.
struct FiguraResumen
{
    QString titulo;
    QString valor;
    QRgb color;
};

// An account as the page shows it, whichever ledger it is from.
struct CuentaEnLibro : DatosCuenta
{
    QString id;
    QString idParte; // the customer or the supplier
    QList<DatosPago> pagos;
    // The payment dialog's title, and the card's extra line when the ledger gives one.
    QString tituloPago;
    std::optional<QString> lineaExtra;
};

// Who an account belongs to: a customer or a supplier.
struct ParteLibro
{
    QString id;
    QString nombre;
};

// What makes the page one ledger's: its texts, each whole, and its requests. A request's failure
// is thrown; a write's answer is not read (a 2xx is done).
struct LibroCuentas
{
    QString nombreObjeto;
    QString titulo;
    QString botonNueva;
    QString vacio;
    QString tituloNueva;
    QString etiquetaParte;
    QString etiquetaNotas;
    QString etiquetaMonto;
    QString botonPago;
    QString encabezadoPagos;
    QString tituloResumen;

    std::function<QCoro::Task<QList<CuentaEnLibro>>(QString idEmpresa, bool soloPendientes)>
        listarCuentas;
    std::function<QCoro::Task<QList<ParteLibro>>(QString idEmpresa)> listarPartes;
    std::function<QCoro::Task<QList<FiguraResumen>>(QString idEmpresa)> obtenerFiguras;
    std::function<QCoro::Task<>(QString idEmpresa, QString idParte, QString concepto, double monto,
                                qint64 diasCredito, std::optional<QString> notas)>
        crearCuenta;
    std::function<QCoro::Task<>(QString idCuenta, QString idUsuario, QString metodoPago,
                                std::optional<QString> referencia, double monto)>
        registrarPago;
    // The opening-balance import, a dialog over `padre`.
    std::function<AsistenteImportacion *(QString idEmpresa, QWidget *padre)> crearImportacion;
};

class PaginaCuentas : public PaginaSeccion
{
    Q_OBJECT
public:
    PaginaCuentas(QString companyId, LibroCuentas libro, QWidget *padre = nullptr);
    ~PaginaCuentas() override;

    static constexpr QRgb colorBanda = colores::rojoProfundo;
    static constexpr QRgb colorVencida = colores::rojo;

    const QString &companyId() const { return _companyId; }
    qsizetype cantidadCuentas() const;

    // The state colour of a chip and of the card's leading bar.
    static QRgb colorEstado(const QString &estado);
    // "Abonar a: <concepto>", the concept cut to 30 characters.
    static QString tituloAbono(const QString &concepto);

    // The user payments are credited to: the stored active user, found among the company's.
    const std::optional<Usuario> &usuarioActual() const { return _usuarioActual; }
    const std::optional<QString> &error() const { return _error; }
    bool soloPendientes() const { return _soloPendientes; }
    int paginaActual() const { return _lote.pagina(); }
    // A load, a payment or a new account is under way.
    bool ocupada() const { return cargando() || _acciones > 0; }

    QLabel *bandaError() const { return _banda; }
    IndicadorCircular *indicador() const { return _indicador; }
    QPushButton *botonNuevaCuenta() const { return _botonNueva; }
    QPushButton *botonImportar() const { return _botonImportar; }
    // Reloads after accounts were created (or may have been), then tells how many.
    QCoro::Task<> abrirImportacionSaldos();
    QTabWidget *pestanas() const { return _pestanas; }
    QCheckBox *casillaPendientes() const { return _casilla; }
    QLabel *textoVacio() const { return _vacio; }
    ControlPaginacion *paginacion() const { return _paginacion; }
    const QList<TarjetaDesplegable *> &tarjetas() const { return _tarjetas; }
    // The summary tab's spinner (shown until a summary arrives) and its figures.
    IndicadorCircular *esperaResumen() const { return _esperaResumen; }
    QWidget *figurasResumen() const { return _figuras; }

signals:
    // A payment or new-account dialog has closed and what it started has ended.
    void accionTerminada();

protected:
    // The accounts, parties, users and summary, loaded together.
    QCoro::Task<> cargar() override;

    // The newest load's outcome: the paying user from the stored id, the band and the pager.
    void aplicarCarga(std::optional<QString> idActivo, QList<Usuario> usuarios);
    // `enAmbar` for a write whose outcome is unknown.
    void establecerError(std::optional<QString> error, bool enAmbar = false);
    // Runs a payment or a new account: the spinner while it runs; a failure is thrown on to the
    // dialog, which shows it and stays open. A dialog whose write got no answer reloads the list
    // (see DialogoGuardado::sinDesenlace).
    QCoro::Task<> enAccion(QCoro::Task<> pedido);
    void actualizarIndicador();

    // Rebuilds the list tab from the current page of accounts.
    void repintarCuentas();
    void pintarCuentas(const QList<TarjetaDesplegable *> &tarjetas, int total, int desde, int hasta,
                       bool hayAnterior, bool haySiguiente);
    void pintarResumen(const std::optional<QList<FiguraResumen>> &figuras);

    // One account's card: leading bar, title, concept and due date, state chip and balance;
    // the body is filled by the caller, which ends it with the payment button when allowed.
    struct PiezasTarjeta
    {
        TarjetaDesplegable *tarjeta;
        QVBoxLayout *cuerpo;
    };
    PiezasTarjeta armarTarjeta(const QString &titulo, const QString &concepto,
                               const std::optional<QDateTime> &vence, bool vencida,
                               const QString &estado, double saldo, double original, double pagado);
    void agregarPago(QVBoxLayout *cuerpo, const std::optional<QDateTime> &fecha,
                     const QString &metodo, double monto);

    // The dialogs' fields; the caller sets what is sent.
    struct FormularioPago
    {
        DialogoGuardado *dialogo;
        QLabel *saldo;
        CampoTexto *monto;
        CampoDropdown<QString> *metodo;
        CampoTexto *referencia;
    };
    FormularioPago armarDialogoPago(const QString &titulo, double saldo);
    struct FormularioNueva
    {
        DialogoGuardado *dialogo;
        CampoDropdown<QString> *parte;
        CampoTexto *concepto;
        CampoTexto *monto;
        CampoTexto *dias;
        CampoTexto *notas;
    };
    FormularioNueva armarDialogoNueva();
    // Waits for a payment or new-account dialog to close: the list reloads after a save, and
    // after a write whose outcome is unknown (the dialog's guard runs that reload and reads it
    // with `alEnviar`'s reading); then `accionTerminada`.
    QCoro::Task<> terminarConDialogo(DialogoGuardado *dialogo,
                                     std::function<std::function<Reconocimiento(int)>()> alEnviar);
    // The payment dialog's balance line.
    static QString textoSaldo(double saldo);
    // Sends through the dialog once its fields pass and `listo` says so; otherwise nothing is sent.
    static void enviarSolo(DialogoGuardado *dialogo, std::function<bool()> listo);

    // "150,5" and "150.5" read 150.5; none for anything else, zero or less included.
    static std::optional<double> leerMonto(const QString &texto);
    // Any integer; 30 for anything else (an emptied field included).
    static qint64 leerDiasCredito(const QString &texto);
    // The fields' own checks, so a refusal says why under the field.
    static std::optional<QString> montoValido(const QString &texto);
    // Blank or not a number still means the usual 30 days; only a debt due before it began is
    // wrong.
    static std::optional<QString> diasValidos(const QString &texto);
    static std::optional<QString> textoOpcional(const QString &texto);

    QCoro::Task<> abrirNuevaCuenta();

private:
    struct Estado;

    QCoro::Task<> _abrirPago(QString idCuenta, QString titulo, double saldo);
    void _mover(bool adelante);
    void _marcarAccion(bool enCurso);

    QString _companyId;
    LibroCuentas _libro;
    std::unique_ptr<Estado> _estado;
    std::optional<Usuario> _usuarioActual;
    std::optional<QString> _error;
    bool _soloPendientes = true;
    int _acciones = 0;
    LoteVisible _lote;

    IndicadorCircular *_indicador;
    QPushButton *_botonNueva;
    QPushButton *_botonImportar;
    QLabel *_banda;
    QTabWidget *_pestanas;
    QCheckBox *_casilla;
    QLabel *_contador;
    QLabel *_vacio;
    QVBoxLayout *_lista;
    ControlPaginacion *_paginacion;
    QList<TarjetaDesplegable *> _tarjetas;
    IndicadorCircular *_esperaResumen;
    QWidget *_figuras;
    QLabel *_tituloResumen;
    QList<QWidget *> _tarjetasResumen;
};

} // namespace tvx
