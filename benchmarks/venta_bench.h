// A counter sale as the offline queue holds it, for the benchmarks of the queue and of the send.
#pragma once

#include "core/offline/cola_ventas_service.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QUuid>

#include <string>

namespace tvx::bench {

// Sale `n`: `lineas` lines of product "p-<n>", paid in cash, with a fresh local id. `completa`
// adds what the counter sends besides (no customer, no price level, no discount, no receivable).
inline VentaPendiente ventaBench(int n, int lineas, bool completa)
{
    Json pago = Json::object();
    pago["metodo_pago"] = "efectivo";
    pago["monto"] = 100.0 + n;
    Json detalle = Json::object();
    detalle["id_producto"] = "p-" + std::to_string(n);
    detalle["cantidad"] = 1 + n % 5;
    VentaPendiente v;
    v.idVentaLocal = QUuid::createUuid().toString(QUuid::WithoutBraces);
    v.payload = Json::object();
    v.payload["id_empresa"] = "12";
    if (completa) {
        v.payload["id_cliente"] = nullptr;
        v.payload["id_nivel_precio"] = nullptr;
        v.payload["descuento_total"] = 0.0;
    }
    Json detalles = Json::array();
    for (int i = 0; i < lineas; ++i)
        detalles.push_back(detalle);
    v.payload["detalles"] = detalles;
    v.payload["pagos"] = Json::array({pago});
    v.payload["id_venta_local"] = aStd(v.idVentaLocal);
    if (completa)
        v.payload["generar_cxc"] = false;
    v.creadoEn = QDateTime::currentDateTime();
    return v;
}

} // namespace tvx::bench
