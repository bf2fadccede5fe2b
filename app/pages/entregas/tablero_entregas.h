// The board of the deliveries page and its cards. Both hold nothing of their own: the page
// rebuilds them from its lists after each load.
#pragma once

#include "core/widgets/iconos.h"
#include "pages/entregas/entregas_service.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace tvx {

class ColumnaPorTandas;
class EntregasPage;
enum class TonoAccion;

class TableroEntregas : public QWidget
{
    Q_OBJECT
public:
    explicit TableroEntregas(EntregasPage *pagina, QWidget *padre = nullptr);

    // Draws the page's deliveries again.
    void mostrar();
    bool ladoALado() const { return _ladoALado; }
    // Cards not built yet: each column builds its cards as the view nears them.
    qsizetype tarjetasPendientes() const;
    // Builds every card now (for tests and tools).
    void construirTodas();
    // Builds the cards of the batches that ran out of time, now (for tests and tools).
    void completarTandas();

protected:
    void resizeEvent(QResizeEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    // A column's head: its dot, its title with the count and, when it has none, "Sin entregas".
    QWidget *_cabeza(const QString &titulo, QRgb color, qsizetype cantidad);

    // Cards built per batch; a batch fills about a screen's column.
    static constexpr int kTanda = 3;
    // A card is costly: a turn stops building after half a frame and goes on in the next.
    static constexpr std::chrono::milliseconds kPresupuesto{8};

    EntregasPage *_pagina;
    QVBoxLayout *_zona;
    bool _ladoALado = false;
    QList<ColumnaPorTandas *> _tandas;
};

class TarjetaEntrega : public QFrame
{
    Q_OBJECT
public:
    TarjetaEntrega(EntregasPage *pagina, Entrega entrega, QWidget *padre = nullptr);

    const Entrega &entrega() const { return _entrega; }
    // The action buttons by their labels, in their order.
    QList<QPushButton *> botones() const { return _botones; }
    QPushButton *boton(const QString &texto) const;

    // Runs one write for the card's delivery; on success the page reloads. The card's buttons
    // stay off until the request ends, so a double click sends one.
    // `clave`: the kind of write ("entregado", "asignar", "cobro"…) and `buscada`, what it sets
    // (see EntregasPage::guardiaAccion); its guard asks before sending the same again after one
    // with no answer.
    QCoro::Task<> ejecutar(QString clave, QString buscada,
                           std::function<QCoro::Task<Entrega>()> accion);
    QCoro::Task<> dialogoAsignar();
    QCoro::Task<> dialogoConfirmarCobro();
    QCoro::Task<> imprimirComprobante();

private:
    QPushButton *_miniBtn(const QString &texto, Icono icono, TonoAccion tono,
                          std::function<void()> accion);
    void _ocupar(bool ocupado);
    void _error(const QString &texto);

    QPointer<EntregasPage> _pagina;
    Entrega _entrega;
    QList<QPushButton *> _botones;
    bool _ocupado = false;
};

} // namespace tvx
