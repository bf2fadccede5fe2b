// The company's users: a card each, searched as one types, 20 to a page, with their details and
// the actions on them (role and active state, password, PIN, delete).
#pragma once

#include "core/models/usuario.h"
#include "core/services/usuario_service.h"
#include "core/widgets/lista_buscable.h"
#include "core/widgets/pagina_seccion.h"
#include "core/widgets/tarjetas_enlazadas.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class Debounceador;
class EstadoCarga;
class GuardiaReenvio;
class InfoChip;
class ResponsiveCardGrid;
class TarjetaUsuario;

class UsuariosPage : public PaginaSeccion
{
    Q_OBJECT
public:
    UsuariosPage(QString companyId, QString companyName, QWidget *parent = nullptr);
    ~UsuariosPage() override;

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

    // Every loaded user, in the server's order.
    const QList<Usuario> &usuarios() const { return _lista.items(); }
    int paginaActual() const { return _lista.lote().pagina(); }
    // The cards on screen, in order.
    QList<TarjetaUsuario *> tarjetas() const;
    // The minimum card width the grid uses now.
    int anchoMinimoTarjeta() const { return _anchoMinimo; }

    EstadoCarga *estado() const { return _estado; }
    QLineEdit *campoBusqueda() const { return _busqueda; }
    InfoChip *chipTotal() const { return _chipTotal; }
    InfoChip *chipVisibles() const { return _chipVisibles; }
    ControlPaginacion *paginacion() const { return _paginacion; }
    QPushButton *botonNuevo() const { return _nuevo; }
    // Applies the search now instead of after the pause.
    void buscarAhora();

    // The page's actions, as the cards and "Nuevo usuario" run them.
    void mostrarInfoUsuario(const Usuario &usuario);
    QCoro::Task<> abrirFormularioUsuario();
    QCoro::Task<> editarUsuario(Usuario usuario);
    QCoro::Task<> configurarPin(Usuario usuario);
    QCoro::Task<> resetearPasswordUsuario(Usuario usuario);
    QCoro::Task<> eliminarUsuario(Usuario usuario);
    QCoro::Task<> desactivarRapido(Usuario usuario);

protected:
    QCoro::Task<> cargar() override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    int _anchoMinimoParaVentana() const;
    QWidget *_crearTarjeta(int lugar);
    void _aplicarBusqueda();
    void _pintar();
    void _alAccion(const Usuario &usuario, const QString &valor);
    void _mensajeFalla(const std::exception_ptr &falla);
    // The failure of the last load, on screen; empty when it loaded.
    QString _errorDeCarga() const;
    // Sends a change of one user; once done, reloads and confirms it with the given text.
    QCoro::Task<> _actualizarYRecargar(QString idUsuario, CambiosUsuario cambios,
                                       QString textoExito);

    QString _companyId;
    QString _companyName;
    UsuarioService _servicio;
    ListaBuscable<Usuario> _lista;
    Debounceador *_debounce = nullptr;
    QLineEdit *_busqueda = nullptr;
    InfoChip *_chipTotal = nullptr;
    InfoChip *_chipVisibles = nullptr;
    QPushButton *_nuevo = nullptr;
    EstadoCarga *_estado = nullptr;
    ResponsiveCardGrid *_cuadricula = nullptr;
    TarjetasEnlazadas<Usuario> _tarjetas;
    ControlPaginacion *_paginacion = nullptr;
    int _anchoMinimo = 500;
    QPointer<GuardiaReenvio> _revisionEliminar;
};

} // namespace tvx
