// A purchase or a purchase order with its lines, as the server sends it. Both are one record:
// a direct purchase arrives "recibida", an order starts "pendiente" and turns "parcial" as goods
// arrive.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace tvx {

struct DetalleCompra
{
    QString idDetalleCompra; // sent back when goods of an order arrive
    QString idCompra;
    QString idProducto;
    QString nombreProducto;
    qint64 cantidad = 0;
    double costoUnitario = 0;
    double subtotal = 0;
    qint64 cantidadRecibida = 0;

    bool pendiente() const { return cantidadRecibida < cantidad; }
    qint64 cantidadPendiente() const { return cantidad - cantidadRecibida; }

    static DetalleCompra fromJson(const Json &json);
};

struct Compra
{
    static QString estadoRecibida() { return QStringLiteral("recibida"); }
    static QString estadoPendiente() { return QStringLiteral("pendiente"); }
    static QString estadoParcial() { return QStringLiteral("parcial"); }

    QString idCompra;
    QString idEmpresa;
    std::optional<QString> idProveedor;
    QString idUsuario;
    std::optional<QString> folio;
    QString estado = estadoRecibida();
    double subtotal = 0;
    double total = 0;
    std::optional<QString> referencia;
    std::optional<QString> observaciones;
    // None when the server sent no readable time: shown as "—" and sorted last, never as "now".
    std::optional<QDateTime> fechaCompra;
    QList<DetalleCompra> detalles;

    static Compra fromJson(const Json &json);
};

// A purchase's lines as product and quantity, in one order: two purchases of the same goods
// compare equal however their lines were listed.
using LineasCompra = QList<QPair<QString, qint64>>;
LineasCompra ordenarLineas(LineasCompra lineas);
LineasCompra lineasDe(const Compra &compra);

// How many purchases `ahora` holds that are not among `antes` with this supplier, reference and
// lines: how a reload tells that a purchase or an order sent with no answer was recorded.
int comprasNuevas(const QList<Compra> &ahora, const QSet<QString> &antes,
                  const std::optional<QString> &proveedor, const QString &referencia,
                  const LineasCompra &lineas);

} // namespace tvx
