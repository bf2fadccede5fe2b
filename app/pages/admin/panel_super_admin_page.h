#pragma once

#include "core/widgets/guardia_carga.h"
#include "core/widgets/lote_visible.h"
#include "pages/admin/superadmin_service.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class EstadoCarga;
enum class Icono;

// What the backup card says, and in which colour, by the state the server reports.
struct AvisoRespaldos
{
    QString mensaje;
    QRgb color;
    Icono icono;

    static AvisoRespaldos de(const EstadoRespaldos &estado);
};

// The platform operator's panel: the backups, the unresolved errors and every company. Anyone
// else sees a short notice and nothing is asked of the server.
class PanelSuperAdminPage : public QWidget
{
    Q_OBJECT
public:
    explicit PanelSuperAdminPage(bool esSuperAdmin, QWidget *parent = nullptr);

    bool esSuperAdmin() const { return _esSuperAdmin; }

    // Whether the newest load is still running.
    bool cargando() const { return _guardia.cargando(); }
    // The failure of the last load, while it is on screen.
    std::optional<QString> error() const;
    QToolButton *botonRefrescar() const { return _refrescar; }
    // Null without the operator flag.
    EstadoCarga *estado() const { return _estado; }
    QPushButton *botonReintentar() const;
    QWidget *tarjetaRespaldos() const { return _tarjetaRespaldos; }
    QWidget *seccionErrores() const { return _seccionErrores; }
    QLabel *tituloErrores() const { return _tituloErrores; }
    QListView *listaErrores() const { return _listaErrores; }
    QTableWidget *tablaEmpresas() const { return _tabla; }
    QLabel *sinEmpresas() const { return _sinEmpresas; }
    ControlPaginacion *paginacion() const { return _paginacion; }

signals:
    // A load has ended (also for tests that wait on the page).
    void cargaTerminada();

private:
    QWidget *_crearRestringida();
    QWidget *_crearPanel();
    QCoro::Task<> _cargar();
    void _pintarContenido();
    void _pintarTabla();

    bool _esSuperAdmin = false;
    SuperAdminService _servicio;
    GuardiaCarga _guardia;
    QList<EmpresaSuperAdmin> _empresas;
    std::optional<EstadoRespaldos> _respaldos;
    QList<RegistroErrorItem> _errores;
    LoteVisible _lote;

    QToolButton *_refrescar = nullptr;
    EstadoCarga *_estado = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_tarjetaRespaldos = nullptr;
    QWidget *_seccionErrores = nullptr;
    QLabel *_tituloErrores = nullptr;
    QListView *_listaErrores = nullptr;
    QTableWidget *_tabla = nullptr;
    QLabel *_sinEmpresas = nullptr;
    ControlPaginacion *_paginacion = nullptr;
};

} // namespace tvx
