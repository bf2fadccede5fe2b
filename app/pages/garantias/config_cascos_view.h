// "Configurar": every product of the company with its core setting (whether its sales carry a
// core charge, and how much), filtered on the client and saved one product at a time. The list
// can hold tens of thousands of products, so only the rows on screen exist: they are reused as
// the list scrolls, and what the user changed lives here, by product, not in the rows.
#pragma once

#include "core/widgets/guardia_carga.h"
#include "pages/garantias/garantias_service.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace tvx {

class IndicadorCircular;
class ListaFilas;

// A product's switch and amount text as the user left them.
struct EdicionCasco
{
    bool requiere = false;
    QString monto;

    bool operator==(const EdicionCasco &otra) const = default;
};

// One row, shown for whichever product the list gives it.
class FilaConfigCasco : public QFrame
{
    Q_OBJECT
public:
    explicit FilaConfigCasco(QWidget *padre = nullptr);

    void mostrar(const ProductoCascoConfig &config, const EdicionCasco &edicion, bool guardando);
    const QString &idProducto() const { return _idProducto; }
    QLabel *nombre() const { return _nombre; }
    QCheckBox *interruptor() const { return _interruptor; }
    QLineEdit *monto() const { return _monto; }
    QToolButton *botonGuardar() const { return _guardar; }

signals:
    void editada(const QString &idProducto, const EdicionCasco &edicion);
    void guardarPedido(const QString &idProducto);

private:
    void _avisar();

    QString _idProducto;
    QLabel *_nombre;
    QCheckBox *_interruptor;
    QLineEdit *_monto;
    QToolButton *_guardar;
};

class ConfigCascosView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int altoFila = 60;

    // `superficie` holds the message bars.
    ConfigCascosView(QString companyId, CascosService *cascos, QWidget *superficie,
                     QWidget *padre = nullptr);

    bool cargando() const { return _guardia.cargando(); }
    const QList<ProductoCascoConfig> &configuraciones() const { return _configs; }
    // Indices into configuraciones() of the products the filter lets through.
    const QList<int> &visibles() const { return _visibles; }
    QLineEdit *busqueda() const { return _busqueda; }
    IndicadorCircular *indicador() const { return _indicador; }
    QScrollBar *barra() const;
    // The rows on screen, each showing a product.
    QList<FilaConfigCasco *> filas() const;
    // The row on screen for a product, or null.
    FilaConfigCasco *fila(const QString &idProducto) const;
    // The product's switch and amount: the user's change, else the loaded setting.
    EdicionCasco edicion(const QString &idProducto) const;

    QCoro::Task<> cargar();
    // Checks the amount first: an unreadable one sends nothing.
    void guardar(const QString &idProducto);

private:
    QCoro::Task<> _guardar(QString idProducto, EdicionCasco edicion, double monto);
    void _filtrar();
    EdicionCasco _inicial(const ProductoCascoConfig &config) const;

    QString _companyId;
    CascosService *_servicio;
    QWidget *_superficie;
    GuardiaCarga _guardia;
    QList<ProductoCascoConfig> _configs;
    QStringList _textos; // the search text of each setting
    QHash<QString, int> _indicePorId;
    QList<int> _visibles;
    QHash<QString, EdicionCasco> _ediciones; // only products the user changed
    QHash<QString, EdicionCasco> _guardadas; // saved, waiting for the reload to show them
    QSet<QString> _enCurso;

    QLineEdit *_busqueda;
    IndicadorCircular *_indicador;
    ListaFilas *_lista;
};

} // namespace tvx
