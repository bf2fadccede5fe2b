// The payment dialog: cash with change over two lines, and a credit sale to a customer.
#include "registro_render.h"

#include "pages/ventas/dialogo_pago.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace tvx;
using namespace Qt::StringLiterals;

TVX_RENDER(cobro_dialogo_pago)
{
    ventana->resize(1280, 1300); // tall enough for the whole content
    auto *dialogo = new DialogoPago(1234.5, std::nullopt, ventana);
    dialogo->campoMonto(0)->setText(u"734.50"_s);
    dialogo->campoRecibido(0)->setText(u"800"_s);
    dialogo->agregarLinea();
    dialogo->show();
    return dialogo;
}

TVX_RENDER(cobro_dialogo_pago_credito)
{
    Cliente cliente;
    cliente.idCliente = u"c-1"_s;
    cliente.nombre = u"Taller Mecánico Hermanos Rosales"_s;
    ventana->resize(1280, 1100);
    auto *dialogo = new DialogoPago(2890, cliente, ventana);
    dialogo->casillaCredito()->click();
    dialogo->campoMonto(0)->setText(u"500"_s);
    dialogo->campoRecibido(0)->setText(u"500"_s);
    dialogo->show();
    return dialogo;
}

// A window too short for the content: it scrolls.
TVX_RENDER(cobro_dialogo_pago_desplazable)
{
    auto *dialogo = new DialogoPago(640, std::nullopt, ventana);
    dialogo->agregarLinea();
    dialogo->agregarLinea();
    dialogo->show();
    return dialogo;
}

TVX_RENDER(cobro_dialogo_pago_falta)
{
    ventana->resize(1280, 1300);
    auto *dialogo = new DialogoPago(640, std::nullopt, ventana);
    dialogo->agregarLinea();
    dialogo->campoMonto(0)->setText(u"700"_s);
    dialogo->campoMonto(1)->setText(u"-60"_s);
    dialogo->agregarLinea();
    dialogo->show();
    return dialogo;
}
