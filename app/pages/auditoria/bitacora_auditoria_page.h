// The company's audit log as the server keeps it: who did which sensitive action and when, 20
// entries to a page, newest first as sent.
#pragma once

#include "core/models/registro_auditoria.h"
#include "core/widgets/iconos.h"
#include "core/widgets/lote_visible.h"
#include "core/widgets/pagina_seccion.h"

#include <QList>
#include <QString>

#include <optional>

class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class EstadoCarga;
class SectionCard;

class BitacoraAuditoriaPage : public PaginaSeccion
{
    Q_OBJECT
public:
    explicit BitacoraAuditoriaPage(QString companyId, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }

    // The icon of an action by its code's prefix.
    static Icono iconoDe(const QString &accion);
    // "dd/MM/yyyy HH:mm" in the active zone; "—" for a missing instant.
    static QString fechaCompleta(const QDateTime &instante);

    const QList<RegistroAuditoria> &registros() const { return _registros; }
    int paginaActual() const { return _lote.pagina(); }
    EstadoCarga *estado() const { return _estado; }
    ControlPaginacion *paginacion() const { return _paginacion; }
    // The rows on screen, top to bottom.
    QList<QWidget *> filas() const;

protected:
    QCoro::Task<> cargar() override;

private:
    void _pintar();

    QString _companyId;
    QList<RegistroAuditoria> _registros;
    LoteVisible _lote;
    EstadoCarga *_estado = nullptr;
    QVBoxLayout *_lista = nullptr;
    SectionCard *_tarjeta = nullptr;
    ControlPaginacion *_paginacion = nullptr;
};

} // namespace tvx
