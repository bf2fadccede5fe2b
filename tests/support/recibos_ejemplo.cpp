/*
 * Fixed company and sale data whose amounts agree with each other, so a change to one figure must
 * be carried through to the others.
 */
#include "recibos_ejemplo.h"

namespace tvx::test {

EmpresaTicketInfo empresaEjemplo()
{
    EmpresaTicketInfo e;
    e.nombre = QStringLiteral("Refacciones El Álamo");
    e.razonSocial = QStringLiteral("Refacciones El Álamo SA de CV");
    e.rfc = QStringLiteral("RAL010101AB1");
    e.telefono = QStringLiteral("222 123 4567");
    e.direccion = QStringLiteral("Av. Juárez 10");
    e.ciudad = QStringLiteral("Puebla");
    e.estado = QStringLiteral("Puebla");
    e.codigoPostal = QStringLiteral("72000");
    return e;
}

ReciboData reciboEjemplo()
{
    ReciboData r;
    r.folio = QStringLiteral("Venta #57");
    r.fecha = QDateTime(QDate(2025, 3, 5), QTime(15, 7), Qt::UTC);
    r.cliente = QStringLiteral("Taller Núñez");
    r.atiende = QStringLiteral("Laura Méndez");
    r.nivelPrecio = QStringLiteral("Mayoreo");
    // The lines add up to 900.50 + 334.00 = 1234.50, and taking off 34.50 leaves the total of
    // 1200.00.
    r.subtotal = 1234.50;
    r.descuento = 34.50;
    r.total = 1200.00;
    r.cambio = 100.00;
    r.lineas = {
        {QStringLiteral("Balata delantera cerámica para sedán compacto"), 2, 450.25, 900.50},
        {QStringLiteral("Filtro de aceite"), 1, 334.00, 334.00},
    };
    // Applied amounts make up the total, 700.00 + 500.00; the change is 800.00 - 700.00 on the
    // cash, and the card has no received amount.
    r.pagos = {
        {QStringLiteral("efectivo"), 700.00, 800.00},
        {QStringLiteral("tarjeta"), 500.00, std::nullopt},
    };
    return r;
}

} // namespace tvx::test
