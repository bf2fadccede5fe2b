// The company's PCs paired for the quick PIN sign-in: list, pair, revoke.
#pragma once

#include "core/models/dispositivo_info.h"
#include "core/services/dispositivo_service.h"
#include "core/widgets/lote_visible.h"
#include "core/widgets/pagina_seccion.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tvx {

class GuardiaReenvio;

class ControlPaginacion;
class EstadoCarga;
class TarjetaDispositivo;

class DispositivosPage : public PaginaSeccion
{
    Q_OBJECT
public:
    DispositivosPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

    // Text of the failed load, or nullopt in any other state of _estado.
    std::optional<QString> error() const;
    // A reference to the live list: the next load replaces its contents, so copy whatever must
    // outlast it.
    const QList<DispositivoInfo> &dispositivos() const { return _dispositivos; }
    QList<TarjetaDispositivo *> tarjetas() const;
    ControlPaginacion *paginacion() const { return _paginacion; }
    QScrollArea *lista() const { return areaDesplazable(); }
    EstadoCarga *estado() const { return _estado; }

    // Runs until the dialog closes and, if it was accepted, until the list has reloaded.
    QCoro::Task<> _emparejar();
    QCoro::Task<> _revocar(DispositivoInfo dispositivo);

protected:
    QCoro::Task<> cargar() override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    int _anchoMinimoTarjeta() const;
    void _mostrarMensaje(const QString &texto, bool error);
    void _pintar();
    void _moverPagina(bool adelante);

    QString _companyId;
    QString _companyName;
    DispositivoService _servicio;
    // The whole list, not just the visible page; only cargar() replaces it.
    QList<DispositivoInfo> _dispositivos;
    // Decides which part of _dispositivos _pintar() shows.
    LoteVisible _lote;
    // Minimum card width of the grid last built; 0 while there is none.
    int _anchoMinimoPintado = 0;

    EstadoCarga *_estado = nullptr;
    QWidget *_contenido = nullptr;
    QVBoxLayout *_capaContenido = nullptr;
    QPointer<QWidget> _rejilla; // the cards on screen
    ControlPaginacion *_paginacion = nullptr;
    // Passed to guardiaDeEscrituraSuelta() on each confirmed revocation; reads as null once the
    // guard is destroyed.
    QPointer<GuardiaReenvio> _revisionRevocar;
};

} // namespace tvx
