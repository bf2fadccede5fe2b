// Sales for the offline queue's tests: a payload shaped like the counter's, and its record.
#pragma once

#include "core/offline/cola_ventas_service.h"
#include "core/offline/venta_pendiente.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace tvx::test {

// The same id always gives the same payload, so a test can tell what a child process stored.
inline Json payloadDePrueba(const QString &idVentaLocal, double monto = 150.5)
{
    Json detalle = Json::object();
    detalle["id_producto"] = "balata-ñ—1"; // non-ASCII text must come back byte for byte
    detalle["cantidad"] = 2;
    detalle["precio_override"] = 75.25;
    Json pago = Json::object();
    pago["metodo_pago"] = "efectivo";
    pago["monto"] = monto;
    pago["monto_recibido"] = 200.0;
    Json payload = Json::object();
    payload["id_empresa"] = "12";
    payload["id_cliente"] = nullptr;
    payload["id_nivel_precio"] = nullptr;
    payload["descuento_total"] = 0.0;
    payload["detalles"] = Json::array({detalle});
    payload["pagos"] = Json::array({pago});
    payload["id_venta_local"] = aStd(idVentaLocal);
    payload["generar_cxc"] = false;
    return payload;
}

inline VentaPendiente ventaDePrueba(const QString &idVentaLocal, double monto = 150.5)
{
    VentaPendiente venta;
    venta.idVentaLocal = idVentaLocal;
    venta.payload = payloadDePrueba(idVentaLocal, monto);
    venta.creadoEn = QDateTime::currentDateTime();
    return venta;
}

// The server's answer to an accepted sale.
inline Json ventaCreadaDePrueba()
{
    return Json::parse(R"({"id_venta":"v-1","folio":7,"subtotal":150.5,"descuento_total":0,
                           "total":150.5,"cambio_total":49.5,"fecha_venta":"2025-03-01T10:00:00Z",
                           "detalles":[],"pagos":[]})");
}

// The queue's entries as stored, by key. The queue is closed meanwhile and opened again.
inline QMap<QString, QByteArray> entradasGuardadas()
{
    ColaVentasService::cerrar();
    QMap<QString, QByteArray> entradas;
    {
        CajaClaveValor caja(ColaVentasService::nombreCaja(), Durabilidad::completa);
        for (const auto &[clave, valor] : caja.entradas())
            entradas.insert(clave, valor);
    }
    ColaVentasService::inicializar();
    return entradas;
}

// The payload's exact text inside a stored record.
inline QByteArray textoPayload(const QByteArray &registro)
{
    const QByteArray inicio = "\"payload\":";
    const qsizetype desde = registro.indexOf(inicio) + inicio.size();
    const qsizetype hasta = registro.lastIndexOf(",\"creadoEn\":");
    return registro.mid(desde, hasta - desde);
}

} // namespace tvx::test
