/*
 * Turns the server's account and payment objects into records for both ledgers. Each account or
 * payment reads its own ids, then has its base's leerComunes read the shared keys from the same
 * object; an account reads its payments last. Amount, paid part and balance are taken as sent and
 * not checked against each other or against the payments.
 */
#include "core/models/datos_cuenta.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

// Without a due date an account is never overdue. The comparison is strict: one due at 12:00:00 is
// not yet overdue at that very instant, only after it.
bool DatosCuenta::estaVencida() const
{
    return fechaVencimiento && ahoraUtc() > *fechaVencimiento;
}

// Decides by exclusion, so a state this client does not know still admits payments, and so does
// "Pagada" with a capital.
bool DatosCuenta::admitePagos() const
{
    return estado != u"pagada"_s && estado != u"cancelada"_s;
}

void DatosCuenta::leerComunes(const Json &json)
{
    idEmpresa = leerTexto(json, "id_empresa");
    concepto = leerTextoO(json, "concepto", QString());
    montoOriginal = leerImporte(json, "monto_original");
    montoPagado = leerImporte(json, "monto_pagado");
    saldo = leerImporte(json, "saldo");
    // An account sent without a state counts as "pendiente", which admitePagos lets through.
    estado = leerTextoO(json, "estado", u"pendiente"_s);
    fechaEmision = leerInstanteOpcional(json, "fecha_emision");
    fechaVencimiento = leerInstanteOpcional(json, "fecha_vencimiento");
    notas = leerTextoOpcional(json, "notas");
}

void DatosPago::leerComunes(const Json &json)
{
    monto = leerImporte(json, "monto");
    // A missing method is read as cash; the amount above has no such fallback.
    metodoPago = leerTextoO(json, "metodo_pago", u"efectivo"_s);
    referencia = leerTextoOpcional(json, "referencia");
    fechaPago = leerInstanteOpcional(json, "fecha_pago");
}

PagoCxC PagoCxC::fromJson(const Json &json)
{
    PagoCxC p;
    p.idPagoCxc = leerTexto(json, "id_pago_cxc");
    p.idCuenta = leerTexto(json, "id_cuenta");
    p.leerComunes(json);
    return p;
}

CuentaCobrar CuentaCobrar::fromJson(const Json &json)
{
    CuentaCobrar c;
    c.idCuenta = leerTexto(json, "id_cuenta");
    c.idCliente = leerTexto(json, "id_cliente");
    c.idVenta = leerTextoOpcional(json, "id_venta");
    c.leerComunes(json);
    c.pagos = leerListaOpcional<PagoCxC>(json, "pagos");
    return c;
}

PagoCxP PagoCxP::fromJson(const Json &json)
{
    PagoCxP p;
    p.idPagoCxp = leerTexto(json, "id_pago_cxp");
    p.idCuentaPagar = leerTexto(json, "id_cuenta_pagar");
    p.leerComunes(json);
    return p;
}

CuentaPagar CuentaPagar::fromJson(const Json &json)
{
    CuentaPagar c;
    c.idCuentaPagar = leerTexto(json, "id_cuenta_pagar");
    c.idProveedor = leerTexto(json, "id_proveedor");
    c.idCompra = leerTextoOpcional(json, "id_compra");
    c.leerComunes(json);
    c.pagos = leerListaOpcional<PagoCxP>(json, "pagos");
    return c;
}

ResumenCxC ResumenCxC::fromJson(const Json &json)
{
    ResumenCxC r;
    r.totalCuentas = leerEntero(json, "total_cuentas");
    r.carteraTotal = leerImporte(json, "cartera_total");
    r.vencidas = leerEntero(json, "vencidas");
    r.porVencer7dias = leerEntero(json, "por_vencer_7dias");
    r.cobradoMes = leerImporte(json, "cobrado_mes");
    return r;
}

ResumenCxP ResumenCxP::fromJson(const Json &json)
{
    ResumenCxP r;
    r.totalCuentas = leerEntero(json, "total_cuentas");
    r.pasivoTotal = leerImporte(json, "pasivo_total");
    r.vencidas = leerEntero(json, "vencidas");
    r.porVencer7dias = leerEntero(json, "por_vencer_7dias");
    r.pagadoMes = leerImporte(json, "pagado_mes");
    return r;
}

} // namespace tvx
