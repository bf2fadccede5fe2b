// "Alertas de stock": the server's list of products that need restocking, with the summary of
// their levels. Loads once when shown; "Refrescar" asks the server to recount.
#pragma once

#include "core/models/resultado_alertas.h"
#include "pages/inventario/pestana_inventario.h"

#include <QRgb>

#include <optional>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace tvx {

class InventarioService;

class AlertasStockTab : public PestanaInventario
{
    Q_OBJECT
public:
    static QString textoAyuda();
    static QRgb colorNivel(const QString &nivel);
    static QString etiquetaNivel(const QString &nivel);

    // The service belongs to the page and outlives the tab.
    AlertasStockTab(QString companyId, InventarioService *servicio, QWidget *padre = nullptr);

    const std::optional<ResultadoAlertas> &resultado() const { return _resultado; }
    QPushButton *botonRefrescar() const { return _refrescar; }
    // The four summary cards, in order (hidden until a result is held).
    QWidget *resumen() const { return _resumen; }

    // A failed reload keeps the result held before; the page stays where it was.
    QCoro::Task<> cargar(bool refrescar = false);

    static QWidget *tarjetaAlerta(const AlertaStock &alerta);

protected:
    void pintar() override;

private:
    QString _companyId;
    InventarioService *_servicio;
    std::optional<ResultadoAlertas> _resultado;
    std::optional<QString> _error;
    QWidget *_resumen;
    QList<QLabel *> _cifras;
    QPushButton *_refrescar;
};

} // namespace tvx
