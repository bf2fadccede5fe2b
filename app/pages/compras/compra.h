// A purchase or a purchase order with its lines, as the server sends it. Both are one record:
// a direct purchase arrives "recibida", an order starts "pendiente" and turns "parcial" as goods
// arrive.
#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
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

} // namespace tvx
