// "Configuración fiscal": the issuer's fiscal data, the stamping provider (PAC) and the company's
// time zone. The stored credential never comes back; a new one is sent only when typed.
#pragma once

#include "core/models/config_fiscal_empresa.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/guardia_carga.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class CajaAviso;
class CampoTexto;
class FacturacionService;
class IndicadorCircular;

class ConfiguracionFiscalTab : public QWidget
{
    Q_OBJECT
public:
    // The service belongs to the page and outlives the tab.
    ConfiguracionFiscalTab(QString companyId, FacturacionService *servicio,
                           QWidget *padre = nullptr);

    // (value, label) of the offered zones and providers, in their order.
    static const QList<QPair<QString, QString>> &zonas();
    static const QList<QPair<QString, QString>> &proveedores();

    bool cargando() const { return _guardia.cargando(); }
    bool guardando() const { return _guardando; }
    const std::optional<ConfigFiscalEmpresa> &configuracion() const { return _config; }
    double tasa() const { return _tasa; }

    CampoTexto *campoRfc() const { return _rfc; }
    CampoTexto *campoCodigoPostal() const { return _codigoPostal; }
    CampoTexto *campoTasa() const { return _tasaIva; }
    CampoTexto *campoCredencial() const { return _credencial; } // null with the simulator
    CampoDropdown<QString> *campoZona() const { return _zona; }
    CampoDropdown<QString> *campoRegimen() const { return _regimen; }
    CampoDropdown<QString> *campoProveedor() const { return _proveedor; }
    CajaAviso *avisoIncompleto() const { return _aviso; }
    QLabel *siguienteFolio() const { return _siguienteFolio; }
    QLabel *notaProveedor() const { return _notaProveedor; }
    QPushButton *botonGuardar() const { return _guardar; }
    QPushButton *botonReintentar() const { return _reintentar; }

    QCoro::Task<> cargar();
    QCoro::Task<> guardar();

private:
    void _construirFormulario();
    void _pintarProveedor();
    void _pintar();

    QString _companyId;
    FacturacionService *_servicio;
    GuardiaCarga _guardia;
    bool _guardando = false;
    std::optional<ConfigFiscalEmpresa> _config;
    // "regimenes_fiscales" in the catalogue's order: code, description.
    QList<QPair<QString, QString>> _regimenes;
    std::optional<QString> _codigoRegimen;
    QString _idProveedor = QStringLiteral("mock");
    bool _modoPruebas = true;
    double _tasa = 0.16;
    QString _idZona;
    // Kept apart from its field, which comes and goes with the provider.
    QString _textoCredencial;

    QVBoxLayout *_raiz;
    IndicadorCircular *_progreso;
    QPointer<QWidget> _formulario;
    CajaAviso *_aviso = nullptr;
    CampoTexto *_rfc = nullptr;
    CampoTexto *_razonSocial = nullptr;
    CampoTexto *_codigoPostal = nullptr;
    CampoTexto *_telefono = nullptr;
    CampoDropdown<QString> *_zona = nullptr;
    CampoDropdown<QString> *_regimen = nullptr;
    CampoTexto *_serie = nullptr;
    CampoTexto *_tasaIva = nullptr;
    QLabel *_siguienteFolio = nullptr;
    QLabel *_notaProveedor = nullptr;
    CampoDropdown<QString> *_proveedor = nullptr;
    QWidget *_zonaCredencial = nullptr;
    CampoTexto *_credencial = nullptr;
    QCheckBox *_pruebas = nullptr;
    QPushButton *_reintentar = nullptr;
    QPushButton *_guardar = nullptr;
};

} // namespace tvx
