// The page a signed-in user works in: the sections in a rail or a drawer, checked against the
// role table, the banners and the top bar above the section's page, and for its lifetime the
// sync manager and the notification socket.
#pragma once

#include "core/navigation/rol.h"
#include "core/navigation/seccion.h"
#include "core/utils/colores.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class NotificacionesService;
struct NotificacionTiempoReal;

namespace shell {
class NavRail;
class NavDrawer;
class TopBar;
} // namespace shell

// The route of the root gate, registered by the root view; sign-out replaces every page with it.
inline const QString kRutaPuerta = QStringLiteral("/");

class AppShell : public QWidget
{
    Q_OBJECT
public:
    AppShell(QString companyId, QString companyName, QString companyZonaHoraria,
             QWidget *parent = nullptr);
    ~AppShell() override;

    static constexpr QRgb kColorPermitido = colores::exito;
    static constexpr QRgb kColorRestringido = colores::error;
    static constexpr int kAnchoRail = 900;
    static constexpr int kAnchoRailExtendido = 1200;
    static constexpr int kAnchoBarraUnaFila = 720;

    Seccion seccionActual() const { return _seccion; }
    // Sets the current section (the dashboard's navigate callback; the role is tested after).
    void seleccionarSeccion(Seccion seccion);
    // The page of the current section, or the restricted-access page.
    // A page chosen by a click is built on the next turn, or here when asked for before.
    QWidget *paginaActual() const;

    // The sections listed in the rail or the drawer, in order.
    QList<Seccion> seccionesVisibles() const;
    QColor colorAccesoNav(Seccion seccion) const;
    bool tieneAcceso(Seccion seccion) const;

    std::optional<Rol> rol() const { return _rol; }
    QString nombreUsuario() const { return _nombreUsuario; }
    bool esSuperAdmin() const { return _esSuperAdmin; }
    bool esDispositivoPin() const { return _esDispositivoPin; }
    NotificacionesService *notificaciones() const { return _notificaciones; }
    // Both background reads of the stored state have finished.
    bool estadoLeido() const { return _usuarioLeido && _dispositivoLeido; }

    // Asks for confirmation, then signs out.
    void confirmarCerrarSesion();

    // The restricted-access text for a section and role.
    static QString textoAccesoRestringido(Seccion seccion, std::optional<Rol> rol);
    // Shown on the sign-in side when the protected store kept a token after signing out.
    static QString textoTokenSinBorrar()
    {
        return QStringLiteral("Se cerró la sesión, pero el almacén seguro de contraseñas de esta "
                              "PC no dejó borrar tu acceso guardado. Pide a quien administra la "
                              "PC que lo revise.");
    }

signals:
    // The sign-out finished and the gate took the shell's place.
    void sesionCerrada();

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    QCoro::Task<> _cargarUsuarioActual();
    QCoro::Task<> _verificarDispositivoPin();
    QCoro::Task<> _confirmarCerrarSesion();
    QCoro::Task<> _logout();
    void _alCambiarSincronizacion();
    void _alRecibirNotificacion(const NotificacionTiempoReal &notificacion);
    void _abrirAyuda();
    void _abrirSeguridadCuenta();
    void _abrirDrawer();

    QWidget *_buildPage(Seccion seccion);
    void _mostrarPagina(bool conTransicion);
    void _construirPaginaPendiente();
    void _redibujar();
    void _aplicarAncho();
    void _ajustarMarcoRail();
    void _detenerServicios();

    QString _companyId;
    QString _companyName;
    QString _companyZonaHoraria;

    Seccion _seccion = Seccion::dashboard;
    QString _nombreUsuario;
    std::optional<Rol> _rol;
    bool _esSuperAdmin = false;
    bool _esDispositivoPin = false;
    qint64 _pendientesAlIniciar = 0;
    bool _usuarioLeido = false;
    bool _dispositivoLeido = false;
    bool _cerrandoSesion = false;
    bool _serviciosDetenidos = false;
    // Whether the page on screen is the section's own page (not the restricted one).
    bool _paginaPermitida = false;

    NotificacionesService *_notificaciones = nullptr;
    QMetaObject::Connection _suscripcionNotificaciones;
    QMetaObject::Connection _suscripcionSincronizacion;

    QScrollArea *_marcoRail = nullptr;
    shell::NavRail *_rail = nullptr;
    shell::NavDrawer *_drawer = nullptr;
    shell::TopBar *_barra = nullptr;
    QWidget *_areaPagina = nullptr;
    QVBoxLayout *_capaPagina = nullptr;
    QPointer<QWidget> _pagina;
    // The page left by the last switch, hidden until the new one is on screen.
    QPointer<QWidget> _paginaSaliente;
    // The section's page is still to be built (see paginaActual()).
    bool _paginaPendiente = false;
    // The picture of the page that was left, until its fade starts.
    QPointer<QWidget> _velo;
};

} // namespace tvx
