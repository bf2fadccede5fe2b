// The company's PCs paired for the quick PIN sign-in: list, pair, revoke.
#pragma once

#include "core/models/dispositivo_info.h"
#include "core/services/dispositivo_service.h"
#include "core/widgets/lote_visible.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class TarjetaDispositivo;

class DispositivosPage : public QWidget
{
    Q_OBJECT
public:
    DispositivosPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

    bool cargando() const { return _cargando; }
    const std::optional<QString> &error() const { return _error; }
    const QList<DispositivoInfo> &dispositivos() const { return _dispositivos; }
    QList<TarjetaDispositivo *> tarjetas() const;
    ControlPaginacion *paginacion() const { return _paginacion; }
    QScrollArea *lista() const { return _lista; }

    QCoro::Task<> _cargar();
    QCoro::Task<> _emparejar();
    QCoro::Task<> _revocar(DispositivoInfo dispositivo);

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    int _anchoMinimoTarjeta() const;
    void _mostrarMensaje(const QString &texto, bool error);
    void _pintar();
    void _moverPagina(bool adelante);

    QString _companyId;
    QString _companyName;
    DispositivoService _servicio;
    bool _cargando = true;
    std::optional<QString> _error;
    QList<DispositivoInfo> _dispositivos;
    LoteVisible _lote;
    int _cargaVigente = 0;
    int _anchoMinimoPintado = 0;

    QScrollArea *_lista = nullptr;
    QWidget *_contenido = nullptr;
    QVBoxLayout *_capaContenido = nullptr;
    ControlPaginacion *_paginacion = nullptr;
};

} // namespace tvx
