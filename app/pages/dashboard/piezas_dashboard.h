// The dashboard's cards. They hold no state: the page builds them anew from its state at every
// rebuild and hands them the actions they offer.
#pragma once

#include "core/navigation/seccion.h"
#include "core/widgets/iconos.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

namespace tvx {

struct DashboardResumen;
struct Producto;
struct ResumenAlertas;

// An icon as a label of its size.
QLabel *imagenIcono(Icono cual, int tamano, const QColor &color, QWidget *padre);

// A rounded bar filled to a share from 0 to 1.
class BarraProgreso : public QWidget
{
    Q_OBJECT
public:
    explicit BarraProgreso(double valor, QRgb acento, QWidget *padre = nullptr);
    double valor() const { return _valor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    double _valor;
    QRgb _acento;
};

// One line of bold text that shrinks its type until it fits, never wrapping.
class ValorAjustado : public QWidget
{
    Q_OBJECT
public:
    ValorAjustado(const QString &texto, int tamanoPx, QWidget *padre = nullptr);
    const QString &texto() const { return _texto; }
    void establecerTexto(const QString &texto);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The pixel size the text is drawn at in the current width.
    int tamanoDibujado() const;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QString _texto;
    int _tamanoPx;
};

// Orange strip over the page when the server counts stock alerts.
class BannerAlertasStock : public QFrame
{
    Q_OBJECT
public:
    BannerAlertasStock(const ResumenAlertas &resumen, std::function<void()> verDetalle,
                       std::function<void()> cerrar, QWidget *padre = nullptr);

    // "4 producto(s) con stock bajo"
    static QString titulo(const ResumenAlertas &resumen);
    // The counters above 0: "1 en nivel crítico · 3 bajo"; empty when all are 0.
    static QString contadores(const ResumenAlertas &resumen);

protected:
    void paintEvent(QPaintEvent *evento) override;
};

// The server's summary of today: three figures, the trend, the payment methods and the week's
// best sellers.
class ResumenVentasHoyCard : public QFrame
{
    Q_OBJECT
public:
    ResumenVentasHoyCard(const DashboardResumen &resumen, std::function<void()> verReportes,
                         QWidget *padre = nullptr);
};

// A count or amount with its title, caption and icon.
class MetricCard : public QFrame
{
    Q_OBJECT
public:
    MetricCard(const QString &titulo, const QString &valor, const QString &leyenda, Icono icono,
               QRgb acento, QWidget *padre = nullptr);
    QString titulo() const;
    QString valor() const;
    void establecerValor(const QString &valor);

private:
    QLabel *_titulo;
    ValorAjustado *_valor;
};

// A titled card around one piece.
class PanelCard : public QFrame
{
    Q_OBJECT
public:
    PanelCard(const QString &titulo, QWidget *contenido, QWidget *padre = nullptr);
    QString titulo() const;

private:
    QLabel *_titulo;
};

// The six shortcuts and, under them, sign-out (or switching user on a paired PC).
class DashboardQuickActions : public QWidget
{
    Q_OBJECT
public:
    DashboardQuickActions(std::function<void(Seccion)> onNavegar, std::function<void()> onCerrarSesion,
                          bool esDispositivoEmparejado, QWidget *padre = nullptr);
    QList<QPushButton *> botonesSeccion() const { return _secciones; }
    QPushButton *botonSalida() const { return _salida; }

private:
    QList<QPushButton *> _secciones;
    QPushButton *_salida;
};

// The dashboard's own empty card: only used for an empty critical list.
class DashboardEmptyStateCard : public QFrame
{
    Q_OBJECT
public:
    explicit DashboardEmptyStateCard(QWidget *padre = nullptr);
};

// The products with the lowest stock, in the order given.
class CriticalProductsList : public QWidget
{
    Q_OBJECT
public:
    explicit CriticalProductsList(const QList<Producto> &productos, QWidget *padre = nullptr);
};

// Shares shown as rows with a bar each.
class OperationalSnapshot : public QWidget
{
    Q_OBJECT
public:
    struct Fila
    {
        QString etiqueta;
        Icono icono;
        double valor;
    };
    explicit OperationalSnapshot(const QList<Fila> &filas, QWidget *padre = nullptr);
};

class AlertsList : public QWidget
{
    Q_OBJECT
public:
    explicit AlertsList(const QStringList &alertas, QWidget *padre = nullptr);
};

} // namespace tvx
