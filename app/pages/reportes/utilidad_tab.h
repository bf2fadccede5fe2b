// "Utilidad": income, cost and gross profit over a range (three presets or a custom pick), the
// margin, the warning about lines without cost, the daily income chart and the best sellers.
#pragma once

#include "core/models/producto_top.h"
#include "core/models/reporte_utilidad.h"
#include "core/widgets/guardia_carga.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class BotonExportar;
class CajaAviso;
class IndicadorCircular;
class ReportesService;

class UtilidadTab : public QWidget
{
    Q_OBJECT
public:
    enum class RangoPreset { hoy, semana, mes, personalizado };

    UtilidadTab(QString companyId, QString companyName, QString zona, QWidget *padre = nullptr);
    ~UtilidadTab() override;

    QDate inicio() const { return _inicio; }
    bool cargando() const { return _guardia.cargando(); }
    bool exportando() const { return _exportando; }
    const std::optional<ReporteUtilidad> &reporte() const { return _reporte; }
    const QList<ProductoTop> &productos() const { return _productos; }

    QCoro::Task<> cargar();
    void aplicarPreset(RangoPreset preset);
    QCoro::Task<> elegirRangoPersonalizado();
    QCoro::Task<> exportar(QString formato);

    QPushButton *chip(RangoPreset preset) const;
    QPushButton *chipPersonalizado() const { return _chipRango; }
    BotonExportar *botonExportar() const { return _exportar; }
    CajaAviso *avisoError() const { return _error; }
    // What the loaded report shows; disabled while it belongs to another range than the chips'.
    QWidget *contenido() const { return _contenido; }

private:
    void _pintar();
    void _pintarContenido();

    QString _companyId;
    QString _companyName;
    QString _zona;
    std::unique_ptr<ReportesService> _servicio;
    RangoPreset _preset = RangoPreset::semana;
    QDate _inicio;
    QDate _fin;
    std::optional<ReporteUtilidad> _reporte;
    QList<ProductoTop> _productos;
    // The range the shown report was asked for.
    QDate _inicioCargado;
    QDate _finCargado;
    GuardiaCarga _guardia;
    bool _exportando = false;

    QPushButton *_chips[3];
    QPushButton *_chipRango;
    BotonExportar *_exportar;
    IndicadorCircular *_indicador;
    CajaAviso *_error;
    QWidget *_contenido;
    QVBoxLayout *_columnaContenido;
};

} // namespace tvx
