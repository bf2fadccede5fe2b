/*
 * Builds sample reports for tests in two ways. The three small ones are written as JSON and read
 * through the models' own readers, so amounts given as text, absent keys and nulls take the
 * readers' path instead of being set by hand. corteConVentas fills the model directly and in a
 * loop, so its size is the caller's choice. The functions share no state and return a new value on
 * each call, so a test may alter its copy freely.
 */
#include "reportes_ejemplo.h"

#include "core/utils/json.h"

namespace tvx::test {

CorteCaja corteEjemplo()
{
    // The raw string leaves \" and \r to the JSON parser, so the names arrive with a real quote
    // and a real carriage return. The hours come with no offset, with Z and with -06:00: v3 at
    // 14:45-06:00 is 20:45 UTC. The two positive amounts of the breakdown add up to
    // ingresos_total, 800.5 + 449.5 = 1250.
    return CorteCaja::fromJson(parsearJson(R"({
        "fecha": "2024-05-31", "ventas_count": 5, "ingresos_total": 1250,
        "efectivo_esperado": "800.5",
        "desglose_metodo_pago": [
            {"metodo_pago": "efectivo", "monto": 800.5, "cantidad": 3},
            {"metodo_pago": "tarjeta", "monto": "449.5", "cantidad": "1"},
            {"metodo_pago": "vales", "monto": 0, "cantidad": 0},
            {"metodo_pago": "Reembolsos en efectivo", "monto": -50, "cantidad": 1,
             "tipo": "reembolso"}],
        "ventas": [
            {"id_venta": "v1", "folio_display": "A-0101", "hora": "2024-05-31T18:05:00",
             "nombre_cliente": "José Pérez", "nombre_usuario": "Ana", "total": 950,
             "estado": "completada", "metodos_pago": ["efectivo", "tarjeta"],
             "productos": [{"nombre_producto": "Balata", "cantidad": 2},
                           {"nombre_producto": "Aceite", "cantidad": 1.5}]},
            {"id_venta": "v2", "hora": "2024-05-31T19:30:00Z", "nombre_cliente": null,
             "total": "100", "metodos_pago": ["efectivo"]},
            {"id_venta": "v3", "folio_display": "A-0103", "hora": "2024-05-31T14:45:00-06:00",
             "nombre_cliente": "Taller \"El Rayo\"", "nombre_usuario": "Luis", "total": 199.9,
             "estado": "cancelada", "metodos_pago": ["transferencia"],
             "productos": [{"nombre_producto": "Filtro", "cantidad": 1}]},
            {"id_venta": "v4", "folio_display": "A-0104", "hora": "2024-06-01T01:10:00",
             "nombre_cliente": "Taller\rSur", "nombre_usuario": "Ana", "total": 0.5,
             "metodos_pago": ["efectivo"],
             "productos": [{"nombre_producto": "Tornillo", "cantidad": "1"}]},
            {"id_venta": "v5", "folio_display": "A-0105", "hora": "2024-06-01T01:45:00",
             "nombre_cliente": "=1+1", "nombre_usuario": "Ana", "total": "1e3",
             "metodos_pago": ["tarjeta"],
             "productos": [{"nombre_producto": "Bujía", "cantidad": 1}]}]})"));
}

ReporteUtilidad utilidadEjemplo()
{
    // One limit is a plain date and the other carries a time. The gross profit agrees with its
    // parts: 15000 - 9000.25 = 5999.75.
    return ReporteUtilidad::fromJson(parsearJson(R"({
        "fecha_inicio": "2024-05-01", "fecha_fin": "2024-05-31T00:00:00",
        "ingresos_totales": 15000, "costo_total": "9000.25", "utilidad_bruta": 5999.75,
        "margen_pct": 12.25, "ventas_count": 42, "lineas_sin_costo": 2,
        "desglose_diario": [
            {"fecha": "2024-05-01", "ingresos": 1000, "utilidad": "250.5", "ventas_count": 3},
            {"fecha": "2024-05-02", "ingresos": 0.00001, "utilidad": -20, "ventas_count": 0}]})"));
}

QList<ProductoTop> productosTopEjemplo()
{
    // p2 has neither name nor sku, and its 1e16 lies beyond 2^53, where a double no longer holds
    // every whole number.
    return leerLista<ProductoTop>(parsearJson(R"([
        {"id_producto": "p1", "nombre_producto": "Balata cerámica", "sku": "BAL-CER-01",
         "cantidad_vendida": 12,
         "ingresos": "3600"},
        {"id_producto": "p2", "cantidad_vendida": "5", "ingresos": 1e16}])"));
}

CorteCaja corteConVentas(int ventas)
{
    CorteCaja corte;
    corte.fecha = QDate(2024, 5, 31);
    corte.ventasCount = ventas;
    // Agrees with the loop below, where each sale is 100 and paid in cash; change one and the
    // other must follow.
    corte.ingresosTotal = 100.0 * ventas;
    corte.efectivoEsperado = 100.0 * ventas;
    corte.ventas.reserve(ventas);
    for (int i = 1; i <= ventas; ++i) {
        VentaResumenCorte v;
        // Pads to five digits: sale 7 is A-00007. From 100000 on the number simply grows wider.
        v.folioDisplay = QStringLiteral("A-%1").arg(i, 5, 10, QLatin1Char('0'));
        // Sales are a minute apart, and the remainder keeps them between 14:00 and 23:59: sale 599
        // falls at 23:59 and sale 600 is back at 14:00. Without it QTime would wrap past midnight
        // while the date stayed the same.
        v.hora = QDateTime(QDate(2024, 5, 31), QTime(14, 0).addSecs(i % 600 * 60), Qt::UTC);
        // Sales 3, 6, 9 and so on have no customer name.
        v.nombreCliente = i % 3 == 0 ? std::nullopt : std::optional(QStringLiteral("Cliente %1").arg(i));
        v.nombreUsuario = QStringLiteral("Ana");
        v.total = 100;
        v.estado = QStringLiteral("completada");
        v.metodosPago = {QStringLiteral("efectivo")};
        v.productos = {{QStringLiteral("Balata delantera"), 2}, {QStringLiteral("Aceite 5W-30"), 1.5}};
        corte.ventas.append(v);
    }
    return corte;
}

} // namespace tvx::test
