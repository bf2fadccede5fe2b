// "Corte de caja": the cash cut of one day (figures, breakdown by payment method, every sale),
// moving from day to day or through the day picker, and its export as CSV, Excel or PDF.
#pragma once

#include "core/models/corte_caja.h"
#include "core/widgets/guardia_carga.h"

#include <QDate>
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
class ColumnaPorTandas;
class IndicadorCircular;
class ReportesService;

class CorteCajaTab : public QWidget
{
    Q_OBJECT
public:
    CorteCajaTab(QString companyId, QString companyName, QString zona, QWidget *padre = nullptr);
    ~CorteCajaTab() override;

    static QString etiquetaMetodo(const QString &codigo);
    // "2x Balata, 1.5x Aceite"; "Sin detalle de productos" for none.
    static QString formatearProductosVendidos(const QList<ProductoVendidoResumen> &productos);

    QDate fecha() const { return _fecha; }
    bool esHoy() const;
    bool cargando() const { return _guardia.cargando(); }
    bool exportando() const { return _exportando; }
    const std::optional<CorteCaja> &corte() const { return _corte; }

    QCoro::Task<> cargar();
    void cambiarDia(int dias);
    QCoro::Task<> elegirFecha();
    QCoro::Task<> exportar(QString formato);

    QPushButton *botonAnterior() const { return _anterior; }
    QPushButton *botonSiguiente() const { return _siguiente; }
    QPushButton *botonDia() const { return _botonDia; }
    QLabel *tituloDia() const { return _titulo; }
    QLabel *subtituloDia() const { return _subtitulo; }
    BotonExportar *botonExportar() const { return _exportar; }
    CajaAviso *avisoError() const { return _error; }
    // What the loaded cut shows; disabled while it belongs to another day than the header's.
    QWidget *contenido() const { return _contenido; }

private:
    void _pintar();
    void _pintarContenido();
    QWidget *_filaVenta(qsizetype indice) const;

    QString _companyId;
    QString _companyName;
    QString _zona;
    std::unique_ptr<ReportesService> _servicio;
    QDate _fecha;
    std::optional<CorteCaja> _corte;
    GuardiaCarga _guardia;
    bool _exportando = false;

    QPushButton *_anterior;
    QPushButton *_botonDia;
    QLabel *_titulo;
    QLabel *_subtitulo;
    QPushButton *_siguiente;
    BotonExportar *_exportar;
    IndicadorCircular *_indicador;
    CajaAviso *_error;
    QWidget *_contenido;
    QVBoxLayout *_columnaContenido;
    ColumnaPorTandas *_tandas;
};

} // namespace tvx
