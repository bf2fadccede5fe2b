// The company's stock alerts and their summary, as the server counts them.
#pragma once

#include "core/utils/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace tvx {

struct ResumenAlertas
{
    qint64 totalAlertas = 0;
    qint64 sinStock = 0;
    qint64 critico = 0;
    qint64 bajo = 0;
    double valorFaltante = 0; // pesos needed to restock the missing units

    static ResumenAlertas fromJson(const Json &json);
};

// One product whose stock needs attention.
struct AlertaStock
{
    QString idProducto;
    QString nombre;
    std::optional<QString> sku;
    std::optional<QString> numeroParteOem;
    std::optional<QString> marca;
    std::optional<QString> categoria;
    std::optional<QString> ubicacionPasillo;
    std::optional<QString> ubicacionAnaquel;
    std::optional<QString> ubicacionNivel;
    qint64 stockActual = 0;
    qint64 stockMinimo = 0;
    qint64 unidadesFaltantes = 0;
    double precioCompra = 0;
    double precioVenta = 0;
    QString nivelAlerta; // "sin_stock", "critico" or "bajo"; screens read any other as "bajo"

    static AlertaStock fromJson(const Json &json);
    std::optional<QString> ubicacionCompleta() const;
};

struct ResultadoAlertas
{
    ResumenAlertas resumen;
    QList<AlertaStock> alertas;

    static ResultadoAlertas fromJson(const Json &json);
};

} // namespace tvx
