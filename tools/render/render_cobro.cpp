// The payment dialog (cash with change over two lines, a credit sale to a customer, refused
// amounts), the receipt e-mail dialog, and the counter after a sale online and offline.
#include "registro_render.h"

#include "core/network/api_service.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/reproductor_audio.h"
#include "core/widgets/barra_mensaje.h"
#include "escena_demo.h"
#include "impresion_falsa.h"
#include "pages/ventas/dialogo_enviar_recibo.h"
#include "pages/ventas/dialogo_pago.h"
#include "pages/ventas/ventas_page.h"
#include "servidor_falso.h"
#include "sesion_de_prueba.h"
#include "ventas_falsas.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_cobro {

using tvx::render::esperarHasta;

namespace {


} // namespace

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

// At 125 % a 1280 by 720 screen leaves a dialog 504 device-independent pixels (the work area's
// 544 less the room kept for the frame): cash with its change, alone and beside a card payment.
constexpr int kAlto125 = 544 - 40;

TVX_RENDER(cobro_dialogo_pago_1280x720_125)
{
    ventana->resize(1024, 508);
    auto *dialogo = new DialogoPago(1234.5, std::nullopt, ventana);
    dialogo->campoRecibido(0)->setText(u"1500"_s);
    dialogo->show();
    dialogo->resize(dialogo->width(), std::min(dialogo->height(), kAlto125));
    return dialogo;
}

TVX_RENDER(cobro_dialogo_pago_1280x720_125_dos_metodos)
{
    ventana->resize(1024, 508);
    auto *dialogo = new DialogoPago(1234.5, std::nullopt, ventana);
    dialogo->campoMonto(0)->setText(u"734.50"_s);
    dialogo->campoRecibido(0)->setText(u"800"_s);
    dialogo->agregarLinea();
    dialogo->show();
    dialogo->resize(dialogo->width(), std::min(dialogo->height(), kAlto125));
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

// Cash typed as "1,000" and cash short of its line: refused at each line.
TVX_RENDER(cobro_dialogo_pago_recibido_invalido)
{
    ventana->resize(1280, 1300);
    auto *dialogo = new DialogoPago(1500, std::nullopt, ventana);
    dialogo->campoRecibido(0)->setText(u"1,000"_s);
    dialogo->agregarLinea();
    dialogo->cambiarMetodo(1, DialogoPago::metodoEfectivo());
    dialogo->campoMonto(0)->setText(u"1000"_s);
    dialogo->campoMonto(1)->setText(u"500"_s);
    dialogo->campoRecibido(1)->setText(u"200"_s);
    dialogo->show();
    return dialogo;
}

TVX_RENDER(cobro_dialogo_correo)
{
    auto *dialogo = new DialogoEnviarRecibo(u"taller@rosales"_s, ventana);
    dialogo->campo()->setText(u"taller.rosales.mx"_s);
    dialogo->enviar(); // refused: no "@"
    dialogo->show();
    return dialogo;
}

namespace {

enum class Desenlace { conConexion, sinConexion, sesionTerminada };

// The counter against the fake server, a sale paid through the payment dialog.
VentasPage *mostradorTrasVenta(QWidget *ventana, Desenlace desenlace, QSize tamano = {1280, 1000})
{
    auto *escenario = new EscenaDemo(ventana);
    ServidorFalso *servidor = &escenario->servidor();
    auto *carpeta = new QTemporaryDir;
    QObject::connect(escenario, &QObject::destroyed, [carpeta] {
        ColaVentasService::cerrar();
        CatalogoCacheService::cerrar();
        CajaClaveValor::establecerCarpetaParaPruebas({});
        delete carpeta;
    });
    CajaClaveValor::establecerCarpetaParaPruebas(carpeta->path());
    CatalogoCacheService::inicializar();
    ColaVentasService::inicializar();
    establecerReproductorAudio(std::make_unique<ReproductorAudioContador>());
    DialogoImpresionGrabador::instalar();
    auto *ventas = new VentasFalsas(*servidor);
    QObject::connect(escenario, &QObject::destroyed, [ventas] { delete ventas; });
    ventas->fijarProducto(u"p1"_s, u"Bujía de iridio NGK"_s, 89.5);
    ventas->fijarProducto(u"p3"_s, u"Balatas delanteras cerámicas"_s, 689);
    escenario->conMostrador();
    servidor->responder("GET", "/impresion/empresa/12",
                        Respuesta::json(Json{{"nombre", "Refaccionaria El Pistón"}}));

    ventana->resize(tamano);
    auto *pagina = new VentasPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana);
    pagina->resize(ventana->size());
    pagina->show();
    esperarHasta([&] { return !pagina->cargasEnCurso(); }, 8000);
    pagina->agregarAlCarrito(pagina->productos().at(0));
    pagina->agregarAlCarrito(pagina->productos().at(2));
    if (desenlace == Desenlace::sinConexion)
        ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
    if (desenlace == Desenlace::sesionTerminada) {
        // Refused with 401 after a renewal that worked: the sale is not registered.
        guardarSesionDePrueba();
        servidor->responder(
            "POST", "/auth/refrescar-token",
            Respuesta::json(Json{{"access_token", "a-2"}, {"refresh_token", "r-2"}}));
        servidor->encolar("POST", "/ventas",
                          {Respuesta::error(401, u"Token expirado"_s),
                           Respuesta::error(401, u"Token expirado"_s)});
    }
    pagina->botonFinalizar()->click();
    DialogoPago *pago = nullptr;
    esperarHasta([&] { return (pago = pagina->findChild<DialogoPago *>()) != nullptr; }, 8000);
    if (!pago)
        return pagina;
    pago->campoRecibido(0)->setText(u"1000"_s);
    pago->botonConfirmar()->click();
    if (desenlace == Desenlace::sesionTerminada) {
        esperarHasta([&] { return pagina->findChild<QDialog *>(u"dialogoSesionTerminada"_s); },
                     8000);
        return pagina;
    }
    esperarHasta([&] {
        return !pagina->findChild<DialogoPago *>() && !pagina->procesando() &&
               pagina->mensajeVenta();
    }, 8000);
    esperarHasta([&] { return barraActual(pagina) != nullptr; }, 1500); // the ticket's outcome
    return pagina;
}

} // namespace

TVX_RENDER(cobro_venta_realizada)
{
    return mostradorTrasVenta(ventana, Desenlace::conConexion);
}

// The window the stores use: the change to hand back shows at its bottom, in view.
TVX_RENDER(cobro_venta_realizada_1280x720)
{
    return mostradorTrasVenta(ventana, Desenlace::conConexion, {1280, 720});
}

TVX_RENDER(cobro_venta_sin_conexion)
{
    return mostradorTrasVenta(ventana, Desenlace::sinConexion);
}

// The sign-in ended under the sale: the cart stays, with the red line behind the notice.
TVX_RENDER(cobro_sesion_terminada)
{
    return mostradorTrasVenta(ventana, Desenlace::sesionTerminada);
}

// The notice itself, which leads to the sign-in page.
TVX_RENDER(cobro_sesion_terminada_aviso)
{
    VentasPage *pagina = mostradorTrasVenta(ventana, Desenlace::sesionTerminada);
    auto *aviso = pagina->findChild<QDialog *>(u"dialogoSesionTerminada"_s);
    return aviso ? static_cast<QWidget *>(aviso) : pagina;
}

} // namespace render_cobro
